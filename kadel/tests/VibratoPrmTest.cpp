// The vibrato and brass groups: references and page values, records, and the vibrato records of
// older files, written here field by field.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kadel/params/KadelRulPrm.h"
#include "kadel/tests/PrmFixture.h"

namespace {

using kadeltest::ByteWriter;
using kadeltest::Bytes;
using kadeltest::LoadedLeft;
using kadeltest::RecordOf;

TEST(KadelVibratoPrm, ReferencesAndPageValues) {
  CKadelRulPrmSet set;
  CKadelRulPrmVibrato& v = set.vibrato;
  EXPECT_EQ(v.m_bVibOffered, 1);
  const double refs[] = {v.m_dRefAmp, v.m_dRefTime, v.m_dRefRandom, v.m_dRefAmp2, v.m_dRefTime2};
  const double pages[] = {v.m_dPageAmp, v.m_dPageTime, v.m_dPageRandom, v.m_dPageAmp2, v.m_dPageTime2};
  const double want[] = {100.0, 100.0, 30.0, 100.0, 100.0};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(refs[k], want[k]) << k;
    EXPECT_EQ(pages[k], want[k]) << k;
  }
  EXPECT_EQ(v.m_bVibrato, 0);

  // A negative amplitude is never the reference; with every variant off all are 0.
  v.m_dVib1Amp = v.m_dGmAmp = v.m_dVib2Amp = v.m_dGpAmp = v.m_dFbAmp = -5.0;
  v.CalcReferences();
  EXPECT_EQ(v.m_dRefAmp, 0.0);
  v.m_dVib2Amp = 60.0;
  v.CalcReferences();
  EXPECT_EQ(v.m_dRefAmp, 60.0);
  EXPECT_EQ(v.m_dRefAmp2, 0.0);
  v.m_bVib1 = v.m_bGm = v.m_bVib2 = v.m_bGp = v.m_bFb = 0;
  v.CalcReferences();
  for (double r : {v.m_dRefAmp, v.m_dRefTime, v.m_dRefRandom, v.m_dRefAmp2, v.m_dRefTime2}) EXPECT_EQ(r, 0.0);

  // The switch setters reset the page values to the new references.
  CKadelRulPrmSet other;
  other.vibrato.m_dPageAmp = 200.0;
  other.vibrato.SetGpSwitch(0);
  EXPECT_EQ(other.vibrato.m_dPageAmp, 100.0);
  EXPECT_EQ(other.vibrato.m_dPageRandom, 10.0);
  EXPECT_EQ(other.vibrato.m_bGp, 0);
}

TEST(KadelVibratoPrm, RecordsOfVibratoAndBrass) {
  CKadelRulPrmSet set;
  const Bytes b = RecordOf(set.vibrato);
  ASSERT_EQ(b.size(), 544u);
  // The first library name follows vibrato1's values: one length byte and the name.
  const size_t file = 5 * 4 + 4 + 8 + 8 + 1 + 8 + 8 + 1 + 4;
  EXPECT_EQ(b[file], 12);
  EXPECT_EQ(std::string(b.begin() + file + 1, b.begin() + file + 13), "Vib3-g02.mid");
  set.vibrato.m_strFbFile = std::string(300, 'f').c_str();
  set.vibrato.m_bVibrato = 1;
  const Bytes longer = RecordOf(set.vibrato);
  EXPECT_EQ(longer.size(), 544u - 13 + 3 + 300);
  CKadelRulPrmSet back;
  EXPECT_EQ(LoadedLeft(longer, [&](CArchive& ar) { back.vibrato.LoadVer2084(ar); }), 0);
  EXPECT_EQ(back.vibrato.m_strFbFile.str(), std::string(300, 'f'));
  EXPECT_EQ(RecordOf(back.vibrato), longer);

  ByteWriter brass;
  brass.I32(1).I32(600).F64(2.5).F64(0.8);
  brass.I32(1).I8(1).I8(1).F64(1.0).F64(200.0).F64(0.3).F64(0.6).F64(10.0).F64(0.4).F64(30.0).F64(10.0).Put<uint8_t>(47)
      .F64(0.001);
  brass.I32(1).F64(150.0).F64(0.4).I8(-5).I8(-6).I32(-72).I32(-26).I32(-16).I32(10).Put<uint8_t>(58).F64(-0.02)
      .F64(-0.03).Put<uint8_t>(64).F64(-0.018).F64(-0.03);
  brass.F64(0.5).F64(0.14).Put<uint8_t>(58).F64(-0.015).F64(-0.02).Put<uint8_t>(64).F64(-0.0125).F64(-0.02);
  brass.F64(110.0).F64(0.7).I8(-4).I8(4).I32(67).I32(-72).I32(-24).I32(1);
  EXPECT_EQ(RecordOf(set.brass), brass.bytes);
  EXPECT_EQ(brass.bytes.size(), 259u);
  back.brass.m_nRlsCent = 5;
  EXPECT_EQ(LoadedLeft(brass.bytes, [&](CArchive& ar) { back.brass.LoadVer2065(ar); }), 0);
  EXPECT_EQ(back.brass.m_nRlsCent, 67);
}

