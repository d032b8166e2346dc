/*
 * Holds the stroke, arpeggio, mute and thin-out values of a rule set: gives them defaults, writes
 * them to an archive and reads them back from the current or an older file layout. One routine,
 * Record, lists the items for reading and writing alike, so the two share one order. After an old
 * layout is read, FixAfter walks an ascending table of steps, and FixStep converts or fills in
 * what that layout lacks. A reference block is derived from the detailed values and then copied to
 * the page block, so the reference has to be brought up to date first.
 */
#include "kadel/params/KadelRulPrmStroke.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "kadel/params/KadelRulPrm.h"

using zep::kadel::prm::Reader;
using zep::kadel::prm::Writer;

namespace {

// Both bounds start at 0, so the result is the width of the range that covers the values and 0.
// Span({5, -6}) is 11, but Span({3, 5}) is 5 and not 2; it is 0 only when every value is 0.
double Span(std::initializer_list<double> values) {
  double hi = 0.0, lo = 0.0;
  for (double v : values) {
    hi = std::max(hi, v);
    lo = std::min(lo, v);
  }
  return hi - lo;
}

// The fix-up steps, oldest first; a reader of layout v runs every step newer than v.
constexpr int kFixSteps[] = {1219, 1225, 1227, 1234, 1244, 1257, 1259, 1260, 1263, 1266, 1269, 1273, 1296,
                             1297, 1301, 1302, 1304, 1306, 1310, 1312, 1324, 1327, 1328, 1344, 1357, 1364,
                             1374, 1378, 1379, 2018, 2020, 2022, 2041, 2043, 2046, 2051, 2084, 2089};

}  // namespace

CKadelRulPrmStroke::CKadelRulPrmStroke()
    : CKadelRulPrm(KadelNumbers({{125, 125}, {127, 127}, {133, 136}, {138, 138}, {143, 149}, {153, 153}, {155, 155},
                                 {173, 174}, {280, 280}}),
                   {19, 20}) {
  // Many members have no initializer in the class and get their first value here. During
  // construction the call resolves to this class's SetDefault, even for a derived object.
  SetDefault();
}

