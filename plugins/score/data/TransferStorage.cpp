// The score transfer storage of the clipboard: the targets' groups with their objects and
// events in "Score Event", the plain events of the selection in "Midi Event", and the paste
// that brings them into a block at a time, transposed and respelt.
#include <cstdlib>
#include <list>
#include <memory>
#include <set>
#include <cstring>
#include <vector>

#include "platform/afx/Exception.h"
#include "platform/afx/File.h"
#include "platform/win32/CodePage.h"
#include "plugins/score/data/ScoreDoc.h"
#include "plugins/score/data/SongWalk.h"
#include "plugins/score/data/Track.h"
#include "plugins/score/data/TransferForm.h"

using namespace zep::score;

namespace {

constexpr DWORD kSubStorageMode = 0x1012;  // create, exclusive, read-write
constexpr DWORD kOpenMode = STGM_SHARE_EXCLUSIVE | STGM_READ;
constexpr UINT kPiece = 64 * 1024;
const char16_t kScoreStream[] = u"Score Event";
const char16_t kMidiStream[] = u"Midi Event";

const OLECHAR* Wide(const char16_t* s) { return reinterpret_cast<const OLECHAR*>(s); }

void FreeRecord(tagMPEVENT* r) { CScoreDoc::ClearEventRecord(r); }

// Before the first record of equal time, walking from the tail.
void InsertByTime(std::list<tagMPEVENT>* list, const tagMPEVENT& rec) {
  for (auto it = list->end(); it != list->begin();) {
    --it;
    if (it->time < rec.time) {
      list->insert(std::next(it), rec);
      return;
    }
  }
  list->push_front(rec);
}

// Frees what the records own before dropping them; clear() alone would leak their task memory. The
// list is left empty, so a second call does nothing.
template <class List>
void FreeAll(List* list) {
  for (tagMPEVENT& r : *list) FreeRecord(&r);
  list->clear();
}

// The length test covers the bytes that callers touch in such a record: the key in data[1], the
// velocity in data[2] and the length in data[4] to data[7].
bool IsTrailingNote(const tagMPEVENT& r) {
  return r.kind == MPEVENT_SEQDATA && r.length >= 9 && r.data && r.data[0] == 0;
}

BYTE ClampKey(int v) { return static_cast<BYTE>(v < 0 ? 0 : v > 127 ? 127 : v); }

// Writes the archive made by `body` into a new stream of the storage; false on any failure.
template <class F>
bool WriteStream(IStorage* storage, const char16_t* name, F&& body) {
  // The body writes to memory first, so a body that throws leaves no stream in the storage. The
  // archive must be closed before the file's length is taken, because its buffer is flushed then.
  CMemFile file(kPiece);
  {
    CArchive ar(&file, CArchive::store, 4096);
    try {
      body(ar);
      ar.Close();
    } catch (CException* e) {
      e->Delete();
      ar.Abort();
      return false;
    }
  }
  IStream* s = nullptr;
  if (FAILED(storage->CreateStream(Wide(name), kSubStorageMode, 0, 0, &s))) return false;
  const auto size = static_cast<ULONG>(file.GetLength());
  BYTE* bytes = file.Detach();
  ULONG written = 0;
  const HRESULT hr = s->Write(bytes, size, &written);
  std::free(bytes);
  s->Release();
  return SUCCEEDED(hr) && written == size;
}

// Reads a stream of the storage through an archive; 0 when it is missing, -1 when its archive
// broke off, 1 when read to its end.
template <class F>
int ReadStream(IStorage* storage, const char16_t* name, F&& body) {
  IStream* s = nullptr;
  if (FAILED(storage->OpenStream(Wide(name), nullptr, kOpenMode, 0, &s))) return 0;
  std::vector<BYTE> bytes;
  for (;;) {
    const size_t have = bytes.size();
    bytes.resize(have + kPiece);
    ULONG got = 0;
    const HRESULT hr = s->Read(bytes.data() + have, kPiece, &got);
    bytes.resize(have + got);
    // A short piece ends the stream. A failed read ends the loop as well and is not reported here:
    // the bytes read so far are parsed, and the result is -1 if the body runs past them.
    if (FAILED(hr) || got < kPiece || bytes.size() > 0x7FFFFFFF) break;
  }
  s->Release();
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load, 4096);
  try {
    body(ar);
    ar.Close();
    return 1;
  } catch (CException* e) {
    e->Delete();
  }
  ar.Abort();
  return -1;
}

}  // namespace

// ---- Writing ----

