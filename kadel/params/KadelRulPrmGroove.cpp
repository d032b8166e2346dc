/*
 * Sets the groove defaults, reads and writes the record in its successive layouts, and works out
 * the amounts by which the sets scale their rates. A load fills the fields its layout has, puts
 * outdated values in Old, and then runs the Upgrade steps from oldest to newest, because later
 * steps use what earlier ones set. CalcAmountRef derives the reference from the switches and
 * rates; ResetGrooveNote copies it into the amount, and Scaled relates the two.
 */
#include "kadel/params/KadelRulPrmGroove.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "kadel/params/KadelRulPrm.h"
#include "kadel/params/KadelRulPrmBeat.h"
#include "platform/afx/Exception.h"

using zep::kadel::prm::Reader;
using zep::kadel::prm::Writer;

namespace {

// The conversion steps, oldest first; a reader enters the chain at its first step.
constexpr int kSteps[] = {1100, 1221, 1232, 1252, 1293, 1363, 2013, 2014, 2020, 2027, 2045, 2060, 2066, 2078, 2084};

int FirstStep(int reader) {
  if (reader <= 1200) return 1100;
  // A 1320 layout still holds whole-number units, which Record reads below 1363. The search below
  // would start it at step 1363 and leave them unconverted, so it enters at 1293.
  if (reader == 1320) return 1293;
  for (int step : kSteps)
    if (step >= reader) return step;
  // Lies above all the steps, so a reader such as 2089 runs none.
  return 9999;
}

}  // namespace

CKadelRulPrmGroove::CKadelRulPrmGroove()
    : CKadelRulPrm({1, 101, 150, 156, 157, 202, 203, 204, 218, 219, 222, 254}, {}) {
  SetDefault();
}

void CKadelRulPrmGroove::SetDefault() {
  Clear();
  m_bChordShift = 1;
  m_nChordShiftAux = 20;
  m_nChordShiftTime = 15;
  m_nChordShiftVelo = 8;
  m_bSwing = 1;
  m_dSwingRate = 0.55;
  m_dSwingUnit = 0.25;
  m_bSwingTriplet = 0;
  m_bRandomTiming = 1;
  m_nRandomOffset = 0;
  m_nRandomWidth = 10;
  m_bCutGate1 = 1;
  m_nCutGate1Margin = 10;
  m_dCutGate1Rate = 0.9;
  m_dCutBaseNote = 240.0;
  m_bCutGateAll = 1;
  m_dCutGateAllRate = 0.64;
  m_dCutGateAllMax = 0.95;
  m_dCutGateAllMin = 0.85;
  m_bCutSame = 1;
  m_nCutSameAux = 40;
  m_nCutSameVelo = -12;
  m_nCutSameTempo = 80;
  m_dCutSameRate = 0.84;
  m_bGroovingNote = 1;
  m_nGroovingAmount = 48;
  m_nGroovingAux1 = 30;
  m_bGroovingSyncoMid = 0;
  m_nGroovingAux2 = 24;
  m_nGroovingAux3 = 50;
  m_nGroovingAux4 = 200;
  m_dGroovingUnit = 0.5;
  m_bGroovingLegato = 1;
  m_bGroovingTie = 1;
  m_bGroovingSameUnit = 0;
  m_bGroovingTriplet = 0;
  m_bGroovNote2 = 1;
  m_bGroovNote2Aux1 = m_bGroovNote2Aux2 = 0;
  m_bGroovNote2Legato = 1;
  m_bGroovNote2SameUnit = 0;
  m_dGroovNote2Other = 0.95;
  m_dGroovNote2Base = 240.0;
  m_dGroovNote2Aux1 = m_dGroovNote2Aux2 = 1.0;
  m_nBeatPatternFirst = 1;
  m_nBeatPatternLast = 4;
  const double rates[12] = {0.7, 0.95, 0.95, 0.95, 0.75, 0.95, 0.95, 0.95, 0.95, 0.95, 0.95, 0.95};
  std::copy(std::begin(rates), std::end(rates), m_dBeatRate);
  m_bCrossAccent = 1;
  m_dCutHarmoRate = 1.0;
  // ResetGrooveNote reads the grid time through Beat(), so without a beat group the defaults end
  // here. Update has to come before ResetGrooveNote, which copies the reference into the amount;
  // the defaults give 95 for both.
  if (!m_beat) return;
  SetOffered();
  Update();
  ResetGrooveNote();
}

