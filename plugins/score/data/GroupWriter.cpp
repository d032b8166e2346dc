// Group rebuild and event writing: copying a group into its successor, taking a superseded
// group's events out of the song, regenerating a group's performance, writing it into the
// song with the group's number in every event's score attachment, re-using a moved group's
// events, and spelling a pitch in the key in force.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "interfaces/MPAttach.h"
#include "main/song/Attachments.h"
#include "plugins/score/data/ArtSettings.h"
#include "plugins/score/data/ScoreDoc.h"

using namespace zep::score;

namespace {

constexpr DWORD kThinMask = 164;

// Rows: accidentals of the key, -7 to +7; columns: pitch classes from C. 0 double sharp,
// 1 sharp, 2 natural, 3 flat, 4 double flat.
constexpr BYTE kSpelling[15][12] = {
    {2, 3, 4, 3, 3, 2, 3, 2, 3, 4, 3, 3}, {2, 3, 2, 3, 3, 2, 3, 2, 3, 4, 3, 3},
    {2, 3, 2, 3, 3, 2, 3, 2, 3, 2, 3, 3}, {2, 3, 2, 3, 2, 2, 3, 2, 3, 2, 3, 3},
    {2, 3, 2, 3, 2, 2, 3, 2, 3, 2, 3, 2}, {2, 3, 2, 3, 2, 2, 1, 2, 3, 2, 3, 2},
    {2, 1, 2, 3, 2, 2, 1, 2, 3, 2, 3, 2}, {2, 1, 2, 3, 2, 2, 1, 2, 1, 2, 3, 2},
    {2, 1, 2, 1, 2, 2, 1, 2, 1, 2, 3, 2}, {2, 1, 2, 1, 2, 2, 1, 2, 1, 2, 3, 2},
    {2, 1, 2, 1, 2, 2, 1, 2, 1, 2, 1, 2}, {1, 1, 2, 1, 2, 2, 1, 2, 1, 2, 1, 2},
    {1, 1, 2, 1, 2, 1, 1, 0, 1, 2, 1, 2}, {1, 1, 0, 1, 2, 1, 1, 0, 1, 2, 1, 2},
    {1, 1, 0, 1, 2, 1, 1, 0, 1, 0, 1, 2},
};

CScoreItem* CopyObject(const CScoreItem* o) {
  if (o->IsKindOf(RUNTIME_CLASS(CGrace))) return new (std::nothrow) CGrace(*static_cast<const CGrace*>(o));
  if (o->IsKindOf(RUNTIME_CLASS(CNote))) return new (std::nothrow) CNote(*static_cast<const CNote*>(o));
  if (o->IsKindOf(RUNTIME_CLASS(CMark))) {
    const auto* m = static_cast<const CMark*>(o);
    auto* copy = new (std::nothrow) CMark(*m);
    BYTE extra[CMark::kExtraSize];
    if (copy && m->GetExtraBlock(extra) && !copy->SetExtraBlock(extra)) {
      delete copy;
      return nullptr;
    }
    return copy;
  }
  return nullptr;
}

void FreeDescData(tagEVNTDESC* desc) {
  if ((desc->kind & kDataKinds) && desc->data) {
    CoTaskMemFree(desc->data);
    desc->data = nullptr;
  }
}

bool IsNoteObject(const CScoreItem* o) { return IsNoteOrGrace(o); }

enum class ItemKind { kMark, kNote, kOther };

// What IsKindOf tells, with the object's own class tried first: a group holds objects of the
// three classes themselves, and the write asks twice for every one of them.
ItemKind KindOf(const CScoreItem* o) {
  const CRuntimeClass* c = o->GetRuntimeClass();
  if (c == RUNTIME_CLASS(CNote) || c == RUNTIME_CLASS(CGrace)) return ItemKind::kNote;
  if (c == RUNTIME_CLASS(CMark) || c->IsDerivedFrom(RUNTIME_CLASS(CMark))) return ItemKind::kMark;
  return IsNoteObject(o) ? ItemKind::kNote : ItemKind::kOther;
}

// Asks memory for every line of the `bytes` bytes at `p`.
[[gnu::always_inline]] inline void AskForLines(const void* p, size_t bytes) {
  const auto* at = static_cast<const char*>(p);
  for (size_t off = 0; off < bytes; off += 64) __builtin_prefetch(at + off);
  // An object that does not start a line ends in one line more.
  __builtin_prefetch(at + bytes - 1);
}

// The attachment of an event the write hands to the host: its score bytes under the group's
// number, put together in registers and stored into the new object in the two words the host
// reads them back with (sixteen bytes and eight) as it takes the event, so that its reads are
// answered from the pending stores instead of waiting for them, as they wait for narrower ones.
IMPScoreAttachment* MakeEventAttachment(const CEvnt& ev, LONG art) {
  static_assert(std::endian::native == std::endian::little);
  static_assert(sizeof(ScoreBytes) == 24 && offsetof(ScoreBytes, word1) == 12);
  const EventAttachment& a = ev.m_attach;
  uint32_t bytes4 = 0;
  std::memcpy(&bytes4, a.bytes4, 4);
  using Pair = uint64_t __attribute__((vector_size(16)));
  // Bytes 0-7: the number and bytes 4 to 7; 8-15: byte 8, three zero bytes, the first word.
  const Pair low = {uint64_t{static_cast<uint32_t>(art)} | uint64_t{bytes4} << 32,
                    uint64_t{a.byte8} | uint64_t{a.words[0]} << 32};
  const uint64_t high = uint64_t{a.words[1]} | uint64_t{a.words[2]} << 32;
  return CScoreAttachment::MakeFilled([&](ScoreRecord& r) {
    std::memcpy(static_cast<void*>(&r.bytes), &low, sizeof low);
    std::memcpy(reinterpret_cast<char*>(&r.bytes) + sizeof low, &high, sizeof high);
  });
}

}  // namespace

