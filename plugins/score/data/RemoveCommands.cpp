// Taking notation away: clearing targets' attributes and objects, dissolving groups back into
// plain events, and the per-object display bytes and channels.
#include <set>
#include <vector>

#include "plugins/score/data/EventNotes.h"
#include "plugins/score/data/ScoreDoc.h"
#include "plugins/score/data/SongWalk.h"
#include "plugins/score/data/Track.h"

using namespace zep::score;

namespace {

// Value of m_changed that makes FinishCleared delete an object. ReleaseLines sets 1 instead, which
// marks an object as changed but keeps it in the group.
constexpr DWORD kChangedDelete = 2;

// The length is tested before the bytes are indexed, so a shorter or empty event simply does not
// match. DissolveOf uses this to leave such events out when it turns a group's events into plain
// ones.
bool IsScoreMarker(const tagMPEVENT& rec) {
  return rec.kind == MPEVENT_META && rec.length == 4 && rec.data && rec.data[0] == 0x7F && rec.data[1] == 0x43 &&
         rec.data[2] == 0x00 && rec.data[3] == 0x04;
}

}  // namespace

// ---- Successors of a group ----

CArt* CScoreDoc::SuccessorOf(CArt* old, POSITION track, POSITION block) {
  // Changes are made on a copy under a new art number, not in the old group. The old group loses
  // its live flag only once the copy has succeeded, so a null return leaves it live.
  CArt* succ = NewArt(track, block);
  if (!succ || !CopyGroup(old, succ)) return nullptr;
  old->m_live = 0;
  succ->m_groupTime = old->m_groupTime;
  return succ;
}

// Marks and other items are kept in separate lists of the track. The old group decides which list
// is meant, and the successor, being its copy, goes into the same one under its own m_groupTime,
// which therefore has to be set before.
void CScoreDoc::SwapListed(CTrack* track, CArt* old, CArt* succ) {
  if (old->IsMarkGroup()) {
    track->AddMark(succ->m_art, succ->m_groupTime);
    track->RemoveMark(old->m_art);
  } else {
    track->AddItem(succ->m_art, succ->m_groupTime);
    track->RemoveItem(old->m_art);
  }
}

// Both track fields carry the same handle because a replaced group stays on its track; only the
// art number differs.
void CScoreDoc::FireReplace(POSITION track, const CArt* old, const CArt* succ) {
  ScoreEventRecord rec{};
  rec.kind = SCORENOTIFY_REPLACE;
  rec.listFlag = old->IsMarkGroup() ? 1 : 0;
  rec.track = track;
  rec.art = old->m_art;
  rec.newTrack = track;
  rec.newArt = succ->m_art;
  FireScoreEvent(rec);
}

void CScoreDoc::DropPlainTargets() {
  for (POSITION pos = m_targets.GetHeadPosition(); pos;) {
    // GetNext moves pos on before the deletion, so the walk does not continue from a deleted node.
    const POSITION here = pos;
    if (m_targets.GetNext(pos)->m_art == -1) m_targets.DeleteAt(here);
  }
}

// ---- SetObjectField, SetObjectChannels ----

int CScoreDoc::SetObjectFieldOf(BYTE selector, DWORD value) {
  // An unknown selector is refused before any group is copied or replaced.
  if (selector > 2) return 0;
  return ForEachGroupBatch([&](CEditTargetList& batch, const CEditTarget* first, CArt* old, CTrack* track) {
    CArt* succ = SuccessorOf(old, first->m_track, first->m_block);
    if (!succ) return 0;
    for (POSITION p = batch.GetHeadPosition(); p;) {
      // Target indexes were counted in the old group; they still fit because the copy has the same
      // objects at the same places.
      CScoreItem* o = succ->GetItem(batch.GetNext(p)->m_index);
      if (!o) continue;
      BYTE& field = selector == 0 ? o->m_display0 : selector == 1 ? o->m_display1 : o->m_display2;
      // Only the low byte is kept: a value of 0x1FF is stored as 0xFF.
      field = static_cast<BYTE>(value);
    }
    SwapListed(track, old, succ);
    FireReplace(first->m_track, old, succ);
    // The old group's events are offered to the successor before the old group is detached. Only
    // if they cannot be reused are new ones generated and written.
    const int reused = ReuseGroupEvents(old->m_art, first->m_track, first->m_block, succ, TRUE);
    DetachGroup(first->m_track, old);
    if (reused) return 1;
    RegenerateGroup(first->m_track, first->m_block, succ);
    return WriteGroup(first->m_track, first->m_block, succ);
  });
}

