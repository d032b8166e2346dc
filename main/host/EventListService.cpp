// IMPEventList: the song's tracks, blocks and events for plug-ins, with the read and edit
// brackets of the manager's lock. Every handle a plug-in passes is looked up among the song's
// live objects before it is read.

#include <cstring>

#include "interfaces/MPGuids.h"
#include "main/host/EventConversion.h"
#include "main/host/PluginManager.h"
#include "main/host/SongValues.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/TaskMemory.h"
#include "platform/com/Com.h"

using zep::host::EditLock;

namespace {

// Undo step names (string table 1000 ...).
constexpr const char* kSetTrack = "Set Track";
constexpr const char* kInsertTrack = "Insert Track";
constexpr const char* kDeleteTrack = "Delete Track";
constexpr const char* kSetBlock = "Set Block";
constexpr const char* kInsertBlock = "Insert Block";
constexpr const char* kDeleteBlock = "Delete Block";
constexpr const char* kMoveBlock = "Move Block";
constexpr const char* kInsertEvent = "Insert Event";
constexpr const char* kDeleteEvent = "Delete Event";
constexpr const char* kMoveEvent = "Move Event";
constexpr const char* kSetEvent = "Set Event";

constexpr DWORD kAllFields = 0xFFFFFFFFu;
constexpr DWORD kSelectedFlag = 0x4;
constexpr DWORD kSelectionOnlyCode = 0x18000;

// An operation's own undo step, opened only when none is open on the song.
class OwnStep {
 public:
  OwnStep(CBrevanoDoc* doc, const char* name) : m_doc(name && doc->GetUndoDepth() == 0 ? doc : nullptr) {
    if (m_doc && !m_doc->BeginUndo(name)) m_doc = nullptr;
  }
  ~OwnStep() {
    if (m_doc) m_doc->EndUndo(TRUE);
  }
  OwnStep(const OwnStep&) = delete;
  OwnStep& operator=(const OwnStep&) = delete;

