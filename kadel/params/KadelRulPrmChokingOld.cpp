// The choking group's records of older parameter files (1.100 to 2.045) and the follow-up steps
// that convert them: tick values of the old layouts become time ratios, and what a layout lacks
// is filled in.
#include <cstdint>

#include "kadel/params/KadelRulPrm.h"

using zep::kadel::prm::Reader;

namespace {

// Ticks at 480 to the quarter as a time ratio.
double Quarters(int32_t ticks) { return static_cast<uint32_t>(ticks) / 480.0; }

}  // namespace

// Layouts 1 (2.032-2.045) to 10 (1.329-1.340): the current layout with what each later change
// added taken out again.
void CKadelRulPrmChoking::ReadRecent(CArchive& ar, int layout) {
  // The archive is read strictly in sequence, so the order of the calls below is the file layout
  // itself: a read that is moved or left out shifts what follows it. Lower layout numbers are
  // newer files. Layout 1 lacks just the two down curves, while layout 10 still stores ticks.
  const Reader r{ar};
  int32_t dropped = 0;
  // For the layouts 1 to 10 passed in here, slides holds for 1 alone, startValues for 1 to 6 and
  // ticks for 10 alone. A false condition consumes nothing from the archive and leaves the field
  // untouched.
  const bool slides = layout < 2, startValues = layout < 7, ticks = layout >= 10;
  if (layout < 5) {
    // Words 9 and 10 lie behind 11 to 13 in the file, so the index list does not ascend. The
    // meaning of the indexes is the one FinishVer2009 spells out when it fills the same words. For
    // layout 4, words 14 and 15 are read by ReadPart2 as its layout 0.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 9, 10}) r(flagWords[i]);
    if (layout < 4) r.All(flagWords[14], flagWords[15]);
  }
  r(sameLongOn);
  if (ticks) r.All(dropped, dropped);
  r.All(sameLongStartCents, sameLongEndCents, sameLongMode, sameLongVeloAdd);
  if (ticks)
    r.All(sameLongOld3, sameLongOld4);
  else
    r.All(sameLongMinLength, sameLongBendEnd);
  if (startValues) r(sameLongBendStart);
  if (slides) r.All(sameLongSlideEndCents, sameLongSlideEnd, sameLongSlideStart);
  r.All(jumpOn, sameUpOn, jumpStartCents, jumpCurve, jumpMode, lickEnd, gtrBendStart, gtrBendEnd);
  if (layout >= 8) r(oldFastLimit);
  if (startValues) r(lickStart);
  if (slides) r.All(jumpSlideCurve, slideLickEnd, slideLickStart, gtrSlideStart, gtrSlideEnd);
  r.All(dnDnOn, upUpOn, spareJumpOn);
  if (!ticks) r(upUpDnOn);
  if (layout < 9) r(sameDnOn);
  r(downOn);
  if (slides) r(gtrBendCurve);
  r.All(jumpTargetCents, pitchJitter);
  if (slides) r(gtrSlideUpCurve);
  if (layout < 1) r(gtrSlideDownCurve);
  r.All(sameRestOn, upSameOn);
  if (ticks) {
    // Both this block and the next read into fourthUpMinLengthTicks, and the later read wins.
    // longMinLengthTicks is not in the long block but further down, among the sameSame values.
    r.All(octUpOn, octUpIntervalTicks, dropped, fourthUpMinLengthTicks, octUpLickEndTicks, octUpStartCents, octUpCurve,
          octUpMode, octUpVeloAdd);
    r.All(fourthUpOn, fourthUpIntervalTicks, dropped, fourthUpMinLengthTicks, fourthUpLickEndTicks, fourthUpStartCents,
          fourthUpCurve, fourthUpMode, fourthUpVeloAdd);
    r.All(longOn, longLickEndTicks, longStartCents, longCurve, longMode, longVeloAdd);
    r.All(sameSameOn, longMinLengthTicks, sameSameStartCents, sameSameCurve, sameSameMode);
  } else {
    r.All(octUpOn, octUpStartCents, octUpCurve, octUpMode, octUpVeloAdd, octUpLickEnd, octUpIntervalLimit);
    if (startValues) r(octUpLickStart);
    if (slides) r.All(octUpSlideCurve, octUpSlideEnd, octUpSlideStart);
    r.All(fourthUpOn, fourthUpStartCents, fourthUpCurve, fourthUpMode, fourthUpVeloAdd, fourthUpLickEnd,
          fourthUpMinLength, fourthUpIntervalLimit);
    if (startValues) r(fourthUpLickStart);
    if (slides) r.All(fourthUpSlideCurve, fourthUpSlideEnd, fourthUpSlideStart);
    r.All(longOn, longStartCents, longCurve, longMode, longVeloAdd, longMinLength, longLickEnd);
    if (startValues) r(longLickStart);
    if (slides) r.All(longSlideCurve, longSlideEnd, longSlideStart);
    r.All(sameSameOn, sameSameStartCents, sameSameCurve, sameSameMode, sameSameLickEnd);
    if (startValues) r(sameSameLickStart);
    if (slides) r.All(sameSameSlideCurve, sameSameSlideEnd, sameSameSlideStart);
  }
  r(quarterOn);
  if (layout >= 7) r(dropped);
  r.All(quarterCurve, quarterCents, quarterJitter);
  if (startValues) r(quarterBendTime);
  if (layout < 6) r(quarterSpare);
  // Layouts 4 to 10 end here. ReadPart2 reads the double slide and the start slide from a record
  // of its own, which in layouts 1 to 3 form the tail of this one.
  if (layout >= 4) return;
  r.All(doubleSlideOn, doubleSlideUpCurve, doubleSlideKeyRange, doubleSlideVeloAdd, doubleSlideTime, doubleSlideDelay);
  if (layout < 1) r(doubleSlideDownCurve);
  r.All(startSlideOn, startSlideStartCents, startSlideCurve, startSlideVeloAdd, startSlideTime, startSlideDelay,
        startSlideMinLength);
  if (layout < 3)
    r.All(startBendOn, startBendStartCents, startBendCurve, startBendVeloAdd, startBendTime, startBendDelay,
          startBendMinLength);
  r(pageSetting);
}