// Vibrato1's and vibrato2's values of the layouts that count in ticks (1.320 to 1.337).
void TickVariant(ByteWriter& w, int32_t length, double time, const char* file) {
  w.I32(1).I32(length).I32(230).I32(80).F64(100.0).F64(10.0).Put<uint8_t>(47).F64(0.001).F64(time).I8(1).I32(1).Str(file);
}

// The glissando variants of the same layouts, with their unused words.
void TickGliss(ByteWriter& w, const char* file, bool phrase) {
  w.I32(1).I32(480).I32(80).I32(160).F64(100.0).F64(10.0).Put<uint8_t>(47).F64(0.001).I32(0).F64(100.0).I32(0).I8(1);
  w.F64(70.0).I32(1).Str(file);
  if (phrase) w.I8(1);
}

TEST(KadelVibratoPrm, OlderRecords) {
  // 1.330: every variant counts in ticks, feedback with its start in ticks.
  ByteWriter w;
  TickVariant(w, 864, 100.0, "Vib\\Vib3-g02.mid");
  TickGliss(w, "Vib\\Vib3-g02.mid", true);
  TickVariant(w, 432, 100.0, "Vib\\Vib3-g02.mid");
  TickGliss(w, "Vib\\Vib3-g02.mid", false);
  w.I32(1).I32(3840).I32(240).I32(80).F64(100.0).F64(10.0).Put<uint8_t>(47).F64(0.001).F64(100.0).I8(1).I32(1).I32(960)
      .Str("Vib3-g02.mid");
  CKadelRulPrmSet set;
  CKadelRulPrmVibrato& v = set.vibrato;
  EXPECT_EQ(LoadedLeft(w.bytes, [&](CArchive& ar) { v.LoadLayout(ar, 1320); }), 0);
  EXPECT_DOUBLE_EQ(v.m_dVib1Length, 1.8);
  EXPECT_DOUBLE_EQ(v.m_dVib2Length, 0.9);
  EXPECT_DOUBLE_EQ(v.m_dGmGliss, 160.0 / 480);
  EXPECT_DOUBLE_EQ(v.m_dFbLength, 8.0);
  EXPECT_DOUBLE_EQ(v.m_dFbOffset, 2.0);
  for (double a : {v.m_dVib1Attack, v.m_dGmAttack, v.m_dVib2Attack, v.m_dGpAttack, v.m_dFbAttack})
    EXPECT_DOUBLE_EQ(a, 1127.0 / 480);
  EXPECT_EQ(v.m_dFbFadeOut, 20.0);
  EXPECT_EQ(v.m_dFbFadeIn, 0.0);
  for (const CString* f : {&v.m_strVib1File, &v.m_strGmFile, &v.m_strVib2File, &v.m_strGpFile, &v.m_strFbFile})
    EXPECT_EQ(f->str(), "Vib3-g02.mid");
  EXPECT_EQ(v.m_bVibrato, 1);
  EXPECT_EQ(v.m_bGpOffered, 1);
  EXPECT_EQ(v.m_dPageAmp, v.m_dRefAmp);

  // 1.110 with a reference tempo of 60: vibrato1 and the single-line glissando only.
  ByteWriter old;
  old.I32(1).F64(0).I32(864).I32(230).I32(80).F64(100.0).F64(10.0).Put<uint8_t>(47).F64(0.001).F64(80.0);
  old.I32(1).F64(0).I32(480).I32(80).I32(160).F64(100.0).F64(10.0).Put<uint8_t>(47).F64(0.001).I32(0).F64(50.0);
  CKadelRulPrmSet oldest;
  CKadelRulPrmVibrato& o = oldest.vibrato;
  o.m_dVib2Length = 0.7;
  o.m_dFbLength = 3.0;
  EXPECT_EQ(LoadedLeft(old.bytes, [&](CArchive& ar) { o.LoadLayout(ar, 1109, 60); }), 0);
  EXPECT_EQ(o.m_dVib1Time, 40.0);
  EXPECT_EQ(o.m_dGmTime, 25.0);
  EXPECT_EQ(o.m_bVib1Tempo, 0);
  EXPECT_EQ(o.m_bGmTempo, 0);
  EXPECT_EQ(o.m_bVib2, 0);
  EXPECT_EQ(o.m_bGp, 0);
  EXPECT_EQ(o.m_bFb, 0);
  // The variants the file lacks keep their factors; the glissando one takes the 1.217 ticks.
  EXPECT_EQ(o.m_dVib2Length, 0.7);
  EXPECT_EQ(o.m_dFbLength, 3.0);
  EXPECT_DOUBLE_EQ(o.m_dGpLength, 230.0 / 480);
  EXPECT_EQ(o.m_strGpFile.str(), "Vib3-g02.mid");
  EXPECT_EQ(o.m_bVibrato, 1);

  // 2.022-2.083: no master switch; it follows the variants.
  for (int32_t on : {0, 1}) {
    CKadelRulPrmSet source;
    CKadelRulPrmVibrato& s = source.vibrato;
    s.m_bVib1 = s.m_bGm = s.m_bVib2 = s.m_bGp = 0;
    s.m_bFb = on;
    s.m_strVib1File = "Vib\\Vib3-g02.mid";
    Bytes b = RecordOf(s);
    b.resize(b.size() - 4);
    CKadelRulPrmSet loaded;
    EXPECT_EQ(LoadedLeft(b, [&](CArchive& ar) { loaded.vibrato.LoadLayout(ar, 2022); }), 0);
    EXPECT_EQ(loaded.vibrato.m_bVibrato, on);
    EXPECT_EQ(loaded.vibrato.m_strVib1File.str(), "Vib3-g02.mid");
  }
}

