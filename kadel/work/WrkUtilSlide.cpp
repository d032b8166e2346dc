// Pitch slides of the editing toolkit: a shaped pitch-bend curve whose samples are quantised
// to semitones of the sensitivity in force, or to a number of equal steps, before the merge.
#include <cmath>

#include "kadel/work/CurveDraw.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"
#include "kadel/work/ValueScale.h"

namespace text = zep::kadel::text;
using zep::kadel::CurveFamily;

namespace {

const CurveFamily kBend{0xE0};

// Cuts toward zero. Adding 0.5 with the value's own sign first rounds to the nearest: 682.67 gives
// 683 and -682.67 gives -683.
int64_t Trunc(double v) { return static_cast<int64_t>(std::trunc(v)); }

short BendOf(const CKadelWrkEvnt* e) { return static_cast<short>(kBend.Value(e)); }
void SetBend(CKadelWrkEvnt* e, int64_t v) { kBend.Finish(e, v); }

// Visits the curve's events from `start` on; `visit` answers whether to remove the event.
template <class Visit>
void Quantise(CKadelEvntList* curve, int64_t start, bool skipLast, Visit visit) {
  for (POSITION p = curve->GetHeadPosition(); p;) {
    // GetNext moves p past the event before the visit, so removing the event does not break the
    // walk. A null p after that step marks the last event.
    POSITION here = p;
    CKadelWrkEvnt* e = curve->GetNext(p);
    if (e->GetTime() < start || (skipLast && !p)) continue;
    if (visit(e)) {
      curve->RemoveAt(here);
      delete e;
    }
  }
}

// Semitone size at the start time: 8192 / sensitivity, signed by the direction.
double SemitoneSize(CKadelWrkBlk* blk, int64_t time, int from, int to) {
  if (to == from) return 0;
  _WRK_EVNT range;
  range.status = 0x20;
  // The 2 stays in force if GetCondPos sets nothing, and a semitone is then 4096. A sensitivity of
  // 12 gives 682.67, negative for a falling slide.
  LONG s = 2;
  blk->GetCondPos(range, time, &s, nullptr, nullptr);
  if (s == 0) return 0;
  return (to > from ? 8192.0 : -8192.0) / s;
}

// The first semitone step beyond `from` in the slide's direction.
void FirstStep(short from, double x, bool rising, int64_t* k, int64_t* next) {
  // The division cuts toward zero, so a step is added only when the slide moves away from zero.
  // Rising with x 682.67, a from of 1000 gives k 2 and next 1365, while -1000 gives k -1 and next
  // -682. As x carries the direction, a growing k moves along the slide either way.
  const bool beyondZero = rising ? from > 0 : from < 0;
  *k = Trunc(from / x) + (beyondZero ? 1 : 0);
  *next = Trunc(*k * x + (rising ? 0.5 : -0.5));
}

enum class Quantiser { kSemitone, kReaching, kSteps };

// Gathers the existing events, builds the curve, quantises it and merges it. A failure skips the
// steps that remain, but the curve's events are still deleted at the end.
int SlideAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE restore, int64_t first, int64_t start, int64_t end,
             int64_t rangeEnd, BYTE status, short from, short to, char shape, WORD step, Quantiser q,
             short stepCount) {
  if (!blk || start >= end) return 1;
  if (status != 0xE0) return 1;
  CKadelEvntList existing, curve;
  int r = zep::kadel::CurveOrigList(kBend, wrk, blk, &existing, first, end, rangeEnd);
  const double x = q == Quantiser::kSteps ? 0 : SemitoneSize(blk, start, from, to);
  int target = to;
  // Restoring aims the curve one semitone beyond to, while the quantisers still get the plain to
  // and let no sample pass it. With to 1365 and x 682.67 the target is 2048.
  if (q != Quantiser::kSteps && restore == 1) target += static_cast<int>(x > 0 ? Trunc(x + 0.5) : Trunc(x - 0.5));
  if (!r)
    r = zep::kadel::CurveBuild(kBend, wrk, blk, 0, 0, &existing, &curve, start, end, rangeEnd, from, target, shape,
                               step);
  if (!r) {
    switch (q) {
      case Quantiser::kSemitone: r = CKadelWrkUtil::ModPitchSlideEvntList(&curve, from, to, x, start); break;
      case Quantiser::kReaching: r = CKadelWrkUtil::ModPitchSlideEvntList2(&curve, from, to, x, start); break;
      // The argument type alone picks the overload: stepCount is a short and x a double. Changing
      // either type would switch the quantiser.
      case Quantiser::kSteps: r = CKadelWrkUtil::ModPitchSlideEvntList(&curve, from, to, stepCount, start); break;
    }
  }
  if (!r) r = zep::kadel::CurveMerge(kBend, blk, &existing, &curve, q == Quantiser::kSteps ? 0 : restore, end, rangeEnd);
  CKadelWrkUtil::DelEvntList(&curve);
  return r;
}

