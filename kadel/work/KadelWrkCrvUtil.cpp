/*
 * Turns a slide given in cents into stepped pitch-bend events in a block. CrePitchSlide converts
 * both ends to bend units and picks the mode; replacing clears the old course and then runs the
 * same path as adding. PitchSlideAdd gathers the existing events, samples the curve, thins it to
 * semitone steps, stretches the steps if `restore` is 0 and merges the result. The stages work in
 * that order on two local lists, and a nonzero result skips the stages that follow.
 */
#include "kadel/work/KadelWrkCrvUtil.h"

#include <cmath>

#include "kadel/work/CurveDraw.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/ValueScale.h"

namespace text = zep::kadel::text;

namespace {

const zep::kadel::CurveFamily kBend{0xE0};

// Halves go away from zero, so both directions round alike: 2.5 gives 3 and -2.5 gives -3.
int64_t RoundAway(double v) { return static_cast<int64_t>(v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5)); }

short BendOf(const CKadelWrkEvnt* e) { return static_cast<short>(kBend.Value(e)); }
void SetBend(CKadelWrkEvnt* e, int64_t v) { kBend.Finish(e, v); }

LONG Sensitivity(CKadelWrkBlk* blk, int64_t time) {
  _WRK_EVNT range;
  range.status = 0x20;
  // Two semitones stand in when the block has no condition lists.
  LONG s = 2;
  if (blk->GetCond()) blk->GetCondPos(range, time, &s, nullptr, nullptr);
  return s;
}

}  // namespace

double CKadelWrkCrvUtil::ConvToPBFromCent(CKadelWrk*, CKadelWrkBlk* blk, int64_t time, LONG cents) {
  if (!blk) return 0.0;
  const LONG s = Sensitivity(blk, time);
  // 100 cents give 4096 at sensitivity 2 and about 682.67 at 12. Sensitivity 0 gives 0 instead of
  // a division by zero.
  return s == 0 ? 0.0 : cents * 4096 * 0.01 * (2.0 / s);
}

double CKadelWrkCrvUtil::GetPitchAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, short cents) {
  const double v = ConvToPBFromCent(wrk, blk, time, cents);
  // The range is uneven: at sensitivity 2, -200 cents give -8192, but 200 cents give 8192 and are
  // cut to 8191.
  return v < -8192.0 ? -8192.0 : v > 8191.0 ? 8191.0 : v;
}

short CKadelWrkCrvUtil::CalcPitchCrvLevel(int64_t position, int64_t length, LONG difference, LONG start, char shape) {
  return CKadelWrkUtil::CalcPitchCrvLevel(position, length, difference, start, shape);
}

int CKadelWrkCrvUtil::CrePitchSlide(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, int64_t first,
                                    int64_t start, int64_t end, int64_t rangeEnd, short fromCents, short toCents,
                                    char shape, WORD step) {
  // Each end uses the sensitivity in force at its own time, so a range change inside the slide
  // affects the two differently.
  const double from = GetPitchAdd(wrk, blk, start, fromCents);
  const double to = GetPitchAdd(wrk, blk, end, toCents);
  // Stays 1 for a mode other than 0 or 1, which is then reported as a failure.
  int r = 1;
  if (mode == 0) r = PitchSlideReplace(wrk, blk, mode, restore, first, start, end, rangeEnd, from, to, shape, step);
  if (mode == 1) r = PitchSlideAdd(wrk, blk, mode, restore, first, start, end, rangeEnd, from, to, shape, step);
  if (r) CKadelWrkUtil::ReportErr(text::kEditStage1, text::kPbCurveBad, "CKadelWrkCrvUtil::CrePitchSlide", "");
  return r;
}

int CKadelWrkCrvUtil::PitchSlideReplace(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, int64_t first,
                                        int64_t start, int64_t end, int64_t rangeEnd, double from, double to,
                                        char shape, WORD step) {
  const int r = zep::kadel::ClearCourse(kBend, wrk, blk, 0xE0, first, end > rangeEnd ? end : rangeEnd);
  return r ? r : PitchSlideAdd(wrk, blk, mode, restore, first, start, end, rangeEnd, from, to, shape, step);
}

