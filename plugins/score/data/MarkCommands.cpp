// Marks: added from the staff window's record, replaced, or made from recorded events.
#include "plugins/score/data/Records.h"
#include <algorithm>
#include <cstring>

#include "plugins/score/data/ScoreDoc.h"
#include "plugins/score/data/SongWalk.h"
#include "plugins/score/data/Track.h"

using namespace zep::score;

namespace {

// Builds a mark in a score group of its own, lists the group on a track and writes its events to
// the host song. A change never edits the listed group: a successor is made and listed, the old
// one is taken off and detached, and then events are reused or regenerated and written. Transpose
// follows the same path for notes and hands mark groups to UpdateMarkGroup. WriteMarkGroup is the
// common last step for marks, since some kinds need m_bUserChange off while they are written.
constexpr BYTE kLastMarkKind = 48;

// Metronome and tempo marks, and kind 25, reach the song unmarked, as the host's own.
bool WrittenAsHosts(BYTE kind) { return kind == 25 || kind == 43 || kind == 44; }
// Kinds whose recorded events belong to the song's first track.
bool OnFirstTrack(BYTE kind) { return kind == 24 || WrittenAsHosts(kind); }

// A mark from the record, its text taken over; the extra block copied when given.
CMark* NewMark(SCOREMARKRECORD* record, const BYTE* extra) {
  CMark* m = MarkFromRecord(record);
  if (m && extra && !m->SetExtraBlock(extra)) {
    delete m;
    return nullptr;
  }
  // The group's m_groupTime carries the mark's time, so the mark itself sits at offset 0;
  // otherwise the time would count twice.
  if (m) m->m_timeOffset = 0;
  return m;
}

}  // namespace

int CScoreDoc::WriteMarkGroup(POSITION track, POSITION block, CArt* group, BYTE kind) {
  // Cleared only around WriteGroup and put back whether or not the write works, so later writes
  // keep the caller's setting.
  const LONG user = m_bUserChange;
  if (WrittenAsHosts(kind)) m_bUserChange = 0;
  const int ok = WriteGroup(track, block, group);
  if (WrittenAsHosts(kind)) m_bUserChange = user;
  return ok;
}

int CScoreDoc::AddMarkOf(POSITION trackHandle, POSITION blockHandle, SCOREMARKRECORD* record, const BYTE* extra) {
  // A refused record loses its text here and the pointer is cleared, so the caller has nothing
  // left to free.
  if (record->kind > kLastMarkKind) {
    CoTaskMemFree(record->text);
    record->text = nullptr;
    return 0;
  }
  const LONG time = record->time;
  CTrack* track = FindTrack(trackHandle);
  CArt* g = track ? NewArt(trackHandle, blockHandle) : nullptr;
  CMark* mark = g ? NewMark(record, extra) : nullptr;
  if (!mark) {
    CoTaskMemFree(record->text);
    record->text = nullptr;
    return 0;
  }
  if (!g->m_objects.Append(mark)) return 0;
  g->m_groupTime = time;
  track->AddMark(g->m_art, time);
  RegenerateGroup(trackHandle, blockHandle, g);
  return WriteMarkGroup(trackHandle, blockHandle, g, mark->m_kind);
}

// Replaces a mark by a successor group. The new mark keeps the old group's time; the record's time
// does not move it.
int CScoreDoc::SetMarkOf(POSITION trackHandle, POSITION blockHandle, LONG art, SCOREMARKRECORD* record,
                         const BYTE* extra) {
  CArt* old = FindArt(art);
  CTrack* track = FindTrack(trackHandle);
  const BYTE kind = record->kind;
  if (kind > kLastMarkKind || !old || !track) {
    CoTaskMemFree(record->text);
    record->text = nullptr;
    return 0;
  }
  old->m_live = 0;
  CArt* succ = NewArt(trackHandle, blockHandle);
  if (!succ) return 0;
  // The other kinds are built anew from the record, while this one starts as a copy of the old
  // group. The test is on the record's kind, not the old mark's.
  if (kind == 44) {
    // A tempo change keeps its settings; only its text (and extra block) change. The
    // caller keeps its string.
    if (!CopyGroup(old, succ) || succ->m_objects.IsEmpty()) return 0;
    CScoreItem* first = succ->m_objects.GetHead();
    first->m_timeOffset = 0;
    if (first->IsKindOf(RUNTIME_CLASS(CMark))) {
      auto* m = static_cast<CMark*>(first);
      m->m_text = record->text ? record->text : "";
      if (extra && !m->SetExtraBlock(extra)) return 0;
    }
  } else {
    CMark* mark = NewMark(record, extra);
    if (!mark || !succ->m_objects.Append(mark)) return 0;
  }
  succ->m_groupTime = old->m_groupTime;
  // The successor is listed before the old group is taken off, and its events are made and written
  // only after the old group is detached.
  track->AddMark(succ->m_art, succ->m_groupTime);
  track->RemoveMark(old->m_art);
  DetachGroup(trackHandle, old);
  RegenerateGroup(trackHandle, blockHandle, succ);
  return WriteMarkGroup(trackHandle, blockHandle, succ, kind);
}

