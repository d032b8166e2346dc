// Notation groups formed on one line slot of their notes, from score notes and from the song's
// note events, and the staff window's edits of notes in place (pitch, velocity, length,
// channel, time).
#include <algorithm>
#include <vector>

#include "plugins/score/data/EventNotes.h"
#include "plugins/score/data/ScoreDoc.h"
#include "plugins/score/data/SongWalk.h"
#include "plugins/score/data/Track.h"

using namespace zep::score;

namespace {

// In slot 1, codes 5 and 6 are handled as chords: their notes are given one common start and are
// edited together. Codes 2 to 4 of the same slot take the span path of BuildRecordedPerformance
// instead.
bool IsChord(BYTE slot, BYTE code) { return slot == 1 && (code == 5 || code == 6); }

// Gives null for a null object as well as for one of another kind, so the result of an index
// lookup can be passed straight in and tested once.
CNote* AsNote(CScoreItem* o) { return o && IsNoteOrGrace(o) ? static_cast<CNote*>(o) : nullptr; }

// Moves the entries `take` accepts from one list to the other, in list order.
template <class Pred>
void MoveTargets(CEditTargetList& from, CEditTargetList* to, Pred&& take) {
  for (POSITION pos = from.GetHeadPosition(); pos;) {
    const POSITION here = pos;
    // GetNext moves pos on before the entry is taken out, so the removal at `here` does not break
    // the walk.
    CEditTarget* t = from.GetNext(pos);
    if (!take(t)) continue;
    from.RemoveAt(here);
    to->Append(t);
  }
}

// The notes of the group that carry line number 0 in the slot, in list order.
std::vector<CNote*> SlotMembers(const CArt& group, BYTE slot) {
  std::vector<CNote*> out;
  for (POSITION p = group.m_objects.GetHeadPosition(); p;)
    if (CNote* n = AsNote(group.m_objects.GetNext(p)); n && n->m_lineNumbers[slot] == 0) out.push_back(n);
  return out;
}

// A note event of the member's own values, counted from the group time.
int AppendMemberEvent(CRealBlk* block, const CNote& member) {
  CEvnt* ev = nullptr;
  if (!block->AddNewEvnt(&ev)) return 0;
  ev->m_kind = kEvNote;
  ev->m_time = member.m_timeOffset;
  ev->m_bytes[0] = member.GetPitch(FALSE);
  ev->m_bytes[1] = member.m_velocity;
  ev->m_bytes[2] = 64;
  ev->m_length = member.m_length;
  ev->m_channel = member.m_channel;
  // The attachment's group number is left alone here, because WriteBlockEvents supplies it for
  // each event it writes.
  ev->m_attach.bytes4[0] = member.m_display0;
  ev->m_attach.bytes4[2] = member.m_display1;
  ev->m_attach.bytes4[3] = member.m_display2;
  ev->m_attach.words[1] = member.m_attachWord16;
  ev->m_attach.words[2] = member.m_attachWord20;
  return 1;
}

int FreshRealBlk(CNote* note, CRealBlk** out) {
  if (note->m_pRealBlk) {
    *out = note->m_pRealBlk;
    return 1;
  }
  return note->CreateRealBlk(out);
}

// Finds the object by its address and stops at the first match. An object that is not in the list
// changes nothing.
void DeleteObject(CArt* group, const CScoreItem* object) {
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    const POSITION here = p;
    if (group->m_objects.GetNext(p) == object) {
      group->m_objects.DeleteAt(here);
      return;
    }
  }
}

// Scales a performance by new * 100 / old percent (new * 100 when old is not positive).
int LengthPercent(DWORD target, LONG old) {
  // The product is formed in 64 bits because a long target times 100 does not fit 32. Going from
  // 960 to 480 gives 50; a target of 480 with an old length of 0 gives 48000, as if the old length
  // were 1.
  const int64_t p = old > 0 ? int64_t{target} * 100 / old : int64_t{target} * 100;
  return static_cast<int>(std::min<int64_t>(p, INT32_MAX));
}

}  // namespace

