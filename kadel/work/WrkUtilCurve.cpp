// Shaped curves of pitch bend and of one controller drawn into a work block, replacing the
// course over a stretch or added to it. The steps are the curve engine's (CurveDraw.h); these
// are the toolkit's entry points over it.
#include <cmath>

#include "kadel/work/CurveDraw.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"
#include "kadel/work/ValueScale.h"

namespace text = zep::kadel::text;
using zep::kadel::CurveFamily;

namespace {

// A bend course is told apart by its status byte alone, so the controller number and the centred
// flag keep whatever defaults CurveFamily gives them.
CurveFamily Bend() { return CurveFamily{0xE0}; }
// The centred flag counts as set only when it is exactly 1; any other non-zero byte gives a plain
// controller. The number is stored as it comes, so callers have to pass the one their events carry
// in post1.
CurveFamily Controller(BYTE cc, BYTE centred) { return CurveFamily{0xB0, cc, centred == 1}; }

// Clears no further than rangeEnd: with end 960 and rangeEnd 720 the course is cleared up to 720.
// A non-zero result means failure, and the replacing callers then skip the drawing.
int ClearStretch(const CurveFamily& f, CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE status, int64_t first, int64_t end,
                 int64_t rangeEnd) {
  return zep::kadel::ClearCourse(f, wrk, blk, status, first, end > rangeEnd ? end : rangeEnd);
}

// Shared core of the Cre...Crv front ends. Mode 0 clears the old course and then draws, mode 1
// draws over what is there, and any other mode leaves r at 1, so nothing is touched and the
// failure is reported. Front ends use that last path on purpose: they pass mode 2 when the status
// byte does not fit the family.
int Dispatch(const CurveFamily& f, CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE kind, BYTE status,
             int64_t origin, int64_t start, int64_t end, int64_t rangeEnd, int from, int to, char shape, WORD step,
             const char* content, const char* member) {
  int r = 1;
  // Set when the curve proper begins at another time than the stretch it belongs to. The plain
  // front ends pass start as origin too, so for them it is 0.
  const BYTE initial = origin != start ? 1 : 0;
  if (mode == 0) {
    // Clearing runs from origin, not from start, so the part ahead of the curve is emptied as
    // well. It has to come before CurveAdd, or it would take away the events just drawn.
    r = ClearStretch(f, wrk, blk, status, origin, end, rangeEnd);
    if (!r) r = zep::kadel::CurveAdd(f, wrk, blk, restore, kind, initial, origin, start, end, rangeEnd, from, to, shape, step);
  } else if (mode == 1) {
    r = zep::kadel::CurveAdd(f, wrk, blk, restore, kind, initial, origin, start, end, rangeEnd, from, to, shape, step);
  }
  // Failures of the clearing, of the drawing and of an unknown mode all meet here, so one call
  // gives one report under the front end's name.
  if (r) CKadelWrkUtil::ReportErr(text::kEditStage1, content, member, "");
  return r;
}

}  // namespace

// The shaped level is limited to the 14-bit signed bend range before the cast; a level of 9000
// gives 8191 and cannot wrap in the short.
short CKadelWrkUtil::CalcPitchCrvLevel(int64_t position, int64_t length, LONG difference, LONG start, char shape) {
  return static_cast<short>(
      zep::kadel::Clamp(zep::kadel::ShapedLevel(position, length, difference, start, shape), -8192, 8191));
}

// Same calculation as CalcPitchCrvLevel, limited to the signed 8-bit range. Negative results are
// kept, so a caller that wants a controller value from 0 to 127 must limit it further.
char CKadelWrkUtil::CalcCrvLevel(int64_t position, int64_t length, LONG difference, LONG start, char shape) {
  return static_cast<char>(
      zep::kadel::Clamp(zep::kadel::ShapedLevel(position, length, difference, start, shape), -128, 127));
}

// Turns cents into bend units using the bend range in force at the given time. With a range of 2,
// 100 cents give 100 * 40.96 = 4096; with a range of 12 they give 682.67, rounded to 683. The
// result is not limited: 1200 cents at range 12 give 8192, one above the highest bend, which
// GetPitchAdd brings down to 8191. Without a block the answer is 0.
LONG CKadelWrkUtil::ConvToPBFromCent(CKadelWrk*, CKadelWrkBlk* blk, int64_t time, LONG cents) {
  if (!blk) return 0;
  _WRK_EVNT range;
  range.status = 0x20;
  // Preset so that a range of 2 applies if the lookup leaves the variable as it is.
  LONG sensitivity = 2;
  blk->GetCondPos(range, time, &sensitivity, nullptr, nullptr);
  // A range of 0 means that bending has no effect, and it would also divide by zero below.
  if (sensitivity == 0) return 0;
  const double v = cents * 4096 * 0.01 * (2.0 / sensitivity);
  // Half a unit is added away from zero before the cut, so equal cents up and down give levels of
  // equal size: 682.67 becomes 683 and -682.67 becomes -683.
  return static_cast<LONG>(cents >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5));
}

