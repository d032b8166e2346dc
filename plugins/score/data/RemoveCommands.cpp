// Taking notation away: clearing targets' attributes and objects, dissolving groups back into
// plain events, and the per-object display bytes and channels.
#include <set>

#include "plugins/score/data/ScoreDoc.h"
#include "plugins/score/data/SongWalk.h"
#include "plugins/score/data/Track.h"

using namespace zep::score;

namespace {

constexpr DWORD kChangedDelete = 2;

bool IsScoreMarker(const tagMPEVENT& rec) {
  return rec.kind == MPEVENT_META && rec.length == 4 && rec.data && rec.data[0] == 0x7F && rec.data[1] == 0x43 &&
         rec.data[2] == 0x00 && rec.data[3] == 0x04;
}

}  // namespace

// ---- Successors of a group ----

CArt* CScoreDoc::SuccessorOf(CArt* old, POSITION track, POSITION block) {
  CArt* succ = NewArt(track, block);
  if (!succ || !CopyGroup(old, succ)) return nullptr;
  old->m_live = 0;
  succ->m_groupTime = old->m_groupTime;
  return succ;
}

void CScoreDoc::SwapListed(CTrack* track, CArt* old, CArt* succ) {
  if (old->IsMarkGroup()) {
    track->AddMark(succ->m_art, succ->m_groupTime);
    track->RemoveMark(old->m_art);
  } else {
    track->AddItem(succ->m_art, succ->m_groupTime);
    track->RemoveItem(old->m_art);
  }
}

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
    const POSITION here = pos;
    if (m_targets.GetNext(pos)->m_art == -1) m_targets.DeleteAt(here);
  }
}

// ---- SetObjectField, SetObjectChannels ----

int CScoreDoc::SetObjectFieldOf(BYTE selector, DWORD value) {
  if (selector > 2) return 0;
  return ForEachGroupBatch([&](CEditTargetList& batch, const CEditTarget* first, CArt* old, CTrack* track) {
    CArt* succ = SuccessorOf(old, first->m_track, first->m_block);
    if (!succ) return 0;
    for (POSITION p = batch.GetHeadPosition(); p;) {
      CScoreItem* o = succ->GetItem(batch.GetNext(p)->m_index);
      if (!o) continue;
      BYTE& field = selector == 0 ? o->m_display0 : selector == 1 ? o->m_display1 : o->m_display2;
      field = static_cast<BYTE>(value);
    }
    SwapListed(track, old, succ);
    FireReplace(first->m_track, old, succ);
    const int reused = ReuseGroupEvents(old->m_art, first->m_track, first->m_block, succ, TRUE);
    DetachGroup(first->m_track, old);
    if (reused) return 1;
    RegenerateGroup(first->m_track, first->m_block, succ);
    return WriteGroup(first->m_track, first->m_block, succ);
  });
}

int CScoreDoc::SetObjectChannelsOf() {
  return ForEachGroupBatch([&](CEditTargetList& batch, const CEditTarget* first, CArt* old, CTrack* track) {
    if (old->IsMarkGroup()) return 1;
    CArt* succ = SuccessorOf(old, first->m_track, first->m_block);
    if (!succ) return 0;
    for (POSITION p = batch.GetHeadPosition(); p;) {
      const CEditTarget* t = batch.GetNext(p);
      if (CScoreItem* o = succ->GetItem(t->m_index)) o->m_channel = t->m_note.channel;
    }
    SwapListed(track, old, succ);
    FireReplace(first->m_track, old, succ);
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
  if (!old || !track) return old ? 0 : 1;
  for (POSITION p = batch.GetHeadPosition(); p;) {
    const CEditTarget* t = batch.GetNext(p);
    const CScoreItem* o = old->GetItem(t->m_index);
    if (t->m_note.mode == 2 && o && o->IsKindOf(RUNTIME_CLASS(CMark))) {
      old->m_live = 0;
      track->RemoveMark(old->m_art);
      DetachGroup(first->m_track, old);
      return 1;
    }
  }
  CArt temp;
  if (!CopyGroup(old, &temp)) return 0;
  temp.ShiftTimes(old->m_groupTime);  // song times
  temp.m_groupTime = 0;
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
    if (f & 0x40) n->m_guitar &= 0xF0;
    if (f & 0x80) n->m_guitar &= static_cast<BYTE>(~0x40);
    if (f & 0x100) n->m_guitar &= static_cast<BYTE>(~0x80);
    if (f & 0x200) n->m_code6 = 0;
  }
  return FinishCleared(first->m_track, first->m_block, track, old, &temp);
}

int CScoreDoc::FinishCleared(POSITION trackHandle, POSITION blockHandle, CTrack* track, CArt* old, CArt* temp) {
  // Objects marked for deletion go.
  for (POSITION pos = temp->m_objects.GetHeadPosition(); pos;) {
    const POSITION here = pos;
    if (temp->m_objects.GetNext(pos)->m_changed == kChangedDelete) temp->m_objects.DeleteAt(here);
  }
  DropLoneLineNumbers(temp);
  // Notes left without notation become plain notes of the song.
  for (POSITION pos = temp->m_objects.GetHeadPosition(); pos;) {
    const POSITION here = pos;
    CScoreItem* o = temp->m_objects.GetNext(pos);
    if (!o->IsKindOf(RUNTIME_CLASS(CNote)) || static_cast<CNote*>(o)->HasNotation()) continue;
    const auto* n = static_cast<CNote*>(o);
    if (!WritePlainNote(trackHandle, blockHandle, old->m_blockStart, n->m_timeOffset, n->GetPitch(FALSE),
                        n->m_velocity, n->m_length, n->m_channel))
      return 0;
    temp->m_objects.DeleteAt(here);
  }
  temp->CompactGroupIds();
  ClearChanged(temp);
  old->m_live = 0;
  UnlistGroup(track, old);
  DetachGroup(trackHandle, old);
  if (temp->m_objects.IsEmpty()) return 1;
  CArt* succ = NewArt(trackHandle, blockHandle);
  if (!succ || !CopyGroup(temp, succ)) return 0;
  const LONG start = succ->m_objects.GetHead()->m_timeOffset;
  succ->ShiftTimes(-start);
  succ->m_groupTime = start;
  ListGroup(track, succ);
  const LONG user = m_bUserChange;
  m_bUserChange = 0;
  RegenerateGroup(trackHandle, blockHandle, succ);
  const int ok = WriteGroup(trackHandle, blockHandle, succ);
  m_bUserChange = user;
  return ok;
}

void CScoreDoc::DropLoneLineNumbers(CArt* group) {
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
    std::set<LONG> targeted;
    for (POSITION p = batch.GetHeadPosition(); p;) targeted.insert(batch.GetNext(p)->m_index);
    if (!old->IsMarkGroup() && static_cast<INT_PTR>(targeted.size()) < old->m_objects.GetCount()) return 0;
    // The whole group: its events stay in the song as plain events.
    for (POSITION p = old->m_generated.GetHeadPosition(); p;) {
      tagMPEVENT rec;
      if (!GetEvent(first->m_track, old->m_hostBlock, old->m_generated.GetNext(p), &rec, kEventFilterAll)) return 0;
      int ok = 1;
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
