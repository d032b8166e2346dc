// The groups' rule sets as the document writes them, loaded by the rule loader and run by the
// creation run over small work data.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kadel/expr/KadelExp.h"
#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/params/KadelRulPrm.h"
#include "kadel/rules/KadelCreExpMgr.h"
#include "kadel/rules/KadelRul.h"
#include "kadel/shell/KadelProc5Rules.h"
#include "kadel/tests/ExprFixture.h"
#include "kadel/tests/AllSwitches.h"
#include "kadel/tests/LoaderFixture.h"
#include "kadel/tests/RuleRunFixture.h"
#include "kadel/tests/fake/HostFixture.h"

namespace {

using kadeltest::ExpTree;

using kadeltest::RuleRun;

// The text of subroutine 10, which the jump sets call.
struct IntervalSub {
  CKadelRulPrmSet& params;
  std::string Text() {
    params.analysis.BuildSub(10);
    return params.analysis.GetText().str();
  }
};

// Every note is the head of its chord.
const std::string kSingleHeads = "\n\n#set:127\n#name:heads\n#prob:1\n";

TEST(KadelRulPrmRun, ChordHeadsAgainstTheIntervalAndFastLimits) {
  RuleRun r({{0, 400}, {960, 100}, {1110, 100}});
  CKadelRulPrmSet params;
  ASSERT_EQ(r.Load(params, {22, 34, 38}, kSingleHeads), 0);
  EXPECT_TRUE(r.loader.said.empty());
  ASSERT_EQ(r.mgr.Create(), 0);
  EXPECT_EQ(r.Prob(22), (std::vector<double>{480, 480, 480}));
  // 960 ticks is two grid times, not less; 150 ticks is below 0.33 grid times.
  EXPECT_EQ(r.Prob(34), (std::vector<double>{0, 1, 0}));
  EXPECT_EQ(r.Prob(38), (std::vector<double>{1, 0, 0}));
}

TEST(KadelRulPrmRun, GridTimeAsSetOrFromMeterAndTempo) {
  CKadelRulPrmSet params;
  params.beat.gridTime = 720;
  params.analysis.MakeGetGrpTime();
  EXPECT_EQ(params.analysis.GetText().str(), "\n\n#set:22\n#name:GetGrpTime\n; the grid time as set\n#prob:720\n");
  params.beat.autoGridTime = 1;
  params.beat.tempoFactor = 0.5;
  params.beat.tripleMeterSwitch = 0;
  params.analysis.MakeGetGrpTime();
  const std::string t = params.analysis.GetText().str();
  EXPECT_EQ(t.rfind("\n\n#set:22\n#name:GetGrpTime\n#val1: 0.50\n#val19:0\n", 0), 0u);
  EXPECT_NE(t.find("\n#func10:CKadelSrchSelSw( _val9, _val13, _val16, &_val2)\n#prob:_val2\n"), std::string::npos);
  RuleRun r({{0, 100}});
  ASSERT_EQ(r.Load(params, {22}), 0);
  EXPECT_TRUE(r.loader.said.empty());
}

TEST(KadelRulPrmRun, RestsAfterChordHeads) {
  RuleRun r({{0, 430}, {480, 360}, {960, 100}});
  CKadelRulPrmSet params;
  ASSERT_EQ(r.Load(params, {22, 19, 36}, kSingleHeads), 0);
  ASSERT_EQ(r.mgr.Create(), 0);
  const std::vector<double> rest = r.Prob(19);
  EXPECT_DOUBLE_EQ(rest[0], 50.0 / 480);
  EXPECT_DOUBLE_EQ(rest[1], 120.0 / 480);
  EXPECT_LT(rest[2], 0);
  EXPECT_EQ(r.Prob(36), (std::vector<double>{0, 1, 0}));
}

TEST(KadelRulPrmRun, VelocitiesIntoTheirRange) {
  struct Case {
    std::vector<int> velocities;
    int mode, max, min;
    std::vector<int> want;
  } cases[] = {
      // Inside the range nothing moves; below or above it the velocities move as a whole.
      {{20, 30, 40}, 0, 127, 1, {20, 30, 40}},
      {{2, 5, 8}, 0, 127, 10, {10, 13, 16}},
      {{2, 5, 8}, 1, 127, 10, {10, 10, 10}},
      {{110, 115, 120}, 0, 100, 1, {90, 95, 100}},
      // Wider than the range: mapped onto it, or clipped.
      {{10, 60, 110}, 0, 100, 30, {30, 65, 100}},
      {{10, 60, 110}, 1, 100, 30, {30, 60, 100}},
      // No span to map from: the velocities stay.
      {{50, 50}, 0, 127, 1, {50, 50}},
  };
  for (const Case& c : cases) {
    RuleRun r(c.velocities);
    CKadelRulPrmSet params;
    params.velocity.normMode = static_cast<int8_t>(c.mode);
    params.velocity.normMax = static_cast<int16_t>(c.max);
    params.velocity.normMin = static_cast<int16_t>(c.min);
    ASSERT_EQ(r.Load(params, {114, 132, 45}), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.NoteInfo(3), c.want) << c.velocities[0] << " mode " << c.mode;
  }
}

// w1 and w2 apart, then w2, w3 on w2's key and w4 above: w2 is bent up into its pitch when w3
// lies on another string; a repeat on the same string is no bend.
TEST(KadelRulPrmRun, SameKeyUpBendsOnlyAcrossStrings) {
  for (const bool sameString : {false, true}) {
    RuleRun r({{0, 470}, {480, 470}, {960, 470}, {1440, 470}});
    const BYTE w3 = sameString ? 2 : 1;
    const BYTE keys[] = {55, 60, 60, 62}, strings[] = {3, 2, w3, w3};
    for (size_t i = 0; i < r.notes.size(); ++i) {
      r.notes[i]->SetPost1(keys[i]);
      r.notes[i]->SetFngrInfo(0, strings[i], 0, 0);
    }
    CKadelRulPrmSet params;
    ASSERT_EQ(r.Load(params, {114, 22, 24, 34, 35, 4}, kSingleHeads), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.Prob(4), (std::vector<double>{0, sameString ? 0.0 : 1.0, 0, 0})) << sameString;
    // The bent note is marked bent (bit 3) and as a curve's carrier (bit 24).
    EXPECT_EQ(r.notes[1]->GetNoteInfo(9), sameString ? 0 : (1 << 3) | (1 << 24)) << sameString;
  }
}

// Two steps down on one string, w2 to w3 two semitones: the bend takes it in bend mode; in slide
// mode the bend takes single semitones only and the slide takes the step.
TEST(KadelRulPrmRun, TwoStepsDownAsBendOrSlide) {
  for (const int mode : {0, 1}) {
    RuleRun r({{0, 470}, {480, 470}, {960, 470}, {1440, 470}});
    const BYTE keys[] = {50, 64, 62, 60};
    for (size_t i = 0; i < r.notes.size(); ++i) {
      r.notes[i]->SetPost1(keys[i]);
      r.notes[i]->SetFngrInfo(0, 1, 0, 0);
    }
    CKadelRulPrmSet params;
    params.choking.jumpMode = static_cast<int16_t>(mode);
    ASSERT_EQ(r.Load(params, {114, 22, 24, 34, 35, 38, 5, 83}, kSingleHeads), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.Prob(5), (std::vector<double>{0, 0, mode == 0 ? 1.0 : 0.0, 0})) << mode;
    EXPECT_EQ(r.Prob(83), (std::vector<double>{0, 0, mode == 1 ? 1.0 : 0.0, 0})) << mode;
  }
}

// w1 and w2 on one key, w3 below: a step of two semitones is the bend's, one of three the
// slide's alone.
TEST(KadelRulPrmRun, ReleaseStepsByBendOrSlide) {
  for (const int step : {2, 3}) {
    RuleRun r({{0, 470}, {480, 470}, {960, 470}, {1440, 470}});
    const BYTE keys[] = {64, 64, static_cast<BYTE>(64 - step), 70};
    for (size_t i = 0; i < r.notes.size(); ++i) {
      r.notes[i]->SetPost1(keys[i]);
      r.notes[i]->SetFngrInfo(0, 1, 0, 0);
    }
    CKadelRulPrmSet params;
    ASSERT_EQ(r.Load(params, {114, 22, 24, 34, 35, 38, 14, 81}, kSingleHeads), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.Prob(14), (std::vector<double>{0, 0, step == 2 ? 1.0 : 0.0, 0})) << step;
    EXPECT_EQ(r.Prob(81), (std::vector<double>{0, 0, step == 3 ? 1.0 : 0.0, 0})) << step;
  }
}

// Every set the real groups write loads alone, in each form the group's values choose, and
// defines each of its values once.
TEST(KadelRulPrmRun, EveryWrittenSetLoads) {
  const int sets[] = {2,  4,  5,  6,  7,  8, 10, 11, 14, 15, 16, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 100, 115, 116, 117, 118, 200, 263, 19, 20, 22, 24,
                      34, 35, 36, 38, 113, 114, 119, 121, 126, 139, 201, 45, 50, 51, 102, 103, 123, 124, 132, 154, 260, 270,
                      127, 107, 122, 160, 161, 180, 181, 182, 183, 184, 185, 186, 187, 13, 112, 264, 190, 191, 192, 110, 111, 17, 12, 213, 214, 215, 216, 210, 211, 212, 33, 101, 202, 1, 18, 53, 105, 106, 203, 204, 254, 218, 219, 222,
                      140, 141, 151, 152, 400, 401, 402, 403, 404, 405, 406, 407, 408, 409, 412, 414, 415, 416, 417, 420, 421, 422,
                      150, 156, 157, 21, 23, 26, 27, 28, 29, 30, 31, 55, 56, 57, 58, 64, 65, 66, 67, 68, 69, 70, 71, 72,
                      73, 74, 75, 76, 77, 78, 79, 104, 172, 130, 131, 142, 158, 165, 159, 166, 167, 168, 169, 170, 171, 175, 176, 3, 37, 40, 41, 42, 43, 44, 46, 49, 108, 109, 129, 60, 61, 62, 63, 59,
                      125, 133, 134, 135, 136, 138, 143, 144, 145, 146, 147, 148, 149, 153, 155, 173, 174, 280,
                      25, 52, 39, 54, 32};
  for (int mode : {0, 1, 2}) {
    for (int n : sets) {
      RuleRun r({{0, 470}, {480, 470}});
      CKadelRulPrmSet params;
      params.choking.jumpMode = static_cast<int16_t>(mode);
      params.beat.autoGridTime = static_cast<uint8_t>(mode == 1);
      params.choking.sameLongStartCents = mode == 2 ? 0 : -150;
      // The subroutines that sets call stand before them, as in the document's text.
      std::string subs;
      for (int sub : {8, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 17, 19, 20}) {
        CKadelRulPrm* owner = params.SubOwner(sub);
        owner->BuildSub(sub);
        subs += owner->GetText().str();
      }
      EXPECT_EQ(r.Load(params, {n}, subs), 0) << n << " mode " << mode;
      EXPECT_TRUE(r.loader.said.empty()) << n << " mode " << mode << (r.loader.said.empty() ? "" : r.loader.said.front() + " / " + r.loader.said.back());
      CKadelRulPrm* g = params.SetOwner(n);
      ASSERT_NE(g, nullptr) << n;
      g->BuildSet(n);
      std::vector<std::string> defined;
      const std::string text = g->GetText().str();
      EXPECT_EQ(text.rfind("\n\n#set:" + std::to_string(n) + "\n", 0), 0u) << n;
      EXPECT_EQ(text.find('%'), std::string::npos) << n;
      for (size_t at = 0; (at = text.find("\n#", at)) != std::string::npos; ++at) {
        const size_t colon = text.find(':', at);
        const std::string head = text.substr(at + 1, colon - at - 1);
        if (head.rfind("val", 0) == 0 || head.rfind("func", 0) == 0 || head.rfind("exp", 0) == 0) defined.push_back(head);
      }
      std::sort(defined.begin(), defined.end());
      EXPECT_EQ(std::adjacent_find(defined.begin(), defined.end()), defined.end()) << n << " mode " << mode;
    }
  }
}

// w1, w2, w3 a step above w2 and w4 back on w2's key: a tone up is the bend's in bend mode and
// the slide's; a semitone the bend's in either mode; three semitones the slide's only.
TEST(KadelRulPrmRun, UpUpDownStepsByMode) {
  struct Case {
    int mode, step;
    double bend, slide;
  } cases[] = {{0, 2, 1, 1}, {1, 2, 0, 1}, {1, 1, 1, 1}, {0, 3, 0, 1}};
  for (const Case& c : cases) {
    const BYTE keys[] = {55, 60, static_cast<BYTE>(60 + c.step), 60};
    for (const int set : {11, 84}) {
      RuleRun q({{0, 470}, {480, 470}, {960, 470}, {1440, 470}});
      for (size_t i = 0; i < q.notes.size(); ++i) {
        q.notes[i]->SetPost1(keys[i]);
        q.notes[i]->SetFngrInfo(0, 1, 0, 0);
      }
      CKadelRulPrmSet params;
      params.choking.jumpMode = static_cast<int16_t>(c.mode);
      ASSERT_EQ(q.Load(params, {114, 22, 24, 34, 35, 38, set}, kSingleHeads), 0);
      ASSERT_EQ(q.mgr.Create(), 0);
      EXPECT_EQ(q.Prob(set)[2], set == 11 ? c.bend : c.slide) << set << " mode " << c.mode << " step " << c.step;
    }
  }
}

// A note on the key of the note before it on another string: with a rest after it the bend
// takes it, without one the slide.
TEST(KadelRulPrmRun, RepeatsBeforeARestOrNot) {
  for (const bool restAfter : {true, false}) {
    for (const int set : {16, 89}) {
      RuleRun r({{0, 470}, {480, restAfter ? 300 : 470}, {960, 470}});
      const BYTE strings[] = {2, 1, 1};
      for (size_t i = 0; i < r.notes.size(); ++i) {
        r.notes[i]->SetPost1(i == 2 ? 64 : 60);
        r.notes[i]->SetFngrInfo(0, strings[i], 0, 0);
      }
      CKadelRulPrmSet params;
      ASSERT_EQ(r.Load(params, {114, 22, 24, 34, 35, 19, 36, set}, kSingleHeads), 0);
      EXPECT_TRUE(r.loader.said.empty());
      ASSERT_EQ(r.mgr.Create(), 0);
      EXPECT_EQ(r.Prob(set)[1], (set == 16) == restAfter ? 1.0 : 0.0) << set << " rest " << restAfter;
    }
  }
}

// An upward jump from the note before: an octave or more for 115, four semitones or more on a
// long enough note for 116.
TEST(KadelRulPrmRun, JumpsUpByTheirSize) {
  struct Case {
    int jump, length;
    double octave, fourth;
  } cases[] = {{12, 960, 1, 1}, {11, 960, 0, 1}, {4, 960, 0, 1}, {3, 960, 0, 0}, {12, 600, 1, 0}};
  for (const Case& c : cases) {
    for (const int set : {115, 116}) {
      RuleRun r({{0, 470}, {480, c.length}});
      r.notes[0]->SetPost1(50);
      r.notes[1]->SetPost1(static_cast<BYTE>(50 + c.jump));
      CKadelRulPrmSet params;
      IntervalSub sub{params};
      ASSERT_EQ(r.Load(params, {114, 22, 24, 34, 35, set}, kSingleHeads + sub.Text()), 0);
      EXPECT_TRUE(r.loader.said.empty()) << (r.loader.said.empty() ? "" : r.loader.said.front());
      ASSERT_EQ(r.mgr.Create(), 0);
      EXPECT_EQ(r.Prob(set)[1], set == 115 ? c.octave : c.fourth) << set << " jump " << c.jump << " length " << c.length;
    }
  }
}

// A long note after a bent note on its key is left alone; after one on another key it is bent;
// after an unbent one on its key it is bent and the note before marked too. Three notes on one
// key bend the middle one.
TEST(KadelRulPrmRun, LongNotesAndRepeatedKeys) {
  struct Case {
    BYTE before, key, after;
    bool beforeBent;
    int set;
    double prob;
    int beforeBits;  // slot 9 of the note before afterwards
  } cases[] = {{60, 60, 64, true, 117, 0, 1 << 3},  {57, 60, 64, true, 117, 1, 1 << 3},
               {60, 60, 64, false, 117, 1, 1 << 3}, {57, 60, 64, false, 117, 1, 0},
               {60, 60, 60, false, 118, 1, 1 << 3}, {60, 60, 62, false, 118, 0, 0}};
  for (const Case& c : cases) {
    const int64_t middle = c.set == 117 ? 2400 : 470, next = 480 + middle;
    RuleRun r({{0, 470}, {480, middle}, {next, 470}});
    const BYTE keys[] = {c.before, c.key, c.after};
    for (size_t i = 0; i < r.notes.size(); ++i) r.notes[i]->SetPost1(keys[i]);
    CKadelRulPrmSet params;
    // After the note information is set, a set of the test's own marks the first note as bent.
    params.analysis.BuildSet(114);
    const std::string bent = params.analysis.GetText().str() +
                             "\n\n#set:198\n#name:bent\n#dir:0\n#func1:CKadelSrchIsWrkPre( _thisEvnt, &_val1)\n"
                             "#val2:(1 - _val1) * " + std::to_string(c.beforeBent ? 1 : 0) +
                             "\n#func2:CKadelSrchPutNoteInfoBitType( _val2, _thisEvnt, 9, 3, 1)\n";
    ASSERT_EQ(r.Load(params, {22, 24, 34, 35, c.set}, kSingleHeads + bent), 0);
    EXPECT_TRUE(r.loader.said.empty()) << (r.loader.said.empty() ? "" : r.loader.said.front());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.Prob(c.set)[1], c.prob) << c.set << " " << int(c.before) << " " << c.beforeBent;
    EXPECT_EQ(r.notes[0]->GetNoteInfo(9), c.beforeBits) << c.set << " " << int(c.before) << " " << c.beforeBent;
  }
}