int Report(int r, const char* member) {
  if (r) CKadelWrkUtil::ReportErr(text::kEditStage1, text::kPbCurveBad, member, "");
  return r;
}

}  // namespace

namespace {

// Both slide front ends; the plain steps serve an origin at the start, and a failure is
// reported under the front end's own name.
int PitchSlide(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE cents, int64_t origin, int64_t start,
               int64_t end, int64_t rangeEnd, BYTE status, short from, short to, char shape, WORD step,
               const char* member) {
  const short f = CKadelWrkUtil::GetPitchAdd(wrk, blk, cents, start, from);
  const short t = CKadelWrkUtil::GetPitchAdd(wrk, blk, cents, end, to);
  // Stays 1 for a mode other than 0 or 1, so such a call is reported as a failure.
  int r = 1;
  if (mode == 0)
    r = origin == start ? CKadelWrkUtil::ConvToWrkForSlideReplace(wrk, blk, mode, restore, start, end, rangeEnd,
                                                                  status, f, t, shape, step)
                        : CKadelWrkUtil::ConvToWrkForSlideReplaceI(wrk, blk, mode, restore, origin, start, end,
                                                                   rangeEnd, status, f, t, shape, step);
  if (mode == 1)
    r = origin == start ? CKadelWrkUtil::ConvToWrkForSlideAdd(wrk, blk, mode, restore, start, end, rangeEnd, status,
                                                              f, t, shape, step)
                        : CKadelWrkUtil::ConvToWrkForSlideAddI(wrk, blk, mode, restore, origin, start, end, rangeEnd,
                                                               status, f, t, shape, step);
  return Report(r, member);
}

}  // namespace

int CKadelWrkUtil::CrePitchSlide(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE cents,
                                 int64_t start, int64_t end, int64_t rangeEnd, BYTE status, short from, short to,
                                 char shape, WORD step) {
  return PitchSlide(wrk, blk, mode, restore, cents, start, start, end, rangeEnd, status, from, to, shape, step,
                    "CKadelWrkUtil::CrePitchSlide");
}

int CKadelWrkUtil::CrePitchSlideI(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE cents,
                                  int64_t origin, int64_t start, int64_t end, int64_t rangeEnd, BYTE status,
                                  short from, short to, char shape, WORD step) {
  return PitchSlide(wrk, blk, mode, restore, cents, origin, start, end, rangeEnd, status, from, to, shape, step,
                    "CKadelWrkUtil::CrePitchSlideI");
}

int CKadelWrkUtil::CrePitchGtrSlide(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, short from,
                                    short to, short stepCount, char shape, WORD step) {
  // Keeps both ends inside the signed pitch-bend range. GetPitchAdd is not called on this path, so
  // from and to are taken as bend values already.
  const short f = static_cast<short>(zep::kadel::Clamp(from, -8192, 8191));
  const short t = static_cast<short>(zep::kadel::Clamp(to, -8192, 8191));
  return Report(ConvToWrkForSlide(wrk, blk, start, end, f, t, stepCount, shape, step), "CKadelWrkUtil::CrePitchGtrSlide");
}