int CScoreDoc::CopyGroup(CArt* oldGroup, CArt* newGroup) {
  newGroup->m_hostBlock = oldGroup->m_hostBlock;
  newGroup->m_blockStart = oldGroup->m_blockStart;
  newGroup->m_groupTime = oldGroup->m_groupTime;
  return AppendGroup(oldGroup, newGroup);
}

int CScoreDoc::AppendGroup(CArt* source, CArt* target) {
  for (POSITION pos = source->m_objects.GetHeadPosition(); pos;) {
    const CScoreItem* o = source->m_objects.GetNext(pos);
    CScoreItem* copy = CopyObject(o);
    if (!copy) return 0;
    copy->m_perfOffset = o->m_perfOffset;
    copy->m_index = o->m_index;
    copy->m_params = o->m_params;
    copy->m_technique = o->m_technique;
    if (!target->m_objects.Append(copy)) return 0;
    CRealBlk* block = nullptr;
    if (o->m_pRealBlk && (!copy->CreateRealBlk(&block) || !CopyRealBlock(o->m_pRealBlk, block))) return 0;
    if (o->m_pCtrlBlk && (!copy->CreateCtrlBlk(&block) || !CopyRealBlock(o->m_pCtrlBlk, block))) return 0;
  }
  return 1;
}

int CScoreDoc::CopyRealBlock(const CRealBlk* source, CRealBlk* target) {
  for (POSITION pos = source->GetHeadPosition(); pos;) {
    tagEVNTDESC desc{};
    if (!source->GetNext(pos)->GetDesc(&desc)) return 0;
    CEvnt* copy = nullptr;
    const bool made = CRealBlk::NewEvnt(&copy) != 0;
    // Kinds a performance block cannot hold are not carried over.
    const bool taken = made && copy->SetFromEvent(desc);
    FreeDescData(&desc);
    if (!made) return 0;
    if (!taken) {
      delete copy;
      continue;
    }
    if (!target->Append(copy)) return 0;
  }
  return 1;
}

void CScoreDoc::DetachGroup(POSITION track, CArt* group) {
  for (POSITION pos = group->m_generated.GetHeadPosition(); pos;)
    DeleteHostEvent(track, group->m_hostBlock, group->m_generated.GetNext(pos));
  group->m_generated.RemoveAll();
  FireGroupEvent(SCORENOTIFY_DETACH, track, group->m_hostBlock, group);
}

int CScoreDoc::RegenerateGroup(POSITION track, POSITION block, CArt* group) {
  m_makeArtSettings(m_nTicksPerQuarter)->Rebuild(track, block, group, this);
  return 1;
}

