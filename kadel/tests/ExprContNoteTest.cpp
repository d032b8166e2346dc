// Controller stress at notes: a control change at an offset from each listed note, the earlier
// value put back at the next note or at a point relative to it, the events between cleared or
// shifted.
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

namespace {

using Points = std::vector<std::pair<int64_t, int>>;

// The (time, value) pairs of the block's events of controller 74.
Points Brightness(CKadelWrkBlk* blk) {
  // Collected in block order, so comparing the result also checks where new events were inserted.
  Points out;
  for (POSITION p = blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = blk->GetNext(p);
    if (e->GetStatus() == 0xB0 && e->GetPost1() == 74) out.push_back({e->GetTime(), e->GetPost2()});
  }
  return out;
}

// Notes at 480 (sounding to 1480), 1440 and 2400; controller 74 at 0, 700, 1200, 1800 and 2600.
struct Scene {
  // The first note sounds past the start of the second (1480 against 1440). That overlap separates
  // the two ways of finding the return note: the next note-on is at 1440, while the first one
  // after the note's end is at 2400.
  ExpTree t;
  std::vector<CKadelWrkEvnt*> notes;
  Scene() {
    t.w.Beat(1, 4, 4);
    notes.push_back(t.w.Note(480, 60, 80, 1000));
    notes.push_back(t.w.Note(1440, 62, 80, 480));
    notes.push_back(t.w.Note(2400, 64, 80, 480));
    for (auto [at, v] : Points{{0, 64}, {700, 90}, {1200, 30}, {1800, 50}, {2600, 10}}) t.w.Cc(at, 74, BYTE(v));
  }
};

using Make = std::function<CKadelExpEvnt*(CKadelExpBlk*, CKadelEvntList*)>;

// The block and list exist only once a row has built its scene, so each factory returns a function
// that takes them later. The capture is by value because the parameters are gone by the time it
// runs.
Make Abs(BYTE type, LONG time, BYTE value) {
  return [=](CKadelExpBlk* b, CKadelEvntList* l) {
    return new CKadelExpStresContCcNoteCreAbs(b, 1, l, type, 74, time, value);
  };
}
// The second offset, timeR, moves the return point relative to the later note; the first moves the
// change relative to the listed note.
Make Abs2(BYTE type, LONG time, LONG timeR, BYTE value) {
  return [=](CKadelExpBlk* b, CKadelEvntList* l) {
    return new CKadelExpStresContCcNoteCreAbs2(b, 1, l, type, 74, time, timeR, value);
  };
}
// Here the last argument is added to the value in force at the change's time instead of replacing
// it.
Make Rel(BYTE type, LONG time, char add) {
  return [=](CKadelExpBlk* b, CKadelEvntList* l) {
    return new CKadelExpStresContCcNoteCreRel(b, 1, l, type, 74, time, add);
  };
}
Make Rel2(BYTE type, LONG time, LONG timeR, char add) {
  return [=](CKadelExpBlk* b, CKadelEvntList* l) {
    return new CKadelExpStresContCcNoteCreRel2(b, 1, l, type, 74, time, timeR, add);
  };
}

// A type number belongs to its class: type 2 of the fixed form restores and clears nothing, while
// type 2 of the shifting form restores and also shifts the events between.
TEST(KadelExpStresContNote, ValuesAtNotesAndTheirReturn) {
  struct Row {
    const char* what;
    Make make;
    int note;  // which note is listed
    Points after;
  };
  // With offset -110 the note at 480 gets its change at 370 and the note at 2400 at 2290. The
  // value put back is the one the untouched block had at the return point: 30 at 1440, set at
  // 1200. With a second offset of -5 the return is at 1440 - 5 = 1435, or, counted after the
  // note's end, at 2400 - 5 = 2395 with the value 50 from 1800. A shift by 30 starts from the 64
  // in force at 370 and gives 94; the event of 90 at 700 becomes 120 in the row that shifts it
  // too.
  const Row rows[] = {
      {"fixed, restored at the next note, cleared between", Abs(0, -110, 100), 0,
       {{0, 64}, {370, 100}, {1440, 30}, {1800, 50}, {2600, 10}}},
      {"fixed, cleared up to the next note", Abs(1, -110, 100), 0, {{0, 64}, {370, 100}, {1800, 50}, {2600, 10}}},
      {"fixed, restored, nothing cleared", Abs(2, -110, 100), 0,
       {{0, 64}, {370, 100}, {700, 90}, {1200, 30}, {1440, 30}, {1800, 50}, {2600, 10}}},
      {"fixed only", Abs(3, -110, 100), 0, {{0, 64}, {370, 100}, {700, 90}, {1200, 30}, {1800, 50}, {2600, 10}}},
      {"no later note: nothing restored, cleared to the block's end", Abs(0, -110, 100), 2,
       {{0, 64}, {700, 90}, {1200, 30}, {1800, 50}, {2290, 100}}},
      {"return point before the next note", Abs2(0, -110, -5, 100), 0,
       {{0, 64}, {370, 100}, {1435, 30}, {1800, 50}, {2600, 10}}},
      {"return point after the next note after the note's end", Abs2(4, -110, -5, 100), 0,
       {{0, 64}, {370, 100}, {2395, 50}, {2600, 10}}},
      {"second offset without a later note", Abs2(0, -110, -5, 100), 2,
       {{0, 64}, {700, 90}, {1200, 30}, {1800, 50}, {2290, 100}}},
      {"shifted value, restored, cleared", Rel(0, -110, 30), 0,
       {{0, 64}, {370, 94}, {1440, 30}, {1800, 50}, {2600, 10}}},
      {"shifted value clamped at 127", Rel(1, -110, 100), 0, {{0, 64}, {370, 127}, {1800, 50}, {2600, 10}}},
      {"shifted value and the events up to the next note clamped at 0", Rel(3, -110, -100), 0,
       {{0, 64}, {370, 0}, {700, 0}, {1200, 0}, {1800, 50}, {2600, 10}}},
      {"the events up to the next note shifted too", Rel(2, -110, 30), 0,
       {{0, 64}, {370, 94}, {700, 120}, {1200, 60}, {1440, 30}, {1800, 50}, {2600, 10}}},
      {"the events up to the next note left", Rel(6, -110, 30), 0,
       {{0, 64}, {370, 94}, {700, 90}, {1200, 30}, {1440, 30}, {1800, 50}, {2600, 10}}},
      {"shifted with a return point from the note's end", Rel2(8, -110, -5, 10), 0,
       {{0, 64}, {370, 74}, {2395, 50}, {2600, 10}}},
  };
  for (const Row& row : rows) {
    // Conversion rewrites the work block, so each row needs a fresh scene.
    Scene s;
    auto list = ExpTree::List({s.notes[row.note]});
    EXPECT_EQ(s.t.Add(row.make(s.t.blk, list.get()))->ConvToWrk(), 0) << row.what;
    EXPECT_EQ(Brightness(s.t.w.blk), row.after) << row.what;
  }
}

// The note is at 50, so the offset asks for 50 - 110 = -60; the change is placed at 0 instead of
// being dropped.
TEST(KadelExpStresContNote, OffsetBeforeTheWorkStartsAtZero) {
  ExpTree t;
  auto* n = t.w.Note(50, 60, 80, 240);
  auto list = ExpTree::List({n});
  EXPECT_EQ(t.Add(new CKadelExpStresContCcNoteCreAbs(t.blk, 1, list.get(), 1, 74, -110, 100))->ConvToWrk(), 0);
  EXPECT_EQ(Brightness(t.w.blk), (Points{{0, 100}}));
}

TEST(KadelExpStresContNote, NotesOutsideAnyBlockAreSkipped) {
  Scene s;
  // Built without an owner block, so there is no block in which a control change could be placed
  // for it.
  CKadelWrkEvnt orphan;
  orphan.SetStatus(0x90);
  auto only = ExpTree::List({&orphan});
  auto* e = s.t.Add(new Heard<CKadelExpStresContCcNoteCreAbs>(s.t.blk, 1, only.get(), 1, 74, 0, 100));
  // With no usable note in the list the conversion reports failure, says one message and leaves
  // the controller events as they were.
  EXPECT_EQ(e->ConvToWrk(), 1);
  ASSERT_EQ(e->said.size(), 1u);
  EXPECT_EQ(e->said[0][1], zep::kadel::exptext::kCcAtTimeFailed);
  EXPECT_EQ(e->said[0][2], "ConvToWrk => CreWrkContCc");
  const Points before{{0, 64}, {700, 90}, {1200, 30}, {1800, 50}, {2600, 10}};
  EXPECT_EQ(Brightness(s.t.w.blk), before);

  auto mixed = ExpTree::List({&orphan, s.notes[1]});
  // One usable note is enough for success: the orphan is passed over and the note at 1440 gets its
  // change. Type 3 neither clears nor restores, so the other points stay.
  EXPECT_EQ(s.t.Add(new CKadelExpStresContCcNoteCreAbs(s.t.blk, 2, mixed.get(), 3, 74, 0, 100))->ConvToWrk(), 0);
  EXPECT_EQ(Brightness(s.t.w.blk), (Points{{0, 64}, {700, 90}, {1200, 30}, {1440, 100}, {1800, 50}, {2600, 10}}));
}

TEST(KadelExpStresContNote, CurvesFromEachNote) {
  // The listed note starts at 480; the curve runs from start add 10 to the end add, a point
  // every 60 ticks; the value in force at the return point comes back there.
  struct Row {
    const char* what;
    BYTE type;
    LONG start;
    short endAdd;
    Points after;
  };
  // With end offset 480 the curve spans 480 to 960. Halfway, at 720, the add is 15: the adding
  // type turns the 90 in force into 105, the replacing type writes 15 itself. An event inside the
  // span is moved too, 90 at 700 becoming 104. In type 0 the event at 1200, past the curve but
  // before the next note, takes the end add, 30 + 20 = 50, and 1440 still returns to the original
  // 30.
  const Row rows[] = {
      {"added, earlier value back at the next note (the events up to it moved by the end add)", 0, 0, 20,
       {{0, 64}, {480, 74}, {540, 75}, {600, 77}, {660, 78}, {700, 104}, {720, 105}, {780, 106}, {840, 107},
        {900, 109}, {960, 110}, {1200, 50}, {1440, 30}, {1800, 50}, {2600, 10}}},
      {"replacing, back at the next note", 1, 0, 20,
       {{0, 64}, {480, 10}, {540, 11}, {600, 13}, {660, 14}, {720, 15}, {780, 16}, {840, 17}, {900, 19},
        {960, 20}, {1440, 30}, {1800, 50}, {2600, 10}}},
      {"back at the curve's end, which the curve leaves a step early", 2, 0, 20,
       {{0, 64}, {480, 74}, {540, 75}, {600, 77}, {660, 78}, {700, 104}, {720, 106}, {780, 107}, {840, 109},
        {900, 110}, {960, 90}, {1200, 30}, {1800, 50}, {2600, 10}}},
      {"back at the curve's end, over its last point when the end add is 0", 2, 0, 0,
       {{0, 64}, {480, 74}, {540, 73}, {600, 71}, {660, 70}, {700, 96}, {720, 95}, {780, 94}, {840, 93},
        {900, 91}, {960, 90}, {1200, 30}, {1800, 50}, {2600, 10}}},
      {"a positive start offset counts from the note's start", 0, 120, 20,
       {{0, 64}, {480, 74}, {600, 76}, {672, 77}, {700, 103}, {744, 105}, {816, 107}, {888, 108}, {960, 110},
        {1200, 50}, {1440, 30}, {1800, 50}, {2600, 10}}},
  };
  for (const Row& row : rows) {
    Scene s;
    auto list = ExpTree::List({s.notes[0]});
    // The last four arguments are the start add, the end add, a curve parameter kept at 0 here,
    // and the step of 60 ticks.
    auto* e = s.t.Add(new Heard<CKadelExpStresContCcNoteCrv>(s.t.blk, 1, list.get(), row.type, 74, row.start, 480,
                                                             10, row.endAdd, 0, 60));
    EXPECT_EQ(e->ConvToWrk(), 0) << row.what;
    EXPECT_EQ(Brightness(s.t.w.blk), row.after) << row.what;
    // A successful conversion must also be silent, not just return 0.
    EXPECT_TRUE(e->said.empty()) << row.what;
  }
}

TEST(KadelExpStresContNote, CurveWithoutLengthFails) {
  struct Row {
    const char* what;
    LONG start, end;
  };
  // Offsets count from the note, so -600 and -500 put the first note's range at -120 to -20,
  // wholly before the start of the work, and no length is left.
  const Row rows[] = {{"end at the start", 100, 100}, {"end before the start", 200, 100},
                      {"both before the work", -600, -500}};
  for (const Row& row : rows) {
    Scene s;
    // In the last row the second note alone would have a valid range, 840 to 940. The unchanged
    // block shows that the failure at the first note ends the whole conversion, with a single
    // message.
    auto list = ExpTree::List({s.notes[0], s.notes[1]});
    auto* e = s.t.Add(new Heard<CKadelExpStresContCcNoteCrv>(s.t.blk, 1, list.get(), 0, 74, row.start, row.end, 0,
                                                             20, 0, 60));
    EXPECT_EQ(e->ConvToWrk(), 1) << row.what;
    ASSERT_EQ(e->said.size(), 1u) << row.what;
    EXPECT_EQ(e->said[0][1], zep::kadel::exptext::kCcInRangeFailed) << row.what;
    EXPECT_EQ(Brightness(s.t.w.blk), (Points{{0, 64}, {700, 90}, {1200, 30}, {1800, 50}, {2600, 10}})) << row.what;
  }
}

TEST(KadelExpStresContNote, ParameterTextsAndCopies) {
  Scene s;
  auto list = ExpTree::List({s.notes[0]});
  // An event list is written as its count followed by the references in braces. The number is read
  // from the note, so the expected text does not depend on how the fixture numbers its events.
  const std::string w = "1{:w" + std::to_string(s.notes[0]->GetEvntNo()) + "}";
  struct Row {
    CKadelExpEvnt* e;
    std::string line;
  };
  // Each argument differs from its neighbours, and several are negative or at a limit such as -128
  // and 127, so swapped fields or a lost sign would change the line.
  const Row rows[] = {
      {new CKadelExpStresContCcNoteCreAbs(s.t.blk, 1, list.get(), 3, 11, 20, 127),
       "e1:CKadelExpStresContCcNoteCreAbs( " + w + ", 3, 11, 20, 127 )"},
      {new CKadelExpStresContCcNoteCreAbs2(s.t.blk, 2, list.get(), 1, 74, -110, -5, 64),
       "e2:CKadelExpStresContCcNoteCreAbs2( " + w + ", 1, 74, -110, -5, 64 )"},
      {new CKadelExpStresContCcNoteCreRel(s.t.blk, 3, list.get(), 2, 1, -480, -128),
       "e3:CKadelExpStresContCcNoteCreRel( " + w + ", 2, 1, -480, -128 )"},
      {new CKadelExpStresContCcNoteCreRel2(s.t.blk, 4, list.get(), 8, 7, 0, 240, 12),
       "e4:CKadelExpStresContCcNoteCreRel2( " + w + ", 8, 7, 0, 240, 12 )"},
      {new CKadelExpStresContCcNoteCrv(s.t.blk, 5, list.get(), 13, 74, -120, 480, -300, 127, -4, 60),
       "e5:CKadelExpStresContCcNoteCrv( " + w + ", 13, 74, -120, 480, -300, 127, -4, 60 )"},
  };
  for (const Row& row : rows) {
    s.t.Add(row.e);
    EXPECT_EQ(Line(row.e), row.line);
    // The copy must write the same line, its own number and event list included; a member left out
    // of the copying would show here.
    EXPECT_EQ(CopiedLine(row.e, s.t.blk), row.line);
  }
}

}  // namespace
