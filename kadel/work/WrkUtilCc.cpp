// Controller and tempo editing of the editing toolkit: scaled controller values over an area
// with guard events at its bounds, single controller and packed-parameter events, and tempo
// changes that last up to the next tempo change.
#include <cmath>

#include "kadel/shell/KadelUtil.h"
#include "kadel/work/CurveDraw.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"
#include "kadel/work/ValueScale.h"

namespace text = zep::kadel::text;

namespace {

constexpr DWORD kDefaultTempo = 500000;

using zep::kadel::TempoOf;

int NewEvent(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE status, BYTE p1, BYTE p2, BYTE p3,
             CKadelWrkEvnt** out) {
  return zep::kadel::NewWorkEvent(wrk, blk, time, status, p1, p2, p3, true, out);
}

int NewTempo(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, DWORD us, CKadelWrkEvnt** out) {
  CKadelWrkEvnt* e = nullptr;
  const int r = CKadelWrkUtil::CreateWrkEvnt(wrk, blk, &e);
  if (r) return r;
  BYTE data[3];
  CKadelUtil::SetTempo(data, us);
  e->SetStatus(0xFF);
  e->SetMeta(0x51, data, 3);
  // The time has to be set before Sort puts the event in its place.
  e->SetTime(time, 1);
  blk->Sort(e, 1);
  if (out) *out = e;
  return 0;
}

// Makes sure a tempo event stands at `time`; `current` is its tempo.
int TempoEventAt(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, DWORD* current, CKadelWrkEvnt** at) {
  CKadelEvntList* list = blk->GetEvntList();
  CKadelWrkEvnt* e = nullptr;
  // On a miss, `e` is the nearest earlier tempo event, or null if there is none.
  if (CKadelWrkUtil::CheckSameTimeMetaEvnt(list, time, 0xFF, 0x51, &e) == 1) {
    *current = TempoOf(e);
    *at = e;
    return 0;
  }
  *current = e ? TempoOf(e) : kDefaultTempo;
  // The new event repeats the tempo in force, so adding it alone changes nothing audible; it gives
  // the scaling that follows an event to act on at exactly `time`.
  return NewTempo(wrk, blk, time, *current, at);
}

// Scales the block's tempo events from `time` up to the next tempo change of the conductor.
int ScaleStretch(CKadelWrkBlk* blk, int64_t time, double percent) {
  CKadelWrkEvnt* next = nullptr;
  // The next tempo change itself is left out: if it stands at 1920, the stretch ends at 1919.
  // Without one the stretch is open-ended.
  const int64_t end = blk->GetCond()->GetNextEvntTempo(time, &next) == 0 ? next->GetTime() - 1 : KADEL_NO_TIME - 1;
  CKadelEvntList stretch;
  CKadelWrkUtil::CopyMetaEvntList(blk->GetEvntList(), &stretch, 0xFF, 0x51, time, end);
  return CKadelWrkUtil::CalcTempoEvntList(&stretch, percent);
}

bool TempoBlockUsable(CKadelWrk* wrk, CKadelWrkBlk* blk) {
  return wrk && blk && blk->GetEvntList() && blk->GetCond();
}

}  // namespace

// At 50 percent and no offset, a plain value of 100 becomes 50, while a centred one becomes 64 +
// 18 = 82. The neutral setting returns the value as it is, without clamping.
short CKadelWrkUtil::CalcMagLevel(BYTE centred, short value, WORD percent, char offset) {
  if (percent == 100 && offset == 0) return value;
  const zep::kadel::ScaledKind kind = centred == 1 ? zep::kadel::ScaledKind::kCentredController
                                              : zep::kadel::ScaledKind::kController;
  return static_cast<short>(zep::kadel::ScaleValue(kind, value, percent * 0.01, offset));
}

