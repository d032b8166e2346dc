// The velocity curve kind: a crescendo or diminuendo over the notes of a block between two
// times, added or replacing, optionally held after the end up to the next velocity mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpStres.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/tests/ExprFixture.h"
#include "kadel/work/KadelTexts.h"

using namespace kadeltest;

namespace {

using Crv = CKadelExpStresVeloTimeRelCrv;

// Measure and beat count from 1 and ticks from 0, so 1/1/0 is time 0 and 2/1/0 is time 1920.
struct Pos {
  DWORD m, b, t;
};

// Four beats of 480 to the measure; seven notes a beat apart from 0, velocity 80.
struct Scene {
  ExpTree t;
  std::vector<CKadelWrkEvnt*> notes;
  std::unique_ptr<CKadelEvntList> list;
  explicit Scene(int velo = 80) {
    t.w.Beat(1, 4, 4);
    for (int i = 0; i < 7; ++i) notes.push_back(t.w.Note(i * 480, 60, static_cast<BYTE>(velo), 240));
    // One note is enough: the curve finds its block through the first event of the list and then
    // walks all notes of that block.
    list = ExpTree::List({notes[0]});
  }
  // A velocity mark at the position (the fixed-velocity time kind sets one), velocities kept.
  void Mark(DWORD m, DWORD b) {
    // Number 90 keeps clear of the curve's number 1. The mark sets velocity 80, so it is used with
    // scenes at 80, whose notes then stay as they are.
    CKadelMeas at(m, b, 0);
    ASSERT_EQ(t.Add(new CKadelExpStresVeloTimeAbs(t.blk, 90, 0, &at, 80))->ConvToWrk(), 0);
  }
};

TEST(KadelExpStresVeloCurve, CurvesOverTheBlock) {
  struct Row {
    const char* what;
    // As the rows show, 0 adds to the velocity, 2 replaces it, 4 adds and holds the end value, and
    // 6 replaces and holds.
    BYTE type;
    Pos start, end;
    int startAdd, endAdd;
    int velo;
    std::vector<DWORD> mark;  // measure, beat of a velocity mark, if any
    // Velocities of the seven notes. In the first row the addition grows from 0 to 40 over 1920
    // ticks, so the note at 480 gets 10 and becomes 90. In the clamped row the first note would
    // reach 140 and stops at 127.
    std::vector<int> after;
  };
  const Row rows[] = {
      {"added crescendo, the walk stops after the end", 0, {1, 1, 0}, {2, 1, 0}, 0, 40, 80, {},
       {80, 90, 100, 110, 120, 80, 80}},
      {"added, clamped at 127 and 0", 0, {1, 1, 0}, {1, 3, 0}, 40, -100, 100, {},
       {127, 69, 0, 100, 100, 100, 100}},
      {"replacing diminuendo", 2, {1, 1, 0}, {2, 1, 0}, 100, 60, 80, {}, {100, 90, 80, 70, 60, 80, 80}},
      {"replacing, held after the end without a mark", 6, {1, 1, 0}, {2, 1, 0}, 100, 60, 80, {},
       {100, 90, 80, 70, 60, 60, 60}},
      {"replacing, held up to the next mark", 6, {1, 1, 0}, {2, 1, 0}, 100, 60, 80, {2, 3},
       {100, 90, 80, 70, 60, 60, 80}},
      {"added and held", 4, {1, 1, 0}, {1, 3, 0}, 0, 20, 80, {}, {80, 90, 100, 100, 100, 100, 100}},
      {"between the notes nearest the times", 1, {1, 1, 100}, {2, 1, 50}, 0, 40, 80, {},
       {80, 90, 100, 110, 120, 80, 80}},
      {"no length: nothing inside, the end value still held", 4, {1, 3, 0}, {1, 3, 0}, 0, 30, 80, {},
       {80, 80, 80, 110, 110, 110, 110}},
      {"start at or after the next mark after the end changes nothing", 4, {1, 4, 0}, {1, 1, 0}, 0, 30, 80,
       {1, 3}, {80, 80, 80, 80, 80, 80, 80}},
  };
  for (const Row& row : rows) {
    Scene s(row.velo);
    // The mark must be in the block before the curve runs, since the hold looks for it. A mark at
    // 2/3 is time 2880, so the note there keeps 80 while the one at 2400 is held at 60.
    if (!row.mark.empty()) s.Mark(row.mark[0], row.mark[1]);
    CKadelMeas start(row.start.m, row.start.b, row.start.t), end(row.end.m, row.end.b, row.end.t);
    auto* e = s.t.Add(new Heard<Crv>(s.t.blk, 1, row.type, s.list.get(), &start, &end,
                                     static_cast<char>(row.startAdd), static_cast<char>(row.endAdd), 0));
    EXPECT_EQ(e->ConvToWrk(), 0) << row.what;
    EXPECT_EQ(Velos(s.t.w.blk), row.after) << row.what;
    EXPECT_TRUE(e->said.empty()) << row.what;
  }
}

TEST(KadelExpStresVeloCurve, LengthFormEndsAtStartPlusLength) {
  Scene s;
  CKadelMeas start(1, 2, 0);
  // A DWORD in place of the end position selects the length form. From 480 the 960 ticks end at
  // 1440, and the notes at 480, 960 and 1440 get 10, 20 and 30.
  auto* e = s.t.Add(new Crv(s.t.blk, 1, 0, s.list.get(), &start, DWORD{960}, 10, 30, 0));
  // The constructor records which form was used: 2 stands for a length, 1 for an end position.
  EXPECT_EQ(e->GetEvntType(), 2);
  EXPECT_EQ(e->ConvToWrk(), 0);
  EXPECT_EQ(Velos(s.t.w.blk), (std::vector<int>{80, 90, 100, 110, 80, 80, 80}));
}

TEST(KadelExpStresVeloCurve, FailuresAreReportedAndChangeNothing) {
  Scene s;
  CKadelMeas start(1, 1, 0), end(2, 1, 0);
  CKadelEvntList empty;
  // Put into no block, so the curve cannot find the notes to work on.
  auto orphan = std::make_unique<CKadelWrkEvnt>();
  orphan->SetStatus(0x90);
  auto orphanList = ExpTree::List({orphan.get()});
  struct Row {
    const char* what;
    CKadelEvntList* list;
    BYTE evntType;
  };
  const Row rows[] = {
      {"no list", nullptr, 1},
      {"empty list", &empty, 1},
      {"first event outside any block", orphanList.get(), 1},
      {"neither end form nor length form", s.list.get(), 0},
  };
  // A number per row: a repeated one would itself be reported on adding and spoil the count of one
  // report.
  unsigned long no = 0;
  for (const Row& row : rows) {
    auto* e = s.t.Add(new Heard<Crv>(s.t.blk, ++no, 0, row.list, &start, &end, 0, 40, 0));
    // Overrides the form set by the constructor; the last row's 0 matches neither form.
    e->SetEvntType(row.evntType);
    EXPECT_EQ(e->ConvToWrk(), 1) << row.what;
    ASSERT_EQ(e->said.size(), 1u) << row.what;
    EXPECT_EQ(e->said[0][0], zep::kadel::text::kEditStage1) << row.what;
    EXPECT_EQ(e->said[0][1], "") << row.what;
    EXPECT_EQ(e->said[0][2], "ConvToWrk") << row.what;
    // The rows share one scene, so a change left by one failure would also show in the rows after
    // it.
    EXPECT_EQ(Velos(s.t.w.blk), std::vector<int>(7, 80)) << row.what;
  }
}

TEST(KadelExpStresVeloCurve, ParameterTextsAndCopies) {
  Scene s;
  CKadelMeas start(1, 2, 0), end(2, 1, 240);
  const std::string w = "1{:w" + std::to_string(s.notes[0]->GetEvntNo()) + "}";
  struct Row {
    CKadelExpEvnt* e;
    std::string line;
  };
  auto* other = new Crv(s.t.blk, 3, 1, s.list.get(), &start, &end, 1, 2, 3);
  // With neither form set, the text has no end and no length: the start is followed directly by
  // the three numbers.
  other->SetEvntType(0);
  const Row rows[] = {
      {new Crv(s.t.blk, 1, 6, s.list.get(), &start, &end, -20, 120, -5),
       "e1:CKadelExpStresVeloTimeRelCrv( 6, " + w + ", 1/2/0, 2/1/240, -20, 120, -5 )"},
      {new Crv(s.t.blk, 2, 2, s.list.get(), &start, DWORD{1440}, 0, -128, 127),
       "e2:CKadelExpStresVeloTimeRelCrv( 2, " + w + ", 1/2/0, 1440, 0, -128, 127 )"},
      {other, "e3:CKadelExpStresVeloTimeRelCrv( 1, " + w + ", 1/2/0, 1, 2, 3 )"},
  };
  for (const Row& row : rows) {
    // Adding hands the expression to the tree, which deletes it with the scene.
    s.t.Add(row.e);
    EXPECT_EQ(Line(row.e), row.line);
    // The copy has to give the same line, so it keeps the number, the form and all parameters.
    EXPECT_EQ(CopiedLine(row.e, s.t.blk), row.line);
  }
}

}  // namespace
