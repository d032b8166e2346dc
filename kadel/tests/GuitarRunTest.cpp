// The chord count, the chord subroutines and the pedal sets as the groups write them, loaded by
// the rule loader and run by the creation run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/tests/RuleRunFixture.h"

namespace {

using kadeltest::RuleRun;

std::string SetText(CKadelRulPrmSet& params, int number) {
  CKadelRulPrm* g = params.SetOwner(number);
  g->BuildSet(number);
  return g->GetText().str();
}

std::string SubText(CKadelRulPrmSet& params, int number) {
  CKadelRulPrm* g = params.SubOwner(number);
  g->BuildSub(number);
  return g->GetText().str();
}

TEST(KadelGuitarRun, AChordHoldsTheNotesWithinItsMargin) {
  // A grid time of 480 and the chord tolerance 0.04 make a margin of 19 whole ticks.
  struct Case {
    std::vector<std::pair<int64_t, int64_t>> notes;
    std::vector<double> heads;
    std::vector<int> sizes;
  } cases[] = {
      {{{0, 400}, {19, 400}}, {1, 0}, {2, 2}},
      {{{0, 400}, {20, 400}}, {1, 1}, {1, 1}},
      {{{0, 400}, {5, 400}, {10, 400}, {480, 400}}, {1, 0, 0, 1}, {3, 3, 3, 1}},
      {{{0, 400}}, {1}, {1}},
  };
  for (const Case& c : cases) {
    RuleRun r({});
    for (auto [onset, length] : c.notes) r.notes.push_back(r.t.w.Note(onset, 60, 80, length));
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    ASSERT_EQ(r.Load(params, {114, 22, 127}), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.Prob(127), c.heads) << c.notes.size() << " " << c.notes.back().first;
    EXPECT_EQ(r.NoteInfo(8), c.sizes) << c.notes.size() << " " << c.notes.back().first;
  }
  // Thirteen notes at once: the first twelve make one chord, the thirteenth one of its own.
  RuleRun r({});
  for (int k = 0; k < 13; ++k) r.notes.push_back(r.t.w.Note(0, static_cast<BYTE>(40 + k), 80, 400));
  r.t.w.wrk.Renumber();
  CKadelRulPrmSet params;
  ASSERT_EQ(r.Load(params, {114, 22, 127}), 0);
  ASSERT_EQ(r.mgr.Create(), 0);
  const std::vector<double> heads = r.Prob(127);
  EXPECT_EQ(heads[0], 1);
  EXPECT_EQ(heads[12], 1);
  EXPECT_EQ(r.NoteInfo(8)[11], 13);
}

TEST(KadelGuitarRun, TheChordSubroutinesFindSizeAndEnds) {
  RuleRun r({{0, 400}, {5, 400}, {10, 400}, {480, 400}, {960, 400}});
  CKadelRulPrmSet params;
  // Probes of the test's own: the chord size, and the last note's time plus one.
  const std::string probes =
      "\n\n#set:301\n#name:size\n#sub19( _thisEvnt, &_val1)\n#prob:_val1\n"
      "\n\n#set:302\n#name:first\n#sub20( _thisEvnt, &_evnt1, &_evnt2)\n#prob:_evnt1.Time + 1\n"
      "\n\n#set:303\n#name:last\n#sub20( _thisEvnt, &_evnt1, &_evnt2)\n#prob:_evnt2.Time + 1\n";
  const std::string text = SubText(params, 19) + SubText(params, 20) + SetText(params, 114) + SetText(params, 22) +
                           SetText(params, 127) + probes;
  ASSERT_EQ(r.Load(params, {}, text), 0);
  EXPECT_TRUE(r.loader.said.empty());
  ASSERT_EQ(r.mgr.Create(), 0);
  EXPECT_EQ(r.Prob(301), (std::vector<double>{3, 3, 3, 1, 1}));
  EXPECT_EQ(r.Prob(302), (std::vector<double>{1, 1, 1, 481, 961}));
  // The last chord's last note is the last note of the work data.
  EXPECT_EQ(r.Prob(303), (std::vector<double>{11, 11, 11, 481, 961}));
}

TEST(KadelGuitarRun, ThePedalGoesDownAndUpAroundTheChords) {
  // Two chords of a piano part, then a rest and a last note.
  RuleRun r({});
  for (auto [onset, key] : {std::pair<int64_t, BYTE>{0, 48}, {0, 55}, {0, 64}, {960, 50}, {960, 57}, {960, 65}})
    r.notes.push_back(r.t.w.Note(onset, key, 80, 900));
  r.notes.push_back(r.t.w.Note(3840, 60, 80, 400));
  r.t.w.wrk.Renumber();
  CKadelRulPrmSet params;
  ASSERT_EQ(r.Load(params, {114, 22, 127, 180, 181, 182, 186, 187, 183, 184, 185}), 0);
  EXPECT_TRUE(r.loader.said.empty());
  ASSERT_EQ(r.mgr.Create(), 0);
  const std::vector<double> down = r.Prob(184), up = r.Prob(185);
  auto any = [](const std::vector<double>& v, size_t first, size_t last) {
    for (size_t i = first; i <= last; ++i)
      if (v[i] > 0) return true;
    return false;
  };
  // Each chord lifts and puts down the pedal; nothing shortens a note here.
  EXPECT_TRUE(any(down, 0, 2) && any(up, 0, 2));
  EXPECT_TRUE(any(down, 3, 5) && any(up, 3, 5));
  EXPECT_EQ(r.Prob(187), std::vector<double>(7, 0.0));
  // Only the first chord's bass lies below the fixed low pitch.
  EXPECT_EQ(r.Prob(186), (std::vector<double>{1, 1, 1, 0, 0, 0, 0}));
  // The last note, before no other, lifts the pedal after itself.
  EXPECT_EQ(r.Prob(183).back(), 1);
}

}  // namespace