int CScoreDoc::WriteTransfer(IStorage* parent, LONG baseTime, const char* name, DWORD header1, DWORD header2,
                             LONG lengthOverride, LONG velocityOverride) {
  if (!parent || !name) return 0;
  std::vector<std::unique_ptr<CArt>> groups;
  std::list<tagMPEVENT> events;
  // Frees the records' task memory on every return below. It is declared after both containers and
  // so is destroyed before them, while its references are still valid.
  struct Cleanup {
    std::vector<std::unique_ptr<CArt>>& groups;
    std::list<tagMPEVENT>& events;
    ~Cleanup() {
      for (auto& g : groups) FreeAll(&g->m_transfer);
      FreeAll(&events);
    }
  } cleanup{groups, events};
  // Uses up the target list. Targets of one group in one block go out together as a batch, so the
  // same group targeted in two blocks gives two stored groups. Number and block are copied out
  // first, since the head is among the targets taken.
  while (!m_targets.IsEmpty()) {
    CEditTarget* head = m_targets.First();
    if (head->m_art != -1) {
      CEditTargetList batch;
      const LONG art = head->m_art;
      const POSITION block = head->m_block;
      TakeTargets(&batch, [&](const CEditTarget* t) { return t->m_art == art && t->m_block == block; });
      if (!GatherGroup(batch, lengthOverride, velocityOverride, &groups, &events)) return 0;
      continue;
    }
    const CEditTarget target = *head;
    m_targets.DeleteAt(m_targets.GetHeadPosition());
    // A result of -1, for a block that is not found, skips the target; 0 gives up the whole
    // transfer before any storage is created.
    if (GatherEvent(target, lengthOverride, velocityOverride, &events) == 0) return 0;
  }
  IStorage* sub = nullptr;
  const std::u16string wide = zep::ToUtf16(name);
  if (FAILED(parent->CreateStorage(reinterpret_cast<const OLECHAR*>(wide.c_str()), kSubStorageMode, 0, 0, &sub)))
    return 0;
  const bool ok =
      WriteStream(sub, kScoreStream,
                  [&](CArchive& ar) {
                    ar << header1 << header2 << static_cast<DWORD>(groups.size());
                    // Times are stored relative to baseTime: a group at 960 with a base of 480 is
                    // stored as 480, and the paste adds its own base and the first header value.
                    for (auto& g : groups) StoreGroupTransfer(ar, *g, g->m_groupTime - baseTime);
                  }) &&
      WriteStream(sub, kMidiStream, [&](CArchive& ar) {
        ar << header1 << header2 << static_cast<DWORD>(events.size());
        for (const tagMPEVENT& r : events) {
          ScoreAttachment a{};
          ReadScoreAttachment(&r, reinterpret_cast<BYTE*>(&a));
          ar << a.bytes4[0] << a.bytes4[2];
          StoreTransferEvent(ar, r, static_cast<LONG>(r.time - baseTime));
        }
      });
  sub->Release();
  return ok ? 1 : 0;
}