// Gives the bend level for one end of a curve. Only a cents flag of exactly 1 converts the value;
// otherwise it is taken as bend units already. Both ways end in the same limit, so the cast to
// short loses nothing.
short CKadelWrkUtil::GetPitchAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE cents, int64_t time, short value) {
  const LONG v = cents == 1 ? ConvToPBFromCent(wrk, blk, time, value) : value;
  return static_cast<short>(zep::kadel::Clamp(v, -8192, 8191));
}

namespace {

// Both pitch-curve front ends; a failure is reported under the front end's own name.
int PitchCurve(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE kind, BYTE cents, int64_t origin,
               int64_t start, int64_t end, int64_t rangeEnd, BYTE status, short from, short to, char shape, WORD step,
               const char* member) {
  // Each end is converted at its own time. If the bend range changes between start and end, the
  // same number of cents gives different levels at the two ends. In the forms with an origin, the
  // first value still belongs to start.
  const short f = CKadelWrkUtil::GetPitchAdd(wrk, blk, cents, start, from);
  const short t = CKadelWrkUtil::GetPitchAdd(wrk, blk, cents, end, to);
  // A status other than 0xE0 is turned into mode 2, which Dispatch refuses and reports without
  // changing the block.
  return Dispatch(Bend(), wrk, blk, status != 0xE0 ? 2 : mode, restore, kind, status, origin, start, end, rangeEnd, f,
                  t, shape, step, text::kPbCurveBad, member);
}

}  // namespace

// Curve without a lead-in: start serves as origin as well, so the initial flag in Dispatch comes
// out 0.
int CKadelWrkUtil::CrePitchCrv(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE kind, BYTE cents,
                               int64_t start, int64_t end, int64_t rangeEnd, BYTE status, short from, short to,
                               char shape, WORD step) {
  return PitchCurve(wrk, blk, mode, restore, kind, cents, start, start, end, rangeEnd, status, from, to, shape, step,
                    "CKadelWrkUtil::CrePitchCrv");
}

// Form with a separate origin. In mode 0 the old course is cleared from origin on, while the curve
// itself runs from start to end.
int CKadelWrkUtil::CrePitchCrvI(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE kind, BYTE cents,
                                int64_t origin, int64_t start, int64_t end, int64_t rangeEnd, BYTE status,
                                short from, short to, char shape, WORD step) {
  return PitchCurve(wrk, blk, mode, restore, kind, cents, origin, start, end, rangeEnd, status, from, to, shape, step,
                    "CKadelWrkUtil::CrePitchCrvI");
}

// The mode byte is ignored, since the method itself decides between replacing and adding. Unlike
// CrePitchCrv it takes from and to as finished bend units, with no cents conversion or limit here,
// and it hands a failure back without calling ReportErr.
int CKadelWrkUtil::ConvToWrkForReplace(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE, BYTE restore, BYTE kind,
                                       int64_t start, int64_t end, int64_t rangeEnd, BYTE status, short from,
                                       short to, char shape, WORD step) {
  return ConvToWrkForReplaceI(wrk, blk, 0, restore, kind, start, start, end, rangeEnd, status, from, to, shape, step);
}

// Adding counterpart of ConvToWrkForReplace: the same arguments, but no clearing beforehand.
int CKadelWrkUtil::ConvToWrkForAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE, BYTE restore, BYTE kind, int64_t start,
                                   int64_t end, int64_t rangeEnd, BYTE status, short from, short to, char shape,
                                   WORD step) {
  return ConvToWrkForAddI(wrk, blk, 1, restore, kind, start, start, end, rangeEnd, status, from, to, shape, step);
}

// Clears from origin to the smaller of end and rangeEnd, then draws through ConvToWrkForAddI, so
// both forms share one drawing path.
int CKadelWrkUtil::ConvToWrkForReplaceI(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE, BYTE restore, BYTE kind,
                                        int64_t origin, int64_t start, int64_t end, int64_t rangeEnd, BYTE status,
                                        short from, short to, char shape, WORD step) {
  const int r = ClearStretch(Bend(), wrk, blk, status, origin, end, rangeEnd);
  // A failed clearing ends the call with its own code, so a new curve is not mixed with remains of
  // the old course.
  return r ? r : ConvToWrkForAddI(wrk, blk, 1, restore, kind, origin, start, end, rangeEnd, status, from, to, shape, step);
}

