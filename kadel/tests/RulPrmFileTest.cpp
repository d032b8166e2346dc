// The parameter file: its bytes, the version texts it accepts or refuses with their notices, and
// damaged files that must change nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kadel/params/KadelRulPrm.h"
#include "kadel/params/PrmTexts.h"
#include "kadel/shell/KadelProc5Rules.h"
#include "kadel/tests/PrmFixture.h"
#include "kadel/tests/ScriptDump.h"
#include "testing/ToolCheck.h"

namespace {

using kadeltest::ByteWriter;
using kadeltest::Bytes;
using kadeltest::LoadedLeft;
using kadeltest::RecordOf;
using kadeltest::Stored;
namespace text = zep::kadel::prmtext;

// Answers every dialog as scripted (OK with the given number by default) and keeps what it was
// shown.
struct ScriptedConfirm : IKadelConfirm {
  struct Shown {
    std::string text;
    int showNumber, maximum, minimum, first;
  };
  int answer = 1, number = 0;
  std::vector<Shown> shown;
  int Run(const CString& t, int showNumber, int maximum, int minimum, int& n) override {
    shown.push_back({t.str(), showNumber, maximum, minimum, n});
    if (answer == 1 && showNumber == 5) n = number;
    return answer;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Shown& s : shown) out.push_back(s.text);
    return out;
  }
};

Bytes File(CKadelRulPrmSet& set) {
  return Stored([&](CArchive& ar) { set.Serialize(ar); });
}

// A set with values off their defaults in each real group.
void Change(CKadelRulPrmSet& set) {
  set.instrumentCategory = 2;
  set.beat.gridTime = 240;
  set.beat.chordTolerance = 0.125;
  set.velocity.onBeatAmount = -21;
  set.velocity.stressPageOn = 1;
  set.velocity.harmonyDepth = 3.5;
  set.choking.jumpMode = 1;
  set.choking.pageSetting[3] = 0.5;
  set.choking.startBendMinLength = 0.75;
}

TEST(KadelPrmFile, CurrentVersionBytesAndRoundTrip) {
  CKadelRulPrmSet set;
  Change(set);
  // A stroke time whose reference span (from -6 to 20) the file does not hold.
  set.stroke.m_StrkTime1 = 20;
  const Bytes bytes = File(set);
  ASSERT_GE(bytes.size(), 10u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10), (Bytes{0x05, '2', '.', '1', '0', '4', 2, 0, 0, 0}));
  EXPECT_EQ(File(set), bytes);

  CKadelRulPrmSet back;
  ScriptedConfirm confirm;
  back.SetConfirm(&confirm);
  EXPECT_EQ(LoadedLeft(bytes, [&](CArchive& ar) { EXPECT_EQ(back.Exchange(ar), 1); }), 0);
  EXPECT_TRUE(confirm.shown.empty());
  EXPECT_EQ(File(back), bytes);
  EXPECT_EQ(back.instrumentCategory, 2);
  EXPECT_EQ(back.beat.gridTime, 240);
  EXPECT_EQ(back.velocity.onBeatAmount, -21);
  // The loaded page setting stays; the references are recomputed from the loaded families.
  EXPECT_EQ(back.choking.pageSetting[3], 0.5);
  EXPECT_DOUBLE_EQ(back.choking.pageReference[3], 0.0);
  EXPECT_DOUBLE_EQ(back.choking.pageReference[13], 0.17);
  // The stroke references are worked out from the loaded values; the loaded page value stays.
  EXPECT_DOUBLE_EQ(back.stroke.m_RefStrkTime, 26.0);
  EXPECT_DOUBLE_EQ(back.stroke.m_PageStrkTime, 11.0);
}

