// The string bend ("choking") and slide values of the window's pages Choking, Choking Jump,
// Choking Long and Slide, grouped in families with an on switch and most with a mode (0 bend,
// 1 slide). From them the group derives fifteen reference values that the page sliders stand
// for; a value fed into a rule text is scaled by its slider over its reference.
#pragma once

#include <initializer_list>
#include <utility>

#include "kadel/params/KadelRulPrmBase.h"

class CKadelRulPrmVibrato;

class CKadelRulPrmChoking : public CKadelRulPrm {
 public:
  static constexpr int kPages = 15;
  enum { kChokingPageActive = 0, kJumpPageActive = 11, kLongPageActive = 13, kSlidePageActive = 14 };

  CKadelRulPrmChoking();

  void SetDefault() override;
  void Serialize(CArchive& ar) override;
  bool BuildSet(int number) override;
  // The current layout (files 2.046 on); it neither resets nor recomputes.
  void LoadVer2046(CArchive& ar);

  void UpdatePageFlags();
  void UpdateDerivedValues();
  void CopyReferences();
  // Scale ratio k: the page setting over its reference, 0 for a reference of 0.
  double Scale(int k) const;

  // The family switches: each resets the page settings to the references.
  void SetSameLongOn(int on);
  void SetJumpOn(int on);
  void SetOctUpOn(int on);
  void SetFourthUpOn(int on);
  void SetLongOn(int on);
  void SetSameSameOn(int on);
  void SetDoubleSlideOn(int on);
  void SetStartSlideOn(int on);
  void SetStartBendOn(int on);

  void SetVibrato(const CKadelRulPrmVibrato* vibrato) { vibratoGroup = vibrato; }

  // Builders, one per rule set.
  int MakeChoSameLong();
  int MakeSlideSameLong();
  int MakeChoSameUp();
  int MakeSlideSameUp();
  int MakeChoDnDn();
  int MakeSlideDnDn();
  int MakeChoUpUp();
  int MakeSlideUpUp();
  int MakeChoStart();
  int MakeChoking_up1();
  int MakeChoking_up2();
  int MakePreIsChokingLick3();
  int MakeDoubleSlide();
  int MakeChoQtr();
  int MakeStartSlide();
  int MakeChoLong();
  int MakeSlideLong();
  int MakeChoSameSame();
  int MakeSlideSameSame();
  int MakeChoOctUp();
  int MakeSlideOctUp();
  int MakeCho4Up();
  int MakeSlide4Up();
  int MakeChoSameRest();
  int MakeSlideSameRest();
  int MakeChoUpSame();
  int MakeSlideUpSame();
  int MakeChoUpUpDn();
  int MakeSlideUpUpDn();
  int MakeChoSameDn();
  int MakeChoDown();
  int MakeSlideSameDn();
  int MakeSlideDown();

