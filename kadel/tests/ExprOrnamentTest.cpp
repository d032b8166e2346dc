// Trills and turns replacing one note: the figure notes of the first pass, the deletion of the
// ornamented note in the second, and the cases where the note must stay.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpOrn.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/tests/ExprFixture.h"
#include "kadel/work/KadelTexts.h"

using namespace kadeltest;
namespace et = zep::kadel::exptext;

namespace {

// (start, key, gate) of the figure's notes.
using Notes = std::vector<std::tuple<int64_t, int, int64_t>>;

// One ornamented note at time 0 with velocity 90, and a list that names it.
struct One {
  ExpTree t;
  CKadelWrkEvnt* note;
  std::unique_ptr<CKadelEvntList> list;
  explicit One(int64_t gate, BYTE key = 60) {
    note = t.w.Note(0, key, 90, gate);
    list = ExpTree::List({note});
  }
  // The block's notes other than the ornamented one; every made note has its velocity.
  Notes Made() const {
    Notes out;
    for (POSITION p = t.w.blk->GetHeadPos(); p;) {
      CKadelWrkEvnt* e = t.w.blk->GetNext(p);
      // Left out by identity and not by value, since a made note can have the same start and key
      // as the ornamented one.
      if (e == note || e->GetStatus() != 0x90) continue;
      EXPECT_EQ(e->GetPost2(), 90);
      out.emplace_back(e->GetTime(), e->GetPost1(), e->GetGateTime());
    }
    return out;
  }
  // Looks the pointer up in the work data without reading the note, which may already be deleted.
  bool NoteHeld() const { return t.w.wrk.IsEvntPos(note) != 0; }
};

// Lays notes end to end: {{62, 30}, {60, 30}} from 0 gives starts 0 and 30.
Notes Seq(int64_t start, std::initializer_list<std::pair<int, int64_t>> keysAndGates) {
  Notes out;
  for (auto [key, gate] : keysAndGates) {
    out.emplace_back(start, key, gate);
    start += gate;
  }
  return out;
}

Notes Join(Notes a, const Notes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Even entries take the first key, odd ones the second. Only the last note is lengthened: 8 notes
// of 60 with lastExtra 20 start at 0 to 420, and the last lasts 80 and ends at 500.
Notes Alternate(int64_t start, int count, int64_t unit, int first, int second, int64_t lastExtra = 0) {
  Notes out;
  for (int i = 0; i < count; ++i)
    out.emplace_back(start + i * unit, i % 2 ? second : first, unit + (i == count - 1 ? lastExtra : 0));
  return out;
}

TEST(KadelExpTrill, FiguresAndTheTrillProper) {
  struct Row {
    const char* what;
    int64_t gate;
    BYTE key;
    // Distance to the upper note in semitones. The sign only picks the note that begins: -2 from
    // key 60 gives 62, 60, 62 and so on.
    char trillNote;
    BYTE front;
    // Taken from the beginning of the note; 0 drops the figure even if front names one.
    DWORD frontTime;
    BYTE back;
    // Taken from the end of the note, with 0 again dropping the figure. The trill proper fills
    // what front and back leave.
    DWORD backTime;
    Notes made;
  };
  // With a front time of 122, figure 2 makes four notes of 30 and its last takes the 2 left over.
  // The trill gets 480 - 122 = 358: five notes of 60, the last longer by 58. Back figure 4 splits
  // 120 into a half and two quarters, figure 14 splits 100 into five parts of 20. Key 126 plus 3
  // would be 129 and is held at 127.
  const Row rows[] = {
      {"trill alone", 480, 60, 2, 0, 0, 0, 0, Alternate(0, 8, 60, 60, 62)},
      {"starting on the upper note", 480, 60, -2, 0, 0, 0, 0, Alternate(0, 8, 60, 62, 60)},
      {"the last note takes the rest", 500, 60, 2, 0, 0, 0, 0, Alternate(0, 8, 60, 60, 62, 20)},
      {"front figure 2", 480, 60, 2, 2, 120, 0, 0,
       Join(Seq(0, {{62, 30}, {60, 30}, {59, 30}, {60, 30}}), Alternate(120, 6, 60, 60, 62))},
      {"front figure 2 with a rest", 480, 60, 2, 2, 122, 0, 0,
       Join(Seq(0, {{62, 30}, {60, 30}, {59, 30}, {60, 32}}), Alternate(122, 5, 60, 60, 62, 58))},
      {"front figure 1", 480, 60, 2, 1, 120, 0, 0, Join(Seq(0, {{62, 120}}), Alternate(120, 6, 60, 60, 62))},
      {"front figure without time", 480, 60, 2, 2, 0, 0, 0, Alternate(0, 8, 60, 60, 62)},
      {"back figure 4", 480, 60, 2, 0, 0, 4, 120,
       Join(Alternate(0, 6, 60, 60, 62), Seq(360, {{60, 60}, {62, 30}, {60, 30}}))},
      {"back figure 14", 600, 60, 2, 0, 0, 14, 100,
       Join(Alternate(0, 8, 60, 60, 62, 20), Seq(500, {{60, 20}, {62, 20}, {60, 20}, {59, 20}, {60, 20}}))},
      {"back figure without time", 480, 60, 2, 0, 0, 5, 0, Alternate(0, 8, 60, 60, 62)},
      {"the upper neighbour stays in range", 120, 126, 3, 0, 0, 0, 0, Alternate(0, 2, 60, 126, 127)},
  };
  for (const Row& row : rows) {
    One o(row.gate, row.key);
    auto* e = o.t.Add(new CKadelExpArrayTrill1(o.t.blk, 1, o.list.get(), 60, row.trillNote, 1, row.front, row.frontTime,
                                               row.back, row.backTime));
    ASSERT_EQ(e->ConvToWrk(), 0) << row.what;
    EXPECT_EQ(o.Made(), row.made) << row.what;
    // The first pass only adds notes. Another expression may still have to read the ornamented
    // one, so its deletion waits for ConvToWrk2.
    EXPECT_TRUE(o.NoteHeld()) << row.what;
    EXPECT_EQ(e->ConvToWrk2(), 0) << row.what;
    EXPECT_FALSE(o.NoteHeld()) << row.what;
  }
}

TEST(KadelExpTrill, ScaleNeighboursInTheKeyInForce) {
  struct Row {
    // Semitones added to the scale neighbour: above E, 64, that is F, 65, and a shift of 1 makes
    // it 66.
    char upShift;
    BYTE front;
    Notes made;
  };
  // A gate of 480 holds four trill notes of 120, and a front time of 120 leaves room for three.
  // Figure 3 begins on the lower neighbour D, 62, two semitones down, while the upper one is a
  // single semitone up.
  const Row rows[] = {
      {0, 0, Alternate(0, 4, 120, 64, 65)},                                             // E and F in C major
      {1, 0, Alternate(0, 4, 120, 64, 66)},                                             // the upper shifted
      {0, 3, Join(Seq(0, {{62, 30}, {64, 30}, {65, 30}, {64, 30}}), Alternate(120, 3, 120, 64, 65))},
      {0, 1, Join(Seq(0, {{65, 120}}), Alternate(120, 3, 120, 64, 65))},               // a single upper note first
  };
  for (const Row& row : rows) {
    One o(480, 64);
    auto* e = o.t.Add(new CKadelExpArrayTrill2(o.t.blk, 1, o.list.get(), 120, 0, row.upShift, 0, row.front, 120, 0, 0));
    ASSERT_EQ(e->ConvToWrk(), 0);
    EXPECT_EQ(o.Made(), row.made) << int(row.upShift) << " " << int(row.front);
  }
}

TEST(KadelExpTrill, FailuresAndNotesThatStay) {
  // A lambda called at once builds the detail text expected for front figure 1 and back figure 15.
  const std::string figures = [](int front, int back) {
    return std::string(et::kFrontIs) + std::to_string(front) + "  " + et::kBackIs + std::to_string(back);
  }(1, 15);
  {
    // An unknown back figure: the front and the trill stay made, the conversion fails.
    One o(480);
    auto* e = o.t.Add(new Heard<CKadelExpArrayTrill1>(o.t.blk, 1, o.list.get(), 60, 2, 1, 1, 120, 15, 60));
    EXPECT_EQ(e->ConvToWrk(), 1);
    // The time of the back figure stays set aside although the figure fails: between 120 and 420
    // there is room for five notes of 60, and 420 to 480 is left empty.
    EXPECT_EQ(o.Made(), Join(Seq(0, {{62, 120}}), Alternate(120, 5, 60, 60, 62)));
    // A report is a row of texts: the message at index 1, the path of calls at 2 and the
    // parameters at 3.
    ASSERT_EQ(e->said.size(), 1u);
    EXPECT_EQ(e->said[0][1], et::kTrillFailed);
    EXPECT_EQ(e->said[0][2], "ConvToWrk -> CreWrkTrillFrontBack");
    EXPECT_EQ(e->said[0][3], figures);
    e->SetError(1);  // as the manager records it
    EXPECT_EQ(e->ConvToWrk2(), 0);
    EXPECT_TRUE(o.NoteHeld());
  }
  struct Row {
    const char* what;
    int64_t gate;
    DWORD trillTime;
    BYTE front, back;
    DWORD backTime;
    // A 0 does not mean that notes were made. A note too short for its back figure or for one
    // trill note counts as success, yet it gets no figure and must not be deleted.
    int rc;
  };
  const Row rows[] = {
      {"an unknown front figure", 480, 60, 4, 0, 0, 1},
      {"a trill time of 0", 480, 0, 0, 0, 0, 1},
      {"a note no longer than its back figure", 100, 60, 0, 4, 120, 0},
      {"a note shorter than one trill note", 50, 60, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    One o(row.gate);
    auto* e = o.t.Add(new CKadelExpArrayTrill1(o.t.blk, 1, o.list.get(), row.trillTime, 2, 1, row.front, 120,
                                               row.back, row.backTime));
    const int rc = e->ConvToWrk();
    EXPECT_EQ(rc, row.rc) << row.what;
    EXPECT_TRUE(o.Made().empty()) << row.what;
    e->SetError(rc);
    EXPECT_EQ(e->ConvToWrk2(), 0) << row.what;
    EXPECT_TRUE(o.NoteHeld()) << row.what;  // nothing made: the note stays
  }
  {
    // Two ornaments on one note: the second finds it gone and leaves it alone.
    One o(480);
    auto* a = o.t.Add(new CKadelExpArrayTrill1(o.t.blk, 1, o.list.get(), 60, 2, 1, 0, 0, 0, 0));
    auto* b = o.t.Add(new CKadelExpArrayTurn1(o.t.blk, 2, o.list.get(), 0, 2, -1));
    EXPECT_EQ(a->ConvToWrk(), 0);
    // Has to run before the second pass of a: the note is still there, so b can make its own five
    // notes from it. The manager keeps this order by taking all expressions through one pass
    // before the next.
    EXPECT_EQ(b->ConvToWrk(), 0);
    EXPECT_EQ(a->ConvToWrk2(), 0);
    EXPECT_FALSE(o.NoteHeld());
    EXPECT_EQ(b->ConvToWrk2(), 0);
    // Eight trill notes and five turn notes; the ornamented note is no longer counted.
    EXPECT_EQ(o.t.w.blk->GetEvntNum(), 8 + 5);
  }
}

TEST(KadelExpTurn, Figures) {
  using Make = std::function<CKadelExpArrayTurn*(CKadelExpBlk*, CKadelEvntList*)>;
  struct Row {
    const char* what;
    int64_t gate;
    // A function and not a finished expression, because the block and list it needs exist only
    // once the row has its scene.
    Make make;
    Notes made;
  };
  // Lengths are whole units of the gate, and the last note takes the rest. Type 0: 480 / 5 = 96.
  // Type 4: three notes of 480 / 12 = 40, then 360. Turn 2 type 1: 450 / 9 = 50, shared out as 3,
  // 1, 1, 1, 3. Turn 3 type 0: 481 / 8 = 60, four units for the first note and 61 for the last.
  // With gate 3 the unit 3 / 5 is 0: notes without length are left out and the last one gets all
  // 3.
  const Row rows[] = {
      {"type 0", 480, [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpArrayTurn1(b, 1, l, 0, 2, -1); },
       Seq(0, {{60, 96}, {62, 96}, {60, 96}, {59, 96}, {60, 96}})},
      {"type 4", 480, [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpArrayTurn1(b, 1, l, 4, 2, -1); },
       Seq(0, {{62, 40}, {60, 40}, {59, 40}, {60, 360}})},
      {"turn 2 type 1", 450, [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpArrayTurn2(b, 1, l, 1, 2, -1); },
       Seq(0, {{60, 150}, {62, 50}, {60, 50}, {59, 50}, {60, 150}})},
      {"turn 3 type 0 with a rest", 481,
       [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpArrayTurn3(b, 1, l, 0, 2, -1); },
       Seq(0, {{60, 240}, {59, 60}, {60, 60}, {62, 60}, {60, 61}})},
      {"shorter than the units", 3,
       [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpArrayTurn1(b, 1, l, 0, 2, -1); }, Seq(0, {{60, 3}})},
      {"scale neighbours in C major", 480,
       [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpArrayTurn4(b, 1, l, 1, 0, 0, 0); },
       Seq(0, {{62, 120}, {60, 120}, {59, 120}, {60, 120}})},
      {"scale neighbours shifted", 480,
       [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpArrayTurn4(b, 1, l, 1, 0, 1, -1); },
       Seq(0, {{63, 120}, {60, 120}, {58, 120}, {60, 120}})},
  };
  for (const Row& row : rows) {
    One o(row.gate);
    auto* e = o.t.Add(row.make(o.t.blk, o.list.get()));
    ASSERT_EQ(e->ConvToWrk(), 0) << row.what;
    EXPECT_EQ(o.Made(), row.made) << row.what;
    EXPECT_EQ(e->ConvToWrk2(), 0) << row.what;
    EXPECT_FALSE(o.NoteHeld()) << row.what;
  }
}

TEST(KadelExpTurn, AnUnofferedTypeOrANonNoteFails) {
  {
    One o(480);
    auto* e = o.t.Add(new Heard<CKadelExpArrayTurn1>(o.t.blk, 1, o.list.get(), 3, 2, -1));
    EXPECT_EQ(e->ConvToWrk(), 1);
    // The unknown type is reported first, with its number, and then the failed turn with its two
    // distances.
    ASSERT_EQ(e->said.size(), 2u);
    EXPECT_EQ(e->said[0][1], et::kUnknownTurn);
    EXPECT_EQ(e->said[0][3], std::string(et::kTurnIs) + "3");
    EXPECT_EQ(e->said[1][1], et::kTurnFailed);
    EXPECT_EQ(e->said[1][2], "ConvToWrk");
    EXPECT_EQ(e->said[1][3], std::string(et::kUpperIs) + "2  " + et::kLowerIs + "-1");
    e->SetError(1);
    EXPECT_EQ(e->ConvToWrk2(), 0);
    EXPECT_TRUE(o.NoteHeld());
    // Unlike the trill with an unknown back figure, which keeps the notes made before it failed,
    // nothing is made here.
    EXPECT_TRUE(o.Made().empty());
  }
  One o(480);
  // The list is not empty, so what fails the figure is that its event is a control change.
  CKadelWrkEvnt* cc = o.t.w.Cc(0, 7, 1);
  auto list = ExpTree::List({cc});
  auto* e = o.t.Add(new Heard<CKadelExpArrayTurn3>(o.t.blk, 1, list.get(), 1, 2, -1));
  EXPECT_EQ(e->ConvToWrk(), 1);
  ASSERT_EQ(e->said.size(), 1u);
  EXPECT_EQ(e->said[0][2], "ConvToWrk -> CreWrkTurnType1");
}

TEST(KadelExpOrnament, ParameterTextsAndCopies) {
  One o(480);
  // Text of a list with one entry: the count, then the event number after "w", read from the note
  // because the scene assigns it.
  const std::string events = "1{:w" + std::to_string(o.note->GetEvntNo()) + "}";
  struct Row {
    CKadelExpEvnt* e;
    std::string line;
  };
  // The parameters follow the list in constructor order. Within each trill row they all differ, so
  // two swapped ones would show in the line.
  const Row rows[] = {
      {new CKadelExpArrayTrill1(o.t.blk, 1, o.list.get(), 60, -2, 1, 2, 120, 4, 90),
       "e1:CKadelExpArrayTrill1( " + events + ", 60, -2, 1, 2, 120, 4, 90 )"},
      {new CKadelExpArrayTrill2(o.t.blk, 2, o.list.get(), 45, -1, 1, -2, 3, 100, 14, 80),
       "e2:CKadelExpArrayTrill2( " + events + ", 45, -1, 1, -2, 3, 100, 14, 80 )"},
      {new CKadelExpArrayTurn2(o.t.blk, 3, o.list.get(), 2, 3, -2), "e3:CKadelExpArrayTurn2( " + events + ", 2, 3, -2 )"},
      {new CKadelExpArrayTurn6(o.t.blk, 4, o.list.get(), 1, 2, -1, 1),
       "e4:CKadelExpArrayTurn6( " + events + ", 1, 2, -1, 1 )"},
  };
  for (const Row& row : rows) {
    o.t.Add(row.e);
    EXPECT_EQ(Line(row.e), row.line);
    // The copy has to give the same line, number included, so a parameter lost in copying shows
    // here.
    EXPECT_EQ(CopiedLine(row.e, o.t.blk), row.line);
  }
}

}  // namespace
