/*
 * Runs the expression kinds that change lengths, velocities, keys, times and sound setup against
 * small sets of work data and checks what each conversion leaves behind. A typical test fills an
 * ExpTree with notes, hands a target list to a kind, calls ConvToWrk and reads the block back
 * through a helper such as Gates, OnOff or Statuses. The conversions return 0 for success and 1
 * for failure, and a kind wrapped in Heard keeps its messages in said, four strings to a message.
 * Conversions change the work data in place, so table tests build a fresh tree for each row, while
 * tests that chain conversions on one tree depend on their order.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpDebug.h"
#include "kadel/expr/KadelExpDur.h"
#include "kadel/expr/KadelExpInit.h"
#include "kadel/expr/KadelExpKey.h"
#include "kadel/expr/KadelExpStres.h"
#include "kadel/expr/KadelExpTime.h"
#include "kadel/tests/ExprFixture.h"
#include "kadel/work/KadelTexts.h"

using namespace kadeltest;

namespace {

// Takes the gate time of every event in block order without looking at the status, so a block that
// also held controllers would add entries to the result.
std::vector<int64_t> Gates(CKadelWrkBlk* blk) {
  std::vector<int64_t> out;
  for (POSITION p = blk->GetHeadPos(); p;) out.push_back(blk->GetNext(p)->GetGateTime());
  return out;
}

// The table pins the rounding as well as the rule. At 50 % a gate of 481 gives 240, so the half
// tick is dropped. At 33 % the factor is 338 out of 1024, and 480 × 338 / 1024 = 158.4 gives 158.
TEST(KadelExpDur, EachKindRewritesTheGateTimes) {
  struct Row {
    const char* what;
    std::function<CKadelExpEvnt*(CKadelExpBlk*, CKadelEvntList*)> make;
    std::vector<int64_t> before, after;
  };
  // For the break point rows, gates up to 480 are scaled and longer ones move by a fixed amount,
  // the change that 480 itself would get. At 80 % that is 96 ticks: 480 becomes 384, 481 becomes
  // 385 and 960 becomes 864. At 120 % the same 96 ticks are added, so 960 becomes 1056, while 100
  // is scaled to 120.
  const Row rows[] = {
      {"fixed", [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpDurAbs(b, 1, l, 240); },
       {900, 0}, {240, 240}},
      {"100 % keeps", [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpDurRel(b, 1, l, 100); },
       {481, 900}, {481, 900}},
      {"50 %", [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpDurRel(b, 1, l, 50); },
       {481, 900}, {240, 450}},
      {"33 % is factor 338", [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpDurRel(b, 1, l, 33); },
       {1024, 480}, {338, 158}},
      {"ticks added, never negative",
       [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpDurRel2(b, 1, l, -500); }, {300, 960}, {0, 460}},
      {"break point 480 at 80 %",
       [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpDurBp(b, 1, l, 480, 80); }, {240, 480},
       {192, 384}},
      {"break point: longer notes lose 20 % of it",
       [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpDurBp(b, 1, l, 480, 80); }, {960, 481},
       {864, 385}},
      {"break point above 100 % lengthens",
       [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpDurBp(b, 1, l, 480, 120); }, {960, 100},
       {1056, 120}},
  };
  // The gates are compared as a whole vector, so each row needs a tree whose block holds nothing
  // but its own two notes.
  for (const Row& row : rows) {
    ExpTree t;
    auto* a = t.w.Note(0, 60, 80, row.before[0]);
    auto* b = t.w.Note(960, 62, 80, row.before[1]);
    auto list = ExpTree::List({a, b});
    CKadelExpEvnt* e = t.Add(row.make(t.blk, list.get()));
    EXPECT_EQ(e->ConvToWrk(), 0) << row.what;
    EXPECT_EQ(Gates(t.w.blk), row.after) << row.what;
  }
  // mag × 10.24 rounded to the nearest whole number, up to the largest magnification.
  for (const auto& [mag, factor] : std::vector<std::pair<WORD, int>>{
           {0, 0}, {1, 10}, {7, 72}, {33, 338}, {100, 1024}, {65535, 671078}})
    EXPECT_EQ(CKadelExpDurRel::Factor(mag), factor) << mag;
}

// An expression without targets fails, and by default it also reports one message. The strings are
// the stage, the problem, the method and a value, which is empty here.
TEST(KadelExpDur, EmptyOrBrokenTargetsFailAndSpeakOnlyWhileTheErrorKindIsZero) {
  ExpTree t;
  auto* a = t.w.Note(0, 60, 80, 480);
  auto* e = t.Add(new Heard<CKadelExpDurAbs>(t.blk, 1, nullptr, 240));
  EXPECT_EQ(e->ConvToWrk(), 1);
  ASSERT_EQ(e->said.size(), 1u);
  EXPECT_EQ(e->said[0], (std::vector<std::string>{zep::kadel::text::kEditStage1,
                                                  zep::kadel::exptext::kNoteEditFailed, "ConvToWrk", ""}));
  // A nonzero error kind silences the message but not the failure: the return code is still 1 and
  // said stays at the one entry from the first call.
  e->SetErrKind(1);
  EXPECT_EQ(e->ConvToWrk(), 1);
  EXPECT_EQ(e->said.size(), 1u);

  // A null entry stops the walk; what came before stays changed.
  auto* f = t.Add(new CKadelExpDurAbs(t.blk, 2, nullptr, 100));
  // Although it was built with a null list, the expression has a list of its own that can be
  // filled afterwards. The valid note goes in ahead of the null so that the test can see how far
  // the walk got.
  f->GetWrkEvntListPtr()->AddTail(a);
  f->GetWrkEvntListPtr()->AddTail(static_cast<CKadelWrkEvnt*>(nullptr));
  EXPECT_EQ(f->ConvToWrk(), 1);
  EXPECT_EQ(a->GetGateTime(), 100);
}

// In 4/4 a measure is 1920 ticks here, so 2/1/0 is tick 1920 and 3/1/0 is tick 3840. Both ends
// belong to the range: the note at 1920 goes from 240 to 192 and the one at 3840 from 960 to 864,
// while those at 0 and 4000 keep 960.
TEST(KadelExpDur, AllChangesNotesBetweenTwoPositionsInclusive) {
  ExpTree t;
  t.w.Beat(1, 4, 4);
  t.w.Note(0, 60, 80, 960);       // before the start
  t.w.Note(1920, 60, 80, 240);    // measure 2: the start
  t.w.Note(2400, 62, 80, 960);    // inside
  t.w.Note(3840, 64, 80, 960);    // measure 3: exactly the end
  t.w.Cc(2000, 7, 100);           // not a note
  auto* other = t.w.Note(2500, 65, 80, 960);
  other->SetStatus(0x91);         // inside, but a note-on of another channel is not exactly 0x90
  t.w.Note(4000, 67, 80, 960);    // after the end
  CKadelMeas from(2, 1, 0), to(3, 1, 0);
  auto* e = t.Add(new CKadelExpDurAll(t.blk, 1, &from, &to, 480, 80));
  EXPECT_EQ(e->ConvToWrk(), 0);
  std::vector<int64_t> gates;
  for (POSITION p = t.w.blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* ev = t.w.blk->GetNext(p);
    // The filter matches the rule under test, exactly 0x90. It leaves out the controller as well
    // as the 0x91 note, which is why that note's gate time is checked separately below.
    if (ev->GetStatus() == 0x90) gates.push_back(ev->GetGateTime());
  }
  EXPECT_EQ(gates, (std::vector<int64_t>{960, 192, 864, 864, 960}));
  EXPECT_EQ(other->GetGateTime(), 960);

  // A missing block is a failure, but a block with no notes in the range is not. That differs from
  // the kinds with a target list, such as CKadelExpDurAbs, where having no targets returns 1.
  CKadelExpDurAll lost(nullptr, 2, &from, &to, 480, 80);  // no middle block
  EXPECT_EQ(lost.ConvToWrk(), 1);
  ExpTree empty;
  auto* none = empty.Add(new CKadelExpDurAll(empty.blk, 1, &from, &to, 480, 80));
  EXPECT_EQ(none->ConvToWrk(), 0);
}

// Fourteen notes are made so that the last two carry event numbers 12 and 13, which the text shows
// after the count of targets. Those two-digit numbers then serve to find and delete one target in
// the copied work data.
TEST(KadelExpDur, ParameterTextsAndRelinkDropsMissingTargets) {
  ExpTree t;
  std::vector<CKadelWrkEvnt*> notes;
  for (int i = 0; i < 14; ++i) notes.push_back(t.w.Note(i * 480, 60, 80, 480));
  auto list = ExpTree::List({notes[12], notes[13]});
  auto* bp = t.Add(new CKadelExpDurBp(t.blk, 3, list.get(), 480, 80));
  CStringList params;
  EXPECT_EQ(CKadelExpUtil::GetEvntParam(bp, params), 0);
  EXPECT_EQ(Lines(params), (std::vector<std::string>{"2{:w12,:w13}", "480", "80"}));
  CKadelMeas from(2, 3, 10), to(4, 1, 0);
  auto* all = t.Add(new CKadelExpDurAll(t.blk, 4, &from, &to, 240, 75));
  EXPECT_EQ(Line(all), "e4:CKadelExpDurAll( 2/3/10, 4/1/0, 240, 75 )");
  auto* rel2 = t.Add(new CKadelExpDurRel2(t.blk, 5, list.get(), -30));
  EXPECT_EQ(Line(rel2), "e5:CKadelExpDurRel2( 2{:w12,:w13}, -30 )");

  // The copy's work data lacks event 13: the relinked copy keeps one target.
  CKadelWrk other;
  // The assignment gives a second set of work data with the same event numbers but its own events.
  // Deleting number 13 there leaves the original note in place, so the relink has one number it
  // can match and one it cannot.
  other = t.w.wrk;
  CKadelWrkEvnt* gone = nullptr;
  other.GetEvntPos(13, &gone);
  ASSERT_NE(gone, nullptr);
  other.DeleteEvntPos(gone);
  // Relinking looks the targets up by number in the given work data and swaps them for the events
  // found there, so the remaining target now has the copy as its root. A target that is missing is
  // dropped without an error, whereas null work data returns 1.
  EXPECT_EQ(bp->ReLinkWrkEvntList(&other), 0);
  EXPECT_EQ(bp->GetWrkEvntListPtr()->GetCount(), 1);
  EXPECT_EQ(bp->GetWrkEvntListPtr()->GetHead()->GetRoot(), &other);
  EXPECT_EQ(bp->ReLinkWrkEvntList(nullptr), 1);
}

// Shifted velocities are held within 0 to 127: 120 + 20 = 140 ends at 127, and 30 - 50 = -20 ends
// at 0. The second note of each shift row stays inside the range and shows the plain sum.
TEST(KadelExpStres, NoteKindsSetOrShiftVelocities) {
  struct Row {
    const char* what;
    std::function<CKadelExpEvnt*(CKadelExpBlk*, CKadelEvntList*)> make;
    std::vector<int> before, after;
  };
  const Row rows[] = {
      {"fixed", [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpStresVeloNoteAbs(b, 1, l, 100); },
       {1, 127}, {100, 100}},
      {"+20 stops at 127",
       [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpStresVeloNoteRel(b, 1, l, 20); }, {120, 80},
       {127, 100}},
      {"-50 stops at 0",
       [](CKadelExpBlk* b, CKadelEvntList* l) { return new CKadelExpStresVeloNoteRel(b, 1, l, -50); }, {30, 80},
       {0, 30}},
  };
  for (const Row& row : rows) {
    ExpTree t;
    auto* a = t.w.Note(0, 60, static_cast<BYTE>(row.before[0]), 480);
    auto* b = t.w.Note(480, 62, static_cast<BYTE>(row.before[1]), 480);
    auto list = ExpTree::List({a, b});
    EXPECT_EQ(t.Add(row.make(t.blk, list.get()))->ConvToWrk(), 0) << row.what;
    EXPECT_EQ(Velos(t.w.blk), row.after) << row.what;
  }
}

// The controller stands between two notes in the list. The walk stops there with one message: the
// first note already has 110 and keeps it, the second still has 80, so a failed conversion can
// leave the list half changed.
TEST(KadelExpStres, NoteKindsFailAtANonNoteAndOnEmptyLists) {
  ExpTree t;
  auto* a = t.w.Note(0, 60, 80, 480);
  auto* cc = t.w.Cc(100, 7, 90);
  auto* b = t.w.Note(480, 62, 80, 480);
  auto list = ExpTree::List({a, cc, b});
  auto* abs = t.Add(new Heard<CKadelExpStresVeloNoteAbs>(t.blk, 1, list.get(), 110));
  EXPECT_EQ(abs->ConvToWrk(), 1);
  EXPECT_EQ(Velos(t.w.blk), (std::vector<int>{110, 80}));
  EXPECT_EQ(abs->said.size(), 1u);

  auto* empty = t.Add(new Heard<CKadelExpStresVeloNoteAbs>(t.blk, 2, nullptr, 110));
  EXPECT_EQ(empty->ConvToWrk(), 1);
  auto* zero = t.Add(new Heard<CKadelExpStresVeloNoteRel>(t.blk, 3, nullptr, 0));
  EXPECT_EQ(zero->ConvToWrk(), 0);  // nothing to add: success before the list is looked at
  EXPECT_TRUE(zero->said.empty());
}

// The six notes lie at 0, 960 and so on up to 4800, so measure 2 starts at the third and measure 3
// at the fifth. Each call works on what the one before left: without the mark set at measure 3 by
// the first, the later ones would have nothing there to stop them.
TEST(KadelExpStres, TimeKindsChangeTheNotesUpToTheNextVelocityMark) {
  ExpTree t;
  t.w.Beat(1, 4, 4);
  for (int i = 0; i < 6; ++i) t.w.Note(i * 960, 60, 80, 480);
  CKadelMeas m2(2, 1, 0), m3(3, 1, 0), near(2, 1, 100);
  // Fixed velocity from measure 3 sets a mark there.
  EXPECT_EQ(t.Add(new CKadelExpStresVeloTimeAbs(t.blk, 1, 0, &m3, 50))->ConvToWrk(), 0);
  EXPECT_EQ(Velos(t.w.blk), (std::vector<int>{80, 80, 80, 80, 50, 50}));
  // From measure 2 the shift stops before that mark.
  EXPECT_EQ(t.Add(new CKadelExpStresVeloTimeRel(t.blk, 2, 0, &m2, 30))->ConvToWrk(), 0);
  EXPECT_EQ(Velos(t.w.blk), (std::vector<int>{80, 80, 110, 110, 50, 50}));
  // Type 1 starts at the note nearest the position (1920, not 2020).
  EXPECT_EQ(t.Add(new CKadelExpStresVeloTimeAbs(t.blk, 3, 1, &near, 20))->ConvToWrk(), 0);
  EXPECT_EQ(Velos(t.w.blk), (std::vector<int>{80, 80, 20, 20, 50, 50}));

  // Types 0 and 1 are the ones used above; type 2 is refused, and the fourth string of the message
  // carries the rejected number.
  auto* bad = t.Add(new Heard<CKadelExpStresVeloTimeAbs>(t.blk, 4, 2, &m2, 20));
  EXPECT_EQ(bad->ConvToWrk(), 1);
  ASSERT_EQ(bad->said.size(), 1u);
  EXPECT_EQ(bad->said[0][1], zep::kadel::exptext::kUnknownProcNo);
  EXPECT_EQ(bad->said[0][3], std::string(zep::kadel::exptext::kProcNoIs) + "2");

  // Type 1 has to find a note to start from, so an empty block is a failure. The third string
  // names the inner step as well as ConvToWrk, which tells this case from a bad type.
  ExpTree silent;  // no notes near the position: type 1 fails
  auto* lone = silent.Add(new Heard<CKadelExpStresVeloTimeRel>(silent.blk, 1, 1, &m2, 5));
  EXPECT_EQ(lone->ConvToWrk(), 1);
  ASSERT_EQ(lone->said.size(), 1u);
  EXPECT_EQ(lone->said[0][2], "ConvToWrk => ResetWrkVeloType1");
}

// The texts show the arguments as they were given, not as a conversion would limit them: 200 is
// written although velocities end at 127. A null position is written as 1/1/0.
TEST(KadelExpStres, ParameterTexts) {
  ExpTree t;
  auto* a = t.w.Note(0, 60, 80, 480);
  auto list = ExpTree::List({a});
  CKadelMeas pos(5, 2, 240);
  const std::string w = ":w" + std::to_string(a->GetEvntNo());
  EXPECT_EQ(Line(t.Add(new CKadelExpStresVeloNoteAbs(t.blk, 1, list.get(), 200))),
            "e1:CKadelExpStresVeloNoteAbs( 1{" + w + "}, 200 )");
  EXPECT_EQ(Line(t.Add(new CKadelExpStresVeloNoteRel(t.blk, 2, list.get(), -7))),
            "e2:CKadelExpStresVeloNoteRel( 1{" + w + "}, -7 )");
  EXPECT_EQ(Line(t.Add(new CKadelExpStresVeloTimeAbs(t.blk, 3, 1, &pos, 64))),
            "e3:CKadelExpStresVeloTimeAbs( 1, 5/2/240, 64 )");
  EXPECT_EQ(Line(t.Add(new CKadelExpStresVeloTimeRel(t.blk, 4, 0, nullptr, -128))),
            "e4:CKadelExpStresVeloTimeRel( 0, 1/1/0, -128 )");
}

TEST(KadelExpKey, ShiftTransposesNotesAndTheirKeyRecords) {
  struct Row {
    int key, shift, got;
  };
  // Keys are held within 0 to 127 like velocities: 120 + 12 = 132 ends at 127 and 5 - 12 = -7 ends
  // at 0.
  const Row rows[] = {{60, 5, 65}, {120, 12, 127}, {5, -12, 0}, {64, 0, 64}};
  for (const Row& row : rows) {
    ExpTree t;
    auto* n = t.w.Note(0, static_cast<BYTE>(row.key), 80, 480);
    auto list = ExpTree::List({n});
    EXPECT_EQ(t.Add(new CKadelExpKeySft(t.blk, 1, list.get(), static_cast<char>(row.shift)))->ConvToWrk(), 0);
    EXPECT_EQ(n->GetPost1(), row.got) << row.key << row.shift;
  }

  // A controller in the list is reported, the notes around it still move.
  ExpTree t;
  auto* a = t.w.Note(0, 60, 80, 480);
  auto* cc = t.w.Cc(10, 7, 90);
  auto* b = t.w.Note(480, 62, 80, 480);
  auto* c = t.w.Note(960, 64, 80, 480);
  auto list = ExpTree::List({a, cc, b});
  auto* e = t.Add(new Heard<CKadelExpKeySft>(t.blk, 2, list.get(), 2));
  // a stands for b, b for c, c is a root: the keys follow along the chain.
  CKadelPos* rec = nullptr;
  // Position records are fetched by event, and each one can refer to another note. The links are
  // set before the conversion so that shifting a and b has a chain to follow. c is not in the
  // target list; it is reached through the links.
  ASSERT_EQ(t.w.wrk.GetEvntPos(a, &rec), 0);
  rec->SetRefWrkEvnt(b);
  ASSERT_EQ(t.w.wrk.GetEvntPos(b, &rec), 0);
  rec->SetRefWrkEvnt(c);
  // Unlike the velocity kinds, this one carries on past an event that is not a note. The result is
  // 1 because of the controller, yet both notes have moved by 2: a from 60 to 62 and b from 62 to
  // 64.
  EXPECT_EQ(e->ConvToWrk(), 1);
  ASSERT_EQ(e->said.size(), 1u);
  EXPECT_EQ(e->said[0][3], std::string(zep::kadel::exptext::kNoteEvntIs) + std::to_string(cc->GetEvntNo()));
  EXPECT_EQ(a->GetPost1(), 62);
  EXPECT_EQ(b->GetPost1(), 64);
  ASSERT_EQ(t.w.wrk.GetEvntPos(c, &rec), 0);
  EXPECT_EQ(rec->GetKeyHead(), 64);  // b's shift reached c last
  EXPECT_EQ(rec->GetKeyTail(), 64);
  ASSERT_EQ(t.w.wrk.GetEvntPos(a, &rec), 0);
  EXPECT_EQ(rec->GetKeyHead(), 62);

  // A shift of 0 succeeds before the targets are looked at, so neither the controller in the list
  // nor the null block matters.
  CKadelExpKeySft zero(nullptr, 3, list.get(), 0);  // nothing to do, even over a controller
  EXPECT_EQ(zero.ConvToWrk(), 0);
  // An empty list and no list at all are different cases here. Constructed with null, the
  // expression has an empty list and succeeds with nothing to do; after SetWrkEvntList(nullptr) it
  // has none and returns 1.
  CKadelExpKeySft empty(nullptr, 4, nullptr, 1);
  EXPECT_EQ(empty.ConvToWrk(), 0);
  empty.SetWrkEvntList(nullptr);
  EXPECT_EQ(empty.ConvToWrk(), 1);
  EXPECT_EQ(Line(t.Add(new CKadelExpKeySft(t.blk, 5, list.get(), -3))),
            "e5:CKadelExpKeySft( 3{:w" + std::to_string(a->GetEvntNo()) + ",:w" + std::to_string(cc->GetEvntNo()) +
                ",:w" + std::to_string(b->GetEvntNo()) + "}, -3 )");
}

// The text form keeps a number's type visible: the double 2 is written as 2.0, the integer -7
// without a point, and strings stand in double quotes.
TEST(KadelExpDebug, DebugKindsShowTheirValuesAndChangeNothing) {
  ExpTree t;
  auto* a = t.w.Note(0, 60, 80, 480);
  auto list = ExpTree::List({a});
  const std::string w = "1{:w" + std::to_string(a->GetEvntNo()) + "}";
  struct Row {
    CKadelExpEvnt* e;
    std::string line;
  };
  const Row rows[] = {
      {new CKadelExpDebug_d(t.blk, 1, list.get(), 0.25), "e1:CKadelExpDebug_d( " + w + ", 0.25 )"},
      {new CKadelExpDebug_d(t.blk, 2, list.get(), 2), "e2:CKadelExpDebug_d( " + w + ", 2.0 )"},
      {new CKadelExpDebug_d(t.blk, 3, list.get(), -1.5), "e3:CKadelExpDebug_d( " + w + ", -1.5 )"},
      {new CKadelExpDebug_i(t.blk, 4, list.get(), -7), "e4:CKadelExpDebug_i( " + w + ", -7 )"},
      {new CKadelExpDebug_i2(t.blk, 5, list.get(), "abc", 7), "e5:CKadelExpDebug_i2( " + w + ", \"abc\", 7 )"},
  };
  for (const Row& row : rows) {
    t.Add(row.e);
    EXPECT_EQ(Line(row.e), row.line);
    // One sum covers the four conversion stages, which are each expected to return 0. The gate
    // time and key are compared once, after the whole table has run on the same note.
    EXPECT_EQ(row.e->ConvToWrk() + row.e->ConvToWrkCombine() + row.e->ConvToWrk2() + row.e->ConvToWrk3(), 0);
  }
  EXPECT_EQ(a->GetGateTime(), 480);
  EXPECT_EQ(a->GetPost1(), 60);
}

// The targets start at 60 and 960. An offset of -120 gives -60, held at 0, and 840; an offset of
// 30 gives 90 and 990. A length of 0 makes no notes but still counts as success.
TEST(KadelExpCre, NewNotesAtAnOffsetFromEachTarget) {
  struct Row {
    const char* what;
    LONG time;
    DWORD dur;
    std::vector<int64_t> made;  // start times of the new notes (key 72)
  };
  const Row rows[] = {
      {"before the first target, not before 0", -120, 100, {0, 840}},
      {"after each target", 30, 100, {90, 990}},
      {"no length", 30, 0, {}},
  };
  for (const Row& row : rows) {
    ExpTree t;
    auto* a = t.w.Note(60, 60, 80, 480);
    auto* b = t.w.Note(960, 62, 80, 480);
    auto list = ExpTree::List({a, b});
    auto* e = t.Add(new CKadelExpCreNote(t.blk, 1, list.get(), 0, row.time, row.dur, 72, 99));
    EXPECT_EQ(e->ConvToWrk(), 0) << row.what;
    std::vector<int64_t> made;
    for (POSITION p = t.w.blk->GetHeadPos(); p;) {
      CKadelWrkEvnt* n = t.w.blk->GetNext(p);
      // Key 72 marks the new notes, since the targets have keys 60 and 62. Both sorts share the
      // block, so without this test the targets would be counted as made.
      if (n->GetPost1() != 72) continue;
      EXPECT_EQ(n->GetPost2(), 99);
      EXPECT_EQ(n->GetGateTime(), static_cast<int64_t>(row.dur));
      made.push_back(n->GetTime());
    }
    EXPECT_EQ(made, row.made) << row.what;
  }
  ExpTree t;
  auto* a = t.w.Note(0, 60, 80, 480);
  auto empty = ExpTree::List({});
  // The null entry does not show in the text: two entries went in, and the count reads 1. This
  // expression is never converted; it is there for its text and its copy.
  auto withNull = ExpTree::List({a, nullptr});
  auto* none = t.Add(new Heard<CKadelExpCreNote>(t.blk, 1, empty.get(), 0, 0, 100, 72, 99));
  EXPECT_EQ(none->ConvToWrk(), 1);
  ASSERT_EQ(none->said.size(), 1u);
  EXPECT_EQ(none->said[0][1], zep::kadel::exptext::kNoteEditFailed);
  auto* broken = t.Add(new CKadelExpCreNote(t.blk, 2, withNull.get(), 3, -10, 100, 72, 99));
  EXPECT_EQ(Line(broken), "e2:CKadelExpCreNote( 1{:w" + std::to_string(a->GetEvntNo()) + "}, 3, -10, 100, 72, 99 )");
  EXPECT_EQ(CopiedLine(broken, t.blk), Line(broken));
}

// Each pair is the start time and the length, not the end time, in block order. The rows of the
// swing test use the same form.
std::vector<std::pair<int64_t, int64_t>> OnOff(CKadelWrkBlk* blk) {
  std::vector<std::pair<int64_t, int64_t>> out;
  for (POSITION p = blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = blk->GetNext(p);
    out.push_back({e->GetTime(), e->GetGateTime()});
  }
  return out;
}

// The move takes b from 300 to -700, which is held at 0. That puts it ahead of the note at 100, so
// its place in the block has to change too.
TEST(KadelExpTime, ShiftMovesNotesAndResortsThem) {
  ExpTree t;
  auto* a = t.w.Note(100, 60, 80, 200);
  auto* b = t.w.Note(300, 62, 80, 200);
  auto list = ExpTree::List({b});
  EXPECT_EQ(t.Add(new CKadelExpTimeSft(t.blk, 1, list.get(), -1000))->ConvToWrk(), 0);
  EXPECT_EQ(b->GetTime(), 0);
  EXPECT_EQ(t.w.blk->GetEvnt(0), b);  // now first in its block
  EXPECT_EQ(a->GetTime(), 100);
  auto* none = t.Add(new Heard<CKadelExpTimeSft>(t.blk, 2, nullptr, 10));
  EXPECT_EQ(none->ConvToWrk(), 1);
  EXPECT_EQ(none->said.size(), 1u);
}

// With a group of 480 in two divisions, the middle point 240 moves to 320 and times between the
// points are stretched evenly. Start and end are mapped separately and the gate is their
// difference: 120 goes to 160 and 360 to 400, so the gate stays 240.
TEST(KadelExpTime, SwingAndWaltzGrids) {
  struct Row {
    const char* what;
    std::vector<std::pair<int64_t, int64_t>> notes;  // on, gate
    BYTE type;
    DWORD group;
    int rc;
    std::vector<std::pair<int64_t, int64_t>> after;
  };
  // For type 1 the grid starts at 480: 500 maps to 506.7, rounded to 507, and the end 600 maps to
  // 640, leaving 133. For type 0 it starts at the first listed note: 500 stays and 600 maps to
  // 633. A listed note before that start makes the result 1 and is left alone, while the first
  // note is still changed.
  const Row rows[] = {
      {"straight eighths to 2:1", {{0, 240}, {240, 240}}, 0, 480, 0, {{0, 320}, {320, 160}}},
      {"offsets 120 and 360", {{120, 240}}, 1, 480, 0, {{160, 240}}},
      {"on and off left alone", {{0, 240}, {240, 240}}, 6, 480, 0, {{0, 240}, {240, 240}}},
      {"grid from the bar: 480, 960", {{500, 100}}, 1, 480, 0, {{507, 133}}},
      {"grid from the note: 500, 980", {{500, 100}}, 0, 480, 0, {{500, 133}}},
      {"an earlier note lies before the grid", {{500, 100}, {100, 100}}, 0, 480, 1, {{100, 100}, {500, 133}}},
      {"a group of no length", {{0, 240}}, 0, 0, 1, {{0, 240}}},
  };
  for (const Row& row : rows) {
    ExpTree t;
    std::vector<CKadelWrkEvnt*> made;
    // Notes are made and listed in row order, but OnOff reads them in block order. The row with
    // the earlier note needs this difference: 500 comes first in the list and so sets the grid,
    // though 100 comes first in the result.
    for (auto [on, gate] : row.notes) made.push_back(t.w.Note(on, 60, 80, gate));
    CKadelEvntList list;
    for (auto* e : made) list.AddTail(e);
    EXPECT_EQ(t.Add(new CKadelExpTimeSwing(t.blk, 1, &list, row.type, row.group, 2, 1, 320))->ConvToWrk(), row.rc)
        << row.what;
    EXPECT_EQ(OnOff(t.w.blk), row.after) << row.what;
  }
  ExpTree t;
  auto* n = t.w.Note(0, 60, 80, 480);
  auto list = ExpTree::List({n});
  // Two divisions are refused for a waltz and three accepted. In a group of 1440 the first
  // division ends at 480 and is moved to 600, so the note's end goes from 480 to 600 while its
  // start stays at 0. The refused call must leave the note alone for the second to arrive at 600.
  EXPECT_EQ(t.Add(new CKadelExpTimeWaltz(t.blk, 1, list.get(), 0, 1440, 2, 1, 480, 2, 960))->ConvToWrk(), 1);
  EXPECT_EQ(t.Add(new CKadelExpTimeWaltz(t.blk, 2, list.get(), 0, 1440, 3, 1, 600, 2, 1000))->ConvToWrk(), 0);
  EXPECT_EQ(n->GetTime(), 0);
  EXPECT_EQ(n->GetGateTime(), 600);
  EXPECT_EQ(Line(t.Add(new CKadelExpTimeWaltz(t.blk, 3, list.get(), 1, 1440, 3, 1, 600, 2, 1000))),
            "e3:CKadelExpTimeWaltz( 1{:w" + std::to_string(n->GetEvntNo()) + "}, 1, 1440, 3, 1, 600, 2, 1000 )");
}

std::vector<int> Statuses(CKadelWrkBlk* blk) {
  std::vector<int> out;
  for (POSITION p = blk->GetHeadPos(); p;) out.push_back(blk->GetNext(p)->GetStatus());
  return out;
}

// The bytes of the block's first system-exclusive event at the time, empty when there is none.
std::vector<BYTE> SysExAt(CKadelWrkBlk* blk, int64_t time) {
  for (POSITION p = blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = blk->GetNext(p);
    if (e->GetStatus() != 0xF0 || e->GetTime() != time) continue;
    BYTE* data = nullptr;
    const DWORD length = e->GetSys(&data);
    return std::vector<BYTE>(data, data + length);
  }
  return {};
}

// Type 0 writes at the given time, type 1 at 5 ticks before the note nearest to it. From 960 the
// note at 480 is closer than the one at 1920, giving 475. For a note at 3 there is no room for 5
// ticks, and the event lands on the note's own tick instead.
TEST(KadelExpInit, PitchBendRangeAtTimesAndNearestNotes) {
  struct Row {
    const char* what;
    BYTE type, range;
    std::vector<int64_t> notes;
    int rc;
    int64_t at;  // where the RPN lands, -1 for nowhere
    std::string value;
  };
  const Row rows[] = {
      {"range 12 at the time", 0, 12, {}, 0, 960, ""},
      {"range 13", 0, 13, {}, 1, -1, std::string(zep::kadel::exptext::kRangeIs) + "13"},
      {"type 2", 2, 2, {}, 1, -1, std::string(zep::kadel::exptext::kProcNoIs) + "2"},
      {"nearest note at 480", 1, 2, {480, 1920}, 0, 475, ""},
      {"nearest note at 3", 1, 2, {3}, 0, 3, ""},
      {"no note near", 1, 2, {}, 1, -1, ""},
  };
  for (const Row& row : rows) {
    ExpTree t;
    for (int64_t n : row.notes) t.w.Note(n, 60, 80, 100);
    // The braces make the argument an int64_t, a time in ticks; other tests pass a pointer to a
    // CKadelMeas in this place.
    auto* e = t.Add(new Heard<CKadelExpInitPbRange>(t.blk, 1, row.type, int64_t{960}, row.range));
    EXPECT_EQ(e->ConvToWrk(), row.rc) << row.what;
    CKadelWrkEvnt* rpn = nullptr;
    for (POSITION p = t.w.blk->GetHeadPos(); p;) {
      CKadelWrkEvnt* ev = t.w.blk->GetNext(p);
      if (ev->GetStatus() == 0x20) rpn = ev;
    }
    if (row.at < 0) {
      EXPECT_EQ(rpn, nullptr) << row.what;
    } else {
      ASSERT_NE(rpn, nullptr) << row.what;
      EXPECT_EQ(rpn->GetTime(), row.at) << row.what;
      EXPECT_EQ(rpn->GetPost3(), row.range) << row.what;
    }
    // An empty value means that the message is not checked. The row without a near note is one of
    // these, though it is expected to fail.
    if (!row.value.empty()) {
      ASSERT_EQ(e->said.size(), 1u) << row.what;
      EXPECT_EQ(e->said[0][3], row.value) << row.what;
    }
  }
}

// The three conversions run out of time order, so the statuses show where sorting put them: the
// voice at 0 comes first, and at tick 480 one system-exclusive event stands on each side of the
// note. The index lookups below rely on this order.
TEST(KadelExpInit, SystemExclusiveAndVoiceEvents) {
  ExpTree t;
  t.w.Note(480, 60, 80, 100);
  EXPECT_EQ(t.Add(new CKadelExpInitPrmChange(t.blk, 1, int64_t{480}, "4C", "080007", "01"))->ConvToWrk(), 0);
  EXPECT_EQ(t.Add(new CKadelExpInitZvinit(t.blk, 2, int64_t{480}))->ConvToWrk(), 0);
  EXPECT_EQ(t.Add(new CKadelExpInitPro(t.blk, 3, int64_t{0}, 1, 2, 40))->ConvToWrk(), 0);
  // System On before the note of its tick, the parameter change after it.
  EXPECT_EQ(Statuses(t.w.blk), (std::vector<int>{0x30, 0xF0, 0x90, 0xF0}));
  CKadelWrkEvnt* prm = t.w.blk->GetEvnt(3);
  BYTE* data = nullptr;
  // GetSys hands out the bytes after the 0xF0 status, up to and including the closing 0xF7. The
  // parameter texts are read as hexadecimal pairs, so 080007 becomes 08 00 07.
  const DWORD length = prm->GetSys(&data);
  EXPECT_EQ(std::vector<BYTE>(data, data + length), (std::vector<BYTE>{0x43, 0x10, 0x4C, 0x08, 0x00, 0x07, 0x01, 0xF7}));
  CKadelWrkEvnt* on = t.w.blk->GetEvnt(1);
  const DWORD onLength = on->GetSys(&data);
  EXPECT_EQ(std::vector<BYTE>(data, data + onLength),
            (std::vector<BYTE>{0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}));
  CKadelWrkEvnt* voice = t.w.blk->GetEvnt(0);
  EXPECT_EQ(voice->GetPost1(), 1);
  EXPECT_EQ(voice->GetPost3(), 40);

  struct Bad {
    const char* what;
    CKadelExpInit* e;
    int rc;
  };
  // Digits must come in whole pairs, so one data digit or five address digits are refused.
  // INT64_MAX stands for no time at all and succeeds without writing. The count stays at 4 after
  // each row: the note and the three events made above.
  const Bad bad[] = {
      {"one data digit", new CKadelExpInitPrmChange(t.blk, 4, int64_t{0}, "4C", "080007", "1"), 1},
      {"five address digits", new CKadelExpInitPrmChangeZv(t.blk, 5, int64_t{0}, "08000", "01"), 1},
      {"no time", new CKadelExpInitPrmChange(t.blk, 6, INT64_MAX, "4C", "080007", "01"), 0},
      {"no such track", new CKadelExpInitPrmChange2(t.blk, 7, 9, 0, int64_t{0}, "4C", "080007", "01"), 1},
  };
  for (const Bad& b : bad) {
    t.Add(b.e);
    EXPECT_EQ(b.e->ConvToWrk(), b.rc) << b.what;
    EXPECT_EQ(t.w.blk->GetCount(), 4) << b.what;
  }
  auto* lost = t.Add(new Heard<CKadelExpInitPro2>(t.blk, 8, 9, 0, int64_t{0}, 0, 0, 1));
  EXPECT_EQ(lost->ConvToWrk(), 1);
  ASSERT_EQ(lost->said.size(), 1u);
  EXPECT_EQ(lost->said[0][3], zep::kadel::exptext::kNoTargetBlk);
  // The forms ending in 2 name their target by track and block number. Track 9 does not exist and
  // fails; with the real track number and block 0 the event lands in the same block, making 5.
  auto* addressed = t.Add(new CKadelExpInitZvinit2(t.blk, 9, static_cast<WORD>(t.w.trk->GetTrkNo()), 0, int64_t{0}));
  EXPECT_EQ(addressed->ConvToWrk(), 0);
  EXPECT_EQ(t.w.blk->GetCount(), 5);
  // The ZV forms name the tone generator's model themselves.
  const std::vector<BYTE> zv = {0x43, 0x10, 0x4C, 0x08, 0x00, 0x07, 0x01, 0xF7};
  EXPECT_EQ(t.Add(new CKadelExpInitPrmChangeZv(t.blk, 10, int64_t{1920}, "080007", "01"))->ConvToWrk(), 0);
  EXPECT_EQ(SysExAt(t.w.blk, 1920), zv);
  EXPECT_EQ(t.Add(new CKadelExpInitPrmChangeZv2(t.blk, 11, static_cast<WORD>(t.w.trk->GetTrkNo()), 0, int64_t{2400},
                                                 "080007", "01"))
                ->ConvToWrk(),
            0);
  EXPECT_EQ(SysExAt(t.w.blk, 2400), zv);
}

// The first argument after the list is an offset from each note. With -200 the note at 100 gets
// its event at 0, since -100 is held there, and the note at 960 gets one at 760. With offset 0 the
// voice event shares the note's tick and stands after it.
TEST(KadelExpInit, PerNoteFormsWriteBesideEachNote) {
  ExpTree t;
  auto* a = t.w.Note(100, 60, 80, 100);
  auto* b = t.w.Note(960, 62, 80, 100);
  auto list = ExpTree::List({a, b});
  EXPECT_EQ(t.Add(new CKadelExpInitPbRange3(t.blk, 1, list.get(), -200, 12))->ConvToWrk(), 0);
  EXPECT_EQ(t.Add(new CKadelExpInitPro3(t.blk, 2, list.get(), 0, 0, 0, 5))->ConvToWrk(), 0);
  EXPECT_EQ(t.Add(new CKadelExpInitPrmChangeZv3(t.blk, 3, list.get(), 10, "080007", "01"))->ConvToWrk(), 0);
  std::vector<std::pair<int64_t, int>> got;
  for (POSITION p = t.w.blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = t.w.blk->GetNext(p);
    got.push_back({e->GetTime(), e->GetStatus()});
  }
  EXPECT_EQ(got, (std::vector<std::pair<int64_t, int>>{{0, 0x20}, {100, 0x90}, {100, 0x30}, {110, 0xF0},
                                                        {760, 0x20}, {960, 0x90}, {960, 0x30}, {970, 0xF0}}));
  EXPECT_EQ(SysExAt(t.w.blk, 110), (std::vector<BYTE>{0x43, 0x10, 0x4C, 0x08, 0x00, 0x07, 0x01, 0xF7}));
  // The address has five digits again. The fourth string of the message gives the address and the
  // data joined by a space.
  auto* bad = t.Add(new Heard<CKadelExpInitPrmChangeZv3>(t.blk, 4, list.get(), 0, "08000", "01"));
  EXPECT_EQ(bad->ConvToWrk(), 1);
  ASSERT_EQ(bad->said.size(), 1u);
  EXPECT_EQ(bad->said[0][3], std::string(zep::kadel::exptext::kDataIs) + "08000 01");
  auto* none = t.Add(new Heard<CKadelExpInitPro3>(t.blk, 5, nullptr, 0, 0, 0, 1));
  EXPECT_EQ(none->ConvToWrk(), 1);
  EXPECT_EQ(Line(t.Add(new CKadelExpInitPbRange3(t.blk, 6, list.get(), -200, 12))),
            "e6:CKadelExpInitPbRange3( 2{:w" + std::to_string(a->GetEvntNo()) + ",:w" + std::to_string(b->GetEvntNo()) +
                "}, -200, 12 )");
}

TEST(KadelExpInit, ParameterTexts) {
  ExpTree t;
  CKadelMeas pos(2, 1, 0);
  struct Row {
    CKadelExpEvnt* e;
    const char* line;
  };
  // The place can be given as a position or in ticks, and the text keeps the form used: 2/1/0 for
  // a position, a plain number such as -5 or 960 for ticks. A null list is written as 0{}.
  const Row rows[] = {
      {new CKadelExpInitPrmChangeZv(t.blk, 1, &pos, "080007", "01"),
       "e1:CKadelExpInitPrmChangeZv( 2/1/0, \"080007\", \"01\" )"},
      {new CKadelExpInitPrmChangeZv(t.blk, 2, int64_t{-5}, "080007", "01"),
       "e2:CKadelExpInitPrmChangeZv( -5, \"080007\", \"01\" )"},
      {new CKadelExpInitPbRange2(t.blk, 3, 1, 2, 3, &pos, 12), "e3:CKadelExpInitPbRange2( 1, 2, 3, 2/1/0, 12 )"},
      {new CKadelExpInitPro2(t.blk, 4, 5, 6, int64_t{960}, 0, 1, 48), "e4:CKadelExpInitPro2( 5, 6, 960, 0, 1, 48 )"},
      {new CKadelExpInitZvinit(t.blk, 5, &pos), "e5:CKadelExpInitZvinit( 2/1/0 )"},
      {new CKadelExpInitPrmChange3(t.blk, 6, nullptr, -10, "43", "000000", "7F"),
       "e6:CKadelExpInitPrmChange3( 0{}, -10, \"43\", \"000000\", \"7F\" )"},
  };
  for (const Row& row : rows) {
    t.Add(row.e);
    EXPECT_EQ(Line(row.e), row.line);
    EXPECT_EQ(CopiedLine(row.e, t.blk), row.line);
  }
}

}  // namespace