// Each layout's size with empty library names, newest first: the reader takes exactly its bytes,
// and a record one byte short is the archive's error.
TEST(KadelVibratoPrm, EveryLayoutIsReadToItsEnd) {
  const std::pair<int, size_t> layouts[] = {{2084, 484}, {2067, 480}, {2022, 480}, {2020, 440}, {1376, 420},
                                            {1347, 404}, {1342, 356}, {1338, 344}, {1335, 320}, {1320, 312},
                                            {1274, 352}, {1262, 285}, {1258, 284}, {1228, 284}, {1217, 264},
                                            {1115, 182}, {1112, 175}, {1109, 118}, {1106, 102}, {1100, 98}};
  for (const auto& [reader, size] : layouts) {
    CKadelRulPrmSet set;
    const auto read = [&set, layout = reader](CArchive& ar) { set.vibrato.LoadLayout(ar, layout, 120); };
    EXPECT_EQ(LoadedLeft(Bytes(size, 0), read), 0) << reader;
    EXPECT_EQ(LoadedLeft(Bytes(size - 1, 0), read), -1) << reader;
  }
}

// The two glissando pairs (single line, then two-note chord) take part in the choking group's
// slide-time reference while switched on, through the link the container sets.
TEST(KadelVibratoPrm, TheGlissandoPairsReachTheChokingSlideTimeReference) {
  struct Case {
    const char* what;
    std::function<void(CKadelRulPrmSet&)> change;
    double ref;
  } cases[] = {
      {"the single-line glissando", [](CKadelRulPrmSet&) {}, 0.33},
      {"the chord's, the single line's off", [](CKadelRulPrmSet& p) { p.vibrato.m_bGm = 0; }, 0.25},
      {"the chord's, the longer", [](CKadelRulPrmSet& p) { p.vibrato.m_dGpGliss = 0.6; }, 0.6},
      {"both off",
       [](CKadelRulPrmSet& p) {
         p.vibrato.m_bGm = 0;
         p.vibrato.m_bGp = 0;
       },
       0.0},
      {"not linked", [](CKadelRulPrmSet& p) { p.choking.SetVibrato(nullptr); }, 0.0},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet set;
    set.choking.SetStartSlideOn(0);  // no slide time of the choking group's own is left
    c.change(set);
    set.choking.UpdateDerivedValues();
    EXPECT_DOUBLE_EQ(set.choking.pageReference[11], c.ref) << c.what;
  }
}

