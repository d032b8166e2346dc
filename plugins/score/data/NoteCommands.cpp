// Notes from the song's note events, and the notation attributes of notes: the commands that
// work through the client's target list, one group of targets at a time.
#include <cstring>

#include "plugins/score/data/EventNotes.h"
#include "plugins/score/data/Records.h"
#include "plugins/score/data/ScoreDoc.h"
#include "plugins/score/data/SongWalk.h"
#include "plugins/score/data/Track.h"

using namespace zep::score;

namespace {

// Turns recorded song notes into notation groups and changes the attributes of notes already in
// groups. A plain recorded note is replaced by a new group, while notes of an existing group are
// changed in a copy that takes the old group's place. New groups are built in song time and then
// shifted, so that m_groupTime carries the position and the members count from it. The events of a
// group must be ready before WriteGroup: they are kept from the recording, built by hand or made
// by RegenerateGroup.
constexpr DWORD kEventFilterWithAttachment = MPFILTER_ATTACH | kEventFilterAll;

}  // namespace

// On success the caller owns what the record holds and must release it, through
// ReleaseRecordAttachment for a note or ClearEventRecord for other kinds.
int CScoreDoc::ReadAttachedEvent(POSITION track, POSITION block, POSITION event, tagMPEVENT* rec,
                                 ScoreAttachment* attach) {
  std::memset(attach, 0, sizeof *attach);
  // Zero could be taken for a group number, so -1 has to stand for "no group" before the read. An
  // event without an attachment then still tests as plain with art >= 0.
  attach->art = -1;
  if (!GetEvent(track, block, event, rec, kEventFilterWithAttachment)) return 0;
  ReadScoreAttachment(rec, reinterpret_cast<BYTE*>(attach));
  return 1;
}

// ---- SetNoteAttribute ----

int CScoreDoc::SetNoteAttributeOf(BYTE kind, DWORD value, DWORD value2) {
  if (kind > 6) return 0;
  // Targets outside a group go one by one to ConvertPlainNote; those of one group arrive together
  // in AttributeWorker, so the group is copied once for all its changed notes.
  return ForEachTargetGroup([&](CEditTarget* t) { return ConvertPlainNote(*t, kind, value, value2); },
                            [&](CEditTargetList& batch) { return AttributeWorker(batch, kind, value, value2); });
}

// Replaces one recorded note by a group holding a single CNote. Returns 1 for an event it leaves
// alone, so the walk over the targets goes on, and 0 on failure.
int CScoreDoc::ConvertPlainNote(const CEditTarget& target, BYTE kind, DWORD value, DWORD value2) {
  tagMPEVENT rec;
  ScoreAttachment attach;
  if (!ReadAttachedEvent(target.m_track, target.m_block, target.m_event, &rec, &attach)) return 0;
  if (rec.kind != MPEVENT_NOTE || attach.art >= 0) {
    ClearEventRecord(&rec);
    return 1;  // not a plain note: consumed unchanged
  }
  ReleaseRecordAttachment(&rec);  // a note record holds nothing else
  CArt* g = NewArt(target.m_track, target.m_block);
  auto* note = g ? new (std::nothrow) CNote : nullptr;
  _MPBLOCKINFO info;
  if (!note || !GetBlock(target.m_track, target.m_block, &info, kBlockFilterAll)) {
    delete note;
    return 0;
  }
  CoTaskMemFree(info.name);
  // Event times count from the start of their block: an event at 120 in a block starting at 1920
  // has song time 2040.
  const LONG songTime = static_cast<LONG>(rec.time + info.start);
  note->m_length = rec.duration;
  note->m_velocity = rec.bytes[1];
  note->m_channel = rec.channel;
  TakeAttachmentFields(attach, note);
  CTrack* track = FindTrack(target.m_track);
  if (kind == 6) {
    // The recorded event stays the note's performance.
    CRealBlk* block = nullptr;
    CEvnt* ev = note->CreateRealBlk(&block) ? EventFromRecord(rec, songTime, attach, g->m_art) : nullptr;
    // The copy must be in the note's block before the host's event is deleted; a failure here
    // leaves the recorded note in the song.
    if (!ev || !block->Append(ev)) {
      delete note;
      return 0;
    }
    DeleteHostEvent(target.m_track, target.m_block, target.m_event);
    int written = 0;
    DWORD acc = 0;
    SpellPitch(songTime, rec.bytes[0], &written, &acc);
    note->m_pitch = static_cast<BYTE>(written);
    note->m_accidental = acc;
    if (!g->m_objects.Append(note)) return 0;
    // The copied event still carries its song time. With songTime 2040 the shift brings it to 0,
    // and the group time set next holds the 2040.
    block->ShiftTimes(-songTime);
    g->m_groupTime = songTime;
    note->m_code6 = static_cast<BYTE>(value);
    if (track) track->AddItem(g->m_art, g->m_groupTime);
    return WriteGroup(target.m_track, target.m_block, g);
  }
  // Kind 1 sets the spelling itself through ApplyAttribute, which is given the sounding key as its
  // last argument; other kinds need the pitch spelled from that key first.
  if (kind != 1) {
    int written = 0;
    DWORD acc = 0;
    SpellPitch(songTime, rec.bytes[0], &written, &acc);
    note->m_pitch = static_cast<BYTE>(written);
    note->m_accidental = acc;
  }
  if (!g->m_objects.Append(note)) return 0;
  note->ApplyAttribute(kind, value, kind == 1 ? target.m_note.note : value2);
  g->m_groupTime = songTime;
  if (track) track->AddItem(g->m_art, g->m_groupTime);
  // The recorded event goes before the regenerated ones are written, or the note would be in the
  // song twice.
  DeleteHostEvent(target.m_track, target.m_block, target.m_event);
  RegenerateGroup(target.m_track, target.m_block, g);
  return WriteGroup(target.m_track, target.m_block, g);
}