int CScoreDoc::SetObjectChannelsOf() {
  return ForEachGroupBatch([&](CEditTargetList& batch, const CEditTarget* first, CArt* old, CTrack* track) {
    // Groups of marks are passed over and count as done, so they do not make the command fail.
    if (old->IsMarkGroup()) return 1;
    CArt* succ = SuccessorOf(old, first->m_track, first->m_block);
    if (!succ) return 0;
    for (POSITION p = batch.GetHeadPosition(); p;) {
      const CEditTarget* t = batch.GetNext(p);
      // The channel comes from each target's own note data, so the objects of one group can end up
      // on different channels.
      if (CScoreItem* o = succ->GetItem(t->m_index)) o->m_channel = t->m_note.channel;
    }
    SwapListed(track, old, succ);
    FireReplace(first->m_track, old, succ);
    // Unlike SetObjectFieldOf, this does not try to reuse the old events: the group is generated
    // and written again in every case.
    DetachGroup(first->m_track, old);
    RegenerateGroup(first->m_track, first->m_block, succ);
    return WriteGroup(first->m_track, first->m_block, succ);
  });
}

// ---- ClearTargetObjects ----

int CScoreDoc::ClearTargetObjectsOf() {
  return ForEachTargetGroup([&](CEditTarget* t) { return ClearPlainTarget(*t); },
                            [&](CEditTargetList& batch) { return ClearWorker(batch); });
}

int CScoreDoc::ClearPlainTarget(const CEditTarget& t) {
  // A target handled as a single event may still be one of a group's generated events. The group
  // must forget the handle before the event is deleted. A group with other events left stays live
  // and listed; one that loses its last event is unlisted and reported as detached.
  if (CArt* g = FindGroupOfEvent({t.m_track, t.m_block, t.m_event})) {
    g->m_generated.RemoveAt(g->m_generated.Find(t.m_event));
    if (g->m_generated.IsEmpty()) {
      g->m_live = 0;
      if (CTrack* track = FindTrack(t.m_track)) UnlistGroup(track, g);
      FireGroupEvent(SCORENOTIFY_DETACH, t.m_track, t.m_block, g);
    }
  }
  DeleteHostEvent(t.m_track, t.m_block, t.m_event);
  return 1;
}

int CScoreDoc::ClearWorker(CEditTargetList& batch) {
  const CEditTarget* first = batch.First();
  CArt* old = FindArt(first->m_art);
  CTrack* track = FindTrack(first->m_track);
  // A group that no longer exists has nothing left to clear and counts as done; a missing track is
  // a failure.
  if (!old || !track) return old ? 0 : 1;
  // Stays true only if every target has mode 0 and exactly the flag 0x200; 0x201, for example,
  // already rules it out. That case goes to ClearCode6, which carries the existing events over
  // instead of generating new ones.
  bool onlyCode6 = true;
  for (POSITION p = batch.GetHeadPosition(); p;) {
    const CEditTarget* t = batch.GetNext(p);
    const CScoreItem* o = old->GetItem(t->m_index);
    // One such target takes the whole mark group away at once; the rest of the batch needs no
    // look, as it belongs to the same group.
    if (t->m_note.mode == 2 && o && o->IsKindOf(RUNTIME_CLASS(CMark))) {
      old->m_live = 0;
      track->RemoveMark(old->m_art);
      DetachGroup(first->m_track, old);
      return 1;
    }
    onlyCode6 = onlyCode6 && t->m_note.mode == 0 && t->m_note.requestFlags == 0x200;
  }
  CArt temp;
  if (!CopyGroup(old, &temp)) return 0;
  // Objects count from the group's time, but PlainNotesOut needs song times. With a group time of
  // 960, an offset of 120 becomes 1080 and the copy's own group time becomes 0.
  temp.ShiftTimes(old->m_groupTime);  // song times
  temp.m_groupTime = 0;
  if (onlyCode6) return ClearCode6(batch, track, old, &temp);
  // Handles the targets of mode 1; the loop below skips them and deals with mode 0 only.
  ReleaseLines(batch, &temp);
  for (POSITION p = batch.GetHeadPosition(); p;) {
    const CEditTarget* t = batch.GetNext(p);
    CScoreItem* o = temp.GetItem(t->m_index);
    if (!o || t->m_note.mode != 0 || !IsNoteOrGrace(o)) continue;
    auto* n = static_cast<CNote*>(o);
    const DWORD f = t->m_note.requestFlags;
    if (f & 0x01) {
      n->m_changed = kChangedDelete;
      continue;
    }
    if (f & 0x02) {
      n->RespellEvents(0, n->m_pitch);
      n->m_accidental = 0;
    }
    if (f & 0x04) n->m_ornament = n->m_ornamentValue = 0;
    if (f & 0x10) n->m_staccato = 0;
    if (f & 0x20) n->m_accent = 0;
    // m_guitar packs several values, and each flag clears only its own bits. From 0xC5, flag 0x40
    // leaves 0xC0, flag 0x80 leaves 0x85 and flag 0x100 leaves 0x45.
    if (f & 0x40) n->m_guitar &= 0xF0;
    if (f & 0x80) n->m_guitar &= static_cast<BYTE>(~0x40);
    if (f & 0x100) n->m_guitar &= static_cast<BYTE>(~0x80);
    if (f & 0x200) n->m_code6 = 0;
  }
  return FinishCleared(first->m_track, first->m_block, track, old, &temp);
}