// ---- Shared steps of the grouping commands ----

int CScoreDoc::GroupPlainTarget(const CEditTarget& t, BYTE slot, BYTE code, BOOL recorded, CArt* succ) {
  // Turns one note event of the song into a score note of the successor. 0 stops the whole
  // grouping, while an event of another kind gives 1 and stays in the song untouched.
  tagMPEVENT rec;
  ScoreAttachment attach;
  if (!ReadAttachedEvent(t.m_track, t.m_block, t.m_event, &rec, &attach)) return 0;
  if (rec.kind != MPEVENT_NOTE) {
    ClearEventRecord(&rec);
    return 1;  // skipped
  }
  ReleaseRecordAttachment(&rec);
  _MPBLOCKINFO info;
  if (!GetBlock(t.m_track, t.m_block, &info, kBlockFilterAll)) return 0;
  CoTaskMemFree(info.name);
  auto* note = new (std::nothrow) CNote;
  if (!note) return 0;
  // An event's time counts from its block: 240 in a block that starts at 1920 becomes 2160. Notes
  // keep such song times until StartAtFirstObject counts them from the group again.
  const LONG songTime = static_cast<LONG>(rec.time + info.start);
  note->m_timeOffset = songTime;
  int written = 0;
  DWORD acc = 0;
  // Splits the sounding pitch into a written pitch and an accidental for the key at that time. In
  // a key without accidentals, 61 becomes written pitch 60 with accidental 4.
  SpellPitch(songTime, rec.bytes[0], &written, &acc);
  note->m_pitch = static_cast<BYTE>(written);
  note->m_accidental = acc;
  note->m_velocity = rec.bytes[1];
  note->m_length = rec.duration;
  note->m_channel = rec.channel;
  TakeAttachmentFields(attach, note);
  note->SetLine(slot, code, 0);
  // The recorded mark makes WriteGroup pass a thinning mask of 0, so the note's performance is
  // written with its repeated values kept.
  if (recorded) {
    note->m_recorded = 1;
  } else {
    note->m_changed = 1;
    note->m_voice = t.m_note.voice;
  }
  if (!succ->InsertObject(note, songTime)) return 0;
  // The event leaves the song after its note is in the group, so a failed insertion does not lose
  // it. Writing the finished group puts events back under the group's number.
  DeleteHostEvent(t.m_track, t.m_block, t.m_event);
  return 1;
}

// Takes the targets one old group at a time. The first target always matches its own number, so
// each pass shortens the list and the loop ends; targets whose group is not found are dropped.
int CScoreDoc::JoinTargetGroups(CEditTargetList& targets, POSITION track, CTrack* score, BYTE slot, BYTE code,
                                BOOL recorded, CArt* succ) {
  while (!targets.IsEmpty()) {
    CEditTargetList batch;
    const LONG art = targets.First()->m_art;
    MoveTargets(targets, &batch, [art](const CEditTarget* t) { return t->m_art == art; });
    CArt* old = FindArt(art);
    if (!old) continue;
    CArt temp;
    // Lines and times are changed on a copy, so the old group is still whole if a step fails
    // before its notes have been appended to the successor.
    if (!CopyGroup(old, &temp)) return 0;
    // The old group's lines are lifted above the new group's, whose line is 0. Lifting by the
    // successor's highest number also keeps the lines of two old groups apart.
    const LONG highest = succ->MaxGroupId();
    // With a highest number of 3 in the successor, recorded grouping lifts by 4 and the other kind
    // by 5.
    const LONG lift = recorded ? std::max<LONG>(1, highest + 1) : highest + 2;
    if (!temp.ShiftGroupIds(lift)) return 0;
    for (POSITION p = batch.GetHeadPosition(); p;) {
      const CEditTarget* t = batch.GetNext(p);
      CNote* n = AsNote(temp.GetItem(t->m_index));
      if (!n) continue;
      if (n->m_lineNumbers[slot] >= 0) temp.ReplaceGroupId(n->m_lineNumbers[slot], 0);
      n->SetLine(slot, code, 0);
      // Notes from an existing group take the target's voice in slot 3 alone, whereas plain events
      // grouped without recording take it in every slot.
      if (slot == 3) n->m_voice = t->m_note.voice;
      n->m_recorded = recorded ? 1 : 0;
      n->m_changed = 1;
    }
    // The joined groups may start at different times, so their notes are brought to one scale
    // before they are sorted together: offset 240 in a group at 1920 becomes 2160.
    temp.ShiftTimes(old->m_groupTime);  // song times
    if (!AppendGroup(&temp, succ)) return 0;
    old->m_live = 0;
    // Follows the successful copy. DetachGroup deletes the events the old group had written, which
    // would otherwise sound beside the successor's.
    score->RemoveItem(old->m_art);
    DetachGroup(track, old);
  }
  succ->m_objects.SortByTime();
  return 1;
}