// Copies the batch's group and cuts the copy down to the targeted objects. Notes without notation
// leave it as plain events in `events`; what remains goes to `groups`. The batch must not be
// empty, and its targets share one group and block.
int CScoreDoc::GatherGroup(CEditTargetList& batch, LONG lengthOverride, LONG velocityOverride,
                           std::vector<std::unique_ptr<CArt>>* groups, std::list<tagMPEVENT>* events) {
  const CEditTarget* first = batch.First();
  CArt* source = FindArt(first->m_art);
  if (!source) return 0;
  auto copy = std::make_unique<CArt>();
  if (!CopyGroup(source, copy.get())) return 0;
  _MPBLOCKINFO info;
  if (GetBlock(first->m_track, first->m_block, &info, kBlockFilterAll)) {
    CoTaskMemFree(info.name);
    // A link block shows the group at another place, so the copy moves by the distance between the
    // two blocks: source block at 0, link at 1920, group at 480 gives 2400.
    if (info.type == kBlockKindLink) copy->m_groupTime += static_cast<LONG>(info.start) - source->m_blockStart;
  }
  // With every object targeted and no override, the group keeps its number and takes its host
  // events along, so the paste can insert those instead of regenerating them.
  const bool whole = source->m_objects.GetCount() == batch.GetCount() && lengthOverride == -1 && velocityOverride == -1;
  if (whole) {
    copy->m_art = source->m_art;
    copy->m_blockIndex = 0;
    FillTransferEvents(first->m_track, *source, copy.get());
    groups->push_back(std::move(copy));
    return 1;
  }
  // From here until the shift back below, object offsets are absolute times: an offset of 240 in a
  // group at 960 becomes 1200. The plain events made from notes take their time from this.
  copy->ShiftTimes(copy->m_groupTime);
  std::set<LONG> targeted;
  for (POSITION p = batch.GetHeadPosition(); p;) targeted.insert(batch.GetNext(p)->m_index);
  LONG i = 0;
  for (POSITION p = copy->m_objects.GetHeadPosition(); p; ++i) {
    CScoreItem* o = copy->m_objects.GetNext(p);
    // A target's m_index is the object's place in the list, so marking must finish before anything
    // is deleted. The value 2 marks an object for removal; ClearChanged resets the field later.
    o->m_changed = targeted.count(i) ? 0 : 2;
  }
  for (POSITION p = copy->m_objects.GetHeadPosition(); p;) {
    const POSITION here = p;
    if (copy->m_objects.GetNext(p)->m_changed == 2) copy->m_objects.DeleteAt(here);
  }
  // Runs after the deletion, when it is settled which objects remain, and before the notation test
  // that decides which notes become plain events.
  DropLoneLineNumbers(copy.get());
  for (POSITION p = copy->m_objects.GetHeadPosition(); p;) {
    const POSITION here = p;
    CScoreItem* o = copy->m_objects.GetNext(p);
    if (!o->IsKindOf(RUNTIME_CLASS(CNote)) || static_cast<CNote*>(o)->HasNotation()) continue;
    const auto* n = static_cast<CNote*>(o);
    tagMPEVENT rec{};
    rec.kind = MPEVENT_NOTE;
    rec.format = MPTIME_TICKS;
    rec.time = n->m_timeOffset;
    rec.channel = n->m_channel;
    rec.bytes[0] = n->GetPitch(FALSE);
    rec.bytes[1] = velocityOverride != -1 ? static_cast<BYTE>(velocityOverride) : n->m_velocity;
    rec.bytes[2] = 64;
    rec.duration = lengthOverride != -1 ? static_cast<DWORD>(lengthOverride) : n->m_length;
    InsertByTime(events, rec);
    copy->m_objects.DeleteAt(here);
  }
  // Success without a group: the targeted objects have become plain events.
  if (copy->m_objects.IsEmpty()) return 1;
  copy->CompactGroupIds();
  ClearChanged(copy.get());
  if (lengthOverride != -1 && velocityOverride != -1) {
    for (POSITION p = copy->m_objects.GetHeadPosition(); p;) {
      CScoreItem* o = copy->m_objects.GetNext(p);
      if (!IsNoteOrGrace(o)) continue;
      o->m_length = static_cast<DWORD>(lengthOverride);
      static_cast<CNote*>(o)->m_velocity = static_cast<BYTE>(velocityOverride);
    }
  }
  // The first remaining object becomes the group's origin: absolute times 1200 and 1440 give a
  // group time of 1200 with offsets 0 and 240.
  const LONG e = copy->m_objects.GetHead()->m_timeOffset;
  copy->ShiftTimes(-e);
  copy->m_groupTime = e;
  RegenerateGroup(first->m_track, first->m_block, copy.get());
  // The number -1 tells ReadScoreEvents to discard any stored events and regenerate them from the
  // objects.
  copy->m_art = -1;
  groups->push_back(std::move(copy));
  return 1;
}

void CScoreDoc::FillTransferEvents(POSITION track, const CArt& source, CArt* copy) {
  // Leaving the event list empty here is no failure: ReadScoreEvents regenerates a group that
  // comes without events.
  if (m_nClientLevel < 2) return;
  _MPBLOCKINFO info;
  if (!GetBlock(track, source.m_hostBlock, &info, kBlockFilterAll)) return;
  CoTaskMemFree(info.name);
  for (POSITION p = source.m_generated.GetHeadPosition(); p;) {
    tagMPEVENT rec;
    if (!GetEvent(track, source.m_hostBlock, source.m_generated.GetNext(p), &rec, kEventFilterAll)) continue;
    const bool keep = !(rec.kind & 1) && !((rec.kind & kDataKinds) && !rec.data);
    if (!keep) {
      FreeRecord(&rec);
      continue;
    }
    // Block-relative time becomes group-relative: block at 1920, event at 240 and group at 2000
    // give 160. The source's group time is used, not the copy's, which may already have moved to a
    // link block.
    rec.time = info.start + rec.time - source.m_groupTime;
    copy->m_transfer.push_back(rec);
  }
}