// One field order serves Writer and Reader, with v choosing the fields. An early return means that
// the layout ends there, and the later members keep the values they held until Upgrade sets them.
template <class F>
void CKadelRulPrmGroove::Record(F f, int v, Old& old) {
  double dropped = 0;
  int32_t droppedWord = 0;
  // Layouts before 1.320 keep an unused real after each rule's switch.
  auto sw = [&](int32_t& on) {
    f(on);
    if (v < 1320) f(dropped);
  };
  if (v >= 2020) f.All(m_bSwingOffered, m_bGrooveOffered);
  sw(m_bChordShift);
  f.All(m_nChordShiftAux, m_nChordShiftTime, m_nChordShiftVelo);
  sw(m_bSwing);
  if (v < 1363) {
    f(old.swingUnit);
    old.hasSwingUnit = true;
  }
  f(m_dSwingRate);
  if (v >= 1363) f(m_dSwingUnit);
  if (v >= 2014) f(m_bSwingTriplet);
  if (v < 1221) return;
  sw(m_bRandomTiming);
  f.All(m_nRandomOffset, m_nRandomWidth);
  if (v < 1232) return;
  sw(m_bCutGate1);
  f(m_nCutGate1Margin);
  if (v >= 2060) {
    f.All(m_dCutGate1Rate, m_dCutBaseNote, m_bCutGateAll, m_dCutGateAllRate, m_dCutGateAllMax, m_dCutGateAllMin,
          m_bCutSame, m_nCutSameAux, m_nCutSameVelo, m_nCutSameTempo, m_dCutSameRate);
  } else {
    sw(m_bCutGateAll);
    f.All(old.cutAllRate, old.cutAllMax, old.cutAllMin);
    old.hasCutAllRates = true;
    if (v < 1252) return;
    sw(m_bCutSame);
    f.All(old.cutSameRate, m_nCutSameAux, droppedWord, m_nCutSameVelo, m_nCutSameTempo);
    old.hasCutSameRate = true;
  }
  if (v < 1293) return;
  sw(m_bGroovingNote);
  if (v < 1363) {
    f(old.groovingUnit);
    old.hasGroovingUnit = true;
  }
  f.All(m_nGroovingAmount, m_nGroovingAux1, m_bGroovingSyncoMid, m_nGroovingAux2, m_nGroovingAux3, m_nGroovingAux4);
  if (v >= 1363) f.All(m_dGroovingUnit, m_bGroovingLegato, m_bGroovingTie, m_bGroovingSameUnit);
  if (v >= 2013) f(m_bGroovingTriplet);
  if (v < 2027) return;
  f(m_bGroovNote2);
  if (v >= 2066) {
    f.All(m_bGroovNote2Aux1, m_bGroovNote2Aux2, m_bGroovNote2Legato, m_bGroovNote2SameUnit, m_dGroovNote2Other,
          m_dGroovNote2Base, m_dGroovNote2Aux1, m_dGroovNote2Aux2, m_nBeatPatternFirst, m_nBeatPatternLast, m_dBeatRate);
  } else {
    f.All(old.beatA, old.beatB, m_bGroovNote2Aux1, m_bGroovNote2Aux2, old.flagA, old.flagB, m_bGroovNote2Legato,
          m_bGroovNote2SameUnit, old.rateA, old.rateB, m_dGroovNote2Other, m_dGroovNote2Base);
    if (v >= 2045) f.All(m_dGroovNote2Aux1, m_dGroovNote2Aux2);
  }
  if (v >= 2078) f.All(m_bCrossAccent, m_dCutHarmoRate);
  if (v >= 2084) f(m_bGrooveOn);
  // Sits between the 2084 fields, which is why their test appears twice. For files from before
  // 2089, step 2084 takes this switch from m_bSwing.
  if (v >= 2089) f(m_bSwingOn);
  if (v >= 2084) f.All(m_dGrooveNote, m_dGrooveAmount);
}