CArt* CScoreDoc::GatherGroup(CEditTargetList& batch, CTrack* score, BYTE slot, BYTE code, BOOL recorded) {
  // Read now because gathering empties the batch: plain targets are deleted from it here and the
  // remaining ones are moved out by JoinTargetGroups.
  const POSITION trackHandle = batch.First()->m_track;
  CArt* succ = NewArt(trackHandle, batch.First()->m_block);
  if (!succ) return nullptr;
  for (POSITION pos = batch.GetHeadPosition(); pos;) {
    const POSITION here = pos;
    const CEditTarget* t = batch.GetNext(pos);
    // A group number of -1 stands for a note event that belongs to no group. These are converted
    // first, which leaves JoinTargetGroups with group targets alone.
    if (t->m_art != -1) continue;
    const int ok = GroupPlainTarget(*t, slot, code, recorded, succ);
    batch.DeleteAt(here);
    if (!ok) return nullptr;
  }
  return JoinTargetGroups(batch, trackHandle, score, slot, code, recorded, succ) ? succ : nullptr;
}

// Expects offsets in song time and a list sorted by time. Objects at 1920 and 2160 give a group
// time of 1920 and offsets 0 and 240; an empty group starts at 0.
void CScoreDoc::StartAtFirstObject(CArt* group) {
  const CScoreItem* first = group->m_objects.GetHead();
  const LONG start = first ? first->m_timeOffset : 0;
  group->ShiftTimes(-start);
  group->m_groupTime = start;
}

// ---- MakeGroup ----

int CScoreDoc::MakeGroupOf(BYTE slot, BYTE code) {
  // Slots 0 to 4 exist, and the slot is used as an index into each note's line arrays.
  if (slot > 4) return 0;
  // Plain targets that are not note events take no part.
  for (POSITION pos = m_targets.GetHeadPosition(); pos;) {
    const POSITION here = pos;
    const CEditTarget* t = m_targets.GetNext(pos);
    if (t->m_art != -1) continue;
    tagMPEVENT rec;
    ScoreAttachment attach;
    if (!ReadAttachedEvent(t->m_track, t->m_block, t->m_event, &rec, &attach)) return 0;
    const bool note = rec.kind == MPEVENT_NOTE;
    ClearEventRecord(&rec);
    if (!note) m_targets.DeleteAt(here);
  }
  // A failing batch leaves the others to go on.
  ForEachTrackBatch([&](CEditTargetList& batch) { MakeGroupWorker(batch, slot, code); return 1; });
  return 1;
}

