// The pedal, strings, tempo and timbre groups: records, the records of older files, and the
// values their rule sets print.
#include <gtest/gtest.h>

#include <string>

#include "kadel/params/KadelRulPrm.h"
#include "kadel/tests/PrmFixture.h"

namespace {

using kadeltest::ByteWriter;
using kadeltest::Bytes;
using kadeltest::LoadedLeft;
using kadeltest::RecordOf;
using kadeltest::Stored;


bool Has(CKadelRulPrm& g, int set, const std::string& line) {
  g.BuildSet(set);
  return g.GetText().str().find("\n" + line + "\n") != std::string::npos;
}

TEST(KadelPerformPrm, DefaultRecordsByteForByte) {
  CKadelRulPrmSet set;
  ByteWriter pedal;
  pedal.I32(1).I8(1).I8(1).I8(127).I8(1).I8(60).F64(0.25).I8(1).F64(1.0).I8(1).I8(60).F64(1.0).I8(1);
  EXPECT_EQ(RecordOf(set.pedal), pedal.bytes);
  EXPECT_EQ(pedal.bytes.size(), 37u);
  EXPECT_EQ(RecordOf(set.strumTime), (Bytes{1, 0, 0, 0, 1, 0, 0, 0, 0, 250, 247, 244}));
  ByteWriter tempo;
  tempo.I32(0).I32(1).I32(0).F64(1.0).F64(0.5).I8(-5);
  EXPECT_EQ(RecordOf(set.tempo), tempo.bytes);
  EXPECT_EQ(tempo.bytes.size(), 29u);
  EXPECT_EQ(RecordOf(set.filterEg), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Values off their defaults come back through each current reader.
  set.pedal.m_LowOnOffKey = 33;
  set.strumTime.m_Velo4 = -20;
  set.tempo.m_RitSw = 1;
  set.filterEg.m_Release = -7;
  CKadelRulPrmSet back;
  EXPECT_EQ(LoadedLeft(RecordOf(set.pedal), [&](CArchive& ar) { back.pedal.LoadVer2070(ar); }), 0);
  EXPECT_EQ(LoadedLeft(RecordOf(set.strumTime), [&](CArchive& ar) { back.strumTime.LoadVer2001(ar); }), 0);
  EXPECT_EQ(LoadedLeft(RecordOf(set.tempo), [&](CArchive& ar) { back.tempo.LoadVer2020(ar); }), 0);
  EXPECT_EQ(LoadedLeft(RecordOf(set.filterEg), [&](CArchive& ar) { back.filterEg.LoadVer1320(ar); }), 0);
  EXPECT_EQ(RecordOf(back.pedal), RecordOf(set.pedal));
  EXPECT_EQ(RecordOf(back.strumTime), RecordOf(set.strumTime));
  EXPECT_EQ(RecordOf(back.tempo), RecordOf(set.tempo));
  EXPECT_EQ(RecordOf(back.filterEg), RecordOf(set.filterEg));
}

TEST(KadelPerformPrm, OlderRecords) {
  // Pedal: 2.001-2.069 hold 26 bytes and switch the two newer sets off; older files the group.
  CKadelRulPrmSet set;
  set.pedal.m_LastEvntRestRate = 3.0;
  const Bytes current = RecordOf(set.pedal);
  EXPECT_EQ(LoadedLeft(Bytes(current.begin(), current.begin() + 26), [&](CArchive& ar) { set.pedal.LoadLayout(ar, 2001); }),
            0);
  EXPECT_EQ(set.pedal.m_PedalSw, 1);
  EXPECT_EQ(set.pedal.m_LowOnOffSw, 0);
  EXPECT_EQ(set.pedal.m_ShortenSw, 0);
  EXPECT_EQ(set.pedal.m_LastEvntRestRate, 3.0);
  CKadelRulPrmSet none;
  none.pedal.m_CloseIntvKey = 90;
  EXPECT_EQ(LoadedLeft({}, [&](CArchive& ar) { none.pedal.LoadLayout(ar, 1100); }), 0);
  EXPECT_EQ(none.pedal.m_PedalSw, 0);
  EXPECT_EQ(none.pedal.m_ShortenSw, 0);
  EXPECT_EQ(none.pedal.m_CloseIntvKey, 90);
  EXPECT_EQ(none.pedal.m_IncChordSw, 1);

  // Tempo: the 2.001 layout sets the offered flag from the stored switch; 1.321 holds one value.
  for (int32_t rit : {0, 1}) {
    CKadelRulPrmTempo t;
    t.m_RitOffered = 7;
    ByteWriter w;
    w.I32(1).I32(rit).F64(2.0).F64(0.25).I8(3);
    EXPECT_EQ(LoadedLeft(w.bytes, [&](CArchive& ar) { t.LoadLayout(ar, 2001); }), 0);
    EXPECT_EQ(t.m_RitOffered, rit);
    EXPECT_EQ(t.m_RitLength, 2.0);
  }
  CKadelRulPrmTempo t;
  t.m_RitLength = 4.0;
  t.m_RitSw = 1;
  EXPECT_EQ(LoadedLeft(ByteWriter().I32(0).bytes, [&](CArchive& ar) { t.LoadLayout(ar, 1321); }), 0);
  EXPECT_EQ(t.m_InitTempoSw, 0);
  EXPECT_EQ(t.m_RitSw, 1);
  EXPECT_EQ(t.m_RitLength, 4.0);
  EXPECT_EQ(LoadedLeft({}, [&](CArchive& ar) { t.LoadLayout(ar, 1100); }), 0);
  EXPECT_EQ(t.m_RitSw, 0);

  // Timbre: 1.206-1.319 hold an unused real after the switch; older files switch it off.
  CKadelRulPrmFilterEg f;
  ByteWriter w;
  w.I32(1).F64(9.0).I16(-64).I16(100).I16(2).I16(3);
  EXPECT_EQ(LoadedLeft(w.bytes, [&](CArchive& ar) { f.LoadLayout(ar, 1206); }), 0);
  EXPECT_EQ(f.m_FilterSw, 1);
  EXPECT_EQ(f.m_Brightness, -64);
  EXPECT_EQ(f.m_Release, 3);
  EXPECT_TRUE(Has(f, 122, "#exp1:CKadelExpStresContCcNoteCreAbs2( 1{_thisEvnt}, 1, 74, -50, -5, 0)  ; brightness"));
  EXPECT_TRUE(Has(f, 122, "#exp2:CKadelExpStresContCcNoteCreAbs2( 1{_thisEvnt}, 1, 71, -45, -5, 164)  ; harmonic content"));
  EXPECT_EQ(LoadedLeft({}, [&](CArchive& ar) { f.LoadLayout(ar, 1100); }), 0);
  EXPECT_EQ(f.m_FilterSw, 0);

  // Strings: files before 2.001 switch the time shift off and keep the chord velocities.
  CKadelRulPrmStrumTime st;
  st.m_Velo2 = 5;
  EXPECT_EQ(LoadedLeft({}, [&](CArchive& ar) { st.LoadLayout(ar, 1100); }), 0);
  EXPECT_EQ(st.m_TimeShiftSw, 0);
  EXPECT_EQ(st.m_ChordVeloSw, 1);
  EXPECT_EQ(st.m_Velo2, 5);
}

TEST(KadelPerformPrm, ValuesTheSetsPrint) {
  CKadelRulPrmSet set;
  struct Row {
    CKadelRulPrm* group;
    int set;
    const char* line;
  } rows[] = {
      {&set.strumTime, 107, "#val1:0"},
      {&set.strumTime, 107, "#val5:-6"},
      {&set.strumTime, 107, "#val6:-9"},
      {&set.strumTime, 107, "#val7:-12"},
      {&set.strumTime, 107, "#val27:_val26 + (_val6*_val13) + (_val7*_val14)"},
      {&set.strumTime, 107, "#func29:CKadelSrchGetArrayEvnt( 7 , &_evnt10)"},
      {&set.filterEg, 122, "#exp4:CKadelExpPackNrpnNoteCreAbs( 1{_thisEvnt}, 1, 1, 100, -35, 64)  ; release time"},
      {&set.tempo, 161, "#val1: 1.00"},
      {&set.tempo, 161, "#val9:100 *  0.50"},
      {&set.tempo, 161, "#exp1:Mstr:CKadelExpTempoRelCrv( 0, _str3, _str2, 100, _val9, -5, 10)"},
      {&set.tempo, 160, "#exp1:Mstr:CKadelExpTempoAbs( 0, _str1, _val4, _val7)"},
      {&set.pedal, 180, "#val2:_val1 *  0.41"},
      {&set.pedal, 181, "#val14:127"},
      {&set.pedal, 181, "#val5:_val40 * (_val38+_val39+_val29+_val30)"},
      {&set.pedal, 181, "#val75:_val51 * (_val37+_val38+_val28+_val29)"},
      {&set.pedal, 181, "#func45:CKadelSrchSelSw( _val62, 11, _val51, &_val63)"},
      {&set.pedal, 182, "#val1:60"},
      {&set.pedal, 182, "#val2:_val5 *  0.25"},
      {&set.pedal, 183, "#val7: 1.00"},
      {&set.pedal, 183, "#val1:_val6 *  1.00"},
      {&set.pedal, 183, "#val11: 0.41"},
      {&set.pedal, 187, "#val4:4"},
  };
  for (const Row& r : rows) EXPECT_TRUE(Has(*r.group, r.set, r.line)) << r.set << " " << r.line;
  // The strings subroutines hold every voice's numbers.
  struct SubRow {
    int sub;
    const char* line;
  } subRows[] = {
      {13, "#val41:190  ; length threshold 1"},
      {13, "#val49:0  ; Amplitude Gain"},
      {13, "#val161:206  ; length threshold 1"},
      {13, "#val2:(_val41*_val11)+(_val51*_val12)+(_val61*_val13)+(_val71*_val14)+(_val81*_val15)+(_val91*_val16)+"
           "(_val101*_val17)+(_val111*_val18)+(_val121*_val19)+(_val131*_val20)+(_val141*_val21)+(_val151*_val22)+"
           "(_val161*_val23)"},
      {13, "#val125:-9  ; minimum release rate"},
      {13, "#val155:-6  ; minimum release rate"},
      {14, "#val155:-8  ; minimum release rate"},
      {14, "#val125:-8  ; minimum release rate"},
      {15, "#val121:720  ; length threshold 1"},
      {12, "#func26:CKadelSrchValCmp( _val6, 54, 0, &_val26)  ; SynVoice"},
  };
  for (const SubRow& r : subRows) {
    set.strumTime.BuildSub(r.sub);
    EXPECT_NE(set.strumTime.GetText().str().find(std::string("\n") + r.line + "\n"), std::string::npos)
        << r.sub << " " << r.line;
  }
  // The stored name of set 180 is not its "#name:" text.
  set.pedal.BuildSet(180);
  EXPECT_EQ(set.pedal.GetName().str(), "pedalIncChordNum");
  EXPECT_TRUE(Has(set.pedal, 180, "#name:PedalIncChordNum"));
  for (int n : {184, 185}) {
    set.pedal.BuildSet(n);
    EXPECT_EQ(set.pedal.GetText().str().find("#dir:"), std::string::npos) << n;
  }
  // The key limit byte is signed; the gap is cut toward zero.
  set.pedal.m_CloseIntvKey = static_cast<int8_t>(255);
  EXPECT_TRUE(Has(set.pedal, 181, "#val14:-1"));
  for (auto [gap, line] : {std::pair{4.9, "#val4:4"}, {-4.9, "#val4:-4"}}) {
    set.beat.constantGap = gap;
    EXPECT_TRUE(Has(set.pedal, 187, line)) << gap;
  }
}

}  // namespace
