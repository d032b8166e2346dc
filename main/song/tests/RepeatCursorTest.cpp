/*
 * Builds small songs with repeat marks in the conductor track and checks the list of jumps that
 * RepeatCursor makes from them. PlayList does this for a table of cases: it builds a document,
 * builds the cursor at a tick and takes records until none is left or a stop is reached. The later
 * tests drive the cursor directly, where Build must come first, Query looks without moving, and
 * Take and Next move on.
 */
#include <gtest/gtest.h>

#include "main/files/tests/SongBuilder.h"
#include "main/song/RepeatCursor.h"

using namespace songtest;

namespace {

constexpr int kBar = 3840;  // 4/4
// Bars count from 1: Bar(1) is tick 0 and Bar(5) is 15360.
int Bar(int n) { return (n - 1) * kBar; }

Ev Mark(int tick, BYTE type, BYTE count = 0) { return Meta(tick, {0x7F, 0x43, 0x00, 0x02, type, 0, count, 0}); }

// An expected or taken jump; kind is the type number of the mark that caused it.
struct Rec {
  DWORD kind;
  int from, to;
  bool operator==(const Rec& o) const { return kind == o.kind && from == o.from && to == o.to; }
};
std::ostream& operator<<(std::ostream& os, const Rec& r) { return os << "{" << r.kind << "," << r.from << "," << r.to << "}"; }

std::vector<Rec> PlayList(std::vector<Ev> marks, int firstNote = 0, int tick = 0) {
  CBrevanoDoc doc;
  EXPECT_TRUE(Build(doc, {Conductor(marks), Track(0, {Block(0, Bar(30), {Note(firstNote, 0, 60, 100, 10)})})}));
  RepeatCursor cursor;
  EXPECT_EQ(cursor.Build(tick, &doc), 1);
  std::vector<Rec> out;
  int from, to, r;
  while ((r = cursor.Take(&from, &to)) != 0) {
    out.push_back({0, from, to});
    // A stop stays current and would be handed out again without end, so the loop has to leave
    // here.
    if (r == 2) break;
  }
  // Kinds as the list holds them, from the records taken.
  const auto& list = cursor.PlayList();
  // Take does not tell the kind. The list may begin with records before the starting tick that
  // were never handed out, so the two are lined up from the back: with 5 in the list and 3 taken,
  // out[0] matches list[2].
  for (size_t i = 0; i < out.size(); ++i) out[i].kind = list[list.size() - out.size() + i].kind;
  return out;
}

}  // namespace