// Both branches give the sounding pitch, so song events and score notes can be compared. The
// result must be checked before the pitch is used, since an event of another kind also fills it
// in.
int CScoreDoc::TargetPitch(const CEditTarget& t, int* pitch) {
  if (t.m_art == -1) {
    tagMPEVENT rec;
    ScoreAttachment attach;
    if (!ReadAttachedEvent(t.m_track, t.m_block, t.m_event, &rec, &attach)) return 0;
    const bool note = rec.kind == MPEVENT_NOTE;
    *pitch = rec.bytes[0];
    ClearEventRecord(&rec);
    return note ? 1 : 0;
  }
  const CArt* g = FindArt(t.m_art);
  const CNote* n = g ? AsNote(g->GetItem(t.m_index)) : nullptr;
  if (!n) return 0;
  *pitch = n->GetPitch(FALSE);
  return 1;
}

int CScoreDoc::MakeGroupWorker(CEditTargetList& batch, BYTE slot, BYTE code) {
  const POSITION trackHandle = batch.First()->m_track;
  const POSITION blockHandle = batch.First()->m_block;
  if (slot == 0 && code == 2) {
    // A tie joins notes of one sound only.
    int reference = -1;
    for (POSITION pos = batch.GetHeadPosition(); pos;) {
      const POSITION here = pos;
      const CEditTarget* t = batch.GetNext(pos);
      int pitch = -1;
      // The first note found sets the reference: of targets 60, 62 and 60 the second is dropped.
      // Targets that are not notes go too.
      const bool keep = TargetPitch(*t, &pitch) && (reference < 0 || pitch == reference);
      if (keep && reference < 0) reference = pitch;
      if (!keep) batch.DeleteAt(here);
    }
    if (batch.GetCount() < 2) return 1;
  }
  if (batch.IsEmpty()) return 1;
  // A lone target is worked on in slot 2 alone, and there just when its note already has a line in
  // that slot. Otherwise the call ends with 1 and changes nothing.
  if (batch.GetCount() == 1) {
    const CEditTarget* t = batch.First();
    const CArt* g = FindArt(t->m_art);
    const CNote* n = g ? AsNote(g->GetItem(t->m_index)) : nullptr;
    if (slot != 2 || !n || n->m_lineNumbers[2] < 0) return 1;
  }
  CTrack* score = FindTrack(trackHandle);
  CArt* succ = score ? GatherGroup(batch, score, slot, code, FALSE) : nullptr;
  if (!succ) return 0;
  if (IsChord(slot, code)) {
    // The chord's notes sound together from its earliest start.
    const std::vector<CNote*> members = SlotMembers(*succ, 1);
    LONG earliest = INT32_MAX;
    for (const CNote* n : members) earliest = std::min(earliest, n->m_timeOffset);
    for (CNote* n : members) n->m_timeOffset = earliest;
    // Equal starts can change the order, and StartAtFirstObject takes the group's time from the
    // head of the list.
    succ->m_objects.SortByTime();
  }
  ClearChanged(succ);
  StartAtFirstObject(succ);
  // Entered after StartAtFirstObject, which settles the group time that the track files the group
  // under.
  score->AddItem(succ->m_art, succ->m_groupTime);
  RegenerateGroup(trackHandle, blockHandle, succ);
  return WriteGroup(trackHandle, blockHandle, succ);
}

// ---- MakeGroupFromEvents ----

int CScoreDoc::MakeGroupFromEventsOf(BYTE slot, BYTE code) {
  if (slot > 4) return 0;
  ForEachTrackBatch([&](CEditTargetList& batch) { RecordedGroupWorker(batch, slot, code); return 1; });
  return 1;
}