void CScoreDoc::ReleaseLines(const CEditTargetList& batch, CArt* group) {
  // New line numbers start above the highest one in the group, so a split-off line cannot merge
  // with an existing one.
  LONG next = group->MaxGroupId() + 1;
  for (POSITION p = batch.GetHeadPosition(); p;) {
    const CEditTarget* t = batch.GetNext(p);
    if (t->m_note.mode != 1 || t->m_note.lineId < 0) continue;
    CScoreItem* o = group->GetItem(t->m_index);
    if (!o || !IsNoteOrGrace(o)) continue;
    const auto* target = static_cast<CNote*>(o);
    int slot = 0;
    while (slot < CNote::kLineSlots && target->m_lineNumbers[slot] != t->m_note.lineId) ++slot;
    if (slot == CNote::kLineSlots) continue;
    const BYTE code = target->m_lineCodes[slot];
    const LONG line = t->m_note.lineId;
    const bool split = slot == 0 || slot == 2 || (slot == 1 && code != 5 && code != 6);
    bool after = false;
    for (POSITION q = group->m_objects.GetHeadPosition(); q;) {
      CScoreItem* other = group->m_objects.GetNext(q);
      if (other == o) {
        after = true;
        if (split) continue;
      }
      if (!IsNoteOrGrace(other)) continue;
      auto* n = static_cast<CNote*>(other);
      if (n->m_lineNumbers[slot] != line) continue;
      if (!split) {
        if (n->m_lineCodes[slot] == code) n->SetLine(slot, 0, -1);
      } else if (after) {
        // The members after the released one form a line of their own.
        n->m_lineNumbers[slot] = next;
        n->m_changed = 1;
      }
    }
    if (split) ++next;
  }
}

int CScoreDoc::ClearCode6(const CEditTargetList& batch, CTrack* track, CArt* old, CArt* temp) {
  const CEditTarget* first = batch.First();
  for (POSITION p = batch.GetHeadPosition(); p;) {
    CScoreItem* o = temp->GetItem(batch.GetNext(p)->m_index);
    if (o && IsNoteOrGrace(o)) static_cast<CNote*>(o)->m_code6 = 0;
  }
  // Done while the old group is still live and listed, so a failure here does not take the
  // notation away.
  if (!PlainNotesOut(first->m_track, first->m_block, old->m_blockStart, temp)) return 0;
  temp->CompactGroupIds();
  old->m_live = 0;
  track->RemoveItem(old->m_art);
  if (!temp->m_objects.IsEmpty()) {
    // The recorded events stay; the successor takes them over.
    CArt* succ = NewArt(first->m_track, first->m_block);
    if (!succ || !CopyGroup(temp, succ)) return 0;
    // The copy still has song times and a group time of 0. The successor needs its own start
    // before AddItem lists it under m_groupTime.
    StartAtFirstObject(succ);
    track->AddItem(succ->m_art, succ->m_groupTime);
    // Reads the old group's list of events, so it has to come before DetachGroup.
    if (!MoveEventsToGroup(first->m_track, old, succ)) return 0;
  }
  DetachGroup(first->m_track, old);
  return 1;
}