 private:
  CBrevanoDoc* m_doc;
};

const CTrack* LiveTrack(const CBrevanoDoc* doc, POSITION t) {
  return doc->Tracks().ContainsHandle(t) ? SongList<CTrack>::GetAt(t) : nullptr;
}

// The block a thread last found live, with the song's unlink count it was found under: while no
// song object has been unlinked since, the same track and block are live still, so the writes
// of a plug-in into one block check its handles once.
struct LiveBlockCache {
  const CBrevanoDoc* doc = nullptr;
  POSITION track = nullptr, block = nullptr;
  uint64_t epoch = ~0ull;
  const CBlock* found = nullptr;
};
thread_local LiveBlockCache t_liveBlock;

const CBlock* LiveBlock(const CBrevanoDoc* doc, POSITION t, POSITION b) {
  LiveBlockCache& c = t_liveBlock;
  const uint64_t epoch = LinkedSongNodes::Epoch();  // read before the lists, as the node set does
  if (c.block == b && c.track == t && c.doc == doc && c.epoch == epoch && b) return c.found;
  const CTrack* track = LiveTrack(doc, t);
  const CBlock* found = track && track->Blocks().ContainsHandle(b) ? SongList<CBlock>::GetAt(b) : nullptr;
  if (found) c = {doc, t, b, epoch, found};
  return found;
}

// The list an event handle of the block lives in (a link block's source events), or null.
const SongList<CSongEvent>* LiveEvents(const CBrevanoDoc* doc, POSITION t, POSITION b) {
  const CBlock* block = LiveBlock(doc, t, b);
  return block ? block->PlayedEvents() : nullptr;
}

bool LiveEvent(const CBrevanoDoc* doc, POSITION t, POSITION b, POSITION e) {
  const SongList<CSongEvent>* events = LiveEvents(doc, t, b);
  return events && events->ContainsHandle(e);
}

// The last event cursor a walk on this thread handed out, with the song objects it was checked
// against; while no song object has been unlinked since, the same cursor needs no new check.
struct WalkCache {
  // Whether a step from `cursor` in the block `ids` names, for the manager `mgr`, goes on from
  // this cursor: compared word by word, so that a step on moves only the cursor.
  bool Continues(const void* mgr, const MPOBJECTID* ids, POSITION at) const {
    return cursor == at && block == ids->block && track == ids->track && manager == mgr &&
           epoch == LinkedSongNodes::Epoch();
  }
  const void* manager = nullptr;
  uint64_t epoch = ~0ull;
  POSITION track = nullptr, block = nullptr, cursor = nullptr;
};
thread_local WalkCache t_walk;

bool IsLink(const CBlock* block) { return block && block->m_data.type == BLOCK_LINK; }

int RecordTicks(const CBrevanoDoc* doc, int64_t time, DWORD format) {
  return static_cast<int>(RecordTimeToTicks(doc, time, format));
}

void NotifyEdit(CBrevanoDoc* doc, DWORD code, int level, const MPOBJECTID& ids) {
  tagMPNOTIFY rec{};
  rec.kind = MPNOTIFY_EDIT;
  rec.code = code;
  rec.level = static_cast<DWORD>(level);
  rec.first.track = ids.track;
  if (level >= 2) rec.first.block = ids.block;
  if (level >= 3) rec.first.event = ids.event;
  doc->Notify(&rec, FALSE);
}

// The track and block levels of a walk, kept apart from the event level that a walk of the
// song steps through far more often.
[[gnu::noinline]] HRESULT WalkTracksOrBlocks(CBrevanoDoc* doc, MPOBJECTID* ids, int level, void* record,
                                             POSITION* next, DWORD filter, bool forward, bool first) {
  const bool selectedOnly = (filter & MPFILTER_SELECTED) != 0;
  auto end = [&] {
    (level == 1 ? ids->track : ids->block) = nullptr;
    *next = nullptr;
    return S_OK;
  };
  auto step = [&](POSITION p) { return forward ? SongList<CTrack>::Next(p) : SongList<CTrack>::Prev(p); };

  if (level == 1) {
    POSITION pos = first ? doc->Tracks().GetHeadPosition() : *next;
    if (first && !pos) return end();
    if (!doc->Tracks().ContainsHandle(pos)) return MP_E_POSITION;
    for (; pos; pos = step(pos)) {
      TrackData d;
      if (!doc->GetTrackData(pos, &d)) return MP_E_POSITION;
      const bool current = pos == doc->GetCurrentTrack();
      if (!(d.type & filter) || (selectedOnly && !current)) continue;
      auto* rec = static_cast<_MPTRACKINFO*>(record);
      const HRESULT hr = TrackDataToRecord(d, rec, filter);
      if (current) rec->flags |= kSelectedFlag;
      ids->track = pos;
      *next = step(pos);
      return hr;
    }
    return end();
  }

  // The block level.
  const CTrack* track = LiveTrack(doc, ids->track);
  if (!track) return MP_E_POSITION;
  POSITION pos = first ? track->Blocks().GetHeadPosition() : *next;
  if (first && !pos) return end();
  if (!track->Blocks().ContainsHandle(pos)) return MP_E_POSITION;
  for (; pos; pos = step(pos)) {
    BlockData d;
    if (!doc->GetBlockData(ids->track, pos, &d)) return E_FAIL;
    const bool selected = doc->IsBlockSelected(pos);
    if (!(d.type & filter) || (selectedOnly && !selected)) continue;
    auto* rec = static_cast<_MPBLOCKINFO*>(record);
    const HRESULT hr = BlockDataToRecord(d, rec, filter);
    if (selected) rec->flags |= kSelectedFlag;
    ids->block = pos;
    *next = step(pos);
    return hr;
  }
  return end();
}

// Hands out the event at `at`: the walk's cursor moves past it, and `remember` keeps the new
// cursor as the thread's last.
template <class Remember>
[[gnu::always_inline]] inline HRESULT HandEvent(Remember&& remember, MPOBJECTID* ids, tagMPEVENT* rec,
                                                POSITION* next, const SongEventData& d, POSITION at, DWORD filter,
                                                bool forward, bool selected) {
  ids->event = at;
  *next = forward ? SongList<CSongEvent>::Next(at) : SongList<CSongEvent>::Prev(at);
  remember(*next);
  const HRESULT hr = SongEventToRecord(d, rec, filter);
  if (selected) rec->flags |= kSelectedFlag;
  return hr;
}

// The events of a block of its own from pos, a checked position of the block's list, read where
// they lie: the first the filter lets through is handed out.
template <class Remember>
[[gnu::always_inline]] inline HRESULT WalkOwnEvents(const CBrevanoDoc* doc, Remember&& remember, MPOBJECTID* ids,
                                                    tagMPEVENT* rec, POSITION* next, POSITION pos, DWORD filter,
                                                    bool forward) {
  const bool selectedOnly = (filter & MPFILTER_SELECTED) != 0;
  for (; pos; pos = forward ? SongList<CSongEvent>::Next(pos) : SongList<CSongEvent>::Prev(pos)) {
    const SongEventData d = SongList<CSongEvent>::GetAt(pos)->Record();
    if (!(d.kind & filter)) continue;
    const bool selected = doc->IsEventSelected(pos);
    if (selectedOnly && !selected) continue;
    return HandEvent(remember, ids, rec, next, d, pos, filter, forward, selected);
  }
  ids->event = nullptr;
  *next = nullptr;
  return S_OK;
}

// The event level of a walk. The walk holds a position of the block's list, checked here or
// reached from one, and a step from the cursor the same thread was last handed, with no song
// object unlinked since, needs no new check. A link block's events come through the song, and
// none of them is selected.
[[gnu::always_inline]] inline HRESULT WalkEvents(const void* mgr, CBrevanoDoc* doc, MPOBJECTID* ids,
                                                 tagMPEVENT* rec, POSITION* next, DWORD filter, bool forward,
                                                 bool first) {
  const bool selectedOnly = (filter & MPFILTER_SELECTED) != 0;
  auto end = [&] {
    ids->event = nullptr;
    *next = nullptr;
    return S_OK;
  };
  WalkCache here{mgr, LinkedSongNodes::Epoch(), ids->track, ids->block, *next};
  const bool known = !first && *next && t_walk.Continues(mgr, ids, *next);
  const CBlock* block = known ? SongList<CBlock>::GetAt(ids->block) : LiveBlock(doc, ids->track, ids->block);
  if (!block) return MP_E_POSITION;
  const bool link = IsLink(block);
  if (selectedOnly && link) return end();
  const SongList<CSongEvent>* events = block->PlayedEvents();
  if (!events) return first ? end() : MP_E_POSITION;
  POSITION pos = first ? doc->GetFirstEventPosition(ids->track, ids->block) : *next;
  if (first && !pos) return end();
  if (!known && !events->ContainsHandle(pos)) return MP_E_POSITION;
  auto remember = [&](POSITION cursor) {
    here.cursor = cursor;
    t_walk = here;
  };
  if (!link) return WalkOwnEvents(doc, remember, ids, rec, next, pos, filter, forward);
  for (; pos; pos = forward ? SongList<CSongEvent>::Next(pos) : SongList<CSongEvent>::Prev(pos)) {
    SongEventData d;
    if (!doc->GetEventData(ids->track, ids->block, pos, &d, FALSE)) return MP_E_POSITION;
    if (d.kind & filter) return HandEvent(remember, ids, rec, next, d, pos, filter, forward, false);
  }
  return end();
}

}  // namespace