int CKadelWrkUtil::ContCcTimeRelFix(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t from, int64_t to, BYTE mode,
                                    BYTE centred, BYTE cc, WORD percent, char offset) {
  if (!wrk || !blk || !blk->GetEvntList()) return 1;
  CKadelEvntList* list = blk->GetEvntList();
  int64_t end = to;
  // Mode 1 replaces `to` by a note start searched from the note end near `from`. If there is no
  // such note, the mode is dropped, and with it the event at the end.
  if (mode == 1) {
    const int64_t off = GetNearNoteOffTime(list, from, 2);
    int found = 0;
    const int64_t on = GetNearNoteOnTime2(list, off, 3, &found);
    if (found && on != KADEL_NO_TIME)
      end = on < 0 ? 0 : on;
    else
      mode = 0;
  }
  CKadelWrkEvnt* atEnd = nullptr;
  LONG beforeEnd = 0;
  // Both levels at the bounds are read before anything is inserted or scaled there; read later,
  // the level at the end could already reflect the edit.
  const int endHit = mode == 1 ? CheckSameTimeEvnt(list, end, 0xB0, cc, &beforeEnd, &atEnd) : 0;
  LONG beforeFrom = 0;
  // Without an event at `from`, the level in force is written there, so that scaling takes effect
  // from the start of the area and not only from the next event on.
  if (!CheckSameTimeEvnt(list, from, 0xB0, cc, &beforeFrom, nullptr))
    NewEvent(wrk, blk, from, 0xB0, cc, static_cast<BYTE>(beforeFrom), 0, nullptr);
  if (mode == 1) {
    if (!endHit)
      NewEvent(wrk, blk, end, 0xB0, cc, static_cast<BYTE>(beforeEnd), 0, nullptr);
    else
      atEnd->SetPost2(static_cast<BYTE>(beforeEnd));
  }
  // Stops one unit short of the end, so that the event just placed there keeps its unscaled level
  // and closes the change.
  const int64_t last = end < 2 ? 0 : end - 1;
  CKadelEvntList area;
  // Gathers this controller's events from the whole block; the time limits are applied by the call
  // below.
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (e->GetStatus() == 0xB0 && e->GetPost1() == cc) area.AddTail(e);
  }
  MagAddEvntList(&area, from, last, percent, offset, centred);
  return 0;
}

// An empty list needs only an event at each bound. Otherwise the events present are scaled and
// missing bounds are filled in. Null arguments are reported like other failures.
int CKadelWrkUtil::CcTimeRelAreaFix(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* list, int64_t from,
                                    int64_t to, BYTE status, BYTE cc, WORD percent, char offset, BYTE clamp,
                                    BYTE centred, BYTE startLevel, BYTE endLevel) {
  int r = 1;
  if (wrk && blk && list)
    r = list->IsEmpty()
            ? ConvToWrkForNoEvnt(wrk, blk, list, from, to, status, cc, percent, offset, clamp, centred, startLevel)
            : ConvToWrkForSomeEvnt(wrk, blk, list, from, to, status, cc, percent, offset, clamp, centred,
                                   startLevel, endLevel);
  if (r) ReportErr(text::kEditStage1, text::kCcAreaFailed, "CKadelWrkUtil::CcTimeRelAreaFix", "");
  return r;
}

int CKadelWrkUtil::ConvToWrkForNoEvnt(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* list, int64_t from,
                                      int64_t to, BYTE status, BYTE cc, WORD percent, char offset, BYTE clamp,
                                      BYTE centred, BYTE startLevel) {
  if (!wrk || !blk || !list) return 1;
  if (!list->IsEmpty()) return 0;
  auto bound = [clamp](int64_t t) { return clamp == 1 && t < 0 ? 0 : t; };
  // With a start level of 100 at 50 percent, a plain controller gets 50 at `from` and 100 again at
  // `to`. An open end gets no closing event, so the scaled level stays in force.
  const BYTE scaled = static_cast<BYTE>(CalcMagLevel(centred, startLevel, percent, offset));
  int r = NewEvent(wrk, blk, bound(from), status, cc, scaled, 0, nullptr);
  if (r) return r;
  if (to != KADEL_NO_TIME) r = NewEvent(wrk, blk, bound(to), status, cc, startLevel, 0, nullptr);
  return r;
}