// Changes a copy of the group and never the notes of the old one. The old group is only marked as
// not live and detached, and HandleEvent can revive such a group when the host brings its events
// back.
int CScoreDoc::AttributeWorker(CEditTargetList& batch, BYTE kind, DWORD value, DWORD value2) {
  const CEditTarget* first = batch.First();
  CArt* old = FindArt(first->m_art);
  // A vanished group or a mark group has no notes to change; returning 1 counts the batch as done.
  if (!old || old->IsMarkGroup()) return 1;
  const POSITION trackHandle = first->m_track;
  const POSITION blockHandle = first->m_block;
  CTrack* track = FindTrack(trackHandle);
  if (!track) return 0;
  CArt* succ = NewArt(trackHandle, blockHandle);
  if (!succ || !CopyGroup(old, succ)) return 0;
  old->m_live = 0;
  succ->m_groupTime = old->m_groupTime;
  if (kind == 6) {
    for (POSITION p = batch.GetHeadPosition(); p;) {
      // Targets name their note by its index in the old group, so this relies on CopyGroup keeping
      // the order of the items.
      CScoreItem* o = succ->GetItem(batch.GetNext(p)->m_index);
      if (o && o->IsKindOf(RUNTIME_CLASS(CNote)))
        static_cast<CNote*>(o)->m_code6 = static_cast<BYTE>(value);
    }
    track->AddItem(succ->m_art, succ->m_groupTime);
    // The recorded events stay; they are given to the successor.
    if (!MoveEventsToGroup(trackHandle, old, succ)) return 0;
    // The old group leaves the track only after its events have been handed over, since they are
    // kept here and not generated anew.
    track->RemoveItem(old->m_art);
    DetachGroup(trackHandle, old);
    return 1;
  }
  BYTE lastPitch = 0;
  for (POSITION p = batch.GetHeadPosition(); p;) {
    const CEditTarget* t = batch.GetNext(p);
    CScoreItem* o = succ->GetItem(t->m_index);
    if (!o) continue;
    lastPitch = t->m_note.note;
    const DWORD second = kind == 1 ? t->m_note.note : value2;
    // CGrace is also a CNote, so it must be tested first; otherwise grace notes would take every
    // kind instead of kind 1 alone.
    if (o->IsKindOf(RUNTIME_CLASS(CGrace))) {
      if (kind != 1) continue;
      static_cast<CNote*>(o)->ApplyAttribute(1, value, second);
    } else if (o->IsKindOf(RUNTIME_CLASS(CNote))) {
      static_cast<CNote*>(o)->ApplyAttribute(kind, value, second);
    } else {
      continue;
    }
    o->m_changed = 1;
  }
  if (kind == 1) MarkTieMembers(value, succ, lastPitch);
  // The flags set in the loop must still be up while MarkTieMembers runs, so they are cleared only
  // after it.
  ClearChanged(succ);
  track->AddItem(succ->m_art, succ->m_groupTime);
  track->RemoveItem(old->m_art);
  DetachGroup(trackHandle, old);
  RegenerateGroup(trackHandle, blockHandle, succ);
  return WriteGroup(trackHandle, blockHandle, succ);
}