void CKadelRulPrmStroke::SetDefault() {
  // Read before Clear and put back after it, so the link does not depend on what Clear resets.
  CKadelRulPrmSet* owner = GetOwner();
  Clear();
  SetOwner(owner);
  m_StrokeSw = 1;
  m_StrokeDir = 2;
  m_StrkTime1 = 5;
  m_StrkSpread1 = -26.0;
  m_StrkCurve1 = 0.0;
  m_StrkTime2 = -6;
  m_StrkSpread2 = 41.0;
  m_StrkCurve2 = 0.0;
  m_StrkSw1 = 0;
  m_SlowStrkSw = 0;
  m_LongDurRate = 1.0;
  m_LongStrkRate = 4.0;
  m_ExtendRate = 0.5;
  m_TempoFollowSw = 1;
  m_StrkVeloB1 = -2;
  m_StrkVeloA1 = 0;
  m_StrkVeloBase1 = 5;
  m_StrkVeloB2 = 10;
  m_StrkVeloA2 = 0;
  m_StrkVeloBase2 = 2;
  m_GrpTimeRate = 1.0;
  m_GrpTime3Sw = 0;
  m_StrkVeloSw = 0;
  m_ChordIntvRate = 0.21;
  m_RushVeloAdd = 6;
  m_TempoCoef = 0.35;
  m_Arp3Sw = 1;
  m_Arp3Val1 = 20;
  m_Arp3Val2 = 30;
  m_Arp3Val3 = 10;
  m_Arp3Velo1 = 32;
  m_Arp3Velo2 = -8;
  m_Arp3Velo3 = -4;
  m_Arp3VeloBase = 16;
  m_Arp3Val4 = 490;
  m_Arp3SimulSw = m_Arp3RngSw = m_Arp3IrregSw = 1;
  m_Arp3CycleMax = 1.3;
  m_Arp3DurMin = 0.3;
  m_Arp4Sw = 1;
  m_Arp4Val1 = 20;
  m_Arp4Val2 = 30;
  m_Arp4Val3 = 10;
  m_Arp4Velo1 = 32;
  m_Arp4Velo2 = -8;
  m_Arp4Velo3 = -2;
  m_Arp4Velo4 = -4;
  m_Arp4VeloBase = 16;
  m_Arp4Val4 = 490;
  m_Arp4SimulSw = m_Arp4RngSw = m_Arp4IrregSw = 1;
  m_Arp4CycleMax = 1.3;
  m_Arp4DurMin = 0.3;
  m_CutMute1Sw = 1;
  m_AltMuteDir = 0;
  m_CutMute2Sw = 1;
  m_Mute2Dir = 2;
  m_Mute2Mod = 2;
  std::fill(std::begin(m_Mute2Pos), std::end(m_Mute2Pos), 0);
  m_Mute2LenMax = 300;
  m_MuteDurStd = 24;
  m_MuteBriVal = 40;
  m_MuteResoVal = 48;
  m_MuteRelVal = 90;
  m_Mute2Rnd = 100;
  m_CutMute3Sw = 1;
  m_Mute3Dir = 2;
  std::fill(std::begin(m_MuteRhythmPos), std::end(m_MuteRhythmPos), 0);
  m_Mute3LenMax = 1.25;
  m_Mute3LenMin = 0.25;
  m_Mute3Rnd = 0.0;
  m_Mute3TimeUnit = 120.0;
  std::fill(std::begin(m_MuteRhythmPos2), std::end(m_MuteRhythmPos2), 0);
  m_MutePatStart = 0;
  m_MutePatEnd = 15;
  m_CutMute4Sw = 1;
  m_Mute4Dir = 2;
  m_Mute4Tmpl = 0;
  m_Mute4Style = 0;
  m_Mute4LenMax = 0.625;
  m_Mute4LenMin = 0.125;
  m_Mute4Rnd = 0.0;
  m_Mute4TimeUnit = 120.0;
  m_ThinSw = 1;
  m_ThinPreIntvTick = 480;
  m_ThinVeloStage1 = 1.1;
  m_ThinVeloStage2 = 0.33;
  m_ThinPreIntv = 1.4;
  m_ThinVeloStage3 = 0.0;
  m_ThinIntv2 = 0.4;
  m_ThinVeloStage4 = -0.1;
  m_ThinVeloRate = 0.96;
  m_BaseGenSw = 1;
  m_BaseGenMin = 3;
  m_PhraseCutRate = 2.1;
  // Without a beat group the reference and page blocks are left underived. With one, the defaults
  // above give a time span of 5 - (-6) = 11, a B velocity span of 10 - (-2) = 12 and an A velocity
  // span of 0.
  if (!m_beat) return;
  UpdateRefSw();
  UpdateRefValues();
  CopyRefToPage();
}