// Last step of the unreported pitch path. The initial flag is derived from origin and start just
// as in Dispatch, so both paths draw alike for the same times.
int CKadelWrkUtil::ConvToWrkForAddI(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE, BYTE restore, BYTE kind, int64_t origin,
                                    int64_t start, int64_t end, int64_t rangeEnd, BYTE status, short from, short to,
                                    char shape, WORD step) {
  if (status != 0xE0) return 1;
  return zep::kadel::CurveAdd(Bend(), wrk, blk, restore, kind, origin != start ? 1 : 0, origin, start, end, rangeEnd,
                              from, to, shape, step);
}

// Gathers the existing bends for the separate-step use of the engine. Any status but 0xE0 is
// refused with 1 before the list is touched.
int CKadelWrkUtil::CrePitchOrigEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, int64_t first,
                                        int64_t end, int64_t rangeEnd, BYTE status) {
  if (status != 0xE0) return 1;
  return zep::kadel::CurveOrigList(Bend(), wrk, blk, existing, first, end, rangeEnd);
}

// The family is built from the status given instead of Bend(), and the status is not checked here,
// so the caller has to pass 0xE0 for a bend curve.
int CKadelWrkUtil::CrePitchCrvEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE kind, BYTE initial,
                                       CKadelEvntList* existing, CKadelEvntList* curve, int64_t start, int64_t end,
                                       int64_t rangeEnd, BYTE status, short from, short to, char shape, WORD step) {
  CurveFamily f{status};
  return zep::kadel::CurveBuild(f, wrk, blk, kind, initial, existing, curve, start, end, rangeEnd, from, to, shape,
                                step);
}

// Short form that takes no list of existing events and ignores its range end; the samples depend
// on start and end only.
int CKadelWrkUtil::CrePitchCrvEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* curve, int64_t start,
                                       int64_t end, int64_t, BYTE status, short from, short to, char shape,
                                       WORD step) {
  CurveFamily f{status};
  return zep::kadel::CurveSamples(f, wrk, blk, curve, start, end, from, to, shape, step);
}

// No status is asked for, as the family is fixed to pitch bend. The from and to levels should be
// the ones the curve was built with, in bend units.
int CKadelWrkUtil::MagPitchCrvEvntList(CKadelEvntList* curve, int64_t start, int64_t end, short from, short to,
                                       int trimStart, int trimEnd) {
  return zep::kadel::CurveTrim(Bend(), curve, start, end, from, to, trimStart, trimEnd);
}

// Only the first level reaches the engine; the second is accepted and ignored.
int CKadelWrkUtil::ModPitchCrvEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing,
                                       CKadelEvntList* curve, short from, short) {
  return zep::kadel::CurveAtExisting(Bend(), wrk, blk, existing, curve, from);
}

int CKadelWrkUtil::AddPitchCrvEvnt(CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* curve, BYTE restore,
                                   int64_t end, int64_t rangeEnd) {
  return zep::kadel::CurveMerge(Bend(), blk, existing, curve, restore, end, rangeEnd);
}

// The family is made with the centred flag off, because this signature has no named centred
// argument; gathering goes by status and controller number.
int CKadelWrkUtil::CreContCcOrigEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, BYTE,
                                         int64_t first, int64_t end, int64_t rangeEnd, BYTE status, BYTE cc) {
  if (status != 0xB0) return 1;
  return zep::kadel::CurveOrigList(Controller(cc, 0), wrk, blk, existing, first, end, rangeEnd);
}

// The existing and curve lists belong to the caller. The centred flag goes into the family, so the
// same flag should be given to the trimming and existing-event steps for this controller.
int CKadelWrkUtil::CreContCcCrvEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE kind, BYTE initial, BYTE centred,
                                        CKadelEvntList* existing, CKadelEvntList* curve, int64_t start, int64_t end,
                                        int64_t rangeEnd, BYTE status, BYTE cc, short from, short to, char shape,
                                        WORD step) {
  if (status != 0xB0) return 1;
  return zep::kadel::CurveBuild(Controller(cc, centred), wrk, blk, kind, initial, existing, curve, start, end, rangeEnd,
                                from, to, shape, step);
}

int CKadelWrkUtil::CreContCcCrvEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE centred, CKadelEvntList* curve,
                                        int64_t start, int64_t end, int64_t, BYTE status, BYTE cc, short from, short to,
                                        char shape, WORD step) {
  if (status != 0xB0) return 1;
  return zep::kadel::CurveSamples(Controller(cc, centred), wrk, blk, curve, start, end, from, to, shape, step);
}

