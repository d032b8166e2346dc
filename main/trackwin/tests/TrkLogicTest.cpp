// The track window's arithmetic and row tree: zoom steps and limits, strip margins, row
// geometry with folders, and the view's stream with damaged copies.
#include <gtest/gtest.h>

#include <vector>

#include "main/trackwin/TrackViewStream.h"
#include "main/trackwin/TrkGeometry.h"
#include "main/trackwin/TrkRows.h"

using namespace zep::trackwin;

namespace {
// Handles are told apart by value alone. P(0) would be null, which the tests use for "no track",
// so numbers start at 1.
POSITION P(int n) { return reinterpret_cast<POSITION>(static_cast<uintptr_t>(n * 16)); }
}  // namespace

// Above 96 a step halves or doubles, so 97 down gives 48 with the remainder dropped. From 96 down
// the steps are fixed, so 96 gives 80. A zoom already over the maximum halves from its own value
// (600 to 300), but a step up lands on the maximum.
TEST(TrkZoom, HorizontalStepsUpAndDownAndTheirButtons) {
  struct Row {
    int zoom, maximum;
    bool larger;
    // b102 is checked against the larger button and b103 against the smaller: 1 enables, 0
    // disables, -1 means no change. A step down that moves sets larger to 1, while a step up sets
    // smaller to 1 only when it leaves zoom 1. A step refused at a limit still gives 0 for that
    // limit's button.
    int expect, b102, b103;
  } rows[] = {
      {96, 4096, true, 192, -1, -1},   {192, 4096, false, 96, 1, -1}, {97, 4096, false, 48, 1, -1},
      {96, 4096, false, 80, 1, -1},    {4, 4096, true, 6, -1, -1},    {12, 4096, true, 16, -1, -1},
      {32, 4096, true, 48, -1, -1},    {1, 4096, true, 2, -1, 1},     {2, 4096, false, 1, 1, 0},
      {1, 4096, false, 1, -1, 0},      {512, 512, true, 512, 0, -1},  {384, 512, true, 512, 0, -1},
      {600, 512, true, 512, 0, -1},    {600, 512, false, 300, 1, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.zoom << (r.larger ? " up" : " down"));
    ZoomButtons b;
    EXPECT_EQ(StepHorizontalZoom(r.zoom, r.maximum, r.larger, &b), r.expect);
    EXPECT_EQ(b.larger, r.b102);
    EXPECT_EQ(b.smaller, r.b103);
  }
}

// Steps are 1 up to 4, 2 up to 12, 4 up to 32, 16 up to 96, then doubling. The way down starts at
// 384 because halving from there meets 96 exactly. The button argument may be null.
TEST(TrkZoom, TheSequenceUpFromOneAndBackDownIsTheSame) {
  const std::vector<int> expect = {1, 2, 3, 4, 6, 8, 10, 12, 16, 20, 24, 28, 32, 48, 64, 80, 96, 192, 384};
  std::vector<int> up{1};
  while (up.size() < expect.size()) up.push_back(StepHorizontalZoom(up.back(), 65534, true, nullptr));
  EXPECT_EQ(up, expect);
  std::vector<int> down{384};
  while (down.size() < expect.size()) down.push_back(StepHorizontalZoom(down.back(), 65534, false, nullptr));
  EXPECT_EQ(std::vector<int>(down.rbegin(), down.rend()), expect);
}

// The middling results fit one and a half times end over width: 1536000 / 800 is 1920, giving
// 2880. Below that the result stays at 512, above it stops at 65534, and width 0 gives the upper
// limit too.
TEST(TrkZoom, MaximumFollowsTheSongLengthAndTheWidth) {
  struct Row {
    int end, width, expect;
  } rows[] = {{0, 800, 512}, {1000, 800, 512}, {3840 * 400, 800, 2880},
              {2000000000, 10, 65534}, {3840 * 400, 0, 65534}, {3840 * 1000, 1000, 5760}};
  for (const Row& r : rows) EXPECT_EQ(HorizontalZoomMaximum(r.end, r.width), r.expect) << r.end << " " << r.width;
}

