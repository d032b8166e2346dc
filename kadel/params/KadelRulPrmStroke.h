// The guitar stroke values of the window's stroke, arpeggio, mute and thin-out pages: chord
// strokes (direction, the time spread across the strings, each voice's velocity), the group
// time, the three- and four-note arpeggios, four kinds of mute, the thin-out of soft chords and
// the base strings. A reference block is worked out from the detailed values; the window edits
// the page block of the same shape, and a builder scales a detailed value by page over
// reference.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "kadel/params/KadelRulPrmBase.h"

class CKadelRulPrmStroke : public CKadelRulPrm {
 public:
  CKadelRulPrmStroke();

  // Keeps the container link: set 134 reads the filter-envelope group through it.
  void SetDefault() override;
  void Serialize(CArchive& ar) override;
  bool BuildSet(int number) override;
  bool BuildSub(int number) override;

  // The current layout (2.104).
  void LoadVer2104(CArchive& ar);
  // The record of a file whose stroke layout begins at version `reader` (one of the 44 layout
  // versions, 1100 for files without the group), then the fix-up steps after it. `groupTime`
  // is the group time in ticks the user entered for a 1.201-1.205 file.
  void LoadLayout(CArchive& ar, int reader, int groupTime = 0);
  // The stroke-time profiles of the 1.201-1.212 layouts from their three values.
  void ConvOldStrkTime(int16_t a, int16_t b, int16_t c);
  // Runs every fix-up step newer than `version`, oldest first.
  void FixAfter(int version);

  void UpdateRefSw();
  void UpdateRefValues();
  void UpdateThinRef();
  void UpdateMuteRef();
  void CopyRefToPage();
  void UpdateDerivedValues() { UpdateRefValues(); }
  void SetMode(int32_t value);
  void SetThinSw(int32_t value);
  // Cells 0-15 of the first pattern, 16-23 of the second; any other index reads 0, writes nothing.
  uint8_t GetMuteRhythmPos(uint32_t index) const;
  void SetMuteRhythmPos(uint32_t index, uint8_t value);

  void ArpValues(const char* groupTime, int notes, double cycleMax, double durMin,
                 std::initializer_list<uint8_t> switches, std::initializer_list<std::pair<int, int16_t>> velocities);
  void ArpBassVelocities();
  int MakeSet125();
  int MakeSet127();
  int MakeSet133();
  int MakeSet134();
  int MakeSet135();
  int MakeSet136();
  int MakeSet138();
  int MakeSet143();
  int MakeSet144();
  int MakeSet280();
  // The four velocity stages of the thin-out, from the page values.
  void ThinStages(double out[4]) const;
  int MakeSet145();
  int MakeSet146();
  int MakeSet147();
  int MakeSet148();
  int MakeSet149();
  int MakeSet153();
  int MakeSet155();
  int MakeSet173();
  int MakeSet174();
  // The six strings' time shifts of one stroke profile, scaled by page over reference and bent by
  // the curve; and the five velocity positions of profile 1 (down) or 2 (up), highest first.
  void StrokeTimes(int16_t start, double spread, double curve, int out[6]) const;
  void StrokeVelocities(int profile, int16_t out[5]) const;
  int MakeSub19();
  int MakeSub20();

  int32_t m_RefStrokeSw = 0, m_RefMuteSw = 0, m_RefThinSw = 0;
  double m_RefStrkTime = 0, m_RefStrkVeloA = 0, m_RefStrkVeloB = 0, m_RefLongDurRate = 0, m_RefLongStrkRate = 0,
         m_RefThinVelo = 0, m_RefThinRng = 0, m_RefMuteTimeUnit = 0, m_RefMuteRnd = 0;
  int32_t m_PageMuteSw = 0, m_PageStrokeSw = 0, m_PageThinSw = 0;
  double m_PageStrkTime = 0, m_PageStrkVeloA = 0, m_PageStrkVeloB = 0, m_PageLongDurRate = 0, m_PageLongStrkRate = 0,
         m_PageThinVelo = 0, m_PageThinRng = 0, m_PageMuteTimeUnit = 0, m_PageMuteRnd = 0;