// A long enough note starts with a bend after a rest, and when no chord stands before it.
TEST(KadelRulPrmRun, StartBendsAfterARest) {
  for (const bool rest : {true, false}) {
    for (const int set : {2, 200}) {
      RuleRun r({{0, 470}, {rest ? 960 : 480, 600}});
      CKadelRulPrmSet params;
      ASSERT_EQ(r.Load(params, {114, 22, 24, 34, 35, 19, 36, set}, kSingleHeads), 0);
      EXPECT_TRUE(r.loader.said.empty());
      ASSERT_EQ(r.mgr.Create(), 0);
      EXPECT_EQ(r.Prob(set), (std::vector<double>{1, rest ? 1.0 : 0.0})) << set << " rest " << rest;
    }
  }
}

// Without a key signature the key is C major: the quarter bend takes pitch classes 3 and 10,
// on notes between 0.2 and 1.96 grid times long; it marks them bent and kept from vibrato.
TEST(KadelRulPrmRun, QuarterBendOnTheMinorThirdAndSeventh) {
  struct Case {
    BYTE key;
    int64_t length;
    double prob;
  } cases[] = {{63, 470, 1}, {70, 470, 1}, {75, 470, 1}, {64, 470, 0}, {67, 470, 0}, {63, 90, 0}, {63, 950, 0}};
  for (const Case& c : cases) {
    RuleRun r({{0, c.length}});
    r.notes[0]->SetPost1(c.key);
    CKadelRulPrmSet params;
    ASSERT_EQ(r.Load(params, {114, 22, 24, 263}, kSingleHeads), 0);
    EXPECT_TRUE(r.loader.said.empty()) << (r.loader.said.empty() ? "" : r.loader.said.front());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.Prob(263)[0], c.prob) << int(c.key) << " " << c.length;
    EXPECT_EQ(r.notes[0]->GetNoteInfo(9), c.prob ? (1 << 3) | (1 << 4) : 0) << int(c.key) << " " << c.length;
  }
}