// Unlike the horizontal steps, a step refused at 1 or 25 leaves both buttons at -1. They change
// only when a step arrives at a limit or leaves it.
TEST(TrkZoom, VerticalStepsStayWithinOneAndTwentyFive) {
  struct Row {
    int zoom;
    bool larger;
    int expect, b104, b105;
  } rows[] = {{25, true, 25, -1, -1}, {24, true, 25, 0, -1}, {1, true, 2, -1, 1},
              {1, false, 1, -1, -1},  {2, false, 1, -1, 0},  {25, false, 24, 1, -1}, {8, false, 7, -1, -1}};
  for (const Row& r : rows) {
    ZoomButtons b;
    EXPECT_EQ(StepVerticalZoom(r.zoom, r.larger, &b), r.expect) << r.zoom;
    EXPECT_EQ(b.larger, r.b104) << r.zoom;
    EXPECT_EQ(b.smaller, r.b105) << r.zoom;
  }
}

TEST(TrkZoom, MarginsAndScrollPositions) {
  EXPECT_EQ(RowMargin(30), 2);
  EXPECT_EQ(RowMargin(60), 3);
  EXPECT_EQ(RowMargin(10), 2);
  EXPECT_EQ(ScrollPositionOf(0), 0);
  EXPECT_EQ(ScrollPositionOf(20), 1);  // a line right and back gives the same position
  EXPECT_EQ(ScrollPositionOf(21), 2);
}

// Tracks 1..6: 1 plain, 2 and 4 in folder 5, 3 in folder 7, 5 and 6 plain.
class TrkRowTreeTest : public ::testing::Test {
 protected:
  // Each pair is a track and its folder number, 0 for none. With no saved heights, zoom 2 gives
  // new rows a height of 20.
  void Build(std::vector<int> saved = {}, int zoom = 2) {
    tree.Rebuild({{P(1), 0}, {P(2), 5}, {P(3), 7}, {P(4), 5}, {P(5), 0}, {P(6), 0}}, saved, zoom);
  }
  // The index counts top-level rows only, and a plain track's row gives null.
  CTrkFolder* Folder(int index) { return dynamic_cast<CTrkFolder*>(tree.Rows().GetAt(index)); }
  CTrkRowTree tree;
};

TEST_F(TrkRowTreeTest, FoldersStandWhereTheirFirstTrackStands) {
  Build();
  ASSERT_EQ(tree.Rows().GetCount(), 5);
  CTrkFolder* five = Folder(1);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->GetFolderNumber(), 5);
  EXPECT_EQ(five->Children().GetCount(), 2);
  EXPECT_EQ(five->FindByTrack(P(4))->GetTrack(), P(4));
  EXPECT_EQ(five->FindByTrack(nullptr), nullptr);
  EXPECT_FALSE(five->IsOpen());
  // FALSE respects the closed state and finds no child; TRUE reaches the children of a closed
  // folder as well.
  EXPECT_EQ(five->GetHeadChild(FALSE), nullptr);
  POSITION p = five->GetHeadChild(TRUE);
  ASSERT_NE(p, nullptr);
  // The call returns the child at p and moves p on, so p is null after the last one.
  EXPECT_EQ(five->GetNextChild(p, TRUE)->GetTrack(), P(2));
  EXPECT_EQ(five->GetNextChild(p, TRUE)->GetTrack(), P(4));
  EXPECT_EQ(p, nullptr);
  CTrkObj plain(P(9), 0, 4);
  EXPECT_EQ(plain.GetHeight(), 10);
  EXPECT_EQ(plain.GetHeadChild(TRUE), nullptr);
  EXPECT_EQ(plain.FindByTrack(nullptr), nullptr);
  // Folders 5 and 7 are taken, yet the new number is 1, not one past the highest.
  EXPECT_EQ(tree.NewFolderNumber(), 1);
}

