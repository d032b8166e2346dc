/*
 * Holds the current form of the velocity settings: their defaults, their archive record, the spans
 * derived from the amounts, and the dispatch from set numbers to the methods that build the sets.
 * Amounts and switches are the input; UpdateDerivedValues turns them into ranges, ResetDepths puts
 * each depth at its full range, and the ratio methods give depth over range as the scale in force.
 * The ranges must therefore be brought up to date after an amount or switch changes and before a
 * ratio is read. Saving and loading share one field list, so the two cannot drift apart.
 */
#include "kadel/params/KadelRulPrmVelo.h"

#include <algorithm>
#include <cmath>

#include "kadel/params/KadelRulPrm.h"

using zep::kadel::prm::Ratio;
using zep::kadel::prm::Reader;
using zep::kadel::prm::Writer;

// The number pairs are inclusive and cover the case labels of BuildSet: {40, 51} stands for sets
// 40 to 51, {142, 142} for 142 alone. The list {17} matches BuildSub. Keep these in step when a
// set is added.
CKadelRulPrmVelo::CKadelRulPrmVelo()
    : CKadelRulPrm(KadelNumbers({{40, 51}, {59, 63}, {102, 104}, {108, 109}, {123, 124}, {129, 132}, {142, 142},
                                 {154, 154}, {158, 159}, {165, 165}, {172, 172}, {260, 260}, {270, 270}}),
                   {17}) {
  // Fields such as offsetOn have no initializer in the class and get their first value here.
  // Inside a constructor the virtual call reaches this class's own SetDefault, not that of a
  // derived class.
  SetDefault();
}

void CKadelRulPrmVelo::SetDefault() {
  Clear();
  offsetOn = 1;
  offsetAmount = 0;
  strongBeatStressOn = 0;
  strongBeat1Amount = 8;
  strongBeat1Number = 1;
  syncoWhenNextEmpty = 0;
  grpTimeMode = 1;
  notOnlyFirstInBeat = 0;
  strongBeat2Amount = 2;
  strongBeat2Number = 3;
  otherBeatOn = 0;
  otherBeatAmount = -8;
  onOffBeatStressOn = 0;
  onBeatAmount = 16;
  onBeatSyncoWhenNextEmpty = 0;
  offBeatAmount = 0;
  offTickOn = 0;
  offTickAmount = -8;
  shortNoteOn = 1;
  shortNoteAmount = -12;
  shortNoteRatio = 0.47;
  longNoteOn = 1;
  longNoteAmount = 5;
  longNoteRatio = 2.1;
  phraseEndOn = 1;
  phraseEndAmount = -16;
  phraseEndFactor = 1.0;
  phraseEndKeyGap = 17;
  creDimOn = 1;
  creDimLength = 16;
  creDimEnds = -16;
  creDimCenter = 16;
  periodShift = 0;
  creDim2On = 1;
  creDim2Length = 4;
  creDim2Ends = 0;
  creDim2Center = -32;
  bibiriOn = 0;
  bibiriMinVelo = 120;
  bibiriCents = 50;
  veloFilterOn = 1;
  openVelo = 127;
  brightnessRate = 0.25;
  hpfRate = 0.25;
  harmoTopOn = 1;
  harmoTopAmount = 16;
  harmoMeloOn = 1;
  harmoMeloStage2 = 16;
  harmoMeloFactor8 = 0.5;
  harmoMeloStage3 = 8;
  harmoMeloFactor10 = 0.2;
  creAreaOn = 1;
  creAreaStart = -8;
  creAreaEnd = 8;
  harmoBaseOn = 1;
  harmoBaseAmount = 2;
  baseMeloFactor10 = 0.5;
  baseMeloStage2 = 8;
  baseMeloFactor8 = 0.2;
  baseMeloStage1 = 16;
  veloMeanOn = 1;
  normVeloOn = 1;
  normMode = 0;
  normMax = 127;
  normMin = 1;
  randomOn = 1;
  randomRate = 10;
  measureStressOn = 1;
  patternFirst = 1;
  patternEnd = 4;
  patternSyncoWhenNextEmpty = 0;
  patternNotOnlyFirst = 0;
  // Twelve amounts are stored, but with patternFirst 1 and patternEnd 4 only the first four (8, 0,
  // 4, 0) count towards the stress range.
  const int16_t pattern[12] = {8, 0, 4, 0, 8, 16, 4, 16, 0, 0, 0, 0};
  std::copy(pattern, pattern + 12, patternAmounts);
  patternOtherAmount = -8;
  // Without m_beat the plain values are set, but the offered flags, ranges and depths are left as
  // they were. The order below matters: ResetDepths copies the ranges that UpdateDerivedValues has
  // just computed.
  if (!m_beat) return;
  UpdateOffered();
  UpdateDerivedValues();
  ResetDepths();
}