int CScoreDoc::WriteGroup(POSITION track, POSITION block, CArt* group) {
  if (!group) return 0;
  // One read of the block's start serves all the group's blocks. Each block loses its repeated
  // controller, bend and tempo values as it is written; a mark's second block, which is not
  // written, is thinned apart. Recorded performances go as they are.
  bool known = false;
  int64_t start = 0;
  auto write = [&](const CScoreItem* o, CRealBlk* b) {
    return !b || WriteBlockEvents(group, track, block, b, o->m_perfOffset, o->m_recorded ? 0 : kThinMask, &known, &start);
  };
  // The objects are asked for from memory together before their kinds are told, instead of
  // one after another as the walk meets them: each with its second line, where its block and
  // the block's first node lie, so that the block is not asked for only once the first line
  // has come. The group's other lines (its number, time and the rooms of its events) come
  // meanwhile too.
  AskForLines(group, sizeof(CArt));
  for (POSITION pos = group->m_objects.GetHeadPosition(); pos;) AskForLines(group->m_objects.GetNext(pos), 128);
  // The notes go after the marks: the walk that writes the marks keeps the first notes at hand.
  constexpr int kHeld = 16;
  const CScoreItem* notes[kHeld];
  int held = 0;
  bool more = false;
  for (POSITION pos = group->m_objects.GetHeadPosition(); pos;) {
    CScoreItem* o = group->m_objects.GetNext(pos);
    const ItemKind kind = KindOf(o);
    // The first event of every block is fetched ahead, so that the objects' blocks and events
    // come in together instead of one by one between the host's calls.
    if (const CRealBlk* b = o->m_pRealBlk; b && !b->IsEmpty()) __builtin_prefetch(b->GetHead());
    if (kind == ItemKind::kNote) {
      if (held < kHeld)
        notes[held++] = o;
      else
        more = true;
      continue;
    }
    if (kind == ItemKind::kOther) {
      o->ThinEvents(kThinMask);
      continue;
    }
    if (!write(o, o->m_pRealBlk)) return 0;
    if (o->m_pCtrlBlk && !o->m_recorded) ThinBlock(o->m_pCtrlBlk, kThinMask);
  }
  for (int i = 0; i < held; ++i)
    if (!write(notes[i], notes[i]->m_pRealBlk) || !write(notes[i], notes[i]->m_pCtrlBlk)) return 0;
  int skip = kHeld;
  for (POSITION pos = more ? group->m_objects.GetHeadPosition() : nullptr; pos;) {
    const CScoreItem* o = group->m_objects.GetNext(pos);
    if (KindOf(o) != ItemKind::kNote || skip-- > 0) continue;
    if (!write(o, o->m_pRealBlk) || !write(o, o->m_pCtrlBlk)) return 0;
  }
  FireGroupEvent(m_bUserChange == 1 ? SCORENOTIFY_ATTACH : SCORENOTIFY_ATTACH_HOST, track, block, group);
  return 1;
}

int CScoreDoc::WriteBlockEvents(LONG art, POSITION track, POSITION block, CRealBlk* realBlock,
                                LONG objectOffset) {
  bool known = false;
  int64_t start = 0;
  return WriteBlockEvents(FindArt(art), track, block, realBlock, objectOffset, 0, &known, &start);
}

int CScoreDoc::WriteBlockEvents(CArt* group, POSITION track, POSITION block, CRealBlk* realBlock,
                                LONG objectOffset, DWORD thinMask, bool* known, int64_t* start) {
  if (!group) return 0;
  const LONG art = group->m_art;
  if (realBlock->IsEmpty()) return 1;
  if (!*known) {
    if (!BlockStart(track, block, start)) return 0;
    *known = true;
  }
  CRepeatFilter repeats(thinMask);
  for (POSITION pos = realBlock->GetHeadPosition(); pos;) {
    const POSITION here = pos;
    const CEvnt* ev = realBlock->GetNext(pos);
    if (!ev) return 0;
    if (thinMask && repeats.Repeats(*ev)) {
      realBlock->DeleteAt(here);
      continue;
    }
    tagMPEVENT rec{};
    if (!ev->GetHostRecord(&rec, nullptr)) return 0;
    int64_t time = int64_t{ev->m_time} + objectOffset;
    if (time < 0) time = 0;
    rec.time = time + group->m_groupTime;
    if (m_bUserChange == 1) rec.flags |= kStateMarked;
    POSITION handle = nullptr;
    const int ok = InsertOwnRecord(track, block, *start, &handle, &rec, MakeEventAttachment(*ev, art));
    if (rec.kind & kDataKinds) CoTaskMemFree(rec.data);
    if (!ok) return 0;
    group->AddGeneratedEvent(handle);
  }
  return 1;
}

