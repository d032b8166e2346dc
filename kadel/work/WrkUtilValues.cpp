// Values in force, checks of event lists and nearest note times of the editing toolkit.
#include <cmath>
#include <cstdlib>

#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelWrkUtil.h"

namespace {

// Answers questions about event lists and blocks without changing them: the value in force at a
// time, whether events share a block or pitch, and the nearest note edge. Values come either from
// walking a list, which stops at the first later match and so needs time order, or from the
// block's condition lookup. Nearest does the search behind all the near-note functions; the
// wrappers add fallbacks when it finds nothing, and GetNearNoteTime2 maps kind codes onto them.
// The Check functions on lists of selected events return 0 when the condition holds.
bool IsNote(const CKadelWrkEvnt* e) { return e && (e->GetStatus() & 0xF0) == 0x90; }
int64_t End(const CKadelWrkEvnt* e) { return e->GetTime() + e->GetGateTime(); }

// The nearest note start (on) or end (off) by mode; `found` set when a candidate was taken.
int64_t Nearest(CKadelEvntList* list, int64_t time, BYTE mode, bool on, bool* found) {
  *found = false;
  if (!list) return time;
  int64_t best = 0, bestDistance = 0;
  // Walks from the tail and replaces the best only on a strictly smaller distance, so the later
  // list entry wins a tie: for starts at 480 and 960 and a time of 720, the answer is 960. All
  // entries are visited, because note ends need not follow list order.
  for (POSITION p = list->GetTailPosition(); p;) {
    const CKadelWrkEvnt* e = list->GetPrev(p);
    if (!e || e->GetStatus() != 0x90) continue;
    const int64_t candidate = on ? e->GetTime() : End(e);
    const int64_t d = candidate - time;
    bool admit = false;
    int64_t distance = 0;
    // 0 looks both ways, 1 back, 2 ahead, and 3 ahead for starts alone. Adding 10 excludes an edge
    // exactly at the time, which lets a caller step on from where it stands. Other modes admit
    // nothing.
    switch (mode) {
      case 0: admit = true; distance = d < 0 ? -d : d; break;
      case 1: admit = d <= 0; distance = -d; break;
      case 2: admit = d >= 0; distance = d; break;
      case 3: admit = on && d >= 0; distance = d; break;
      case 10: admit = d != 0; distance = d < 0 ? -d : d; break;
      case 11: admit = d < 0; distance = -d; break;
      case 12: admit = d > 0; distance = d; break;
      case 13: admit = on && d > 0; distance = d; break;
      default: break;
    }
    if (admit && (!*found || distance < bestDistance)) {
      best = candidate;
      bestDistance = distance;
      *found = true;
    }
  }
  return *found ? best : time;
}

}  // namespace

short CKadelWrkUtil::GetPbLevel(CKadelEvntList* list, int64_t time) {
  short value = 0;
  if (!list) return 0;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (e->GetStatus() != 0xE0) continue;
    // Tested after the status filter, so the walk ends at the first later bend. The last bend at
    // or before the time wins, and 0 is returned if there is none.
    if (e->GetTime() > time) break;
    _WRK_EVNT r;
    e->Get(r);
    value = GetPitchBend(r);
  }
  return value;
}

LONG CKadelWrkUtil::GetPbRange(CKadelWrkBlk* blk, int64_t time) {
  if (!blk) return 2;
  _WRK_EVNT rpn;
  rpn.status = 0x20;
  LONG s = 2;
  blk->GetCondPos(rpn, time, &s, nullptr, nullptr);
  return s;
}

LONG CKadelWrkUtil::GetPitchSft(CKadelWrkBlk* blk, int64_t time, char semitones) {
  if (!blk) return 0;
  const LONG s = GetPbRange(blk, time);
  // A range of 0 would divide by zero below.
  if (s == 0) return 0;
  // Rounds like SemitoneLevel but does not limit the result to the bend range: range 2 and 4
  // semitones give 16382, where CalcPbLevel would give 8191.
  const double v = semitones >= 0 ? std::trunc(8191.0 / s * semitones + 0.5) : std::trunc(8192.0 / s * semitones - 0.5);
  return static_cast<short>(static_cast<LONG>(v));
}

void CKadelWrkUtil::GetVoice(CKadelWrkBlk* blk, int64_t time, BYTE* msb, BYTE* lsb, BYTE* program) {
  // With a null block the outputs keep the caller's values; otherwise they start from 0.
  if (!blk) return;
  _WRK_EVNT voice;
  voice.status = 0x30;
  LONG a = 0, b = 0, c = 0;
  blk->GetCondPos(voice, time, &a, &b, &c);
  if (msb) *msb = static_cast<BYTE>(a);
  if (lsb) *lsb = static_cast<BYTE>(b);
  if (program) *program = static_cast<BYTE>(c);
}