// The order of the calls is the file format: moving an item or changing its version test makes
// existing files read wrongly. A new item needs a test for the version that brings it in, and
// usually a step in kFixSteps and FixStep to fill it for older files.
template <class F>
void CKadelRulPrmStroke::Record(F f, int v) {
  const bool current = v == 2104;
  if (v >= 2020) f.All(m_RefStrokeSw, m_RefMuteSw, m_RefThinSw);
  f(m_StrokeSw);
  // Layout 1320 drops several items and adds none, so the table of fix-up steps has no entry for
  // it.
  if (v < 1320) f(m_OldStrkVal1);
  if (v < 1364) f(m_OldStrkVal2);
  if (v < 1357) f(m_OldStrkVelo1);
  f(m_StrokeDir);
  if (v < 1364) f(m_OldGrpTimeTick);
  f.All(m_StrkTime1, m_StrkSpread1, m_StrkCurve1, m_StrkTime2, m_StrkSpread2, m_StrkCurve2);
  if (v >= 1219) f(m_StrkSw1);
  if (v >= 1244) f.All(m_SlowStrkSw, m_LongDurRate, m_LongStrkRate);
  if (v >= 1260) f(m_ExtendRate);
  // Stored in layouts 1273 to 1356 alone. Older files get these five values from step 1273, and
  // step 1357 turns them into the B, A and base values.
  if (v >= 1273 && v < 1357) f(m_OldStrkVelo2);
  if (v >= 1312) f(m_TempoFollowSw);
  if (v >= 1357)
    f.All(m_StrkVeloB1, m_StrkVeloA1, m_StrkVeloBase1, m_StrkVeloB2, m_StrkVeloA2, m_StrkVeloBase2, m_StrkVeloOrg);
  if (v >= 1364) f.All(m_GrpTimeRate, m_GrpTime3Sw);
  if (v >= 1378) f(m_StrkVeloSw);
  if (v >= 1379) f(m_ChordIntvRate);
  if (v >= 2018) f.All(m_RushVeloAdd, m_TempoCoef);
  if (v >= 1227) {
    f(m_Arp3Sw);
    if (v < 1320) f(m_OldArp3Val);
    f.All(m_Arp3Val1, m_Arp3Val2, m_Arp3Val3, m_Arp3Velo1, m_Arp3Velo2, m_Arp3Velo3, m_Arp3VeloBase);
  }
  if (v >= 1234) f(m_Arp3Val4);
  if (v >= 1296) f.All(m_Arp3SimulSw, m_Arp3RngSw);
  if (v >= 1297) f(m_Arp3IrregSw);
  if (v >= 1324) f.All(m_Arp3CycleMax, m_Arp3DurMin);
  if (v >= 1244) {
    f(m_CutMute1Sw);
    if (v < 1320) f(m_OldMute1Val);
    f(m_AltMuteDir);
  }
  if (v >= 1257) {
    f(m_CutMute2Sw);
    if (v < 1320) f(m_OldMute2Val);
    // The cells are listed singly because layout 1257 holds three of them; the fourth follows from
    // 1259.
    f.All(m_Mute2Dir, m_Mute2Mod, m_Mute2Pos[0], m_Mute2Pos[1], m_Mute2Pos[2]);
  }
  if (v >= 1259) f.All(m_Mute2Pos[3], m_Mute2LenMax);
  if (v >= 1266) f.All(m_MuteDurStd, m_MuteBriVal, m_MuteResoVal, m_MuteRelVal);
  if (v >= 1269) f(m_Mute2Rnd);
  if (v >= 1301) {
    f(m_Arp4Sw);
    if (v < 1320) f(m_OldArp4Val);
    f.All(m_Arp4Val1, m_Arp4Val2, m_Arp4Val3, m_Arp4Velo1, m_Arp4Velo2, m_Arp4Velo3, m_Arp4Velo4, m_Arp4VeloBase,
          m_Arp4Val4, m_Arp4SimulSw, m_Arp4RngSw, m_Arp4IrregSw);
  }
  if (v >= 1324) f.All(m_Arp4CycleMax, m_Arp4DurMin);
  if (v >= 1306) {
    f(m_ThinSw);
    if (v < 1320) f(m_OldThinVal);
    if (v < 1327) f(m_OldThinSw);
    if (v < 1328) f(m_ThinPreIntvTick);
  }
  if (v >= 1327) f.All(m_ThinVeloStage1, m_ThinVeloStage2);
  // Layouts 2018 to 2040 leave this item out, hence the two ranges.
  if ((v >= 1328 && v < 2018) || v >= 2041) f(m_ThinPreIntv);
  if (v >= 1344) f(m_ThinVeloStage3);
  if (v >= 1379) f(m_ThinIntv2);
  if (v >= 2018) f(m_ThinVeloStage4);
  if (v >= 2041) f(m_ThinVeloRate);
  if (v >= 1374) f.All(m_CutMute3Sw, m_Mute3Dir, m_MuteRhythmPos, m_Mute3LenMax, m_Mute3LenMin, m_Mute3Rnd);
  // These items lie between two groups that both date from 1374, which is why the 1374 test
  // appears twice and cannot be merged.
  if (v >= 2022) f.All(m_Mute3TimeUnit, m_MuteRhythmPos2, m_MutePatStart, m_MutePatEnd);
  if (v >= 1374) f.All(m_CutMute4Sw, m_Mute4Dir, m_Mute4Tmpl, m_Mute4Style, m_Mute4LenMax, m_Mute4LenMin, m_Mute4Rnd);
  if (v >= 2046) f(m_Mute4TimeUnit);
  if (v >= 2051) f.All(m_BaseGenSw, m_BaseGenMin, m_PhraseCutRate);
  if (v >= 2022)
    f.All(m_PageStrkTime, m_PageStrkVeloA, m_PageStrkVeloB, m_PageLongDurRate, m_PageLongStrkRate, m_PageThinVelo);
  if (v >= 2084) f.All(m_PageMuteSw, m_PageMuteTimeUnit, m_PageMuteRnd);
  if (v >= 2089) f.All(m_PageStrokeSw, m_PageThinSw);
  if (current) f(m_PageThinRng);
}