int CKadelWrkCrvUtil::PitchSlideAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE, BYTE restore, int64_t first,
                                    int64_t start, int64_t end, int64_t rangeEnd, double from, double to, char shape,
                                    WORD step) {
  if (!blk || end <= start) return 1;
  CKadelEvntList existing, curve;
  int r = CrePitchOrigEvntList(wrk, blk, &existing, first, end, rangeEnd);
  const LONG s = Sensitivity(blk, start);
  // One semitone in bend units, signed by direction: 4096 at sensitivity 2, about 682.67 at 12.
  // Zero tells ModPitchSlideEvntList to leave the curve as sampled.
  const double x = to == from || s == 0 ? 0.0 : (to > from ? 8192.0 : -8192.0) / s;
  if (!r) r = CrePitchCrvEvntList(wrk, blk, &curve, first, start, end, rangeEnd, from, to, shape, step);
  if (!r) r = ModPitchSlideEvntList(&curve, from, to, x, start);
  if (!r && restore == 0) r = MagTimeEvntList(&curve, from, to, start, end);
  if (!r) r = AddPitchCrvEvnt(blk, &existing, &curve, restore, end, rangeEnd);
  // Runs after a failed stage too, so that events already sampled are not left behind.
  CKadelWrkUtil::DelEvntList(&curve);
  return r;
}

int CKadelWrkCrvUtil::CrePitchOrigEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing,
                                           int64_t first, int64_t end, int64_t rangeEnd) {
  return zep::kadel::CurveOrigList(kBend, wrk, blk, existing, first, end, rangeEnd);
}

int CKadelWrkCrvUtil::CrePitchCrvEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* curve, int64_t first,
                                          int64_t start, int64_t end, int64_t, double from, double to, char shape,
                                          WORD step) {
  if (!wrk || !blk || !curve) return 1;
  const short base = static_cast<short>(RoundAway(from));
  const short target = static_cast<short>(RoundAway(to));
  int r = zep::kadel::CurveSamples(kBend, wrk, blk, curve, start, end, base, target, shape, step);
  // A lead-in before the start gets one event at `first` holding the base value. Its time is
  // before the start, so the step and stretch stages pass over it, and adding it at the head keeps
  // the time order.
  if (r || first >= start) return r;
  CKadelWrkEvnt* e = nullptr;
  r = zep::kadel::NewCurveEvent(kBend, wrk, blk, first, base, false, &e);
  if (!r) curve->AddHead(e);
  return r;
}

int CKadelWrkCrvUtil::ModPitchSlideEvntList(CKadelEvntList* curve, double from, double to, double x, int64_t start) {
  if (x == 0.0) return 0;
  const short lo = static_cast<short>(RoundAway(from)), hi = static_cast<short>(RoundAway(to));
  if (!curve) return 1;
  if (lo == hi) return 0;
  const bool rising = lo < hi;
  int64_t next = lo;
  int k = 0;
  for (POSITION p = curve->GetHeadPosition(); p;) {
    POSITION here = p;
    CKadelWrkEvnt* e = curve->GetNext(p);
    if (e->GetTime() < start) continue;
    const int64_t v = BendOf(e);
    // Drops samples that have not reached the last step given out, and those at or past the
    // target.
    if (rising ? (v >= hi || v < next) : (v <= hi || v > next)) {
      curve->RemoveAt(here);
      delete e;
      continue;
    }
    // Moves to the first step beyond the sample, skipping several if the curve jumped. Rising from
    // 0 with x 682.67, sample 0 becomes 683, samples below 683 go, and 700 becomes 1365. Each step
    // is computed from `from`, so rounding errors do not add up.
    do {
      ++k;
      next = RoundAway(from + k * x);
    } while (rising ? v >= next : v <= next);
    SetBend(e, next);
  }
  return 0;
}

int CKadelWrkCrvUtil::MagTimeEvntList(CKadelEvntList* curve, double, double to, int64_t start, int64_t end) {
  if (!curve) return 0;
  int64_t earliest = KADEL_NO_TIME, latest = INT64_MIN;
  for (POSITION p = curve->GetHeadPosition(); p;) {
    const int64_t t = curve->GetNext(p)->GetTime();
    if (t < start || t > end) continue;
    earliest = t < earliest ? t : earliest;
    latest = t > latest ? t : latest;
  }
  // Nothing to stretch if the steps already span the slide. Fewer than two distinct times also end
  // here, which keeps the divisor below above zero.
  if ((earliest == start && latest == end) || earliest >= latest) return 0;
  const double scale = static_cast<double>(end - start) / static_cast<double>(latest - earliest);
  for (POSITION p = curve->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = curve->GetNext(p);
    if (e->GetTime() < start || e->GetTime() > end) continue;
    // With start 0, end 480 and steps from 0 to 360 the scale is 4/3, so 180 moves to 240 and 360
    // to 480.
    e->SetTime(start + static_cast<int64_t>(std::trunc((e->GetTime() - start) * scale + 0.5)), 1);
  }
  // The thinning left a step value in the last event; it now takes the rounded target.
  if (!curve->IsEmpty()) SetBend(curve->GetTail(), RoundAway(to));
  return 0;
}

int CKadelWrkCrvUtil::AddPitchCrvEvnt(CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* curve,
                                      BYTE restore, int64_t end, int64_t rangeEnd) {
  return zep::kadel::CurveMerge(kBend, blk, existing, curve, restore, end, rangeEnd);
}