TEST_F(TrkRowTreeTest, GeometryOverClosedAndOpenFolders) {
  Build();  // every row 20 high: rows 1, [5], [7], 5, 6
  struct Row {
    int y;
    int row;
    POSITION track;
    // Numbers count tracks inside closed folders too, so the row after both folders is 5. A
    // folder's own row gives -1.
    int number;
  } closed[] = {{0, 0, P(1), 1}, {25, 1, nullptr, -1}, {45, 2, nullptr, -1}, {65, 3, P(5), 5}, {99, 4, P(6), 6},
                {100, -1, nullptr, -1}};
  for (const Row& r : closed) {
    EXPECT_EQ(tree.RowAtY(r.y, false), r.row) << r.y;
    EXPECT_EQ(tree.TrackAtY(r.y), r.track) << r.y;
    EXPECT_EQ(tree.TrackNumberAtY(r.y, false), r.number) << r.y;
  }
  EXPECT_EQ(tree.RowAtY(500, true), 4);
  // With true, a folder's row answers with the number of its first track.
  EXPECT_EQ(tree.TrackNumberAtY(25, true), 2);
  EXPECT_EQ(tree.TrackRowSpan(P(4)).top, 20);  // inside the closed folder: the folder's row
  EXPECT_EQ(tree.TrackNumberSpan(3).top, -1);  // track 3 is hidden
  EXPECT_EQ(tree.TrackNumberSpan(99).top, 80);
  EXPECT_EQ(tree.RowSpan(-1).top, -1);
  // Opening adds two rows of 20 below the folder: 1, [5], 2, 4, [7], 5, 6. Track 5 moves to row 5
  // and the total grows from 100 to 140.
  Folder(1)->ToggleOpen();
  EXPECT_EQ(tree.RowAtY(45, false), 2);
  EXPECT_EQ(tree.TrackAtY(45), P(2));
  EXPECT_EQ(tree.TrackAtY(65), P(4));
  EXPECT_EQ(tree.TrackRowSpan(P(4)).top, 60);
  EXPECT_EQ(tree.RowOfTrack(P(5)), 5);
  EXPECT_EQ(tree.TotalVisibleHeight(), 140);
  EXPECT_EQ(tree.TrackNumberSpan(3).top, 60);  // the third track of the tree is track 4
}

TEST_F(TrkRowTreeTest, HeightsAndOpenStateAcrossRebuilds) {
  Build({11, 12, 13, 14, 15, 16});
  // Saved heights go in by track order but come back in tree order, where track 4 stands in folder
  // 5 ahead of track 3. Folder heights are not in the list.
  EXPECT_EQ(tree.TrackRowHeights(), (std::vector<int>{11, 12, 14, 13, 15, 16}));
  Folder(1)->ToggleOpen();
  Folder(1)->SetHeight(33);
  // A rebuild without saved heights must keep each track's height and each folder's height and
  // open state.
  Build();
  EXPECT_TRUE(Folder(1)->IsOpen());
  EXPECT_EQ(Folder(1)->GetHeight(), 33);
  EXPECT_FALSE(Folder(2)->IsOpen());
  EXPECT_EQ(Folder(2)->GetHeight(), 20);
  EXPECT_EQ(tree.TrackRowHeights(), (std::vector<int>{11, 12, 14, 13, 15, 16}));
  tree.ZoomRows(8, 1);
  EXPECT_EQ(tree.TrackRowHeights(), (std::vector<int>(6, 10)));
}

TEST(TrkRowTreeEmpty, OnlyTheConductorTrackGivesNoRows) {
  CTrkRowTree tree;
  tree.Rebuild({}, {}, 8);
  EXPECT_EQ(tree.RowObjectAtY(0), nullptr);
  EXPECT_EQ(tree.RowAtY(0, true), -1);
  EXPECT_EQ(tree.TrackNumberAtY(0, true), -1);
  // In an empty tree a span by number starts at 0, but a span by track handle gives -1.
  EXPECT_EQ(tree.TrackNumberSpan(1).top, 0);
  EXPECT_EQ(tree.TrackRowSpan(P(1)).top, -1);
  EXPECT_EQ(tree.NewFolderNumber(), 1);
}

TEST(TrackViewStream, RoundTripAndTheLongCount) {
  TrackViewParams p;
  p.currentTrack = 2;
  p.zoom = 12;
  p.heights = {20, 30, 45};
  const auto bytes = WriteTrackViewParams(p);
  EXPECT_EQ(bytes.size(), 4u + 4 + 1 + 2 + 12);
  TrackViewParams back;
  ASSERT_TRUE(ReadTrackViewParams(bytes.data(), bytes.size(), 4, &back));
  EXPECT_EQ(back.currentTrack, 2);
  EXPECT_EQ(back.zoom, 12);
  EXPECT_EQ(back.heights, p.heights);
  // This count is one too many for the two-byte field, so 0xFFFF stands there and the real count
  // has to be carried separately.
  p.heights.assign(0x10000, 10);
  const auto big = WriteTrackViewParams(p);
  EXPECT_EQ(big[9], 0xFF);
  EXPECT_EQ(big[10], 0xFF);
  ASSERT_TRUE(ReadTrackViewParams(big.data(), big.size(), 4, &back));
  EXPECT_EQ(back.heights.size(), 0x10000u);
}