int CScoreDoc::GatherEvent(const CEditTarget& t, LONG lengthOverride, LONG velocityOverride,
                           std::list<tagMPEVENT>* events) {
  _MPBLOCKINFO info;
  if (!GetBlock(t.m_track, t.m_block, &info, kBlockFilterAll)) return -1;
  CoTaskMemFree(info.name);
  tagMPEVENT rec;
  if (!GetEvent(t.m_track, t.m_block, t.m_event, &rec, MPFILTER_ATTACH | kEventFilterAll)) return 0;
  rec.time += info.start;
  if (IsTrailingNote(rec)) {
    if (lengthOverride != -1)
      for (int i = 0; i < 4; ++i) rec.data[4 + i] = static_cast<BYTE>(static_cast<DWORD>(lengthOverride) >> (8 * i));
    if (velocityOverride != -1) rec.data[2] = static_cast<BYTE>(velocityOverride);
  } else if (rec.kind == MPEVENT_NOTE) {
    if (lengthOverride != -1) rec.duration = static_cast<DWORD>(lengthOverride);
    if (velocityOverride != -1) rec.bytes[1] = static_cast<BYTE>(velocityOverride);
  }
  InsertByTime(events, rec);
  return 1;
}

// ---- Reading ----

int CScoreDoc::HasTransfer(IStorage* parent, const char* name) {
  if (!parent || !name) return 0;
  const std::u16string wide = zep::ToUtf16(name);
  IStorage* sub = nullptr;
  if (FAILED(parent->OpenStorage(reinterpret_cast<const OLECHAR*>(wide.c_str()), nullptr, kOpenMode, nullptr, 0, &sub)))
    return 0;
  sub->Release();
  return 1;
}

int CScoreDoc::ReadTransfer(IStorage* storage, POSITION track, POSITION block, LONG baseTime, const char* name,
                            LONG targetPitch) {
  if (!storage || !name) return 0;
  const std::u16string wide = zep::ToUtf16(name);
  IStorage* sub = nullptr;
  if (FAILED(storage->OpenStorage(reinterpret_cast<const OLECHAR*>(wide.c_str()), nullptr, kOpenMode, nullptr, 0, &sub)))
    return 0;
  const int score = ReadStream(sub, kScoreStream, [&](CArchive& ar) {
    // The exception turns a failed body into -1, so that 0 keeps meaning a missing stream.
    if (!ReadScoreEvents(ar, track, block, baseTime, targetPitch)) AfxThrowArchiveException(CArchiveException::generic);
  });
  // A storage without groups is none this reader knows: nothing is pasted. One without plain
  // events reads as one whose plain events are none.
  if (score == 0) {
    sub->Release();
    return 0;
  }
  const int midi = ReadStream(sub, kMidiStream, [&](CArchive& ar) {
    if (!ReadMidiEvents(ar, track, block, baseTime, targetPitch)) AfxThrowArchiveException(CArchiveException::generic);
  });
  sub->Release();
  // One stream read to its end is enough. After a score stream that broke off, the plain events
  // are still tried, and groups already pasted are not taken back here.
  return score == 1 || midi == 1 ? 1 : 0;
}

