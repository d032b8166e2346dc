/*
 * Plays the host from a song held in memory. The positions it hands out are the addresses of the
 * song's own objects, and a call turns a position back into its object by searching from the track
 * down to the block and the event. Deleted blocks and events keep their place and are only marked
 * not alive. The walks pick an object and leave filling its record to Get, while edits, selections
 * and brackets change the song and are noted for the test to read. Measure arithmetic builds up
 * from BeatAt through MeasureStart to TimeToPosition and PositionToTime.
 */
#include "framework/tests/support/FakeHost.h"

#include <algorithm>
#include <cstring>

#include "platform/com/Com.h"

namespace zep::fwtest {

FakeHost::FakeHost() = default;
FakeHost::~FakeHost() {
  notify_.UnadviseAll();
  position_.UnadviseAll();
}

FakeHost* NewFakeHost() {
  auto* h = new FakeHost;
  h->AddRef();
  return h;
}

// Release returns the count left once the reference just added is gone, which is the count before
// the call.
ULONG FakeHost::Refs() {
  AddRef();
  return Release();
}

FakeTrack& FakeHost::AddTrack(const char* name) {
  // Growing a deque at its end leaves its elements where they are, so references and handles given
  // out earlier stay valid. The lists of blocks and events rely on the same, and a vector would
  // break it.
  tracks.emplace_back();
  tracks.back().name = name;
  return tracks.back();
}

FakeBlock& FakeHost::AddBlock(FakeTrack& t, int64_t start, int64_t end) {
  t.blocks.emplace_back();
  t.blocks.back().start = start;
  t.blocks.back().end = end;
  return t.blocks.back();
}

// Events stand in the order they were added, whatever their times, and the walks follow that
// order.
FakeEvent& FakeHost::AddEvent(FakeBlock& b, int64_t time, DWORD kind) {
  b.events.emplace_back();
  b.events.back().time = time;
  b.events.back().kind = kind;
  // An address is unique across the song, so one map serves the events of every block. The stored
  // place is only a hint, which IndexOf checks before use.
  index_[Handle(&b.events.back())] = b.events.size() - 1;
  return b.events.back();
}

void FakeHost::FireNotify(const tagMPNOTIFY& record) {
  notify_.ForEach<IMPNotifySink>([&](IMPNotifySink* s) { s->OnNotify(&record); });
}

void FakeHost::FirePosition(int64_t position) {
  position_.ForEach<IMPPositionSink>([&](IMPPositionSink* s) { s->OnPosition(position); });
}

STDMETHODIMP FakeHost::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // A refused interface leaves null in *ppv and takes no reference. The switches are read at each
  // query, so turning one off does not affect a pointer obtained earlier.
  if ((riid == IID_IMPEventList && !offerEventList) || (riid == IID_IMPClientInfo && !offerClientInfo) ||
      (riid == IID_IMPTimeInfo && !offerTimeInfo) || (riid == IID_IConnectionPointContainer && !offerPoints))
    return E_NOINTERFACE;
  return Implements::QueryInterface(riid, ppv);
}

STDMETHODIMP FakeHost::FindConnectionPoint(REFIID iid, IConnectionPoint** out) { return points_.Find(iid, out); }

// The handle is only compared and never dereferenced, so a stale or null one gives nullptr.
FakeTrack* FakeHost::TrackOf(POSITION h) {
  for (FakeTrack& t : tracks)
    if (Handle(&t) == h) return &t;
  return nullptr;
}

// The block must belong to the given track; its handle under another track is not found. A deleted
// block is not found either, which also puts its events out of reach, since EventOf comes through
// here.
FakeBlock* FakeHost::BlockOf(POSITION track, POSITION h) {
  FakeTrack* t = TrackOf(track);
  if (!t) return nullptr;
  for (FakeBlock& b : t->blocks)
    if (Handle(&b) == h && b.alive) return &b;
  return nullptr;
}

FakeEvent* FakeHost::EventOf(POSITION track, POSITION block, POSITION h) {
  FakeBlock* b = BlockOf(track, block);
  if (!b) return nullptr;
  const ptrdiff_t i = IndexOf(*b, h);
  // IndexOf finds deleted events too, so whether the event is alive is decided here.
  return i >= 0 && b->events[static_cast<size_t>(i)].alive ? &b->events[static_cast<size_t>(i)] : nullptr;
}