void CKadelRulPrmGroove::Serialize(CArchive& ar) {
  Old old;
  if (ar.IsStoring()) Record(Writer{ar}, 2089, old);
}

void CKadelRulPrmGroove::LoadVer2089(CArchive& ar) {
  Old old;
  if (ar.IsLoading()) Record(Reader{ar}, 2089, old);
}

void CKadelRulPrmGroove::LoadLayout(CArchive& ar, int reader) {
  if (!ar.IsLoading()) return;
  Old old;
  if (reader >= 1200) {
    Record(Reader{ar}, reader, old);
  } else {
    // 1.100 and 1.101: the chord shift and swing values among unused bytes and two strings.
    const Reader r{ar};
    double dropped = 0;
    BYTE unused[8];
    CString text;
    r.All(m_bChordShift, dropped, m_nChordShiftAux, m_nChordShiftTime, m_nChordShiftVelo, m_bSwing);
    // Read tells of a short file by its count, so the exception is raised here; going on would
    // read the later fields from the wrong place.
    if (ar.Read(unused, 4) != 4) AfxThrowArchiveException(CArchiveException::endOfFile);
    ar >> text;
    r(dropped);
    if (reader >= 1101) {
      r.All(old.swingUnit, m_dSwingRate);
      old.hasSwingUnit = true;
    }
    for (int k = 0; k < 2; ++k) {
      if (ar.Read(unused, 8) != 8) AfxThrowArchiveException(CArchiveException::endOfFile);
      if (k == 0) ar >> text;
    }
  }
  const int first = FirstStep(reader);
  for (int step : kSteps) {
    // Step 2014 derives the offered switches and runs just for a chain that starts at it. Older
    // files pass it by and keep the offered switches the group held.
    if (step < first || (step == 2014 && first != 2014)) continue;
    Upgrade(step, old);
  }
}

void CKadelRulPrmGroove::Upgrade(int step, const Old& old) {
  switch (step) {
    case 1100: m_bRandomTiming = 0; break;
    case 1221: m_bCutGate1 = m_bCutGateAll = 0; break;
    case 1232: m_bCutSame = 0; break;
    case 1252: m_bGroovingNote = 0; break;
    case 1293:
      if (old.hasSwingUnit)
        m_dSwingUnit = old.swingUnit <= 0
                           ? 0.0
                           : std::pow(2.0, std::trunc(std::log(static_cast<double>(old.swingUnit)) / std::log(480.0)));
      m_bGroovingLegato = m_bGroovingTie = m_bGroovingSameUnit = 1;
      // The factor is 1/480: a stored 240 becomes 0.5.
      if (old.hasGroovingUnit) m_dGroovingUnit = old.groovingUnit * 0.0020833333333333333;
      break;
    case 1363: m_bGroovingTriplet = 0; break;
    case 2013: m_bSwingTriplet = 0; break;
    case 2014:
      m_bSwingOffered = m_bSwing;
      m_bGrooveOffered = m_bGroovingNote;
      break;
    case 2020: m_bGroovNote2 = 0; break;
    case 2027:
      m_dGroovNote2Aux1 = old.flagA ? m_dGroovNote2Other : 1.0;
      m_dGroovNote2Aux2 = old.flagB ? m_dGroovNote2Other : 1.0;
      break;
    case 2045:
      // Percentages become rates; a record without the cut block keeps the rates the group held.
      if (old.hasCutAllRates) {
        m_dCutGateAllRate = old.cutAllRate * 0.01;
        m_dCutGateAllMax = old.cutAllMax * 0.01;
        m_dCutGateAllMin = old.cutAllMin * 0.01;
      }
      if (old.hasCutSameRate) m_dCutSameRate = old.cutSameRate * 0.01;
      m_dCutGate1Rate = 0.9;
      m_dCutBaseNote = 240.0;
      break;
    case 2060:
      std::fill(std::begin(m_dBeatRate), std::end(m_dBeatRate), m_dGroovNote2Other);
      m_nBeatPatternFirst = 1;
      m_nBeatPatternLast = 4;
      // Beats 1 to 6 map to the even indexes 0 to 10, so beat 3 sets index 4. Any other number, 0
      // included, leaves the filled rate alone. Beat A is written last and wins when both name the
      // same beat.
      if (old.beatB >= 1 && old.beatB <= 6) m_dBeatRate[2 * (old.beatB - 1)] = old.rateB;
      if (old.beatA >= 1 && old.beatA <= 6) m_dBeatRate[2 * (old.beatA - 1)] = old.rateA;
      break;
    case 2066:
      m_dCutHarmoRate = 1.0;
      m_bCrossAccent = 0;
      break;
    // Needs the switches of steps 1252 and 2020 and the rates of step 2060 to be in place.
    case 2078: CalcAmountRef(); break;
    case 2084: m_bSwingOn = m_bSwing; break;
    default: break;
  }
}

