// The velocity and stress values of the window's velocity controls: metric stress (strong
// beats, on- and off-beats, a stress pattern over a measure's positions), short and long notes,
// phrase ends, two crescendo shapes and a crescendo area, the balance of a harmony, the buzz
// note, the velocity filter, normalisation, the mean and a random change. Amounts of a section
// with a depth slider are scaled by the depth over the span of the section's amounts.
#pragma once

#include "kadel/params/KadelRulPrmBase.h"

class CKadelRulPrmVelo : public CKadelRulPrm {
 public:
  CKadelRulPrmVelo();

  void SetDefault() override;
  void Serialize(CArchive& ar) override;
  bool BuildSet(int number) override;
  bool BuildSub(int number) override;
  // The current layout (files 2.089 on).
  void LoadVer2089(CArchive& ar);
  // The layouts of older files, each named after its oldest version; each reader then runs the
  // steps that bring its values to the current form.
  void LoadVer2084(CArchive& ar);
  void LoadVer2083(CArchive& ar);
  void LoadVer2052(CArchive& ar);
  void LoadVer2049(CArchive& ar);
  void LoadVer2048(CArchive& ar);
  void LoadVer2034(CArchive& ar);
  void LoadVer2029(CArchive& ar);
  void LoadVer2022(CArchive& ar);
  void LoadVer2021(CArchive& ar);
  void LoadVer2020(CArchive& ar);
  void LoadVer2019(CArchive& ar);
  void LoadVer2011(CArchive& ar);
  void LoadVer2010(CArchive& ar);
  void LoadVer2005(CArchive& ar);
  void LoadVer1378(CArchive& ar);
  void LoadVer1372(CArchive& ar);
  void LoadVer1363(CArchive& ar);
  void LoadVer1362(CArchive& ar);
  void LoadVer1320(CArchive& ar);
  void LoadVer1318(CArchive& ar);
  void LoadVer1313(CArchive& ar);
  void LoadVer1295(CArchive& ar);
  void LoadVer1290(CArchive& ar);
  void LoadVer1289(CArchive& ar);
  void LoadVer1288(CArchive& ar);
  void LoadVer1285(CArchive& ar);
  void LoadVer1278(CArchive& ar);
  void LoadVer1223(CArchive& ar);
  void LoadVer1215(CArchive& ar);
  void LoadVer1200(CArchive& ar);
  void LoadVer1102(CArchive& ar);
  void LoadVer1101(CArchive& ar);
  void LoadVer1100(CArchive& ar);
  // The conversion steps, each named after the oldest layout whose reader enters the chain there;
  // each calls the next newer one.
  void ConvVer1200();
  void ConvVer1215();
  void ConvVer1223();
  void ConvVer1278();
  void ConvVer1285();
  void ConvVer1288();
  void ConvVer1289();
  void ConvVer1290();
  void ConvVer1295();
  void ConvVer1313();
  void ConvVer1318();
  void ConvVer1362();
  void ConvVer1372();
  void ConvVer1378();
  void ConvVer2005();
  void ConvVer2010();
  void ConvVer2011();
  void ConvVer2019();
  void ConvVer2020();
  void ConvVer2021();
  void ConvVer2022();
  void ConvVer2029();
  void ConvVer2034();
  void ConvVer2048();
  void ConvVer2049();
  void ConvVer2052();
  void ConvVer2083();
  void ConvVer2084();

  void UpdateOffered();
  void UpdateStressOffered();
  // The level the window's stress bars show for beat 0 to 3: the stress depth over its range
  // times the beat's weight of the measure pattern, or, without it, times the strong beat whose
  // number is the beat's; 0 for other beats and with both off.
  int16_t GetBeatStress(int beat) const;
  void UpdateHarmonyOffered();
  void UpdateCreOffered();
  void UpdateDerivedValues();
  void CalcStressRange();
  void ResetDepths();
  // The depth-over-span ratios, 0 for a span of 0.
  double StressRatio() const;
  double HarmonyRatio() const;
  double CreDimRatio() const;
  double CreDim2Ratio() const;

  // Short and long notes, the random change and the velocity of joined notes.
  int MakeVeloShortNote();
  int MakeVeloPhraseEndChordFirst();
  int MakeVeloPhraseEndNotFirst();
  int MakeVeloHarmoTop();
  // The harmony's balance: inner and lowest notes in short notes, the lowest note, the run of
  // lowest notes, and the notes the others left.
  int MakeSet131();
  int MakeSet142();
  int MakeSet158();
  int MakeSet165();
  int MakeSet159();
  // The beat group's chord tolerance factor (its default without the link).
  double ChordJudgeRate() const;
  int MakeStresBeat1();
  int MakeStresBeat2();
  int MakeOffStresBeat();
  int MakeStresOnBeat();
  int MakeOffStresTick();
  int MakeStresOffBeat();
  int MakeOnStresKadel();
  int MakeSyncoStresBeatChordFirst();
  int MakeNone();
  int MakeSet108();
  int MakeSet109();
  int MakeSet129();
  int MakeSet60();
  int MakeSet61();
  int MakeSet62();
  int MakeSet63();
  int MakeSet59();
  // The stress sets' shared texts and their change, scaled by the stress page.
  int Stressed(int16_t amount) const;
  void StrongBeat(int number, const char* name, int16_t beat, int16_t amount);
  void OtherNotes(int number, const char* name, int bit, int16_t amount);
  void OnOffBeat(int number, const char* name, int16_t amount);
  int MakeSet154();
  int MakeSub17();
  int MakeSet51();
  int MakeSet50();
  // The two crescendo shapes and the buzz note.
  int MakeCreDim();
  int MakeCreDim2();
  int MakeBibiri();
  // A filter change on notes below the open velocity.
  int MakeVeloFilter();
  // Every velocity raised by the offset.
  int MakeOffsetVelo();
  // The largest and smallest velocity of the work data, then every velocity into the range.
  int MakeSet132();
  int MakeSet45();