// Turns the targeted host events into marks, one for each pair of track and block among the
// targets. The chosen events are moved into the mark's event block and deleted from the song, then
// written back as the group's events.
int CScoreDoc::MakeMarkFromEventsOf(SCOREMARKRECORD* record, const BYTE* extra) {
  // Targets with a group take no part.
  for (POSITION pos = m_targets.GetHeadPosition(); pos;) {
    // GetNext has already moved pos on, so deleting at the saved position does not break the walk.
    const POSITION here = pos;
    if (m_targets.GetNext(pos)->m_art != -1) m_targets.DeleteAt(here);
  }
  // Copied once because each batch's mark needs the text. The record copies below carry a null
  // text, so no two marks take over the same string.
  const CString text = record->text ? CString(record->text) : CString();
  CoTaskMemFree(record->text);
  record->text = nullptr;
  while (!m_targets.IsEmpty()) {
    CEditTargetList batch;
    // Both handles are copied before TakeTargets moves the targets, the first one included, out of
    // m_targets.
    const POSITION trackHandle = m_targets.First()->m_track;
    const POSITION blockHandle = m_targets.First()->m_block;
    TakeTargets(&batch, [&](const CEditTarget* t) { return t->m_track == trackHandle && t->m_block == blockHandle; });
    SCOREMARKRECORD copy = *record;
    copy.text = nullptr;
    CArt* g = NewArt(trackHandle, blockHandle);
    CMark* mark = g ? NewMark(&copy, extra) : nullptr;
    CRealBlk* block = nullptr;
    if (!mark || !mark->CreateRealBlk(&block)) {
      delete mark;
      return 0;
    }
    mark->m_text = text;
    for (POSITION p = batch.GetHeadPosition(); p;) {
      const CEditTarget* t = batch.GetNext(p);
      tagMPEVENT rec;
      ScoreAttachment attach;
      _MPBLOCKINFO info;
      if (!ReadAttachedEvent(t->m_track, t->m_block, t->m_event, &rec, &attach) ||
          !GetBlock(t->m_track, t->m_block, &info, kBlockFilterAll)) {
        delete mark;
        return 0;
      }
      CoTaskMemFree(info.name);
      tagEVNTDESC d{};
      // Event times count from their block, so 240 in a block at 1920 becomes song time 2160.
      d.time = static_cast<LONG>(rec.time + info.start);
      d.kind = rec.kind;
      d.channel = rec.channel;
      // For data kinds the length is that of the data; for the others it is the duration.
      d.length = (rec.kind & kDataKinds) ? rec.length : rec.duration;
      if (rec.kind & kDataKinds)
        d.data = rec.data;
      else
        std::memcpy(d.bytes, rec.bytes, 4);
      d.art = g->m_art;
      CEvnt* ev = nullptr;
      const bool made = CRealBlk::NewEvnt(&ev) && ev->SetFromEvent(d);
      ClearEventRecord(&rec);
      if (made) {
        if (!block->InsertSorted(ev->m_time, ev)) {
          delete mark;
          return 0;
        }
      } else {
        delete ev;
      }
      DeleteHostEvent(t->m_track, t->m_block, t->m_event);
    }
    // The block is kept sorted, so its head is the earliest event. Events at 2160 and 2400 give a
    // group time of 2160 and offsets 0 and 240.
    const LONG start = block->IsEmpty() ? 0 : block->GetHead()->m_time;
    block->ShiftTimes(-start);
    g->m_groupTime = start;
    if (!g->m_objects.Append(mark)) return 0;
    CTrack* track = FindTrack(trackHandle);
    if (!track) return 0;
    track->AddMark(g->m_art, g->m_groupTime);
    // 480 serves when the host gives no positive value.
    int ticks = 480;
    GetTimeValue(2, &ticks);
    if (ticks <= 0) ticks = 480;
    const LONG span = block->GetEndTime();
    // Kinds 1 and 3 get at least a quarter of ticks, 120 at 480, even when their events span less.
    // Kind 43 keeps the length it was made with, and the rest take the span as it is.
    if (mark->m_kind == 1 || mark->m_kind == 3)
      mark->m_length = static_cast<DWORD>(std::max<LONG>(span, ticks / 4));
    else if (mark->m_kind != 43)
      mark->m_length = static_cast<DWORD>(span);
    // Only the events go to the first track's first block; the mark stays listed on the track the
    // targets came from.
    POSITION writeTrack = trackHandle, writeBlock = blockHandle;
    if (OnFirstTrack(mark->m_kind)) {
      POSITION next = nullptr;
      _MPTRACKINFO ti;
      _MPBLOCKINFO bi;
      if (!GetFirstTrack(&writeTrack, &ti, &next, kBlockFilterAll)) return 0;
      CoTaskMemFree(ti.name);
      if (!GetFirstBlock(writeTrack, &writeBlock, &bi, &next, kBlockFilterAll)) return 0;
      CoTaskMemFree(bi.name);
    }
    if (!WriteMarkGroup(writeTrack, writeBlock, g, mark->m_kind)) return 0;
  }
  return 1;
}