// Layouts 11 (1.320-1.328) to 21 (1.100-1.101): one block per pattern, times in ticks.
void CKadelRulPrmChoking::ReadOld(CArchive& ar, int layout) {
  // Values without a field today must still be consumed. There are three throwaway variables
  // because the amount taken from the archive follows the variable's type: swapping an int32_t for
  // the int16_t or the double would misplace the rest of the record.
  const Reader r{ar};
  int32_t dropped = 0;
  int16_t droppedShort = 0;
  double droppedReal = 0;
  // The two oldest layouts have a shorter record with its own order, so they share nothing with
  // the code below. Layout 21 stops before sameDn, down and sameRest, the three switches that
  // FinishVer1100 then clears.
  if (layout >= 20) {
    r.All(sameLongOn, dropped, droppedReal, dropped, sameLongStartCents, sameLongEndCents);
    r.All(sameUpOn, droppedReal, sameUpLickEndTicks, jumpStartCents, jumpCurve);
    r.All(dnDnOn, droppedReal, dnDnBendCurve, dropped, droppedReal, dropped, dnDnCurve);
    r.All(upUpOn, droppedReal, upUpBendCurve, dropped, droppedReal, droppedShort, dropped, droppedReal, dropped,
          droppedShort);
    r.All(spareJumpOn, droppedReal, dropped, spareBendCurve);
    r.All(upUpDnOn, droppedReal, dropped, upUpDnBendCurve);
    if (layout == 21) return;
    r.All(sameDnOn, sameDnProbability, dropped, sameDnCurve);
    r.All(downOn, droppedReal, gtrBendCurve);
    r.All(sameRestOn, droppedReal, sameRestStartCents, sameRestCurve);
    return;
  }
  // These limits pair with the Finish steps: layout 18 has no modes and FinishVer1207 sets them to
  // 0, layout 17 has no velocity changes and FinishVer1212 clears them, layout 16 lacks the
  // sameLongOld3 pair and FinishVer1237 supplies it. A limit changed here needs the same change
  // there.
  const bool p = layout >= 12, modes = layout < 18, adds = layout < 17, old34 = layout < 16;
  auto prob = [&] {
    if (p) r(droppedReal);
  };
  auto mode = [&](int16_t& m) {
    if (modes) r(m);
  };
  auto add = [&](int16_t& a) {
    if (adds) r(a);
  };
  r.All(sameLongOn, dropped);
  prob();
  r.All(dropped, sameLongStartCents, sameLongEndCents);
  mode(sameLongMode);
  add(sameLongVeloAdd);
  if (old34) r.All(sameLongOld3, sameLongOld4);
  r(sameUpOn);
  prob();
  r.All(dropped, dropped, sameUpLickEndTicks, jumpStartCents, jumpCurve);
  mode(jumpMode);
  r(dnDnOn);
  prob();
  r.All(dropped, dropped, dnDnFastTicks, dnDnBendStartTicks, dnDnBendEndTicks, dnDnBendCurve);
  mode(droppedShort);
  r(dropped);
  prob();
  r.All(dnDnLickEndTicks, dnDnCurve);
  mode(droppedShort);
  r(upUpOn);
  prob();
  prob();
  r.All(dropped, dropped, upUpFastTicks, upUpBendStartTicks, upUpBendEndTicks, upUpBendCurve);
  mode(droppedShort);
  r(spareJumpOn);
  prob();
  r.All(dropped, dropped, spareMinInterval, spareBendEndTicks, spareBendCurve);
  mode(droppedShort);
  r(upUpDnOn);
  prob();
  r.All(upUpDnBendStartTicks, upUpDnBendEndTicks, upUpDnBendCurve);
  mode(droppedShort);
  r(sameDnOn);
  // This is the one probability that is kept, the others go through prob and are dropped.
  // MakePreIsChokingLick3 writes it into its rule set.
  if (p) r(sameDnProbability);
  r.All(dropped, dropped, sameDnLickEndTicks, dropped, sameDnCurve);
  mode(droppedShort);
  r(downOn);
  prob();
  r.All(downBendStartTicks, downBendEndTicks, gtrBendCurve);
  mode(droppedShort);
  if (layout < 14) r.All(jumpTargetCents, pitchJitter);
  r(sameRestOn);
  prob();
  r.All(dropped, dropped, dropped, sameRestLickEndTicks, sameRestStartCents, sameRestCurve);
  mode(droppedShort);
  r(upSameOn);
  prob();
  r.All(dropped, dropped, upSameLickEndTicks, upSameStartCents, upSameCurve);
  if (layout == 19) return;
  mode(droppedShort);
  r(octUpOn);
  prob();
  // The third value goes into fourthUpMinLengthTicks. In layout 18 it stays there, because the
  // fourthUp block then fills longMinLengthTicks instead; in the other layouts the fourthUp block
  // overwrites it.
  r.All(octUpIntervalTicks, dropped, fourthUpMinLengthTicks, octUpLickEndTicks, octUpStartCents, octUpCurve);
  mode(octUpMode);
  add(octUpVeloAdd);
  r(fourthUpOn);
  prob();
  r.All(fourthUpIntervalTicks, dropped, layout == 18 ? longMinLengthTicks : fourthUpMinLengthTicks,
        fourthUpLickEndTicks, fourthUpStartCents, fourthUpCurve);
  mode(fourthUpMode);
  add(fourthUpVeloAdd);
  r(longOn);
  prob();
  r.All(longLickEndTicks, longStartCents, longCurve);
  mode(longMode);
  add(longVeloAdd);
  r(sameSameOn);
  prob();
  r.All(dropped, dropped, sameSameLickEndTicks, sameSameStartCents, sameSameCurve);
  mode(sameSameMode);
  // Layouts 13 to 18 have no quarter block, so FinishVer1283 switches quarterOn off for layout 13.
  if (layout >= 13) return;
  r(quarterOn);
  prob();
  r.All(dropped, quarterCurve, quarterCents, quarterJitter);
}