TEST(RepeatCursor, PlayListsOfTheMarks) {
  struct Case {
    const char* name;
    std::vector<Ev> marks;
    int firstNote;
    std::vector<Rec> want;
  };
  // A repeat's count is the number of extra jumps: 0 gives one and 2 gives three. A mark inside a
  // measure goes to the nearest bar line: 1920 ticks into bar 5 counts as bar 6, 1919 as bar 5.
  const std::vector<Case> cases = {
      {"repeat once", {Mark(Bar(2), 0, 0), Mark(Bar(5), 1)}, 0, {{1, Bar(5), Bar(2)}}},
      {"repeat three times", {Mark(Bar(2), 0, 2), Mark(Bar(5), 1)}, 0,
       {{1, Bar(5), Bar(2)}, {1, Bar(5), Bar(2)}, {1, Bar(5), Bar(2)}}},
      {"end without start goes to the first event's measure", {Mark(Bar(5), 1)}, Bar(2) + 100, {{1, Bar(5), Bar(2)}}},
      {"two endings", {Mark(Bar(1), 0), Mark(Bar(3), 15, 1), Mark(Bar(4), 1), Mark(Bar(4), 15, 2)}, 0,
       {{15, Bar(4), Bar(1)}, {15, Bar(3), Bar(4)}}},
      {"single ending", {Mark(Bar(1), 0), Mark(Bar(3), 15, 1), Mark(Bar(4), 1)}, 0, {}},
      {"fine after D.C", {Mark(Bar(8), 7), Mark(Bar(20), 5)}, 0, {{5, Bar(20), 0}, {7, Bar(8), Bar(8)}}},
      {"fine without D.C", {Mark(Bar(8), 7)}, 0, {}},
      {"dal segno without segno", {Mark(Bar(8), 3)}, 0, {}},
      {"dal segno to coda", {Mark(Bar(2), 4), Mark(Bar(4), 8), Mark(Bar(6), 3), Mark(Bar(9), 9)}, 0,
       {{3, Bar(6), Bar(2)}, {8, Bar(4), Bar(9)}}},
      {"mid-measure rounds up from half", {Mark(Bar(2), 0), Mark(Bar(5) + kBar / 2, 1)}, 0, {{1, Bar(6), Bar(2)}}},
      {"mid-measure rounds down below half", {Mark(Bar(2), 0), Mark(Bar(5) + kBar / 2 - 1, 1)}, 0, {{1, Bar(5), Bar(2)}}},
      {"bis repeats two measures", {Mark(Bar(3), 12, 1)}, 0, {{12, Bar(5), Bar(3)}}},
      {"quater", {Mark(Bar(3), 14, 0)}, 0, {{14, Bar(4), Bar(3)}, {14, Bar(4), Bar(3)}, {14, Bar(4), Bar(3)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlayList(c.marks, c.firstNote), c.want);
  }
}

TEST(RepeatCursor, PositionSkipsEarlierJumpsAndQueryDoesNotMove) {
  CBrevanoDoc doc;
  ASSERT_TRUE(Build(doc, {Conductor({Mark(Bar(1), 0, 1), Mark(Bar(3), 1), Mark(Bar(5), 0), Mark(Bar(7), 1)}),
                          Track(0, {Block(0, Bar(10), {Note(0, 0, 60, 100, 10)})})}));
  RepeatCursor cursor;
  // One tick past bar 3, so both jumps of the first repeat lie behind and the record at bar 7 is
  // current.
  ASSERT_EQ(cursor.Build(Bar(3) + 1, &doc), 1);
  PlayRecord r;
  // The range includes its start but not its end.
  EXPECT_EQ(cursor.Query(0, Bar(7), &r), 0);  // the next record is at bar 7
  EXPECT_EQ(cursor.Query(Bar(7), Bar(8), &r), 1);
  EXPECT_EQ(r.from, Bar(7));
  EXPECT_EQ(r.to, Bar(5));
  EXPECT_EQ(cursor.Query(Bar(7), Bar(8), &r), 1);
  EXPECT_EQ(cursor.Next(), 0);
  EXPECT_EQ(cursor.Query(0, 0x7FFFFFFF, &r), 0);
  int from, to;
  EXPECT_EQ(cursor.Take(&from, &to), 0);
}

TEST(RepeatCursor, StopIsNotPassedAndFailedBuildsAnswerNothing) {
  CBrevanoDoc doc;
  ASSERT_TRUE(Build(doc, {Conductor({Mark(Bar(2), 6), Mark(Bar(4), 5)}), Track(0, {Block(0, Bar(10), {})})}));
  RepeatCursor cursor;
  ASSERT_EQ(cursor.Build(0, &doc), 1);
  int from, to;
  // The jump at bar 4 goes back to the beginning; on that second pass the mark at bar 2 becomes
  // the stop.
  EXPECT_EQ(cursor.Take(&from, &to), 1);
  EXPECT_EQ(cursor.Take(&from, &to), 2);
  EXPECT_EQ(from, Bar(2));
  EXPECT_EQ(cursor.Take(&from, &to), 2);  // a stop stays current

  RepeatCursor none;
  EXPECT_EQ(none.Build(0, nullptr), 0);
  PlayRecord r;
  EXPECT_EQ(none.Query(0, 0x7FFFFFFF, &r), 0);
  CBrevanoDoc empty;
  ASSERT_TRUE(Build(empty, {Track(0, {})}));  // a conductor without blocks
  EXPECT_EQ(none.Build(0, &empty), 0);
  EXPECT_TRUE(none.PlayList().empty());
}