// ---- MakeNotes ----

int CScoreDoc::MakeNotesOf(POSITION trackHandle, POSITION blockHandle, BYTE lineCode, DWORD voice) {
  CTrack* track = FindTrack(trackHandle);
  if (!track) return 0;
  CArt* g = NewArt(trackHandle, blockHandle);
  if (!g) return 0;
  // Puts all targets into one group and uses up the list: each target is deleted once its note is
  // in the group.
  while (!m_targets.IsEmpty()) {
    const CEditTarget* t = m_targets.First();
    auto* note = new (std::nothrow) CNote;
    if (!note) return 0;
    // Holds the target's own time for now; it becomes an offset from the group time after the
    // loop.
    note->m_timeOffset = t->m_note.time;
    int written = 0;
    DWORD acc = 0;
    SpellPitch(t->m_note.time, t->m_note.note, &written, &acc);
    note->m_pitch = static_cast<BYTE>(written);
    note->m_accidental = acc;
    note->m_velocity = t->m_note.velocity;
    note->m_length = t->m_note.length;
    note->m_channel = t->m_note.channel;
    note->SetLine(3, lineCode, 0);
    note->m_voice = static_cast<WORD>(voice);
    if (!g->InsertObject(note, note->m_timeOffset)) return 0;
    m_targets.DeleteAt(m_targets.GetHeadPosition());
  }
  const CScoreItem* first = g->m_objects.GetHead();
  const LONG start = first ? first->m_timeOffset : 0;
  // Notes at 960, 1200 and 1440 become offsets 0, 240 and 480 with a group time of 960. An empty
  // group starts at 0.
  g->ShiftTimes(-start);
  g->m_groupTime = start;
  track->AddItem(g->m_art, g->m_groupTime);
  RegenerateGroup(trackHandle, blockHandle, g);
  return WriteGroup(trackHandle, blockHandle, g);
}

// ---- AddGrace ----

int CScoreDoc::AddGraceOf(POSITION trackHandle, POSITION blockHandle, const GRACEDATA& data) {
  CTrack* track = FindTrack(trackHandle);
  if (!track) return 0;
  CArt* g = NewArt(trackHandle, blockHandle);
  CGrace* grace = g ? GraceFromData(data) : nullptr;
  if (!grace) return 0;
  grace->m_timeOffset = 0;
  if (!g->m_objects.Append(grace)) return 0;
  g->m_groupTime = data.time;
  track->AddItem(g->m_art, g->m_groupTime);
  // The performance is a single event built by hand from the data, so RegenerateGroup is not
  // called before writing.
  CRealBlk* block = nullptr;
  CEvnt* ev = nullptr;
  if (!grace->CreateRealBlk(&block) || !block->AddNewEvnt(&ev)) return 0;
  ev->m_kind = kEvNote;
  ev->m_time = 0;  // at the group time
  ev->m_bytes[0] = data.pitch;
  ev->m_bytes[1] = data.velocity;
  ev->m_bytes[2] = 64;
  ev->m_length = data.length;
  ev->m_channel = data.channel;
  // The number ties the written event to its group; scans and event notifications find the group
  // through it.
  ev->m_attach.art = g->m_art;
  return WriteGroup(trackHandle, blockHandle, g);
}

// ---- MergeEventsToNote ----