// Reads the separate record of the double slide and the start slide. Its layout numbers run on
// their own, from 0 (newest) to 7 (oldest), and are unrelated to those of ReadRecent and ReadOld.
// Layouts 0 and 1 hold ratios, 2 to 7 hold ticks.
void CKadelRulPrmChoking::ReadPart2(CArchive& ar, int layout) {
  const Reader r{ar};
  int32_t dropped = 0;
  int8_t droppedByte = 0;
  double droppedReal = 0;
  if (layout <= 1) {
    if (layout == 0) r.All(flagWords[14], flagWords[15]);
    r.All(doubleSlideOn, doubleSlideUpCurve, doubleSlideKeyRange, doubleSlideVeloAdd, doubleSlideTime, doubleSlideDelay,
          startSlideOn, startSlideStartCents, startSlideCurve, startSlideVeloAdd, startSlideTime, startSlideDelay,
          startSlideMinLength);
    return;
  }
  if (layout == 7) {
    r.All(doubleSlideOn, doubleSlideUpCurve, dropped, dropped, doubleSlideKeyRange, doubleSlideDelayTicks,
          doubleSlideTimeTicks, droppedReal);
    return;
  }
  const bool p = layout >= 3, adds = layout <= 3;
  r(doubleSlideOn);
  if (p) r(droppedReal);
  r.All(doubleSlideUpCurve, dropped, dropped, dropped, doubleSlideKeyRange, doubleSlideDelayTicks, doubleSlideTimeTicks);
  if (layout == 6) return;
  if (adds) r(doubleSlideVeloAdd);
  r(startSlideOn);
  if (p) r(droppedReal);
  r.All(dropped, startSlideTimeTicks, startSlideStartCents, startSlideCurve, droppedByte);
  if (layout == 5) return;
  r(startSlideMinLengthTicks);
  if (adds) r(startSlideVeloAdd);
}