  const CKadelRulPrmVibrato* vibratoGroup = nullptr;
  int32_t flagWords[16];
  double pageReference[kPages];
  double pageSetting[kPages];
  int32_t sameLongOn;
  int32_t sameLongStartCents;
  int16_t sameLongEndCents;
  int16_t sameLongMode;
  int16_t sameLongVeloAdd;
  double sameLongMinLength;
  double sameLongBendEnd;
  double sameLongBendStart;
  int16_t sameLongSlideEndCents;
  double sameLongSlideEnd;
  double sameLongSlideStart;
  int32_t jumpOn;
  int32_t sameUpOn;
  int32_t jumpStartCents;
  int16_t jumpCurve;
  int16_t jumpMode;
  double lickEnd;
  double gtrBendStart;
  double gtrBendEnd;
  double lickStart;
  int16_t jumpSlideCurve;
  double slideLickEnd;
  double slideLickStart;
  double gtrSlideStart;
  double gtrSlideEnd;
  int32_t dnDnOn;
  int32_t upUpOn;
  int32_t spareJumpOn;
  int32_t upUpDnOn;
  int32_t sameDnOn;
  int32_t downOn;
  int16_t gtrBendCurve;
  int16_t jumpTargetCents;
  int16_t pitchJitter;
  int16_t gtrSlideUpCurve;
  int16_t gtrSlideDownCurve;
  int32_t sameRestOn;
  int32_t upSameOn;
  int32_t octUpOn;
  int32_t octUpStartCents;
  int16_t octUpCurve;
  int16_t octUpMode;
  int16_t octUpVeloAdd;
  double octUpLickEnd;
  double octUpIntervalLimit;
  double octUpLickStart;
  int16_t octUpSlideCurve;
  double octUpSlideEnd;
  double octUpSlideStart;
  int32_t fourthUpOn;
  int32_t fourthUpStartCents;
  int16_t fourthUpCurve;
  int16_t fourthUpMode;
  int16_t fourthUpVeloAdd;
  double fourthUpLickEnd;
  double fourthUpMinLength;
  double fourthUpIntervalLimit;
  double fourthUpLickStart;
  int16_t fourthUpSlideCurve;
  double fourthUpSlideEnd;
  double fourthUpSlideStart;
  int32_t longOn;
  int32_t longStartCents;
  int16_t longCurve;
  int16_t longMode;
  int16_t longVeloAdd;
  double longMinLength;
  double longLickEnd;
  double longLickStart;
  int16_t longSlideCurve;
  double longSlideEnd;
  double longSlideStart;
  int32_t sameSameOn;
  int32_t sameSameStartCents;
  int16_t sameSameCurve;
  int16_t sameSameMode;
  double sameSameLickEnd;
  double sameSameLickStart;
  int16_t sameSameSlideCurve;
  double sameSameSlideEnd;
  double sameSameSlideStart;
  int32_t quarterOn;
  int16_t quarterCurve;
  int16_t quarterCents;
  int16_t quarterJitter;
  double quarterBendTime;
  double quarterSpare;
  int32_t doubleSlideOn;
  int16_t doubleSlideKeyRange;
  int16_t doubleSlideUpCurve;
  int16_t doubleSlideVeloAdd;
  double doubleSlideTime;
  double doubleSlideDelay;
  int16_t doubleSlideDownCurve;
  int32_t startSlideOn;
  int32_t startSlideStartCents;
  int16_t startSlideCurve;
  int16_t startSlideVeloAdd;
  double startSlideTime;
  double startSlideDelay;
  double startSlideMinLength;
  int32_t startBendOn;
  int32_t startBendStartCents;
  int16_t startBendCurve;
  int16_t startBendVeloAdd;
  double startBendTime;
  double startBendDelay;
  double startBendMinLength;

  // Filled only by the readers of old layouts; read by sets 10 and 37.
  int32_t spareMinInterval = 0;
  double sameDnProbability = 0.0;

  // The readers of older layouts (files 1.100 to 2.045), each named after its oldest version,
  // and of the second part that files up to 2.021 keep after the vibrato group; each then runs
  // its follow-up step.
  void LoadVer2032(CArchive& ar);
  void LoadVer2030(CArchive& ar);
  void LoadVer2022(CArchive& ar);
  void LoadVer2020(CArchive& ar);
  void LoadVer2009(CArchive& ar);
  void LoadVer1349(CArchive& ar);
  void LoadVer1348(CArchive& ar);
  void LoadVer1346(CArchive& ar);
  void LoadVer1341(CArchive& ar);
  void LoadVer1329(CArchive& ar);
  void LoadVer1320(CArchive& ar);
  void LoadVer1284(CArchive& ar);
  void LoadVer1283(CArchive& ar);
  void LoadVer1266(CArchive& ar);
  void LoadVer1241(CArchive& ar);
  void LoadVer1237(CArchive& ar);
  void LoadVer1212(CArchive& ar);
  void LoadVer1207(CArchive& ar);
  void LoadVer1200(CArchive& ar);
  void LoadVer1102(CArchive& ar);
  void LoadVer1100(CArchive& ar);
  void LoadPart2Ver2020(CArchive& ar);
  void LoadPart2Ver1350(CArchive& ar);
  void LoadPart2Ver1320(CArchive& ar);
  void LoadPart2Ver1237(CArchive& ar);
  void LoadPart2Ver1236(CArchive& ar);
  void LoadPart2Ver1209(CArchive& ar);
  void LoadPart2Ver1200(CArchive& ar);
  void LoadPart2Ver1100(CArchive& ar);
  // The follow-up steps: each fills or converts what its layout lacks, then runs the next.
  void FinishVer2032();
  void FinishVer2030();
  void FinishVer2022();
  void FinishVer2020();
  void FinishVer2009();
  void FinishVer1349();
  void FinishVer1348();
  void FinishVer1346();
  void FinishVer1341();
  void FinishVer1329();
  void FinishVer1284();
  void FinishVer1283();
  void FinishVer1266();
  void FinishVer1241();
  void FinishVer1237();
  void FinishVer1212();
  void FinishVer1207();
  void FinishVer1200();
  void FinishVer1102();
  void FinishVer1100();
  void FinishPart2Ver2020();
  void FinishPart2Ver1350();
  void FinishPart2Ver1237();
  void FinishPart2Ver1236();
  void FinishPart2Ver1100();

