// Slurs, ties and chord stops over small groups of notes: the lengths and starts they give, the
// notes a tie absorbs and deletes in its second pass, and their failures and texts.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpRef.h"
#include "kadel/expr/KadelExpSlur.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/tests/ExprFixture.h"
#include "kadel/work/KadelTexts.h"

using namespace kadeltest;
namespace et = zep::kadel::exptext;

namespace {

// (start, key, velocity, gate) of the block's notes in block order.
using NoteList = std::vector<std::tuple<int64_t, int, int, int64_t>>;
// GetNext moves `p` on and returns the event, so the loop ends once `p` turns null. The test for
// status 0x90 keeps bends and control changes out. Callers depend on block order: two notes at one
// tick are compared in the order the block holds them.
NoteList NotesOf(CKadelWrkBlk* blk) {
  NoteList out;
  for (POSITION p = blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = blk->GetNext(p);
    if (e->GetStatus() == 0x90) out.emplace_back(e->GetTime(), e->GetPost1(), e->GetPost2(), e->GetGateTime());
  }
  return out;
}

struct Group {
  ExpTree t;
  // In order of creation, which need not stay block order, so a test can still name a note after a
  // pass has moved it.
  std::vector<CKadelWrkEvnt*> notes;
  // Notes of 400 ticks at the starts, with the keys and velocities given (the last repeats).
  Group(std::vector<int64_t> starts, std::vector<int> keys = {60}, std::vector<int> velos = {80}) {
    // The index stops at the last value given: with three starts and keys {60}, min(2, 0) picks 60
    // again. Both lists need at least one value, as size() - 1 wraps round on an empty one.
    for (size_t i = 0; i < starts.size(); ++i)
      notes.push_back(t.w.Note(starts[i], static_cast<BYTE>(keys[std::min(i, keys.size() - 1)]),
                               static_cast<BYTE>(velos[std::min(i, velos.size() - 1)]), 400));
  }
  std::unique_ptr<CKadelEvntList> All() const {
    auto list = std::make_unique<CKadelEvntList>();
    for (auto* n : notes) list->AddTail(n);
    return list;
  }
};

TEST(KadelExpSlur, LegatoByLength) {
  struct Row {
    const char* what;
    std::vector<int64_t> starts;
    LONG gap;
    int rc;
    std::vector<int64_t> gates;
  };
  // The gate becomes next start - own start - gap: 480 - 0 - 10 = 470, or 480 + 20 = 500 for an
  // overlap. The last note has no successor and keeps 400. A gap of 480, or two notes at one tick,
  // leaves a length of 0, which fails and changes no gate.
  const Row rows[] = {
      {"a gap", {0, 480, 960}, 10, 0, {470, 470, 400}},
      {"an overlap", {0, 480, 960}, -20, 0, {500, 500, 400}},
      {"a gap as long as the step", {0, 480, 960}, 480, 1, {400, 400, 400}},
      {"two notes at one time", {0, 0}, 0, 1, {400, 400}},
      {"one note", {0}, 10, 0, {400}},
  };
  for (const Row& row : rows) {
    Group g(row.starts);
    auto list = g.All();
    auto* e = g.t.Add(new Heard<CKadelExpArraySlurDur>(g.t.blk, 1, list.get(), 0, row.gap));
    EXPECT_EQ(e->ConvToWrk(), row.rc) << row.what;
    std::vector<int64_t> gates;
    for (auto* n : g.notes) gates.push_back(n->GetGateTime());
    EXPECT_EQ(gates, row.gates) << row.what;
    if (row.rc) {
      ASSERT_EQ(e->said.size(), 1u) << row.what;
      EXPECT_EQ(e->said[0][1], et::kSlurFailed) << row.what;
    } else {
      EXPECT_TRUE(e->said.empty()) << row.what;
    }
  }
  Group g({0, 480});
  CKadelWrkEvnt* cc = g.t.w.Cc(240, 7, 1);
  auto list = g.All();
  // One control change among the targets makes the whole list fail, though the notes at 0 and 480
  // could be joined by themselves.
  list->AddTail(cc);
  auto* e = g.t.Add(new Heard<CKadelExpArraySlurDur>(g.t.blk, 1, list.get(), 0, 0));
  EXPECT_EQ(e->ConvToWrk(), 1);
  ASSERT_EQ(e->said.size(), 1u);
  EXPECT_EQ(e->said[0][1], et::kNotAllNotes);
}

TEST(KadelExpTie, JoinsInTheCombinePassAndDeletesInTheSecond) {
  struct Row {
    const char* what;
    BYTE type;
    std::vector<int> velos;
    NoteList afterCombine, afterDelete;
  };
  // The kept note runs from the first start to the last end, 960 + 400 - 0 = 1360. Keeping the
  // last note moves it to tick 0, where it stands after the first one, and gives it the first
  // velocity, 80, unless KADEL_SLUR_LAST_VELO leaves it its own 100. The absorbed notes keep their
  // gate of 400 until the second pass removes them.
  const Row rows[] = {
      {"keep the first",
       0,
       {80, 90, 100},
       {{0, 60, 80, 1360}, {480, 60, 90, 400}, {960, 60, 100, 400}},
       {{0, 60, 80, 1360}}},
      {"keep the first with the last velocity",
       KADEL_SLUR_LAST_VELO,
       {80, 90, 100},
       {{0, 60, 100, 1360}, {480, 60, 90, 400}, {960, 60, 100, 400}},
       {{0, 60, 100, 1360}}},
      {"keep the last",
       KADEL_SLUR_KEEP_LAST,
       {80, 90, 100},
       {{0, 60, 80, 400}, {0, 60, 80, 1360}, {480, 60, 90, 400}},
       {{0, 60, 80, 1360}}},
      {"keep the last with its own velocity",
       KADEL_SLUR_KEEP_LAST | KADEL_SLUR_LAST_VELO,
       {80, 90, 100},
       {{0, 60, 80, 400}, {0, 60, 100, 1360}, {480, 60, 90, 400}},
       {{0, 60, 100, 1360}}},
  };
  for (const Row& row : rows) {
    Group g({0, 480, 960}, {60}, row.velos);
    auto list = g.All();
    auto* e = g.t.Add(new Heard<CKadelExpArrayTie>(g.t.blk, 1, list.get(), row.type));
    ASSERT_EQ(e->ConvToWrkCombine(), 0) << row.what;
    EXPECT_EQ(NotesOf(g.t.w.blk), row.afterCombine) << row.what;
    CKadelWrkEvnt* kept = row.type & KADEL_SLUR_KEEP_LAST ? g.notes[2] : g.notes[0];
    for (auto* n : g.notes) {
      // Absorbed notes must lead to the kept one, and the kept one to itself. This is asked
      // between the passes because the second pass deletes two of the three notes that g.notes
      // points to.
      CKadelWrkEvnt* root = nullptr;
      ASSERT_EQ(zep::kadel::ref::Root(&g.t.w.wrk, n, &root), 0);
      EXPECT_EQ(root, kept) << row.what;
    }
    ASSERT_EQ(e->ConvToWrk2(), 0) << row.what;
    EXPECT_EQ(NotesOf(g.t.w.blk), row.afterDelete) << row.what;
    EXPECT_TRUE(e->said.empty()) << row.what;
  }
}

TEST(KadelExpTie, ChecksAndFailedPasses) {
  {
    Group g({0, 480}, {60, 62});
    auto list = g.All();
    auto* e = g.t.Add(new Heard<CKadelExpArrayTie>(g.t.blk, 1, list.get(), 0));
    EXPECT_NE(e->ConvToWrkCombine(), 0);
    ASSERT_EQ(e->said.size(), 1u);
    EXPECT_EQ(e->said[0][0], et::kEditStage1b);
    EXPECT_EQ(e->said[0][1], et::kNotSameNoteNo);
    // A failed combine pass deletes nothing.
    e->SetError(1);
    // The test sets the error by hand. With it set, the second pass returns 0 and leaves both
    // notes in the block.
    EXPECT_EQ(e->ConvToWrk2(), 0);
    EXPECT_EQ(NotesOf(g.t.w.blk).size(), 2u);
    auto* any = g.t.Add(new CKadelExpArrayTie(g.t.blk, 2, list.get(), KADEL_SLUR_ANY_KEY));
    EXPECT_EQ(any->ConvToWrkCombine(), 0);
    EXPECT_EQ(any->ConvToWrk2(), 0);
    // The gate is 480 + 400 = 880 and the key 60: the first note keeps its own key though the
    // second had 62. The refused attempt before it left the notes fit for another tie.
    EXPECT_EQ(NotesOf(g.t.w.blk), (NoteList{{0, 60, 80, 880}}));
  }
  {
    Group g({0});
    CKadelWrkBlk* other = g.t.w.trk->NewBlk();
    // Added by hand because Group's constructor fills one block only. The keys match, so the block
    // is the one thing the tie can object to.
    g.notes.push_back(g.t.w.Note(480, 60, 80, 400, other));
    auto list = g.All();
    auto* e = g.t.Add(new Heard<CKadelExpArrayTie>(g.t.blk, 1, list.get(), 0));
    EXPECT_NE(e->ConvToWrkCombine(), 0);
    ASSERT_EQ(e->said.size(), 1u);
    EXPECT_EQ(e->said[0][1], et::kNotSameBlk);
    EXPECT_EQ(g.t.Add(new CKadelExpArrayTie(g.t.blk, 2, list.get(), KADEL_SLUR_ANY_BLOCK))->ConvToWrkCombine(), 0);
  }
  {
    Group g({0});
    auto list = g.All();
    auto* e = g.t.Add(new Heard<CKadelExpArrayTie>(g.t.blk, 1, list.get(), 0));
    EXPECT_EQ(e->ConvToWrkCombine(), 1);  // one note: nothing to join, nothing said
    EXPECT_TRUE(e->said.empty());
  }
  {
    // Two ties over one group: the second finds the pairs joined and its second pass finds
    // the absorbed notes already gone.
    Group g({0, 480, 960});
    auto list = g.All();
    auto* a = g.t.Add(new CKadelExpArrayTie(g.t.blk, 1, list.get(), 0));
    auto* b = g.t.Add(new Heard<CKadelExpArrayTie>(g.t.blk, 2, list.get(), 0));
    EXPECT_EQ(a->ConvToWrkCombine(), 0);
    EXPECT_EQ(b->ConvToWrkCombine(), 0);
    EXPECT_EQ(a->ConvToWrk2(), 0);
    EXPECT_EQ(b->ConvToWrk2(), 1);
    // Tying the same notes twice must not add their lengths again: the gate is still 1360.
    EXPECT_EQ(NotesOf(g.t.w.blk), (NoteList{{0, 60, 80, 1360}}));
  }
}

// (start, gate) of a stop's targets, in the order it keeps them.
std::vector<std::pair<int64_t, int64_t>> StartsAndGates(CKadelExpArrayStop* e) {
  // Reads the list the stop itself holds, since the stop puts that one in key order, while the
  // list passed in was built in order of creation.
  std::vector<std::pair<int64_t, int64_t>> out;
  for (POSITION p = e->GetWrkEvntListPtr()->GetHeadPosition(); p;) {
    CKadelWrkEvnt* n = e->GetWrkEvntListPtr()->GetNext(p);
    out.emplace_back(n->GetTime(), n->GetGateTime());
  }
  return out;
}

TEST(KadelExpStop, SplitsAChordIntoTwoGroups) {
  struct Row {
    const char* what;
    std::vector<int64_t> starts;
    std::vector<int> keys;
    char direction;
    int rc;
    std::vector<std::pair<int64_t, int64_t>> after;  // (start, gate) per note in key order
  };
  // The leading group starts at the chord's earliest tick and lasts 60 + 30 = 90, so it overlaps
  // the following group by 30. The following group starts at 60 and keeps its end: 10 + 400 - 60 =
  // 350 for the note at 10, 400 - 60 = 340 for one at 0. The middle note of three belongs to
  // neither group. Two notes are left alone with success, while direction 0 is an error.
  const Row rows[] = {
      {"low notes first", {10, 0, 0}, {67, 60, 64}, 1, 0, {{0, 90}, {0, 400}, {60, 350}}},
      {"high notes first", {10, 0, 0}, {67, 60, 64}, -1, 0, {{60, 340}, {0, 400}, {0, 90}}},
      {"four notes", {0, 0, 0, 0}, {60, 64, 67, 72}, 1, 0, {{0, 90}, {0, 90}, {60, 340}, {60, 340}}},
      {"no direction", {0, 0, 0}, {60, 64, 67}, 0, 1, {{0, 400}, {0, 400}, {0, 400}}},
      {"two notes", {0, 0}, {60, 64}, 1, 0, {{0, 400}, {0, 400}}},
  };
  for (const Row& row : rows) {
    Group g(row.starts, row.keys);
    auto list = g.All();
    auto* e = g.t.Add(new Heard<CKadelExpArrayStop>(g.t.blk, 1, list.get(), row.direction, 60, 30));
    EXPECT_EQ(e->ConvToWrk(), row.rc) << row.what;
    EXPECT_EQ(StartsAndGates(e), row.after) << row.what;
    EXPECT_EQ(e->said.size(), row.rc ? 1u : 0u) << row.what;
    if (row.rc) {
      EXPECT_EQ(e->said[0][1], et::kOperationFailed) << row.what;
    }
  }
  {
    // The stop with a text and an area orders and splits its chord as the plain stop does.
    Group g({10, 0, 0}, {67, 60, 64});
    auto list = g.All();
    const CKadelMeas pos(1, 1, 0), end(2, 1, 0);
    auto* e = g.t.Add(new CKadelExpArrayUsrStop(g.t.blk, 1, list.get(), nullptr, 0, &pos, &end, 1, 60, 30));
    EXPECT_EQ(e->GetStrDummy(), "");
    EXPECT_EQ(e->ConvToWrk(), 0);
    EXPECT_EQ(StartsAndGates(e), rows[0].after);
  }
  // A following note that would end before it starts lasts the allowable time.
  Group g({0, 0, 0}, {60, 64, 67});
  // Keeping the end at 20 would give a length of 20 - 60 = -40, so the gate becomes 30 instead.
  g.notes[2]->SetGateTime(20);
  auto list = g.All();
  auto* e = g.t.Add(new CKadelExpArrayStop(g.t.blk, 1, list.get(), 1, 60, 30));
  EXPECT_EQ(e->ConvToWrk(), 0);
  EXPECT_EQ(g.notes[2]->GetTime(), 60);
  EXPECT_EQ(g.notes[2]->GetGateTime(), 30);
}

TEST(KadelExpSlur, ParameterTextsAndCopies) {
  Group g({0, 480}, {60, 64});
  auto list = g.All();
  const std::string events =
      "2{:w" + std::to_string(g.notes[0]->GetEvntNo()) + ",:w" + std::to_string(g.notes[1]->GetEvntNo()) + "}";
  const CKadelMeas pos(2, 1, 0), end(3, 1, 0);
  struct Row {
    CKadelExpEvnt* e;
    std::string line;
  };
  const Row rows[] = {
      {new CKadelExpArraySlurDur(g.t.blk, 1, list.get(), 3, -20), "e1:CKadelExpArraySlurDur( " + events + ", 3, -20 )"},
      {new CKadelExpArrayTie(g.t.blk, 2, list.get(), 255), "e2:CKadelExpArrayTie( " + events + ", 255 )"},
      {new CKadelExpArrayStop(g.t.blk, 3, list.get(), -1, 60, 30),
       "e3:CKadelExpArrayStop( " + events + ", -1, 60, 30 )"},
      {new CKadelExpArrayUsrStop(g.t.blk, 4, list.get(), "up", 0, &pos, &end, -1, 30, 15),
       "e4:CKadelExpArrayUsrStop( " + events + ", \"up\", 0, 2/1/0, 3/1/0, -1, 30, 15 )"},
  };
  for (const Row& row : rows) {
    g.t.Add(row.e);
    EXPECT_EQ(Line(row.e), row.line);
    EXPECT_EQ(CopiedLine(row.e, g.t.blk), row.line);
  }
}

}  // namespace

