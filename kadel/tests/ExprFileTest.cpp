// Library-file curves: files made by csvmidi at test time in a library folder reached through a
// drive letter; each kind's paste checked against the same toolkit paste made directly on a
// twin of the fixture, and the kinds' failures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpFile.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/tests/ExprFixture.h"
#include "kadel/tests/LibraryFixture.h"
#include "kadel/work/KadelWrkUtil.h"

using namespace kadeltest;
namespace et = zep::kadel::exptext;

namespace {

// (time, status, data 1, data 2) of every event of a block but its notes.
using Events = std::vector<std::tuple<int64_t, int, int, int>>;
// Leaves out the notes so that two blocks can be compared by their controllers, bends and other
// events. List order counts, so events at the same time must also come in the same order.
Events Others(CKadelWrkBlk* blk) {
  Events out;
  for (POSITION p = blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = blk->GetNext(p);
    if (e->GetStatus() != 0x90) out.emplace_back(e->GetTime(), e->GetStatus(), e->GetPost1(), e->GetPost2());
  }
  return out;
}

class ExprFile : public LibraryFolder {
 protected:
  void SetUp() override {
    LibraryFolder::SetUp();
    if (IsSkipped()) return;
    // The curve rises from 20 to 80 at its middle and falls to 40 at 480. Three different values
    // make a reversed or shifted paste visible.
    Make("cc.mid", "1, 0, Control_c, 0, 11, 20\n1, 240, Control_c, 0, 11, 80\n1, 480, Control_c, 0, 11, 40\n", 480);
    // 8192 is the bend's centre and 12288 lies 4096 above it, half of the upward range. The curve
    // starts and ends at the centre.
    Make("pb.mid", "1, 0, Pitch_bend_c, 0, 8192\n1, 240, Pitch_bend_c, 0, 12288\n1, 480, Pitch_bend_c, 0, 8192\n", 480);
    // Key 72 and controller 1 occur nowhere in the scene, so a test can recognise the pasted
    // events by these numbers alone.
    Make("fig.mid", "1, 0, Note_on_c, 0, 72, 90\n1, 120, Note_off_c, 0, 72, 0\n1, 120, Control_c, 0, 1, 5\n", 120);
  }
};

// Notes at 960 and 1920 (gate 400) and a later one at 3000.
struct Scene {
  ExpTree t;
  std::vector<CKadelWrkEvnt*> notes;
  std::unique_ptr<CKadelEvntList> list;
  // Only the first note can be moved, which lets a row place it close to tick 0. The note at 3000
  // stays out of `list`: it is no target, only something that follows the targets.
  explicit Scene(int64_t first = 960) {
    t.w.Beat(1, 4, 4);
    notes.push_back(t.w.Note(first, 60, 80, 400));
    notes.push_back(t.w.Note(1920, 62, 80, 400));
    t.w.Note(3000, 64, 80, 400);
    t.w.Cc(0, 11, 100);
    list = ExpTree::List({notes[0], notes[1]});
  }
  CKadelWrk* W() { return &t.w.wrk; }
  CKadelWrkBlk* B() { return t.w.blk; }
};

TEST_F(ExprFile, ControllerCurvesAroundNotes) {
  struct Row {
    const char* what;
    int64_t first;
    BYTE type;
    LONG start, end;
    // The direct calls receive the fixture as an argument because the lambdas capture nothing and
    // the library figures are reached through it.
    std::function<void(ExprFile&, Scene&)> direct;
  };
  const Row rows[] = {
      {"a negative start: no leading event", 960, 0, -120, 480,
       [](ExprFile& f, Scene& d) {
         // The offsets count from each note's start: 960 - 120 = 840 and 960 + 480 = 1440, then
         // 1800 and 2400 for the note at 1920.
         CKadelWrkUtil::CreFileSmfContCc2(d.W(), d.B(), 840, 1440, f.Library("cc.mid"), 0, 11, 100);
         CKadelWrkUtil::CreFileSmfContCc2(d.W(), d.B(), 1800, 2400, f.Library("cc.mid"), 0, 11, 100);
       }},
      {"a leading event at each note", 960, 0, 0, 480,
       [](ExprFile& f, Scene& d) {
         // This variant takes one more time, the note's own start, ahead of the range. With a
         // start offset of 0 it equals the range's start, so 960 appears twice.
         CKadelWrkUtil::CreFileSmfContCc2I(d.W(), d.B(), 960, 960, 1440, f.Library("cc.mid"), 0, 11, 100);
         CKadelWrkUtil::CreFileSmfContCc2I(d.W(), d.B(), 1920, 1920, 2400, f.Library("cc.mid"), 0, 11, 100);
       }},
      {"no leading event asked", 960, 2, 0, 480,
       [](ExprFile& f, Scene& d) {
         CKadelWrkUtil::CreFileSmfContCc2(d.W(), d.B(), 960, 1440, f.Library("cc.mid"), 2, 11, 100);
         CKadelWrkUtil::CreFileSmfContCc2(d.W(), d.B(), 1920, 2400, f.Library("cc.mid"), 2, 11, 100);
       }},
      {"before tick 0 and restored", 60, 6, -120, 480,
       [](ExprFile& f, Scene& d) {
         // For the note at 60 the range would start at 60 - 120 = -60 and is cut to 0, while its
         // end stays at 60 + 480 = 540.
         for (auto [from, to] : {std::pair<int64_t, int64_t>{0, 540}, {1800, 2400}}) {
           // The value to restore has to be read before the paste, which writes the same
           // controller. Reading at `to` + 1 lets an event exactly at `to` count as well.
           const BYTE before = CKadelWrkUtil::GetFrontContVal(d.B()->GetEvntList(), to + 1, 11);
           CKadelWrkUtil::CreFileSmfContCc2(d.W(), d.B(), from, to, f.Library("cc.mid"), 6, 11, 100);
           // Whatever the paste left at the end tick is removed first, so that the restored value
           // is the only one for this controller there.
           CKadelWrkUtil::DelContCcTime(d.B(), to, 11);
           CKadelWrkUtil::CreContCcTime(d.W(), d.B(), to, 11, before);
         }
       }},
  };
  for (const Row& row : rows) {
    Scene s(row.first), d(row.first);
    auto* e = s.t.Add(new CKadelExpFileSmfContCc2(s.t.blk, 1, s.list.get(), "cc.mid", row.type, row.start, row.end,
                                                  11, 100));
    ASSERT_EQ(e->ConvToWrk(), 0) << row.what;
    row.direct(*this, d);
    EXPECT_EQ(Others(s.B()), Others(d.B())) << row.what;
    // Equality would also hold if neither side wrote anything; the size check rules that out.
    EXPECT_GT(Others(s.B()).size(), 3u) << row.what;
  }
}

TEST_F(ExprFile, PitchCurvesAndTheirRestores) {
  {
    // Pb3 with no note after the range writes no restore; Pb2 still does.
    Scene s, d;
    // At 4000 the note lies behind the scene's last one at 3000, so nothing follows its range.
    // Both twins get it, to stay comparable.
    s.notes.push_back(s.t.w.Note(4000, 65, 80, 100));
    d.notes.push_back(d.t.w.Note(4000, 65, 80, 100));
    auto late = ExpTree::List({s.notes[2]});
    auto* e = s.t.Add(new CKadelExpFileSmfContPb3(s.t.blk, 1, late.get(), "pb.mid", 2, 0, 480, 100, 10));
    ASSERT_EQ(e->ConvToWrk(), 0);
    CKadelWrkUtil::CreFileSmfContPb(d.W(), d.B(), 4000, 4480, Library("pb.mid"), CKadelWrkUtil::ResetPbType(2), 100,
                                    100);
    CKadelWrkUtil::ResoContPb(d.W(), d.B(), 4000, 4480, 10);
    EXPECT_EQ(Bends(s.B()), Bends(d.B()));
    EXPECT_FALSE(Bends(s.B()).empty());
  }
  {
    Scene s, d;
    auto* e = s.t.Add(new CKadelExpFileSmfContPb2(s.t.blk, 1, s.list.get(), "pb.mid", 3, 0, 480, 150));
    ASSERT_EQ(e->ConvToWrk(), 0);
    const BYTE mode = CKadelWrkUtil::ResetPbType(3);
    EXPECT_EQ(mode, 0x08);  // the note fitting becomes replacing
    for (int64_t t : {960, 1920}) {
      // `back` starts at the range's end, 1440 for the note at 960, and the call may move it in
      // place. The level is read and later restored at that time, not at the range's end.
      int64_t back = t + 480;
      CKadelWrkUtil::GetNearNoteTime(d.B(), 1, &back);
      // Read before the paste, or the curve's own bends could be taken for the earlier level. The
      // notes go in order because the second reading also sees the first note's restore.
      const short level = CKadelWrkUtil::GetPbLevel(d.B()->GetEvntList(), back);
      CKadelWrkUtil::CreFileSmfContPb(d.W(), d.B(), t, t + 480, Library("pb.mid"), mode, 150, 100);
      CKadelWrkUtil::CrePbTime(d.W(), d.B(), back, 0, level);
    }
    EXPECT_EQ(Bends(s.B()), Bends(d.B()));
  }
  {
    // At measure positions: the range from the beat start of measure 2 for 480 ticks.
    Scene s, d;
    const CKadelMeas at(2, 1, 0);
    // The list may be null here because the range comes from the measure position: measure 2
    // starts at 4 x 480 = 1920. The DWORD selects the constructor that takes a length; another one
    // takes a second position.
    auto* e = s.t.Add(new CKadelExpFileSmfContPb(s.t.blk, 1, nullptr, "pb.mid", 4, &at, DWORD{480}, 100));
    ASSERT_EQ(e->ConvToWrk(), 0);
    CKadelWrkUtil::CreFileSmfContPb(d.W(), d.B(), 1920, 2400, Library("pb.mid"), 4, 100, 100);
    EXPECT_EQ(Bends(s.B()), Bends(d.B()));
  }
}

TEST_F(ExprFile, FailuresLeaveTheWorkAlone) {
  Scene s;
  const Events before = Others(s.B());
  auto* empty = s.t.Add(new CKadelExpFileSmfContCc2(s.t.blk, 1, s.list.get(), "cc.mid", 0, 0, 0, 11, 100));
  EXPECT_EQ(empty->ConvToWrk(), 1);  // from = to at the first note
  auto* missing = s.t.Add(new Heard<CKadelExpFileSmfContCc2>(s.t.blk, 2, s.list.get(), "none.mid", 0, 0, 480, 11, 100));
  EXPECT_EQ(missing->ConvToWrk(), 1);
  ASSERT_EQ(missing->said.size(), 1u);
  EXPECT_EQ(missing->said[0][2], "ConvToWrk -> CreWrkSmfContCc2");
  // The rows have the same form as those of a loadable curve, so the file's extension is what this
  // case tests.
  Make("curve.txt", "1, 0, Control_c, 0, 11, 20\n", 10);
  auto* wrongKind = s.t.Add(new CKadelExpFileSmfContCc2(s.t.blk, 3, s.list.get(), "curve.txt", 0, 0, 480, 11, 100));
  EXPECT_NE(wrongKind->ConvToWrk(), 0);  // only ".mid" files load
  const CKadelMeas at(2, 1, 0);
  auto* free = s.t.Add(new Heard<CKadelExpFileSmfFree>(s.t.blk, 4, "none.mid", &at));
  EXPECT_EQ(free->ConvToWrk(), 1);
  // The failed load is reported first and the failed insertion after it, so the cause comes before
  // its consequence.
  ASSERT_EQ(free->said.size(), 2u);
  EXPECT_EQ(free->said[0][3], et::kNoSmfLibrary);
  EXPECT_EQ(free->said[1][1], et::kSmfInsertFailed);
  // One comparison at the end covers all the conversions above, since they ran on the same scene.
  EXPECT_EQ(Others(s.B()), before);
}

TEST_F(ExprFile, TheWholeFileAtAPosition) {
  Scene s;
  const CKadelMeas at(3, 1, 0);  // 3840
  auto* e = s.t.Add(new CKadelExpFileSmfFree(s.t.blk, 1, "fig.mid", &at));
  ASSERT_EQ(e->ConvToWrk(), 0);
  int found = 0;
  for (POSITION p = s.B()->GetHeadPos(); p;) {
    CKadelWrkEvnt* n = s.B()->GetNext(p);
    // Times in the file are added to the position: the note lands at 3840 + 0 and the controller
    // at 3840 + 120 = 3960. The gate of 120 comes from the distance between note-on and note-off.
    if (n->GetStatus() == 0x90 && n->GetPost1() == 72) {
      EXPECT_EQ(n->GetTime(), 3840);
      EXPECT_EQ(n->GetGateTime(), 120);
      ++found;
    }
    if (n->GetStatus() == 0xB0 && n->GetPost1() == 1) {
      EXPECT_EQ(n->GetTime(), 3960);
      ++found;
    }
    EXPECT_NE(n->GetStatus(), 0xFF);  // no meta event is inserted
  }
  // The checks inside the loop run only for matching events. The count makes sure that both were
  // met, and neither twice.
  EXPECT_EQ(found, 2);
  EXPECT_EQ(Line(e), "e1:CKadelExpFileSmfFree( \"fig.mid\", 3/1/0 )");
  EXPECT_EQ(CopiedLine(e, s.t.blk), Line(e));
  const CKadelMeas from(2, 1, 0);
  const std::string events =
      "2{:w" + std::to_string(s.notes[0]->GetEvntNo()) + ",:w" + std::to_string(s.notes[1]->GetEvntNo()) + "}";
  struct Row {
    CKadelExpEvnt* e;
    std::string line;
  };
  // Only texts are compared and nothing is converted, so eg.mid need not exist. Values such as
  // 3000000000 exceed the signed 32-bit maximum of 2147483647; printed as signed, this one would
  // read -1294967296.
  const Row rows[] = {
      {new CKadelExpFileSmfContCc(s.t.blk, 2, s.list.get(), "cc.mid", 1, &from, DWORD{480}, 11, 90),
       "e2:CKadelExpFileSmfContCc( " + events + ", \"cc.mid\", 1, 2/1/0, 480, 11, 90 )"},
      {new CKadelExpFileSmfContPb(s.t.blk, 7, s.list.get(), "pb.mid", 0, &from, DWORD{3000000000u}, 120),
       "e7:CKadelExpFileSmfContPb( " + events + ", \"pb.mid\", 0, 2/1/0, 3000000000, 120 )"},
      {new CKadelExpFileSmfContPb(s.t.blk, 3, s.list.get(), "pb.mid", 0, &from, &at, 120),
       "e3:CKadelExpFileSmfContPb( " + events + ", \"pb.mid\", 0, 2/1/0, 3/1/0, 120 )"},
      {new CKadelExpFileSmfContPbEg2(s.t.blk, 4, s.list.get(), "pb.mid", 5, -10, 480, 100, 30, 60, 110, 20, 5),
       "e4:CKadelExpFileSmfContPbEg2( " + events + ", \"pb.mid\", 5, -10, 480, 100, 30, 60, 110, 20, 5 )"},
      // Widths, attack and release times are unsigned: the largest read back from a data file.
      {new CKadelExpFileSmfContPbEg(s.t.blk, 5, s.list.get(), "eg.mid", 0, 0, 480, 100, 2147483648u, 4294967295u, 100, 4),
       "e5:CKadelExpFileSmfContPbEg( " + events + ", \"eg.mid\", 0, 0, 480, 100, 2147483648, 4294967295, 100, 4 )"},
      {new CKadelExpFileSmfContPbEg2(s.t.blk, 6, s.list.get(), "eg.mid", 0, 0, 480, 100, 3000000000u, 2147483647, 100, 20, 4),
       "e6:CKadelExpFileSmfContPbEg2( " + events + ", \"eg.mid\", 0, 0, 480, 100, 3000000000, 2147483647, 100, 20, 4 )"},
  };
  for (const Row& row : rows) {
    // Each expression joins the block before its line is read, which also gives it its
    // port/channel entry.
    s.t.Add(row.e);
    EXPECT_EQ(Line(row.e), row.line);
    EXPECT_EQ(CopiedLine(row.e, s.t.blk), row.line);
  }
}

}  // namespace