// The order of these calls is the file format, for Writer and Reader alike, so moving, adding or
// removing a field makes existing files unreadable unless a new layout goes with it. The long note
// fields stand after veloMeanOn, away from the short note ones, for that reason. Depths are
// stored; ranges are not, since they follow from the amounts.
template <class F>
void CKadelRulPrmVelo::Record(F f) {
  f.All(stressOffered, creDimOffered, creDim2Offered, creAreaOffered, harmoTopOffered, harmoMeloOffered,
        harmoBaseOffered, harmonyOffered);
  f.All(offsetOn, offsetAmount);
  f.All(strongBeatStressOn, strongBeat1Amount, strongBeat1Number, syncoWhenNextEmpty, grpTimeMode, notOnlyFirstInBeat,
        strongBeat2Amount, strongBeat2Number, otherBeatOn, otherBeatAmount);
  f.All(onOffBeatStressOn, onOffBeatValue, onBeatAmount, onBeatSyncoWhenNextEmpty, offBeatAmount, offTickOn,
        offTickValue, offTickAmount);
  f.All(shortNoteOn, shortNoteAmount, shortNoteRatio);
  f.All(phraseEndOn, phraseEndAmount, phraseEndFactor, phraseEndKeyGap);
  f.All(creDimOn, creDimLength, creDimEnds, creDimCenter, periodShift);
  f.All(creDim2On, creDim2Length, creDim2Ends, creDim2Center);
  f.All(bibiriOn, bibiriMinVelo, bibiriCents);
  f.All(veloFilterOn, openVelo, brightnessRate, hpfRate);
  f.All(harmoTopOn, harmoTopAmount);
  f.All(harmoMeloOn, harmoMeloStage2, harmoMeloFactor8, harmoMeloStage3, harmoMeloFactor10);
  f.All(creAreaOn, creAreaStart, creAreaEnd);
  f.All(harmoBaseOn, harmoBaseAmount, baseMeloFactor10, baseMeloStage2, baseMeloFactor8, baseMeloStage1);
  f(veloMeanOn);
  f.All(longNoteOn, longNoteAmount, longNoteRatio);
  f.All(normVeloOn, normMode, normMax, normMin);
  f.All(randomOn, randomRate);
  f.All(measureStressOn, patternFirst, patternEnd, patternSyncoWhenNextEmpty, patternNotOnlyFirst, patternAmounts,
        patternOtherAmount);
  f.All(stressDepth, harmonyDepth, creDimDepth, creDim2Depth);
  f.All(stressPageOn, harmonyPageOn, creDimPageOn, creDim2PageOn, creAreaPageOn);
}

// Does nothing on a loading archive; reading goes through the LoadVer method for the file's
// layout.
void CKadelRulPrmVelo::Serialize(CArchive& ar) {
  if (ar.IsStoring()) Record(Writer{ar});
}

void CKadelRulPrmVelo::LoadVer2089(CArchive& ar) {
  if (ar.IsLoading()) Record(Reader{ar});
}

void CKadelRulPrmVelo::UpdateOffered() {
  UpdateStressOffered();
  UpdateHarmonyOffered();
  UpdateCreOffered();
}

