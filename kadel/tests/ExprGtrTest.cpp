// Guitar bends and slides: a run of notes turned into one note bent to the others' pitches,
// the absorbed notes deleted in the second pass, and what the kinds refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpGtr.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/tests/ExprFixture.h"
#include "kadel/work/KadelWrkUtil.h"

using namespace kadeltest;
namespace et = zep::kadel::exptext;

namespace {

// A line of notes of 400 ticks at 0 and 480 with the keys and velocities given, and (`later`) a
// later note at 1920.
struct Line3 {
  ExpTree t;
  std::vector<CKadelWrkEvnt*> notes;
  std::unique_ptr<CKadelEvntList> list;
  Line3(BYTE first, BYTE second, BYTE range = 0, bool later = true) {
    notes.push_back(t.w.Note(0, first, 70, 400));
    notes.push_back(t.w.Note(480, second, 90, 400));
    if (later) t.w.Note(1920, 64, 80, 400);
    // After the notes: the toolkit numbers its events after the fixture's.
    if (range) CKadelWrkUtil::CrePackedTime(&t.w.wrk, t.w.blk, 0, 0x20, 0, 0, range);
    list = ExpTree::List({notes[0], notes[1]});
  }
  int Highest() const {
    int most = -9999;
    for (auto [time, value] : Bends(t.w.blk)) most = std::max(most, value);
    return most;
  }
  int Notes() const {
    int n = 0;
    for (POSITION p = t.w.blk->GetHeadPos(); p;)
      if (t.w.blk->GetNext(p)->GetStatus() == 0x90) ++n;
    return n;
  }
};

using Make = std::function<CKadelExpPitchGtr*(CKadelExpBlk*, CKadelEvntList*, BYTE type, WORD devide)>;
const Make kBend = [](CKadelExpBlk* b, CKadelEvntList* l, BYTE type, WORD devide) -> CKadelExpPitchGtr* {
  return new Heard<CKadelExpPitchGtrBend>(b, 1, l, type, 0, 120, 0, 0, devide);
};
const Make kSlide = [](CKadelExpBlk* b, CKadelEvntList* l, BYTE type, WORD devide) -> CKadelExpPitchGtr* {
  return new Heard<CKadelExpPitchGtrSlide>(b, 1, l, type, 0, 120, 0, 0, devide);
};

TEST(KadelExpGtr, BendsToTheNextPitchAndKeepsOneNote) {
  struct Row {
    const char* what;
    Make make;
    BYTE range;
    int highest;
    // Where the level in force before comes back: at the next note, or without one where the
    // joined note ends.
    int64_t back = 1920;
  };
  const Row rows[] = {
      {"bend, range 2, clamped", kBend, 0, 8191},
      {"bend, range 12", kBend, 12, 1366},
      {"slide, range 2", kSlide, 0, 8191},
      {"bend, no later note", kBend, 12, 1366, 880},
      {"slide, no later note", kSlide, 0, 8191, 880},
  };
  for (const Row& row : rows) {
    Line3 r(60, 62, row.range, row.back == 1920);
    CKadelExpPitchGtr* e = r.t.Add(row.make(r.t.blk, r.list.get(), 0, 10));
    ASSERT_EQ(e->ConvToWrkCombine(), 0) << row.what;
    EXPECT_EQ(r.Highest(), row.highest) << row.what;
    EXPECT_EQ(r.notes[0]->GetGateTime(), 880) << row.what;
    const auto bends = Bends(r.t.w.blk);
    ASSERT_FALSE(bends.empty()) << row.what;
    EXPECT_EQ(bends.back(), (std::pair<int64_t, int>{row.back, 0})) << row.what;
    // The pair is one note now: a second run finds nothing to join.
    CKadelExpPitchGtr* again = r.t.Add(row.make(r.t.blk, r.list.get(), 0, 10));
    EXPECT_EQ(again->ConvToWrkCombine(), 0) << row.what;
    EXPECT_EQ(Bends(r.t.w.blk), bends) << row.what;
    ASSERT_EQ(e->ConvToWrk2(), 0) << row.what;
    EXPECT_EQ(r.Notes(), row.back == 1920 ? 2 : 1) << row.what;
    EXPECT_FALSE(r.t.w.wrk.IsEvntPos(r.notes[1])) << row.what;
  }
}

TEST(KadelExpGtr, KeepingTheLastNote) {
  struct Row {
    BYTE type;
    int velocity;
  };
  const Row rows[] = {{1, 70}, {3, 90}};  // bit 1 clear: the first note's velocity
  for (const Row& row : rows) {
    Line3 r(60, 62);
    CKadelExpPitchGtr* e = r.t.Add(kBend(r.t.blk, r.list.get(), row.type, 10));
    ASSERT_EQ(e->ConvToWrkCombine(), 0);
    ASSERT_EQ(e->ConvToWrk2(), 0);
    EXPECT_FALSE(r.t.w.wrk.IsEvntPos(r.notes[0]));
    EXPECT_EQ(r.notes[1]->GetTime(), 0);
    EXPECT_EQ(r.notes[1]->GetGateTime(), 880);
    EXPECT_EQ(r.notes[1]->GetPost2(), row.velocity);
    EXPECT_FALSE(Bends(r.t.w.blk).empty());
  }
}

TEST(KadelExpGtr, Refusals) {
  {
    Line3 r(60, 62);
    auto one = ExpTree::List({r.notes[0]});
    auto* e = static_cast<Heard<CKadelExpPitchGtrBend>*>(r.t.Add(kBend(r.t.blk, one.get(), 0, 10)));
    EXPECT_EQ(e->ConvToWrkCombine(), 1);
    ASSERT_EQ(e->said.size(), 1u);
    EXPECT_EQ(e->said[0][1], et::kNotInOneBlk);
    EXPECT_EQ(e->said[0][2], "ConvToWrkCombine => IsSameWrkBlkType0");
  }
  {
    Line3 r(60, 62);
    CKadelWrkBlk* other = r.t.w.trk->NewBlk();
    auto* elsewhere = r.t.w.Note(960, 64, 80, 400, other);
    auto two = ExpTree::List({r.notes[0], elsewhere});
    auto* e = r.t.Add(kSlide(r.t.blk, two.get(), 0, 10));
    EXPECT_EQ(e->ConvToWrkCombine(), 1);
    e->SetError(1);
    EXPECT_EQ(e->ConvToWrk2(), 0);  // nothing deleted after a failed combine
    EXPECT_TRUE(Bends(r.t.w.blk).empty());
    EXPECT_EQ(r.Notes(), 3);
  }
  Line3 r(60, 62);
  auto* e = static_cast<Heard<CKadelExpPitchGtrBend>*>(r.t.Add(kBend(r.t.blk, r.list.get(), 0, 0)));
  EXPECT_EQ(e->ConvToWrkCombine(), 1);  // a step of 0 is refused
  ASSERT_EQ(e->said.size(), 1u);
  EXPECT_EQ(e->said[0][3], "Devide = 0");
  EXPECT_TRUE(Bends(r.t.w.blk).empty());

  const std::string events =
      "2{:w" + std::to_string(r.notes[0]->GetEvntNo()) + ",:w" + std::to_string(r.notes[1]->GetEvntNo()) + "}";
  auto* bend = r.t.Add(new CKadelExpPitchGtrBend(r.t.blk, 2, r.list.get(), 3, -30, 90, 5, -5, 15));
  EXPECT_EQ(Line(bend), "e2:CKadelExpPitchGtrBend( " + events + ", 3, -30, 90, 5, -5, 15 )");
  EXPECT_EQ(CopiedLine(bend, r.t.blk), Line(bend));
}

}  // namespace