int CScoreDoc::MergeEventsOf(BYTE kind, DWORD value, DWORD value2) {
  // Targets with a group take no part.
  for (POSITION pos = m_targets.GetHeadPosition(); pos;) {
    // The position is kept because GetNext moves on before the element is deleted.
    const POSITION here = pos;
    if (m_targets.GetNext(pos)->m_art != -1) m_targets.DeleteAt(here);
  }
  return ForEachTrackBatch([&](CEditTargetList& batch) { return MergeBatch(batch, kind, value, value2); });
}

// Makes one note out of a track's recorded notes, which stay as its performance. Targets may lie
// in several blocks: each time is taken with the start of its own block, while the group is
// written to the first target's block.
int CScoreDoc::MergeBatch(CEditTargetList& batch, BYTE kind, DWORD value, DWORD value2) {
  const CEditTarget* first = batch.First();
  const POSITION trackHandle = first->m_track;
  const POSITION blockHandle = first->m_block;
  CArt* g = NewArt(trackHandle, blockHandle);
  auto* note = g ? new (std::nothrow) CNote : nullptr;
  CRealBlk* block = nullptr;
  if (!note || !note->CreateRealBlk(&block)) {
    delete note;
    return 0;
  }
  ScoreAttachment firstAttach{};
  bool any = false;
  for (POSITION p = batch.GetHeadPosition(); p;) {
    const CEditTarget* t = batch.GetNext(p);
    tagMPEVENT rec;
    ScoreAttachment attach;
    _MPBLOCKINFO info;
    if (!ReadAttachedEvent(t->m_track, t->m_block, t->m_event, &rec, &attach)) continue;
    if (rec.kind != MPEVENT_NOTE) {
      ClearEventRecord(&rec);
      continue;
    }
    ReleaseRecordAttachment(&rec);
    if (!GetBlock(t->m_track, t->m_block, &info, kBlockFilterAll)) continue;
    CoTaskMemFree(info.name);
    CEvnt* ev = EventFromRecord(rec, static_cast<LONG>(rec.time + info.start), attach, g->m_art);
    if (!ev || !block->InsertSorted(ev->m_time, ev)) {
      delete note;
      return 0;
    }
    // The attachment of the earliest event counts. With events arriving at 480, 240 and 720, it is
    // taken at 480, replaced at 240 and kept at 720.
    if (block->GetHead() == ev) firstAttach = attach;
    DeleteHostEvent(t->m_track, t->m_block, t->m_event);
    any = true;
  }
  // Nothing usable was found, so the new group is taken out of the map again. That is no failure,
  // hence 1.
  if (!any) {
    delete note;
    delete m_mapArt.RemoveKey(g->m_art);
    return 1;
  }
  const CEvnt* head = block->GetHead();
  const CEvnt* tail = block->GetTail();
  int written = 0;
  DWORD acc = 0;
  SpellPitch(head->m_time, head->m_bytes[0], &written, &acc);
  note->m_pitch = static_cast<BYTE>(written);
  note->m_accidental = acc;
  note->m_velocity = head->m_bytes[1];
  note->m_channel = head->m_channel;
  TakeAttachmentFields(firstAttach, note);
  // Runs from the first event's start to the end of the last one: a head at 240 and a tail at 720
  // lasting 200 give 680.
  note->m_length = static_cast<DWORD>(tail->m_time + static_cast<LONG>(tail->m_length) - head->m_time);
  note->m_timeOffset = 0;
  // Read before ShiftTimes, which sets the head's own time to 0.
  const LONG start = head->m_time;
  if (!g->m_objects.Append(note)) return 0;
  block->ShiftTimes(-start);
  g->m_groupTime = start;
  switch (kind) {
    case 1:  // the recorded notes already sound as they should
      note->m_pitch = static_cast<BYTE>(value2);
      // Keeps the low three bits of the value and sets 0x80: a value of 2 gives 0x82.
      note->m_accidental = (value & 7) | 0x80;
      break;
    case 5: note->m_guitar = static_cast<BYTE>(value); break;
    case 6: note->m_code6 = static_cast<BYTE>(value); break;
    default: note->ApplyAttribute(kind, value, value2); break;
  }
  note->m_recorded = 1;
  if (CTrack* track = FindTrack(trackHandle)) track->AddItem(g->m_art, g->m_groupTime);
  return WriteGroup(trackHandle, blockHandle, g);
}