// ---- Reading ----

// Made in each of the three walks, with its direction and start known there.
[[gnu::always_inline]] inline HRESULT CPluginManager::EventListPart::Walk(MPOBJECTID* ids, int level, void* record,
                                                                          POSITION* next, DWORD filter,
                                                                          bool forward, bool first) {
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  if (!doc) return E_FAIL;
  if (level < 1 || level > 3) return E_INVALIDARG;
  if (!ids || !record || !next) return E_POINTER;
  if (level == 3) return WalkEvents(m_mgr, doc, ids, static_cast<tagMPEVENT*>(record), next, filter, forward, first);
  return WalkTracksOrBlocks(doc, ids, level, record, next, filter, forward, first);
}

STDMETHODIMP CPluginManager::EventListPart::GetFirst(MPOBJECTID* ids, int level, void* record, POSITION* next,
                                                     DWORD filter) {
  return Walk(ids, level, record, next, filter, true, true);
}

STDMETHODIMP CPluginManager::EventListPart::GetNext(MPOBJECTID* ids, int level, void* record, POSITION* next,
                                                    DWORD filter) {
  // The step a walk of a block's events takes for every event: on from the cursor this thread
  // was last handed, in a block of its own, with nothing to check again. Every other call takes
  // the full walk, kept out of line so that this step saves and restores few registers.
  if (level == 3 && ids && record && next && *next) {
    WalkCache& last = t_walk;
    CBrevanoDoc* doc = m_mgr->m_pDoc;
    if (last.Continues(m_mgr, ids, *next) && doc && !IsLink(SongList<CBlock>::GetAt(ids->block)))
      return WalkOwnEvents(doc, [&](POSITION cursor) { last.cursor = cursor; }, ids, static_cast<tagMPEVENT*>(record),
                           next, *next, filter, true);
  }
  auto walk = [this, ids, level, record, next, filter]() __attribute__((noinline)) {
    if (next && !*next && m_mgr->m_pDoc && level >= 1 && level <= 3) return MP_E_POSITION;
    return Walk(ids, level, record, next, filter, true, false);
  };
  return walk();
}