// Does nothing on a loading archive. Reading goes through LoadVer2104 or LoadLayout, because the
// caller has to choose the layout; writing uses the 2104 record.
void CKadelRulPrmStroke::Serialize(CArchive& ar) {
  if (ar.IsStoring()) Record(Writer{ar}, 2104);
}

void CKadelRulPrmStroke::LoadVer2104(CArchive& ar) {
  if (ar.IsLoading()) Record(Reader{ar}, 2104);
}

void CKadelRulPrmStroke::LoadLayout(CArchive& ar, int reader, int groupTime) {
  if (!ar.IsLoading()) return;
  if (reader >= 1213) {
    Record(Reader{ar}, reader);
    FixAfter(reader);
    return;
  }
  // The steps still run, so that values brought in by later layouts are filled in as for other old
  // files.
  if (reader < 1201) {
    // These files hold no stroke values: every stroke rule is off.
    m_StrokeSw = m_Arp3Sw = m_CutMute1Sw = m_CutMute2Sw = m_Arp4Sw = m_ThinSw = m_CutMute3Sw = m_CutMute4Sw = 0;
    FixAfter(1212);
    return;
  }
  const Reader r{ar};
  int16_t a = 0, b = 0, c = 0;
  r.All(m_StrokeSw, m_OldStrkVal1, m_OldStrkVal2, m_OldStrkVelo1, a, b, c, m_StrokeDir);
  // Layouts 1201 to 1205 do not store the group time, yet step 1269 divides the spreads by a
  // factor made from it, so the caller has to supply it.
  if (reader >= 1206)
    r(m_OldGrpTimeTick);
  else
    m_OldGrpTimeTick = groupTime;
  ConvOldStrkTime(a, b, c);
}

// The profile on the side of the larger value takes the measured spread; the other runs the
// opposite way at double or half size. d is twice the distance of b from the midpoint of a and c.
// With a=2, b=8, c=12: d=2, times 12 and -24, spreads 10/26 and 20/26, curves 0.2. It ends by
// running the fix-up steps itself, so a caller must not run them again: step 1225 would rescale
// the spreads twice.
void CKadelRulPrmStroke::ConvOldStrkTime(int16_t a, int16_t b, int16_t c) {
  const int d = 2 * b - c - a;
  if (a < c) {
    const int diff = c - a;
    m_StrkTime1 = c;
    m_StrkTime2 = static_cast<int16_t>(-2 * c);
    const double e = diff / 26.0;
    m_StrkSpread1 = e;
    m_StrkSpread2 = 2 * e;
    m_StrkCurve1 = m_StrkCurve2 = static_cast<double>(d) / diff;
  } else {
    const int diff = a - c;
    m_StrkTime2 = a;
    m_StrkTime1 = static_cast<int16_t>(-(a / 2));
    const double e = diff / 26.0;
    m_StrkSpread2 = e;
    m_StrkSpread1 = e / 2;
    // Equal values have no curve; the old division by their difference of 0 is not kept.
    m_StrkCurve1 = m_StrkCurve2 = diff == 0 ? 0.0 : static_cast<double>(d) / diff;
  }
  FixAfter(1212);
}