int CScoreDoc::ReadScoreEvents(CArchive& ar, POSITION trackHandle, POSITION blockHandle, LONG baseTime,
                               LONG targetPitch) {
  _MPBLOCKINFO info;
  if (!GetBlock(trackHandle, blockHandle, &info, kBlockFilterAll)) return 0;
  CoTaskMemFree(info.name);
  DWORD h1, h2, count;
  ar >> h1 >> h2 >> count;
  // The second header value is the pitch the transfer counts from: target 67 with a stored 60
  // transposes by 7. A negative target means no transposition.
  const LONG d = targetPitch >= 0 ? targetPitch - static_cast<LONG>(h2) : 0;
  for (DWORD i = 0; i < count; ++i) {
    CArt* g = NewArt(trackHandle, blockHandle);
    if (!g) return 0;
    LONG art = -1, time = 0;
    LoadGroupTransfer(ar, g, &art, &time);
    g->m_hostBlock = blockHandle;
    g->m_blockStart = static_cast<LONG>(info.start);
    g->m_groupTime = static_cast<LONG>(h1) + baseTime + time;
    CTrack* track = FindTrack(trackHandle);
    if (!track) {
      FreeAll(&g->m_transfer);
      return 0;
    }
    // The group time must be set by now, since the track's lists are ordered by it.
    ListGroup(track, g);
    bool changed = false;
    for (POSITION p = g->m_objects.GetHeadPosition(); p;) {
      CScoreItem* o = g->m_objects.GetNext(p);
      if (o->IsKindOf(RUNTIME_CLASS(CMark))) {
        auto* m = static_cast<CMark*>(o);
        m->m_value1 = ClampKey(m->m_value1 + d);
        continue;
      }
      if (!IsNoteOrGrace(o)) continue;
      auto* note = static_cast<CNote*>(o);
      // Semitone shift for the accidental's low three bits, turning the written pitch into the
      // sounding one: written 60 with code 4 sounds as 61, with code 2 as 59.
      static constexpr int kOffsets[8] = {0, -2, -1, 0, 1, 2, 0, 0};
      int p0 = (note->m_pitch + kOffsets[note->m_accidental & 7]) & 0xFF;
      if (p0 & 0x80) p0 = 127;
      if (!d) continue;
      const int q = ClampKey(p0 + d);
      int written = 0;
      DWORD acc = 0;
      SpellPitch(g->m_groupTime + o->m_timeOffset, q, &written, &acc);
      // Respelling replaces the accidental code, but the old 0x80 bit is carried over.
      if (note->m_accidental & 0x80) acc = (acc & 7) | 0x80;
      note->m_pitch = static_cast<BYTE>(written);
      note->m_accidental = acc;
      // A note already at the limit can keep its pitch: 127 moved up by 7 is clamped to 127 and
      // does not count as a change.
      if (q != p0) changed = true;
    }
    // Stored events hold the pitches from before the transposition, so they serve only a complete
    // group whose notes still sound the same. Otherwise the events are made anew from the objects.
    if (changed || art == -1 || g->m_transfer.empty()) {
      FreeAll(&g->m_transfer);
      RegenerateGroup(trackHandle, blockHandle, g);
      if (!WriteGroup(trackHandle, blockHandle, g)) return 0;
      continue;
    }
    for (tagMPEVENT& r : g->m_transfer) {
      r.time += g->m_groupTime;
      r.flags = m_bUserChange == 1 ? kStateMarked : 0;
      ScoreAttachment a{};
      // The events carry the number of the new group, not the stored one. An event that cannot be
      // inserted is passed over, and the rest of the group still goes in.
      a.art = g->m_art;
      POSITION handle = nullptr;
      if (InsertEventWithAttachment(trackHandle, blockHandle, &handle, &r, a)) g->AddGeneratedEvent(handle);
    }
    FreeAll(&g->m_transfer);
    FireGroupEvent(m_bUserChange == 1 ? SCORENOTIFY_ATTACH : SCORENOTIFY_ATTACH_HOST, trackHandle, blockHandle, g);
  }
  return 1;
}

int CScoreDoc::ReadMidiEvents(CArchive& ar, POSITION trackHandle, POSITION blockHandle, LONG baseTime,
                              LONG targetPitch) {
  DWORD h1, h2, count;
  ar >> h1 >> h2 >> count;
  const LONG d = targetPitch >= 0 ? targetPitch - static_cast<LONG>(h2) : 0;
  _MPBLOCKINFO info;
  if (!GetBlock(trackHandle, blockHandle, &info, kBlockFilterAll)) return 0;
  CoTaskMemFree(info.name);
  for (DWORD i = 0; i < count; ++i) {
    ScoreAttachment a{};
    // Plain events belong to no group; just the two stored attachment bytes come back.
    a.art = -1;
    ar >> a.bytes4[0] >> a.bytes4[2];
    tagMPEVENT rec;
    if (!LoadTransferEvent(ar, &rec)) return 0;
    rec.time += baseTime + static_cast<LONG>(h1);
    if (IsTrailingNote(rec)) rec.data[1] = ClampKey(rec.data[1] + d);
    else if (rec.kind == MPEVENT_NOTE) rec.bytes[0] = ClampKey(rec.bytes[0] + d);
    // An event that would fall before the block is moved to its start: 1900 in a block at 1920
    // becomes 1920.
    if (rec.time < info.start) rec.time = info.start;
    rec.flags = m_bUserChange == 1 ? kStateMarked : 0;
    const int ok = InsertEventWithAttachment(trackHandle, blockHandle, nullptr, &rec, a);
    // Freed before the result is tested, so a refused event does not leak its path or data.
    FreeRecord(&rec);
    if (!ok) return 0;
  }
  return 1;
}