// A loader does nothing on an archive opened for storing. The read has to come before the finish
// step, since that step computes from the values just read.
#define ZEP_CHOKING_READER(name, read, finish) \
  void CKadelRulPrmChoking::name(CArchive& ar) { \
    if (!ar.IsLoading()) return;                \
    read;                                       \
    finish();                                   \
  }

// Layouts 11 and 12 share FinishVer1284 because they differ just in the probabilities. Likewise
// the second record's layouts 2 and 3 share FinishPart2Ver1237, and 5 to 7 share
// FinishPart2Ver1100.
ZEP_CHOKING_READER(LoadVer2032, ReadRecent(ar, 1), FinishVer2032)
ZEP_CHOKING_READER(LoadVer2030, ReadRecent(ar, 2), FinishVer2030)
ZEP_CHOKING_READER(LoadVer2022, ReadRecent(ar, 3), FinishVer2022)
ZEP_CHOKING_READER(LoadVer2020, ReadRecent(ar, 4), FinishVer2020)
ZEP_CHOKING_READER(LoadVer2009, ReadRecent(ar, 5), FinishVer2009)
ZEP_CHOKING_READER(LoadVer1349, ReadRecent(ar, 6), FinishVer1349)
ZEP_CHOKING_READER(LoadVer1348, ReadRecent(ar, 7), FinishVer1348)
ZEP_CHOKING_READER(LoadVer1346, ReadRecent(ar, 8), FinishVer1346)
ZEP_CHOKING_READER(LoadVer1341, ReadRecent(ar, 9), FinishVer1341)
ZEP_CHOKING_READER(LoadVer1329, ReadRecent(ar, 10), FinishVer1329)
ZEP_CHOKING_READER(LoadVer1320, ReadOld(ar, 11), FinishVer1284)
ZEP_CHOKING_READER(LoadVer1284, ReadOld(ar, 12), FinishVer1284)
ZEP_CHOKING_READER(LoadVer1283, ReadOld(ar, 13), FinishVer1283)
ZEP_CHOKING_READER(LoadVer1266, ReadOld(ar, 14), FinishVer1266)
ZEP_CHOKING_READER(LoadVer1241, ReadOld(ar, 15), FinishVer1241)
ZEP_CHOKING_READER(LoadVer1237, ReadOld(ar, 16), FinishVer1237)
ZEP_CHOKING_READER(LoadVer1212, ReadOld(ar, 17), FinishVer1212)
ZEP_CHOKING_READER(LoadVer1207, ReadOld(ar, 18), FinishVer1207)
ZEP_CHOKING_READER(LoadVer1200, ReadOld(ar, 19), FinishVer1200)
ZEP_CHOKING_READER(LoadVer1102, ReadOld(ar, 20), FinishVer1102)
ZEP_CHOKING_READER(LoadVer1100, ReadOld(ar, 21), FinishVer1100)
ZEP_CHOKING_READER(LoadPart2Ver2020, ReadPart2(ar, 0), FinishPart2Ver2020)
ZEP_CHOKING_READER(LoadPart2Ver1350, ReadPart2(ar, 1), FinishPart2Ver1350)
ZEP_CHOKING_READER(LoadPart2Ver1320, ReadPart2(ar, 2), FinishPart2Ver1237)
ZEP_CHOKING_READER(LoadPart2Ver1237, ReadPart2(ar, 3), FinishPart2Ver1237)
ZEP_CHOKING_READER(LoadPart2Ver1236, ReadPart2(ar, 4), FinishPart2Ver1236)
ZEP_CHOKING_READER(LoadPart2Ver1209, ReadPart2(ar, 5), FinishPart2Ver1100)
ZEP_CHOKING_READER(LoadPart2Ver1200, ReadPart2(ar, 6), FinishPart2Ver1100)
ZEP_CHOKING_READER(LoadPart2Ver1100, ReadPart2(ar, 7), FinishPart2Ver1100)
#undef ZEP_CHOKING_READER