int CScoreDoc::MoveEventsToGroup(POSITION trackHandle, CArt* old, CArt* succ) {
  _MPBLOCKINFO info;
  if (!GetBlock(trackHandle, old->m_hostBlock, &info, kBlockFilterAll)) return 0;
  CoTaskMemFree(info.name);
  for (POSITION p = old->m_generated.GetHeadPosition(); p;) {
    const POSITION event = old->m_generated.GetNext(p);
    tagMPEVENT rec;
    ScoreAttachment attach;
    if (!ReadAttachedEvent(trackHandle, old->m_hostBlock, event, &rec, &attach)) return 0;
    // The attachment read with the event names the old group. It is released here and replaced by
    // a fresh one that names the successor.
    ReleaseRecordAttachment(&rec);
    rec.flags |= kStateMarked;
    // Turns the time within the block into a song time: 240 in a block that starts at 1920 becomes
    // 2160.
    rec.time += info.start;
    ScoreAttachment fresh{};
    fresh.art = succ->m_art;
    POSITION handle = nullptr;
    const int ok = InsertAtBlockStart(trackHandle, old->m_hostBlock, info.start, &handle, &rec, fresh);
    // The record is cleared before the result is tested, so a failed insertion does not leak its
    // data.
    ClearEventRecord(&rec);
    if (!ok) return 0;
    succ->AddGeneratedEvent(handle);
  }
  return 1;
}

int CScoreDoc::FinishCleared(POSITION trackHandle, POSITION blockHandle, CTrack* track, CArt* old, CArt* temp) {
  // Objects marked for deletion go.
  for (POSITION pos = temp->m_objects.GetHeadPosition(); pos;) {
    const POSITION here = pos;
    if (temp->m_objects.GetNext(pos)->m_changed == kChangedDelete) temp->m_objects.DeleteAt(here);
  }
  // Comes after the deletions, which can leave a line with one note, and before PlainNotesOut, so
  // that its HasNotation test sees the notes as they will remain.
  DropLoneLineNumbers(temp);
  if (!PlainNotesOut(trackHandle, blockHandle, old->m_blockStart, temp)) return 0;
  temp->CompactGroupIds();
  ClearChanged(temp);
  // The old group is given up only from here on; the failure returns above leave it live and
  // listed.
  old->m_live = 0;
  UnlistGroup(track, old);
  DetachGroup(trackHandle, old);
  if (temp->m_objects.IsEmpty()) return 1;
  CArt* succ = NewArt(trackHandle, blockHandle);
  if (!succ || !CopyGroup(temp, succ)) return 0;
  StartAtFirstObject(succ);
  ListGroup(track, succ);
  // The flag is off while the successor's events are generated and written, and is put back even
  // if the writing fails.
  const LONG user = m_bUserChange;
  m_bUserChange = 0;
  RegenerateGroup(trackHandle, blockHandle, succ);
  const int ok = WriteGroup(trackHandle, blockHandle, succ);
  m_bUserChange = user;
  return ok;
}

// Expects a group whose objects hold song times, as its callers prepare with ShiftTimes and a
// group time of 0. A note leaves the group only after its plain event has been written.
int CScoreDoc::PlainNotesOut(POSITION trackHandle, POSITION blockHandle, LONG blockStart, CArt* group) {
  // Notes left without notation become plain notes of the song.
  for (POSITION pos = group->m_objects.GetHeadPosition(); pos;) {
    const POSITION here = pos;
    CScoreItem* o = group->m_objects.GetNext(pos);
    if (!o->IsKindOf(RUNTIME_CLASS(CNote)) || static_cast<CNote*>(o)->HasNotation()) continue;
    const auto* n = static_cast<CNote*>(o);
    if (!WritePlainNote(trackHandle, blockHandle, blockStart, n->m_timeOffset, n->GetPitch(FALSE), n->m_velocity,
                        n->m_length, n->m_channel))
      return 0;
    group->m_objects.DeleteAt(here);
  }
  return 1;
}

void CScoreDoc::DropLoneLineNumbers(CArt* group) {
  // Numbers are counted over the whole group first and dropped in a second pass, since a number
  // met once may turn up again later. A line with a single note left is no line.
  std::multiset<LONG> used;
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    CScoreItem* o = group->m_objects.GetNext(p);
    if (!IsNoteOrGrace(o)) continue;
    for (LONG id : static_cast<CNote*>(o)->m_lineNumbers)
      if (id >= 0) used.insert(id);
  }
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    CScoreItem* o = group->m_objects.GetNext(p);
    if (!IsNoteOrGrace(o)) continue;
    auto* n = static_cast<CNote*>(o);
    for (int s = 0; s < CNote::kLineSlots; ++s)
      if (n->m_lineNumbers[s] >= 0 && used.count(n->m_lineNumbers[s]) == 1) n->SetLine(s, 0, -1);
  }
}

