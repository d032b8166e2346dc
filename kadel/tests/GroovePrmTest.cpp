// The groove group: its derived values, its record and the records of older files with their
// conversion steps.
#include <gtest/gtest.h>

#include <string>

#include "kadel/params/KadelRulPrm.h"
#include "kadel/tests/PrmFixture.h"

namespace {

using kadeltest::ByteWriter;
using kadeltest::Bytes;
using kadeltest::LoadedLeft;
using kadeltest::RecordOf;

// LoadedLeft gives the number of bytes a reader left in the archive, so 0 means the record was
// used up exactly and -1 stands for an archive error. RecordOf gives the bytes a group stores. The
// round trip joins the two: store, read into a fresh set, store again and compare.
TEST(KadelGroovePrm, LinkedDefaultsAndTheRecord) {
  CKadelRulPrmSet set;
  CKadelRulPrmGroove& g = set.groove;
  EXPECT_EQ(g.m_bSwingOffered, 1);
  EXPECT_EQ(g.m_bGrooveOffered, 1);
  EXPECT_EQ(g.m_dGrooveAmountRef, 95.0);
  EXPECT_EQ(g.m_dGrooveAmount, 95.0);
  EXPECT_EQ(g.m_dGrooveNote, 240.0);
  EXPECT_EQ(g.m_bGrooveOn, 0);
  EXPECT_EQ(g.m_bSwingOn, 0);
  EXPECT_DOUBLE_EQ(g.GetSwingRatio(), 0.25);
  // SetDefault leaves these two switches alone. They were 0 after construction, so the 1s checked
  // after the call are the ones set here.
  g.m_bGrooveOn = g.m_bSwingOn = 1;
  g.SetDefault();
  EXPECT_EQ(g.m_bGrooveOn, 1);
  EXPECT_EQ(g.m_bSwingOn, 1);

  // Index 11 is the last of the twelve beat rates, and 47.5 differs from the default amount of
  // 95.0, so a reader that skipped or misplaced either field would not give the same bytes again.
  g.m_dBeatRate[11] = 0.5;
  g.m_dGrooveAmount = 47.5;
  const Bytes b = RecordOf(g);
  ASSERT_EQ(b.size(), 328u);
  CKadelRulPrmSet back;
  EXPECT_EQ(LoadedLeft(b, [&](CArchive& ar) { back.groove.LoadVer2089(ar); }), 0);
  EXPECT_EQ(RecordOf(back.groove), b);
  EXPECT_EQ(back.groove.m_dBeatRate[11], 0.5);
}

TEST(KadelGroovePrm, DerivedValuesBySwitch) {
  CKadelRulPrmSet set;
  CKadelRulPrmGroove& g = set.groove;
  // The switches are plain fields, so the derived values are refreshed by calling CalcAmountRef
  // and ResetGrooveNote after a change. With this switch off the reference goes from 95.0 to 48.0,
  // while the note stays at 240.0.
  g.m_bGroovNote2 = 0;
  g.CalcAmountRef();
  g.ResetGrooveNote();
  EXPECT_EQ(g.m_dGrooveAmountRef, 48.0);
  EXPECT_EQ(g.m_dGrooveNote, 240.0);
  EXPECT_DOUBLE_EQ(g.GetSwingRatio(), 0.25);
  g.m_bGroovingNote = 0;
  // 12.0 is neither of the two references seen so far. It must survive CalcAmountRef, which leaves
  // the reference alone while grooving is off; ResetGrooveNote still acts and sets the note to
  // 1.0.
  g.m_dGrooveAmountRef = 12.0;
  g.CalcAmountRef();
  g.ResetGrooveNote();
  EXPECT_EQ(g.m_dGrooveAmountRef, 12.0);
  EXPECT_EQ(g.m_dGrooveNote, 1.0);
  EXPECT_EQ(g.GetSwingRatio(), 1.0);
  g.m_bGroovingNote = 1;
  // Grooving is on again, but the grid time is zero; the ratio must still come out as a finite
  // 1.0.
  set.beat.gridTime = 0;
  EXPECT_EQ(g.GetSwingRatio(), 1.0);

  // The grooving rates follow the amount over its reference, never below 0.01.
  g.m_dGrooveAmountRef = 50.0;
  g.m_dGrooveAmount = 25.0;
  // 0.8 * 25 / 50 = 0.4. A rate of 0.0 would stay 0 by the same rule, so the next check meets the
  // lower limit of 0.01.
  EXPECT_DOUBLE_EQ(g.Scaled(0.8), 0.4);
  EXPECT_EQ(g.Scaled(0.0), 0.01);
  g.m_dGrooveAmount = 50.0;
  EXPECT_EQ(g.Scaled(0.8), 0.8);
  // With an amount of 50.0 over a reference of zero there is no usable quotient, so the rate is
  // handed back unscaled.
  g.m_dGrooveAmountRef = 0.0;
  EXPECT_EQ(g.Scaled(0.3), 0.3);
}

// The size of every older layout, from the table of layouts, each read to exactly its end.
TEST(KadelGroovePrm, EveryLayoutIsReadToItsEnd) {
  // Sizes do not simply grow with the layout number: 1.293 takes 153 bytes and 1.320 only 97. The
  // + 2 of 1.100 is the length byte of each of its two strings, which are empty in a record of
  // zeros; its other fields add up to 54.
  const std::pair<int, size_t> layouts[] = {{2084, 324}, {2078, 304}, {2066, 292}, {2060, 216}, {2045, 180},
                                            {2027, 164}, {2020, 118}, {2014, 110}, {2013, 109}, {1363, 108},
                                            {1320, 97},  {1293, 153}, {1252, 122}, {1232, 96},  {1221, 62},
                                            {1200, 46},  {1101, 66 + 2}, {1100, 54 + 2}};
  for (const auto& layout : layouts) {
    const int reader = layout.first;
    const size_t size = layout.second;
    CKadelRulPrmSet set;
    EXPECT_EQ(LoadedLeft(Bytes(size, 0), [&](CArchive& ar) { set.groove.LoadLayout(ar, reader); }), 0) << reader;
    // Zero bytes left alone would not show that the reader wants the whole record. One byte less
    // must raise the archive's error, and the two checks together fix the size exactly.
    EXPECT_EQ(LoadedLeft(Bytes(size - 1, 0), [&](CArchive& ar) { set.groove.LoadLayout(ar, reader); }), -1) << reader;
  }
}

TEST(KadelGroovePrm, OlderRecordsAreConverted) {
  CKadelRulPrmSet current;
  // The swing switch and its panel switch are set differently, so the record holds a 0 for one and
  // a 1 for the other. The 1 lies in the four bytes cut out for the 2.084 record.
  current.groove.m_bSwing = 0;
  current.groove.m_bSwingOn = 1;
  const Bytes record = RecordOf(current.groove);
  {
    // 2.084: no swing panel switch; it follows the swing switch.
    CKadelRulPrmSet set;
    // Bytes 308 to 311 are left out: 308 + (328 - 312) = 324, the size of the 2.084 layout.
    Bytes b(record.begin(), record.begin() + 308);
    b.insert(b.end(), record.begin() + 312, record.end());
    EXPECT_EQ(LoadedLeft(b, [&](CArchive& ar) { set.groove.LoadLayout(ar, 2084); }), 0);
    EXPECT_EQ(set.groove.m_bSwingOn, 0);
  }
  // A 2.045 record written field by field: old percentages, old beats and rates.
  auto layout2045 = [](int16_t beatA, double rateA, int16_t beatB, double rateB, uint8_t flagA) {
    // The widths must match the old layout exactly, since nothing in a record names its fields.
    // The seven groups of writes take 43, 16, 10, 18, 31, 14 and 48 bytes, 180 in all.
    ByteWriter w;
    w.I32(1).I32(1).I32(1).I32(20).I32(15).I16(8).I32(1).F64(0.55).F64(0.25).I8(0);  // to the swing triplet
    w.I32(1).I16(0).I16(10).I32(1).I32(10);                                          // random timing, cut gate 1
    w.I32(1).Put<uint16_t>(64).Put<uint16_t>(95).Put<uint16_t>(85);                   // cut gate all
    w.I32(1).Put<uint16_t>(84).I32(40).I32(0).I16(-12).Put<uint16_t>(80);            // cut same
    w.I32(1).Put<uint16_t>(48).I32(30).I8(0).I32(24).I16(50).I16(200).F64(0.5).I8(1).I8(1).I8(0).I8(0);
    w.I32(1).I16(beatA).I16(beatB).I8(0).I8(0).Put<uint8_t>(flagA).Put<uint8_t>(0).I8(1).I8(0);
    w.F64(rateA).F64(rateB).F64(0.95).F64(240.0).F64(1.0).F64(1.0);
    return w.bytes;
  };
  {
    CKadelRulPrmSet set;
    CKadelRulPrmGroove& g = set.groove;
    const Bytes b = layout2045(1, 0.5, 3, 0.6, 0);
    ASSERT_EQ(b.size(), 180u);
    EXPECT_EQ(LoadedLeft(b, [&](CArchive& ar) { g.LoadLayout(ar, 2045); }), 0);
    // The old file holds whole percentages and the group holds fractions, so 64 becomes 0.64; the
    // other cut-gate-all values and the cut-same rate follow the same rule.
    EXPECT_DOUBLE_EQ(g.m_dCutGateAllRate, 0.64);
    EXPECT_DOUBLE_EQ(g.m_dCutGateAllMax, 0.95);
    EXPECT_DOUBLE_EQ(g.m_dCutGateAllMin, 0.85);
    EXPECT_DOUBLE_EQ(g.m_dCutSameRate, 0.84);
    EXPECT_EQ(g.m_dCutGate1Rate, 0.9);
    EXPECT_EQ(g.m_dCutBaseNote, 240.0);
    // The old beats count from 1 and the twelve rates lie two to a beat, so beat b lands at index
    // (b - 1) * 2: beat 1 at 0 and beat 3 at 4. The other ten hold 0.95, the number written after
    // the two rates in the record.
    for (int k = 0; k < 12; ++k) EXPECT_EQ(g.m_dBeatRate[k], k == 0 ? 0.5 : k == 4 ? 0.6 : 0.95) << k;
    EXPECT_EQ(g.m_nBeatPatternFirst, 1);
    EXPECT_EQ(g.m_nBeatPatternLast, 4);
    EXPECT_EQ(g.m_bCrossAccent, 0);
    // A fresh group has 0 here, so the 1 comes from the load, where the swing switch is 1.
    EXPECT_EQ(g.m_bSwingOn, 1);
  }
  // Edge cases of the beat index. When both beats are 2, the first rate, 0.4, stands at index 2.
  // Beats 0 and 7 would fall outside the twelve rates and are dropped, which at = -1 expresses as
  // no changed index. Beat 6 is the last one that fits, at index 10.
  for (auto [beatA, beatB, at, rate] : {std::tuple{2, 2, 2, 0.4}, {0, 7, -1, 0.0}, {6, 0, 10, 0.4}}) {
    CKadelRulPrmSet set;
    EXPECT_EQ(LoadedLeft(layout2045(static_cast<int16_t>(beatA), 0.4, static_cast<int16_t>(beatB), 0.3, 1),
                         [&](CArchive& ar) { set.groove.LoadLayout(ar, 2045); }),
              0);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(set.groove.m_dBeatRate[k], k == at ? rate : 0.95) << beatA << " " << k;
  }
}

TEST(KadelGroovePrm, TheOldestLayoutsAndTheirUnits) {
  // 1.320: the old swing unit after the swing switch, the old grooving unit after its switch.
  auto layout1320 = [](int32_t swingUnit, uint32_t groovingUnit) {
    ByteWriter w;
    w.I32(1).I32(20).I32(15).I16(8).I32(1).I32(swingUnit).F64(0.6);
    w.I32(1).I16(0).I16(10).I32(1).I32(10);
    w.I32(1).Put<uint16_t>(64).Put<uint16_t>(95).Put<uint16_t>(85);
    w.I32(1).Put<uint16_t>(84).I32(40).I32(0).I16(-12).Put<uint16_t>(80);
    w.I32(1).Put<uint32_t>(groovingUnit).Put<uint16_t>(48).I32(30).I8(0).I32(24).I16(50).I16(200);
    return w.bytes;
  };
  struct Case {
    int32_t swingUnit;
    uint32_t groovingUnit;
    double wantSwing, wantGrooving;
  } cases[] = {{480, 240, 2.0, 0.5}, {240, 480, 1.0, 1.0}, {0, 0, 0.0, 0.0}, {-3, 120, 0.0, 0.25}};
  for (const Case& c : cases) {
    CKadelRulPrmSet set;
    CKadelRulPrmGroove& g = set.groove;
    const Bytes b = layout1320(c.swingUnit, c.groovingUnit);
    ASSERT_EQ(b.size(), 97u);
    EXPECT_EQ(LoadedLeft(b, [&](CArchive& ar) { g.LoadLayout(ar, 1320); }), 0);
    EXPECT_EQ(g.m_dSwingUnit, c.wantSwing) << c.swingUnit;
    EXPECT_DOUBLE_EQ(g.m_dGroovingUnit, c.wantGrooving) << c.groovingUnit;
    EXPECT_EQ(g.m_dSwingRate, 0.6);
    EXPECT_EQ(g.m_bGroovNote2, 0);
    EXPECT_EQ(g.m_bGroovingLegato, 1);
    EXPECT_EQ(g.m_bGroovingSameUnit, 1);
    // A 1.320 file holds no flags: both extra rates are 1.
    EXPECT_EQ(g.m_dGroovNote2Aux1, 1.0);
  }
  // 1.252 has no grooving block; its unit stays as it was.
  CKadelRulPrmSet set;
  CKadelRulPrmGroove& g = set.groove;
  // 0.75 is a value that a record of zeros cannot supply, so finding it after the load shows the
  // unit was not written. The grooving switch is not kept in the same way: it ends at 0.
  g.m_dGroovingUnit = 0.75;
  EXPECT_EQ(LoadedLeft(Bytes(122, 0), [&](CArchive& ar) { g.LoadLayout(ar, 1252); }), 0);
  EXPECT_EQ(g.m_dGroovingUnit, 0.75);
  EXPECT_EQ(g.m_bGroovingNote, 0);
  EXPECT_EQ(g.m_bCrossAccent, 0);
  EXPECT_EQ(g.m_bSwingOn, g.m_bSwing);
  // 1.100 holds no swing unit: it stays as it was.
  CKadelRulPrmSet oldest;
  oldest.groove.m_dSwingUnit = 0.125;
  ByteWriter w;
  // The two strings have different lengths, so the reader must step over each by its own length
  // byte. A fixed step would leave bytes over or run past the end.
  w.I32(1).F64(0).I32(20).I32(15).I16(8).I32(1).I32(0).Str("a").F64(0).F64(0).Str("bc").F64(0);
  EXPECT_EQ(LoadedLeft(w.bytes, [&](CArchive& ar) { oldest.groove.LoadLayout(ar, 1100); }), 0);
  EXPECT_EQ(oldest.groove.m_dSwingUnit, 0.125);
  EXPECT_EQ(oldest.groove.m_bRandomTiming, 0);
  EXPECT_EQ(oldest.groove.m_bCutGate1, 0);
  // Records without the cut-gate-all block (before 1.232) or the cut-same block (before 1.252)
  // keep the rates the group held; a 1.232 record brings its own cut-gate-all percentages.
  struct CutCase {
    int reader;
    size_t size;
    double all, max, min, same;
  } cutCases[] = {{1221, 62, 0.5, 0.9, 0.8, 0.7}, {1200, 46, 0.5, 0.9, 0.8, 0.7}, {1232, 96, 0.0, 0.0, 0.0, 0.7}};
  for (const CutCase& c : cutCases) {
    CKadelRulPrmSet held;
    CKadelRulPrmGroove& h = held.groove;
    // Four different values, none of them 0, so a rate taken from the wrong field or from the zero
    // bytes of the record is told apart from one that was kept.
    h.m_dCutGateAllRate = 0.5, h.m_dCutGateAllMax = 0.9, h.m_dCutGateAllMin = 0.8, h.m_dCutSameRate = 0.7;
    EXPECT_EQ(LoadedLeft(Bytes(c.size, 0), [&](CArchive& ar) { h.LoadLayout(ar, c.reader); }), 0) << c.reader;
    EXPECT_EQ(h.m_dCutGateAllRate, c.all) << c.reader;
    EXPECT_EQ(h.m_dCutGateAllMax, c.max) << c.reader;
    EXPECT_EQ(h.m_dCutGateAllMin, c.min) << c.reader;
    EXPECT_EQ(h.m_dCutSameRate, c.same) << c.reader;
  }
}

TEST(KadelGroovePrm, TimingTextsPrintTheirValues) {
  CKadelRulPrmSet set;
  CKadelRulPrmGroove& g = set.groove;
  // Each call builds the set's text anew from the current fields. The newlines on both sides make
  // it a match of the whole line, padding included, so a longer line that merely contains the text
  // does not count.
  auto has = [&](int number, const std::string& line) {
    g.BuildSet(number);
    return g.GetText().str().find("\n" + line + "\n") != std::string::npos;
  };
  EXPECT_TRUE(has(1, "#val1:_val3 *  0.25 *  1.00"));
  EXPECT_TRUE(has(1, "#val4: 0.5500"));
  EXPECT_TRUE(has(1, "#exp15:nSrch:CKadelExpDebug_i2( 1{_thisEvnt}, \"Swing\",  0.25)"));
  g.m_bSwingTriplet = 1;
  // With grooving off the first factor prints as 1.00 instead of 0.25; the triplet switch turns
  // the second from 1.00 to 0.67.
  g.m_bGroovingNote = g.m_bGroovNote2 = 0;
  EXPECT_TRUE(has(1, "#val1:_val3 *  1.00 *  0.67"));
  g.m_bSwingTriplet = 0;
  g.m_bGroovingNote = g.m_bGroovNote2 = 1;
  EXPECT_TRUE(has(101, "#val11:15"));
  EXPECT_TRUE(has(101, "#val12:8"));
  EXPECT_TRUE(has(101, "#val7:_val9 *  0.04"));
  EXPECT_TRUE(has(202, "#func1:CKadelSrchRnd(10, &_val2)"));
  EXPECT_TRUE(has(202, "#val3:_val92 + 0"));
  EXPECT_TRUE(has(202, "#func66:CKadelSrchPutNoteInfoType(_val206,_evnt16,1, _val46)"));
  EXPECT_TRUE(has(202, "#func47:CKadelSrchSetSearchedThis(_val206, _evnt16)"));
  // The name belongs to the set built last, here 202, so this check must follow the calls for that
  // number. The spelling is part of what is compared.
  EXPECT_EQ(g.GetName().str(), "Random_Timimg");
  // The offset is printed after a fixed plus sign, so a negative one gives "+ -5" rather than a
  // subtraction.
  g.m_nRandomOffset = -5;
  EXPECT_TRUE(has(202, "#val3:_val92 + -5"));
}

}  // namespace
