// The arithmetic of the mixer's controls: the knob's pictures and its two ways of turning, the
// fader's thumb, the meter's levels, the arrow walks.
#include "plugins/partblend/ui/MixControls.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mc = mixcontrols;

namespace {

// Each entry is the lowest value of its picture, counted up from the minimum. In the 31-picture
// table the gaps are 5 or 4, and entry 15 is 64 with 65 right after it, so the middle picture
// belongs to the value 64 alone.
TEST(MixControls, TheKnobsPicturesBeginWhereTheirValuesDoAndTheMiddleOneAtTheCentre) {
  EXPECT_EQ(mc::BuildFrameTable(127, 0, 31),
            (std::vector<int>{0,  5,  10, 15, 19, 23, 27, 31, 35, 39,  43,  47,  51,  55,  59, 64,
                              65, 70, 75, 79, 83, 87, 91, 95, 99, 103, 107, 111, 115, 119, 123}));
  // Under three pictures there is no middle between two ends: they share the range evenly
  // (where the middle's index would divide by 0).
  const struct {
    int span, minimum, frames;
    std::vector<int> thresholds;
  } rows[] = {
      {127, 0, 0, {}},
      {127, 0, 1, {0}},
      {127, 0, 2, {0, 64}},
      {127, 0, 3, {0, 63, 126}},
      {100, 10, 4, {10, 60, 110, 160}},
      {127, 0, 5, {0, 32, 64, 65, 96}},
  };
  for (const auto& r : rows) EXPECT_EQ(mc::BuildFrameTable(r.span, r.minimum, r.frames), r.thresholds) << r.frames;
}

TEST(MixControls, EachValueShowsItsPictureTheTopOneForTheLargest) {
  const std::vector<int> t = mc::BuildFrameTable(127, 0, 31);
  const struct {
    // Pictures are numbered against the table: the last entry not above the value gives the index,
    // and the picture is 30 minus it. 63 falls under entry 14 (59) and shows 16, 64 under entry 15
    // and shows 15, 122 under entry 29 (119) and shows 1. Values outside 0 to 127 show the picture
    // of the nearer end.
    int value, picture;
  } rows[] = {{-5, 30}, {0, 30}, {4, 30}, {5, 29}, {63, 16}, {64, 15}, {65, 14},
              {122, 1}, {123, 0}, {127, 0}, {200, 0}};
  for (const auto& r : rows) EXPECT_EQ(mc::FrameForValue(t, r.value, 0, 127), r.picture) << r.value;
  EXPECT_EQ(mc::FrameForValue(mc::BuildFrameTable(127, 0, 1), 100, 0, 127), 0);
  // A table without entries still answers picture 0.
  EXPECT_EQ(mc::FrameForValue({}, 100, 0, 127), 0);
}

TEST(MixControls, AKnobTurnsByItsAngleOrDragsByThePixel) {
  // The centre, the point of the press and the value at the press. Mode 0 measures from the
  // centre; mode 1 adds the way from the press point to the value 50.
  const mc::KnobPress knob{CPoint(22, 19), CPoint(30, 30), 50};
  const struct {
    // In mode 0 the ends are decided by the drop below the centre over the distance from it. At
    // (0, 40) that is 21 over about 30.4, or 0.69, which still gives 2; at (0, 45) it is 26 over
    // about 34.1, or 0.76, past three quarters, so the side alone picks 0 or 127. Mode 1 clamps:
    // 230 pixels left of the press would be -180 and gives 0.
    int mode;
    CPoint at;
    int value;
  } rows[] = {
      {0, CPoint(22, 0), 64},     // straight above the centre: the middle
      {0, CPoint(22, 19), 0},     // on the centre itself
      {0, CPoint(2, 19), 27},     // level with it on the left: 64 - 64 / 1.75
      {0, CPoint(42, 19), 100},   // and on the right
      {0, CPoint(0, 40), 2},      // just above three quarters of the radius below
      {0, CPoint(0, 45), 0},      // and from there down: the ends
      {0, CPoint(44, 45), 127},
      {1, CPoint(40, 35), 55},    // 10 right and 5 down add 5
      {1, CPoint(30, 0), 80},
      {1, CPoint(-200, 30), 0},
      {1, CPoint(300, 30), 127},
  };
  for (const auto& r : rows)
    EXPECT_EQ(mc::KnobValueFromPoint(r.mode, knob, r.at, 0, 127), r.value)
        << "mode " << r.mode << " at " << r.at.x << "," << r.at.y;
}

TEST(MixControls, TheFadersThumbAndValueMirrorEachOther) {
  // The position counts down from the top, so the largest value stands at 0: 64 * 90 / 127 is 45
  // in whole numbers, and 90 - 45 leaves 45.
  EXPECT_EQ(mc::FaderThumbPosition(64, 90, 127), 45);
  EXPECT_EQ(mc::FaderThumbPosition(127, 90, 127), 0);
  EXPECT_EQ(mc::FaderThumbPosition(0, 90, 127), 90);
  EXPECT_EQ(mc::FaderThumbPosition(300, 90, 127), 0);
  EXPECT_EQ(mc::FaderThumbPosition(5, 90, 0), 0) << "a maximum of 0 divides by 1";
  const struct {
    int y, value;
  } rows[] = {{0, 127}, {15, 127}, {60, 64}, {105, 0}, {400, 0}};
  // The pointer holds the thumb by its middle, so half of its 31 rows, 15, comes off first. 60
  // becomes position 45, and the 45 rows left below it give 63.5, told as 64. Points above 15 or
  // below 105 clamp to the ends.
  for (const auto& r : rows) EXPECT_EQ(mc::FaderValueFromPoint(r.y, 31, 90, 127), r.value) << r.y;
  EXPECT_EQ(mc::FaderValueFromPoint(10, 31, 0, 127), 127) << "no travel";
}

TEST(MixControls, AMeterShowsVelocitiesInThirtyTwoLevels) {
  const struct {
    int velocity, level;
  } rows[] = {{0, 0}, {3, 0}, {4, 1}, {64, 16}, {126, 31}, {127, 32}, {255, 32}};
  for (const auto& r : rows) EXPECT_EQ(mc::MeterLevel(r.velocity), r.level) << r.velocity;
}

TEST(MixControls, ACanvasThatDoesNotFitScrollsByTenthsAndNeverPastItsEnd) {
  mc::ScrollAxis axis;
  mc::UpdateScrollAxis(&axis, 865, 866);
  EXPECT_FALSE(axis.enabled);
  EXPECT_EQ(axis.maximum, 1);
  // The canvas comes first, then the window: 865 - 465 leaves 400 to scroll, a page is a tenth of
  // that and a line a tenth of a page.
  mc::UpdateScrollAxis(&axis, 865, 465);
  EXPECT_TRUE(axis.enabled);
  EXPECT_EQ(axis.maximum, 400);
  EXPECT_EQ(axis.page, 40);
  EXPECT_EQ(axis.line, 4);
  const struct {
    // Codes 0 and 1 move by a line, 2 and 3 by a page, 4 and 5 go to the thumb, and 8 stays put.
    // Results are clamped to 0 and the maximum: a page of 40 from 380 would reach 420 and stops at
    // 400.
    UINT code;
    int thumb, from, to;
  } rows[] = {{0, 0, 0, 0},     {1, 0, 0, 4},      {3, 0, 380, 400}, {2, 0, 30, 0},
              {5, 250, 0, 250}, {4, 900, 0, 400},  {4, -3, 10, 0},   {8, 0, 17, 17}};
  for (const auto& r : rows) {
    axis.position = r.from;
    EXPECT_EQ(mc::ScrollPosition(axis, r.code, r.thumb), r.to) << "code " << r.code << " from " << r.from;
  }
  // Wider again: what would show past the canvas comes back.
  axis.position = 400;
  mc::UpdateScrollAxis(&axis, 865, 765);
  EXPECT_EQ(axis.position, 100);
  EXPECT_EQ(axis.page, 10);
  EXPECT_EQ(axis.line, 1) << "at least one pixel";
  mc::UpdateScrollAxis(&axis, 865, 900);
  EXPECT_EQ(axis.position, 0);
  EXPECT_EQ(mc::ScrollPosition(axis, 3, 0), 0) << "switched off";
}

TEST(MixControls, TheArrowWalksWrapAtBothEnds) {
  std::vector<int> rows, columns;
  // Both walks hold the same count, ten controls for each of 16 channels, in different orders: the
  // first takes one control through the channels before the next control, the second takes one
  // channel's ten controls before the next channel, hence 5353 after 5200.
  mc::BuildChannelTables(&rows, &columns);
  ASSERT_EQ(rows.size(), 160u);
  ASSERT_EQ(columns.size(), 160u);
  EXPECT_EQ(rows.front(), mc::kCtrl1);
  EXPECT_EQ(rows[16], mc::kCtrl1 + 16) << "then every channel's Ctrl2";
  EXPECT_EQ(rows.back(), mc::kProgram + 15);
  EXPECT_EQ((std::vector<int>(columns.begin(), columns.begin() + 11)),
            (std::vector<int>{5352, 5368, 5384, 5400, 5416, 5300, 5316, 5432, 5334, 5200, 5353}));
  const struct {
    UINT key;
    // Left and up step back, right and down step on, and another key keeps the index.
    int from, to;
  } steps[] = {{VK_LEFT, 0, 159}, {VK_UP, 0, 159}, {VK_RIGHT, 159, 0}, {VK_DOWN, 159, 0},
               {VK_RIGHT, 3, 4},  {VK_UP, 3, 2},   {VK_RETURN, 3, 3}};
  for (const auto& s : steps) EXPECT_EQ(mc::NextIndex(s.key, s.from, 160), s.to) << s.key << " from " << s.from;
  EXPECT_EQ(mc::NextIndex(VK_RIGHT, 0, 0), 0) << "an empty walk";
}

}  // namespace