int CKadelWrkUtil::ConvToWrkForSomeEvnt(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* list, int64_t from,
                                        int64_t to, BYTE status, BYTE cc, WORD percent, char offset, BYTE clamp,
                                        BYTE centred, BYTE startLevel, BYTE endLevel) {
  if (!wrk || !blk || !list || list->IsEmpty()) return 1;
  bool atFrom = false, atTo = false;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (!e || e->GetStatus() != status || e->GetPost1() != cc) continue;
    // There is no time test here: each matching event in the list is scaled, so the caller must
    // pass only events that belong to the area.
    e->SetPost2(static_cast<BYTE>(CalcMagLevel(centred, e->GetPost2(), percent, offset)));
    // Read before the time may be raised to 0, so that the comparisons see the original bounds.
    const int64_t t = e->GetTime();
    if (t == from) atFrom = true;
    if (t == to) atTo = true;
    if ((t == from || t == to) && clamp == 1 && t < 0) e->SetTime(0, 1);
  }
  int r = 0;
  // `startLevel` comes in unscaled and is scaled here, whereas `endLevel` is written as given.
  if (!atFrom)
    r = NewEvent(wrk, blk, clamp == 1 && from < 0 ? 0 : from, status, cc,
                 static_cast<BYTE>(CalcMagLevel(centred, startLevel, percent, offset)), 0, nullptr);
  if (!r && !atTo && to != KADEL_NO_TIME)
    r = NewEvent(wrk, blk, clamp == 1 && to < 0 ? 0 : to, status, cc, endLevel, 0, nullptr);
  return r;
}

BYTE CKadelWrkUtil::GetFrontContVal(CKadelEvntList* list, int64_t time, BYTE cc) {
  if (!list) return 0;
  BYTE v = CKadelUtil::GetDefaultContVal(cc);
  for (POSITION p = list->GetHeadPosition(); p;) {
    const CKadelWrkEvnt* e = list->GetNext(p);
    // The scan relies on time order. An event exactly at `time` does not count; the value wanted
    // is the one in force just before it.
    if (e->GetTime() >= time) break;
    if (e->GetStatus() == 0xB0 && e->GetPost1() == cc) v = e->GetPost2();
  }
  return v;
}

// Works like GetFrontContVal, but the first two data bytes select the parameter and the third
// holds its value.
BYTE CKadelWrkUtil::GetFrontPackedVal(CKadelEvntList* list, int64_t time, BYTE status, BYTE high, BYTE low) {
  if (!list) return 0;
  BYTE v = CKadelUtil::GetDefaultPackedVal(status, high, low);
  for (POSITION p = list->GetHeadPosition(); p;) {
    const CKadelWrkEvnt* e = list->GetNext(p);
    if (e->GetTime() >= time) break;
    if (e->GetStatus() == status && e->GetPost1() == high && e->GetPost2() == low) v = e->GetPost3();
  }
  return v;
}

// Only controller 11 has an end set by the conductor's next expression event: one at 1920 gives
// 1919, one at 0 gives 0. For other events the end stays open.
int64_t CKadelWrkUtil::GetEndTime(CKadelWrkBlk* blk, int64_t time, BYTE status, BYTE cc) {
  if (status != 0xB0 || cc != 11 || !blk || !blk->GetCond()) return KADEL_NO_TIME;
  CKadelWrkEvnt* next = nullptr;
  if (blk->GetCond()->GetNextEvntExpr(time, &next) != 0) return KADEL_NO_TIME;
  const int64_t t = next->GetTime() - 1;
  return t < 0 ? 0 : t;
}

