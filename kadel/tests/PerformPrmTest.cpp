// The pedal, strings, tempo and timbre groups: records, the records of older files, and the
// values their rule sets print.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "kadel/params/KadelRulPrm.h"
#include "kadel/tests/PrmFixture.h"

namespace {

using kadeltest::ByteWriter;
using kadeltest::Bytes;
using kadeltest::LoadedLeft;
using kadeltest::RecordOf;
using kadeltest::Stored;


// Rebuilds the set on each call, so a field changed just before the call shows in the text. The
// newline on both sides makes it a whole-line match: "#val1:0" is not found inside "#val1:05", and
// a text's very first line, with no newline before it, cannot match.
bool Has(CKadelRulPrm& g, int set, const std::string& line) {
  g.BuildSet(set);
  return g.GetText().str().find("\n" + line + "\n") != std::string::npos;
}

TEST(KadelPerformPrm, DefaultRecordsByteForByte) {
  CKadelRulPrmSet set;
  ByteWriter pedal;
  // The sizes add up to 4 + 5 bytes + 8 + 1 + 8 + 1 + 1 + 8 + 1 = 37. Any field added, dropped or
  // reordered in the pedal's Serialize breaks this comparison.
  pedal.I32(1).I8(1).I8(1).I8(127).I8(1).I8(60).F64(0.25).I8(1).F64(1.0).I8(1).I8(60).F64(1.0).I8(1);
  EXPECT_EQ(RecordOf(set.pedal), pedal.bytes);
  EXPECT_EQ(pedal.bytes.size(), 37u);
  // Two 32-bit ones, then four signed bytes: 0, and 250, 247 and 244, which are -6, -9 and -12.
  // Set 107 prints the same four numbers, as the value test below expects.
  EXPECT_EQ(RecordOf(set.strumTime), (Bytes{1, 0, 0, 0, 1, 0, 0, 0, 0, 250, 247, 244}));
  ByteWriter tempo;
  // Three 32-bit integers, two reals and a byte: 12 + 16 + 1 = 29.
  tempo.I32(0).I32(1).I32(0).F64(1.0).F64(0.5).I8(-5);
  EXPECT_EQ(RecordOf(set.tempo), tempo.bytes);
  EXPECT_EQ(tempo.bytes.size(), 29u);
  EXPECT_EQ(RecordOf(set.filterEg), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Values off their defaults come back through each current reader.
  set.pedal.m_LowOnOffKey = 33;
  // A negative value also shows that the sign survives being stored in a single byte.
  set.strumTime.m_Velo4 = -20;
  set.tempo.m_RitSw = 1;
  set.filterEg.m_Release = -7;
  // A second set still at its defaults: a reader that skipped a changed field would leave the
  // default there, and the records compared below would differ.
  CKadelRulPrmSet back;
  // LoadedLeft gives the number of bytes the reader left untaken, so 0 means the whole record was
  // consumed. That alone does not show the values landed in the right fields, hence the comparison
  // of both sets' records afterwards.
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
  // The first 26 bytes of today's record are the older layout: 4 + 5 + 8 + 1 + 8, ending after the
  // second real. The 11 bytes cut off are two single bytes, a real and a last byte.
  EXPECT_EQ(LoadedLeft(Bytes(current.begin(), current.begin() + 26), [&](CArchive& ar) { set.pedal.LoadLayout(ar, 2001); }),
            0);
  EXPECT_EQ(set.pedal.m_PedalSw, 1);
  EXPECT_EQ(set.pedal.m_LowOnOffSw, 0);
  EXPECT_EQ(set.pedal.m_ShortenSw, 0);
  EXPECT_EQ(set.pedal.m_LastEvntRestRate, 3.0);
  CKadelRulPrmSet none;
  // 90 is not the default, which set 181 prints as 127, so finding it afterwards shows that a file
  // without the group clears switches but does not reset the other values.
  none.pedal.m_CloseIntvKey = 90;
  EXPECT_EQ(LoadedLeft({}, [&](CArchive& ar) { none.pedal.LoadLayout(ar, 1100); }), 0);
  EXPECT_EQ(none.pedal.m_PedalSw, 0);
  EXPECT_EQ(none.pedal.m_ShortenSw, 0);
  EXPECT_EQ(none.pedal.m_LowOnOffSw, 0);
  EXPECT_EQ(none.pedal.m_CloseIntvKey, 90);
  // Not every switch is cleared: this one stays on while the three above go off.
  EXPECT_EQ(none.pedal.m_IncChordSw, 1);

  // Tempo: the 2.001 layout sets the offered flag from the stored switch; 1.321 holds one value.
  for (int32_t rit : {0, 1}) {
    CKadelRulPrmTempo t;
    // 7 is neither of the stored switch values, so a 0 or 1 found afterwards must have been
    // written by the reader.
    t.m_RitOffered = 7;
    ByteWriter w;
    // This layout has two integers where the current one has three: 8 + 16 + 1 = 25 bytes against
    // 29. The flag without a place in the file is the one derived from the switch.
    w.I32(1).I32(rit).F64(2.0).F64(0.25).I8(3);
    EXPECT_EQ(LoadedLeft(w.bytes, [&](CArchive& ar) { t.LoadLayout(ar, 2001); }), 0);
    EXPECT_EQ(t.m_RitOffered, rit);
    EXPECT_EQ(t.m_RitLength, 2.0);
  }
  // One object goes through both of the next loads, so what the first leaves behind is the
  // starting state of the second.
  CKadelRulPrmTempo t;
  t.m_RitLength = 4.0;
  t.m_RitSw = 1;
  EXPECT_EQ(LoadedLeft(ByteWriter().I32(0).bytes, [&](CArchive& ar) { t.LoadLayout(ar, 1321); }), 0);
  EXPECT_EQ(t.m_InitTempoSw, 0);
  EXPECT_EQ(t.m_RitSw, 1);
  EXPECT_EQ(t.m_RitLength, 4.0);
  // The load above cleared this switch; it is turned on again so that the next load can be seen to
  // clear it.
  t.m_InitTempoSw = 1;
  EXPECT_EQ(LoadedLeft({}, [&](CArchive& ar) { t.LoadLayout(ar, 1100); }), 0);
  EXPECT_EQ(t.m_RitSw, 0);
  EXPECT_EQ(t.m_InitTempoSw, 0);
  EXPECT_EQ(t.m_RitLength, 4.0);

  // Timbre: 1.206-1.319 hold an unused real after the switch; older files switch it off.
  CKadelRulPrmFilterEg f;
  ByteWriter w;
  // 4 + 8 + 4 * 2 = 20 bytes. The real 9.0 has to be read and dropped: if its eight bytes were not
  // skipped, the four 16-bit values after it would come out wrong.
  w.I32(1).F64(9.0).I16(-64).I16(100).I16(2).I16(3);
  EXPECT_EQ(LoadedLeft(w.bytes, [&](CArchive& ar) { f.LoadLayout(ar, 1206); }), 0);
  EXPECT_EQ(f.m_FilterSw, 1);
  EXPECT_EQ(f.m_Brightness, -64);
  EXPECT_EQ(f.m_Release, 3);
  // The last argument is 64 plus the stored value: brightness -64 gives 0, and the harmonic
  // content's 100 gives 164 on the next line, printed as the plain sum. An untouched release of 0
  // prints 64 in the value test.
  EXPECT_TRUE(Has(f, 122, "#exp1:CKadelExpStresContCcNoteCreAbs2( 1{_thisEvnt}, 1, 74, -50, -5, 0)  ; brightness"));
  EXPECT_TRUE(Has(f, 122, "#exp2:CKadelExpStresContCcNoteCreAbs2( 1{_thisEvnt}, 1, 71, -45, -5, 164)  ; harmonic content"));
  EXPECT_EQ(LoadedLeft({}, [&](CArchive& ar) { f.LoadLayout(ar, 1100); }), 0);
  EXPECT_EQ(f.m_FilterSw, 0);

  // Strings: files before 2.001 switch the time shift off and keep the chord velocities.
  CKadelRulPrmStrumTime st;
  // Differs from the defaults 0, -6, -9 and -12, so a reset of the group would show.
  st.m_Velo2 = 5;
  EXPECT_EQ(LoadedLeft({}, [&](CArchive& ar) { st.LoadLayout(ar, 1100); }), 0);
  EXPECT_EQ(st.m_TimeShiftSw, 0);
  EXPECT_EQ(st.m_ChordVeloSw, 1);
  EXPECT_EQ(st.m_Velo2, 5);
}

// Each layout's size: the reader takes exactly its bytes, and a record one byte short is the
// archive's error. Files without the group are read as no bytes at all.
TEST(KadelPerformPrm, EveryLayoutIsReadToItsEnd) {
  // The readers below hold this set by reference and all load into it, one after another. That is
  // harmless here, as only byte counts are checked, not values.
  CKadelRulPrmSet set;
  struct Case {
    const char* what;
    size_t size;
    std::function<void(CArchive&)> read;
  } cases[] = {
      {"pedal 2.070", 37, [&](CArchive& ar) { set.pedal.LoadVer2070(ar); }},
      {"pedal 2.001", 26, [&](CArchive& ar) { set.pedal.LoadLayout(ar, 2001); }},
      {"pedal 1.100", 0, [&](CArchive& ar) { set.pedal.LoadLayout(ar, 1100); }},
      {"strings 2.001", 12, [&](CArchive& ar) { set.strumTime.LoadVer2001(ar); }},
      {"strings 1.100", 0, [&](CArchive& ar) { set.strumTime.LoadLayout(ar, 1100); }},
      {"tempo 2.020", 29, [&](CArchive& ar) { set.tempo.LoadVer2020(ar); }},
      {"tempo 2.001", 25, [&](CArchive& ar) { set.tempo.LoadLayout(ar, 2001); }},
      {"tempo 1.321", 4, [&](CArchive& ar) { set.tempo.LoadLayout(ar, 1321); }},
      {"tempo 1.100", 0, [&](CArchive& ar) { set.tempo.LoadLayout(ar, 1100); }},
      {"timbre 1.320", 12, [&](CArchive& ar) { set.filterEg.LoadVer1320(ar); }},
      {"timbre 1.206", 20, [&](CArchive& ar) { set.filterEg.LoadLayout(ar, 1206); }},
      {"timbre 1.100", 0, [&](CArchive& ar) { set.filterEg.LoadLayout(ar, 1100); }},
      {"brass 2.065", 259, [&](CArchive& ar) { set.brass.LoadVer2065(ar); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadedLeft(Bytes(c.size, 0), c.read), 0) << c.what;
    // Skipped for the empty layouts, which have no shorter record: size is unsigned, so 0 - 1
    // would wrap round to a huge length.
    if (c.size) {
      // -1 is what LoadedLeft returns when the archive runs out in the middle of a read.
      EXPECT_EQ(LoadedLeft(Bytes(c.size - 1, 0), c.read), -1) << c.what;
    }
  }
}

// A performance group's record goes out only through Serialize and comes in only through its
// readers: Serialize on a loading archive takes no byte, and no reader of any layout (those of
// the files without the group included) writes a byte or changes a value on a storing one.
TEST(KadelPerformPrm, RecordsGoOutOnlyThroughSerializeAndComeInOnlyThroughTheReaders) {
  CKadelRulPrmSet set;
  struct Case {
    std::string what;
    CKadelRulPrm* group;
    std::function<void(CArchive&)> read;
  };
  // A vector rather than an array, because the older layouts are appended below.
  std::vector<Case> cases = {
      {"pedal 2.070", &set.pedal, [&](CArchive& ar) { set.pedal.LoadVer2070(ar); }},
      {"strings 2.001", &set.strumTime, [&](CArchive& ar) { set.strumTime.LoadVer2001(ar); }},
      {"tempo 2.020", &set.tempo, [&](CArchive& ar) { set.tempo.LoadVer2020(ar); }},
      {"timbre 1.320", &set.filterEg, [&](CArchive& ar) { set.filterEg.LoadVer1320(ar); }},
      {"groove 2.089", &set.groove, [&](CArchive& ar) { set.groove.LoadVer2089(ar); }},
      {"vibrato 2.084", &set.vibrato, [&](CArchive& ar) { set.vibrato.LoadVer2084(ar); }},
      {"brass 2.065", &set.brass, [&](CArchive& ar) { set.brass.LoadVer2065(ar); }},
  };
  // The readers of the older layouts and of the files without the group.
  auto older = [&](const std::string& name, CKadelRulPrm* group, std::initializer_list<int> readers,
                   const std::function<void(CArchive&, int)>& read) {
    // Both the reader and the layout number are captured by value. The parameter may refer to a
    // temporary that ends with the call, while the stored cases run only later, in the loop.
    for (int r : readers)
      cases.push_back({name + " " + std::to_string(r), group, [read, r](CArchive& ar) { read(ar, r); }});
  };
  older("pedal", &set.pedal, {2001, 1100}, [&](CArchive& ar, int r) { set.pedal.LoadLayout(ar, r); });
  older("strings", &set.strumTime, {1100}, [&](CArchive& ar, int r) { set.strumTime.LoadLayout(ar, r); });
  older("tempo", &set.tempo, {2001, 1321, 1100}, [&](CArchive& ar, int r) { set.tempo.LoadLayout(ar, r); });
  older("timbre", &set.filterEg, {1206, 1100}, [&](CArchive& ar, int r) { set.filterEg.LoadLayout(ar, r); });
  older("groove", &set.groove,
        {2084, 2078, 2066, 2060, 2045, 2027, 2020, 2014, 2013, 1363, 1320, 1293, 1252, 1232, 1221, 1200, 1101, 1100},
        [&](CArchive& ar, int r) { set.groove.LoadLayout(ar, r); });
  older("vibrato", &set.vibrato,
        {2067, 2022, 2020, 1376, 1347, 1342, 1338, 1335, 1320, 1274, 1262, 1258, 1228, 1217, 1115, 1112, 1109, 1106,
         1100},
        [&](CArchive& ar, int r) { set.vibrato.LoadLayout(ar, r, 60); });
  for (const Case& c : cases) {
    const Bytes before = RecordOf(*c.group);
    // Runs the reader on a storing archive and looks at what was written. The next check compares
    // the group's own record with the one taken before, which catches a reader that assigns fields
    // without touching the archive.
    EXPECT_TRUE(Stored(c.read).empty()) << c.what;
    EXPECT_EQ(RecordOf(*c.group), before) << c.what;
    // All bytes left over means Serialize took none of them. The cast matches LoadedLeft's signed
    // result, which can also be -1.
    EXPECT_EQ(LoadedLeft(before, [&](CArchive& ar) { c.group->Serialize(ar); }), static_cast<long>(before.size()))
        << c.what;
  }
}

// Every performance group starts with no link; the beat link, once given, resets the group
// through its own SetDefault, which drops the owner link and the text and keeps the set number.
TEST(KadelPerformPrm, GroupsStartUnlinkedAndTheBeatLinkResetsThem) {
  CKadelRulPrmSet container;
  // Declared before the groups that will point to it, so it is destroyed after them.
  CKadelRulPrmBeat beat;
  CKadelRulPrmPedal pedal;
  CKadelRulPrmStrumTime strumTime;
  CKadelRulPrmTempo tempo;
  CKadelRulPrmFilterEg filterEg;
  CKadelRulPrmGroove groove;
  CKadelRulPrmBrass brass;
  CKadelRulPrmVibrato vibrato;
  EXPECT_EQ(vibrato.m_pChoking, nullptr);
  EXPECT_EQ(groove.m_bSwingOffered, 0);
  EXPECT_EQ(vibrato.m_bVibOffered, 0);
  struct Case {
    const char* what;
    CKadelRulPrm* group;
    int set;
    // False for tempo and timbre, which are reset here by calling SetDefault directly and must
    // still have no beat link afterwards.
    bool beatLinked;
  } cases[] = {{"pedal", &pedal, 181, true},   {"strings", &strumTime, 107, true}, {"tempo", &tempo, 161, false},
               {"timbre", &filterEg, 122, false}, {"groove", &groove, 101, true},  {"brass", &brass, 211, true},
               {"vibrato", &vibrato, 13, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.group->GetBeatPrm(), nullptr) << c.what;
    EXPECT_EQ(c.group->GetOwner(), nullptr) << c.what;
    // Text and owner are filled in first; without them the checks that the reset drops both would
    // pass on a group that did nothing.
    ASSERT_TRUE(c.group->BuildSet(c.set)) << c.what;
    ASSERT_FALSE(c.group->GetText().IsEmpty()) << c.what;
    c.group->SetOwner(&container);
    if (c.beatLinked)
      c.group->SetBeatPrm(&beat);
    else
      c.group->SetDefault();
    EXPECT_EQ(c.group->GetBeatPrm(), c.beatLinked ? &beat : nullptr) << c.what;
    EXPECT_EQ(c.group->GetOwner(), nullptr) << c.what;
    EXPECT_TRUE(c.group->GetText().IsEmpty()) << c.what;
    EXPECT_EQ(c.group->GetSetNo(), c.set) << c.what;
  }
  // The values derived from the link come with it.
  EXPECT_EQ(groove.m_bSwingOffered, 1);
  EXPECT_EQ(groove.m_dGrooveAmountRef, 95.0);
  EXPECT_EQ(vibrato.m_bVibOffered, 1);
  EXPECT_EQ(vibrato.m_dPageAmp, 100.0);
  EXPECT_EQ(vibrato.m_pChoking, nullptr);
}

TEST(KadelPerformPrm, ValuesTheSetsPrint) {
  CKadelRulPrmSet set;
  struct Row {
    CKadelRulPrm* group;
    int set;
    // Compared as a whole line, spaces included. Reals are padded to five characters with two
    // decimals, so 1.0 prints as " 1.00" and 0.5 follows "100 * " as " 0.50".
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
    // Searched directly instead of through Has, which would call BuildSet and so replace the
    // subroutine's text.
    EXPECT_NE(set.strumTime.GetText().str().find(std::string("\n") + r.line + "\n"), std::string::npos)
        << r.sub << " " << r.line;
  }
  // The stored name of set 180 is not its "#name:" text.
  set.pedal.BuildSet(180);
  // The two differ only in the case of the first letter, so code looking a set up by name must
  // know which of them it holds.
  EXPECT_EQ(set.pedal.GetName().str(), "pedalIncChordNum");
  EXPECT_TRUE(Has(set.pedal, 180, "#name:PedalIncChordNum"));
  for (int n : {184, 185}) {
    set.pedal.BuildSet(n);
    EXPECT_EQ(set.pedal.GetText().str().find("#dir:"), std::string::npos) << n;
  }
  // The key limit byte is signed; the gap is cut toward zero.
  set.pedal.m_CloseIntvKey = static_cast<int8_t>(255);
  EXPECT_TRUE(Has(set.pedal, 181, "#val14:-1"));
  // Both signs are needed to tell the roundings apart: rounding down would turn -4.9 into -5, and
  // rounding to nearest would turn 4.9 into 5.
  for (auto [gap, line] : {std::pair{4.9, "#val4:4"}, {-4.9, "#val4:-4"}}) {
    // The gap belongs to the beat group, yet it is the pedal's set 187 that prints it: the groups
    // of one parameter set are linked, and the new value appears once the set is built again.
    set.beat.constantGap = gap;
    EXPECT_TRUE(Has(set.pedal, 187, line)) << gap;
  }
}

}  // namespace