int CScoreDoc::WritePlainNote(POSITION track, POSITION block, LONG blockStart, LONG songTime, BYTE key,
                              BYTE velocity, DWORD length, DWORD channel) {
  tagMPEVENT rec{};
  rec.kind = MPEVENT_NOTE;
  rec.format = MPTIME_TICKS;
  // With a block start of 1920, song time 2000 gives 80, while 1900 gives 0. The FALSE passed to
  // InsertHostEvent goes with this block-relative time; WritePlainEvents passes TRUE with a song
  // time.
  const LONG relative = songTime - blockStart;
  rec.time = relative < 0 ? 0 : relative;  // a time before the block is its start
  rec.duration = length;
  rec.channel = channel;
  rec.bytes[0] = key;
  rec.bytes[1] = velocity;
  rec.bytes[2] = 64;
  return InsertHostEvent(track, block, &rec, nullptr, FALSE);
}

// ---- Dissolve ----

int CScoreDoc::DissolveOf() {
  return ForEachGroupBatch([&](CEditTargetList& batch, const CEditTarget* first, CArt* old, CTrack* track) {
    // A technique line sounds as a whole: its other notes go with a targeted one.
    std::vector<CEditTarget*> added;
    for (POSITION p = batch.GetHeadPosition(); p;) {
      const CEditTarget* t = batch.GetNext(p);
      const CScoreItem* o = old->GetItem(t->m_index);
      if (!o || !o->IsKindOf(RUNTIME_CLASS(CNote))) continue;
      const LONG line = static_cast<const CNote*>(o)->m_lineNumbers[2];
      if (line < 0) continue;
      int index = 0;
      for (POSITION q = old->m_objects.GetHeadPosition(); q; ++index) {
        const CScoreItem* other = old->m_objects.GetNext(q);
        if (other == o || !other->IsKindOf(RUNTIME_CLASS(CNote)) ||
            static_cast<const CNote*>(other)->m_lineNumbers[2] != line)
          continue;
        auto* copy = new (std::nothrow) CEditTarget(*t);
        if (!copy) return 0;
        copy->m_index = index;
        added.push_back(copy);
      }
    }
    // Added only now, so that the walk above does not run over a growing list. The same note can
    // be proposed twice: with A, B and C on one line and B and C targeted, both propose A.
    for (CEditTarget* t : added) batch.AddUnique(t);
    // A set counts an object once even if it is targeted twice: targets 0, 0 and 2 in a group of
    // three objects make two, so only a part is dissolved. Mark groups are dissolved whole.
    std::set<LONG> targeted;
    for (POSITION p = batch.GetHeadPosition(); p;) targeted.insert(batch.GetNext(p)->m_index);
    if (!old->IsMarkGroup() && static_cast<INT_PTR>(targeted.size()) < old->m_objects.GetCount())
      return DissolvePart(batch, old, track);
    // The whole group: its events stay in the song as plain events.
    for (POSITION p = old->m_generated.GetHeadPosition(); p;) {
      tagMPEVENT rec;
      if (!GetEvent(first->m_track, old->m_hostBlock, old->m_generated.GetNext(p), &rec, kEventFilterAll)) return 0;
      int ok = 1;
      // The plain copies carry no attachment and no flags. Marker events are not copied, so they
      // do not outlive the group as plain events.
      if (!IsScoreMarker(rec)) {
        rec.flags = 0;
        ok = InsertHostEvent(first->m_track, old->m_hostBlock, &rec, nullptr, FALSE);
      }
      ClearEventRecord(&rec);
      if (!ok) return 0;
    }
    old->m_live = 0;
    UnlistGroup(track, old);
    DetachGroup(first->m_track, old);
    return 1;
  });
}