STDMETHODIMP CPluginManager::EventListPart::GetPrev(MPOBJECTID* ids, int level, void* record, POSITION* next,
                                                    DWORD filter) {
  if (next && !*next && m_mgr->m_pDoc && level >= 1 && level <= 3) return MP_E_POSITION;
  return Walk(ids, level, record, next, filter, false, false);
}

STDMETHODIMP CPluginManager::EventListPart::Get(MPOBJECTID* ids, int level, void* record, DWORD filter) {
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  if (!doc) return E_FAIL;
  if (level < 1 || level > 3) return E_INVALIDARG;
  if (!ids || !record) return E_POINTER;
  const DWORD bits = filter & (MPFILTER_NAME | MPFILTER_ATTACH);
  if (level == 1) {
    TrackData d;
    if (!LiveTrack(doc, ids->track) || !doc->GetTrackData(ids->track, &d)) return MP_E_POSITION;
    auto* rec = static_cast<_MPTRACKINFO*>(record);
    const HRESULT hr = TrackDataToRecord(d, rec, bits);
    if (ids->track == doc->GetCurrentTrack()) rec->flags |= kSelectedFlag;
    return hr;
  }
  if (level == 2) {
    BlockData d;
    if (!LiveBlock(doc, ids->track, ids->block) || !doc->GetBlockData(ids->track, ids->block, &d))
      return MP_E_POSITION;
    auto* rec = static_cast<_MPBLOCKINFO*>(record);
    const HRESULT hr = BlockDataToRecord(d, rec, bits);
    if (doc->IsBlockSelected(ids->block)) rec->flags |= kSelectedFlag;
    return hr;
  }
  SongEventData d;
  if (!LiveEvent(doc, ids->track, ids->block, ids->event) ||
      !doc->GetEventData(ids->track, ids->block, ids->event, &d, FALSE))
    return MP_E_POSITION;
  auto* rec = static_cast<tagMPEVENT*>(record);
  const HRESULT hr = SongEventToRecord(d, rec, bits);
  if (!IsLink(LiveBlock(doc, ids->track, ids->block)) && doc->IsEventSelected(ids->event)) rec->flags |= kSelectedFlag;
  return hr;
}

// ---- The walk by score group numbers ----