  int32_t m_StrokeSw;
  // Values of older layouts, kept for the fix-up steps.
  double m_OldStrkVal1 = 0;
  int32_t m_OldStrkVal2 = 0;
  int32_t m_OldGrpTimeTick = 0;
  int16_t m_OldStrkVelo1[5] = {};
  uint8_t m_StrokeDir;
  int16_t m_StrkTime1;
  double m_StrkSpread1, m_StrkCurve1;
  int16_t m_StrkTime2;
  double m_StrkSpread2, m_StrkCurve2;
  uint8_t m_StrkSw1, m_SlowStrkSw;
  double m_LongDurRate, m_LongStrkRate, m_ExtendRate;
  int16_t m_OldStrkVelo2[5] = {};
  uint8_t m_TempoFollowSw;
  int16_t m_StrkVeloB1, m_StrkVeloA1, m_StrkVeloBase1, m_StrkVeloB2, m_StrkVeloA2, m_StrkVeloBase2;
  int16_t m_StrkVeloOrg[6] = {};
  double m_GrpTimeRate;
  uint8_t m_GrpTime3Sw, m_StrkVeloSw;
  double m_ChordIntvRate;
  int16_t m_RushVeloAdd;
  double m_TempoCoef;

  int32_t m_Arp3Sw;
  double m_OldArp3Val = 0;
  int32_t m_Arp3Val1, m_Arp3Val2, m_Arp3Val3;
  int16_t m_Arp3Velo1, m_Arp3Velo2, m_Arp3Velo3, m_Arp3VeloBase;
  int32_t m_Arp3Val4;
  uint8_t m_Arp3SimulSw, m_Arp3RngSw, m_Arp3IrregSw;
  double m_Arp3CycleMax, m_Arp3DurMin;

  int32_t m_Arp4Sw;
  double m_OldArp4Val = 0;
  int32_t m_Arp4Val1, m_Arp4Val2, m_Arp4Val3;
  int16_t m_Arp4Velo1, m_Arp4Velo2, m_Arp4Velo3, m_Arp4Velo4, m_Arp4VeloBase;
  int32_t m_Arp4Val4;
  uint8_t m_Arp4SimulSw, m_Arp4RngSw, m_Arp4IrregSw;
  double m_Arp4CycleMax, m_Arp4DurMin;

  int32_t m_CutMute1Sw;
  double m_OldMute1Val = 0;
  uint8_t m_AltMuteDir;
  int32_t m_CutMute2Sw;
  double m_OldMute2Val = 0;
  uint8_t m_Mute2Dir, m_Mute2Mod;
  uint8_t m_Mute2Pos[4];
  int32_t m_Mute2LenMax, m_MuteDurStd;
  int16_t m_MuteBriVal, m_MuteResoVal, m_MuteRelVal;
  uint8_t m_Mute2Rnd;

  int32_t m_CutMute3Sw;
  uint8_t m_Mute3Dir;
  uint8_t m_MuteRhythmPos[16];
  double m_Mute3LenMax, m_Mute3LenMin, m_Mute3Rnd, m_Mute3TimeUnit;
  uint8_t m_MuteRhythmPos2[8];
  uint8_t m_MutePatStart, m_MutePatEnd;

  int32_t m_CutMute4Sw;
  uint8_t m_Mute4Dir, m_Mute4Tmpl, m_Mute4Style;
  double m_Mute4LenMax, m_Mute4LenMin, m_Mute4Rnd, m_Mute4TimeUnit;

  int32_t m_ThinSw;
  double m_OldThinVal = 0;
  uint8_t m_OldThinSw[2] = {};
  int32_t m_ThinPreIntvTick;
  double m_ThinVeloStage1, m_ThinVeloStage2, m_ThinPreIntv, m_ThinVeloStage3, m_ThinIntv2, m_ThinVeloStage4,
      m_ThinVeloRate;

  int32_t m_BaseGenSw;
  uint8_t m_BaseGenMin;
  double m_PhraseCutRate;

 private:
  // Every item of every layout in file order; `v` is the layout's oldest version, 2104 the
  // current record.
  template <class F>
  void Record(F f, int v);
  void FixStep(int version);
  // Pieces the mute sets share: the sorted chord's first six notes from call number `firstFunc`,
  // a pattern set's time unit, the chord head of a pattern set and its mute marks.
  void SortedChord(int firstFunc);
  double MuteTimeUnit(double unit) const;
  void PatternChord(const char* count, const char* head, const char* area, const char* sorted,
                    const char* const flags[4]);
  void PatternMarks(const char* three, const char* four, const char* five, const char* six);
};