TEST(KadelPrmFile, SecondReaderFindsTheValuesAtTheirOffsets) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("python3"), "python3");
  CKadelRulPrmSet set;
  Change(set);
  set.velocity.patternAmounts[11] = 77;
  set.choking.doubleSlideKeyRange = 9;
  set.choking.flagWords[10] = 5;
  set.hammer.m_HamGenKeyRng = -2;
  set.fretNoise.m_Noise2Velo = -5;
  set.stroke.m_StrkVeloOrg[5] = 9;
  set.stroke.m_MuteRhythmPos2[7] = 1;
  set.stroke.m_PageThinRng = 0.5;
  std::string out;
  ASSERT_TRUE(kadeltest::ScriptDump("prm_dump.py", File(set), out, "328 544")) << "ZEP_SOURCE_DIR names the source tree";
  for (const char* line : {"version=2.104\n", "instrumentCategory=2\n", "beat.gridTime=240\n",
                           "beat.chordTolerance=0.125\n", "beat.constantGap=4.0\n", "velocity.onBeatAmount=-21\n",
                           "velocity.patternAmounts[11]=77\n", "velocity.harmonyDepth=3.5\n",
                           "velocity.stressPageOn=1\n", "velocity.creAreaPageOn=0\n", "choking.jumpMode=1\n",
                           "choking.doubleSlideKeyRange=9\n", "choking.doubleSlideUpCurve=3\n",
                           "choking.flagWords[10]=5\n", "choking.startBendMinLength=0.75\n",
                           "choking.pageSetting[3]=0.5\n", "hammer.m_HamGenKeyRng=-2\n",
                           "hammer.m_DoubleHamKeyRng=3\n", "fretNoise.m_Noise2Velo=-5\n",
                           "fretNoise.m_NoiseProb=1.0\n", "stroke.m_StrkVeloOrg[5]=9\n",
                           "stroke.m_MuteRhythmPos2[7]=1\n", "stroke.m_BaseGenMin=3\n",
                           "stroke.m_PageThinRng=0.5\n", "stroke.bytes=517\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line;
}

TEST(KadelPrmFile, VersionTextsAreComparedAsText) {
  const std::string failedVer = text::kLoadFailedVer, failed = text::kLoadFailed;
  struct Case {
    std::string version;
    std::vector<std::string> notices;
  } cases[] = {
      {"2.064", {failedVer + "2.064", failed}},
      {"2.105", {failedVer + "2.105", failed}},
      {" 2.104", {failedVer + " 2.104", failed}},
      {"2.10", {failedVer + "2.10", failed}},
      {"2.1040", {failedVer + "2.1040", failed}},
      {"3.000", {failedVer + "3.000", failed}},
      {"", {failedVer, failed}},
      {"1.050", {failedVer + "1.050", failed, failed}},
      {"1.000", {std::string(text::kTooOldHead) + "1.000" + text::kTooOldTail, failed, failed}},
      {"1.003", {std::string(text::kTooOldHead) + "1.003" + text::kTooOldTail, failed, failed}},
      {"1.004", {failedVer + "1.004", failed, failed}},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet good;
    Change(good);
    Bytes bytes = File(good);
    ByteWriter w;
    w.Str(c.version);
    bytes.erase(bytes.begin(), bytes.begin() + 6);
    bytes.insert(bytes.begin(), w.bytes.begin(), w.bytes.end());

    CKadelRulPrmSet set;
    ScriptedConfirm confirm;
    set.SetConfirm(&confirm);
    set.instrumentCategory = 3;
    set.choking.pageReference[5] = 99;  // recomputed after any load
    const Bytes before = File(set);
    EXPECT_EQ(LoadedLeft(bytes, [&](CArchive& ar) { EXPECT_EQ(set.Exchange(ar), 0) << c.version; }),
              static_cast<long>(bytes.size() - w.bytes.size()))
        << c.version;
    EXPECT_EQ(confirm.Texts(), c.notices) << c.version;
    for (const auto& s : confirm.shown) EXPECT_EQ(s.showNumber, 0) << c.version;
    EXPECT_EQ(File(set), before) << c.version;
    EXPECT_DOUBLE_EQ(set.choking.pageReference[5], 0.67) << c.version;
  }
}

// The version text in the archive's wide string form is the same text: the current one loads,
// one with a space before it is refused with its notice.
TEST(KadelPrmFile, AWideVersionTextReadsAsItsText) {
  CKadelRulPrmSet good;
  Change(good);
  const Bytes narrow = File(good);
  for (const std::u16string& version : {std::u16string(u"2.104"), std::u16string(u" 2.104")}) {
    ByteWriter w;
    w.WideStr(version);
    Bytes bytes(narrow.begin() + 6, narrow.end());
    bytes.insert(bytes.begin(), w.bytes.begin(), w.bytes.end());
    const bool current = version == u"2.104";
    CKadelRulPrmSet set;
    ScriptedConfirm confirm;
    set.SetConfirm(&confirm);
    const Bytes before = File(set);
    int result = -1;
    EXPECT_EQ(LoadedLeft(bytes, [&](CArchive& ar) { result = set.Exchange(ar); }),
              current ? 0 : static_cast<long>(narrow.size() - 6));
    EXPECT_EQ(result, current ? 1 : 0);
    if (current) {
      EXPECT_TRUE(confirm.shown.empty());
      EXPECT_EQ(File(set), narrow);
    } else {
      EXPECT_EQ(confirm.Texts(), (std::vector<std::string>{text::kLoadFailedVer + std::string(" 2.104"),
                                                           text::kLoadFailed}));
      EXPECT_EQ(File(set), before);
    }
  }
}

// A file the set must refuse: the load fails with its notice and leaves every value as it was,
// the derived values recomputed.
void ExpectRefused(const Bytes& file, const std::string& what) {
  CKadelRulPrmSet set;
  ScriptedConfirm confirm;
  set.SetConfirm(&confirm);
  set.choking.pageReference[0] = 7;
  const Bytes before = File(set);
  int result = -1;
  LoadedLeft(file, [&](CArchive& ar) { result = set.Exchange(ar); });
  ASSERT_EQ(result, 0) << what;
  EXPECT_EQ(File(set), before) << what;
  ASSERT_FALSE(confirm.shown.empty()) << what;
  EXPECT_EQ(confirm.shown.back().text, text::kLoadFailed) << what;
  EXPECT_DOUBLE_EQ(set.choking.pageReference[0], 0.02) << what;
}

TEST(KadelPrmFile, ADamagedFileChangesNothing) {
  CKadelRulPrmSet good;
  Change(good);
  const Bytes bytes = File(good);
  // Cut at and inside every record: the version text, the category, each group.
  for (size_t cut = 0; cut < bytes.size(); ++cut)
    ExpectRefused(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)), "cut at " + std::to_string(cut));
}