TEST(TrackViewStream, DamagedStreamsAreRefusedOrBounded) {
  TrackViewParams good;
  good.currentTrack = 1;
  good.zoom = 8;
  good.heights = {40, 40};
  const auto bytes = WriteTrackViewParams(good);
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ok;
    int current, zoom;
    std::vector<int> heights;
  };
  // Each call damages one byte of a fresh copy. The index is at bytes 4 to 7, low byte first, so
  // 0x80 at 7 makes it negative. Zoom is at 8, the count starts at 9 and the heights at 11.
  auto with = [&](size_t at, uint8_t v) {
    auto b = bytes;
    b[at] = v;
    return b;
  };
  std::vector<Row> rows = {
      {"empty", {}, false, 0, 0, {}},
      {"cut in a height", std::vector<uint8_t>(bytes.begin(), bytes.end() - 2), false, 0, 0, {}},
      {"count beyond the data", with(9, 200), false, 0, 0, {}},
      {"count below the data", with(9, 1), false, 0, 0, {}},
      {"zoom 0", with(8, 0), true, 1, 8, {40, 40}},
      {"zoom 30", with(8, 30), true, 1, 25, {40, 40}},
      {"height 3", with(11, 3), true, 1, 8, {10, 40}},
      {"index past the tracks", with(4, 9), true, -1, 8, {40, 40}},
      {"negative index", with(7, 0x80), true, -1, 8, {40, 40}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TrackViewParams out;
    // 99 is outside the zoom range, so finding it afterwards shows that a refused read left the
    // output alone.
    out.zoom = 99;
    EXPECT_EQ(ReadTrackViewParams(r.bytes.data(), r.bytes.size(), 3, &out), r.ok);
    if (!r.ok) {
      EXPECT_EQ(out.zoom, 99);
      continue;
    }
    EXPECT_EQ(out.currentTrack, r.current);
    EXPECT_EQ(out.zoom, r.zoom);
    EXPECT_EQ(out.heights, r.heights);
  }
}

TEST(TrkMeter, LevelsValuesAndSegments) {
  struct Audio {
    double level;
    int shown, segments;
  } audio[] = {{1.0, 127, 9}, {0.000178, 8, 0}, {0.0, 0, 0}, {0.1, 80, 5}, {0.5, 120, 8}, {0.01, 40, 2}};
  for (const Audio& a : audio) {
    EXPECT_EQ(AudioMeterValue(a.level), a.shown) << a.level;
    // Segments are taken from the expected value, so an error in the level conversion does not
    // spread here. The counts fit a division by 14, rounded down: 120 gives 8.
    const MeterSegments s = MeterSegmentsOf(a.shown);
    EXPECT_EQ(s.green + s.orange + s.red, a.segments) << a.level;
  }
  const MeterSegments nine = MeterSegmentsOf(127);
  EXPECT_EQ(nine.green, 4);
  EXPECT_EQ(nine.orange, 4);
  EXPECT_EQ(nine.red, 1);
  // A MIDI track falling silent after 100 falls by 32 a refresh.
  int entry = -1;
  // entry carries the state between calls, so their order matters; -1 means nothing has been shown
  // yet.
  EXPECT_EQ(MidiMeterStep(&entry, 100), 100);
  std::vector<int> shown;
  for (int i = 0; i < 4; ++i) shown.push_back(MidiMeterStep(&entry, 0));
  EXPECT_EQ(shown, (std::vector<int>{68, 36, 4, 0}));
  // A held level decays too; a new one shows at once.
  entry = -1;
  MidiMeterStep(&entry, 90);
  EXPECT_EQ(MidiMeterStep(&entry, 90), 58);
  // 40 differs from the last input, 90, so it shows at once although the meter stood at 58. Only
  // silence or a repeated level decays.
  EXPECT_EQ(MidiMeterStep(&entry, 40), 40);
}