short CKadelWrkUtil::GetContCcLevel(CKadelEvntList* list, int64_t time, BYTE cc) {
  // The controller's default applies until its first change at or before the time.
  short value = CKadelUtil::GetDefaultContVal(cc);
  if (!list) return value;
  for (POSITION p = list->GetHeadPosition(); p;) {
    const CKadelWrkEvnt* e = list->GetNext(p);
    if (e->GetStatus() != 0xB0 || e->GetPost1() != cc) continue;
    if (e->GetTime() > time) break;
    value = e->GetPost2();
  }
  return value;
}

int CKadelWrkUtil::CheckSameTimeEvnt(CKadelEvntList* list, int64_t time, BYTE status, BYTE post1, LONG* value,
                                     CKadelWrkEvnt** out) {
  if (!list) return 0;
  LONG v = status == 0xB0 ? CKadelUtil::GetDefaultContVal(post1) : 0;
  int result = 0;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (e->GetStatus() != status || e->GetPost1() != post1) continue;
    // Leaves before v is updated, so the value reported is the one in force before the event
    // found. With controller values 100 at 0 and 80 at 480, asking at 480 returns 1, the event of
    // 80, and the value 100.
    if (e->GetTime() == time) {
      if (out) *out = e;
      result = 1;
      break;
    }
    if (e->GetTime() > time) break;
    // For statuses other than control change and pitch bend the value stays 0.
    if (status == 0xB0) {
      v = e->GetPost2();
    } else if (status == 0xE0) {
      _WRK_EVNT r;
      e->Get(r);
      v = GetPitchBend(r);
    }
  }
  if (value) *value = v;
  return result;
}

int CKadelWrkUtil::CheckNoteEvnt(CKadelWrkBlk* blk, int64_t from, int64_t to, int reset, int& flags) {
  // Without reset the bits add to those already in flags, which the overload for a whole work uses
  // to collect over its blocks.
  if (reset) flags = 0;
  if (!blk || !blk->GetEvntList()) return 1;
  CKadelEvntList* list = blk->GetEvntList();
  for (POSITION p = list->GetHeadPosition(); p;) {
    const CKadelWrkEvnt* e = list->GetNext(p);
    if (e->GetTime() > to) break;
    if (!IsNote(e)) continue;
    // Bit 1 is a start inside the range, 2 an end inside, 4 a note covering it from before to
    // after. Both limits count as inside: for 480..960, a note at 480 with gate 240 gives 3, one
    // at 0 with gate 480 gives 2, and one at 0 with gate 1920 gives 4.
    if (e->GetTime() >= from && e->GetTime() <= to) flags |= 1;
    if (End(e) >= from && End(e) <= to) flags |= 2;
    if (e->GetTime() < from && End(e) > to) flags |= 4;
  }
  return 0;
}

int CKadelWrkUtil::CheckNoteEvnt(CKadelWrk* wrk, int64_t from, int64_t to, int& flags) {
  flags = 0;
  if (!wrk || wrk->GetCount() == 0) return 1;
  // Remains the result when the tracks hold no blocks.
  int result = 1;
  for (POSITION tp = wrk->GetHeadPos(); tp;) {
    CKadelWrkTrk* t = wrk->GetNext(tp);
    for (POSITION bp = t->GetHeadPos(); bp;) result = CheckNoteEvnt(t->GetNext(bp), from, to, 0, flags);
  }
  return result;
}

int CKadelWrkUtil::CheckSameWrkBlk(CKadelEvntList* list, int notesOnly) {
  if (!list || list->IsEmpty()) return 1;
  CKadelWrkBlk* blk = nullptr;
  for (POSITION p = list->GetHeadPosition(); p;) {
    const CKadelWrkEvnt* e = list->GetNext(p);
    // A null entry or an event without an owner fails the whole list, as does a non-note when
    // notesOnly is set.
    if (!e || (notesOnly && !IsNote(e)) || !e->GetOwner()) return 1;
    if (!blk) blk = e->GetOwner();
    if (e->GetOwner() != blk) return 1;
  }
  return 0;
}

int CKadelWrkUtil::CheckSameNoteNo(CKadelWrk* wrk, CKadelEvntList* list) {
  if (!wrk || !list || list->IsEmpty()) return 1;
  const CKadelWrkEvnt* first = list->GetHead();
  if (!first || !wrk->IsEvntPos(first) || first->GetStatus() != 0x90) return 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    const CKadelWrkEvnt* e = list->GetNext(p);
    // Membership in the work is tested before anything is read from the event. Null entries are
    // skipped here, though a null head has already failed.
    if (e && (!wrk->IsEvntPos(e) || e->GetStatus() != 0x90 || e->GetPost1() != first->GetPost1())) return 1;
  }
  return 0;
}