namespace {

// One run of the walk by score group numbers: the events of the block `ids` names from *cursor
// on (null: the block's first) whose kind `filter` lets through, each handed to `put` with its
// position until `capacity` are; *cursor then names the event the next run goes on from.
template <class Put>
HRESULT ScoreWalkRun(CBrevanoDoc* doc, const MPOBJECTID* ids, POSITION* cursor, DWORD filter, const void* out,
                     UINT capacity, UINT* count, Put&& put) {
  if (count) *count = 0;
  if (!doc) return E_FAIL;
  if (!ids || !cursor || !count || (capacity && !out)) return E_POINTER;
  // The handles are checked once a call: the events between are reached from a checked one.
  const CBlock* block = LiveBlock(doc, ids->track, ids->block);
  if (!block) return MP_E_POSITION;
  const SongList<CSongEvent>* events = block->PlayedEvents();
  POSITION pos = *cursor;
  if (!pos) {
    pos = events ? doc->GetFirstEventPosition(ids->track, ids->block) : nullptr;
  } else if (!events || !events->ContainsHandle(pos)) {
    return MP_E_POSITION;
  }
  // Events made one after another, as a file's are, lie one after another in their slabs: the
  // memory a run as long as this one would read next is fetched while it is filled, so that the
  // caller's work on this run hides the wait for the next one. A list in another order only
  // fetches lines it does not read.
  const size_t ahead = kSongEventSlabs ? std::size_t{capacity} * sizeof(CSongEvent) : 0;
  UINT n = 0;
  for (; pos && n < capacity; pos = SongList<CSongEvent>::Next(pos)) {
    const CSongEvent* e = SongList<CSongEvent>::GetAt(pos);
    if (ahead) {
      const char* later = reinterpret_cast<const char*>(e) + ahead;
      __builtin_prefetch(later);
      __builtin_prefetch(later + 64);
    }
    if (e->m_data.kind & filter) put(n++, pos, *e);
  }
  *cursor = pos;
  *count = n;
  return S_OK;
}

}  // namespace

STDMETHODIMP CPluginManager::ScoreWalkPart::GetScoreWords(const MPOBJECTID* ids, POSITION* cursor, DWORD filter,
                                                         MPSCOREWORD* out, UINT capacity, UINT* count) {
  return ScoreWalkRun(m_mgr->m_pDoc, ids, cursor, filter, out, capacity, count,
                      [out](UINT i, POSITION pos, const CSongEvent& e) { out[i] = {pos, e.ScoreWord()}; });
}

STDMETHODIMP CPluginManager::ScoreWalkPart::GetScoreEvents(const MPOBJECTID* ids, POSITION* cursor, DWORD filter,
                                                          MPSCOREEVENT* out, UINT capacity, UINT* count) {
  static_assert(sizeof out->score == sizeof(ScoreBytes));
  return ScoreWalkRun(m_mgr->m_pDoc, ids, cursor, filter, out, capacity, count,
                      [out](UINT i, POSITION pos, const CSongEvent& e) {
                        // The fields the walk of records fills from the same data.
                        const EventFields& d = e.m_data;
                        MPSCOREEVENT& o = out[i];
                        // Read once: the record's stores are not known to leave the event be.
                        const DWORD kind = d.kind;
                        o.event = pos;
                        o.kind = kind;
                        o.channel = d.channel;
                        o.time = d.time;
                        if (zep::host::IsChannelKind(kind)) {
                          o.whole = TRUE;
                          o.duration = static_cast<DWORD>(d.value);
                          std::memcpy(o.bytes, d.bytes, 4);
                        } else {
                          o.whole = FALSE;
                          o.duration = 0;
                          std::memset(o.bytes, 0, 4);
                        }
                        std::memcpy(o.score, &e.Score(), sizeof o.score);
                      });
}

// ---- Editing ----

STDMETHODIMP CPluginManager::EventListPart::Set(MPOBJECTID* ids, int level, const void* record, DWORD mask) {
  // A track's or block's attachment written with the call passes to the host whatever it
  // answers: taken by the conversion, released here on every refusal before it.
  IUnknown* attach = nullptr;
  if (record && (mask & MPMASK_ATTACHED) && (level == 1 || level == 2))
    attach = level == 1 ? static_cast<const _MPTRACKINFO*>(record)->attach : static_cast<const _MPBLOCKINFO*>(record)->attach;
  const HRESULT hr = SetRecord(ids, level, record, mask, &attach);
  if (attach) attach->Release();
  return hr;
}

