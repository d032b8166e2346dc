// Controller stress at positions of the middle work block: a fixed value at a
// position or the note nearest it, and the values shifted from there up to the
// next expression mark.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpCont.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/tests/ExprFixture.h"
#include "kadel/work/KadelTexts.h"

using namespace kadeltest;
namespace et = zep::kadel::exptext;

namespace {

using Points = std::vector<std::pair<int64_t, int>>;

// Filters by controller number, because these tests use several controllers in one block and check
// each on its own.
Points Controller(CKadelWrkBlk* blk, BYTE cc) {
  Points out;
  for (POSITION p = blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = blk->GetNext(p);
    if (e->GetStatus() == 0xB0 && e->GetPost1() == cc) out.push_back({e->GetTime(), e->GetPost2()});
  }
  return out;
}

// Four beats of 480 to the measure.
struct Scene {
  ExpTree t;
  // The 4/4 beat fixes how positions turn into ticks: measure and beat count from 1, so 1/3/0 is
  // 960 and 2/1/0 is 1920.
  Scene() { t.w.Beat(1, 4, 4); }
};

TEST(KadelExpStresContTime, FixedValueAtAPositionOrTheNearestNote) {
  // These are ticks 960 and 1060. The second lies on no event, so a change that turns up at the
  // note's 1440 can only have come from the search for the nearest note.
  CKadelMeas at(1, 3, 0), near(1, 3, 100);
  {
    Scene s;
    s.t.w.Note(1440, 60, 80, 240);
    s.t.w.Cc(960, 74, 20);
    EXPECT_EQ(s.t.Add(new CKadelExpStresContCcTimeAbs(s.t.blk, 1, 0, &at, 74, 100))->ConvToWrk(), 0);
    // The event already at that time stays.
    EXPECT_EQ(Controller(s.t.w.blk, 74).size(), 2u);
    EXPECT_EQ(s.t.Add(new CKadelExpStresContCcTimeAbs(s.t.blk, 2, 1, &near, 7, 90))->ConvToWrk(), 0);
    EXPECT_EQ(Controller(s.t.w.blk, 7), (Points{{1440, 90}}));
  }
  {
    Scene s;  // no note: the nearest-note form fails and makes nothing
    auto* e = s.t.Add(new Heard<CKadelExpStresContCcTimeAbs>(s.t.blk, 1, 1, &near, 7, 90));
    EXPECT_EQ(e->ConvToWrk(), 1);
    EXPECT_TRUE(Controller(s.t.w.blk, 7).empty());
    ASSERT_EQ(e->said.size(), 1u);
    EXPECT_EQ(e->said[0][1], et::kCcAtNearFailed);
    EXPECT_EQ(e->said[0][2], "ConvToWrk => CreWrkContCcType1");

    // Type 2 is not a procedure of this class. The conversion fails, and the message carries the
    // refused number in its last checked field.
    auto* odd = s.t.Add(new Heard<CKadelExpStresContCcTimeAbs>(s.t.blk, 2, 2, &at, 7, 90));
    EXPECT_EQ(odd->ConvToWrk(), 1);
    ASSERT_EQ(odd->said.size(), 1u);
    EXPECT_EQ(odd->said[0][1], et::kUnknownProcNo);
    EXPECT_EQ(odd->said[0][3], std::string(et::kProcNoIs) + "2");
  }
}

TEST(KadelExpStresContTime, ShiftUpToTheNextExpressionMark) {
  // The shift starts at tick 480 and the mark stands at 1920, the first tick of measure 2.
  CKadelMeas from(1, 2, 0), mark(2, 1, 0);
  struct Row {
    const char* what;
    BYTE type;
    Points after;
  };
  // The first expression writes 70 at 1920 and serves as the mark for the second. With the limit,
  // the events at 480 and 960 go from 50 to 60 and the mark's own value stays 70. Without it, 1920
  // becomes 80 and 2400 becomes 60. The event at 0 lies before the start and never moves.
  const Row rows[] = {
      {"up to the mark", 0, {{0, 50}, {480, 60}, {960, 60}, {1920, 70}, {2400, 50}}},
      {"without the limit", 2, {{0, 50}, {480, 60}, {960, 60}, {1920, 80}, {2400, 60}}},
  };
  for (const Row& row : rows) {
    Scene s;
    for (auto [at, v] : Points{{0, 50}, {480, 50}, {960, 50}, {2400, 50}}) s.t.w.Cc(at, 11, BYTE(v));
    // Converted before the second expression is added, so its control change is already in the
    // work block when the shift runs.
    ASSERT_EQ(s.t.Add(new CKadelExpStresContCcTimeAbs(s.t.blk, 1, 0, &mark, 11, 70))->ConvToWrk(), 0);
    EXPECT_EQ(s.t.Add(new CKadelExpStresContCcTimeRelFix(s.t.blk, 2, row.type, &from, 11, 10))->ConvToWrk(), 0)
        << row.what;
    EXPECT_EQ(Controller(s.t.w.blk, 11), row.after) << row.what;
  }
}

TEST(KadelExpStresContTime, ShiftWithoutABlockFails) {
  Scene s;
  CKadelMeas from(1, 2, 0);
  // Never given its port/channel entry: no middle work block to change.
  auto* e = new Heard<CKadelExpStresContCcTimeRelFix>(s.t.blk, 1, 0, &from, 11, 10);
  s.t.blk->AddTail(e);
  EXPECT_EQ(e->ConvToWrk(), 1);
  ASSERT_EQ(e->said.size(), 1u);
  EXPECT_EQ(e->said[0][2], "ConvToWrk => CreWrkContCcType0");
}

// Notes at 480 (to 720) and 1440; controller 7 at 0, 600, 900, 1200 and 1800.
struct Stretch : Scene {
  // Each controller value occurs once, so a value put back at an end point tells which earlier
  // event it came from.
  Stretch() {
    t.w.Note(480, 60, 80, 240);
    t.w.Note(1440, 62, 80, 240);
    for (auto [at, v] : Points{{0, 64}, {600, 70}, {900, 80}, {1200, 90}, {1800, 100}}) t.w.Cc(at, 7, BYTE(v));
  }
};

TEST(KadelExpStresContTime, AreasScaledAndShifted) {
  // The start is tick 580 and the end 960; the note nearest the start is the one at 480. The third
  // position, tick 5760, lies after the last event, so had the note-based types used it as their
  // end, the later events would have been shifted too.
  CKadelMeas from(1, 2, 100), to(1, 3, 0), ignored(4, 1, 0);
  struct Row {
    const char* what;
    std::function<CKadelExpEvnt*(CKadelExpBlk*)> make;
    Points after;
  };
  // The last two arguments are a percentage and an add. A new event opens the area with the
  // changed value in force, 64 + 10 = 74 at 580, and another closes it with the unchanged one, 80
  // at 960. Up to the note-off the end is 480 + 240 = 720, where 70 comes back. At 50 percent, 64,
  // 70 and 80 become 32, 35 and 40.
  const Row rows[] = {
      {"between the points",
       [&](CKadelExpBlk* b) { return new CKadelExpStresContCcTimeRelAreaFix(b, 1, 4, &from, &to, 7, 100, 10); },
       {{0, 64}, {580, 74}, {600, 80}, {900, 90}, {960, 80}, {1200, 90}, {1800, 100}}},
      {"the nearest note up to the next note-on",
       [&](CKadelExpBlk* b) { return new CKadelExpStresContCcTimeRelAreaFix(b, 1, 5, &from, &ignored, 7, 100, 10); },
       {{0, 64}, {480, 74}, {600, 80}, {900, 90}, {1200, 100}, {1440, 90}, {1800, 100}}},
      {"the nearest note up to its note-off",
       [&](CKadelExpBlk* b) { return new CKadelExpStresContCcTimeRelAreaFix(b, 1, 7, &from, &ignored, 7, 100, 10); },
       {{0, 64}, {480, 74}, {600, 80}, {720, 70}, {900, 80}, {1200, 90}, {1800, 100}}},
      {"from the nearest note, the length from the position",
       [&](CKadelExpBlk* b) { return new CKadelExpStresContCcTimeRelAreaFix(b, 1, 5, &from, DWORD{400}, 7, 100, 10); },
       {{0, 64}, {480, 74}, {600, 80}, {900, 90}, {980, 80}, {1200, 90}, {1800, 100}}},
      {"half of the values",
       [&](CKadelExpBlk* b) { return new CKadelExpStresContCcTimeRelAreaFix(b, 1, 4, &from, &to, 7, 50, 0); },
       {{0, 64}, {580, 32}, {600, 35}, {900, 40}, {960, 80}, {1200, 90}, {1800, 100}}},
  };
  for (const Row& row : rows) {
    Stretch s;
    EXPECT_EQ(s.t.Add(row.make(s.t.blk))->ConvToWrk(), 0) << row.what;
    EXPECT_EQ(Controller(s.t.w.blk, 7), row.after) << row.what;
  }
}

TEST(KadelExpStresContTime, RelativeCurves) {
  CKadelMeas from(1, 2, 0), to(1, 3, 0), near(1, 2, 100);
  struct Row {
    const char* what;
    std::function<CKadelExpEvnt*(CKadelExpBlk*)> make;
    Points after;
  };
  // The add grows from 0 to 20 in steps of 120 ticks and goes on top of the value in force: at
  // 720, halfway from 480 to 960, it is 10 and 70 becomes 80. Type 4 puts the plain 80 back at
  // 960, while type 0 keeps the end add on later events, 90 at 1200 becoming 110. Up to the next
  // note-on the span doubles to 960 ticks, so the add at 720 is only 5. Up to the note-off at 720
  // there is room for one inner point, 70 + 10 = 80 at 600.
  const Row rows[] = {
      {"between the points, the earlier value back at the end",
       [&](CKadelExpBlk* b) { return new CKadelExpStresContCcTimeRelCrv(b, 1, 4, &from, &to, 7, 0, 20, 0, 120); },
       {{0, 64}, {480, 64}, {600, 75}, {720, 80}, {840, 85}, {900, 97}, {960, 80}, {1200, 90}, {1800, 100}}},
      {"between the points, the later events handed on",
       [&](CKadelExpBlk* b) { return new CKadelExpStresContCcTimeRelCrv(b, 1, 0, &from, &to, 7, 0, 20, 0, 120); },
       {{0, 64}, {480, 64}, {600, 75}, {720, 80}, {840, 85}, {900, 97}, {960, 100}, {1200, 110}, {1800, 120}}},
      {"the nearest note to the next note-on",
       [&](CKadelExpBlk* b) { return new CKadelExpStresContCcTimeRelCrv(b, 1, 5, &near, &to, 7, 0, 20, 0, 120); },
       {{0, 64},
        {480, 64},
        {600, 73},
        {720, 75},
        {840, 78},
        {900, 89},
        {960, 90},
        {1080, 92},
        {1200, 105},
        {1320, 107},
        {1440, 90},
        {1800, 100}}},
      {"the nearest note to its note-off",
       [&](CKadelExpBlk* b) { return new CKadelExpStresContCcTimeRelCrv(b, 1, 7, &near, &to, 7, 0, 20, 0, 120); },
       {{0, 64}, {480, 64}, {600, 80}, {720, 70}, {900, 80}, {1200, 90}, {1800, 100}}},
  };
  for (const Row& row : rows) {
    Stretch s;
    EXPECT_EQ(s.t.Add(row.make(s.t.blk))->ConvToWrk(), 0) << row.what;
    EXPECT_EQ(Controller(s.t.w.blk, 7), row.after) << row.what;
  }
  Stretch s;
  auto* odd = s.t.Add(new Heard<CKadelExpStresContCcTimeRelCrv>(s.t.blk, 1, 2, &from, &to, 7, 0, 20, 0, 120));
  EXPECT_EQ(odd->ConvToWrk(), 1);
  ASSERT_EQ(odd->said.size(), 1u);
  EXPECT_EQ(odd->said[0][3], std::string(et::kProcNoIs) + "2");
  // Type 3 is a known procedure, unlike type 2 above, so it gets as far as looking for its range
  // and fails there with a message of its own.
  auto* none = new Heard<CKadelExpStresContCcTimeRelCrv>(s.t.blk, 2, 3, &near, &to, 7, 0, 20, 0, 120);
  s.t.blk->AddTail(none);  // no middle work block
  EXPECT_EQ(none->ConvToWrk(), 1);
  ASSERT_EQ(none->said.size(), 1u);
  EXPECT_EQ(none->said[0][1], et::kCcNearOffRangeFailed);
  EXPECT_EQ(none->said[0][2], "ConvToWrk => CreWrkContCcType3");
}

TEST(KadelExpStresContTime, ParameterTextsAndCopies) {
  Scene s;
  CKadelMeas pos(3, 2, 120);
  struct Row {
    CKadelExpEvnt* e;
    const char* line;
  };
  // A null position is written as 1/1/0, the start of the work. The constructors taking a DWORD
  // write a plain tick count where the others write a second position, so both forms need a row.
  const Row rows[] = {
      {new CKadelExpStresContCcTimeAbs(s.t.blk, 1, 1, &pos, 74, 127),
       "e1:CKadelExpStresContCcTimeAbs( 1, 3/2/120, 74, 127 )"},
      {new CKadelExpStresContCcTimeRelFix(s.t.blk, 2, 3, nullptr, 11, -20),
       "e2:CKadelExpStresContCcTimeRelFix( 3, 1/1/0, 11, -20 )"},
      {new CKadelExpStresContCcTimeRelAreaFix(s.t.blk, 3, 9, &pos, &pos, 7, 250, -3),
       "e3:CKadelExpStresContCcTimeRelAreaFix( 9, 3/2/120, 3/2/120, 7, 250, -3 "
       ")"},
      {new CKadelExpStresContCcTimeRelAreaFix(s.t.blk, 4, 1, &pos, DWORD{960}, 7, 100, 5),
       "e4:CKadelExpStresContCcTimeRelAreaFix( 1, 3/2/120, 960, 7, 100, 5 )"},
      {new CKadelExpStresContCcTimeRelCrv(s.t.blk, 5, 7, &pos, &pos, 11, -20, 30, -7, 60),
       "e5:CKadelExpStresContCcTimeRelCrv( 7, 3/2/120, 3/2/120, 11, -20, 30, "
       "-7, 60 )"},
      {new CKadelExpStresContCcTimeRelCrv(s.t.blk, 6, 0, nullptr, DWORD{480}, 1, 0, 127, 0, 1),
       "e6:CKadelExpStresContCcTimeRelCrv( 0, 1/1/0, 480, 1, 0, 127, 0, 1 )"},
  };
  for (const Row& row : rows) {
    s.t.Add(row.e);
    EXPECT_EQ(Line(row.e), row.line);
    // Copying must keep the choice between end position and length as well as the values, or the
    // third field would be written in the other form.
    EXPECT_EQ(CopiedLine(row.e, s.t.blk), row.line);
  }
}

}  // namespace