// Where the event was added, unless the test has moved the block's events since.
ptrdiff_t FakeHost::IndexOf(const FakeBlock& b, POSITION h) const {
  if (!h) return -1;
  // The hint counts only if it is inside the list and the same object still stands there. If the
  // first of three events is popped, the third still has hint 2 in a list of two, and the scan
  // below finds it at 1.
  if (const auto it = index_.find(h); it != index_.end() && it->second < b.events.size() && Handle(&b.events[it->second]) == h)
    return static_cast<ptrdiff_t>(it->second);
  for (size_t i = 0; i < b.events.size(); ++i)
    if (Handle(&b.events[i]) == h) return static_cast<ptrdiff_t>(i);
  return -1;
}

namespace {

// The text is allocated for the caller, who frees it with CoTaskMemFree. Going through unsigned
// char keeps a byte such as 0xE9 at 0x00E9 instead of extending its sign.
WCHAR* TaskText(const std::string& s) {
  auto* w = static_cast<WCHAR*>(CoTaskMemAlloc((s.size() + 1) * sizeof(WCHAR)));
  for (size_t i = 0; i < s.size(); ++i) w[i] = static_cast<unsigned char>(s[i]);
  w[s.size()] = 0;
  return w;
}

// The name only when the filter asks for it, as the host does.
void FillTrack(const FakeTrack& t, DWORD index, _MPTRACKINFO* r, DWORD filter) {
  // Cleared first, so a name that was not asked for reads as null.
  std::memset(r, 0, sizeof *r);
  r->type = t.type;
  r->channel = t.channel;
  r->index = index;
  if (filter & MPFILTER_NAME) r->name = TaskText(t.name);
}

// Takes null as empty text and keeps one byte of each character, which brings back what TaskText
// wrote.
std::string FromTaskText(const WCHAR* w) {
  std::string s;
  for (; w && *w; ++w) s += static_cast<char>(*w);
  return s;
}

}  // namespace

// A continuing call returns the object that *next names, not the one after it, and then moves
// *next one step on. With blocks A, B and C, GetFirst gives A and leaves B in *next; GetPrev then
// gives B and leaves A. Running off either end is S_OK with a null position.
HRESULT FakeHost::Walk(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter, bool first,
                       int step) {
  if (!ids || !record || !next) return E_POINTER;
  const bool selectedOnly = (filter & MPFILTER_SELECTED) != 0;
  auto finish = [&](POSITION& slot) {
    slot = nullptr;
    *next = nullptr;
    return S_OK;
  };
  // The objects of the level as handles, in order.
  std::vector<POSITION> order;
  if (level == 1) {
    for (FakeTrack& t : tracks) order.push_back(Handle(&t));
  } else if (level == 2) {
    FakeTrack* t = TrackOf(ids->track);
    if (!t) return MP_E_POSITION;
    // With deleted blocks left out of the order, a *next that names one deleted since the last
    // call fails with MP_E_POSITION below.
    for (FakeBlock& b : t->blocks)
      if (b.alive) order.push_back(Handle(&b));
  } else if (level == 3) {
    FakeBlock* b = BlockOf(ids->track, ids->block);
    if (!b) return MP_E_POSITION;
    return WalkEvents(*b, ids, record, next, filter, first, step);
  } else {
    return E_INVALIDARG;
  }
  POSITION& slot = level == 1 ? ids->track : ids->block;
  ptrdiff_t i = 0;
  if (first) {
    i = step > 0 ? 0 : static_cast<ptrdiff_t>(order.size()) - 1;
  } else {
    auto it = std::find(order.begin(), order.end(), *next);
    // Null is what a finished walk leaves in *next, so going on past the end is refused rather
    // than started over.
    if (!*next || it == order.end()) return MP_E_POSITION;
    i = it - order.begin();
  }
  for (; i >= 0 && i < static_cast<ptrdiff_t>(order.size()); i += step) {
    POSITION h = order[static_cast<size_t>(i)];
    bool selected = false;
    if (level == 2) selected = BlockOf(ids->track, h)->selected;
    // Tracks hold no selection here, so the selection filter does not skip them.
    if (selectedOnly && level > 1 && !selected) continue;
    slot = h;
    // The neighbour is not tested against the filter. After the last selected block *next may
    // still be set, and the call that follows then ends with a null position.
    ptrdiff_t n = i + step;
    *next = n >= 0 && n < static_cast<ptrdiff_t>(order.size()) ? order[static_cast<size_t>(n)] : nullptr;
    MPOBJECTID here = *ids;
    return Get(&here, level, record, filter);
  }
  return finish(slot);
}