// The texts of a current file decide where every later record lies: a load must take each text
// at the length its own bytes give, in both of the archive's length forms and as UTF-16, and
// refuse a file whose texts run past its end or are damaged, changing nothing.
TEST(KadelPrmFile, ACurrentFilesTextsAreTakenAtTheirLengthsOrTheFileIsRefused) {
  CKadelRulPrmSet good;
  Change(good);
  good.vibrato.m_strVib1File = "first-curve.mid";
  good.vibrato.m_strFbFile = "feedback-curve.mid";
  good.freeSet.SetText(CString(std::string(300, 'r').c_str()));  // longer than a one-byte length
  good.freeSet.SetName("rules");
  good.freeSet2.SetName("second-rules");
  const Bytes narrow = File(good);
  // The file with the text `find` (stored narrow) written as `as`.
  auto with = [&](const std::string& find, const Bytes& as) {
    const size_t head = find.size() < 0xFF ? 1 : 3;
    auto at = std::search(narrow.begin(), narrow.end(), find.begin(), find.end());
    EXPECT_NE(at, narrow.end()) << find;
    Bytes b(narrow.begin(), at - static_cast<long>(head));
    b.insert(b.end(), as.begin(), as.end());
    b.insert(b.end(), at + static_cast<long>(find.size()), narrow.end());
    return b;
  };
  auto wide = [](const std::u16string& t) { return ByteWriter{}.WideStr(t).bytes; };
  const Bytes wideName = with("second-rules", wide(u"second-rules"));
  const Bytes wideCurve = with("first-curve.mid", wide(u"first-curve.mid"));
  // Loads: every value as written, whatever form its texts took.
  for (const Bytes& file : {narrow, wideName, wideCurve}) {
    CKadelRulPrmSet set;
    int result = -1;
    EXPECT_EQ(LoadedLeft(file, [&](CArchive& ar) { result = set.Exchange(ar); }), 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(File(set), narrow);
  }
  ByteWriter twiceMarked;
  twiceMarked.Put(uint8_t{0xFF}).Put(uint16_t{0xFFFE}).Put(uint8_t{0xFF}).Put(uint16_t{0xFFFE}).Put(uint8_t{1});
  twiceMarked.Put(uint16_t{'x'});
  ByteWriter allOnes;
  allOnes.Put(uint8_t{0xFF}).Put(uint16_t{0xFFFF}).Put(uint32_t{0xFFFFFFFF});
  ByteWriter pastTheEnd;
  pastTheEnd.Put(uint8_t{0xFE}).Put(uint8_t{'x'});
  std::vector<std::pair<std::string, Bytes>> refused = {
      {"a text marked UTF-16 twice", with("first-curve.mid", twiceMarked.bytes)},
      {"a text of the longest length form", with("first-curve.mid", allOnes.bytes)},
      {"the last text longer than what follows", with("second-rules", pastTheEnd.bytes)},
  };
  // Cut inside each record and each text, of both length forms and of a UTF-16 text.
  for (const Bytes* file : {&narrow, &wideName})
    for (size_t cut = 0; cut < file->size(); ++cut)
      refused.push_back({"cut at " + std::to_string(cut) + (file == &narrow ? "" : " (UTF-16 name)"),
                         Bytes(file->begin(), file->begin() + static_cast<long>(cut))});
  for (const auto& [what, file] : refused) ExpectRefused(file, what);
}

// A file of an older version: the version text, then the records that version holds in its
// order, here the category and the groups as zeros of their layouts' sizes (a library file
// name is then empty); a beat record of the current layout is a real one with a grid time of
// 960.
struct OldLayout {
  std::string version;
  bool category = false;
  bool beatFirst = false;
  size_t velocity = 0, groove = 0, hammer = 0, choking = 0, vibrato = 0, part2 = 0, fretNoise = 0, stroke = 0, filterEg = 0,
         freeSet = 0, fingering = 0;
  bool beatLater = false;
  // The tempo, pedal, strings, second free-set and brass records after the later beat record.
  size_t after = 0;
  size_t beatSize = 106;
  // Real records for the hammer-on and beat groups instead of zeros and the marked beat.
  const Bytes* hammerRecord = nullptr;
  const Bytes* beatRecord = nullptr;
};

Bytes OldFile(const OldLayout& l) {
  CKadelRulPrmSet marked;
  marked.beat.gridTime = 960;
  Bytes beat = Stored([&](CArchive& ar) { marked.beat.Serialize(ar); });
  if (l.beatSize != beat.size()) beat.assign(l.beatSize, 0);
  if (l.beatRecord) beat = *l.beatRecord;
  ByteWriter w;
  w.Str(l.version);
  if (l.category) w.I32(1);
  Bytes b = w.bytes;
  auto zeros = [&](size_t n) { b.insert(b.end(), n, 0); };
  if (l.beatFirst) b.insert(b.end(), beat.begin(), beat.end());
  for (const size_t* n : {&l.velocity, &l.groove, &l.hammer, &l.choking, &l.vibrato, &l.part2, &l.fretNoise, &l.stroke,
                          &l.filterEg, &l.freeSet, &l.fingering})
    if (n == &l.hammer && l.hammerRecord)
      b.insert(b.end(), l.hammerRecord->begin(), l.hammerRecord->end());
    else
      zeros(*n);
  if (l.beatLater) b.insert(b.end(), beat.begin(), beat.end());
  zeros(l.after);
  return b;
}

// Files of 1.102 to 1.115 keep the velocity group in its entry form, names and reals per entry:
// put in its place after the version text, where OldFile leaves it out.
void WithVelocityEntries(Bytes& file) {
  ByteWriter e;
  auto head = [&](int32_t on) { e.I32(on).I32(0).Str("x").F64(0); };
  head(0), e.I16(0);
  for (int i = 0; i < 13; ++i) head(0);
  for (int i = 0; i < 3; ++i) head(0), e.I16(0);
  for (int i = 0; i < 4; ++i) head(0), e.I32(0).I16(0);
  head(0);
  file.insert(file.begin() + 6, e.bytes.begin(), e.bytes.end());
}

TEST(KadelPrmFile, OlderVersionsAreConverted) {
  auto convert = [](const std::string& v) {
    return "[" + v + std::string(text::kConvertTo) + "2.104" + text::kConvertTail;
  };
  struct Case {
    std::string version;
    Bytes file;
    std::string notice;
    int showNumber, maximum, minimum;
    int32_t category;  // 3 when the file holds none
  } cases[] = {
      {"2.103", OldFile({"2.103", true, true, 337, 328, 56, 712, 484, 0, 34, 509, 12, 10, 15, false, 29 + 37 + 12 + 10 + 259}), convert("2.103"), 0, 0, 0, 1},
      {"2.101", OldFile({"2.101", true, false, 337, 328, 56, 712, 484, 0, 34, 509, 12, 10, 15, true, 29 + 37 + 12 + 10 + 259}), convert("2.101"), 0, 0, 0, 1},
      {"2.050", OldFile({"2.050", true, false, 283, 180, 56, 712, 480, 0, 34, 468, 12, 10, 15, true, 29 + 26 + 12 + 10}), convert("2.050"), 0, 0, 0, 1},
      {"2.022", OldFile({"2.022", true, false, 288, 118, 56, 544, 480, 0, 34, 444, 12, 10, 15, true, 29 + 26 + 12}), convert("2.022"), 0, 0, 0, 1},
      {"2.021", OldFile({"2.021", true, false, 264, 118, 56, 354, 440, 70, 34, 378, 12, 10, 15, true, 29 + 26 + 12}), convert("2.021"), 0, 0, 0, 1},
      // The first files with the category, then with the pedal and strings records.
      {"2.001", OldFile({"2.001", true, false, 167, 108, 56, 290, 420, 62, 34, 356, 12, 10, 15, true, 25 + 26 + 12, 97}), convert("2.001"), 0, 0, 0, 1},
      {"2.000", OldFile({"2.000", true, false, 167, 108, 56, 290, 420, 62, 34, 356, 12, 10, 15, true, 4, 97}), convert("2.000"), 0, 0, 0, 1},
      {"1.380", OldFile({"1.380", false, false, 167, 108, 56, 290, 420, 62, 34, 356, 12, 10, 15, true, 4, 97}), convert("1.380"), 0, 0, 0, 3},
      {"1.350", OldFile({"1.350", false, false, 165, 97, 68, 290, 404, 62, 34, 258, 12, 10, 15, true, 4, 96}), convert("1.350"), 0, 0, 0, 3},
      {"1.203", OldFile({"1.203", false, false, 132, 46, 74, 318, 182, 36, 34, 33}),
       convert("1.203") + text::kAskCutAlt, 5, 960, 80, 3},
      {"1.115", OldFile({"1.115", false, false, 0, 66 + 2, 18, 212, 182, 32, 34}), convert("1.115"), 0, 0, 0, 3},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet set;
    ScriptedConfirm confirm;
    confirm.number = 200;
    set.SetConfirm(&confirm);
    set.instrumentCategory = 3;
    Bytes file = c.file;
    if (c.version == "1.115") WithVelocityEntries(file);
    int result = -1;
    EXPECT_EQ(LoadedLeft(file, [&](CArchive& ar) { result = set.Exchange(ar); }), 0) << c.version;
    EXPECT_EQ(result, 1) << c.version;
    ASSERT_EQ(confirm.shown.size(), 1u) << c.version;
    EXPECT_EQ(confirm.shown[0].text, c.notice) << c.version;
    EXPECT_EQ(confirm.shown[0].showNumber, c.showNumber) << c.version;
    EXPECT_EQ(confirm.shown[0].maximum, c.maximum) << c.version;
    EXPECT_EQ(confirm.shown[0].minimum, c.minimum) << c.version;
    EXPECT_EQ(set.instrumentCategory, c.category) << c.version;
    // The beat record stands where each version keeps it; files before 2.004 hold no grid time.
    EXPECT_EQ(set.beat.gridTime, c.version >= "2.004" ? 960 : 480) << c.version;
    EXPECT_EQ(set.beat.autoGridTime, c.version >= "2.004" ? 0 : 1) << c.version;
  }
}

// The guitar groups of the oldest files: the stroke rules are off in every file older than the
// stroke group, and the fret noises in every file older than theirs, whose other values stay;
// the group time a 1.201-1.205 file lacks is the one entered, 120 after Cancel. The fingering
// and the free set, which none of these files holds, keep their values.
TEST(KadelPrmFile, TheOldestFilesGiveTheGuitarGroupsWhatTheyLack) {
  struct Case {
    std::string version;
    Bytes file;
    int answer;
    int32_t noiseSw, noise2Sw;
    double noiseProb, noise2Prob;
    int groupTime;  // 0: the file has no group time
  } cases[] = {
      {"1.103", OldFile({"1.103", false, false, 0, 68, 18, 212, 98, 32}), 1, 0, 0, 0.5, 0.7, 0},
      {"1.104", OldFile({"1.104", false, false, 0, 68, 18, 212, 98, 32, 19}), 1, 0, 0, 0.0, 0.7, 0},
      {"1.115", OldFile({"1.115", false, false, 0, 68, 18, 212, 182, 32, 34}), 1, 0, 0, 0.0, 0.0, 0},
      {"1.203", OldFile({"1.203", false, false, 132, 46, 74, 318, 182, 36, 34, 33}), 1, 0, 0, 0.0, 0.0, 200},
      {"1.204", OldFile({"1.204", false, false, 132, 46, 74, 318, 182, 36, 34, 33}), 0, 0, 0, 0.0, 0.0, 120},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet set;
    ScriptedConfirm confirm;
    confirm.answer = c.answer;
    confirm.number = 200;
    set.SetConfirm(&confirm);
    set.fretNoise.m_NoiseProb = 0.5;
    set.fretNoise.m_Noise2Prob = 0.7;
    set.stroke.m_PageStrokeSw = 1;
    set.fingering.m_GenNum = 3;
    set.freeSet.m_FreeSetSw = 1;
    Bytes file = c.file;
    if (c.version < "1.200") WithVelocityEntries(file);
    int result = -1;
    EXPECT_EQ(LoadedLeft(file, [&](CArchive& ar) { result = set.Exchange(ar); }), 0) << c.version;
    ASSERT_EQ(result, 1) << c.version;
    EXPECT_EQ(set.fretNoise.m_NoiseSw, c.noiseSw) << c.version;
    EXPECT_EQ(set.fretNoise.m_Noise2Sw, c.noise2Sw) << c.version;
    EXPECT_EQ(set.fretNoise.m_NoiseProb, c.noiseProb) << c.version;
    EXPECT_EQ(set.fretNoise.m_Noise2Prob, c.noise2Prob) << c.version;
    EXPECT_EQ(set.stroke.m_StrokeSw, 0) << c.version;
    EXPECT_EQ(set.stroke.m_PageStrokeSw, 0) << c.version;
    EXPECT_EQ(set.stroke.m_Arp3Sw, 0) << c.version;
    EXPECT_EQ(set.stroke.m_BaseGenSw, 0) << c.version;
    if (c.groupTime) {
      // The stored stroke times are 0: the spread is the 1.225 step's 0.5 over the group time's
      // divisor of the 1.269 step.
      const double x = (c.groupTime * 0.0015625 + 0.25) * 0.92;
      EXPECT_DOUBLE_EQ(set.stroke.m_StrkSpread1, 0.5 / x) << c.version;
    }
    EXPECT_EQ(set.fingering.m_GenNum, 3) << c.version;
    EXPECT_EQ(set.freeSet.m_FreeSetSw, 1) << c.version;
  }
}

// Files of 1.363 to 2.045 kept the interval limit of the beat evaluation with the hammer-on
// values; older files hold none there, and later ones keep it in the beat record.
TEST(KadelPrmFile, TheIntervalLimitComesFromTheHammerOnGroupOnlyInTheFilesThatKeptItThere) {
  CKadelRulPrmSet source;
  source.hammer.m_HamNoteIntervalRate = 1.25;
  source.beat.intervalLimit = 3.5;
  source.beat.gridTime = 960;
  const Bytes hammer = RecordOf(source.hammer);
  const Bytes beat = RecordOf(source.beat);
  // The beat record as 1.348 to 1.365 wrote it: no grid values, a value stored no more.
  ByteWriter beat1348;
  beat1348.I32(0).I32(0);
  for (double v : {0.1, 0.1, 0.1, 0.1, 3.5, 0.1, 0.1, 0.1, 0.1}) beat1348.F64(v);
  beat1348.F64(1.0).F64(1.0);
  const struct {
    std::string version;
    Bytes file;
    double limit;
  } cases[] = {
      {"2.045",
       OldFile({"2.045", true, false, 268, 180, 56, 708, 480, 0, 34, 460, 12, 10, 15, true, 29 + 26 + 12, 106, &hammer, &beat}),
       1.25},
      {"2.046",
       OldFile({"2.046", true, false, 268, 180, 56, 712, 480, 0, 34, 468, 12, 10, 15, true, 29 + 26 + 12, 106, &hammer, &beat}),
       3.5},
      {"1.363",
       OldFile({"1.363", false, false, 165, 108, 56, 290, 404, 62, 34, 262, 12, 10, 15, true, 4, 96, &hammer,
                &beat1348.bytes}),
       1.25},
      {"1.350",
       OldFile({"1.350", false, false, 165, 97, 68, 290, 404, 62, 34, 258, 12, 10, 15, true, 4, 96, nullptr,
                &beat1348.bytes}),
       3.5},
  };
  for (const auto& c : cases) {
    CKadelRulPrmSet set;
    ScriptedConfirm confirm;
    set.SetConfirm(&confirm);
    int result = -1;
    EXPECT_EQ(LoadedLeft(c.file, [&](CArchive& ar) { result = set.Exchange(ar); }), 0) << c.version;
    EXPECT_EQ(result, 1) << c.version;
    EXPECT_DOUBLE_EQ(set.beat.intervalLimit, c.limit) << c.version;
  }
}

TEST(KadelPrmFile, TheOldestVersionsAskForTheReferenceTempo) {
  for (const std::string v : {"1.100", "1.114"}) {
    CKadelRulPrmSet set;
    ScriptedConfirm confirm;
    confirm.answer = 0;
    set.SetConfirm(&confirm);
    const Bytes file = OldFile({v});
    LoadedLeft(file, [&](CArchive& ar) { set.Exchange(ar); });
    ASSERT_FALSE(confirm.shown.empty()) << v;
    EXPECT_EQ(confirm.shown[0].text, "[" + v + text::kConvertTo + "2.104" + text::kConvertTail + text::kAskTempo) << v;
    EXPECT_EQ(confirm.shown[0].showNumber, 5) << v;
    EXPECT_EQ(confirm.shown[0].maximum, 300) << v;
    EXPECT_EQ(confirm.shown[0].minimum, 10) << v;
    EXPECT_EQ(confirm.shown[0].first, 120) << v;
  }
}

// A file of an older version whose records are zeros, more of them than any of its layouts
// takes: empty names, switches off, no tick values.
Bytes ZeroedFile(const std::string& version) {
  Bytes file = OldFile({version});
  file.resize(file.size() + 4096, 0);
  return file;
}

// The reference tempo entered for a file before 1.115 sets the times of its oldest vibrato
// variants (200 at 120); after Cancel the tempo is 120.
TEST(KadelPrmFile, TheEnteredReferenceTempoTimesTheOldestVibratos) {
  struct Case {
    int answer, number;
    double time;
  } cases[] = {{1, 60, 100.0}, {1, 300, 500.0}, {0, 60, 200.0}};
  for (const Case& c : cases) {
    CKadelRulPrmSet set;
    ScriptedConfirm confirm;
    confirm.answer = c.answer;
    confirm.number = c.number;
    set.SetConfirm(&confirm);
    int result = -1;
    LoadedLeft(ZeroedFile("1.100"), [&](CArchive& ar) { result = set.Exchange(ar); });
    ASSERT_EQ(result, 1) << c.answer << " " << c.number;
    EXPECT_DOUBLE_EQ(set.vibrato.m_dVib1Time, c.time) << c.answer << " " << c.number;
    EXPECT_DOUBLE_EQ(set.vibrato.m_dGmTime, c.time) << c.answer << " " << c.number;
  }
}

// The last version without the timbre, tempo, pedal and strings records switches their rules
// off and keeps their other values, and one without the brass record keeps all of it; the first
// version with a record reads it (here as zeros).
TEST(KadelPrmFile, EachGroupIsReadFromTheVersionThatBringsItsRecordAndSwitchedOffOrKeptBefore) {
  const auto timbre = [](CKadelRulPrmSet& p) { p.filterEg.m_Brightness = 5; };
  const auto tempo = [](CKadelRulPrmSet& p) { p.tempo.m_RitSw = 1; };
  const auto pedalAndStrings = [](CKadelRulPrmSet& p) {
    p.pedal.m_CloseIntvKey = 90;
    p.strumTime.m_Velo2 = 5;
  };
  const auto brass = [](CKadelRulPrmSet& p) { p.brass.m_nShakeCent = 5; };
  struct Case {
    const char* version;
    std::function<void(CKadelRulPrmSet&)> before;
    std::function<bool(const CKadelRulPrmSet&)> after;
  } cases[] = {
      {"1.205", timbre,
       [](const CKadelRulPrmSet& p) { return p.filterEg.m_FilterSw == 0 && p.filterEg.m_Brightness == 5; }},
      {"1.206", timbre, [](const CKadelRulPrmSet& p) { return p.filterEg.m_Brightness == 0; }},
      {"1.320", tempo, [](const CKadelRulPrmSet& p) { return p.tempo.m_InitTempoSw == 0 && p.tempo.m_RitSw == 0; }},
      {"1.321", tempo, [](const CKadelRulPrmSet& p) { return p.tempo.m_InitTempoSw == 0 && p.tempo.m_RitSw == 1; }},
      {"2.000", pedalAndStrings,
       [](const CKadelRulPrmSet& p) {
         return p.pedal.m_PedalSw == 0 && p.pedal.m_LowOnOffSw == 0 && p.pedal.m_ShortenSw == 0 &&
                p.pedal.m_CloseIntvKey == 90 && p.strumTime.m_TimeShiftSw == 0 && p.strumTime.m_Velo2 == 5;
       }},
      {"2.001", pedalAndStrings,
       [](const CKadelRulPrmSet& p) { return p.pedal.m_CloseIntvKey == 0 && p.strumTime.m_Velo2 == 0; }},
      {"2.063", brass, [](const CKadelRulPrmSet& p) { return p.brass.m_nShakeCent == 5 && p.brass.m_bShake == 1; }},
      {"2.065", brass, [](const CKadelRulPrmSet& p) { return p.brass.m_nShakeCent == 0; }},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet set;
    c.before(set);
    int result = -1;
    LoadedLeft(ZeroedFile(c.version), [&](CArchive& ar) { result = set.Exchange(ar); });
    ASSERT_EQ(result, 1) << c.version;
    EXPECT_TRUE(c.after(set)) << c.version;
  }
}

// Every load, read whole or refused, ends with the groove and vibrato references and the
// velocity spans worked out from the values the set then holds; the velocity depths stay.
TEST(KadelPrmFile, EveryLoadRecomputesTheGrooveVibratoAndVelocityReferences) {
  CKadelRulPrmSet source;
  source.groove.m_bGroovNote2 = 0;  // the grooving amount is the reference then
  source.vibrato.m_bVib1 = source.vibrato.m_bGm = source.vibrato.m_bGp = source.vibrato.m_bFb = 0;
  source.vibrato.m_dVib2Amp = 60.0;
  source.velocity.patternOtherAmount = -20;
  source.velocity.stressDepth = 5.0;
  const Bytes file = File(source);
  struct Case {
    const char* what;
    Bytes file;
    int result;
    double grooveRef, vibratoRef, stressDepth;
  } cases[] = {
      {"read whole", file, 1, 48.0, 60.0, 5.0},
      {"refused", Bytes(file.begin(), file.end() - 1), 0, 95.0, 100.0, 16.0},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet set;
    set.groove.m_dGrooveAmountRef = 7.0;
    set.vibrato.m_dRefAmp = 7.0;
    // An amount changed since the span was worked out (16 then, 28 now).
    set.velocity.patternOtherAmount = -20;
    int result = -1;
    LoadedLeft(c.file, [&](CArchive& ar) { result = set.Exchange(ar); });
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(set.groove.m_dGrooveAmountRef, c.grooveRef) << c.what;
    EXPECT_EQ(set.vibrato.m_dRefAmp, c.vibratoRef) << c.what;
    EXPECT_EQ(set.velocity.stressRange, 28.0) << c.what;
    EXPECT_EQ(set.velocity.stressDepth, c.stressDepth) << c.what;
  }
}

TEST(KadelPrmFile, ConfirmWithoutADialogIsCancel) {
  CKadelRulPrmSet set;
  int number = 5;
  EXPECT_EQ(set.ShowConfirm("x", 5, 300, 10, number), 0);
  EXPECT_EQ(number, 120);
  ScriptedConfirm confirm;
  set.SetConfirm(&confirm);
  confirm.number = 250;
  EXPECT_EQ(set.ShowConfirm("tempo", 5, 300, 10, number), 1);
  EXPECT_EQ(number, 250);
  EXPECT_EQ(confirm.shown.back().first, 120);
  set.ShowConfirm("time", 5, 960, 200, number);
  EXPECT_EQ(confirm.shown.back().first, 200);  // the first number lies within the bounds
  confirm.answer = 0;
  EXPECT_EQ(set.ShowConfirm("tempo", 5, 300, 10, number), 0);
  EXPECT_EQ(number, 120);
}

TEST(KadelPrmFile, TheDocumentTakesTheLoadedCategory) {
  CKadelRulPrmSet source;
  source.instrumentCategory = 2;
  const Bytes bytes = File(source);
  CKadelProc5Rules doc;
  int result = -1;
  LoadedLeft(bytes, [&](CArchive& ar) { result = doc.Serialize(ar); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(doc.GetCategory(), 2);
  // A failed load leaves the category as it was.
  LoadedLeft(Bytes(bytes.begin(), bytes.begin() + 8), [&](CArchive& ar) { result = doc.Serialize(ar); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(doc.GetCategory(), 2);
  EXPECT_EQ(doc.Params().instrumentCategory, 2);
  EXPECT_EQ(Stored([&](CArchive& ar) { EXPECT_EQ(doc.Serialize(ar), 1); }), bytes);
}

}  // namespace
