// The beat values the whole rule text shares (the tolerances of chords, beats and harmonies,
// the limits of the interval, gap and rest evaluations, the grid time) and the analysis group,
// which holds nothing and writes the analysis sets from the beat values.
#pragma once

#include "kadel/params/KadelRulPrmBase.h"

class CKadelRulPrmBeat : public CKadelRulPrm {
 public:
  CKadelRulPrmBeat() { SetDefault(); }

  void SetDefault() override;
  void Serialize(CArchive& ar) override;
  // One reader per file layout, named after its oldest version; each fills the fields its
  // layout holds and leaves the others as they were.
  void LoadVer2008(CArchive& ar);
  void LoadVer2004(CArchive& ar);
  void LoadVer1366(CArchive& ar);
  void LoadVer1348(CArchive& ar);
  void LoadVer1322(CArchive& ar);
  void LoadVer1320(CArchive& ar);
  void LoadVer1100(CArchive& ar);

  int32_t mode;
  // Read from the layouts 1.322 to 2.007 and stored no more.
  int32_t legacyValue = 0;
  double chordTolerance;
  double harmonyTolerance;
  double onBeatTolerance;
  double arpPeriodTolerance;
  double intervalLimit;
  double gapLimit;
  double restRatio;
  double phraseRatio;
  double lengthTolerance;
  double tempoFactor;
  double fastLimit;
  uint8_t tripleMeterSwitch;
  uint8_t autoGridTime;
  int32_t gridTime;
  // Set by the document for each rule text: chord notes sorted by string instead of key.
  uint8_t sortByGen = 0;
  double constantGap;

 private:
  template <class F>
  void Tolerances(F f) {
    f.All(chordTolerance, harmonyTolerance, onBeatTolerance, arpPeriodTolerance, intervalLimit, gapLimit, restRatio,
          phraseRatio, lengthTolerance);
  }
  void OldGridTime();
};

class CKadelRulPrmAnalysis : public CKadelRulPrm {
 public:
  CKadelRulPrmAnalysis();
  bool BuildSet(int number) override;
  bool BuildSub(int number) override;

  // The subroutines: the onset interval and the rest between two notes against a limit.
  int MakeNoteTimeInterval();
  int MakeRestLength();
  // Grid time and simultaneity.
  int MakeGetGrpTime();
  int MakeIsSameTime();
  int MakeIsHarmony();
  // The top and bottom voices of harmonies and the melody on top.
  int MakeIsHarmoTop();
  int MakeIsHarmoBtm();
  int MakeIsChordTop();
  int MakeThisIsHarmoTop();
  int MakeThisIsHarmoBtm();
  int MakeThisIsHarmoMono(int number, const char* name, const char* prob);
  int MakeThisIsMeloTop();
  void ThisIsHarmo(int number, const char* name, const char* side, const char* own);
  int Make17halfNote1();
  // Interval, gap and rest of each chord head to the next.
  int MakeNoteIntervalChordFirst();
  int MakeNotFastChordFirst();
  int MakeGapLengthChordFirst();
  int MakeRestLengthMulChordFirst();
  int MakeRestLengthChordFirst();
  // The note information the other sets work on, and its way back into the notes.
  int MakeInit_NoteInfo();
  int MakeInitNoteInfoAftFng();
  int MakeInit_global();
  int MakeInit_cc();
  int MakeSet_NoteInfoToWrkEvnt();
  int MakeSet_NoteInfoToTime();
  // Beat positions and syncopations of the chord heads.
  int MakeWhichBeatChordFirst();
  int MakeSecondHalfBeat();
  int MakeNotFirstInBeatChordFirst();
  int MakeNotFirstInSecoHalfBeatChordFirst();
  int MakeOnBeatChordFirst();
  int MakeOffBeatChordFirst();
  int MakeIsNextBeatChordFirst();
  int MakeSyncoOnBeatChordFirst();
  int MakeSyncoBeat();
  int MakeSyncoBeat2();
  // Every note against the next beat and the note before it on its string.
  int MakeSyncoWrk2();
  int MakeIsNextBeatBlk2();
  int MakePreIsStresTick();
  // The grid cells of the chord heads: the place in the bar, then each cell set on the grid and
  // on the half grid.
  int MakeGetTimeInMeasChordFirst();
  int MakeSecondHalfGrpTime();
  int MakeNotFirstInSecoHalfGrpTimeChordFirst();
  int MakeOffGrpTimeChordFirst();
  void WhichCell(int number, const char* name, bool half);
  void NotFirstInCell(int number, const char* name, bool half);
  void NextCell(int number, const char* name, bool half, bool same);
  void SyncoCell(int number, const char* name, bool half);
  void OnCell(int number, const char* name, int which, int notFirst, int synco, int next);
  void OnQuarter(int number, const char* name, int quarter);

 private:
  // The on-beat margin over the grid value `grid`; the half-grid sets double it back.
  void Margin(const char* var, const char* grid, bool half);
  // Sets 34 and 38: the next chord head closer than, or farther than, a limit of grid times.
  void ChordInterval(double limit, const char* compare);
};