// Events are walked from where the handle stands, so that reading a block through is linear.
HRESULT FakeHost::WalkEvents(FakeBlock& b, MPOBJECTID* ids, void* record, POSITION* next, DWORD filter, bool first,
                             int step) {
  const auto count = static_cast<ptrdiff_t>(b.events.size());
  // In an empty block this is 0 going forward and -1 going back. Both fail the loop's test, so the
  // walk ends at once with S_OK.
  ptrdiff_t i = step > 0 ? 0 : count - 1;
  if (!first) {
    i = IndexOf(b, *next);
    // A caller may delete the event it has just read and go on, but deleting the one *next names
    // makes the next call fail here.
    if (i < 0 || !b.events[static_cast<size_t>(i)].alive) return MP_E_POSITION;
  }
  for (; i >= 0 && i < count; i += step) {
    FakeEvent& e = b.events[static_cast<size_t>(i)];
    if (!e.alive || ((filter & MPFILTER_SELECTED) && !e.selected)) continue;
    ids->event = Handle(&e);
    // Deleted events are passed over now because the next call would refuse a handle to one.
    // Unselected events are not, as the filter is applied when that call comes.
    ptrdiff_t n = i + step;
    while (n >= 0 && n < count && !b.events[static_cast<size_t>(n)].alive) n += step;
    *next = n >= 0 && n < count ? Handle(&b.events[static_cast<size_t>(n)]) : nullptr;
    MPOBJECTID here = *ids;
    return Get(&here, 3, record, filter);
  }
  ids->event = nullptr;
  *next = nullptr;
  return S_OK;
}

STDMETHODIMP FakeHost::GetFirst(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) {
  // The read is still answered. Only the start of a walk is noted, so a whole walk outside a
  // bracket leaves one entry, not one per event.
  if (openBrackets == 0) log.push_back("read outside a bracket");
  return Walk(ids, level, record, next, filter, true, 1);
}
STDMETHODIMP FakeHost::GetNext(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) {
  return Walk(ids, level, record, next, filter, false, 1);
}
STDMETHODIMP FakeHost::GetPrev(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) {
  return Walk(ids, level, record, next, filter, false, -1);
}

STDMETHODIMP FakeHost::Get(MPOBJECTID* ids, int level, void* record, DWORD filter) {
  if (!ids || !record) return E_POINTER;
  if (level == 1) {
    FakeTrack* t = TrackOf(ids->track);
    if (!t) return MP_E_POSITION;
    DWORD index = 0;
    while (&tracks[index] != t) ++index;
    FillTrack(*t, index, static_cast<_MPTRACKINFO*>(record), filter);
    return S_OK;
  }
  if (level == 2) {
    FakeBlock* b = BlockOf(ids->track, ids->block);
    if (!b) return MP_E_POSITION;
    auto* r = static_cast<_MPBLOCKINFO*>(record);
    std::memset(r, 0, sizeof *r);
    r->type = b->type;
    r->flags = b->selected ? 4 : 0;
    // When blocks are read in real time, 960 ticks come out as 9600. That factor is a fixed 10, so
    // it agrees with ConvertTime only while realPerTick is 10 and no tempo change applies.
    r->start = ReadTime(b->start);
    r->end = ReadTime(b->end);
    r->format = readFormat;
    r->linkTrack = static_cast<POSITION>(b->linkTrack);
    r->linkBlock = static_cast<POSITION>(b->linkBlock);
    r->name = TaskText(b->name);
    return S_OK;
  }
  if (level == 3) {
    FakeBlock* b = BlockOf(ids->track, ids->block);
    FakeEvent* e = EventOf(ids->track, ids->block, ids->event);
    if (!b || !e) return MP_E_POSITION;
    auto* r = static_cast<tagMPEVENT*>(record);
    std::memset(r, 0, sizeof *r);
    r->kind = e->kind;
    r->flags = e->selected ? 4 : 0;
    r->track = ids->track;
    r->channel = e->channel;
    r->time = ReadTime(e->time);  // ticks from the block's start
    r->format = readFormat;
    if (e->kind == MPEVENT_AUDIO) {
      r->path = TaskText(e->path);
      std::memcpy(r->region, e->region, sizeof e->region);
    } else if (e->kind & 0x3F0000) {
      r->length = static_cast<DWORD>(e->data.size());
      // The extra byte keeps the request above zero, so an event with no data still asks for a
      // real allocation, with length 0.
      r->data = static_cast<BYTE*>(CoTaskMemAlloc(e->data.size() + 1));
      if (!e->data.empty()) std::memcpy(r->data, e->data.data(), e->data.size());
    } else {
      r->duration = e->duration;
      r->bytes[0] = e->note;
      r->bytes[1] = e->velocity;
      r->bytes[2] = e->byte2;
      r->bytes[3] = e->byte3;
    }
    (void)filter;
    return S_OK;
  }
  return E_INVALIDARG;
}