// Unlike MakeGroupWorker, this does not call RegenerateGroup: the performance is made from the
// notes' own times, lengths and velocities.
int CScoreDoc::RecordedGroupWorker(CEditTargetList& batch, BYTE slot, BYTE code) {
  const POSITION trackHandle = batch.First()->m_track;
  const POSITION blockHandle = batch.First()->m_block;
  CTrack* score = FindTrack(trackHandle);
  CArt* succ = score ? GatherGroup(batch, score, slot, code, TRUE) : nullptr;
  if (!succ) return 0;
  ClearChanged(succ);
  // Must come before the performance is built, because AppendMemberEvent copies note offsets as
  // event times and WriteBlockEvents adds the group time to them. Song times left in place would
  // be counted twice.
  StartAtFirstObject(succ);
  if (!BuildRecordedPerformance(succ, slot, code)) return 0;
  score->AddItem(succ->m_art, succ->m_groupTime);
  return WriteGroup(trackHandle, blockHandle, succ);
}

int CScoreDoc::BuildRecordedPerformance(CArt* group, BYTE slot, BYTE code) {
  const std::vector<CNote*> members = SlotMembers(*group, slot);
  if (members.size() < 2) return 1;
  // The list is sorted by time, so these are the notes with the earliest and the latest start.
  CNote* first = members.front();
  const CNote* last = members.back();
  if (IsChord(slot, code)) {
    // Each note keeps its own event; all sound from the first start for the longest length.
    LONG longest = 0;
    for (const CNote* n : members)
      longest = std::max<LONG>(longest, n->m_timeOffset + static_cast<LONG>(n->m_length) - first->m_timeOffset);
    for (CNote* n : members) {
      CRealBlk* block = nullptr;
      // The event is made before the note's length and start are overwritten. With notes at 0 for
      // 480 and at 30 for 500, both notes become 0 for 530, while the second event stays at 30 for
      // 500.
      if (!FreshRealBlk(n, &block) || !AppendMemberEvent(block, *n)) return 0;
      n->m_length = static_cast<DWORD>(longest);
      n->m_timeOffset = first->m_timeOffset;
    }
    group->m_objects.SortByTime();
    return 1;
  }
  CRealBlk* block = nullptr;
  if (!FreshRealBlk(first, &block)) return 0;
  for (const CNote* n : members)
    if (!AppendMemberEvent(block, *n)) return 0;
  if (slot == 1 && code >= 2 && code <= 4) {
    // A tuplet or span: one note of the whole span in place of its members, sounding the
    // members' events, and a middle note that shows the span.
    LONG span = last->m_timeOffset + static_cast<LONG>(last->m_length) - first->m_timeOffset;
    // Members at 0, 160 and 320, each 160 long, give a span of 480 with its middle at 240. A span
    // of 0 becomes 1 so that the note has a length.
    if (span == 0) span = 1;
    first->m_length = static_cast<DWORD>(span);
    int high = 0, low = 127;
    for (const CNote* n : members) {
      high = std::max<int>(high, n->m_pitch);
      low = std::min<int>(low, n->m_pitch);
    }
    const LONG middle = first->m_timeOffset + span / 2;
    const BYTE velocity = first->m_velocity;
    const int firstPitch = first->m_pitch;
    // The first note stays because its block holds all the members' events. From here on, `last`
    // and the later entries of `members` must not be used.
    for (size_t i = 1; i < members.size(); ++i) DeleteObject(group, members[i]);
    auto* mid = new (std::nothrow) CNote;
    if (!mid) return 0;
    mid->m_timeOffset = middle;
    mid->m_length = static_cast<DWORD>(span);
    mid->m_velocity = velocity;
    mid->SetLine(1, code, 0);
    mid->m_recorded = 1;
    // Picks the extreme furthest along from the first note, highest first: 60, 64, 67 gives 67,
    // and 67, 64, 60 gives 60. If all are equal, the first pitch is used.
    const int source = firstPitch != high ? high : firstPitch != low ? low : firstPitch;
    int written = 0;
    DWORD acc = 0;
    SpellPitch(group->m_groupTime + middle, source, &written, &acc);
    mid->m_pitch = static_cast<BYTE>(written);
    mid->m_accidental = acc;
    return group->InsertObject(mid, middle);
  }
  // Slurs, techniques and grace runs: the first note sounds every member up to the last one.
  const LONG distance = last->m_timeOffset - first->m_timeOffset;
  first->m_length = distance > 0 ? static_cast<DWORD>(distance) : 1;
  // The loop stops short of the final member, which remains in the group as the visible end. With
  // starts 0, 120, 240 and 360, the first note gets length 360 and the two between are deleted.
  for (size_t i = 1; i + 1 < members.size(); ++i) DeleteObject(group, members[i]);
  return 1;
}