TEST(KadelVibratoPrm, BrassTextsPrintTheirValues) {
  CKadelRulPrmSet set;
  CKadelRulPrmBrass& b = set.brass;
  auto has = [&](int number, const std::string& line) {
    b.BuildSet(number);
    return b.GetText().str().find("\n" + line + "\n") != std::string::npos;
  };
  for (const char* line : {"#val1:600", "#val2: 2.50", "#val25: 0.80", "#str1:ShakePb.MID"})
    EXPECT_TRUE(has(210, line)) << line;
  for (const char* line : {"#val8:1", "#val9:1", "#val2: 1.00", "#val1:200", "#val25: 0.30", "#val11: 0.60",
                           "#val21: 10", "#val23: 0.40", "#val41: 30", "#val24: 10", "#val27:47", "#val28: 0.0010"})
    EXPECT_TRUE(has(211, line)) << line;
  for (const char* line : {"#val8:110", "#val1:150", "#val2: 0.40", "#val5:-72", "#val24:-0.0180"})
    EXPECT_TRUE(has(213, line)) << line;
  // The lighter attack scales the end time and levels, cut toward zero.
  for (const char* line : {"#val1: 75", "#val3:   -5", "#val5:-36", "#val6:-13", "#val7:-8"})
    EXPECT_TRUE(has(214, line)) << line;
  // Half of an odd level is cut toward zero, never rounded away from it.
  b.m_nAtkCent = -73;
  b.m_nAtkLpfLevel = 17;
  EXPECT_TRUE(has(214, "#val5:-36"));
  EXPECT_TRUE(has(214, "#val7:8"));
  EXPECT_TRUE(has(213, "#val5:-73"));
  b.m_byVibKeyBase = 200;
  b.m_bVibLengthTempo = -1;
  EXPECT_TRUE(has(211, "#val27:200"));
  EXPECT_TRUE(has(211, "#val8:-1"));
  b.BuildSet(212);
  const std::string unstab = b.GetText().str();
  CKadelRulPrmSet other;
  other.brass.m_dVibAmp = 7;
  other.brass.BuildSet(212);
  EXPECT_EQ(other.brass.GetText().str(), unstab);
}

}  // namespace