HRESULT CPluginManager::EventListPart::SetRecord(MPOBJECTID* ids, int level, const void* record, DWORD mask,
                                                 IUnknown** attach) {
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  if (!doc || m_mgr->m_lock.Mode() != 1) return E_FAIL;
  if (level < 1 || level > 3) return E_INVALIDARG;
  if (!ids || !record) return E_POINTER;
  const bool live = level == 1   ? LiveTrack(doc, ids->track) != nullptr
                    : level == 2 ? LiveBlock(doc, ids->track, ids->block) != nullptr
                                 : LiveEvent(doc, ids->track, ids->block, ids->event);
  if (!live) return MP_E_POSITION;

  if (mask & MPMASK_SELECTION) {
    const DWORD flags = static_cast<const DWORD*>(record)[1];  // every record's second word
    const bool on = (flags & kSelectedFlag) != 0;
    if (level == 1) {
      doc->SetCurrentTrack(on ? ids->track : nullptr);
    } else if (level == 2) {
      if (on) doc->SelectBlock(ids->track, ids->block);
      else doc->DeselectBlock(ids->block);
    } else if (on) {
      BlockData bd;
      if (!doc->GetBlockData(ids->track, ids->block, &bd)) return E_FAIL;
      if (bd.type != BLOCK_LINK) doc->SelectEvent(ids->track, ids->block, ids->event);
    } else {
      doc->DeselectEvent(ids->event);
    }
    if (mask == MPMASK_SELECTION) {
      NotifyEdit(doc, kSelectionOnlyCode, level, *ids);
      return S_OK;
    }
  }

  const BOOL withAttached = (mask & MPMASK_ATTACHED) ? TRUE : FALSE;
  if (level == 1) {
    const auto* rec = static_cast<const _MPTRACKINFO*>(record);
    TrackData d;
    if (!doc->GetTrackData(ids->track, &d)) return MP_E_POSITION;
    const DWORD order = d.number;
    HRESULT hr = RecordToTrackData(rec, &d, mask);
    if (FAILED(hr)) return hr;
    *attach = nullptr;  // the conversion took it
    OwnStep step(doc, d.number != order ? kSetTrack : nullptr);
    const POSITION result = doc->SetTrackData(ids->track, &d, withAttached);
    if (!result) return E_FAIL;
    ids->track = result;
    return S_OK;
  }
  if (level == 2) {
    const auto* rec = static_cast<const _MPBLOCKINFO*>(record);
    BlockData d;
    if (!doc->GetBlockData(ids->track, ids->block, &d)) return MP_E_POSITION;
    const BlockData before = d;
    HRESULT hr = RecordToBlockData(rec, &d, mask);
    if (FAILED(hr)) return hr;
    *attach = nullptr;  // the conversion took it
    d.start = RecordTicks(doc, rec->start, rec->format);
    d.end = RecordTicks(doc, rec->end, rec->format);
    const bool shaped = d.type != before.type || d.start != before.start || d.end != before.end;
    OwnStep step(doc, shaped ? kSetBlock : nullptr);
    const POSITION result = doc->SetBlockData(ids->track, ids->block, &d, withAttached);
    if (!result) return E_FAIL;
    ids->block = result;
    return S_OK;
  }
  const auto* rec = static_cast<const tagMPEVENT*>(record);
  SongEventData d;
  HRESULT hr = RecordToSongEvent(rec, &d, mask);
  if (FAILED(hr)) {
    FreeSongEventData(&d);
    return hr;
  }
  d.time = RecordTicks(doc, rec->time, rec->format);
  POSITION result;
  {
    OwnStep step(doc, kSetEvent);
    result = doc->ModifyEvent(ids->track, ids->block, ids->event, &d, withAttached);
  }
  FreeSongEventData(&d);
  if (!result) return E_FAIL;
  ids->event = result;
  return S_OK;
}

STDMETHODIMP CPluginManager::EventListPart::Insert(MPOBJECTID* ids, int level, const void* record) {
  // An event record's attachment reference passes to the host with the call, whatever it
  // answers: taken by the conversion on success, released here on every refusal.
  IUnknown* attach = level == 3 && record ? static_cast<const tagMPEVENT*>(record)->attach : nullptr;
  const HRESULT hr = InsertRecord(ids, level, record, &attach);
  if (attach) attach->Release();
  return hr;
}