int16_t CKadelRulPrmVelo::GetBeatStress(int beat) const {
  const double r = stressRange != 0.0 ? stressDepth / stressRange : 0.0;
  // Drops the fraction towards zero (-2.5 gives -2) and limits the result to the int16_t range
  // before the cast, because casting a double outside that range is undefined. Infinity and NaN
  // give 0.
  auto cut = [](double v) {
    return static_cast<int16_t>(std::isfinite(v) ? std::clamp(std::trunc(v), -32768.0, 32767.0) : 0.0);
  };
  // The measure pattern takes precedence over the strong beats. With the default amounts the range
  // is 16, so a depth of 8 gives r = 0.5 and beat 0 shows 0.5 * 8 = 4.
  if (measureStressOn) return beat >= 0 && beat < 4 ? cut(r * patternAmounts[beat]) : int16_t{0};
  if (!strongBeatStressOn) return 0;
  if (strongBeat1Number == beat + 1) return cut(r * strongBeat1Number);
  if (strongBeat2Number == beat + 1) return cut(r * strongBeat2Number);
  return 0;
}

// Joins the switches bitwise, so the flag is nonzero as soon as one of the three stresses is on.
void CKadelRulPrmVelo::UpdateStressOffered() { stressOffered = measureStressOn | onOffBeatStressOn | strongBeatStressOn; }

void CKadelRulPrmVelo::UpdateHarmonyOffered() {
  harmoBaseOffered = harmoBaseOn;
  harmoMeloOffered = harmoMeloOn;
  harmoTopOffered = harmoTopOn;
  harmonyOffered = harmoBaseOn | harmoMeloOn | harmoTopOn;
}

void CKadelRulPrmVelo::UpdateCreOffered() {
  creDimOffered = creDimOn;
  creDim2Offered = creDim2On;
  creAreaOffered = creAreaOn;
}

void CKadelRulPrmVelo::CalcStressRange() {
  // Both ends start at 0, so the span always includes 0: amounts of 5 and 8 give 8, not 3. The
  // defaults, with only the measure pattern on, give 8 - (-8) = 16. Sections that are off add
  // nothing, and with all off the range is 0.
  double hi = 0.0, lo = 0.0;
  auto take = [&](double v) {
    hi = std::max(hi, v);
    lo = std::min(lo, v);
  };
  if (strongBeatStressOn) {
    take(strongBeat1Amount);
    take(strongBeat2Amount);
    take(otherBeatAmount);
  }
  if (onOffBeatStressOn) {
    take(onBeatAmount);
    take(offBeatAmount);
    take(offTickAmount);
  }
  if (measureStressOn) {
    take(patternOtherAmount);
    // Positions count from 1 and both limits are inclusive, hence the k - 1 for the array. Looping
    // over 1 to 12 keeps the index inside the array even if the stored limits lie outside it.
    for (int k = 1; k <= 12; ++k)
      if (patternFirst <= k && k <= patternEnd) take(patternAmounts[k - 1]);
  }
  stressRange = hi - lo;
}

void CKadelRulPrmVelo::UpdateDerivedValues() {
  CalcStressRange();
  if (harmoMeloOn) {
    const double stages[] = {0.0, static_cast<double>(baseMeloStage1), static_cast<double>(baseMeloStage2),
                             static_cast<double>(harmoMeloStage2), static_cast<double>(harmoMeloStage3)};
    const double hi = *std::max_element(stages, stages + 5), lo = *std::min_element(stages, stages + 5);
    // The range takes the sign of the side that reaches further from 0: stages between 0 and 16
    // give 16, while 4 and -10 give -14. On a tie it is positive.
    harmonyRange = hi >= -lo ? hi - lo : lo - hi;
  } else {
    harmonyRange = 0.0;
  }
  // These ranges are signed, centre minus ends. The defaults give 16 - (-16) = 32 for the first
  // shape and -32 - 0 = -32 for the second.
  creDimRange = creDimOn ? static_cast<double>(creDimCenter - creDimEnds) : 0.0;
  creDim2Range = creDim2On ? static_cast<double>(creDim2Center - creDim2Ends) : 0.0;
}

// Sets each ratio to 1 where the range is not 0. Call it after UpdateDerivedValues, or the depths
// take outdated ranges.
void CKadelRulPrmVelo::ResetDepths() {
  stressDepth = stressRange;
  harmonyDepth = harmonyRange;
  creDimDepth = creDimRange;
  creDim2Depth = creDim2Range;
}