int CKadelWrkUtil::CheckSameBlk(CKadelWrk* wrk, CKadelEvntList* list) {
  if (!wrk || !list || list->IsEmpty()) return 1;
  const CKadelWrkEvnt* first = list->GetHead();
  // The head must be a note, while the entries after it need no particular status, just the same
  // owner.
  if (!first || !wrk->IsEvntPos(first) || first->GetStatus() != 0x90) return 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    const CKadelWrkEvnt* e = list->GetNext(p);
    if (e && (!wrk->IsEvntPos(e) || e->GetOwner() != first->GetOwner())) return 1;
  }
  return 0;
}

int CKadelWrkUtil::CheckAllNoteEvnt(CKadelWrk* wrk, CKadelEvntList* list) {
  if (!wrk || !list) return 1;
  int seen = 0;
  for (POSITION p = list->GetHeadPosition(); p;) {
    const CKadelWrkEvnt* e = list->GetNext(p);
    if (!e) continue;
    if (!wrk->IsEvntPos(e) || e->GetStatus() != 0x90) return 1;
    ++seen;
  }
  // A list made up entirely of null entries fails too.
  return seen ? 0 : 1;
}

int64_t CKadelWrkUtil::GetNearNoteOnTime2(CKadelEvntList* list, int64_t time, BYTE mode, int* found) {
  bool hit = false;
  const int64_t t = Nearest(list, time, mode, true, &hit);
  if (found) *found = hit ? 1 : 0;
  if (hit || !list) return t;
  // With no start ahead, falls back to the nearest end at or after the time, while found stays 0.
  // For a note at 480 with gate 240 and a time of 600, this returns 720.
  if (mode == 2 || mode == 12) return GetNearNoteOffTime(list, time, 2);
  // These modes accept no substitute, so the caller must be ready for KADEL_NO_TIME.
  if (mode == 3 || mode == 13) return KADEL_NO_TIME;
  return time;
}

int64_t CKadelWrkUtil::GetNearNoteOffTime2(CKadelEvntList* list, int64_t time, BYTE mode, int* found) {
  bool hit = false;
  const int64_t t = Nearest(list, time, mode, false, &hit);
  if (found) *found = hit ? 1 : 0;
  if (hit || !list) return t;
  if (mode == 12) return GetNearNoteOffTime(list, time, 2);
  return time;
}

int64_t CKadelWrkUtil::GetNearNoteOnTime(CKadelEvntList* list, int64_t time, BYTE mode) {
  return GetNearNoteOnTime2(list, time, mode, nullptr);
}

int64_t CKadelWrkUtil::GetNearNoteOffTime(CKadelEvntList* list, int64_t time, BYTE mode) {
  return GetNearNoteOffTime2(list, time, mode, nullptr);
}

int CKadelWrkUtil::GetNearNoteTime2(CKadelWrkBlk* blk, BYTE kind, int64_t* time, int* found) {
  if (!blk || !blk->GetEvntList() || !time) return 1;
  CKadelEvntList* list = blk->GetEvntList();
  int hit = 0;
  // The last two digits choose the search and a nonzero hundreds part adds the step below. Kind
  // 101 moves to the next note start, then to the next controller 11 condition from there. Unknown
  // codes leave the time unchanged with nothing found.
  switch (kind % 100) {
    case 0: *time = GetNearNoteOnTime2(list, *time, 0, &hit); break;
    case 1: *time = GetNearNoteOnTime2(list, *time, 2, &hit); break;
    case 2: *time = GetNearNoteOffTime2(list, *time, 0, &hit); break;
    case 3: *time = GetNearNoteOnTime2(list, *time, 3, &hit); break;
    case 4: *time = GetNearNoteOffTime2(list, *time, 2, &hit); break;
    case 10: *time = GetNearNoteOnTime2(list, *time, 10, &hit); break;
    case 11: *time = GetNearNoteOnTime2(list, *time, 12, &hit); break;
    case 12: *time = GetNearNoteOffTime2(list, *time, 10, &hit); break;
    case 13: *time = GetNearNoteOnTime2(list, *time, 13, &hit); break;
    case 14: *time = GetNearNoteOffTime2(list, *time, 12, &hit); break;
    default: break;
  }
  if (kind / 100) {
    _WRK_EVNT expr;
    expr.status = 0xB0;
    expr.post1 = 11;
    LONG v = 0, at = 0;
    if (blk->GetNextCondPos(expr, *time, &v, &at) == 0) {
      const int64_t t = static_cast<int64_t>(static_cast<uint32_t>(at));
      *time = t < 0 ? 0 : t;
      hit = 1;
    } else {
      *time = KADEL_NO_TIME;
      // The controller step alone decides found, so a note hit before it no longer counts.
      hit = 0;
    }
  }
  if (found) *found = hit;
  return 0;
}

int CKadelWrkUtil::GetNearNoteTime(CKadelWrkBlk* blk, BYTE kind, int64_t* time) {
  return GetNearNoteTime2(blk, kind, time, nullptr);
}