void CKadelRulPrmChoking::FinishVer2032() {
  // Layout 1 stores one curve per slide, which then serves both directions.
  gtrSlideDownCurve = gtrSlideUpCurve;
  doubleSlideDownCurve = doubleSlideUpCurve;
}

void CKadelRulPrmChoking::FinishVer2030() { FinishVer2032(); }

void CKadelRulPrmChoking::FinishVer2022() {
  // The start bend block begins with layout 2, so older files get it switched off.
  startBendOn = 0;
  FinishVer2030();
}

void CKadelRulPrmChoking::FinishVer2020() {
  // FinishPart2Ver2020 makes the same two calls again after the second record, which fills further
  // fields.
  UpdateDerivedValues();
  CopyReferences();
  FinishVer2022();
}

void CKadelRulPrmChoking::FinishVer2009() {
  // The position in this list is the index in flagWords, so the order is fixed: jumpOn is word 0
  // and longOn word 13. Words 14 and 15 belong to the second record and are filled by
  // FinishPart2Ver1350.
  const int32_t flags[14] = {jumpOn, sameUpOn,  sameDnOn,   dnDnOn,  upUpDnOn, upUpOn,     upSameOn,
                             downOn, sameRestOn, sameLongOn, sameSameOn, octUpOn, fourthUpOn, longOn};
  for (int i = 0; i < 14; ++i) flagWords[i] = flags[i];
  FinishVer2020();
}

void CKadelRulPrmChoking::FinishVer1349() {
  quarterSpare = 1.96;
  FinishVer2009();
}

void CKadelRulPrmChoking::FinishVer1348() {
  // A start of 0 lets these bends begin with the note, which is all that layouts without start
  // values can express.
  lickStart = octUpLickStart = fourthUpLickStart = sameSameLickStart = sameLongBendStart = longLickStart = 0.0;
  FinishVer1349();
}

void CKadelRulPrmChoking::FinishVer1346() {
  // The limit now lives in the beat group. Without an attached beat group it stays in
  // oldFastLimit.
  if (m_beat) m_beat->fastLimit = oldFastLimit;
  FinishVer1348();
}