// Steps build on each other's results, so the table has to stay ascending: 1344 copies a stage set
// by 1327, 1357 averages what 1273 filled in, and 2022 derives the reference from the values of
// 1357.
void CKadelRulPrmStroke::FixAfter(int version) {
  for (int step : kFixSteps)
    if (step > version) FixStep(step);
}

void CKadelRulPrmStroke::FixStep(int version) {
  switch (version) {
    case 1219: m_StrkSw1 = 0; break;
    case 1225:
      // Turns a relative spread into the scale used now: a stored 10/26 becomes 0.5 - 10 = -9.5
      // for profile 1, and a stored 1.0 becomes 41.5 for profile 2.
      m_StrkSpread1 = 0.5 - 26.0 * m_StrkSpread1;
      m_StrkSpread2 = 41.0 * m_StrkSpread2 + 0.5;
      break;
    case 1227: m_Arp3Sw = 0; break;
    case 1234: m_Arp3Val4 = 1920; break;
    case 1244:
      m_LongDurRate = 1.0;
      m_LongStrkRate = 4.0;
      m_SlowStrkSw = 0;
      m_CutMute1Sw = 0;
      m_AltMuteDir = 0;
      break;
    case 1257: m_CutMute2Sw = 0; break;
    case 1259:
      m_Mute2Pos[3] = 0;
      m_Mute2LenMax = 300;
      break;
    case 1260: m_ExtendRate = 0.5; break;
    case 1263:
      // A mark used to be just non-zero; now it carries its own position counted from 1, so {1, 0,
      // 1, 1} becomes {1, 0, 3, 4}.
      for (int k = 0; k < 4; ++k) m_Mute2Pos[k] = m_Mute2Pos[k] ? static_cast<uint8_t>(k + 1) : 0;
      break;
    case 1266:
      m_MuteDurStd = 24;
      m_MuteBriVal = 40;
      m_MuteResoVal = 48;
      m_MuteRelVal = 90;
      break;
    case 1269: {
      m_Mute2Rnd = 100;
      // Set 146 multiplies the stroke times by this same factor, so it is divided out here. A
      // group time of 480 gives (0.75 + 0.25) * 0.92 = 0.92. It has to run before step 1310
      // overwrites the group time with 100.
      const double x = (m_OldGrpTimeTick * 0.0015625 + 0.25) * 0.92;
      m_StrkSpread1 /= x;
      m_StrkSpread2 /= x;
      break;
    }
    case 1273: {
      const int16_t add[5] = {4, 4, 1, 2, -16};
      for (int k = 0; k < 5; ++k) m_OldStrkVelo2[k] = static_cast<int16_t>(m_OldStrkVelo1[k] + add[k]);
      break;
    }
    case 1296: m_Arp3SimulSw = m_Arp3RngSw = 0; break;
    case 1297: m_Arp3IrregSw = 0; break;
    case 1301: m_Arp4Sw = 0; break;
    case 1302:
      // The division is unsigned. The 1920 that step 1234 fills in becomes 640.
      m_Arp3Val4 = static_cast<int32_t>(static_cast<uint32_t>(m_Arp3Val4) / 3u);
      m_Arp4Val4 = static_cast<int32_t>(static_cast<uint32_t>(m_Arp4Val4) / 4u);
      break;
    case 1304: {
      // Read as signed, a byte of 255 is -1 and becomes 0, while 3 becomes 2.
      const int8_t dir = static_cast<int8_t>(m_Mute2Dir);
      m_Mute2Dir = dir < 0 ? 0 : dir > 2 ? 2 : m_Mute2Dir;
      break;
    }
    case 1306: m_ThinSw = 0; break;
    case 1310: m_OldGrpTimeTick = 100; break;
    case 1312: m_TempoFollowSw = 1; break;
    case 1324: {
      // The factor is 1/960, so r is the mean of the two values in units of 480: 640 and 122 give
      // 762/960, about 0.79. The result also goes to the beat group when one is linked.
      const uint32_t sum = static_cast<uint32_t>(m_Arp4Val4) + static_cast<uint32_t>(m_Arp3Val4);
      const double r = sum * 0.0010416666666666667;
      if (m_beat) m_beat->arpPeriodTolerance = r;
      m_Arp3CycleMax = r;
      m_Arp3DurMin = 0.0;
      m_Arp4CycleMax = r;
      m_Arp4DurMin = 0.0;
      break;
    }
    case 1327:
      m_ThinVeloStage1 = 0.75;
      m_ThinVeloStage2 = 0.5;
      break;
    case 1328: m_ThinPreIntv = static_cast<uint32_t>(m_ThinPreIntvTick) * 0.0020833333333333333; break;
    case 1344: m_ThinVeloStage3 = m_ThinVeloStage2; break;
    case 1357: {
      // Integer mean, cut toward 0. The values {10, 8, 6, 4, 2} give a base of 6, a B of 10 - 2 =
      // 8 and an A of 10 - 6 = 4.
      auto sum = [](const int16_t* o) { return (o[0] + o[1] + o[2] + o[3] + o[4]) / 5; };
      const int avg1 = sum(m_OldStrkVelo1), avg2 = sum(m_OldStrkVelo2);
      m_StrkVeloB1 = static_cast<int16_t>(m_OldStrkVelo1[0] - m_OldStrkVelo1[4]);
      m_StrkVeloA1 = static_cast<int16_t>(m_OldStrkVelo1[0] - avg1);
      m_StrkVeloBase1 = static_cast<int16_t>(avg1);
      m_StrkVeloB2 = static_cast<int16_t>(m_OldStrkVelo2[0] - m_OldStrkVelo2[4]);
      m_StrkVeloA2 = static_cast<int16_t>(m_OldStrkVelo2[0] - avg2);
      m_StrkVeloBase2 = static_cast<int16_t>(avg2);
      const int16_t org[6] = {m_StrkVeloB1, m_StrkVeloA1, m_StrkVeloBase1, m_StrkVeloB2, m_StrkVeloA2, m_StrkVeloBase2};
      std::copy(org, org + 6, m_StrkVeloOrg);
      break;
    }
    case 1364:
      // A group time of 0 ticks or less has no logarithm: such a file takes the factor 1.
      if (m_OldGrpTimeTick <= 0) {
        m_GrpTimeRate = 1.0;
      } else {
        // Group times from 1 to 479 give exponent 0 and rate 1; 480 gives exponent 1 and rate 2.
        // Files older than 1310 arrive here with 100 and so get 1.
        const double n = std::trunc(std::log(static_cast<double>(m_OldGrpTimeTick)) / std::log(480.0));
        m_GrpTimeRate = std::pow(2.0, n);
      }
      m_GrpTime3Sw = 0;
      break;
    case 1374: m_CutMute3Sw = m_CutMute4Sw = 0; break;
    case 1378: m_StrkVeloSw = 0; break;
    case 1379:
      m_ChordIntvRate = 0.21;
      m_ThinIntv2 = 0.6;
      break;
    case 2018:
      m_TempoCoef = 0.35;
      m_ThinVeloStage4 = -0.1;
      m_RushVeloAdd = 6;
      break;
    case 2020:
      m_RefStrokeSw = m_StrokeSw;
      m_RefMuteSw = m_CutMute3Sw;
      m_RefThinSw = m_ThinSw;
      break;
    case 2022:
      m_Mute3TimeUnit = 120.0;
      std::fill(std::begin(m_MuteRhythmPos2), std::end(m_MuteRhythmPos2), 0);
      m_MutePatStart = 0;
      m_MutePatEnd = 15;
      UpdateRefValues();
      CopyRefToPage();
      break;
    case 2041:
      if (m_Mute3LenMax < 0) m_Mute3LenMax *= 2;
      // The value is now counted from the other end: the 0.6 of step 1379 becomes 0.4, which is
      // also the default.
      m_ThinIntv2 = 1 - m_ThinIntv2;
      m_ThinPreIntv = 1.4;
      m_ThinVeloRate = 0.96;
      break;
    case 2043:
      m_Mute3Rnd = 1 - m_Mute3Rnd;
      m_Mute4Rnd = 1 - m_Mute4Rnd;
      break;
    // Copies from the beat group, whose gridTime must already hold its loaded value.
    case 2046: m_Mute4TimeUnit = static_cast<double>(static_cast<uint32_t>(Beat().gridTime)); break;
    case 2051: m_BaseGenSw = 0; break;
    case 2084: UpdateMuteRef(); break;
    case 2089:
      // CopyRefToPage leaves the page switches alone, so they are taken from the detailed switches
      // here.
      m_PageStrokeSw = m_StrokeSw;
      m_PageThinSw = m_ThinSw;
      break;
    default: break;
  }
}