int CKadelWrkUtil::ConvToWrkForSlideReplace(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore,
                                            int64_t start, int64_t end, int64_t rangeEnd, BYTE status, short from,
                                            short to, char shape, WORD step) {
  return ConvToWrkForSlideReplaceI(wrk, blk, mode, restore, start, start, end, rangeEnd, status, from, to, shape, step);
}

int CKadelWrkUtil::ConvToWrkForSlideReplaceI(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE, BYTE restore, int64_t origin,
                                             int64_t start, int64_t end, int64_t rangeEnd, BYTE status, short from,
                                             short to, char shape, WORD step) {
  // Clears from the origin through the later of end and rangeEnd, and a failed clear returns
  // before anything is added. The incoming mode is not read; the add that follows is given 1.
  const int r = zep::kadel::ClearCourse(kBend, wrk, blk, status, origin, end > rangeEnd ? end : rangeEnd);
  if (r) return r;
  return origin == start
             ? ConvToWrkForSlideAdd(wrk, blk, 1, restore, start, end, rangeEnd, status, from, to, shape, step)
             : ConvToWrkForSlideAddI(wrk, blk, 1, restore, origin, start, end, rangeEnd, status, from, to, shape, step);
}

int CKadelWrkUtil::ConvToWrkForSlideAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE, BYTE restore, int64_t start,
                                        int64_t end, int64_t rangeEnd, BYTE status, short from, short to, char shape,
                                        WORD step) {
  // A slide starting away from 0 uses the quantiser that keeps the first sample's own value; one
  // starting at 0 goes straight to semitone bands.
  return SlideAdd(wrk, blk, restore, start, start, end, rangeEnd, status, from, to, shape, step,
                  from != 0 ? Quantiser::kReaching : Quantiser::kSemitone, 0);
}

int CKadelWrkUtil::ConvToWrkForSlideAddI(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE, BYTE restore, int64_t origin,
                                         int64_t start, int64_t end, int64_t rangeEnd, BYTE status, short from,
                                         short to, char shape, WORD step) {
  // The origin form uses kSemitone whatever from is. The origin only sets where the gathering of
  // existing events begins.
  return SlideAdd(wrk, blk, restore, origin, start, end, rangeEnd, status, from, to, shape, step, Quantiser::kSemitone,
                  0);
}

int CKadelWrkUtil::ConvToWrkForSlide(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, short from,
                                     short to, short stepCount, char shape, WORD step) {
  return SlideAdd(wrk, blk, 0, start, start, end, end, 0xE0, from, to, shape, step, Quantiser::kSteps, stepCount);
}

// Lifts or lowers each sample to the step ahead of it and keeps the first sample of each step.
// With x 682.67, from 0 and to 2100, the samples 0, 300, 700, 1400 and 2100 become 683, removed,
// 1365, 2048 and 2048.
int CKadelWrkUtil::ModPitchSlideEvntList(CKadelEvntList* curve, short from, short to, double x, int64_t start) {
  if (x == 0) return 0;
  if (!curve) return 1;
  if (from == to) return 0;
  const bool rising = from < to;
  int64_t k = 0, next = 0;
  FirstStep(from, x, rising, &k, &next);
  // The edge is a whole number of semitones counted from zero: 2100 / 682.67 is cut to 3, giving
  // 2048. The slide ends there and not on to.
  const int64_t edge = rising ? Trunc(Trunc(to / x) * x + 0.5) : Trunc(Trunc(to / x) * x - 0.5);
  bool edgeReached = false, band = false;
  Quantise(curve, start, false, [&](CKadelWrkEvnt* e) {
    for (;;) {
      const int64_t v = BendOf(e);
      if (rising ? v >= edge : v <= edge) {
        SetBend(e, edge);
        if (edgeReached) return true;
        edgeReached = true;
        return false;
      }
      // Advances the step without using up the sample and then tests again, so a sample that jumps
      // several semitones still gets the step just ahead of it.
      if (rising ? v >= next : v <= next) {
        ++k;
        next = Trunc(k * x + (rising ? 0.5 : -0.5));
        band = false;
        continue;
      }
      if (band) return true;
      SetBend(e, next);
      band = true;
      return false;
    }
  });
  return 0;
}