HRESULT CPluginManager::EventListPart::InsertRecord(MPOBJECTID* ids, int level, const void* record,
                                                    IUnknown** attach) {
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  if (!doc || m_mgr->m_lock.Mode() != 1) return E_FAIL;
  if (level < 1 || level > 3) return E_INVALIDARG;
  if (!ids || !record) return E_POINTER;
  if (level == 1) {
    const auto* rec = static_cast<const _MPTRACKINFO*>(record);
    TrackData d;
    InitTrackData(&d);
    HRESULT hr = RecordToTrackData(rec, &d, kAllFields);
    if (FAILED(hr)) return hr;
    OwnStep step(doc, kInsertTrack);
    const POSITION result = doc->InsertTrack(&d, TRUE, static_cast<int>(rec->flags));
    if (!result) return E_FAIL;
    ids->track = result;
    return S_OK;
  }
  if (level == 2) {
    if (!LiveTrack(doc, ids->track)) return MP_E_POSITION;
    const auto* rec = static_cast<const _MPBLOCKINFO*>(record);
    BlockData d;
    HRESULT hr = RecordToBlockData(rec, &d, kAllFields);
    if (FAILED(hr)) return hr;
    d.start = RecordTicks(doc, rec->start, rec->format);
    d.end = RecordTicks(doc, rec->end, rec->format);
    OwnStep step(doc, kInsertBlock);
    const POSITION result = doc->InsertBlock(ids->track, &d, TRUE, static_cast<int>(rec->flags), nullptr);
    if (!result) return E_FAIL;
    ids->block = result;
    return S_OK;
  }
  if (!LiveBlock(doc, ids->track, ids->block)) return MP_E_POSITION;
  const auto* rec = static_cast<const tagMPEVENT*>(record);
  const BOOL withScore = rec->attach ? TRUE : FALSE;
  SongEventData d;
  HRESULT hr = RecordToSongEvent(rec, &d, kAllFields);
  if (FAILED(hr)) {
    FreeSongEventData(&d);
    return hr;
  }
  *attach = nullptr;  // the conversion took it
  d.time = RecordTicks(doc, rec->time, rec->format);
  POSITION result;
  {
    OwnStep step(doc, kInsertEvent);
    result = doc->InsertEvent(ids->track, ids->block, &d, withScore, static_cast<int>(rec->flags));
  }
  FreeSongEventData(&d);
  if (!result) return E_FAIL;
  ids->event = result;
  return S_OK;
}

STDMETHODIMP CPluginManager::EventListPart::Move(int level, MPOBJECTID* from, MPOBJECTID* to, int64_t time,
                                                 _MPTIME_FORMAT format) {
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  if (!doc || m_mgr->m_lock.Mode() != 1) return E_FAIL;
  if (level != 2 && level != 3) return E_INVALIDARG;
  if (!from || !to) return E_POINTER;
  int64_t ticks = 0;
  if (FAILED(zep::host::CSongValues(doc, m_mgr).ConvertTime(time, format, 0, &ticks, MPTIME_TICKS, 0)))
    return E_FAIL;
  if (level == 2) {
    if (!from->track || !from->block || !to->track || to->track == from->track) return MP_E_POSITION;
    if (!LiveBlock(doc, from->track, from->block) || !LiveTrack(doc, to->track)) return MP_E_POSITION;
    OwnStep step(doc, kMoveBlock);
    const POSITION result = doc->MoveBlock(from->track, from->block, to->track, static_cast<int>(ticks));
    if (!result) return E_FAIL;
    to->block = result;
    return S_OK;
  }
  if (!from->track || !from->block || !from->event || !to->track || !to->block || to->block == from->block)
    return E_INVALIDARG;
  if (!LiveEvent(doc, from->track, from->block, from->event) || !LiveBlock(doc, to->track, to->block))
    return MP_E_POSITION;
  SongEventData d;
  if (!doc->GetEventData(from->track, from->block, from->event, &d, FALSE)) return E_FAIL;
  d.time = static_cast<int>(ticks);
  if (!doc->BeginUndo(kMoveEvent)) return E_FAIL;
  const POSITION result = doc->InsertEvent(to->track, to->block, &d, TRUE, 0);
  const BOOL deleted = result && doc->DeleteEvent(from->track, from->block, from->event, FALSE);
  doc->EndUndo(TRUE);
  if (!result || !deleted) return E_FAIL;
  to->event = result;
  return S_OK;
}