// Short notes lose 12, long ones gain 5 (below 0.47 and above 2.1 grid times).
TEST(KadelRulPrmRun, ShortAndLongNotes) {
  RuleRun r({{0, 200}, {480, 480}, {960, 1100}});
  CKadelRulPrmSet params;
  ASSERT_EQ(r.Load(params, {114, 22, 103, 154}), 0);
  EXPECT_TRUE(r.loader.said.empty());
  ASSERT_EQ(r.mgr.Create(), 0);
  EXPECT_EQ(r.NoteInfo(3), (std::vector<int>{68, 80, 85}));
  EXPECT_EQ(r.Prob(103), (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(r.Prob(154), (std::vector<double>{0, 0, 1}));
}

// A rise of three to five semitones on one string is bent up; one of two or six is not.
TEST(KadelRulPrmRun, PlainBendsUpByTheRise) {
  for (auto [rise, prob] : {std::pair{2, 0.0}, {3, 1.0}, {4, 1.0}, {5, 1.0}, {6, 0.0}}) {
    RuleRun r({{0, 470}, {480, 470}});
    r.notes[0]->SetPost1(60);
    r.notes[1]->SetPost1(static_cast<BYTE>(60 + rise));
    CKadelRulPrmSet params;
    std::string subs;
    for (int sub : {10, 11}) {
      params.analysis.BuildSub(sub);
      subs += params.analysis.GetText().str();
    }
    ASSERT_EQ(r.Load(params, {114, 22, 24, 10}, kSingleHeads + subs), 0);
    EXPECT_TRUE(r.loader.said.empty()) << (r.loader.said.empty() ? "" : r.loader.said.front());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.Prob(10)[1], prob) << rise;
    EXPECT_EQ(r.notes[1]->GetNoteInfo(9), prob ? 1 << 3 : 0) << rise;
  }
}

// Every switch of every group on, the window's panel and page switches too, in each instrument
// category: the whole rule text loads.
TEST(KadelRulPrmRun, TheWholeRuleTextLoadsInEveryCategory) {
  for (int category : {0, 1, 2, 3}) {
    CKadelProc5Rules doc;
    doc.SetCategory(category);
    kadeltest::AllSwitchesOn(doc);
    CString text;
    doc.BuildRuleText(text);
    const char* const own[] = {"#name:FeedBackVib", "#name:execPedalOn", "#name:strVeloChordNum", "#set:210"};
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(text.str().find(own[c]) != std::string::npos, c == category) << category << own[c];
    for (const char* name : {"#name:vibrato1", "#name:cntChordNum", "#name:rit1"})
      EXPECT_NE(text.str().find(name), std::string::npos) << category << name;
    RuleRun r({{0, 100}});
    CStringList lines;
    const std::string t = text.str();
    for (size_t start = 0, end; (end = t.find('\n', start)) != std::string::npos; start = end + 1)
      lines.AddTail(CString(t.substr(start, end - start).c_str()));
    EXPECT_EQ(r.loader.LoadRul(lines), 0) << category;
    EXPECT_TRUE(r.loader.said.empty()) << category << (r.loader.said.empty() ? "" : r.loader.said.front());
  }
}

TEST(KadelRulPrmRun, TheDocumentsRuleTextLoads) {
  CKadelProc5Rules doc;
  CString text;
  doc.BuildRuleText(text);
  RuleRun r({{0, 100}});
  CStringList lines;
  const std::string t = text.str();
  for (size_t start = 0, end; (end = t.find('\n', start)) != std::string::npos; start = end + 1)
    lines.AddTail(CString(t.substr(start, end - start).c_str()));
  EXPECT_EQ(r.loader.LoadRul(lines), 0);
  EXPECT_TRUE(r.loader.said.empty()) << r.loader.said.front();
  EXPECT_EQ(r.rul.GetProcNest(), 1);
}

}  // namespace