// UpdateRefValues does not call this, so a changed switch shows here only after a call of its own.
// The mute switch is non-zero when either pattern mute is on.
void CKadelRulPrmStroke::UpdateRefSw() {
  m_RefStrokeSw = m_StrokeSw;
  m_RefMuteSw = m_CutMute4Sw | m_CutMute3Sw;
  m_RefThinSw = m_ThinSw;
}

void CKadelRulPrmStroke::UpdateRefValues() {
  m_RefStrkTime = Span({static_cast<double>(m_StrkTime1), static_cast<double>(m_StrkTime2)});
  m_RefStrkVeloA = Span({static_cast<double>(m_StrkVeloA1), static_cast<double>(m_StrkVeloA2)});
  m_RefStrkVeloB = Span({static_cast<double>(m_StrkVeloB1), static_cast<double>(m_StrkVeloB2)});
  m_RefLongDurRate = m_LongDurRate;
  m_RefLongStrkRate = m_LongStrkRate;
  UpdateThinRef();
  UpdateMuteRef();
}

void CKadelRulPrmStroke::UpdateThinRef() {
  m_RefThinVelo = m_ThinVeloStage1;
  m_RefThinRng = Span({m_ThinVeloStage1, m_ThinVeloStage2, m_ThinVeloStage3, m_ThinVeloStage4});
}

