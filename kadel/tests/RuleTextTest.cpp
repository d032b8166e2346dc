/*
 * Checks which rule sets and subroutines a document picks for its switches, and the rule text it
 * writes from that choice. Helpers switch groups off to give a quiet starting point; a test then
 * switches on what it studies and either asks for the selection or builds the text. Selection is
 * compared by number, while order is checked on the text, where subroutines come before sets. The
 * last large test scans the text of one feature at a time for analysis values read before the set
 * that works them out.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kadel/shell/KadelProc5Rules.h"

namespace {

// Holds numbers in ascending order only, so it tells what was picked but not where it stands in
// the text. Sets and subroutines are numbered apart: 19 can be in both with different meanings.
struct Selected {
  std::set<int> sets, subs;
};

// The document fills two flag arrays indexed by set or subroutine number, which is why both start
// zeroed. It takes a document it may change: selecting also clears switches that do not belong to
// the instrument category, as the category test shows.
Selected Select(CKadelProc5Rules& doc) {
  BYTE sets[CKadelProc5Rules::kOrderSize] = {}, subs[CKadelProc5Rules::kOrderSize] = {};
  doc.SelectRuleSets(sets, subs);
  Selected out;
  for (int i = 0; i < CKadelProc5Rules::kOrderSize; ++i) {
    if (sets[i]) out.sets.insert(i);
    if (subs[i]) out.subs.insert(i);
  }
  return out;
}

// Works through pointers to the int32_t switches, so a switch added to these groups must be listed
// here as well, or the tests that expect a quiet document will see its sets. Stroke, choking and
// velocity are left to the callers below; vibrato and brass are not touched by any of these
// helpers.
void GuitarOff(CKadelProc5Rules& doc) {
  auto& g = doc.Params();
  for (int32_t* on : {&g.fingering.m_FngrMonoSw, &g.fingering.m_FngrChordSw, &g.hammer.m_HamGenSw,
                      &g.hammer.m_HamTrilSw, &g.hammer.m_HamCromaSw, &g.hammer.m_DoubleHamSw, &g.fretNoise.m_NoiseSw,
                      &g.fretNoise.m_Noise2Sw, &g.filterEg.m_FilterSw, &g.tempo.m_InitTempoSw, &g.pedal.m_PedalSw,
                      &g.strumTime.m_TimeShiftSw, &g.strumTime.m_ChordVeloSw, &g.groove.m_bChordShift,
                      &g.groove.m_bRandomTiming, &g.groove.m_bCutGate1, &g.groove.m_bCutGateAll, &g.groove.m_bCutSame,
                      &g.groove.m_bCrossAccent})
    *on = 0;
}

// Every switch of the groups whose defaults switch sets on, off, but the velocity group's.
void AllButVelocityOff(CKadelProc5Rules& doc) {
  GuitarOff(doc);
  CKadelRulPrmStroke& st = doc.Params().stroke;
  for (int32_t* on : {&st.m_StrokeSw, &st.m_Arp3Sw, &st.m_Arp4Sw, &st.m_CutMute1Sw, &st.m_CutMute2Sw, &st.m_CutMute3Sw,
                      &st.m_CutMute4Sw, &st.m_ThinSw, &st.m_BaseGenSw})
    *on = 0;
  CKadelRulPrmChoking& c = doc.Params().choking;
  // These switches are set through their setters, called by member pointer. The single bend
  // patterns, such as upUpOn, are not cleared, so a test that wants one pattern alone must clear
  // the others itself.
  for (auto set : {&CKadelRulPrmChoking::SetSameLongOn, &CKadelRulPrmChoking::SetJumpOn, &CKadelRulPrmChoking::SetOctUpOn,
                   &CKadelRulPrmChoking::SetFourthUpOn, &CKadelRulPrmChoking::SetLongOn,
                   &CKadelRulPrmChoking::SetSameSameOn, &CKadelRulPrmChoking::SetDoubleSlideOn,
                   &CKadelRulPrmChoking::SetStartSlideOn, &CKadelRulPrmChoking::SetStartBendOn})
    (c.*set)(0);
  c.quarterOn = 0;
}

// Every switch of the groups whose defaults switch sets on, off.
void AllOff(CKadelProc5Rules& doc) {
  AllButVelocityOff(doc);
  CKadelRulPrmVelo& v = doc.Params().velocity;
  // The page switches, strongBeatStressOn and onOffBeatStressOn are not in the list and keep the
  // values of a new document.
  for (int32_t* on : {&v.offsetOn, &v.shortNoteOn, &v.longNoteOn, &v.phraseEndOn, &v.creDimOn, &v.creDim2On,
                      &v.veloFilterOn, &v.harmoTopOn, &v.harmoMeloOn, &v.creAreaOn, &v.harmoBaseOn, &v.veloMeanOn,
                      &v.normVeloOn, &v.randomOn, &v.measureStressOn})
    *on = 0;
}

// A subset test: further numbers in s do not matter, and an empty list passes. Where a set must be
// absent, the tests add a count of their own.
bool Has(const std::set<int>& s, std::initializer_list<int> numbers) {
  for (int n : numbers)
    if (!s.count(n)) return false;
  return true;
}

TEST(KadelRuleSets, WithEverySwitchOffOnlyTheAlwaysSets) {
  CKadelProc5Rules doc;
  AllOff(doc);
  const Selected s = Select(doc);
  // An exact comparison, so a set that starts to be picked without any switch fails here. These
  // five are also the ones the header test below finds, there in text order.
  EXPECT_EQ(s.sets, (std::set<int>{113, 114, 121, 126, 139}));
  EXPECT_TRUE(s.subs.empty());
}

// A new velocity group switches on the mean, offset, range, short and long note, phrase end,
// filter and random sets; its pages are off, so no stress, crescendo or harmony set runs until
// one is switched on, and the stress then takes the grid forms.
TEST(KadelRuleSets, ANewVelocityGroupTakesTheSetsItsDefaultsSwitchOn) {
  CKadelProc5Rules doc;
  AllButVelocityOff(doc);
  Selected s = Select(doc);
  // Exact again, so the list also holds the analysis these sets bring along, such as 19, 22, 36
  // and 127.
  EXPECT_EQ(s.sets, (std::set<int>{19, 22, 36, 45, 50, 51, 102, 103, 104, 108, 109, 113, 114, 121, 126, 127, 132, 139,
                                   154, 172, 270}));
  EXPECT_EQ(s.subs, (std::set<int>{10, 11, 19, 20}));
  auto& v = doc.Params().velocity;
  v.stressPageOn = 1;
  v.strongBeatStressOn = 1;
  // Selecting again on the same document follows the switches as they are now; nothing is kept
  // from the first call.
  s = Select(doc);
  EXPECT_TRUE(Has(s.sets, {59, 60, 61, 42, 46}));
  EXPECT_FALSE(s.sets.count(40) || s.sets.count(41));
}

TEST(KadelRuleSets, FeaturesMarkTheirSetsAndTheirAnalysis) {
  {
    CKadelProc5Rules doc;
    AllOff(doc);
    auto& c = doc.Params().choking;
    c.SetJumpOn(1);
    c.upUpOn = 1;
    // In mode 1 the jump brings set 7 and leaves out set 4; the analysis sets, such as 403 to 409,
    // have to come with it.
    c.jumpMode = 1;
    const Selected s = Select(doc);
    EXPECT_TRUE(Has(s.sets, {7, 85, 22, 24, 34, 35, 127, 403, 404, 407, 409, 38, 50}));
    EXPECT_FALSE(s.sets.count(4));
  }
  {
    CKadelProc5Rules doc;
    AllOff(doc);
    auto& v = doc.Params().velocity;
    v.stressPageOn = 1;
    v.strongBeatStressOn = 1;
    // Mode 0 takes the beat forms 40 and 41, and mode 1 the cell forms 60 and 61 with the cell
    // positions they need. Only the mode changes between the two selections, so the one family has
    // to replace the other.
    v.grpTimeMode = 0;
    Selected s = Select(doc);
    EXPECT_TRUE(Has(s.sets, {40, 41, 42}));
    EXPECT_FALSE(s.sets.count(60) || s.sets.count(61) || s.sets.count(64));
    v.grpTimeMode = 1;
    s = Select(doc);
    EXPECT_TRUE(Has(s.sets, {60, 61, 64, 65, 66, 67, 72}));
    EXPECT_FALSE(s.sets.count(40));
  }
  {
    CKadelProc5Rules doc;
    AllOff(doc);
    auto& st = doc.Params().stroke;
    st.m_StrokeSw = 1;
    st.m_StrokeDir = 2;
    // The stroke runs only when its page is switched on too.
    EXPECT_FALSE(Select(doc).sets.count(146));
    st.m_PageStrokeSw = 1;
    Selected s = Select(doc);
    EXPECT_TRUE(Has(s.sets, {22, 50, 119, 127, 146, 145, 147, 148}));
    EXPECT_FALSE(s.sets.count(149));
    EXPECT_EQ(s.subs, (std::set<int>{19, 20}));
    // The direction picks the sets beside the stroke itself: 2 brings 145, 147 and 148, 0 brings
    // 149 in their place, and 1 brings neither 145 nor 149.
    st.m_StrokeDir = 0;
    s = Select(doc);
    EXPECT_TRUE(s.sets.count(149));
    EXPECT_FALSE(s.sets.count(145) || s.sets.count(147) || s.sets.count(148));
    st.m_StrokeDir = 1;
    s = Select(doc);
    EXPECT_FALSE(s.sets.count(149) || s.sets.count(145));
  }
  {
    // The mute and thin-out switches of the stroke group, each with the page switch it needs.
    struct Case {
      int32_t CKadelRulPrmStroke::*sw;
      // Null when the switch works without a page switch.
      int32_t CKadelRulPrmStroke::*page;
      std::initializer_list<int> sets;
      // Compared exactly, whereas the sets above need only be contained in the selection.
      std::set<int> subs;
    } cases[] = {
        {&CKadelRulPrmStroke::m_Arp4Sw, nullptr, {22, 127, 153}, {19}},
        {&CKadelRulPrmStroke::m_Arp3Sw, nullptr, {22, 127, 125}, {19}},
        {&CKadelRulPrmStroke::m_CutMute1Sw, nullptr, {22, 127, 133, 134}, {19, 20}},
        {&CKadelRulPrmStroke::m_CutMute2Sw, nullptr, {22, 127, 134, 135, 136}, {19, 20}},
        {&CKadelRulPrmStroke::m_CutMute3Sw, &CKadelRulPrmStroke::m_PageMuteSw, {22, 127, 134, 138, 143}, {19, 20}},
        {&CKadelRulPrmStroke::m_CutMute4Sw, &CKadelRulPrmStroke::m_PageMuteSw, {55, 56, 57, 58, 67, 72, 143, 144}, {19, 20}},
        {&CKadelRulPrmStroke::m_ThinSw, &CKadelRulPrmStroke::m_PageThinSw, {22, 127, 155, 280}, {19}},
        {&CKadelRulPrmStroke::m_BaseGenSw, nullptr, {166, 167, 168, 169, 173, 174, 175, 176}, {19}},
    };
    for (const Case& c : cases) {
      // A new document for each case, so that the switch of one case cannot bring in sets for the
      // next.
      CKadelProc5Rules doc;
      AllOff(doc);
      auto& st = doc.Params().stroke;
      st.*c.sw = 1;
      if (c.page) {
        // Has is false as soon as one number is missing, so this shows that the full group is not
        // there without its page, not that every set of it is absent.
        EXPECT_FALSE(Has(Select(doc).sets, c.sets));
        st.*c.page = 1;
      }
      const Selected s = Select(doc);
      EXPECT_TRUE(Has(s.sets, c.sets));
      EXPECT_EQ(s.subs, c.subs);
    }
  }
}

TEST(KadelRuleSets, InstrumentCategoryKeepsOnlyItsGroups) {
  struct Case {
    int category;
    bool fingering, pedal, strum, brass;
  } cases[] = {{0, true, false, false, false},
               {1, false, true, false, false},
               {2, false, false, true, false},
               {3, false, false, false, true}};
  for (const Case& c : cases) {
    // AllOff is not called here, so the defaults take part: the filter, stroke, hammer, noise and
    // chord velocity switches are expected on for their own category although the test never sets
    // them.
    CKadelProc5Rules doc;
    doc.SetCategory(c.category);
    auto& g = doc.Params();
    // One switch of each of the four groups goes on whatever the category is, so the category
    // alone decides which of sets 140, 184, 190 and 210 is picked.
    g.fingering.m_FngrMonoSw = 1;
    g.pedal.m_PedalSw = 1;
    g.strumTime.m_TimeShiftSw = 1;
    g.brass.m_bShake = 1;
    // Left on by an earlier text: the chord notes go back to key order without fingering.
    g.beat.sortByGen = 1;
    const Selected s = Select(doc);
    EXPECT_EQ(s.sets.count(140) == 1, c.fingering) << c.category;
    EXPECT_EQ(s.sets.count(184) == 1, c.pedal) << c.category;
    EXPECT_EQ(s.sets.count(190) == 1, c.strum) << c.category;
    EXPECT_EQ(s.sets.count(210) == 1, c.brass) << c.category;
    // Switches of other categories are off for good.
    EXPECT_EQ(g.fingering.m_FngrMonoSw, c.fingering ? 1 : 0) << c.category;
    EXPECT_EQ(g.pedal.m_PedalSw, c.pedal ? 1 : 0) << c.category;
    EXPECT_EQ(g.strumTime.m_TimeShiftSw, c.strum ? 1 : 0) << c.category;
    EXPECT_EQ(g.strumTime.m_ChordVeloSw, c.strum ? 1 : 0) << c.category;
    EXPECT_EQ(g.filterEg.m_FilterSw, c.category == 0 ? 1 : 0) << c.category;
    EXPECT_EQ(g.stroke.m_StrokeSw, c.category == 0 ? 1 : 0) << c.category;
    EXPECT_EQ(g.hammer.m_HamGenSw, c.category == 0 ? 1 : 0) << c.category;
    EXPECT_EQ(g.fretNoise.m_NoiseSw, c.category == 0 ? 1 : 0) << c.category;
    EXPECT_EQ(g.fretNoise.m_Noise2Sw, c.category == 0 ? 1 : 0) << c.category;
    EXPECT_EQ(g.beat.sortByGen, c.fingering ? 1 : 0) << c.category;
    EXPECT_EQ(g.brass.m_bShake, c.brass ? 1 : 0) << c.category;
    EXPECT_EQ(g.vibrato.m_bGp, c.category == 0 ? 1 : 0) << c.category;
    // The category does not touch this one, unlike m_bGp, which stays on only for category 0.
    EXPECT_EQ(g.vibrato.m_bVib1, 1) << c.category;
  }
}

// Splits at each newline and always adds what follows the last one, so "a\nb\n" gives "a", "b" and
// an empty line, and an empty text gives one empty line.
std::vector<std::string> Lines(const CString& text) {
  std::vector<std::string> out;
  std::string s = text.str(), line;
  for (char c : s) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  out.push_back(line);
  return out;
}

TEST(KadelRuleText, HeaderListsTheSetsInOrderAndTheBodyFollows) {
  CKadelProc5Rules doc;
  AllOff(doc);
  CString text;
  doc.BuildRuleText(text);
  const std::vector<std::string> lines = Lines(text);
  // The header comes to eleven lines with only the five constant sets picked. Their sequence 114,
  // 113, 121, 139, 126 is that of the set order, not of the numbers.
  const std::vector<std::string> head(lines.begin(), lines.begin() + 11);
  EXPECT_EQ(head, (std::vector<std::string>{"; This file is made by Tessaly.exe ver.2.104.", ";",
                                            "; This file contains following rule sets.", ";", ";",
                                            "; set:114(init_NoteInfo)", "; set:113(init_global)", "; set:121(init_cc)",
                                            "; set:139(set_NoteInfoToTime)", "; set:126(set_NoteInfoToWrkEvnt)", ";"}));
  EXPECT_NE(text.str().find("#set:114\n"), std::string::npos);
  CString again;
  // Building a second time gives the same text, so a build must not leave anything in the document
  // that alters the next one.
  doc.BuildRuleText(again);
  EXPECT_EQ(again, text);
}

TEST(KadelRuleText, FreeTextAtItsPlaceInTheSetOrder) {
  CKadelProc5Rules doc;
  auto& fs = doc.Params().freeSet;
  fs.m_FreeSetSw = 1;
  fs.SetText("#set:999\nmine");
  // The number is an index into the set order, not a set number: index 0 is where set 114 stands,
  // so the free text goes between 114 and the next set, 113, in the header list as well as in the
  // body.
  fs.SetSetNo(0);
  CString text;
  doc.BuildRuleText(text);
  const std::string t = text.str();
  const size_t header = t.find("; set:114(init_NoteInfo)\n; *** FreeSet ***\n");
  EXPECT_NE(header, std::string::npos);
  const size_t set114 = t.find("#set:114\n"), free = t.find("*** FreeSet Start ***"), set113 = t.find("#set:113\n");
  EXPECT_LT(set114, free);
  EXPECT_LT(free, set113);
  // The text given has no newline at its end; the build adds one, so the closing frame starts on a
  // line of its own.
  EXPECT_NE(t.find("#set:999\nmine\n;\n;   *** FreeSet End ***"), std::string::npos);

  // Index 200 lies behind the last entry of the set order, so the free text is left out
  // altogether, although its switch is on. This also shows that a build replaces what the string
  // held before.
  fs.SetSetNo(200);
  doc.BuildRuleText(text);
  EXPECT_EQ(text.str().find("FreeSet"), std::string::npos);
  // The place is valid again, so only the switch keeps the text out now.
  fs.m_FreeSetSw = 0;
  fs.SetSetNo(0);
  doc.BuildRuleText(text);
  EXPECT_EQ(text.str().find("FreeSet"), std::string::npos);
}

TEST(KadelRuleText, SubroutinesComeFirstInTheirOrder) {
  CKadelProc5Rules doc;
  AllOff(doc);
  doc.Params().fingering.m_FngrChordSw = 1;
  doc.Params().velocity.normVeloOn = 1;
  CString text;
  doc.BuildRuleText(text);
  const std::string t = text.str();
  // Sub order 8, 1 .. 7, ..., 19: the chord fingering's groups, then the normalisation's.
  const size_t s8 = t.find("; sub:8(SetOpenGen)"), s3 = t.find("; sub:3(convGenInfo)"), s19 = t.find("; sub:19(GetChordNum)");
  ASSERT_NE(s8, std::string::npos);
  EXPECT_LT(s8, s3);
  EXPECT_LT(s3, s19);
  EXPECT_LT(s19, t.find("; set:114"));
  // Chord fingering needs its notes sorted this way, and the switch is still on in the document
  // once the text is built.
  EXPECT_EQ(doc.Params().beat.sortByGen, 1);
  EXPECT_LT(t.find("#sub:8\n"), t.find("#set:114\n"));
}

// The analysis sets: the grid time, chord heads, beat and cell positions, intervals, gaps and
// rests, and the fingering sections that the feature sets read from each note.
bool IsAnalysis(int n) {
  // Built once, at the first call. A new analysis set has to be added here, or reads of it go
  // unnoticed by UnmetReads.
  static const std::set<int> analysis = [] {
    std::set<int> a = {19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30, 31, 34, 35, 36, 38, 55, 56, 57, 58, 127, 403, 404, 407, 409};
    // Adds the sixteen numbers 64 to 79.
    for (int k = 64; k <= 79; ++k) a.insert(k);
    return a;
  }();
  return analysis.count(n) != 0;
}

// "set N reads M" for every analysis M that a set of the text reads (as ProbM, or by number in a
// search over the notes) without set M standing before it.
std::vector<std::string> UnmetReads(const std::string& text) {
  // The read pattern has two forms, each with its own group: `Prob36` puts 36 in the first, and a
  // search call such as `ProbX( 36` puts it in the second. Head and sub match only at the start of
  // a line, so the listing in the header, which begins with a semicolon, is not taken for a set.
  static const std::regex head("^#set:(\\d+)"), other("^#sub:"), read("Prob(\\d+)|Prob\\w*\\( *(\\d+)");
  std::set<int> written;
  std::vector<std::string> unmet;
  // -1 means that the line belongs to no set; such lines are skipped.
  int set = -1;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, head)) {
      set = std::stoi(m[1]);
      // Noted as soon as the head is met, in text order, so a set that comes later does not count
      // as available to the ones before it.
      written.insert(set);
      continue;
    }
    if (std::regex_search(line, other)) set = -1;  // subroutines run where they are called
    if (set < 0 || line.empty() || line[0] == ';') continue;
    // A line can read several values, so each match is taken. If a line of set 40 holds `Prob22`
    // and no `#set:22` came before, the result gets "set 40 reads 22", once for each such read.
    for (auto r = std::sregex_iterator(line.begin(), line.end(), read); r != std::sregex_iterator(); ++r) {
      const int n = std::stoi((*r)[1].matched ? (*r)[1].str() : (*r)[2].str());
      if (n != set && IsAnalysis(n) && !written.count(n))
        unmet.push_back("set " + std::to_string(set) + " reads " + std::to_string(n));
    }
  }
  return unmet;
}

// Each feature switched on alone (with the page or master switch it needs) brings every analysis
// its sets read, ahead of them: none finds a value that nothing worked out.
TEST(KadelRuleText, EachFeatureBringsTheAnalysisItsSetsRead) {
  using Params = CKadelRulPrmSet;
  // The category goes with the feature because a build clears the switches of other categories;
  // the pedal would vanish from the text under category 0.
  struct Feature {
    std::string name;
    int category;
    std::function<void(Params&)> on;
  };
  std::vector<Feature> features = {
      {"same long", 0, [](Params& p) { p.choking.SetSameLongOn(1); }},
      {"same long slide", 0, [](Params& p) { p.choking.sameLongMode = 1; p.choking.SetSameLongOn(1); }},
      {"octave up", 0, [](Params& p) { p.choking.octUpMode = 1; p.choking.SetOctUpOn(1); }},
      {"fourth up", 0, [](Params& p) { p.choking.fourthUpMode = 1; p.choking.SetFourthUpOn(1); }},
      {"long note", 0, [](Params& p) { p.choking.longMode = 1; p.choking.SetLongOn(1); }},
      {"same same", 0, [](Params& p) { p.choking.sameSameMode = 1; p.choking.SetSameSameOn(1); }},
      {"quarter bend", 0, [](Params& p) { p.choking.quarterOn = 1; }},
      {"start bend", 0, [](Params& p) { p.choking.SetStartBendOn(1); }},
      {"double slide", 0, [](Params& p) { p.choking.SetDoubleSlideOn(1); }},
      {"start slide", 0, [](Params& p) { p.choking.SetStartSlideOn(1); }},
      {"glissando down", 0,
       [](Params& p) {
         // The helpers leave vibrato alone, and m_bVib1 is on in a new document, so the other
         // vibrato forms have to be switched off here for the glissando to stand alone.
         CKadelRulPrmVibrato& v = p.vibrato;
         v.m_bVibrato = 1;
         v.m_bVib1 = v.m_bVib2 = 0;
         v.SetGmSwitch(1);
         v.SetGpSwitch(0);
         v.SetFbSwitch(0);
       }},
      {"pedal", 1, [](Params& p) { p.pedal.m_PedalSw = 1; }},
      {"offset", 0, [](Params& p) { p.velocity.offsetOn = 1; }},
      {"range", 0, [](Params& p) { p.velocity.veloMeanOn = 1; }},
      {"normalise", 0, [](Params& p) { p.velocity.normVeloOn = 1; }},
      {"short", 0, [](Params& p) { p.velocity.shortNoteOn = 1; }},
      {"long", 0, [](Params& p) { p.velocity.longNoteOn = 1; }},
      {"phrase end", 0, [](Params& p) { p.velocity.phraseEndOn = 1; }},
      {"diminuendo 1", 0, [](Params& p) { p.velocity.creDimOn = p.velocity.creDimPageOn = 1; }},
      {"diminuendo 2", 0, [](Params& p) { p.velocity.creDim2On = p.velocity.creDim2PageOn = 1; }},
      {"area", 0, [](Params& p) { p.velocity.creAreaOn = p.velocity.creAreaPageOn = 1; }},
      {"filter", 0, [](Params& p) { p.velocity.veloFilterOn = 1; }},
      {"random", 0, [](Params& p) { p.velocity.randomOn = 1; }},
      {"harmony top", 0, [](Params& p) { p.velocity.harmonyPageOn = p.velocity.harmoTopOn = 1; }},
      {"harmony melody", 0, [](Params& p) { p.velocity.harmonyPageOn = p.velocity.harmoMeloOn = 1; }},
      {"harmony base", 0, [](Params& p) { p.velocity.harmonyPageOn = p.velocity.harmoBaseOn = 1; }},
      {"fret noise", 0, [](Params& p) { p.fretNoise.m_NoiseSw = 1; }},
      {"fret noise 2", 0, [](Params& p) { p.fretNoise.m_Noise2Sw = 1; }},
      {"strum velocity", 2, [](Params& p) { p.strumTime.m_ChordVeloSw = 1; }},
      {"strum time", 2, [](Params& p) { p.strumTime.m_TimeShiftSw = 1; }},
      {"pattern mute", 0, [](Params& p) { p.stroke.m_CutMute3Sw = p.stroke.m_PageMuteSw = 1; }},
      {"template mute", 0, [](Params& p) { p.stroke.m_CutMute4Sw = p.stroke.m_PageMuteSw = 1; }},
  };
  for (int8_t grid : {0, 1}) {
    const std::string form = grid ? " by cells" : " by beats";
    // The functions run after this loop has ended, so they hold the grid value by copy.
    features.push_back({"strong beats" + form, 0, [grid](Params& p) {
                          p.velocity.stressPageOn = p.velocity.strongBeatStressOn = 1;
                          p.velocity.grpTimeMode = grid;
                        }});
    features.push_back({"on and off beats" + form, 0, [grid](Params& p) {
                          p.velocity.stressPageOn = p.velocity.onOffBeatStressOn = 1;
                          p.velocity.grpTimeMode = grid;
                        }});
    features.push_back({"measure" + form, 0, [grid](Params& p) {
                          p.velocity.stressPageOn = p.velocity.measureStressOn = 1;
                          p.velocity.grpTimeMode = grid;
                        }});
  }
  // The bend and slide patterns of the choking master, each alone in both modes.
  const std::pair<int32_t CKadelRulPrmChoking::*, const char*> patterns[] = {
      {&CKadelRulPrmChoking::sameUpOn, "same up"},   {&CKadelRulPrmChoking::dnDnOn, "down down"},
      {&CKadelRulPrmChoking::upUpOn, "up up"},       {&CKadelRulPrmChoking::upUpDnOn, "up up down"},
      {&CKadelRulPrmChoking::downOn, "down"},        {&CKadelRulPrmChoking::sameDnOn, "same down"},
      {&CKadelRulPrmChoking::sameRestOn, "same rest"}, {&CKadelRulPrmChoking::upSameOn, "up same"}};
  for (const auto& entry : patterns)
    for (int16_t mode : {0, 1})
      features.push_back({std::string(entry.second) + (mode ? " slide" : " bend"), 0,
                          [pattern = entry.first, mode](Params& p) {
                            CKadelRulPrmChoking& c = p.choking;
                            // All eight patterns are cleared before one goes on, since AllOff does
                            // not clear them and a default pattern could otherwise bring the
                            // analysis that the tested one lacks.
                            for (int32_t* off : {&c.sameUpOn, &c.dnDnOn, &c.upUpOn, &c.upUpDnOn, &c.downOn, &c.sameDnOn,
                                                 &c.sameRestOn, &c.upSameOn})
                              *off = 0;
                            c.*pattern = 1;
                            c.jumpMode = mode;
                            c.SetJumpOn(1);
                          }});
  for (const Feature& f : features) {
    CKadelProc5Rules doc;
    doc.SetCategory(f.category);
    // The order matters: everything goes off first and the feature comes on last, or AllOff would
    // clear it again.
    AllOff(doc);
    f.on(doc.Params());
    CString text;
    doc.BuildRuleText(text);
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print each
    // unmet read beside the feature's name.
    EXPECT_EQ(UnmetReads(text.str()), std::vector<std::string>{}) << f.name;
  }
}

// The orders can be written through their accessors, so the test spoils an entry in each and
// expects the reset to bring the tables back. The set order runs to index 199, where 126 stands,
// and the subroutine order to index 16; the entry after each is 0.
TEST(KadelRuleText, OrdersResetToTheirTables) {
  CKadelProc5Rules doc;
  doc.SetOrder()[0] = 7;
  doc.SubOrder()[3] = 0;
  doc.InitSetOrder();
  doc.InitSubOrder();
  EXPECT_EQ(doc.SetOrder()[0], 114);
  EXPECT_EQ(doc.SetOrder()[199], 126);
  EXPECT_EQ(doc.SetOrder()[200], 0);
  EXPECT_EQ(doc.SubOrder()[16], 20);
  EXPECT_EQ(doc.SubOrder()[17], 0);
}

}  // namespace