namespace {

// Single notes at a grid of 480 and an on-beat margin of 9.6 ticks: the beat each chord head
// lies on, and whether an earlier one lies in the same beat.
TEST(KadelRulPrmRun, BeatPositionsOfChordHeads) {
  // Tick 300 of beat 1; 472 of beat 2, within the margin of beat 3; 100 later in beat 3; bar 2.
  RuleRun r({{300, 100}, {952, 100}, {1052, 100}, {2151, 100}});
  CKadelRulPrmSet params;
  ASSERT_EQ(r.Load(params, {114, 22, 127, 23, 30}, kadeltest::SubText(params, 19) + kadeltest::SubText(params, 20)), 0);
  EXPECT_TRUE(r.loader.said.empty());
  ASSERT_EQ(r.mgr.Create(), 0);
  EXPECT_EQ(r.Prob(30), (std::vector<double>{1, 3, 3, 1}));
  // The first chord head of all has no earlier one, read as tick 0 of the same beat.
  EXPECT_EQ(r.Prob(23), (std::vector<double>{1, 0, 1, 0}));
}

// The first set starts every note's information from the note itself and clears the slots the
// later sets gather bits in, all but slot 6; the set after the fingering clears slots 4 and 5
// again for the strokes.
TEST(KadelRulPrmRun, NoteInformationStartsFromTheNotes) {
  struct Case {
    std::initializer_list<int> sets;
    std::vector<int> slots;  // slots 0 to 9 of the note at tick 480, key 60, velocity 80, 240 long
  } cases[] = {
      {{114}, {480, 240, 60, 80, 0, 0, 106, 0, 0, 0}},
      {{119}, {100, 101, 102, 103, 0, 0, 106, 107, 108, 109}},
  };
  // A set of the test's own runs first and fills every slot.
  std::string fill = "\n\n#set:90\n#name:fill\n#dir:0\n";
  for (int slot = 0; slot < 10; ++slot)
    fill += "#func" + std::to_string(slot + 1) + ":CKadelSrchPutNoteInfo( _thisEvnt, " + std::to_string(slot) + ", " +
            std::to_string(100 + slot) + ")\n";
  for (const Case& c : cases) {
    RuleRun r({{480, 240}});
    CKadelRulPrmSet params;
    ASSERT_EQ(r.Load(params, c.sets, fill), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    std::vector<int> slots;
    for (int slot = 0; slot < 10; ++slot) slots.push_back(r.NoteInfo(slot)[0]);
    EXPECT_EQ(slots, c.slots) << *c.sets.begin();
  }
}

// The same grid in the song's 4/4: each chord head's place in its bar, moved on by the margin,
// and its grid cell there; one within the margin before a bar line is the next bar's first.
TEST(KadelRulPrmRun, PlaceOfChordHeadsInTheirBar) {
  RuleRun r({{300, 100}, {952, 100}, {1052, 100}, {1911, 100}, {2151, 100}});
  CKadelRulPrmSet params;
  ASSERT_EQ(r.Load(params, {114, 22, 127, 72, 67}, kadeltest::SubText(params, 19) + kadeltest::SubText(params, 20)), 0);
  EXPECT_TRUE(r.loader.said.empty());
  ASSERT_EQ(r.mgr.Create(), 0);
  EXPECT_EQ(r.Prob(72), (std::vector<double>{309, 961, 1061, 0, 240}));
  EXPECT_EQ(r.Prob(67), (std::vector<double>{1, 3, 3, 1, 1}));
}

// The wanted duration, key and velocity a note's slots hold become its expressions: a duration
// of 0 is refused with a debug note, the key and the velocity are held to their ranges, and a
// value the note already has makes nothing.
TEST(KadelRulPrmRun, NoteInfoBackIntoTheNotes) {
  // Both notes are 240 ticks long on key 60 at velocity 80. The first wants duration 0, its own
  // key and velocity; the second its own duration, key 130 and velocity 0.
  RuleRun r({{0, 240}, {480, 240}});
  const std::string wants =
      "\n\n#set:90\n#name:wants\n#dir:0\n#val1:_thisEvnt.Time / 480\n#val2:240 * _val1\n#val3:60 + (70 * _val1)\n"
      "#val4:80 - (80 * _val1)\n#func1:CKadelSrchPutNoteInfo( _thisEvnt, 1, _val2)\n"
      "#func2:CKadelSrchPutNoteInfo( _thisEvnt, 2, _val3)\n#func3:CKadelSrchPutNoteInfo( _thisEvnt, 3, _val4)\n";
  CKadelRulPrmSet params;
  ASSERT_EQ(r.Load(params, {114, 126}, "", wants), 0);
  EXPECT_TRUE(r.loader.said.empty());
  ASSERT_EQ(r.mgr.Create(), 0);
  std::vector<std::string> made;
  for (const std::string& line : r.Dump())
    if (line.rfind("e", 0) == 0) made.push_back(line.substr(line.find(':') + 1));
  EXPECT_EQ(made, (std::vector<std::string>{"CKadelExpDebug_i2(1{:w0}, \"DurError\", 0)", "CKadelExpKeySft(1{:w1}, 67)",
                                            "CKadelExpStresVeloNoteAbs(1{:w1}, 1)"}));
}

// Whether a note starts together with others (24), whether the silence after a chord head is
// short (35), and whether the next note lies within 17 semitones (20).
TEST(KadelRulPrmRun, SimultaneityGapAndLeapOfNotes) {
  struct Case {
    const char* what;
    std::vector<std::pair<int64_t, int64_t>> notes;
    std::vector<BYTE> keys;
    int set;
    std::vector<double> want;
  } cases[] = {
      // A chord of three, then single notes: the last of the work order stands alone.
      {"chord and single notes", {{0, 400}, {0, 400}, {0, 400}, {960, 400}, {1920, 400}, {2880, 400}}, {60, 64, 67, 60, 62, 64}, 24,
       {1, 1, 1, 0, 0, 0}},
      // Grid 480, gap limit 0.13: a silence of 50 ticks is short, one of 70 is not, the last has none.
      {"silences of 50 and 70 ticks", {{0, 430}, {480, 340}, {890, 100}}, {}, 35, {1, 0, 0}},
      // 16 semitones up is near, 17 down is not, the last has no next note.
      {"leaps of 16 and 17 semitones", {{0, 400}, {480, 400}, {960, 400}}, {60, 76, 59}, 20, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    RuleRun r{std::vector<int>{}};
    for (auto [onset, length] : c.notes) r.notes.push_back(r.t.w.Note(onset, 60, 80, length));
    for (size_t i = 0; i < c.keys.size(); ++i) r.notes[i]->SetPost1(c.keys[i]);
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    ASSERT_EQ(r.Load(params, {114, 22, 127, c.set}, kadeltest::SubText(params, 19) + kadeltest::SubText(params, 20)), 0)
        << c.what;
    EXPECT_TRUE(r.loader.said.empty()) << c.what;
    ASSERT_EQ(r.mgr.Create(), 0) << c.what;
    EXPECT_EQ(r.Prob(c.set), c.want) << c.what;
  }
}

}  // namespace

namespace {

// Each row's lines stand whole in the text its set's group writes from these parameters.
struct SetLines {
  int set;
  std::vector<std::string> lines;
};
void ExpectSetLines(CKadelRulPrmSet& params, const std::vector<SetLines>& rows) {
  for (const SetLines& c : rows) {
    const std::string text = kadeltest::SetText(params, c.set);
    for (const std::string& line : c.lines) EXPECT_TRUE(kadeltest::HasLine(text, line)) << c.set << ": " << line;
  }
}

// A new parameter set's values as its rule texts carry them: the stress amounts at a stress
// depth equal to its span, the long-note, range, random, area and harmony values, and the gap
// limit of the beat values.
TEST(KadelRulPrmRun, ANewSetWritesItsDefaultsIntoTheTexts) {
  CKadelRulPrmSet params;
  ExpectSetLines(params, {
      {40, {"#val16:0", "#val11:1", "#val20:0", "#val21:8"}},
      {41, {"#val16:0", "#val11:3", "#val20:0", "#val21:2"}},
      {42, {"#val1:_val2 + -8"}},
      {43, {"#val21:0", "#val5:_val6 + 16"}},
      {44, {"#val1:_val2 + -8"}},
      {49, {"#val5:_val6 + 0"}},
      {59,
       {"#val16:0", "#val20:0", "#val48:1", "#val49:4", "#val26:8", "#val27:0", "#val28:4", "#val29:0", "#val30:8",
        "#val31:16", "#val32:4", "#val33:16", "#val34:0", "#val35:0", "#val36:0", "#val37:0", "#val25:-8"}},
      {154, {"#val1:_thisEvnt.Prob22 *  2.10", "#val3:_val4 + 5"}},
      {123, {"#val3:-16", "#val4:16"}},
      {124, {"#val3:0", "#val4:-32"}},
      {131, {"#val13:16", "#val14:8", "#val8:_val7 *  0.50", "#val10:_val7 *  0.20"}},
      {158, {"#val13:16", "#val14:8", "#val8:_val7 *  0.20", "#val10:_val7 *  0.50"}},
      {142, {"#val6:2"}},
      {129, {"#val3:-8", "#val4:8"}},
      {45, {"#val12:0", "#val15:127", "#val16:1"}},
      {51, {"#val7:10"}},
      {35, {"#val1:_val5 *  0.13"}},
  });
}

// The sets that print a beat value print it as it is set, not its default: the fingering and
// hammer-on sets the chord tolerance, the rest ratio and the interval, gap and fast limits; the
// harmony, pedal, groove and crescendo sets the harmony and equal-length tolerances, the phrase
// and rest ratios and the on-beat margin.
TEST(KadelRulPrmRun, SetsPrintTheBeatValuesAsSet) {
  CKadelRulPrmSet params;
  params.beat.chordTolerance = 0.11;
  params.beat.restRatio = 0.37;
  params.beat.intervalLimit = 2.5;
  params.beat.gapLimit = 0.19;
  params.beat.fastLimit = 0.44;
  params.beat.harmonyTolerance = 0.47;
  params.beat.lengthTolerance = 0.17;
  params.beat.phraseRatio = 0.62;
  params.beat.onBeatTolerance = 0.05;
  ExpectSetLines(params, {
      {401, {"#val1:_val27 *  0.37"}},
      {403, {"#val1:_val12 *  0.11"}},
      {405, {"#val1:_val88 *  0.11"}},
      {406, {"#val1:_val4 *  0.11"}},
      {407, {"#val1:_val5 *  0.11"}},
      {409, {"#val1:_val2 *  0.11"}},
      {412, {"#val1:_val10 *  0.11"}},
      {416, {"#val1:_val3 *  0.11"}},
      {12, {"#val26:_val28 *  0.44"}},
      {17, {"#val2:_val12 *  2.50"}},
      {18, {"#val2:_val13 *  2.50", "#val42:_val13 *  0.19"}},
      {33, {"#val2:_val8 *  2.50"}},
      {201, {"#val20: 0.47 * _val1"}},
      {180, {"#val2:_val1 *  0.47"}},
      {183, {"#val11: 0.47"}},
      {222, {"#val14: 0.47"}},
      {254, {"#val15:_val51 *  0.17"}},
      {150, {"#val7: 0.62", "#val6: 0.37"}},
      {157, {"#val7: 0.62", "#val6: 0.37"}},
      {123, {"#val22:(_val26 / 4) + (_val18 *  0.05)"}},
      {124, {"#val22:(_val26 / 4) + (_val18 *  0.05)"}},
  });
}

// Grid 480, on-beat margin 9.6 ticks. Sets 25 and 52 carry the beat a chord syncopates into:
// 25 onto every note of the chord, 52 onto a head not first in its beat's second half. Set 39
// judges every note by its next, from the onsets set 114 saved, and keeps a note that is no
// syncopation from set 23. Sets 54 and 32 read the note before on the same string. The song's
// conductor gives the meter, 4/4.
class KadelRulPrmRunSong : public zep::kadel::test::HostFixture {};

TEST_F(KadelRulPrmRunSong, SyncopationsAndTheNoteBeforeOnTheString) {
  host->NewSong();
  struct N {
    int64_t onset;
    BYTE key, string;
  };
  struct Case {
    const char* what;
    std::vector<N> notes;
    std::initializer_list<int> sets;
    int set;
    std::vector<double> want;
  } cases[] = {
      // Tick 0; 300 and a chord at 400 in the second half of beat 1; 1440, the last of all.
      {"a chord's notes share its syncopation",
       {{0, 60, 1}, {300, 62, 1}, {400, 64, 1}, {400, 67, 1}, {1440, 60, 1}},
       {114, 22, 127, 30, 31, 26, 21, 25, 52}, 25, {0, 0, 2, 2, 1}},
      {"only a head not first in its half", {{0, 60, 1}, {300, 62, 1}, {400, 64, 1}, {400, 67, 1}, {1440, 60, 1}},
       {114, 22, 127, 30, 31, 26, 21, 25, 52}, 52, {0, 0, 2, 0, 0}},
      // The next note 501 ticks on (late in the next beat) and 939 (at the beat after it); 460
      // on a far key; 10 on the same key; 990, past the beat after next; none.
      {"the next note late in the next beat, far off, or none",
       {{0, 60, 1}, {501, 60, 1}, {1440, 60, 1}, {1900, 80, 1}, {1910, 80, 1}, {2900, 80, 1}},
       {114, 22, 127, 20, 39}, 39, {1, 0, 1, 0, 0, 1}},
      {"no syncopation keeps the note from set 23",
       {{0, 60, 1}, {501, 60, 1}, {1440, 60, 1}, {1900, 80, 1}, {1910, 80, 1}, {2900, 80, 1}},
       {114, 22, 127, 20, 39, 23}, 23, {1, 0, 0, 0, 0, 0}},
      // On string 1: ticks 0 and 300 of beat 1, 461 of beat 2, 20 of beat 3, 19 and 460 of beat
      // 4, 460 of beat 4 in bar 2; one note on string 2.
      {"the same beat of the same bar, with no margin",
       {{0, 60, 1}, {300, 60, 1}, {310, 60, 2}, {941, 60, 1}, {980, 60, 1}, {1459, 60, 1}, {1900, 60, 1}, {3820, 60, 1}},
       {114, 54}, 54, {0, 1, 0, 0, 0, 0, 1, 0}},
      {"within 20 ticks of a beat's start",
       {{0, 60, 1}, {300, 60, 1}, {310, 60, 2}, {941, 60, 1}, {980, 60, 1}, {1459, 60, 1}, {1900, 60, 1}, {3820, 60, 1}},
       {114, 32}, 32, {1, 1, 1, 0, 1, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    RuleRun r{std::vector<int>{}};
    r.rul.SetCEditor(host);
    for (const N& n : c.notes) {
      r.notes.push_back(r.t.w.Note(n.onset, n.key, 80, 100));
      r.notes.back()->SetFngrInfo(0, n.string, 0, 0);
    }
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    ASSERT_EQ(r.Load(params, c.sets, kadeltest::SubText(params, 19) + kadeltest::SubText(params, 20)), 0) << c.what;
    EXPECT_TRUE(r.loader.said.empty()) << c.what;
    ASSERT_EQ(r.mgr.Create(), 0) << c.what;
    EXPECT_EQ(r.Prob(c.set), c.want) << c.what;
  }
}

// The grid sets print the on-beat margin over their grid value; the half-grid twins halve the
// grid time and double it back for the margin; set 64 keeps its fixed 0.02.
TEST(KadelRulPrmRun, GridCellTextsPrintTheMargin) {
  CKadelRulPrmSet params;
  params.beat.onBeatTolerance = 0.05;
  ExpectSetLines(params, {
      {72, {"#val7:_val8 *  0.05", "#val2:((_val1-1)*_val6) + _val11"}},
      {64, {"#val8:_thisEvnt.Prob22", "#val7:_val8 *  0.02"}},
      {74, {"#val8:(_thisEvnt.Prob22) / 2", "#val7:(_val8 * 2) *  0.05"}},
      {65, {"#val2:_val1 *  0.05", "#val5:_val4 + _val1", "#val8:_val5 - _val2"}},
      {79, {"#val1:(_thisEvnt.Prob22) / 2", "#val2:(_val1 * 2) *  0.05", "#val8:_val4 - _val2"}},
      {78, {"#val1:_thisEvnt.Prob77", "#val13:_thisEvnt.Prob74", "#val12:_evnt1.Prob76", "#val9:_evnt1.Prob75"}},
      {58, {"#val4:_val6 *  0.05", "#val7:(_val6 * 3 / 4) + _val4", "#prob:_val2"}},
      {57, {"#val4:_val6 *  0.05", "#val7:(_val6 / 2) + _val4", "#prob:_val2"}},
      {55, {"#func1:CKadelSrchValCmp( _val7, _val4, _val4, &_val1)"}},
  });
  EXPECT_EQ(kadeltest::SetText(params, 79).find("#val5:"), std::string::npos);
}

}  // namespace

namespace {

// Three single notes, the last after a long rest: the second ends its phrase and changes by the
// phrase-end amount; the first (joined to the next) and the last (after a rest) do not.
TEST(KadelRulPrmRun, ThePhraseEndsBeforeALongRest) {
  for (int amount : {-10, 6}) {
    RuleRun r({{0, 400}, {480, 400}, {3840, 400}});
    CKadelRulPrmSet params;
    params.velocity.phraseEndAmount = static_cast<int16_t>(amount);
    ASSERT_EQ(r.Load(params, {114, 22, 127, 19, 36, 104, 172},
                     kadeltest::SubText(params, 19) + kadeltest::SubText(params, 20)),
              0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.Prob(104), (std::vector<double>{0, static_cast<double>(amount), 0})) << amount;
    EXPECT_EQ(r.NoteInfo(3), (std::vector<int>{80, 80 + amount, 80})) << amount;
  }
}

}  // namespace

namespace {

// Two two-note chords 120 apart, the lower voice on string 3, the upper on string 2, a key range
// of 6: one slide per string when both voices move the same way by steps at most 2 apart.
TEST(KadelRulPrmRun, DoubleSlidesOnTwoStrings) {
  struct Case {
    const char* what;
    std::vector<BYTE> first, second;
    bool hit;
  } cases[] = {
      {"up two and one", {55, 59}, {57, 60}, true},
      {"up three and five", {55, 59}, {58, 64}, true},
      {"up two and five", {55, 59}, {57, 64}, false},
      {"the lower voice stays", {55, 59}, {55, 61}, false},
      {"opposite ways", {55, 59}, {57, 58}, false},
  };
  for (const Case& c : cases) {
    RuleRun r(std::vector<int>{});
    kadeltest::TwoChordsOnStrings(r, c.first, c.second);
    CKadelRulPrmSet params;
    params.choking.doubleSlideKeyRange = 6;
    ASSERT_EQ(r.Load(params, {114, 22, 127, 34, 35, 3}, kadeltest::SubText(params, 19) + kadeltest::SubText(params, 20)), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    int slides = 0;
    for (const std::string& line : r.Dump()) slides += line.find("CKadelExpPitchGtrSlide") != std::string::npos;
    EXPECT_EQ(slides, c.hit ? 2 : 0) << c.what;
  }
}

}  // namespace

namespace {

// The stress changes scale by depth over range, cut toward zero; none without a range.
TEST(KadelRulPrmRun, BeatStressTextsScaleByTheStressPage) {
  struct Case {
    double depth, range;
    std::vector<std::pair<int, std::string>> lines;
  } cases[] = {
      {5, 16, {{40, "#val21:2"}, {42, "#val1:_val2 + -2"}, {40, "#val11:1"}, {41, "#val15:_evnt1.Prob41"},
               // The grid-time stress sets read the cell analysis where the beat ones read the beat's.
               {60, "#val21:2"}, {60, "#val13:_thisEvnt.Prob67"}, {60, "#val22:_thisEvnt.Prob64"},
               {61, "#val15:_evnt1.Prob61"}, {62, "#val17:_thisEvnt.Prob68"}, {62, "#val2:_thisEvnt.Prob66"},
               {63, "#val17:_thisEvnt.Prob71"}, {63, "#val20:_evnt1.Prob63"}, {63, "#prob:exv2:1"},
               // The measure pattern: every entry and the other change scaled.
               {59, "#val26:2"}, {59, "#val30:2"}, {59, "#val31:5"}, {59, "#val28:1"}, {59, "#val27:0"}, {59, "#val25:-2"},
               {59, "#val48:1"}, {59, "#val49:4"}}},
      {5, 0, {{40, "#val21:0"}, {42, "#val1:_val2 + 0"}, {44, "#val1:_val2 + 0"}}},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet params;
    params.velocity.stressDepth = c.depth;
    params.velocity.stressRange = c.range;
    for (const auto& [set, line] : c.lines)
      EXPECT_TRUE(kadeltest::HasLine(kadeltest::SetText(params, set), line)) << c.range << " " << set << ": " << line;
  }
  CKadelRulPrmSet params;
  EXPECT_EQ(kadeltest::SetText(params, 47), "\n\n");
  EXPECT_EQ(params.velocity.GetName().str(), "none");
}

// Quarter notes from the second bar's start: the first strong beat's notes take its stress (and
// exclusion 1), every other note the other beats' change. (A first note of all at tick 0 would
// count as not first in its beat: there is no earlier chord head, read as tick 0.)
TEST(KadelRulPrmRun, TheFirstStrongBeatAndTheOthers) {
  RuleRun r({{1920, 400}, {2400, 400}, {2880, 400}, {3360, 400}, {3840, 400}});
  CKadelRulPrmSet params;
  ASSERT_EQ(r.Load(params, {114, 22, 127, 23, 27, 21, 30, 40, 42},
                   kadeltest::SubText(params, 19) + kadeltest::SubText(params, 20)),
            0);
  EXPECT_TRUE(r.loader.said.empty());
  ASSERT_EQ(r.mgr.Create(), 0);
  EXPECT_EQ(r.Prob(40), (std::vector<double>{1, 0, 0, 0, 1}));
  EXPECT_EQ(r.Prob(42), (std::vector<double>{0, 1, 1, 1, 0}));
  EXPECT_EQ(r.NoteInfo(3), (std::vector<int>{88, 72, 72, 72, 88}));
}

}  // namespace

namespace {

// The two strong beats by grid cell, from stand-in analysis sets: the cell is key - 59, a
// syncopation onto cell n lasts 200 + n ticks, and velocity 64 + flags tells a head that is not
// the first of its cell (1) and one with a note in the next cell (2). A note the first strong
// beat took is left to it by the second.
TEST(KadelRulPrmRun, StrongBeatsByGridCell) {
  const std::string analysis =
      "\n\n#set:127\n#name:heads\n#dir:0\n#prob:1\n"
      "\n\n#set:64\n#name:notFirst\n#dir:0\n#val1:_thisEvnt.Velo - 64\n#func1:CKadelSrchRem( _val1, 2, &_val2)\n"
      "#prob:_val2\n"
      "\n\n#set:65\n#name:next\n#dir:0\n#val1:(_thisEvnt.Velo - 64) / 2\n#func1:CKadelSrchInt( _val1, &_val2)\n"
      "#prob:_val2\n"
      "\n\n#set:66\n#name:synco\n#dir:0\n#prob:_thisEvnt.Dur - 200\n"
      "\n\n#set:67\n#name:cell\n#dir:0\n#prob:_thisEvnt.Key - 59\n";
  struct N {
    int cell, flags, syncoOnto;
  };
  struct Case {
    const char* what;
    int8_t syncoSw, notOnlyFirst;
    int16_t beat2;
    N note;
    double first, second;
    int change;
  } cases[] = {
      {"on the first strong beat", 0, 0, 3, {1, 0, 0}, 1, 0, 8},
      {"on the second", 0, 0, 3, {3, 0, 0}, 0, 1, 2},
      {"on neither", 0, 0, 3, {2, 0, 0}, 0, 0, 0},
      {"not the first of its cell", 0, 0, 3, {1, 1, 0}, 0, 0, 0},
      {"not the first, allowed", 0, 1, 3, {1, 1, 0}, 1, 0, 8},
      {"a syncopation with nothing after it", 0, 0, 3, {4, 0, 1}, 0, 0, 0},
      {"a syncopation with a note after it", 0, 0, 3, {4, 2, 1}, 1, 0, 8},
      {"a syncopation, always counted", 1, 0, 3, {4, 0, 1}, 1, 0, 8},
      {"a syncopation, not the first of its cell", 0, 0, 3, {4, 3, 1}, 1, 0, 8},
      {"both beats on one cell", 0, 0, 1, {1, 0, 0}, 1, 0, 8},
  };
  for (const Case& c : cases) {
    RuleRun r(std::initializer_list<std::pair<int64_t, int64_t>>{});
    const N& n = c.note;
    r.notes.push_back(r.t.w.Note(480, static_cast<BYTE>(59 + n.cell), static_cast<BYTE>(64 + n.flags), 200 + n.syncoOnto));
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    CKadelRulPrmVelo& ve = params.velocity;
    ve.syncoWhenNextEmpty = c.syncoSw;
    ve.notOnlyFirstInBeat = c.notOnlyFirst;
    ve.strongBeat2Number = c.beat2;
    ASSERT_EQ(r.Load(params, {114, 60, 61}, analysis), 0) << c.what;
    EXPECT_TRUE(r.loader.said.empty()) << c.what;
    ASSERT_EQ(r.mgr.Create(), 0) << c.what;
    EXPECT_EQ(r.Prob(60), std::vector<double>{c.first}) << c.what;
    EXPECT_EQ(r.Prob(61), std::vector<double>{c.second}) << c.what;
    EXPECT_EQ(r.NoteInfo(3), std::vector<int>{64 + n.flags + c.change}) << c.what;
    EXPECT_EQ(r.NoteInfo(9), std::vector<int>{c.first + c.second > 0 ? 2 : 0}) << c.what;
  }
}

// On- and off-beat chord heads by grid cell, from stand-in analysis sets: the on-beat cell is
// key - 59 (0 none), a syncopation onto cell n lasts 200 + n ticks, and velocity 64 + flags
// tells an off-beat head (1) and one with a note in the next cell (2). The on-beat set runs
// first; a note it took is left to it by the off-beat set.
TEST(KadelRulPrmRun, OnAndOffBeatsByGridCell) {
  const std::string analysis =
      "\n\n#set:127\n#name:heads\n#dir:0\n#prob:1\n"
      "\n\n#set:68\n#name:on\n#dir:0\n#prob:_thisEvnt.Key - 59\n"
      "\n\n#set:71\n#name:off\n#dir:0\n#val1:_thisEvnt.Velo - 64\n#func1:CKadelSrchRem( _val1, 2, &_val2)\n"
      "#prob:_val2\n"
      "\n\n#set:65\n#name:next\n#dir:0\n#val1:(_thisEvnt.Velo - 64) / 2\n#func1:CKadelSrchInt( _val1, &_val2)\n"
      "#prob:_val2\n"
      "\n\n#set:66\n#name:synco\n#dir:0\n#prob:_thisEvnt.Dur - 200\n";
  struct Case {
    const char* what;
    int8_t syncoSw;
    int onCell, flags, syncoOnto;
    double on, off;
    int change;
  } cases[] = {
      {"on the beat", 0, 2, 0, 0, 1, 0, 16},
      {"on the beat and marked off it", 0, 2, 1, 0, 1, 0, 16},
      {"off the beat", 0, 0, 1, 0, 0, 1, -4},
      {"neither", 0, 0, 0, 0, 0, 0, 0},
      {"a syncopation with nothing after it", 0, 0, 0, 3, 0, 0, 0},
      {"a syncopation with a note after it", 0, 0, 2, 3, 1, 0, 16},
      {"a syncopation, always counted", 1, 0, 0, 3, 1, 0, 16},
  };
  for (const Case& c : cases) {
    RuleRun r(std::initializer_list<std::pair<int64_t, int64_t>>{});
    r.notes.push_back(
        r.t.w.Note(480, static_cast<BYTE>(59 + c.onCell), static_cast<BYTE>(64 + c.flags), 200 + c.syncoOnto));
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    CKadelRulPrmVelo& ve = params.velocity;
    ve.onBeatSyncoWhenNextEmpty = c.syncoSw;
    ve.offBeatAmount = -4;
    ve.onOffBeatStressOn = 1;
    ve.UpdateDerivedValues();
    ve.ResetDepths();
    ASSERT_EQ(r.Load(params, {114, 62, 63}, analysis), 0) << c.what;
    EXPECT_TRUE(r.loader.said.empty()) << c.what;
    ASSERT_EQ(r.mgr.Create(), 0) << c.what;
    EXPECT_EQ(r.Prob(62), std::vector<double>{c.on}) << c.what;
    EXPECT_EQ(r.Prob(63), std::vector<double>{c.off}) << c.what;
    EXPECT_EQ(r.NoteInfo(3), std::vector<int>{64 + c.flags + c.change}) << c.what;
    EXPECT_EQ(r.NoteInfo(9), std::vector<int>{c.on + c.off > 0 ? 4 : 0}) << c.what;
  }
}

// The measure pattern's change by a chord's half-grid cell, folded into the pattern's first to
// last position beyond its end. The cells and chord heads come from stand-in sets: the cell is
// key - 59; velocity 79 marks a chord head that is not the first of its cell, 81 a chord's later
// note, which takes its head's change. Only a rise marks the note (NoteInfo 9 bit 2).
TEST(KadelRulPrmRun, MeasurePatternByFoldedCell) {
  const std::string analysis =
      "\n\n#set:127\n#name:heads\n#dir:0\n#func1:CKadelSrchValCmp( _thisEvnt.Velo, 81, 0, &_val1)\n#prob:1 - _val1\n"
      "\n\n#set:74\n#name:notFirst\n#dir:0\n#func1:CKadelSrchValCmp( _thisEvnt.Velo, 79, 0, &_val1)\n#prob:_val1\n"
      "\n\n#set:77\n#name:cell\n#dir:0\n#prob:_thisEvnt.Key - 59\n";
  struct N {
    int cell, velocity;
  };
  struct Case {
    const char* what;
    int8_t first, last, notOnlyFirst;
    int16_t entry1;
    std::vector<N> notes;
    std::vector<int> change;
  } cases[] = {
      {"cells 1 to 8 over the pattern 1 to 4", 1, 4, 0, 8,
       {{1, 80}, {2, 80}, {3, 80}, {4, 80}, {5, 80}, {6, 80}, {7, 80}, {8, 80}},
       {8, 0, 4, 0, 8, 0, 4, 0}},
      // Cell 2 lies before the pattern and keeps its own entry; 7 folds to 3, 10 to 6.
      {"pattern 3 to 6", 3, 6, 0, 8, {{1, 80}, {2, 80}, {7, 80}, {8, 80}, {9, 80}, {10, 80}}, {8, 0, 4, 0, 8, 16}},
      {"a fall leaves the note unmarked", 1, 4, 0, -5, {{1, 80}, {3, 80}, {5, 80}}, {-5, 4, -5}},
      {"not first in its cell", 1, 4, 0, 8, {{2, 80}, {3, 79}}, {0, -8}},
      {"not first in its cell, allowed", 1, 4, 1, 8, {{2, 80}, {3, 79}}, {0, 4}},
      {"a chord's later note", 1, 4, 0, 8, {{3, 80}, {1, 81}, {2, 80}}, {4, 4, 0}},
  };
  for (const Case& c : cases) {
    RuleRun r(std::initializer_list<std::pair<int64_t, int64_t>>{});
    int64_t at = 480;
    for (const N& n : c.notes) {
      r.notes.push_back(r.t.w.Note(at, static_cast<BYTE>(59 + n.cell), static_cast<BYTE>(n.velocity), 200));
      at += 480;
    }
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    CKadelRulPrmVelo& ve = params.velocity;
    ve.patternFirst = c.first;
    ve.patternEnd = c.last;
    ve.patternNotOnlyFirst = c.notOnlyFirst;
    ve.patternAmounts[0] = c.entry1;
    ve.UpdateDerivedValues();
    ve.ResetDepths();
    ASSERT_EQ(r.Load(params, {114, 59}, analysis), 0) << c.what;
    EXPECT_TRUE(r.loader.said.empty()) << c.what;
    ASSERT_EQ(r.mgr.Create(), 0) << c.what;
    std::vector<double> prob;
    std::vector<int> velocity, marked;
    for (size_t k = 0; k < c.notes.size(); ++k) {
      prob.push_back(c.change[k]);
      velocity.push_back(c.notes[k].velocity + c.change[k]);
      marked.push_back(c.change[k] > 0 ? 4 : 0);
    }
    EXPECT_EQ(r.Prob(59), prob) << c.what;
    EXPECT_EQ(r.NoteInfo(3), velocity) << c.what;
    EXPECT_EQ(r.NoteInfo(9), marked) << c.what;
  }
}

// The mean velocity to every note; a change in a straight line from the first note to the last.
TEST(KadelRulPrmRun, MeanVelocityAndAreaChange) {
  // The mean lands on the first note; a single note is its own mean.
  for (const auto& [velocities, mean] :
       {std::pair<std::vector<int>, std::vector<double>>{{60, 90, 75}, {75, 0, 0}}, {{70}, {70}}}) {
    RuleRun r(velocities);
    CKadelRulPrmSet params;
    ASSERT_EQ(r.Load(params, {114, 113, 108, 109}), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.Prob(108), mean);
    EXPECT_EQ(r.NoteInfo(3), std::vector<int>(velocities.size(), static_cast<int>(mean[0])));
  }
  for (bool together : {false, true}) {
    RuleRun r(together ? std::vector<int>{80} : std::vector<int>{80, 80, 80});
    CKadelRulPrmSet params;
    params.velocity.creAreaStart = -20;
    params.velocity.creAreaEnd = 20;
    ASSERT_EQ(r.Load(params, {114, 129}), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    // One note alone: a range of 0 ticks counts as 1, the start value.
    EXPECT_EQ(r.NoteInfo(3), together ? std::vector<int>{60} : (std::vector<int>{60, 80, 100})) << together;
  }
}

}  // namespace

namespace {

// Two joined notes on one string get one velocity: the larger, or the front note's when the join
// keeps it; a note that is no back part, or a back part on another string, is left alone.
TEST(KadelRulPrmRun, JoinedNotesShareOneVelocity) {
  // The join marks, by key: 61 a back part, 62 a back part that keeps the front velocity, 63
  // the keep mark alone.
  const std::string marks =
      "\n\n#set:990\n#name:marks\n#dir:0\n#prob:1\n"
      "#func1:CKadelSrchValCmp( _thisEvnt.Key, 61, 0, &_val1)\n#func2:CKadelSrchValCmp( _thisEvnt.Key, 62, 0, &_val2)\n"
      "#func3:CKadelSrchValCmp( _thisEvnt.Key, 63, 0, &_val3)\n#val4:((_val1+_val2)*8388608) + ((_val2+_val3)*33554432)\n"
      "#func4:CKadelSrchPutNoteInfo( _thisEvnt, 9, _val4)\n";
  struct N {
    BYTE key, velocity, string;
  };
  struct Case {
    const char* what;
    std::vector<N> notes;
    std::vector<int> want;
  } cases[] = {
      {"back part softer", {{60, 90, 1}, {61, 60, 1}}, {90, 90}},
      {"back part louder", {{60, 60, 1}, {61, 90, 1}}, {90, 90}},
      {"front velocity kept", {{60, 60, 1}, {62, 90, 1}}, {60, 60}},
      {"no join", {{60, 60, 1}, {63, 90, 1}}, {60, 90}},
      {"front on its own string", {{60, 50, 2}, {60, 60, 1}, {61, 90, 2}}, {90, 60, 90}},
      {"no front note on its string", {{60, 50, 2}, {61, 90, 1}}, {50, 90}},
  };
  for (const Case& c : cases) {
    RuleRun r(std::initializer_list<std::pair<int64_t, int64_t>>{});
    int64_t at = 0;
    for (const N& n : c.notes) {
      r.notes.push_back(r.t.w.Note(at, n.key, n.velocity, 240));
      r.notes.back()->SetFngrInfo(0, n.string, 0, 0);
      at += 480;
    }
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    ASSERT_EQ(r.Load(params, {114, 50}, "", marks), 0) << c.what;
    EXPECT_TRUE(r.loader.said.empty()) << c.what;
    ASSERT_EQ(r.mgr.Create(), 0) << c.what;
    EXPECT_EQ(r.NoteInfo(3), c.want) << c.what;
  }
}

// The random change never takes a velocity below 0: where adding it would leave none, it is
// subtracted instead; every change stays within the rate.
TEST(KadelRulPrmRun, RandomVelocityNeverGoesBelowZero) {
  RuleRun r(std::vector<int>(200, 3));
  CKadelRulPrmSet params;
  ASSERT_EQ(params.velocity.randomRate, 10);
  ASSERT_EQ(r.Load(params, {114, 51}), 0);
  EXPECT_TRUE(r.loader.said.empty());
  ASSERT_EQ(r.mgr.Create(), 0);
  int flipped = 0;
  for (int v : r.NoteInfo(3)) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 13);
    flipped += v >= 6;
  }
  EXPECT_GT(flipped, 0);
}

}  // namespace

// The harmony balance sets print their stage additions scaled by the harmony page over its
// reference, cut toward zero; the lowest note's change and the tolerances as they stand.
TEST(KadelRulPrmRun, HarmonyBalanceTexts) {
  struct Case {
    int set;
    double pageOverRef;
    std::vector<std::string> lines;
    double chordTolerance = 0.04;  // the beat values'
  };
  const std::vector<Case> cases = {
      {131, 1.0, {"#val5:_val4 *  0.04", "#val12:0", "#val13:16", "#val14:8", "#val8:_val7 *  0.50", "#val10:_val7 *  0.20"}},
      {131, 0.5, {"#val13:8", "#val14:4"}},
      {158, 1.0, {"#val5:_val4 *  0.04", "#val13:16", "#val14:8", "#val8:_val7 *  0.20", "#val10:_val7 *  0.50"}},
      {158, 0.5, {"#val13:8", "#val14:4"}},
      {142, 0.5, {"#val6:2"}},
      {159, 1.0, {"#name:veloHarmoBalance", "#val13:_val12 *  0.04", "#func19:CKadelSrchClrAllArrayEvnt()", "#prob:-_val23"}},
      {165, 1.0, {"#name:contHarmoBaseMelo", "#val19:_val22 * 0.33", "#prob:_val3"}},
      {131, 1.0, {"#val5:_val4 *  0.12"}, 0.12},
      {158, 1.0, {"#val5:_val4 *  0.12"}, 0.12},
      {159, 1.0, {"#val13:_val12 *  0.12"}, 0.12},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet params;
    params.beat.chordTolerance = c.chordTolerance;
    CKadelRulPrmVelo& ve = params.velocity;
    ASSERT_NE(ve.harmonyRange, 0.0);
    ve.harmonyDepth = ve.harmonyRange * c.pageOverRef;
    ASSERT_TRUE(ve.BuildSet(c.set));
    const std::string text = ve.GetText().str();
    for (const std::string& line : c.lines)
      EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << c.set << " " << c.pageOverRef << ": " << line;
  }
  // An addition of 3 at half scale is 1; negative additions with a negative reference print as
  // they stand.
  CKadelRulPrmSet params;
  CKadelRulPrmVelo& ve = params.velocity;
  ve.harmoMeloStage2 = 3;
  ve.harmonyDepth = ve.harmonyRange / 2;
  ve.BuildSet(131);
  EXPECT_NE(ve.GetText().str().find("\n#val13:1\n"), std::string::npos);
  ve.harmoMeloStage2 = -16;
  ve.harmoMeloStage3 = -8;
  ve.baseMeloStage1 = -16;
  ve.baseMeloStage2 = -8;
  ve.UpdateDerivedValues();
  ve.ResetDepths();
  ASSERT_LT(ve.harmonyRange, 0.0);
  ve.BuildSet(131);
  EXPECT_NE(ve.GetText().str().find("\n#val13:-16\n#val14:-8\n"), std::string::npos) << ve.GetText().str();
}

// A single note, a C major chord, a single note between its top and bottom, then a two-note
// chord: the harmony marks of each note.
TEST(KadelRulPrmRun, HarmonyTopsAndBottoms) {
  RuleRun r(std::initializer_list<std::pair<int64_t, int64_t>>{});
  struct N {
    int64_t at;
    BYTE key;
  };
  for (const N& n : {N{0, 72}, N{480, 60}, N{480, 64}, N{480, 67}, N{960, 65}, N{1440, 62}, N{1440, 69}})
    r.notes.push_back(r.t.w.Note(n.at, n.key, 80, 400));
  r.t.w.wrk.Renumber();
  CKadelRulPrmSet params;
  const std::string subs = kadeltest::SubText(params, 19) + kadeltest::SubText(params, 11);
  ASSERT_EQ(r.Load(params, {22, 127, 168, 169, 166, 167, 175, 176, 170, 171}, subs), 0);
  EXPECT_TRUE(r.loader.said.empty()) << (r.loader.said.empty() ? "" : r.loader.said.front());
  ASSERT_EQ(r.mgr.Create(), 0);
  using P = std::vector<double>;
  // Notes:               72 60 64 67 65 62 69
  EXPECT_EQ(r.Prob(168), (P{0, 0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(r.Prob(169), (P{0, 1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(r.Prob(170), (P{1, 0, 0, 1, 1, 0, 1}));
  // 65 lies above the middle of the last top and bottom (63.5): a top, not a bottom.
  EXPECT_EQ(r.Prob(166), (P{0, 0, 0, 1, 1, 0, 1}));
  EXPECT_EQ(r.Prob(167), (P{0, 1, 0, 0, 0, 1, 0}));
  // The single note before the first harmony, against that harmony's top and bottom.
  EXPECT_EQ(r.Prob(175), (P{1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(r.Prob(176), (P{1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(r.Prob(171)[0], 1);

  // The lowest notes (and the single note before the first harmony) get the bottom's change; the
  // others of each harmony move against it.
  RuleRun v(std::initializer_list<std::pair<int64_t, int64_t>>{});
  for (const N& n : {N{0, 72}, N{480, 60}, N{480, 64}, N{480, 67}, N{960, 65}, N{1440, 62}, N{1440, 69}})
    v.notes.push_back(v.t.w.Note(n.at, n.key, 80, 400));
  v.t.w.wrk.Renumber();
  CKadelRulPrmSet balance;
  ASSERT_EQ(balance.velocity.harmoBaseAmount, 2);
  ASSERT_EQ(v.Load(balance, {114, 22, 127, 168, 169, 166, 167, 175, 176, 170, 171, 142, 159}, subs), 0);
  EXPECT_TRUE(v.loader.said.empty()) << (v.loader.said.empty() ? "" : v.loader.said.front());
  ASSERT_EQ(v.mgr.Create(), 0);
  EXPECT_EQ(v.Prob(142), (P{2, 2, 0, 0, 0, 2, 0}));
  EXPECT_EQ(v.Prob(159), (P{0, 0, -2, -2, 0, 0, -2}));
}

namespace {

struct HarmonyNote {
  int64_t at;
  BYTE key;
  int64_t length;
};

// The notes at velocity 80, run through the harmony analysis and every harmony velocity set but
// the top note's.
void RunHarmonySets(RuleRun& r, std::initializer_list<HarmonyNote> notes, const std::string& extra = "",
                    const std::function<void(CKadelRulPrmVelo&)>& change = {}) {
  for (const HarmonyNote& n : notes) r.notes.push_back(r.t.w.Note(n.at, n.key, 80, n.length));
  r.t.w.wrk.Renumber();
  CKadelRulPrmSet params;
  if (change) change(params.velocity);
  const std::string subs = kadeltest::SubText(params, 19) + kadeltest::SubText(params, 11);
  ASSERT_EQ(r.Load(params, {114, 22, 127, 168, 169, 166, 167, 175, 176, 170, 171, 131, 142, 158, 165, 159}, subs + extra),
            0);
  EXPECT_TRUE(r.loader.said.empty()) << (r.loader.said.empty() ? "" : r.loader.said.front());
  ASSERT_EQ(r.mgr.Create(), 0);
}

}  // namespace

// A held chord over a bass line of short notes: each bass note gets the lowest note's change and
// the short-note stages against its harmony's mean duration (under 0.2 of it both, under 0.5 the
// second alone), and a bass note right after another also takes that one's stage change. The
// chord's notes move against the changed notes' mean: their counts times the first one's change.
TEST(KadelRulPrmRun, ABassLineInShortNotesUnderAHeldChord) {
  RuleRun r(std::initializer_list<std::pair<int64_t, int64_t>>{});
  RunHarmonySets(r, {{0, 48, 100}, {0, 60, 1000}, {0, 64, 1000}, {0, 67, 1000}, {120, 50, 100}, {240, 52, 400}});
  if (HasFatalFailure()) return;
  using P = std::vector<double>;
  // Notes:                48 60 64 67 50 52
  ASSERT_EQ(r.Prob(167), (P{1, 0, 0, 0, 1, 1}));
  EXPECT_EQ(r.Prob(142), (P{2, 0, 0, 0, 2, 2}));
  // Means 775, 775 and 850 ticks: 100 is under 155; 400 under 425 but not under 170.
  EXPECT_EQ(r.Prob(158), (P{24, 0, 0, 0, 24, 8}));
  // 20 ticks from the bass note before, under 0.33 of the 480-tick group time.
  EXPECT_EQ(r.Prob(165), (P{0, 0, 0, 0, 24, 24}));
  // Three notes of 142 (first 2) and three of 158 (first 24): (3 * 2 + 3 * 24) / 6.
  EXPECT_EQ(r.Prob(159), (P{0, -13, -13, -13, 0, 0}));
  EXPECT_EQ(r.NoteInfo(3), (std::vector<int>{106, 67, 67, 67, 130, 114}));
}

// A lowering of the lowest notes: they keep it (a change of any sign leaves a note out of the
// balance), and the balance counts only the rises of the bass line's stages.
TEST(KadelRulPrmRun, ALoweredBassLineIsLeftOutOfTheBalance) {
  RuleRun r(std::initializer_list<std::pair<int64_t, int64_t>>{});
  RunHarmonySets(r, {{0, 48, 100}, {0, 60, 1000}, {0, 64, 1000}, {0, 67, 1000}, {120, 50, 100}, {240, 52, 400}}, "",
                 [](CKadelRulPrmVelo& v) { v.harmoBaseAmount = -2; });
  if (HasFatalFailure()) return;
  using P = std::vector<double>;
  // Notes:                48  60   64   67  50  52
  EXPECT_EQ(r.Prob(142), (P{-2, 0, 0, 0, -2, -2}));
  EXPECT_EQ(r.Prob(159), (P{0, -24, -24, -24, 0, 0}));
  EXPECT_EQ(r.NoteInfo(3), (std::vector<int>{102, 56, 56, 56, 126, 110}));
}

// An inner line of short notes between a held bass and top, then a short chord under the held
// notes' end: each inner note gets the stages against its harmony's mean duration; the notes no
// harmony set changed move against the mean change of the changed notes sounding with them.
TEST(KadelRulPrmRun, AnInnerLineInShortNotesAndTheBalance) {
  RuleRun r(std::initializer_list<std::pair<int64_t, int64_t>>{});
  RunHarmonySets(r, {{0, 48, 1000}, {0, 76, 1000}, {0, 64, 100}, {120, 65, 100}, {240, 67, 400}, {960, 50, 200},
                     {960, 60, 200}});
  if (HasFatalFailure()) return;
  using P = std::vector<double>;
  // Notes:                48   76   64  65  67  50  60
  // Means 700, 700, 800 and 600 ticks: 100 is under 140; 400 is not under 400; 200 under 300.
  EXPECT_EQ(r.Prob(131), (P{0, 0, 24, 24, 0, 0, 16}));
  EXPECT_EQ(r.Prob(142), (P{2, 0, 0, 0, 0, 0, 0}));
  // The top: (3 * 24 + 1 * 2) / 4; 67: 2 / 1; 50: (16 + 2) / 2.
  EXPECT_EQ(r.Prob(159), (P{0, -18.5, 0, 0, -2, -9, 0}));
  EXPECT_EQ(r.NoteInfo(3), (std::vector<int>{82, 61, 104, 104, 78, 71, 96}));
}

// A chord the cut/alternate stroke processed (a stand-in marks its first note) keeps its
// velocities, its later note too; the notes around it no longer count its changes.
TEST(KadelRulPrmRun, AStrokedChordKeepsItsVelocities) {
  RuleRun r(std::initializer_list<std::pair<int64_t, int64_t>>{});
  RunHarmonySets(r,
                 {{0, 48, 1000}, {0, 76, 1000}, {0, 64, 100}, {120, 65, 100}, {240, 67, 400}, {960, 50, 200},
                  {960, 60, 200}},
                 "\n\n#set:146\n#name:stroked\n#dir:0\n#func1:CKadelSrchValCmp( _thisEvnt.Key, 50, 0, &_val1)\n"
                 "#prob:_val1\n");
  if (HasFatalFailure()) return;
  using P = std::vector<double>;
  // Notes:                48   76   64  65  67  50  60
  EXPECT_EQ(r.Prob(131), (P{0, 0, 24, 24, 0, 0, 0}));
  EXPECT_EQ(r.Prob(159)[5], 0);
  EXPECT_EQ(r.NoteInfo(3)[5], 80);
  EXPECT_EQ(r.NoteInfo(3)[6], 80);
}

// Variables read without their underscore are the same variables, in values, calls and results.
TEST(KadelRulPrmRun, BareVariableNamesReadTheSameVariables) {
  RuleRun r({{0, 400}, {480, 400}});
  r.notes[1]->SetPost1(50);
  CKadelRulPrmSet params;
  const std::string bare =
      "\n\n#set:900\n#name:bare\n#dir:0\n#val1:thisEvnt.Key\n#val2:val1 + 1\n"
      "#func1:CKadelSrchValMore( val2, 60, &_val3)\n#prob:val3 + val2\n";
  const int loaded = r.Load(params, {}, bare);
  for (const std::string& s : r.loader.said) ADD_FAILURE() << s;
  ASSERT_EQ(loaded, 0);
  ASSERT_EQ(r.mgr.Create(), 0);
  EXPECT_EQ(r.Prob(900), (std::vector<double>{62, 51}));
}