STDMETHODIMP FakeHost::Set(MPOBJECTID* ids, int level, const void* record, DWORD mask) {
  if (!ids || !record) return E_POINTER;
  if (level == 1) {
    FakeTrack* t = TrackOf(ids->track);
    if (!t) return MP_E_POSITION;
    // As the program's host: a track is written only inside an edit.
    if (std::find(bracketIsEdit.begin(), bracketIsEdit.end(), true) == bracketIsEdit.end()) return E_FAIL;
    const auto* r = static_cast<const _MPTRACKINFO*>(record);
    // All eight low bits must be set for the name to be written. A narrower mask leaves the track
    // as it is, yet the call succeeds and is logged.
    if ((mask & 0xFF) == 0xFF) t->name = FromTaskText(r->name);
    log.push_back("set track");
    return S_OK;
  }
  if (level == 2) {
    FakeBlock* b = BlockOf(ids->track, ids->block);
    if (!b) return MP_E_POSITION;
    const auto* r = static_cast<const _MPBLOCKINFO*>(record);
    if (mask & MPMASK_SELECTION) b->selected = (r->flags & 4) != 0;
    // With a narrower mask the times and the name stay, so a selection can be written without a
    // filled record. Times are taken as ticks, since ReadTime scales reads only.
    if ((mask & 0xFF) == 0xFF) {
      b->start = r->start;
      b->end = r->end;
      b->name = FromTaskText(r->name);
    }
    log.push_back("set block");
    return S_OK;
  }
  if (level == 3) {
    ++deletes;
    FakeEvent* e = EventOf(ids->track, ids->block, ids->event);
    if (!e) return MP_E_POSITION;
    const auto* r = static_cast<const tagMPEVENT*>(record);
    // Refused before the record is kept, so sets holds only accepted writes. An unknown event
    // gives MP_E_POSITION even with the switch on.
    if (failSet) return E_FAIL;
    // This copies the record but not what its pointers lead to. That memory is the caller's, so a
    // test should look for data bytes in the event itself.
    sets.push_back(*r);
    if (mask & MPMASK_SELECTION) e->selected = (r->flags & 4) != 0;
    if ((mask & 0xFF) == 0xFF) {
      e->time = r->time;
      // An audio event takes only its time and region and stays audio. An audio record written
      // over another kind changes just the time, because CopyFields returns at once for it.
      if (e->kind == MPEVENT_AUDIO) {
        std::memcpy(e->region, r->region, sizeof e->region);
      } else {
        // As the program's host does, the record's kind is the event's from now on (a program
        // change written over as a voice event becomes one).
        if (r->kind != MPEVENT_AUDIO) e->kind = r->kind;
        CopyFields(*e, *r);
      }
    }
    return S_OK;
  }
  return E_INVALIDARG;
}