int CScoreDoc::ReadScoreAttachment(const tagMPEVENT* record, BYTE out[24]) {
  if (!record || !record->attach) return 0;
  ScoreBytes bytes;
  static_assert(sizeof bytes == 24);
  // The host's own attachments, which every walk of the song hands out, are read where they lie.
  if (const ScoreRecord* own = CScoreAttachment::DataOf(record->attach))
    std::memcpy(out, &own->bytes, sizeof bytes);
  else if (CopyScoreAttachment(record->attach, &bytes))
    std::memcpy(out, &bytes, sizeof bytes);
  return 1;
}

LONG CScoreDoc::AttachedArt(const tagMPEVENT& record) {
  if (const ScoreRecord* own = CScoreAttachment::DataOf(record.attach)) return own->bytes.word0;
  ScoreAttachment attach{};
  attach.art = -1;
  ReadScoreAttachment(&record, reinterpret_cast<BYTE*>(&attach));
  return attach.art;
}

int CScoreDoc::BlockStart(POSITION track, POSITION block, int64_t* start) {
  // Kept only while the song tells us of every change: inside our own edit, advised.
  const bool keep = m_ownEdit && m_dwCookie;
  if (keep && block && m_knownStart.block == block && m_knownStart.track == track) {
    *start = m_knownStart.start;
    return 1;
  }
  _MPBLOCKINFO info;
  if (!GetBlock(track, block, &info, kBlockFilterAll)) return 0;
  CoTaskMemFree(info.name);
  if (info.attach) info.attach->Release();
  *start = info.start;
  if (keep) m_knownStart = {track, block, info.start};
  return 1;
}

int CScoreDoc::InsertEventWithAttachment(POSITION track, POSITION block, POSITION* outEvent,
                                         const tagMPEVENT* record, const ScoreAttachment& attach) {
  int64_t start = 0;
  if (!m_pEventList || !BlockStart(track, block, &start)) return 0;
  return InsertAtBlockStart(track, block, start, outEvent, record, attach);
}

int CScoreDoc::InsertAtBlockStart(POSITION track, POSITION block, int64_t blockStart, POSITION* outEvent,
                                  const tagMPEVENT* record, const ScoreAttachment& attach) {
  tagMPEVENT rec = *record;
  return InsertOwnRecord(track, block, blockStart, outEvent, &rec, attach);
}

int CScoreDoc::InsertOwnRecord(POSITION track, POSITION block, int64_t blockStart, POSITION* outEvent,
                               tagMPEVENT* rec, const ScoreAttachment& attach) {
  ScoreBytes bytes;
  static_assert(sizeof bytes == sizeof attach);
  std::memcpy(&bytes, &attach, sizeof bytes);
  return InsertOwnRecord(track, block, blockStart, outEvent, rec, CreateScoreAttachment(bytes));
}

int CScoreDoc::InsertOwnRecord(POSITION track, POSITION block, int64_t blockStart, POSITION* outEvent,
                               tagMPEVENT* rec, IMPScoreAttachment* object) {
  if (!object) return 0;
  if (!m_pEventList) {
    object->Release();
    return 0;
  }
  rec->time = rec->time - blockStart < 0 ? 0 : rec->time - blockStart;
  rec->format = MPTIME_TICKS;
  rec->attach = object;  // the host takes this reference whatever it answers
  MPOBJECTID ids{track, block, nullptr};
  m_bInHostCall = 1;
  const HRESULT hr = m_pEventList->Insert(&ids, MPLEVEL_EVENT, rec);
  m_bInHostCall = 0;
  if (FAILED(hr) || !ids.event) return 0;
  if (outEvent) *outEvent = ids.event;
  return 1;
}