namespace {

TEST(KadelExpSlurPb, JoinsPitchesIntoOneBentNote) {
  struct Row {
    const char* what;
    BYTE range;  // 0: none set (2 semitones)
    int second;
    Course bends;
    bool later = true;  // a note after the joined one
  };
  // The key step is scaled by the bend range: 4 semitones exceed the range of 2 and stop at 8191,
  // 2 of 12 give about a sixth of 8192, here 1366, and -2 of 2 gives -8192. The bend starts where
  // the second note began, at 480, and returns to 0 at the next note at 1920, or at 480 + 400 =
  // 880 when none follows.
  const Row rows[] = {
      {"default range, clamped", 0, 64, {{480, 8191}, {1920, 0}}},
      {"range 12", 12, 62, {{480, 1366}, {1920, 0}}},
      {"downwards", 0, 58, {{480, -8192}, {1920, 0}}},
      // The channel plays on at the level in force before, from where the joined note ends.
      {"no later note", 0, 64, {{480, 8191}, {880, 0}}, false},
  };
  for (const Row& row : rows) {
    Group g({0, 480}, {60, row.second});
    if (row.range) {
      ASSERT_EQ(CKadelWrkUtil::CrePackedTime(&g.t.w.wrk, g.t.w.blk, 0, 0x20, 0, 0, row.range), 0);
      // Confirms that the range is in force at 480, where the pitch changes, before the join
      // relies on it.
      ASSERT_EQ(CKadelWrkUtil::GetPbRange(g.t.w.blk, 480), row.range) << row.what;
    }
    if (row.later) g.t.w.Note(1920, 67, 80, 400);  // the next note after the joined one
    // The note at 1920 is not in g.notes, so it takes no part in the join and serves only as the
    // next note.
    auto list = g.All();
    auto* e = g.t.Add(new Heard<CKadelExpArraySlurPb>(g.t.blk, 1, list.get(), 0));
    ASSERT_EQ(e->ConvToWrkCombine(), 0) << row.what;
    EXPECT_EQ(Bends(g.t.w.blk), row.bends) << row.what;
    // The first note has its full length after the combine pass already; the second one leaves the
    // block only in ConvToWrk2.
    EXPECT_EQ(g.notes[0]->GetGateTime(), 880) << row.what;
    ASSERT_EQ(e->ConvToWrk2(), 0) << row.what;
    NoteList notes{{0, 60, 80, 880}, {1920, 67, 80, 400}};
    if (!row.later) notes.pop_back();
    EXPECT_EQ(NotesOf(g.t.w.blk), notes) << row.what;
    EXPECT_TRUE(e->said.empty()) << row.what;
  }
  {
    // Keeping the last note: it starts at the first and the earlier part is bent to its pitch.
    Group g({0, 480}, {60, 62});
    auto list = g.All();
    auto* e = g.t.Add(new CKadelExpArraySlurPb(g.t.blk, 1, list.get(), KADEL_SLUR_KEEP_LAST));
    ASSERT_EQ(e->ConvToWrkCombine(), 0);
    ASSERT_EQ(e->ConvToWrk2(), 0);
    EXPECT_EQ(NotesOf(g.t.w.blk), (NoteList{{0, 62, 80, 880}}));
    const Course bends = Bends(g.t.w.blk);
    ASSERT_FALSE(bends.empty());
    EXPECT_EQ(bends.front(), (std::pair<int64_t, int>{0, -8192}));  // two semitones down until 480
    EXPECT_EQ(bends.back().first, 480);
    EXPECT_EQ(bends.back().second, 0);
  }
  Group one({0});
  auto list = one.All();
  auto* e = one.t.Add(new Heard<CKadelExpArraySlurPb>(one.t.blk, 1, list.get(), 0));
  // A plain tie fails on a single note without a word; this kind fails too but reports it.
  EXPECT_EQ(e->ConvToWrkCombine(), 1);
  ASSERT_EQ(e->said.size(), 1u);
  EXPECT_EQ(e->said[0][1], et::kNotInOneBlk);
  EXPECT_EQ(Line(e), "e1:CKadelExpArraySlurPb( 1{:w" + std::to_string(one.notes[0]->GetEvntNo()) + "}, 0 )");
  EXPECT_EQ(CopiedLine(e, one.t.blk), Line(e));
}

}  // namespace