// What a written record says of a channel or data event.
void FakeHost::CopyFields(FakeEvent& e, const tagMPEVENT& r) {
  if (r.kind == MPEVENT_AUDIO) return;
  e.channel = r.channel;
  if (r.kind & 0x3F0000) {
    // A null data pointer counts as length 0 whatever the record's length says, and empties the
    // event's data.
    e.data.assign(r.data, r.data + (r.data ? r.length : 0));
    return;
  }
  e.note = r.bytes[0];
  e.velocity = r.bytes[1];
  e.byte2 = r.bytes[2];
  e.byte3 = r.bytes[3];
  e.duration = r.duration;
}

STDMETHODIMP FakeHost::Insert(MPOBJECTID* ids, int level, const void* record) {
  if (!ids || !record) return E_POINTER;
  if (level == 3) {
    FakeBlock* b = BlockOf(ids->track, ids->block);
    if (!b) return MP_E_POSITION;
    const auto* r = static_cast<const tagMPEVENT*>(record);
    // With failInsertAfter at 2, two inserts succeed and bring it to 0, where it stays, so the
    // third and later ones fail. At -1 neither test applies.
    if (failInsert || failInsertAfter == 0) return E_FAIL;
    if (failInsertAfter > 0) --failInsertAfter;
    inserts.push_back(*r);
    FakeEvent& e = AddEvent(*b, r->time, r->kind);
    CopyFields(e, *r);
    ids->event = Handle(&e);
    return S_OK;
  }
  if (level == 2) {
    FakeTrack* t = TrackOf(ids->track);
    if (!t) return MP_E_POSITION;
    const auto* r = static_cast<const _MPBLOCKINFO*>(record);
    FakeBlock& b = AddBlock(*t, r->start, r->end);
    ids->block = Handle(&b);
    return S_OK;
  }
  return E_INVALIDARG;
}

STDMETHODIMP FakeHost::Delete(int level, MPOBJECTID* ids) {
  if (!ids) return E_POINTER;
  if (level == 3) {
    ++deletes;
    FakeEvent* e = EventOf(ids->track, ids->block, ids->event);
    if (!e) return MP_E_POSITION;
    if (failDelete) return E_FAIL;
    // Marked rather than erased, because erasing from the middle of a deque would invalidate the
    // handles of the other events.
    e->alive = false;
    return S_OK;
  }
  if (level == 2) {
    FakeBlock* b = BlockOf(ids->track, ids->block);
    if (!b) return MP_E_POSITION;
    b->alive = false;
    return S_OK;
  }
  return E_INVALIDARG;
}

STDMETHODIMP FakeHost::BeginEdit(int mode, const WCHAR* name) {
  // A refused edit opens no bracket, so the caller must not end it. An EndEdit would close an
  // outer bracket instead, or give E_UNEXPECTED if none is open.
  if (mode && failEdit) {
    log.push_back("edit refused");
    return E_FAIL;
  }
  if (mode) {
    ++beginEdits;
    std::string n;
    for (const WCHAR* p = name; p && *p; ++p) n += static_cast<char>(*p);
    log.push_back("begin edit " + n);
  } else {
    ++beginReads;
    log.push_back("begin read");
  }
  ++openBrackets;
  // Grows and shrinks together with openBrackets. Set looks through the whole stack, so a read
  // opened inside an edit still allows a track to be written.
  bracketIsEdit.push_back(mode != 0);
  return S_OK;
}

STDMETHODIMP FakeHost::EndEdit(BOOL commit) {
  if (openBrackets == 0) return E_UNEXPECTED;
  --openBrackets;
  if (!bracketIsEdit.empty()) bracketIsEdit.pop_back();
  // The wording and the counters follow commit, not how the bracket was opened, so an edit ended
  // without commit is logged as "end read".
  log.push_back(commit ? "end edit" : "end read");
  if (commit) ++endEdits;
  else ++endReads;
  return commit ? S_OK : MP_S_NOCOMMIT;
}