int CScoreDoc::ReuseGroupEvents(LONG oldArt, POSITION track, POSITION block, CArt* newGroup, BOOL select) {
  CArt* old = FindArt(oldArt);
  if (m_nClientLevel <= 1 || !old || old->m_generated.IsEmpty()) return 0;
  _MPBLOCKINFO info, target;
  if (!GetBlock(track, old->m_hostBlock, &info, kBlockFilterAll)) return 0;
  CoTaskMemFree(info.name);
  if (!GetBlock(track, block, &target, kBlockFilterAll)) return 0;
  CoTaskMemFree(target.name);
  const int64_t delta = int64_t{newGroup->m_groupTime} - old->m_groupTime;
  // Events inserted before a failing read are taken out again, so that the caller's
  // regeneration does not write the group twice.
  auto undo = [&] {
    for (POSITION pos = newGroup->m_generated.GetHeadPosition(); pos;)
      DeleteHostEvent(track, block, newGroup->m_generated.GetNext(pos));
    newGroup->m_generated.RemoveAll();
    return 0;
  };
  for (POSITION pos = old->m_generated.GetHeadPosition(); pos;) {
    const POSITION event = old->m_generated.GetNext(pos);
    tagMPEVENT rec{};
    if (!GetEvent(track, old->m_hostBlock, event, &rec, kEventFilterAll)) return undo();
    rec.time = rec.time + info.start + delta;
    if (select) rec.flags |= kStateMarked;
    ScoreAttachment attach{};
    attach.art = newGroup->m_art;
    POSITION handle = nullptr;
    const int ok = InsertAtBlockStart(track, block, target.start, &handle, &rec, attach);
    ClearEventRecord(&rec);
    if (!ok) return undo();
    newGroup->AddGeneratedEvent(handle);
  }
  return 1;
}

int CScoreDoc::KeyIndexAt(LONG time) {
  DWORD key[3] = {1, 0, 1};
  GetKeySig(time, key);
  const int index = static_cast<int>(static_cast<signed char>(key[1] & 0xFF)) + 7;
  return index >= 0 && index <= 14 ? index : 7;
}

void CScoreDoc::SpellPitch(LONG time, int pitch, int* writtenPitch, DWORD* accidental) {
  SpellInKey(KeyIndexAt(time), pitch, writtenPitch, accidental);
}

void CScoreDoc::SpellInKey(int keyIndex, int pitch, int* writtenPitch, DWORD* accidental) {
  const int pc = ((pitch % 12) + 12) % 12;
  int written = pitch;
  DWORD acc = 0;
  switch (kSpelling[keyIndex][pc]) {
    case 0: acc = 5; written = pitch - 2; break;
    case 1: acc = 4; written = pitch - 1; break;
    case 3: acc = 2; written = pitch + 1; break;
    case 4: acc = 1; written = pitch + 2; break;
    default: break;
  }
  *writtenPitch = zep::score::FoldPitch(written);
  *accidental = acc;
}

void CScoreDoc::MarkTieMembers(DWORD flags, CArt* group, DWORD value) {
  for (POSITION pos = group->m_objects.GetHeadPosition(); pos;) {
    CScoreItem* o = group->m_objects.GetNext(pos);
    if (!IsNoteObject(o) || o->m_changed != 1) continue;
    const auto* tied = static_cast<CNote*>(o);
    if (tied->m_lineNumbers[0] < 0 || tied->m_lineCodes[0] != 2) continue;
    for (POSITION q = group->m_objects.GetHeadPosition(); q;) {
      CScoreItem* p = group->m_objects.GetNext(q);
      if (!IsNoteObject(p) || p->m_changed != 0) continue;
      auto* partner = static_cast<CNote*>(p);
      if (partner->m_lineNumbers[0] != tied->m_lineNumbers[0]) continue;
      partner->RespellEvents(flags, value);
      partner->m_pitch = static_cast<BYTE>(value);
      partner->m_accidental = flags;
    }
  }
}

void CScoreDoc::ClearChanged(CArt* group) {
  for (POSITION pos = group->m_objects.GetHeadPosition(); pos;) group->m_objects.GetNext(pos)->m_changed = 0;
}

void CScoreDoc::FireGroupEvent(const GUID& kind, POSITION track, POSITION block, const CArt* group) {
  if (m_sinkPoint.Count() == 0) return;  // a group written with no one listening tells no one
  ScoreEventRecord rec{};
  rec.kind = kind;
  rec.listFlag = group->IsMarkGroup() ? 1 : 0;
  rec.track = track;
  rec.block = block;
  rec.art = group->m_art;
  FireScoreEvent(rec);
}
