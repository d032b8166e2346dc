// CKadelWrkCrvUtil: the stepped pitch slide of the slide expression that takes cents. A smooth
// shaped curve in floating-point pitch-bend units is quantised to whole semitones of the
// sensitivity in force and replaces or is added to the block's pitch-bend course. Unless a
// comment says otherwise an operation gives 0 for success.
#pragma once

#include "kadel/work/KadelWrkUtil.h"

class CKadelWrkCrvUtil : public CObject {
 public:
  CKadelWrkCrvUtil() = default;
  ~CKadelWrkCrvUtil() override = default;

  // Cents at the sensitivity in force, unrounded; GetPitchAdd clamps to the bend's range.
  static double GetPitchAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, short cents);
  static double ConvToPBFromCent(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, LONG cents);
  static short CalcPitchCrvLevel(int64_t position, int64_t length, LONG difference, LONG start, char shape);
  // Mode 0 replaces the course over [first, the later of end and range end], 1 adds to it.
  static int CrePitchSlide(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, int64_t first, int64_t start,
                           int64_t end, int64_t rangeEnd, short fromCents, short toCents, char shape, WORD step);
  static int PitchSlideReplace(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, int64_t first,
                               int64_t start, int64_t end, int64_t rangeEnd, double from, double to, char shape,
                               WORD step);
  static int PitchSlideAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE restore, int64_t first, int64_t start,
                           int64_t end, int64_t rangeEnd, double from, double to, char shape, WORD step);
  static int CrePitchOrigEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, int64_t first,
                                  int64_t end, int64_t rangeEnd);
  static int CrePitchCrvEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* curve, int64_t first,
                                 int64_t start, int64_t end, int64_t rangeEnd, double from, double to, char shape,
                                 WORD step);
  // One event per semitone, each raised (or lowered) to the first step beyond its value.
  static int ModPitchSlideEvntList(CKadelEvntList* curve, double from, double to, double x, int64_t start);
  // Spreads the steps so the last lands on the end, carrying the exact target.
  static int MagTimeEvntList(CKadelEvntList* curve, double from, double to, int64_t start, int64_t end);
  static int AddPitchCrvEvnt(CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* curve, BYTE restore,
                             int64_t end, int64_t rangeEnd);
};