namespace {

// One step of a button's life: 'p' press, 'r' release, 's' SetValue(arg), '+' Step(arg); the
// value after it and whether it was reported.
struct Op {
  char what;
  // The argument is read for 's' and '+' alone; value and reported are what the test expects after
  // the step.
  int arg, value;
  bool reported;
};

bool Apply(mc::BtnState& b, const Op& op) {
  switch (op.what) {
    case 'p': return b.Press();
    case 'r': return b.Release();
    // Apply supplies this false itself, so an 's' step checks the value alone.
    case 's': b.SetValue(op.arg); return false;
    // Every other letter lands here as a step, so a new kind of operation needs its own case
    // above.
    default: return b.Step(op.arg);
  }
}

TEST(MixControls, ButtonsChangeAndReportByTheirMode) {
  const struct {
    const char* name;
    mc::BtnState::Mode mode;
    // Reporting compares with the value last reported, not the one just replaced: after
    // SetValue(1) an empty step reports 1, though the value did not change, and a second empty
    // step is silent.
    std::vector<Op> ops;
  } rows[] = {
      {"momentary: 1 at the press, 0 at the release", mc::BtnState::kMomentary,
       {{'p', 0, 1, true}, {'r', 0, 0, true}, {'p', 0, 1, true}, {'r', 0, 0, true}}},
      {"latch: set by a click, cleared only from outside", mc::BtnState::kLatch,
       {{'p', 0, 0, false}, {'r', 0, 1, true}, {'p', 0, 1, false}, {'r', 0, 1, false}, {'s', 0, 0, false}}},
      {"toggle: a double-click is a second press", mc::BtnState::kToggle,
       {{'p', 0, 0, false}, {'r', 0, 1, true}, {'p', 0, 1, false}, {'r', 0, 0, true}}},
      {"a release without a press does nothing", mc::BtnState::kToggle, {{'r', 0, 0, false}, {'r', 0, 0, false}}},
      {"a value from outside is not reported; a step clamps it and is", mc::BtnState::kToggle,
       {{'s', 5, 5, false}, {'+', 0, 1, true}, {'+', 0, 1, false}, {'+', 1, 1, false}, {'+', -3, 0, true}}},
      {"the same value is never reported twice in a row", mc::BtnState::kToggle,
       {{'s', 1, 1, false}, {'+', 0, 1, true}, {'+', 0, 1, false}, {'p', 0, 1, false}, {'r', 0, 0, true}}},
  };
  for (const auto& row : rows) {
    // A new button for each row, as its value, press and last report carry over from step to step.
    mc::BtnState b(row.mode);
    for (size_t i = 0; i < row.ops.size(); ++i) {
      const Op& op = row.ops[i];
      const bool reported = Apply(b, op);
      EXPECT_EQ(b.Value(), op.value) << row.name << ", step " << i;
      EXPECT_EQ(reported, op.reported) << row.name << ", step " << i;
    }
  }
}

TEST(MixControls, AButtonShowsItsPressedPictureWhileHeldThenItsValuesPicture) {
  using P = mc::BtnState::Picture;
  const struct {
    // A held button shows its pressed picture even when disabled. A missing pressed or disabled
    // picture falls back to the value's own, where 1 alone counts as on: 5 shows the normal one.
    int value;
    bool pressed, enabled, hasPressed, hasDisabled;
    P shown;
  } rows[] = {
      {0, false, true, true, true, P::kNormal},    {1, false, true, true, true, P::kOn},
      {5, false, true, true, true, P::kNormal},    {0, true, true, true, true, P::kPressed},
      {1, true, true, false, false, P::kOn},       {1, false, false, true, true, P::kDisabled},
      {1, false, false, true, false, P::kOn},      {0, true, false, true, true, P::kPressed},
  };
  for (const auto& r : rows) {
    // A toggle keeps its value at the press and changes it at the release, so the row's value
    // still stands while the button is held; a momentary one would turn to 1.
    mc::BtnState b(mc::BtnState::kToggle);
    b.SetValue(r.value);
    if (r.pressed) b.Press();
    EXPECT_EQ(b.Shown(r.enabled, r.hasPressed, r.hasDisabled), r.shown)
        << r.value << " pressed " << r.pressed << " enabled " << r.enabled;
  }
}

}  // namespace