STDMETHODIMP FakeHost::Select(int level, int op, DWORD mask, MPOBJECTID* ids, DWORD, DWORD, DWORD, DWORD, DWORD r5) {
  selects.push_back({static_cast<DWORD>(level), static_cast<DWORD>(op), mask, r5});
  // Clears the events of the whole song, whatever ids says.
  if (level == 3 && op == 0)
    for (FakeTrack& t : tracks)
      for (FakeBlock& b : t.blocks)
        for (FakeEvent& e : b.events) e.selected = false;
  // Adds to the selection without clearing it first, taking events whose kind shares a bit with
  // the mask. Level and operation pairs other than these two are only recorded.
  if (level == 2 && op == 1 && ids)
    if (FakeBlock* b = BlockOf(ids->track, ids->block))
      for (FakeEvent& e : b->events)
        if (e.kind & mask) e.selected = true;
  return S_OK;
}

STDMETHODIMP FakeHost::GetUndoName(WCHAR** name, BOOL redo) {
  if (!name) return E_POINTER;
  // Having no step to name is not a failure: the result is S_OK with a null name.
  const std::string& step = redo ? redoName : undoName;
  *name = step.empty() ? nullptr : TaskText(step);
  return S_OK;
}

STDMETHODIMP FakeHost::GetData(REFGUID key, int64_t time, int64_t* nextTime, DWORD size, void* data) {
  if (failGetData) return E_FAIL;
  if (nextTime) *nextTime = -1;
  // A known key with any other size falls through to E_INVALIDARG, so nothing is written past a
  // buffer of the wrong size.
  if (key == MPDATA_METER && size == 12) {
    std::memcpy(data, meter, 12);
    if (!meterChanges.empty()) {
      // With changes listed, the fixed meter just copied is overwritten by the one in force at the
      // time. At 960 ticks to the quarter, a change {3, 6, 3} and time 7680 give measure 3,
      // numerator 6 and exponent 3.
      int m = 0, b = 0;
      UINT t = 0;
      TimeToPosition(time, MPTIME_TICKS, 0, &m, &b, &t);
      static_cast<DWORD*>(data)[0] = static_cast<DWORD>(m);
      static_cast<DWORD*>(data)[1] = NumeratorAt(m);
      static_cast<DWORD*>(data)[2] = 2;
      for (const MeterChange& c : meterChanges)
        if (m >= c.first) static_cast<DWORD*>(data)[2] = c.exponent;
    }
    return S_OK;
  }
  if (key == MPDATA_POSITION && size == 16) {
    *static_cast<int64_t*>(data) = songPosition;
    return S_OK;
  }
  if (key == MPDATA_TRANSPORT && size == 4) {
    *static_cast<DWORD*>(data) = transport;
    return S_OK;
  }
  (void)time;
  return E_INVALIDARG;
}

STDMETHODIMP FakeHost::SetData(REFGUID key, int64_t, DWORD size, const void* data) {
  const auto* b = static_cast<const BYTE*>(data);
  // The bytes are kept as they came, for any key, so a pointer inside them may lead nowhere after
  // the call.
  setData.push_back({key, std::vector<BYTE>(b, b + size)});
  // A window request's class text lives only for the call.
  if (key == MPDATA_WINDOW && size >= sizeof(MPWINDOWREC)) {
    const auto* request = static_cast<const MPWINDOWREC*>(data);
    std::string text;
    for (const WCHAR* c = request->clsid; c && *c; ++c) text += *c < 0x80 ? static_cast<char>(*c) : '?';
    windowRequests.push_back({text, request->operation});
  }
  return S_OK;
}

STDMETHODIMP FakeHost::ConvertTime(int64_t time, _MPTIME_FORMAT from, DWORD, int64_t* out, _MPTIME_FORMAT to,
                                   DWORD) {
  if (failTime) return E_FAIL;
  // realPerTick units of real time to the tick, half that after the tempo change.
  const int64_t at = tempoChangeAt, r = realPerTick, half = realPerTick / 2;
  // With realPerTick 10 and the change at tick 960, tick 1000 becomes 9600 + 40 * 5 = 9800, and
  // 9800 goes back to 960 + 200 / 5 = 1000. With a change set, realPerTick must be at least 2, or
  // half is 0 and the division fails.
  if (from == to) *out = time;
  else if (from == MPTIME_REALTIME && to == MPTIME_TICKS)
    *out = at >= 0 && time > at * r ? at + (time - at * r) / half : time / r;
  else if (from == MPTIME_TICKS && to == MPTIME_REALTIME)
    *out = at >= 0 && time > at ? at * r + (time - at) * half : time * r;
  else return MP_E_TIMECONVERT;
  return S_OK;
}