// ---- UpdateObjects ----

int CScoreDoc::UpdateObjectsOf() {
  return ForEachGroupBatch([&](CEditTargetList& batch, const CEditTarget* first, CArt* old, CTrack* track) {
    if (old->IsMarkGroup()) return UpdateMarkGroup(first->m_track, first->m_block, old, batch, 0);
    return UpdateNoteGroup(batch, old, track);
  });
}

// Edits a successor copy and then puts it in the old group's place. Targets name objects by their
// position in the old group, so every lookup by index has to happen before the successor is
// sorted.
int CScoreDoc::UpdateNoteGroup(CEditTargetList& batch, CArt* old, CTrack* track) {
  const POSITION trackHandle = batch.First()->m_track;
  const POSITION blockHandle = batch.First()->m_block;
  // A chord's notes are edited together.
  std::vector<CEditTarget*> added;
  for (POSITION p = batch.GetHeadPosition(); p;) {
    const CEditTarget* t = batch.GetNext(p);
    const CNote* n = AsNote(old->GetItem(t->m_index));
    if (!n || n->m_lineNumbers[1] < 0 || !IsChord(1, n->m_lineCodes[1])) continue;
    int index = 0;
    for (POSITION q = old->m_objects.GetHeadPosition(); q; ++index) {
      const CNote* other = AsNote(old->m_objects.GetNext(q));
      if (!other || other == n || other->m_lineNumbers[1] != n->m_lineNumbers[1]) continue;
      auto* copy = new (std::nothrow) CEditTarget(*t);
      if (!copy) return 0;
      copy->m_index = index;
      // The copied target carries over the new length and time shift, while pitch, velocity and
      // channel are the other note's own. A chord thus moves and lengthens as one but keeps its
      // separate pitches.
      copy->m_note.note = other->GetPitch(FALSE);
      copy->m_note.velocity = other->m_velocity;
      copy->m_note.channel = other->m_channel;
      added.push_back(copy);
    }
  }
  for (CEditTarget* t : added) batch.AddUnique(t);
  const int targetCount = static_cast<int>(batch.GetCount());
  const bool whole = targetCount == old->m_objects.GetCount();
  CArt* succ = SuccessorOf(old, trackHandle, blockHandle);
  if (!succ) return 0;
  bool performanceChanged = false, pitchChanged = false;
  int lastDifference = 0;
  for (POSITION p = batch.GetHeadPosition(); p;) {
    const CEditTarget* t = batch.GetNext(p);
    CNote* n = AsNote(succ->GetItem(t->m_index));
    if (!n) continue;
    const NOTEDATA& d = t->m_note;
    const DWORD channel = d.channel > 15 ? 15 : d.channel;
    if (channel != n->m_channel) {
      SetEventsChannel(channel, n);
      n->m_channel = d.channel;
      n->m_changed = 1;
      performanceChanged = true;
    }
    const int sounding = n->GetPitch(FALSE);
    // A respell request passes even when the pitch is unchanged; the difference is then 0 and just
    // the spelling is worked out anew.
    if (d.note != sounding || d.respell) {
      const int difference = d.note - sounding;
      TransposeObjectEvents(difference, n);
      int written = 0;
      DWORD acc = 0;
      SpellPitch(succ->m_groupTime + n->m_timeOffset, d.note, &written, &acc);
      // SpellPitch knows nothing of bit 0x80, so it is carried over from the old accidental before
      // that is overwritten.
      if (n->m_accidental & 0x80) acc |= 0x80;
      n->m_pitch = static_cast<BYTE>(written);
      n->m_accidental = acc;
      n->m_changed = 1;
      lastDifference = difference;
      pitchChanged = performanceChanged = true;
    }
    const BYTE velocity = d.velocity == 0 ? 1 : d.velocity > 127 ? 127 : d.velocity;
    if (velocity != n->m_velocity) {
      // Velocity 80 raised to 100 scales the events by 125 percent. An old velocity of 0 is
      // counted as 1, which avoids a division by zero.
      const int percent = n->m_velocity ? velocity * 100 / n->m_velocity : velocity * 100;
      ScaleEventVelocity(0, percent, n);
      n->m_velocity = velocity;
      n->m_changed = 1;
      performanceChanged = true;
    }
    const DWORD length = d.length == 0 ? 1 : d.length;
    if (length != n->m_length) {
      ScaleEventTimes(0, LengthPercent(length, static_cast<LONG>(n->m_length)), n);
      n->m_length = length;
      n->m_changed = 1;
      performanceChanged = true;
    }
  }
  // In song time an object can move ahead of the group's old start. The shift reads the group
  // time, so it must come before that is set to 0.
  succ->ShiftTimes(succ->m_groupTime);  // song times
  succ->m_groupTime = 0;
  bool moved = false;
  for (POSITION p = batch.GetHeadPosition(); p;) {
    const CEditTarget* t = batch.GetNext(p);
    CScoreItem* o = succ->GetItem(t->m_index);
    if (!o || !t->m_note.timeDelta) continue;
    const int64_t time = int64_t{o->m_timeOffset} + t->m_note.timeDelta;
    // The sum is held to 0 to INT32_MAX: offset 100 moved by -240 ends at 0.
    o->m_timeOffset = time < 0 ? 0 : static_cast<LONG>(std::min<int64_t>(time, INT32_MAX));
    moved = true;
  }
  if (moved) {
    DWORD number = 0;
    // Each object notes its position before sorting, so that the moved target can be found again
    // by its old index afterwards.
    for (POSITION p = succ->m_objects.GetHeadPosition(); p;) succ->m_objects.GetNext(p)->m_index = number++;
    succ->m_objects.SortByTime();
  }
  FireReplace(trackHandle, old, succ);
  if (moved && targetCount == 1) {
    // The staff window follows its one object to its new place in the group.
    const LONG targetIndex = batch.First()->m_index;
    int position = 0;
    for (POSITION p = succ->m_objects.GetHeadPosition(); p; ++position) {
      const CScoreItem* o = succ->m_objects.GetNext(p);
      if (static_cast<LONG>(o->m_index) != targetIndex) continue;
      ScoreEventRecord2 rec{};
      rec.kind = SCORENOTIFY2_INDEX;
      rec.from = {trackHandle, blockHandle, succ->m_art, targetIndex, 0};
      rec.to = {trackHandle, blockHandle, succ->m_art, position, 0};
      FireScoreEvent2(rec);
    }
  }
  // Runs while the edited notes still carry their changed marks, which ClearChanged then wipes.
  if (pitchChanged) TransposeTiePartners(succ, lastDifference);
  ClearChanged(succ);
  StartAtFirstObject(succ);
  track->AddItem(succ->m_art, succ->m_groupTime);
  track->RemoveItem(old->m_art);
  // When the whole group was merely moved, its existing events are copied by the time difference:
  // from 1920 to 2400, each lands 480 later. This has to precede DetachGroup, which deletes the
  // old events being copied.
  const int reused = whole && !performanceChanged && ReuseGroupEvents(old->m_art, trackHandle, blockHandle, succ, TRUE);
  DetachGroup(trackHandle, old);
  if (reused) return 1;
  RegenerateGroup(trackHandle, blockHandle, succ);
  return WriteGroup(trackHandle, blockHandle, succ);
}