// ---- The mark update of Transpose and UpdateObjects ----

int CScoreDoc::UpdateMarkGroup(POSITION trackHandle, POSITION blockHandle, CArt* old, CEditTargetList& targets,
                               LONG delta) {
  CTrack* track = FindTrack(trackHandle);
  if (!track) return 0;
  CArt* succ = SuccessorOf(old, trackHandle, blockHandle);
  if (!succ) return 0;
  const CEditTarget* first = targets.First();
  CScoreItem* o = succ->GetItem(first->m_index);
  bool lengthChanged = false;
  // With offsets as song times and the group at 0, the limit at 0 further down means the start of
  // the song, not of the group.
  succ->ShiftTimes(succ->m_groupTime);  // song times
  succ->m_groupTime = 0;
  if (o && o->IsKindOf(RUNTIME_CLASS(CMark))) {
    auto* m = static_cast<CMark*>(o);
    // Without a given delta the target's note is the wanted value: note 64 over a value of 60
    // gives 4.
    if (delta == 0) delta = static_cast<LONG>(first->m_note.note) - m->m_value1;
    auto clamp = [](LONG v) { return static_cast<BYTE>(v < 0 ? 0 : v > 127 ? 127 : v); };
    if (delta) {
      m->m_value1 = clamp(m->m_value1 + delta);
      m->m_changed = 1;
    }
    // This kind has a second value, moved by its own delta and held to 0 to 127 like the first.
    if (m->m_kind == 17 && first->m_note.secondDelta) {
      m->m_value2 = clamp(m->m_value2 + first->m_note.secondDelta);
      m->m_changed = 1;
    }
    if (first->m_note.length != m->m_length) {
      const int64_t oldLength = static_cast<LONG>(m->m_length);
      // Events are scaled by a whole percentage. From 480 to 720 is 150, so an event of 100
      // becomes 150; from 480 to 320 is cut to 66, so an event of 480 becomes 316. An old length
      // of 0 counts as 1, which avoids a division by zero.
      const int64_t percent = oldLength > 0 ? int64_t{first->m_note.length} * 100 / oldLength
                                            : int64_t{first->m_note.length} * 100;
      if (m->m_pRealBlk)
        for (POSITION p = m->m_pRealBlk->GetHeadPosition(); p;) {
          CEvnt* ev = m->m_pRealBlk->GetNext(p);
          ev->m_length = static_cast<DWORD>(int64_t{ev->m_length} * percent / 100);
        }
      m->m_length = first->m_note.length;
      lengthChanged = true;
    }
    if (first->m_note.timeDelta) {
      // Added in 64 bits so a large delta cannot overflow before the test for a negative time.
      const int64_t t = int64_t{m->m_timeOffset} + first->m_note.timeDelta;
      m->m_timeOffset = t < 0 ? 0 : static_cast<LONG>(t);
      m->m_changed = 1;
    }
  }
  ScoreEventRecord rec{};
  rec.kind = SCORENOTIFY_REPLACE;
  rec.listFlag = 1;
  rec.track = trackHandle;
  rec.art = old->m_art;
  rec.newTrack = trackHandle;
  rec.newArt = succ->m_art;
  // Sent while the old group is still listed and before the changed flags are cleared.
  FireScoreEvent(rec);
  ClearChanged(succ);
  // Back from song times to a group time plus offsets: the head's time becomes the group's and the
  // head's offset becomes 0.
  const LONG start = succ->m_objects.IsEmpty() ? 0 : succ->m_objects.GetHead()->m_timeOffset;
  succ->ShiftTimes(-start);
  succ->m_groupTime = start;
  track->AddMark(succ->m_art, succ->m_groupTime);
  track->RemoveMark(old->m_art);
  const BYTE kind = o && o->IsKindOf(RUNTIME_CLASS(CMark)) ? static_cast<CMark*>(o)->m_kind : 0;
  // The old events can be taken over only if the length stayed the same; a new length needs them
  // regenerated. This must come before DetachGroup, which parts the old group from its track.
  const int reused =
      !lengthChanged && ReuseGroupEvents(old->m_art, trackHandle, blockHandle, succ, WrittenAsHosts(kind) ? FALSE : TRUE);
  DetachGroup(trackHandle, old);
  if (reused) return 1;
  RegenerateGroup(trackHandle, blockHandle, succ);
  return WriteMarkGroup(trackHandle, blockHandle, succ, kind);
}