int CKadelWrkUtil::CreContCcTime(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE cc, BYTE value) {
  // KADEL_NO_TIME stands for an open end here: there is nothing to create, and that counts as
  // success.
  if (time == KADEL_NO_TIME) return 0;
  CKadelWrkEvnt* e = nullptr;
  const int r = NewEvent(wrk, blk, time, 0xB0, cc, value, 0, &e);
  return r ? r : blk->SetCondPos(e);
}

int CKadelWrkUtil::DelContCcTime(CKadelWrkBlk* blk, int64_t time, BYTE cc) {
  if (time == KADEL_NO_TIME) return 0;
  const int r = blk ? DelContCcTime(blk->GetEvntList(), time, cc) : 1;
  if (r) ReportErr(text::kWorkEditStage1, text::kDeleteCcFailed, "CKadelWrkUtil::DelContCcTime", "");
  return r;
}

int CKadelWrkUtil::CrePackedTime(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE status, BYTE high,
                                 BYTE low, BYTE value) {
  if (time == KADEL_NO_TIME) return 0;
  CKadelWrkEvnt* e = nullptr;
  const int r = NewEvent(wrk, blk, time, status, high, low, value, &e);
  if (r) return r;
  // Only this one parameter is also entered through SetCondPos; DelPackedTime takes it out again
  // under the same condition.
  return status == 0x20 && high == 0 && low == 0 ? blk->SetCondPos(e) : 0;
}

int CKadelWrkUtil::DelPackedTime(CKadelWrkBlk* blk, int64_t time, BYTE status, BYTE high, BYTE low) {
  if (time == KADEL_NO_TIME) return 0;
  int r = blk ? DelPackedTime(blk->GetEvntList(), time, status, high, low) : 1;
  if (r) {
    ReportErr(text::kWorkEditStage1, text::kDeletePackedFailed, "CKadelWrkUtil::DelPackedTime", "");
    return r;
  }
  if (status == 0x20 && high == 0 && low == 0) {
    _WRK_EVNT range;
    range.status = 0x20;
    // The same time at both ends limits the removal to this single point.
    r = blk->DelCondPos(range, time, time);
  }
  return r;
}

int CKadelWrkUtil::TempoAbs(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, WORD resolution, WORD value) {
  if (!TempoBlockUsable(wrk, blk) || resolution == 0 || value == 0) return 1;
  DWORD current = 0;
  CKadelWrkEvnt* at = nullptr;
  int r = TempoEventAt(wrk, blk, time, &current, &at);
  if (r) return r;
  BYTE data[3];
  // Encoding and decoding the new tempo puts it in the same unit and rounding as `current`, so the
  // two can be compared directly.
  CKadelUtil::SetTempo(data, resolution, value);
  DWORD target = 0;
  CKadelUtil::GetTempo(data, &target);
  // The percentage is one of speed, hence current over target: 500000 to 250000 gives 200, and
  // CalcTempoEvntList then halves the microseconds. Later tempo events in the stretch keep their
  // proportion to the first.
  if (target != current && target != 0) ScaleStretch(blk, time, static_cast<double>(current) / target * 100.0);
  // Done after the scaling, when the event already holds its new tempo.
  return blk->SetCondPos(at);
}

int CKadelWrkUtil::TempoAbsRel(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time) {
  if (!TempoBlockUsable(wrk, blk)) return 1;
  DWORD current = 0;
  CKadelWrkEvnt* at = nullptr;
  const int r = TempoEventAt(wrk, blk, time, &current, &at);
  if (r) return r;
  CKadelWrkEvnt* prev = nullptr;
  const DWORD previous = blk->GetCond()->GetPrevEvntTempo(time, &prev) == 0 ? TempoOf(prev) : kDefaultTempo;
  if (previous == current || previous == 0) return 0;
  // Brings the stretch back to the tempo before it: with 400000 now and 500000 before, the
  // percentage is 80, and 400000 * 100 / 80 gives 500000.
  return ScaleStretch(blk, time, static_cast<double>(current) / previous * 100.0);
}