STDMETHODIMP CPluginManager::EventListPart::Delete(int level, MPOBJECTID* ids) {
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  if (!doc || m_mgr->m_lock.Mode() != 1) return E_FAIL;
  if (level < 1 || level > 3) return E_INVALIDARG;
  if (!ids) return E_POINTER;
  if (level == 1) {
    if (!ids->track) return E_FAIL;
    if (!LiveTrack(doc, ids->track)) return MP_E_POSITION;
    OwnStep step(doc, kDeleteTrack);
    return doc->DeleteTrack(ids->track) ? S_OK : E_FAIL;
  }
  if (level == 2) {
    if (!ids->track || !ids->block || !LiveBlock(doc, ids->track, ids->block)) return MP_E_POSITION;
    OwnStep step(doc, kDeleteBlock);
    return doc->DeleteBlock(ids->track, ids->block) ? S_OK : E_FAIL;
  }
  if (!ids->track || !ids->block || !ids->event || !LiveEvent(doc, ids->track, ids->block, ids->event))
    return MP_E_POSITION;
  OwnStep step(doc, kDeleteEvent);
  return doc->DeleteEvent(ids->track, ids->block, ids->event, FALSE) ? S_OK : E_FAIL;
}

// ---- Brackets ----

STDMETHODIMP CPluginManager::EventListPart::BeginEdit(int mode, const WCHAR* undoName) {
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  if (!doc) return E_FAIL;
  if (mode == 0) {
    m_mgr->m_lock.EnterRead();
    return S_OK;
  }
  if (mode != 1) return E_INVALIDARG;
  if (!undoName) return E_POINTER;
  // An edit over this thread's own read would wait for itself.
  if (m_mgr->m_lock.EnterEdit() == EditLock::Entered::Refused) return E_FAIL;
  if (!doc->BeginUndo(WideToAnsi(undoName).c_str())) {
    EditLock::Entered closed;
    m_mgr->m_lock.Leave(&closed);
    return E_FAIL;
  }
  return S_OK;
}

STDMETHODIMP CPluginManager::EventListPart::EndEdit(BOOL commit) {
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  if (!doc) return E_FAIL;
  EditLock::Entered bracket;
  if (!m_mgr->m_lock.Innermost(&bracket)) return E_UNEXPECTED;
  const bool edit = bracket == EditLock::Entered::Edit || bracket == EditLock::Entered::JoinedEdit;
  // The undo step closes while the edit still holds the lock, so sinks reading in their
  // notification join it.
  if (edit) doc->EndUndo(TRUE);
  m_mgr->m_lock.Leave(&bracket);
  return !edit || commit ? S_OK : MP_S_NOCOMMIT;
}

// ---- Selection and undo ----

STDMETHODIMP CPluginManager::EventListPart::Select(int level, int op, DWORD mask, MPOBJECTID* ids, DWORD, DWORD,
                                                   DWORD, DWORD, DWORD) {
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  if (!doc) return E_FAIL;
  if (ids) {
    // Handles given are checked before the song reads them.
    if (ids->track && !LiveTrack(doc, ids->track)) return MP_E_POSITION;
    if (level >= 2 && ids->block && !LiveBlock(doc, ids->track, ids->block)) return MP_E_POSITION;
    if (level >= 3 && ids->event && !LiveEvent(doc, ids->track, ids->block, ids->event)) return MP_E_POSITION;
  }
  return doc->Select(level, op, mask, ids);
}

STDMETHODIMP CPluginManager::EventListPart::GetUndoName(WCHAR** name, BOOL redo) {
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  if (!doc) return E_FAIL;
  if (!name) return E_POINTER;
  *name = nullptr;
  std::string text;
  if (redo ? doc->GetRedoName(&text) : doc->GetUndoName(&text)) *name = AnsiToTaskWide(text);
  return S_OK;
}

STDMETHODIMP CPluginManager::EventListPart::Undo(BOOL redo) {
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  if (!doc) return E_FAIL;
  return (redo ? doc->Redo() : doc->Undo()) ? S_OK : E_FAIL;
}