// The last entry that matches wins, here and in BeatAt, so meterChanges must be sorted by measure.
DWORD FakeHost::NumeratorAt(int measure) const {
  DWORD n = 4;
  for (const auto& c : meterChanges)
    if (measure >= c.first) n = c.second;
  return n;
}

int64_t FakeHost::BeatAt(int measure) const {
  DWORD e = 2;
  for (const MeterChange& c : meterChanges)
    if (measure >= c.first) e = c.exponent;
  // At a resolution of 960, exponent 2 gives 960 ticks, 3 gives 480 and 1 gives 1920.
  return e >= 2 ? resolution >> (e - 2) : static_cast<int64_t>(resolution) << (2 - e);
}

int64_t FakeHost::MeasureStart(int measure) const {
  // Measures before the first are counted back in 4/4, so measure 0 starts at -3840 with 960 ticks
  // to the quarter.
  if (measure < 1) return static_cast<int64_t>(measure - 1) * 4 * resolution;
  int64_t at = 0;
  int cur = 1;
  int64_t length = 4 * static_cast<int64_t>(resolution);
  // Adds up the stretch before each change at the length in force there. With a change {3, 6, 3}
  // at 960, measure 5 starts at 2 * 3840 + 2 * 2880 = 13440.
  for (const MeterChange& c : meterChanges) {
    const int until = std::min(c.first, measure);
    // A change at measure 1 adds no stretch and only sets the length, so its meter holds from the
    // start.
    if (until > cur) {
      at += (until - cur) * length;
      cur = until;
    }
    if (cur == measure) return at;
    length = c.second * BeatAt(c.first);
  }
  return at + (measure - cur) * length;
}

STDMETHODIMP FakeHost::TimeToPosition(int64_t time, _MPTIME_FORMAT format, DWORD, int* measure, int* beat, UINT* tick) {
  if (failTime) return E_FAIL;
  if (format != MPTIME_TICKS) return MP_E_TIMEFORMAT;
  // The last measure whose start is not after the time.
  int lo = 1, hi = 1 << 20;
  // Halving works because measure starts grow with the measure number. The middle is rounded up
  // because lo can be set to it; rounded down, two remaining candidates would loop forever.
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (MeasureStart(mid) <= time) lo = mid;
    else hi = mid - 1;
  }
  // With the change {3, 6, 3} at 960, time 11100 falls in measure 4, which starts at 10560. The
  // 540 ticks left over make beat 2, tick 60, as a beat is 480 there.
  const int64_t into = time - MeasureStart(lo), beatLength = BeatAt(lo);
  *measure = lo;
  *beat = static_cast<int>(into / beatLength) + 1;
  *tick = static_cast<UINT>(into % beatLength);
  // Only the tick part is rescaled: with positionTicks 480, tick 60 of 960 is given as 30.
  if (positionTicks) *tick = static_cast<UINT>(*tick * static_cast<int64_t>(positionTicks) / resolution);
  return S_OK;
}

STDMETHODIMP FakeHost::PositionToTime(int measure, int beat, UINT tick, int64_t* out, _MPTIME_FORMAT format, DWORD) {
  if (failTime) return E_FAIL;
  if (format != MPTIME_TICKS) return MP_E_TIMEFORMAT;
  // Undoes that scaling, so tick 30 is 60 again. A coarser positionTicks loses the remainder: tick
  // 61 also went out as 30 and comes back as 60.
  const int64_t ticks = positionTicks ? tick * static_cast<int64_t>(resolution) / positionTicks : tick;
  *out = MeasureStart(measure) + (beat - 1) * BeatAt(measure) + ticks;
  return S_OK;
}

STDMETHODIMP FakeHost::GetTimeBase(int kind, int* out) {
  if (failTime) return E_FAIL;
  if (kind != 2) return E_INVALIDARG;
  *out = resolution;
  return S_OK;
}

}  // namespace zep::fwtest