  // Offered flags: which controls and tabs the window lists.
  int32_t stressOffered = 0;
  int32_t onOffBeatOffered = 0;
  int32_t creDimOffered = 0, creDim2Offered = 0, creAreaOffered = 0;
  int32_t harmonyOffered = 0;
  int32_t harmoTopOffered = 0, harmoMeloOffered = 0, harmoBaseOffered = 0;
  // Spans of the amounts that each depth scales.
  double stressRange = 0.0;
  double harmoTopRange = 0.0, harmoBaseRange = 0.0;
  double harmonyRange = 0.0;
  double creDimRange = 0.0, creDim2Range = 0.0;
  // The user's section switches; kept by SetDefault.
  int32_t stressPageOn = 0, harmonyPageOn = 0, creDimPageOn = 0, creDim2PageOn = 0, creAreaPageOn = 0;
  double stressDepth = 0.0;
  double harmoTopDepth = 0.0, harmoBaseDepth = 0.0;
  double harmonyDepth = 0.0, creDimDepth = 0.0, creDim2Depth = 0.0;

  int32_t offsetOn;
  int16_t offsetAmount;
  int32_t strongBeatStressOn;
  int16_t strongBeat1Amount;
  int16_t strongBeat1Number;
  int8_t syncoWhenNextEmpty;
  int8_t grpTimeMode;
  int8_t notOnlyFirstInBeat;
  int32_t strongBeat2On = 0;
  int16_t strongBeat2Amount;
  int16_t strongBeat2Number;
  int32_t otherBeatOn;
  int16_t otherBeatAmount;
  int32_t onOffBeatStressOn;
  int32_t onOffBeatValue = 0;
  int16_t onBeatAmount;
  int8_t onBeatSyncoWhenNextEmpty;
  int16_t offBeatAmount;
  int32_t offTickOn;
  int32_t offTickValue = 0;
  int16_t offTickAmount;
  int32_t shortNoteOn;
  int32_t shortNoteTicks = 0;
  int16_t shortNoteAmount;
  double shortNoteRatio;
  int32_t longNoteOn;
  int16_t longNoteAmount;
  double longNoteRatio;
  int32_t phraseEndOn;
  int32_t phraseEndValue = 0;
  int16_t phraseEndAmount;
  double phraseEndFactor;
  int8_t phraseEndKeyGap;
  int32_t creDimOn;
  int32_t creDimLength;
  int8_t creDimEnds;
  int8_t creDimCenter;
  double creOldValue = 0.0;
  int32_t periodShift;
  int32_t creDim2On;
  int32_t creDim2Length;
  int8_t creDim2Ends;
  int8_t creDim2Center;
  int32_t bibiriOn;
  int8_t bibiriMinVelo;
  int16_t bibiriCents;
  int32_t veloFilterOn;
  int8_t openVelo;
  int16_t filterDivisor = 0;
  int16_t oldRandomRate = 0;
  int16_t hpfAmount = 0;
  double brightnessRate;
  double hpfRate;
  int32_t harmoTopOn;
  int8_t harmoTopAmount;
  int32_t harmoMeloOn;
  int8_t harmoMeloStage2;
  double harmoMeloFactor8;
  int8_t harmoMeloStage3;
  double harmoMeloFactor10;
  int32_t creAreaOn;
  int8_t creAreaStart;
  int8_t creAreaEnd;
  int32_t harmoBaseOn;
  int8_t harmoBaseAmount;
  double baseMeloFactor10;
  int8_t baseMeloStage2;
  double baseMeloFactor8;
  int8_t baseMeloStage1;
  int32_t veloMeanOn;
  int32_t normVeloOn;
  int8_t normMode;
  int16_t normMax;
  int16_t normMin;
  int32_t randomOn;
  int8_t randomRate;
  int32_t measureStressOn;
  int8_t patternFirst;
  int8_t patternEnd;
  int8_t patternSyncoWhenNextEmpty;
  int8_t patternNotOnlyFirst;
  int16_t patternAmounts[12];
  int16_t patternOtherAmount;

 private:
  template <class F>
  void Record(F f);
  // Reads a layout given by its differences from the current one (see the reader file).
  void ReadLayout(CArchive& ar, const struct CKadelRulPrmVeloLayout& layout);
  void CreDimSet(int number, const char* name, int8_t ends, int8_t center, int32_t length, double ratio);
  void LoadEntries(CArchive& ar, int droppedAfterOffset, bool droppedAtEnd, bool beatNumbers);
};