void CKadelRulPrmChoking::FinishVer1341() { sameDnOn = 0; }

void CKadelRulPrmChoking::FinishVer1329() {
  // Bitwise, so the two switches need a common bit: 1 and 1 give 1, while 1 and 2 would give 0. A
  // value of upUpDnOn that ReadOld has read is replaced here.
  upUpDnOn = upUpOn & sameUpOn;
  // Quarters divides by 480, so 240 ticks become 0.5. It reads the ticks as unsigned, which turns
  // a negative count into a very large ratio, not a negative one.
  octUpLickEnd = Quarters(octUpLickEndTicks);
  octUpIntervalLimit = Quarters(octUpIntervalTicks);
  fourthUpLickEnd = Quarters(fourthUpLickEndTicks);
  fourthUpMinLength = Quarters(fourthUpMinLengthTicks);
  fourthUpIntervalLimit = Quarters(fourthUpIntervalTicks);
  longMinLength = Quarters(longMinLengthTicks);
  longLickEnd = Quarters(longLickEndTicks);
  // One stored time supplies three values.
  sameSameLickEnd = sameLongMinLength = sameLongBendEnd = Quarters(sameSameLickEndTicks);
  FinishVer1341();
}

void CKadelRulPrmChoking::FinishVer1284() {
  // The later layouts have one switch for the jump group. It comes on as soon as one of these
  // seven pattern switches is on.
  jumpOn = upSameOn | sameRestOn | downOn | spareJumpOn | upUpOn | dnDnOn | sameUpOn;
  // The average of five times in quarters: 2400 is 5 times 480, so five values of 240 sum to 1200
  // and give 0.5. The sum is unsigned because overflow then wraps with a defined result.
  const uint32_t lickTicks = static_cast<uint32_t>(upSameLickEndTicks) + static_cast<uint32_t>(sameRestLickEndTicks) +
                             static_cast<uint32_t>(sameDnLickEndTicks) + static_cast<uint32_t>(dnDnLickEndTicks) +
                             static_cast<uint32_t>(sameUpLickEndTicks);
  lickEnd = lickTicks / 2400.0;
  // Sums of values read from the file are taken wide: they cannot overflow.
  jumpStartCents = static_cast<int32_t>((int64_t{upSameStartCents} + sameRestStartCents + jumpStartCents) / 3);
  // Integer division drops the fraction, so a sum of 7 gives 1. jumpCurve enters its own average,
  // as jumpStartCents does above: running this step twice on the same object would shift both.
  jumpCurve = static_cast<int16_t>((upSameCurve + sameRestCurve + sameDnCurve + dnDnCurve + jumpCurve) / 5);
  // Four starts, hence 1920 as 4 times 480. The sum is signed and 64 bits wide because
  // FinishVer1266 can leave downBendStartTicks at -5: with the others at 0 the result is about
  // -0.003, where an unsigned sum would be huge.
  gtrBendStart =
      static_cast<double>(int64_t{downBendStartTicks} + upUpDnBendStartTicks + upUpBendStartTicks + dnDnBendStartTicks) /
      1920.0;
  const uint32_t endTicks = static_cast<uint32_t>(downBendEndTicks) + static_cast<uint32_t>(upUpDnBendEndTicks) +
                            static_cast<uint32_t>(spareBendEndTicks) + static_cast<uint32_t>(upUpBendEndTicks) +
                            static_cast<uint32_t>(dnDnBendEndTicks);
  gtrBendEnd = endTicks / 2400.0;
  gtrBendCurve =
      static_cast<int16_t>((upUpDnBendCurve + spareBendCurve + upUpBendCurve + dnDnBendCurve + gtrBendCurve) / 5);
  // Two limits averaged, 960 being 2 times 480: 80 and 80 ticks give one sixth.
  oldFastLimit = (static_cast<uint32_t>(dnDnFastTicks) + static_cast<uint32_t>(upUpFastTicks)) / 960.0;
  FinishVer1329();
}