// Sets a sample to a step only once it has reached that step, and ends on to itself. With x
// 682.67, from 1000 and to 2100, the samples 1000, 1200, 1400, 1800 and 2100 become 1000, removed,
// 1365, removed and 2100.
int CKadelWrkUtil::ModPitchSlideEvntList2(CKadelEvntList* curve, short from, short to, double x, int64_t start) {
  if (x == 0) return 0;
  if (!curve) return 1;
  if (from == to) return 0;
  const bool rising = from < to;
  int64_t k = 0, next = 0;
  FirstStep(from, x, rising, &k, &next);
  bool firstBelow = true, endMark = false;
  Quantise(curve, start, false, [&](CKadelWrkEvnt* e) {
    const int64_t v = BendOf(e);
    if (rising ? v >= to : v <= to) {
      SetBend(e, to);
      if (endMark) return true;
      endMark = true;
      return false;
    }
    // Only the first sample short of a step survives, with its value unchanged; it holds the
    // slide's beginning until the first step is reached.
    if (rising ? v < next : v > next) {
      if (!firstBelow) return true;
      firstBelow = false;
      return false;
    }
    SetBend(e, next);
    // Advances one step per sample. If the curve jumps two steps at once, the sample after it
    // takes the second.
    ++k;
    // Falling steps round away from zero like the rising ones, so no step passes the edge.
    next = Trunc(k * x + (rising ? 0.5 : -0.5));
    return false;
  });
  return 0;
}

int CKadelWrkUtil::ModPitchSlideEvntList(CKadelEvntList* curve, short from, short to, short stepCount, int64_t) {
  if (stepCount <= 0 || from == to) return 0;
  if (!curve) return 1;
  const bool rising = to > from;
  const double f = static_cast<short>(to - from) / static_cast<double>(stepCount);
  int64_t h = from;
  if (from != 0) {
    // Looks for the first multiple of the step size, on from's side of zero, that reaches from; if
    // none of the eleven does, h stays at from. From 1000 to 4000 in 5 steps f is 600, so h is
    // 1200 and the steps are 1800, 2400, 3000, 3600 and 4000.
    for (int n = 1; n <= 11; ++n) {
      const int64_t c = from > 0 ? (rising ? Trunc(n * f + 0.5) : Trunc(0.5 - n * f))
                                 : (rising ? Trunc(-n * f - 0.5) : Trunc(n * f - 0.5));
      if (from > 0 ? c >= from : c <= from) {
        h = c;
        break;
      }
    }
  } else {
    h = 0;
  }
  int64_t n = 1;
  // A step never lies beyond the slide's end.
  auto bounded = [&](int64_t v) { return rising ? (v > to ? to : v) : (v < to ? to : v); };
  int64_t next = bounded(h + Trunc(f + 0.5));
  bool band = false;
  // INT64_MIN lets the walk take in the curve whatever its times are. The last event is passed
  // over, so it keeps the value the curve gave it.
  Quantise(curve, INT64_MIN, true, [&](CKadelWrkEvnt* e) {
    for (;;) {
      const int64_t v = BendOf(e);
      // The test against to is what ends the loop: bounded holds next at to, so a sample at or
      // past it would otherwise advance n forever.
      if ((rising ? v >= next : v <= next) && next != to) {
        ++n;
        next = bounded(h + Trunc(n * f + 0.5));
        band = false;
        continue;
      }
      if (rising ? v >= next : v <= next) {
        // At the end already: hold it.
        if (band) return true;
        SetBend(e, to);
        band = true;
        return false;
      }
      // One event per step is enough. From 0 to 4000 in 4 steps, the samples 0, 500, 1000 and 2500
      // become 1000, removed, 2000 and 3000.
      if (band) return true;
      SetBend(e, next);
      band = true;
      return false;
    }
  });
  return 0;
}