// ---- Transpose ----

int CScoreDoc::TransposeOf(LONG semitones) {
  // Each batch holds the targets of one group, so a group gets a single successor however many of
  // its notes are chosen.
  return ForEachGroupBatch([&](CEditTargetList& batch, const CEditTarget* first, CArt* old, CTrack* track) {
    if (old->IsMarkGroup()) return UpdateMarkGroup(first->m_track, first->m_block, old, batch, semitones);
    CArt* succ = SuccessorOf(old, first->m_track, first->m_block);
    if (!succ) return 0;
    for (POSITION p = batch.GetHeadPosition(); p;) {
      CScoreItem* o = succ->GetItem(batch.GetNext(p)->m_index);
      // A note already moved is marked 1, so a second target for the same note does not move it
      // again.
      if (!o || !IsNoteOrGrace(o) || o->m_changed == 1) continue;
      MoveNotePitch(succ, static_cast<CNote*>(o), semitones);
      o->m_changed = 1;
    }
    // Runs after the whole batch, when chosen notes are already marked 1, so a partner that was
    // also chosen is not moved twice.
    TransposeTiePartners(succ, semitones);
    ClearChanged(succ);
    track->AddItem(succ->m_art, succ->m_groupTime);
    FireReplace(first->m_track, old, succ);
    track->RemoveItem(old->m_art);
    DetachGroup(first->m_track, old);
    RegenerateGroup(first->m_track, first->m_block, succ);
    return WriteGroup(first->m_track, first->m_block, succ);
  });
}

void CScoreDoc::MoveNotePitch(CArt* group, CNote* n, int semitones) {
  // Read before the events are moved, so the shift is added once, to the old pitch.
  const int sounding = n->GetPitch(FALSE);
  TransposeObjectEvents(semitones, n);
  int written = 0;
  DWORD acc = 0;
  SpellPitch(group->m_groupTime + n->m_timeOffset, FoldPitch(sounding + semitones), &written, &acc);
  // SpellPitch gives a new accidental, and the assignment below replaces the whole field, so the
  // 0x80 bit is carried over by hand.
  if (n->m_accidental & 0x80) acc |= 0x80;
  n->m_pitch = static_cast<BYTE>(written);
  n->m_accidental = acc;
}

// Moves notes tied to a transposed note, so both ends of a tie keep the same pitch. Slot 0 holds
// the tie: a partner has the same line number there, and a negative number means none.
void CScoreDoc::TransposeTiePartners(CArt* group, int semitones) {
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    CScoreItem* o = group->m_objects.GetNext(p);
    if (o->m_changed != 1 || !IsNoteOrGrace(o)) continue;
    const auto* tied = static_cast<CNote*>(o);
    if (tied->m_lineNumbers[0] < 0 || tied->m_lineCodes[0] != 2) continue;
    for (POSITION q = group->m_objects.GetHeadPosition(); q;) {
      CScoreItem* partner = group->m_objects.GetNext(q);
      if (partner->m_changed != 0 || !IsNoteOrGrace(partner)) continue;
      auto* pn = static_cast<CNote*>(partner);
      if (pn->m_lineNumbers[0] != tied->m_lineNumbers[0]) continue;
      MoveNotePitch(group, pn, semitones);
      pn->m_changed = 3;  // moved once, still a partner
    }
  }
  // The 3 only kept a partner from being moved again during the walk; it goes back to 0, as for a
  // note that was not chosen.
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    CScoreItem* o = group->m_objects.GetNext(p);
    if (o->m_changed == 3) o->m_changed = 0;
  }
}