// The status byte is ignored here, in contrast to the building steps, which refuse anything but
// 0xB0.
int CKadelWrkUtil::MagContCcCrvEvntList(CKadelEvntList* curve, BYTE centred, int64_t start, int64_t end, BYTE, BYTE cc,
                                        short from, short to, int trimStart, int trimEnd) {
  return zep::kadel::CurveTrim(Controller(cc, centred), curve, start, end, from, to, trimStart, trimEnd);
}

int CKadelWrkUtil::ModContCcCrvEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE centred, CKadelEvntList* existing,
                                        CKadelEvntList* curve, BYTE, BYTE cc, short from, short) {
  return zep::kadel::CurveAtExisting(Controller(cc, centred), wrk, blk, existing, curve, from);
}

// No controller number is passed in, so the family carries 0 for it. CurveMerge therefore cannot
// learn the real number from its family argument.
int CKadelWrkUtil::AddContCcCrvEvnt(CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* curve, BYTE restore,
                                    BYTE, int64_t end, int64_t rangeEnd) {
  return zep::kadel::CurveMerge(Controller(0, 0), blk, existing, curve, restore, end, rangeEnd);
}

int CKadelWrkUtil::CreContCcCrv(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE kind, BYTE centred,
                                int64_t start, int64_t end, int64_t rangeEnd, BYTE status, BYTE cc, short from,
                                short to, char shape, WORD step) {
  return CreContCcCrvI(wrk, blk, mode, restore, kind, centred, start, start, end, rangeEnd, status, cc, from, to,
                       shape, step);
}

// The levels go on unchanged, with no unit conversion like the one for bends. The plain form
// CreContCcCrv comes through here with origin equal to start.
int CKadelWrkUtil::CreContCcCrvI(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, BYTE kind, BYTE centred,
                                 int64_t origin, int64_t start, int64_t end, int64_t rangeEnd, BYTE status, BYTE cc,
                                 short from, short to, char shape, WORD step) {
  // As with bends, a wrong status becomes mode 2, so Dispatch reports it and leaves the block
  // alone.
  const int bad = status != 0xB0;
  // The name in the report follows from the times, not from the method called: a direct call with
  // origin equal to start is reported as CreContCcCrv.
  return Dispatch(Controller(cc, centred), wrk, blk, bad ? 2 : mode, restore, kind, status, origin, start, end,
                  rangeEnd, from, to, shape, step, text::kCcCurveBad,
                  origin == start ? "CKadelWrkUtil::CreContCcCrv" : "CKadelWrkUtil::CreContCcCrvI");
}

int CKadelWrkUtil::ConvToWrkForContCcReplace(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE, BYTE restore, BYTE kind,
                                             BYTE centred, int64_t start, int64_t end, int64_t rangeEnd, BYTE status,
                                             BYTE cc, short from, short to, char shape, WORD step) {
  return ConvToWrkForContCcReplaceI(wrk, blk, 0, restore, kind, centred, start, start, end, rangeEnd, status, cc,
                                    from, to, shape, step);
}

int CKadelWrkUtil::ConvToWrkForContCcAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE, BYTE restore, BYTE kind,
                                         BYTE centred, int64_t start, int64_t end, int64_t rangeEnd, BYTE status,
                                         BYTE cc, short from, short to, char shape, WORD step) {
  return ConvToWrkForContCcAddI(wrk, blk, 1, restore, kind, centred, start, start, end, rangeEnd, status, cc, from,
                                to, shape, step);
}

// Controller twin of ConvToWrkForReplaceI, with the same order of clearing first and drawing only
// on success. The family for both steps comes from the same number and centred flag.
int CKadelWrkUtil::ConvToWrkForContCcReplaceI(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE, BYTE restore, BYTE kind,
                                              BYTE centred, int64_t origin, int64_t start, int64_t end,
                                              int64_t rangeEnd, BYTE status, BYTE cc, short from, short to,
                                              char shape, WORD step) {
  const int r = ClearStretch(Controller(cc, centred), wrk, blk, status, origin, end, rangeEnd);
  return r ? r
           : ConvToWrkForContCcAddI(wrk, blk, 1, restore, kind, centred, origin, start, end, rangeEnd, status, cc,
                                    from, to, shape, step);
}

// Refuses a status other than 0xB0 with 1 and no report; callers must look at the result
// themselves.
int CKadelWrkUtil::ConvToWrkForContCcAddI(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE, BYTE restore, BYTE kind,
                                          BYTE centred, int64_t origin, int64_t start, int64_t end, int64_t rangeEnd,
                                          BYTE status, BYTE cc, short from, short to, char shape, WORD step) {
  if (status != 0xB0) return 1;
  return zep::kadel::CurveAdd(Controller(cc, centred), wrk, blk, restore, kind, origin != start ? 1 : 0, origin,
                              start, end, rangeEnd, from, to, shape, step);
}