// The third mute wins when both pattern mutes are on; the fourth mute's values count only while
// the third is off.
void CKadelRulPrmStroke::UpdateMuteRef() {
  m_RefMuteTimeUnit = m_CutMute3Sw ? m_Mute3TimeUnit : m_Mute4TimeUnit;
  m_RefMuteRnd = m_CutMute3Sw ? m_Mute3Rnd : m_Mute4Rnd;
}

// Overwrites page edits, so that scaling by page over reference changes nothing afterwards
// wherever the reference is not 0.
void CKadelRulPrmStroke::CopyRefToPage() {
  m_PageStrkTime = m_RefStrkTime;
  m_PageStrkVeloA = m_RefStrkVeloA;
  m_PageStrkVeloB = m_RefStrkVeloB;
  m_PageLongDurRate = m_RefLongDurRate;
  m_PageLongStrkRate = m_RefLongStrkRate;
  m_PageThinVelo = m_RefThinVelo;
  m_PageThinRng = m_RefThinRng;
  m_PageMuteTimeUnit = m_RefMuteTimeUnit;
  m_PageMuteRnd = m_RefMuteRnd;
}

// Changing the mode also resets the page values to the fresh reference, as SetThinSw does.
void CKadelRulPrmStroke::SetMode(int32_t value) {
  m_StrokeSw = value;
  UpdateRefValues();
  CopyRefToPage();
}

void CKadelRulPrmStroke::SetThinSw(int32_t value) {
  m_ThinSw = value;
  UpdateRefValues();
  CopyRefToPage();
}

// Index 17, for example, is cell 1 of the second pattern. The index is unsigned, so a negative
// argument turns into a large one and reads 0.
uint8_t CKadelRulPrmStroke::GetMuteRhythmPos(uint32_t index) const {
  if (index < 16) return m_MuteRhythmPos[index];
  if (index < 24) return m_MuteRhythmPos2[index - 16];
  return 0;
}

void CKadelRulPrmStroke::SetMuteRhythmPos(uint32_t index, uint8_t value) {
  if (index < 16)
    m_MuteRhythmPos[index] = value;
  else if (index < 24)
    m_MuteRhythmPos2[index - 16] = value;
}
