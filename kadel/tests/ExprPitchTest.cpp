// Pitch-bend curves: the stretch each kind chooses, the flags it hands the toolkit's curve and
// the bend put back after it, each checked against the same toolkit calls made directly on a
// twin of the fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpPitch.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/tests/ExprFixture.h"
#include "kadel/work/KadelWrkCrvUtil.h"
#include "kadel/work/KadelWrkUtil.h"

using namespace kadeltest;
namespace et = zep::kadel::exptext;

namespace {

// Four beats of 480; notes at 50 (gate 300) and 2400; a bend of 1000 at 0 and of -500 at 600.
struct Scene {
  ExpTree t;
  CKadelWrkEvnt* note;
  // Holds just `note`, the target given to the per-note kinds; the note at 2400 counts only as the
  // next one a search can find.
  std::unique_ptr<CKadelEvntList> list;
  // A measure is 1920 ticks here, so 2/1/0 is tick 1920. The two bends decide what is put back
  // later: 1000 is in force until 600 and -500 from there on, so a level restored at 290 or 350 is
  // 1000, and one restored at 1920 or 2400 is -500.
  explicit Scene(int64_t noteAt = 50, bool later = true) {
    t.w.Beat(1, 4, 4);
    note = t.w.Note(noteAt, 60, 80, 300);
    if (later) t.w.Note(2400, 62, 80, 300);
    t.w.Bend(0, 1000);
    t.w.Bend(600, -500);
    list = ExpTree::List({note});
  }
  CKadelWrk* W() { return &t.w.wrk; }
  CKadelWrkBlk* B() { return t.w.blk; }
  // The toolkit's curve, then the level read before it put back at `back`.
  void Restored(int64_t back, const std::function<void()>& curve) {
    // The level has to be read before the curve runs, since afterwards this tick would answer with
    // a value the curve wrote. Clearing `back` before writing leaves one bend there even when the
    // curve's last step falls on the same tick, as with a curve ending at 290 and `back` at 290.
    const short level = CKadelWrkUtil::GetPbLevel(B()->GetEvntList(), back);
    curve();
    CKadelWrkUtil::DelPbTime(B()->GetEvntList(), back);
    CKadelWrkUtil::CrePbTime(W(), B(), back, 0, level);
  }
};

TEST(KadelExpPitch, CurveOverAStretch) {
  const CKadelMeas from(1, 1, 0), to(2, 1, 0);  // 0 and 1920
  struct Row {
    const char* what;
    BYTE type;
    std::function<void(Scene&)> direct;
  };
  // The type number picks the stretch: 4 takes both given positions, 0 keeps them but restores at
  // the next note, 1 runs from the note at 50 to the next one, and 7 from that note to its own
  // end. Adding 8 to 4 keeps the stretch and only turns the toolkit's first flag from 1 to 0.
  const Row rows[] = {
      {"added, restored at the end", 4,
       [](Scene& d) {
         d.Restored(1920, [&] {
           CKadelWrkUtil::CrePitchCrv(d.W(), d.B(), 1, 1, 0, 0, 0, 1920, 1920, 0xE0, 0, 2000, 0, 120);
         });
       }},
      {"replacing", 12,
       [](Scene& d) {
         d.Restored(1920, [&] {
           CKadelWrkUtil::CrePitchCrv(d.W(), d.B(), 0, 1, 0, 0, 0, 1920, 1920, 0xE0, 0, 2000, 0, 120);
         });
       }},
      {"up to the next note", 0,
       [](Scene& d) {
         const short level = CKadelWrkUtil::GetPbLevel(d.B()->GetEvntList(), 2400);
         CKadelWrkUtil::CrePitchCrv(d.W(), d.B(), 1, 1, 0, 0, 0, 1920, 2400, 0xE0, 0, 2000, 0, 120);
         CKadelWrkUtil::DelPbTimeArea(d.B()->GetEvntList(), 2400, 2400);
         CKadelWrkUtil::CrePbTime(d.W(), d.B(), 2400, 0, level);
       }},
      {"from the nearest note to the next", 1,
       [](Scene& d) {
         const short level = CKadelWrkUtil::GetPbLevel(d.B()->GetEvntList(), 2400);
         CKadelWrkUtil::CrePitchCrv(d.W(), d.B(), 1, 1, 0, 0, 50, 2400, 2400, 0xE0, 0, 2000, 0, 120);
         CKadelWrkUtil::DelPbTimeArea(d.B()->GetEvntList(), 2400, 2400);
         CKadelWrkUtil::CrePbTime(d.W(), d.B(), 2400, 0, level);
       }},
      {"from the nearest note to its end", 7,
       [](Scene& d) {
         // The end is 50 + 300 = 350, the note's own, so the given end of 1920 plays no part.
         d.Restored(350, [&] {
           CKadelWrkUtil::CrePitchCrv(d.W(), d.B(), 1, 1, 0, 0, 50, 350, 350, 0xE0, 0, 2000, 0, 120);
         });
       }},
  };
  for (const Row& row : rows) {
    Scene s, d;
    auto* e = s.t.Add(new CKadelExpPitchCrv(s.t.blk, 1, row.type, &from, &to, 0, 2000, 0, 120));
    ASSERT_EQ(e->ConvToWrk(), 0) << row.what;
    row.direct(d);
    EXPECT_EQ(Bends(s.B()), Bends(d.B())) << row.what;
    // Equal bends alone would also hold if neither side had drawn anything. The fixture's two
    // bends and the restored one make three, so a fourth must come from the curve.
    EXPECT_GT(Bends(s.B()).size(), 3u) << row.what;  // the curve made its steps
  }
  Scene s;
  auto* none = s.t.Add(new Heard<CKadelExpPitchCrv>(s.t.blk, 1, 4, &from, &to, 0, 2000, 0, 0));
  EXPECT_EQ(none->ConvToWrk(), 1);  // a step of 0 is refused
  ASSERT_EQ(none->said.size(), 1u);
  // An entry of `said` holds the stage, the reason, the path of methods and an extra detail, in
  // that order.
  EXPECT_EQ(none->said[0][1], et::kPbInRangeFailed);
  EXPECT_EQ(none->said[0][3], "Devide = 0");
  EXPECT_EQ(Bends(s.B()), (Course{{0, 1000}, {600, -500}}));
}

TEST(KadelExpPitch, PerNoteCurvesAndSlides) {
  using Make = std::function<CKadelExpEvnt*(CKadelExpBlk*, CKadelEvntList*)>;
  struct Row {
    const char* what;
    int64_t noteAt;
    Make make;
    std::function<void(Scene&)> direct;
  };
  const Row rows[] = {
      {"curve ending on its end", 50,
       [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpPitchCrv2(b, 1, l, 4, 0, 240, 500, 0, 0, 10); },
       [](Scene& d) {
         // Offset and end both count from the note start: 50 + 0 = 50 and 50 + 240 = 290.
         d.Restored(290, [&] {
           CKadelWrkUtil::CrePitchCrv(d.W(), d.B(), 1, 1, 1, 0, 50, 290, 290, 0xE0, 500, 0, 0, 10);
         });
       }},
      {"curve ending a step early", 50,
       [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpPitchCrv2(b, 1, l, 4, 0, 240, 500, 200, 0, 10); },
       [](Scene& d) {
         d.Restored(290, [&] {
           // With a final level of 200 instead of 0 the curve stops one step of 10 sooner, at 280,
           // and the old bend still comes back at 290.
           CKadelWrkUtil::CrePitchCrv(d.W(), d.B(), 1, 1, 1, 0, 50, 280, 290, 0xE0, 500, 200, 0, 10);
         });
       }},
      {"a start before tick 0", 50,
       [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpPitchCrv2(b, 1, l, 4, -100, 240, 500, 0, 0, 10); },
       [](Scene& d) {
         d.Restored(290, [&] {
           // 50 - 100 would be tick -50, so the start becomes 0. The end stays 290, because it is
           // measured from the note and not from the moved start.
           CKadelWrkUtil::CrePitchCrv(d.W(), d.B(), 1, 1, 1, 0, 0, 290, 290, 0xE0, 500, 0, 0, 10);
         });
       }},
      {"from the note start", 50,
       [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpPitchCrv2(b, 1, l, 4, 60, 240, 500, 0, 0, 10); },
       [](Scene& d) {
         d.Restored(290, [&] {
           // A start after the note start goes to another toolkit call, which takes the note start
           // 50 and the curve start 50 + 60 = 110 separately.
           CKadelWrkUtil::CrePitchCrvI(d.W(), d.B(), 1, 1, 1, 0, 50, 110, 290, 290, 0xE0, 500, 0, 0, 10);
         });
       }},
      {"slide", 50,
       [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpPitchSlide(b, 1, l, 12, 0, 240, -4096, 0, 0, 20); },
       [](Scene& d) {
         d.Restored(290, [&] {
           CKadelWrkUtil::CrePitchSlide(d.W(), d.B(), 1, 1, 0, 50, 290, 290, 0xE0, -4096, 0, 0, 20);
         });
       }},
      {"slide in cents after the note start", 50,
       [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpPitchSlide2(b, 1, l, 4, -40, 200, -100, 0, 0, 20); },
       [](Scene& d) {
         d.Restored(250, [&] {
           // The start 50 - 40 = 10 is passed twice, and the end is 50 + 200 = 250. This kind goes
           // through CKadelWrkCrvUtil, unlike the slide above.
           CKadelWrkCrvUtil::CrePitchSlide(d.W(), d.B(), 1, 1, 10, 10, 250, 250, -100, 0, 0, 20);
         });
       }},
  };
  for (const Row& row : rows) {
    Scene s(row.noteAt), d(row.noteAt);
    auto* e = s.t.Add(row.make(s.t.blk, s.list.get()));
    ASSERT_EQ(e->ConvToWrk(), 0) << row.what;
    row.direct(d);
    EXPECT_EQ(Bends(s.B()), Bends(d.B())) << row.what;
  }
  Scene s;
  // Offset and end are both 240, which leaves a stretch from 290 to 290. It is refused and the
  // bends stay as they were.
  auto* backwards = s.t.Add(new Heard<CKadelExpPitchCrv2>(s.t.blk, 1, s.list.get(), 4, 240, 240, 0, 0, 0, 10));
  EXPECT_EQ(backwards->ConvToWrk(), 1);
  ASSERT_EQ(backwards->said.size(), 1u);
  EXPECT_EQ(backwards->said[0][2], "ConvToWrk => CreWrkPitch");
  EXPECT_EQ(Bends(s.B()), (Course{{0, 1000}, {600, -500}}));
}

// With no later note the search for the next one gives the end of the note sounding there: the
// bend in force before comes back at that end, so the channel does not play on bent.
TEST(KadelExpPitch, WithoutALaterNoteTheBendComesBackAtTheNotesEnd) {
  Scene s(50, false), d(50, false);
  auto* e = s.t.Add(new CKadelExpPitchCrv2(s.t.blk, 1, s.list.get(), 0, 0, 240, 500, 0, 0, 10));
  ASSERT_EQ(e->ConvToWrk(), 0);
  const short level = CKadelWrkUtil::GetPbLevel(d.B()->GetEvntList(), 350);
  // The curve ends at 50 + 240 = 290, but the old level returns only where the note ends, at 50 +
  // 300 = 350.
  CKadelWrkUtil::CrePitchCrv(d.W(), d.B(), 1, 1, 0, 0, 50, 290, 350, 0xE0, 500, 0, 0, 10);
  CKadelWrkUtil::DelPbTimeArea(d.B()->GetEvntList(), 350, 350);
  CKadelWrkUtil::CrePbTime(d.W(), d.B(), 350, 0, level);
  EXPECT_EQ(Bends(s.B()), Bends(d.B()));
  const Course bends = Bends(s.B());
  ASSERT_FALSE(bends.empty());
  EXPECT_EQ(bends.back().first, 600);  // the bend of -500 at 600 stays after it
  EXPECT_NE(std::find(bends.begin(), bends.end(), std::pair<int64_t, int>{350, 1000}), bends.end());
}

TEST(KadelExpPitch, ParameterTextsAndCopies) {
  Scene s;
  const CKadelMeas from(1, 2, 0), to(2, 1, 0);
  // Targets are written as a count and their event numbers; the number is read from the note
  // instead of being fixed in the expected text.
  const std::string events = "1{:w" + std::to_string(s.note->GetEvntNo()) + "}";
  struct Row {
    CKadelExpEvnt* e;
    std::string line;
  };
  const Row rows[] = {
      {new CKadelExpPitchCrv(s.t.blk, 1, 9, &from, &to, -200, 300, -5, 10),
       "e1:CKadelExpPitchCrv( 9, 1/2/0, 2/1/0, -200, 300, -5, 10 )"},
      {new CKadelExpPitchCrv(s.t.blk, 2, 0, &from, DWORD{480}, 0, 100, 3, 20),
       "e2:CKadelExpPitchCrv( 0, 1/2/0, 480, 0, 100, 3, 20 )"},
      {new CKadelExpPitchCrv2(s.t.blk, 3, s.list.get(), 4, -10, 240, 500, 0, -2, 10),
       "e3:CKadelExpPitchCrv2( " + events + ", 4, -10, 240, 500, 0, -2, 10 )"},
      {new CKadelExpPitchSlide2(s.t.blk, 4, s.list.get(), 1, 0, 120, -100, 0, 0, 5),
       "e4:CKadelExpPitchSlide2( " + events + ", 1, 0, 120, -100, 0, 0, 5 )"},
  };
  for (const Row& row : rows) {
    s.t.Add(row.e);
    EXPECT_EQ(Line(row.e), row.line);
    EXPECT_EQ(CopiedLine(row.e, s.t.blk), row.line);
  }
}

}  // namespace