  // Values of old layouts that the follow-up steps turn into the current ones (ticks at 480 to
  // the quarter where the current values are time ratios).
  int32_t sameLongOld3 = 0, sameLongOld4 = 0;
  int32_t sameUpLickEndTicks;
  double oldFastLimit = 0.0;
  int32_t dnDnFastTicks = 0, dnDnBendStartTicks = 0, dnDnBendEndTicks, dnDnLickEndTicks;
  int16_t dnDnBendCurve, dnDnCurve;
  int32_t upUpFastTicks = 0, upUpBendStartTicks = 0, upUpBendEndTicks;
  int16_t upUpBendCurve;
  int32_t spareBendEndTicks;
  int16_t spareBendCurve;
  int32_t upUpDnBendStartTicks = 0, upUpDnBendEndTicks;
  int16_t upUpDnBendCurve;
  int32_t sameDnLickEndTicks;
  int16_t sameDnCurve;
  int32_t downBendStartTicks = 0, downBendEndTicks;
  int32_t sameRestLickEndTicks, sameRestStartCents;
  int16_t sameRestCurve;
  int32_t upSameLickEndTicks, upSameStartCents;
  int16_t upSameCurve;
  int32_t octUpIntervalTicks = 0, octUpLickEndTicks = 0;
  int32_t fourthUpIntervalTicks = 0, fourthUpMinLengthTicks = 0, fourthUpLickEndTicks = 0;
  int32_t longMinLengthTicks = 0, longLickEndTicks = 0, sameSameLickEndTicks = 0;
  int32_t doubleSlideTimeTicks = 0, doubleSlideDelayTicks = 0, startSlideTimeTicks = 0, startSlideMinLengthTicks = 0;

 private:
  template <class F>
  void Record(F f);
  // The main part of layouts 1 (2.032) to 10 (1.329), and of the old form 11 (1.320) to 21.
  void ReadRecent(CArchive& ar, int layout);
  void ReadOld(CArchive& ar, int layout);
  // The second part: 0 (2.020), 1 (1.350), 2 (1.320), 3 (1.237), 4 (1.236), 5 (1.209),
  // 6 (1.200), 7 (1.100).
  void ReadPart2(CArchive& ar, int layout);
  // Shared texts: the same-key sets in their bend or slide form, and the blocks many sets end
  // with.
  void SameLong(bool slide);
  void SameUp(bool slide);
  void StepDown(bool slide);
  void UpUp(bool slide);
  void Release(int number);
  void UpUpDown(bool slide);
  void Repeat(int number);
  void Jump(int number);
  void LongOrSame(int number);
  void StartBendSlide(bool slide);
  void PlainBendLine(const char* arguments, int curve);
  void ExvRead(int& func, int& val, int product, std::initializer_list<std::pair<const char*, int>> bits);
  // The velocity change with the numbers of the values it uses.
  void VeloAdd(int add, int bit = 5, int factor = 12, int velo = 11, int result = 10);
  // Values `found` and `show`, expression `exp`, event `evnt` and search `func` are the block's own.
  void Debug(int number, const char* name, int found = 53, int show = 55, int exp = 4, int evnt = 3, int func = 37);
  void Switch(int32_t& which, int on);
  bool LickOn(int mode) const;
  bool TwoNoteOn(int mode) const;
  bool PatternOn() const;
};