void CKadelRulPrmGroove::SetOffered() {
  m_bSwingOffered = m_bSwing;
  m_bGrooveOffered = m_bGroovNote2 | m_bGroovingNote;
}

// When both rules are on, the second one wins, as in ResetGrooveNote and GetSwingRatio. With both
// off the reference stays as it was.
void CKadelRulPrmGroove::CalcAmountRef() {
  if (m_bGroovingNote) m_dGrooveAmountRef = m_nGroovingAmount;
  if (m_bGroovNote2) {
    double largest = m_dBeatRate[0];
    for (double r : m_dBeatRate) largest = std::max(largest, r);
    largest = std::max(largest, m_dGroovNote2Other);
    m_dGrooveAmountRef = largest * 100.0;
  }
}

void CKadelRulPrmGroove::ResetGrooveNote() {
  m_dGrooveNote = 1.0;
  if (m_bGroovingNote) m_dGrooveNote = static_cast<uint32_t>(Beat().gridTime) * m_dGroovingUnit;
  if (m_bGroovNote2) m_dGrooveNote = m_dGroovNote2Base;
  m_dGrooveAmount = m_dGrooveAmountRef;
}

double CKadelRulPrmGroove::GetSwingRatio() const {
  const uint32_t n = static_cast<uint32_t>(Beat().gridTime);
  double r = 1.0;
  if (m_bGroovingNote) r = n == 0 ? 1.0 : (m_dGrooveNote / n) * m_dSwingUnit / m_dGroovingUnit;
  if (m_bGroovNote2) {
    const double x = n * m_dSwingUnit;
    // Right after a reset the groove note equals its base and the result is the swing unit, 0.25
    // by default; a note of 120 over a base of 240 halves it to 0.125. A grid time of 0 makes x 0,
    // so the test also guards the division by n.
    r = x == 0.0 ? 1.0 : (m_dGrooveNote / n) * x / m_dGroovNote2Base;
  }
  return r;
}

double CKadelRulPrmGroove::Scaled(double v) const {
  // Amount 47.5 over reference 95 turns 0.95 into 0.475. A reference of 0 leaves the value
  // unscaled, and the floor keeps the two printed decimals from becoming 0.00.
  const double scaled = m_dGrooveAmountRef == 0.0 ? v : v * m_dGrooveAmount / m_dGrooveAmountRef;
  return scaled < 0.01 ? 0.01 : scaled;
}