int CScoreDoc::WritePlainEvents(POSITION trackHandle, POSITION blockHandle, const CArt* old, const CScoreItem* o,
                                const CRealBlk* block) {
  for (POSITION p = block->GetHeadPosition(); p;) {
    const CEvnt* ev = block->GetNext(p);
    tagMPEVENT rec{};
    ScoreAttachment attach{};
    if (!ev->GetHostRecord(&rec, &attach)) return 0;
    // Summed in 64 bits, as three 32-bit times could overflow. A negative offset may lead to a
    // time before the song, which becomes 0.
    const int64_t time = int64_t{ev->m_time} + o->m_perfOffset + old->m_groupTime;
    rec.time = time < 0 ? 0 : time;  // song time
    rec.format = MPTIME_TICKS;
    rec.flags = 0;
    POSITION track = trackHandle, target = blockHandle;
    int ok = 1;
    if (ev->m_kind == kEvData && ev->m_pData && ev->m_dataLength > 0 && ev->m_pData[0] == 0x51) {
      // Tempo belongs to the conductor track.
      POSITION next = nullptr;
      _MPTRACKINFO ti;
      _MPBLOCKINFO bi;
      ok = GetFirstTrack(&track, &ti, &next, 2);
      if (ok) CoTaskMemFree(ti.name);
      ok = ok && GetFirstBlock(track, &target, &bi, &next, 2);
      if (ok) CoTaskMemFree(bi.name);
    }
    ok = ok && InsertHostEvent(track, target, &rec, nullptr, TRUE);
    // The data of such a record is this function's to free, whether or not the insertion
    // succeeded.
    if (rec.kind & kDataKinds) CoTaskMemFree(rec.data);
    if (!ok) return 0;
  }
  return 1;
}

int CScoreDoc::DissolvePart(CEditTargetList& batch, CArt* old, CTrack* track) {
  const POSITION trackHandle = batch.First()->m_track;
  const POSITION blockHandle = batch.First()->m_block;
  CArt temp;
  if (!CopyGroup(old, &temp)) return 0;
  temp.ShiftTimes(old->m_groupTime);  // song times
  temp.m_groupTime = 0;
  for (POSITION p = batch.GetHeadPosition(); p;) {
    const CEditTarget* t = batch.GetNext(p);
    if (t->m_index < 0) continue;
    CScoreItem* o = temp.GetItem(t->m_index);
    if (!o) continue;
    if (IsNoteOrGrace(o)) {
      auto* n = static_cast<CNote*>(o);
      // Its lines stay together without it.
      const LONG highest = temp.MaxGroupId();
      // Read before the loop renumbers the other notes. With a highest number of 9, the others on
      // the slur move to 10 and those on the span to 11, while this note keeps the old numbers.
      // Slur members with code 2 keep theirs too.
      const LONG slur = n->m_lineNumbers[0], span = n->m_lineNumbers[1];
      for (POSITION q = temp.m_objects.GetHeadPosition(); q;) {
        CScoreItem* other = temp.m_objects.GetNext(q);
        if (other == o || !IsNoteOrGrace(other)) continue;
        auto* on = static_cast<CNote*>(other);
        if (slur >= 0 && on->m_lineNumbers[0] == slur && on->m_lineCodes[0] != 2) on->m_lineNumbers[0] = highest + 1;
        if (span >= 0 && on->m_lineNumbers[1] == span) on->m_lineNumbers[1] = highest + 2;
      }
      const bool joined = (n->m_lineNumbers[0] >= 0 && n->m_lineCodes[0] == 2) ||
                          (n->m_lineNumbers[1] >= 0 && n->m_lineCodes[1] >= 1 && n->m_lineCodes[1] <= 4) ||
                          n->m_lineNumbers[2] >= 0;
      // The note's own pitch and length are written only if it has no blocks of events; otherwise
      // the events in the blocks are written below in its place. A joined note with m_recorded at
      // 0 gets no plain note.
      if (n->IsRealBlkEmpty() && n->IsCtrlBlkEmpty() && !(n->m_recorded == 0 && joined) &&
          !WritePlainNote(trackHandle, blockHandle, old->m_blockStart, n->m_timeOffset, n->GetPitch(FALSE),
                          n->m_velocity, n->m_length, n->m_channel))
        return 0;
    }
    // The blocks count from the old group's time.
    if (o->m_pRealBlk && !WritePlainEvents(trackHandle, blockHandle, old, o, o->m_pRealBlk)) return 0;
    o->DeleteRealBlk();
    if (o->m_pCtrlBlk && !WritePlainEvents(trackHandle, blockHandle, old, o, o->m_pCtrlBlk)) return 0;
    o->DeleteCtrlBlk();
    // The object is only marked, so the indexes of the remaining targets stay right during the
    // loop. FinishCleared then deletes it and builds a successor from what is left.
    o->m_changed = kChangedDelete;
  }
  return FinishCleared(trackHandle, blockHandle, track, old, &temp);
}