double CKadelRulPrmVelo::StressRatio() const { return Ratio(stressDepth, stressRange); }
double CKadelRulPrmVelo::HarmonyRatio() const { return Ratio(harmonyDepth, harmonyRange); }
double CKadelRulPrmVelo::CreDimRatio() const { return Ratio(creDimDepth, creDimRange); }
// Depth and range carry the same sign after a reset, so a negative range still gives a positive
// ratio: -16 over -32 is 0.5.
double CKadelRulPrmVelo::CreDim2Ratio() const { return Ratio(creDim2Depth, creDim2Range); }

// True means the number belongs to this class and its set was built; the int that the Make method
// returns is not passed on. Other numbers go to the base class.
bool CKadelRulPrmVelo::BuildSet(int number) {
  switch (number) {
    case 102: MakeOffsetVelo(); return true;
    case 270: MakeVeloFilter(); return true;
    case 123: MakeCreDim(); return true;
    case 103: MakeVeloShortNote(); return true;
    case 154: MakeSet154(); return true;
    case 51: MakeSet51(); return true;
    case 50: MakeSet50(); return true;
    case 124: MakeCreDim2(); return true;
    case 260: MakeBibiri(); return true;
    case 132: MakeSet132(); return true;
    case 45: MakeSet45(); return true;
    case 104: MakeVeloPhraseEndChordFirst(); return true;
    case 172: MakeVeloPhraseEndNotFirst(); return true;
    case 130: MakeVeloHarmoTop(); return true;
    case 131: MakeSet131(); return true;
    case 142: MakeSet142(); return true;
    case 158: MakeSet158(); return true;
    case 165: MakeSet165(); return true;
    case 159: MakeSet159(); return true;
    case 40: MakeStresBeat1(); return true;
    case 41: MakeStresBeat2(); return true;
    case 42: MakeOffStresBeat(); return true;
    case 43: MakeStresOnBeat(); return true;
    case 44: MakeOffStresTick(); return true;
    case 46: MakeOnStresKadel(); return true;
    case 47: MakeNone(); return true;
    case 48: MakeSyncoStresBeatChordFirst(); return true;
    case 49: MakeStresOffBeat(); return true;
    case 108: MakeSet108(); return true;
    case 109: MakeSet109(); return true;
    case 129: MakeSet129(); return true;
    case 60: MakeSet60(); return true;
    case 61: MakeSet61(); return true;
    case 62: MakeSet62(); return true;
    case 63: MakeSet63(); return true;
    case 59: MakeSet59(); return true;
    default: return CKadelRulPrm::BuildSet(number);
  }
}

bool CKadelRulPrmVelo::BuildSub(int number) {
  if (number != 17) return CKadelRulPrm::BuildSub(number);
  MakeSub17();
  return true;
}

// The top note of the next chord after the given note's own, and whether there is one.
int CKadelRulPrmVelo::MakeSub17() {
  Begin(17, "NextNoteTop");
  // The steps are linked by variable names inside the text: func1 fills _evnt3, which func3 reads,
  // and func6 fills _evnt2, which func7 tests and out1 returns. The array is cleared before it is
  // filled, and sorted before entry 0 is taken.
  Lines({"#sub:17", "#name:NextNoteTop", "; the highest note of the next chord", "#in1:_evnt1", "#in2:_val1",
         "#func1:CKadelSrchWrkNonChord( _evnt1, _val1, &_evnt3)", "#func2:CKadelSrchClrAllArrayEvnt()",
         "#func3:CKadelSrchPutArrayEvntNumWrkNext( _evnt3, 10, &_val3)",
         "#func4:CKadelSrchRmvArrayEvntTimeCmp( _val1, &_val4)", "#func5:CKadelSrchSortArrayEvntType( 1, &_val5)",
         "#func6:CKadelSrchGetArrayEvnt( 0, &_evnt2)", "#func7:CKadelSrchIsEvnt( _evnt2, &_val2)", "#out1:_evnt2",
         "#out2:_val2"});
  return 1;
}