void CKadelRulPrmChoking::FinishVer1283() {
  quarterOn = 0;
  FinishVer1284();
}

void CKadelRulPrmChoking::FinishVer1266() {
  // The switch has to be copied before it is cleared. It replaces the downOn read from the file.
  downOn = sameDnOn;
  sameDnOn = 0;
  // Subtracted as unsigned so that a value at the bottom of the range wraps and does not overflow.
  downBendStartTicks = static_cast<int32_t>(static_cast<uint32_t>(downBendStartTicks) - 5u);
  jumpTargetCents = 0;
  pitchJitter = 0;
  FinishVer1283();
}

void CKadelRulPrmChoking::FinishVer1241() {
  upUpDnOn = 0;
  downOn = 0;
  FinishVer1266();
}

void CKadelRulPrmChoking::FinishVer1237() {
  sameLongOld3 = 960;
  sameLongOld4 = 80;
}

void CKadelRulPrmChoking::FinishVer1212() {
  sameLongVeloAdd = octUpVeloAdd = fourthUpVeloAdd = longVeloAdd = 0;
  FinishVer1237();
}

void CKadelRulPrmChoking::FinishVer1207() {
  // The modes of the old pattern blocks are read and dropped; these are the ones that stay.
  sameLongMode = jumpMode = octUpMode = fourthUpMode = longMode = sameSameMode = 0;
  FinishVer1212();
}

void CKadelRulPrmChoking::FinishVer1200() {
  octUpOn = fourthUpOn = longOn = sameSameOn = 0;
  FinishVer1207();
}

void CKadelRulPrmChoking::FinishVer1102() {
  // Tick values for the fields that the short records of layouts 20 and 21 do not hold.
  // sameUpLickEndTicks is missing from the list because those layouts do store it.
  // spareMinInterval stays in ticks: MakeChoking_up2 uses it as it stands.
  dnDnFastTicks = 80;
  dnDnBendStartTicks = 0;
  dnDnBendEndTicks = 50;
  dnDnLickEndTicks = 50;
  upUpFastTicks = 80;
  upUpBendStartTicks = 0;
  upUpBendEndTicks = 50;
  spareMinInterval = 80;
  spareBendEndTicks = 160;
  upUpDnBendStartTicks = 0;
  upUpDnBendEndTicks = 50;
  sameDnLickEndTicks = 160;
  downBendStartTicks = 0;
  downBendEndTicks = 80;
  sameRestLickEndTicks = 160;
  upSameOn = 0;
  FinishVer1200();
}

void CKadelRulPrmChoking::FinishVer1100() {
  sameDnOn = downOn = sameRestOn = 0;
  FinishVer1102();
}

void CKadelRulPrmChoking::FinishPart2Ver2020() {
  UpdateDerivedValues();
  CopyReferences();
}

void CKadelRulPrmChoking::FinishPart2Ver1350() {
  flagWords[14] = doubleSlideOn;
  flagWords[15] = startSlideOn;
  FinishPart2Ver2020();
}

void CKadelRulPrmChoking::FinishPart2Ver1237() {
  // Divided as stored, without the unsigned reading that Quarters applies to the minimum length
  // below.
  doubleSlideTime = doubleSlideTimeTicks / 480.0;
  doubleSlideDelay = doubleSlideDelayTicks / 480.0;
  startSlideTime = startSlideTimeTicks / 480.0;
  startSlideMinLength = Quarters(startSlideMinLengthTicks);
  startSlideDelay = 0.0;
  FinishPart2Ver1350();
}

void CKadelRulPrmChoking::FinishPart2Ver1236() {
  doubleSlideVeloAdd = 0;
  startSlideVeloAdd = 0;
  FinishPart2Ver1237();
}

void CKadelRulPrmChoking::FinishPart2Ver1100() {
  // Layouts 5 to 7 store no minimum length. FinishPart2Ver1237 turns these 1920 ticks into 4.0, so
  // this line has to run before the chain goes on.
  startSlideMinLengthTicks = 1920;
  FinishPart2Ver1236();
}