int CKadelWrkUtil::TempoRelFix(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, WORD percent) {
  if (percent == 100) return 0;
  if (percent == 0 || !TempoBlockUsable(wrk, blk)) return 1;
  DWORD current = 0;
  CKadelWrkEvnt* at = nullptr;
  const int r = TempoEventAt(wrk, blk, time, &current, &at);
  return r ? r : ScaleStretch(blk, time, percent);
}

int CKadelWrkUtil::TempoRelAreaFix(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t from, int64_t to, WORD percent) {
  if (percent == 100) return 0;
  // No conductor is required, since the caller gives the end of the area.
  if (percent == 0 || !wrk || !blk || !blk->GetEvntList()) return 1;
  DWORD current = 0;
  CKadelWrkEvnt* at = nullptr;
  int r = TempoEventAt(wrk, blk, from, &current, &at);
  // Both bounds must exist before the scaling. The event at `to` holds the unscaled tempo and lies
  // outside the scaled range: 500000 at 200 percent runs as 250000 from `from` and returns to
  // 500000 at `to`.
  if (!r) r = TempoEventAt(wrk, blk, to, &current, &at);
  if (r) return r;
  CKadelEvntList area;
  CopyMetaEvntList(blk->GetEvntList(), &area, 0xFF, 0x51, from, to > 1 ? to - 1 : to);
  return CalcTempoEvntList(&area, percent);
}

DWORD CKadelWrkUtil::GetCurrentTempo(CKadelWrkBlk* blk, int64_t time) {
  return blk ? GetCurrentTempo(blk->GetEvntList(), time) : kDefaultTempo;
}

DWORD CKadelWrkUtil::GetCurrentTempo(CKadelEvntList* list, int64_t time) {
  if (!list) return kDefaultTempo;
  CKadelWrkEvnt* e = nullptr;
  // The result can be ignored, because `e` is the tempo in force whether it stands at `time` or
  // earlier.
  CheckSameTimeMetaEvnt(list, time, 0xFF, 0x51, &e);
  return e ? TempoOf(e) : kDefaultTempo;
}

// Returns 1 only for an event exactly at `time`, the first one if several share it. Otherwise it
// returns 0, and `out` gets the last matching event before `time`, or null. The list must be in
// time order.
int CKadelWrkUtil::CheckSameTimeMetaEvnt(CKadelEvntList* list, int64_t time, BYTE status, BYTE metaType,
                                         CKadelWrkEvnt** out) {
  if (!list) return 0;
  CKadelWrkEvnt* last = nullptr;
  int result = 0;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (e->GetStatus() != status || e->GetMetaType() != metaType) continue;
    if (e->GetTime() == time) {
      last = e;
      result = 1;
      break;
    }
    if (e->GetTime() > time) break;
    last = e;
  }
  if (out) *out = last;
  return result;
}

int CKadelWrkUtil::CalcTempoEvntList(CKadelEvntList* list, WORD percent) {
  return CalcTempoEvntList(list, static_cast<double>(percent));
}

int CKadelWrkUtil::CalcTempoEvntList(CKadelEvntList* list, double percent) {
  // Written as a negated test so that a NaN is refused together with zero and negative values.
  if (!list || list->IsEmpty() || !(percent > 0)) return 1;
  int changed = 0;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    BYTE* data = nullptr;
    if (!e || !zep::kadel::IsTempoEvent(e) || e->GetMeta(nullptr, &data) < 3 || !data) continue;
    DWORD us = 0;
    CKadelUtil::GetTempo(data, &us);
    // A higher percentage means a faster tempo and so fewer microseconds. At 2 percent, 500000
    // would become 25000000, which does not fit the three data bytes and is capped at 0xFFFFFF.
    const double scaled = std::trunc(us * 100.0 / percent + 0.5);
    CKadelUtil::SetTempo(data, scaled > 0xFFFFFF ? 0xFFFFFFu : static_cast<DWORD>(scaled));
    changed = 1;
  }
  // A list without a single usable tempo event counts as a failure.
  return changed ? 0 : 1;
}
