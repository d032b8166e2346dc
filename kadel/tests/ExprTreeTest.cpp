/*
 * Checks a tree of tracks, blocks and numbered expressions laid over a tree of work data. The tree
 * owns the expressions added to its blocks, while gathering puts the same pointers into a separate
 * block, so several tests turn on who still holds an expression after a sort, a failure or a
 * clear. The path under test is to gather, then relink (or sort with work data given), which swaps
 * the gathered pointers for copies, and then convert, which changes the copied work data and
 * leaves the source alone. The later tests cover the static helpers for tree copies, argument
 * signatures and file names. Outcomes are read from return codes, the error list and a wrapper
 * that records what an expression reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpDebug.h"
#include "kadel/expr/KadelExpDur.h"
#include "kadel/expr/KadelExpKey.h"
#include "kadel/expr/KadelExpStres.h"
#include "kadel/expr/KadelExpTime.h"
#include "kadel/rules/KadelRulArg.h"
#include "kadel/tests/ExprFixture.h"

using namespace kadeltest;

namespace {

TEST(KadelExpEvnt, DefaultsAndCopyFromTakeOnlyTheSharedValues) {
  CKadelExpEvnt plain;
  EXPECT_EQ(plain.GetTgNeed(), 1);
  EXPECT_EQ(plain.GetEvntNo(), 0u);
  EXPECT_EQ(plain.GetEvntType(), 0);
  EXPECT_EQ(plain.GetErrKind(), 0);
  EXPECT_EQ(plain.GetError(), 0);
  EXPECT_EQ(plain.GetOwnerBlk(), nullptr);
  EXPECT_EQ(plain.GetPasnDataPtr(), nullptr);
  EXPECT_EQ(plain.GetMidWrkPtr(), nullptr);
  EXPECT_EQ(plain.GetWrkPtr(), nullptr);
  // Seeded with a non-null address, so the null check below proves that the getter wrote to it.
  CKadelWrkBlk* out = reinterpret_cast<CKadelWrkBlk*>(&plain);
  EXPECT_EQ(plain.GetMidWrkBlk(0, &out), 1);  // out-parameter getters store null and still give 1
  EXPECT_EQ(out, nullptr);

  CKadelPasnData pasn;
  CKadelExpBlk blk(nullptr, 0);
  CKadelExpEvnt src(&blk, 9);
  src.SetEvntType(2);
  src.SetTgNeed(2);
  src.SetPasnData(&pasn);
  src.SetErrKind(3);
  src.SetError(7);
  // Number and owner differ from the source's (4 and null against 9 and &blk), so a copy that took
  // them over would show.
  CKadelExpEvnt copy(nullptr, 4);
  copy.CopyFrom(src);
  EXPECT_EQ(copy.GetEvntType(), 2);
  EXPECT_EQ(copy.GetTgNeed(), 2);
  EXPECT_EQ(copy.GetPasnDataPtr(), &pasn);
  EXPECT_EQ(copy.GetEvntNo(), 4u);
  EXPECT_EQ(copy.GetOwnerBlk(), nullptr);
  // The source carries 3 and 7 here; an error belongs to the expression it happened in and does
  // not travel with the copy.
  EXPECT_EQ(copy.GetErrKind(), 0);
  EXPECT_EQ(copy.GetError(), 0);
}

TEST(KadelExpEvnt, MiddleBlocksGrowAndRelinkIntoACopy) {
  ExpTree t;
  auto* e = t.Add(new CKadelExpDurRel(t.blk, 1, nullptr, 50));
  // Adding through the fixture has already linked slot 0 to the fixture's work block, and the work
  // data is reached from there.
  EXPECT_EQ(e->GetMidWrkBlkPtr(0), t.w.blk);
  EXPECT_EQ(e->GetMidWrkPtr(), &t.w.wrk);
  EXPECT_EQ(e->GetWrkPtr(), &t.w.wrk);
  // Reading past the last slot gives null and is not an error.
  EXPECT_EQ(e->GetMidWrkBlkPtr(5), nullptr);
  CKadelWrkBlk extra(nullptr, 7);
  // Setting a slot past the end grows the array; the slots passed over must read as null, not as
  // leftovers.
  e->SetMidWrkBlk(5, &extra);
  EXPECT_EQ(e->GetMidWrkBlkPtr(3), nullptr);
  EXPECT_EQ(e->GetMidWrkBlkPtr(4), nullptr);
  EXPECT_EQ(e->GetMidWrkBlkPtr(5), &extra);

  // The own work data: nothing to do.
  EXPECT_EQ(e->ReLinkWrkBlk(&t.w.wrk), 0);
  EXPECT_EQ(e->GetMidWrkBlkPtr(0), t.w.blk);
  EXPECT_EQ(e->ReLinkWrkBlk(nullptr), 1);

  CKadelWrk copy;
  t.CopyTo(copy);
  // Relinking looks up the matching block in the other work data, so slot 0 moves to a different
  // block object although the copy has the same content.
  EXPECT_EQ(e->ReLinkWrkBlk(&copy), 0);
  EXPECT_EQ(e->GetMidWrkPtr(), &copy);
  EXPECT_NE(e->GetMidWrkBlkPtr(0), t.w.blk);

  // Work data without tracks has no block to match. The call gives 1 and must leave the earlier
  // link to the copy in place rather than half changed.
  CKadelWrk empty;
  EXPECT_EQ(e->ReLinkWrkBlk(&empty), 1);
  EXPECT_EQ(e->GetMidWrkPtr(), &copy);
}

TEST(KadelExpEvnt, NewMiddleBlockTakesAFreshTrackOfTheWorkData) {
  ExpTree t;
  auto* e = t.Add(new CKadelExpDurRel(t.blk, 1, nullptr, 50));
  // Taken before the call, so the check holds however many tracks the fixture starts with.
  const int tracks = t.w.wrk.GetCount();
  CKadelWrkBlk* made = e->NewMidWrkBlk(1, 0, t.w.blk);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(t.w.wrk.GetCount(), tracks + 1);
  EXPECT_EQ(e->GetMidWrkBlkPtr(1), made);
  // Without a source block nothing is made, and null comes back.
  EXPECT_EQ(e->NewMidWrkBlk(2, 0, nullptr), nullptr);
  // Common middle blocks have their own getter and index: index 0 here does not clash with slot 0
  // of the middle blocks.
  CKadelWrkBlk* common = e->NewMidCommonWrkBlk(0, 0, t.w.blk);
  ASSERT_NE(common, nullptr);
  EXPECT_EQ(e->GetMidCommonWrkBlkPtr(0), common);
}

TEST(KadelExpEvnt, TextLineJoinsTheParameterTexts) {
  ExpTree t;
  auto* a = t.w.Note(0, 60, 80, 480);
  auto* b = t.w.Note(480, 62, 80, 480);
  auto targets = ExpTree::List({a, b});
  auto* e = t.Add(new CKadelExpDurRel(t.blk, 7, targets.get(), 50));
  // The line is e, the number, the class name, then the parameters. The event list is written as
  // its count and the work event numbers in braces, here two of them.
  EXPECT_EQ(Line(e), "e7:CKadelExpDurRel( 2{:w" + std::to_string(a->GetEvntNo()) + ",:w" +
                         std::to_string(b->GetEvntNo()) + "}, 50 )");

  // A kind outside the tables has no text; its failure goes to the error list.
  ErrList errs;
  CKadelExpStres base(nullptr, 3, nullptr);
  EXPECT_EQ(Line(&base), "");
  EXPECT_EQ(ErrList::LastContent(), zep::kadel::exptext::kUnknownKind);
  // The last content is still the unknown kind text from the failed line above, so the empty line
  // was not added as an entry.
  base.SetErrMsgList();  // no line, nothing further
  EXPECT_EQ(ErrList::LastContent(), zep::kadel::exptext::kUnknownKind);
  e->SetErrMsgList();
  EXPECT_EQ(ErrList::LastContent(), Line(e));
}

TEST(KadelExp, IndexGrowsToTheNumberAndRefusesASecondRegistration) {
  ExpTree t;
  // The index starts with two slots and grows to number + 1 when an expression is added: number 5
  // needs slots 0 to 5, so the size becomes 6.
  EXPECT_EQ(t.exp.GetEvntPosArrayPtr()->GetSize(), 2);
  auto* first = t.Add(new Heard<CKadelExpDurRel>(t.blk, 5, nullptr, 50));
  EXPECT_EQ(t.exp.GetEvntPosArrayPtr()->GetSize(), 6);
  EXPECT_EQ(t.exp.GetEvntPtrInEvntPosArray(5), first);
  // A repeated number does not keep the expression out of the block, which now holds two. The
  // index slot stays with the first one, and the report comes from the newcomer, with the number
  // in field 3.
  auto* second = t.Add(new Heard<CKadelExpDurRel>(t.blk, 5, nullptr, 60));
  EXPECT_EQ(t.blk->GetCount(), 2);
  EXPECT_EQ(t.exp.GetEvntPtrInEvntPosArray(5), first);
  ASSERT_EQ(second->said.size(), 1u);
  EXPECT_EQ(second->said[0][3], std::string(zep::kadel::exptext::kEvntNoIs) + "5");
  EXPECT_TRUE(first->said.empty());

  // 99 lies beyond the six slots; the lookup must check the range and give null.
  EXPECT_EQ(t.exp.GetEvntPtrInEvntPosArray(99), nullptr);
  EXPECT_EQ(t.exp.DeleteEvntPos(first), 0);
  // The slot was emptied by the first call, so the second finds nothing to remove and gives 1.
  EXPECT_EQ(t.exp.DeleteEvntPos(first), 1);
  EXPECT_EQ(t.exp.GetEvntPtrInEvntPosArray(5), nullptr);
}

// An expression that notes its own deletion.
class NotedGone : public CKadelExpDurAbs {
 public:
  NotedGone(CKadelExpBlk* blk, unsigned long no, bool* gone) : CKadelExpDurAbs(blk, no, nullptr, 0), m_gone(gone) {}
  ~NotedGone() override { *m_gone = true; }

 private:
  // Not owned. The flag must outlive the expression, because the destructor writes through this
  // pointer.
  bool* m_gone;
};

TEST(KadelExp, LookupsByNumberFindTheFirstAndClearFreesEveryNumber) {
  CKadelExp exp;
  auto* first = new CKadelExpTrk(&exp, 3, 0, 0);
  // Same number, other channel: tracks may share a number, and a lookup returns the one added
  // first.
  auto* twin = new CKadelExpTrk(&exp, 3, 1, 0);
  exp.AddTail(first);
  exp.AddTail(twin);
  auto* blk = new CKadelExpBlk(first, 2);
  auto* blkTwin = new CKadelExpBlk(first, 2);
  first->AddTail(blk);
  first->AddTail(blkTwin);
  EXPECT_EQ(exp.GetPtrByNo(3), first);
  EXPECT_EQ(exp.GetPtrByNo(4), nullptr);
  EXPECT_EQ(first->GetPtrByNo(2), blk);
  // The argument is a number, not an index: a block sits at index 0, but both blocks are numbered
  // 2.
  EXPECT_EQ(first->GetPtrByNo(0), nullptr);

  bool gone = false;
  // Placed in the second block, so the clear has to go past the first block to delete it.
  blkTwin->AddTail(new NotedGone(blkTwin, 4, &gone));
  ASSERT_NE(exp.GetEvntPtrInEvntPosArray(4), nullptr);
  exp.Clear();
  EXPECT_TRUE(gone);
  EXPECT_EQ(exp.GetCount(), 0);
  // The count and the index slot are checked as well as the deletion, since a slot left behind
  // would point to a deleted expression.
  EXPECT_EQ(exp.GetEvntNum(), 0u);
  EXPECT_EQ(exp.GetEvntPtrInEvntPosArray(4), nullptr);

  // A tree filled again after the clear takes the same numbers without a word.
  auto* trk = new CKadelExpTrk(&exp, 1, 0, 0);
  exp.AddTail(trk);
  auto* again = new CKadelExpBlk(trk, 0);
  trk->AddTail(again);
  // The wrapper records reports, so a number still held in the index would show up here as a
  // refused second registration.
  auto* e = new Heard<CKadelExpDurAbs>(again, 4, nullptr, 0);
  again->AddTail(e);
  EXPECT_TRUE(e->said.empty());
  EXPECT_EQ(exp.GetEvntPtrInEvntPosArray(4), e);
}

// Builds a block of kinds in a given order, for the sorts.
struct SortCase {
  ExpTree t;
  // Made in number order, so made[i] carries number i + 1. The pointers are borrowed from the
  // tree. Numbers 1 and 4 are of the same kind, which shows whether a sort keeps their relative
  // order.
  std::vector<CKadelExpEvnt*> made;
  SortCase() {
    made = {t.Add(new Heard<CKadelExpDurRel>(t.blk, 1, nullptr, 50)),
            t.Add(new Heard<CKadelExpStresVeloNoteAbs>(t.blk, 2, nullptr, 90)),
            t.Add(new Heard<CKadelExpDurAbs>(t.blk, 3, nullptr, 240)),
            t.Add(new Heard<CKadelExpDurRel>(t.blk, 4, nullptr, 70))};
  }
  static std::vector<unsigned long> Numbers(CKadelExpBlk* blk) {
    std::vector<unsigned long> out;
    // GetNextPtr returns the current expression and moves p on; a null p ends the walk.
    for (POSITION p = blk->GetHeadPos(); p;) out.push_back(blk->GetNextPtr(p)->GetEvntNo());
    return out;
  }
  // The recording wrapper is a template, so each kind is a type of its own and has to be tried
  // separately. The result -1 matches none of the expected counts, so a kind missing here fails
  // the test instead of passing as silent.
  int HeardCount(int i) const {
    if (auto* h = dynamic_cast<kadeltest::Heard<CKadelExpDurRel>*>(made[i])) return static_cast<int>(h->said.size());
    if (auto* h = dynamic_cast<kadeltest::Heard<CKadelExpDurAbs>*>(made[i])) return static_cast<int>(h->said.size());
    if (auto* h = dynamic_cast<kadeltest::Heard<CKadelExpStresVeloNoteAbs>*>(made[i]))
      return static_cast<int>(h->said.size());
    return -1;
  }
};

TEST(KadelExpBlk, SortGroupsByTheOrderListAndPutsUnlistedKindsLast) {
  struct Row {
    std::vector<const char*> order;
    // Expression numbers after the sort. In the first row the listed kinds give 2, then 1 and 4 in
    // their old order, and the unlisted 3 comes last.
    std::vector<unsigned long> numbers;
    // Reports expected from each expression, in the sorted order of numbers above and not in the
    // order of making.
    std::vector<int> reports;
  };
  const Row rows[] = {
      {{"CKadelExpStresVeloNoteAbs", "CKadelExpDurRel"}, {2, 1, 4, 3}, {0, 0, 0, 1}},
      {{"CKadelExpDurRel", "CKadelExpDurRel", "CKadelExpDurAbs"}, {1, 4, 3, 2}, {0, 0, 0, 1}},
      {{"CKadelExpDurRel "}, {1, 2, 3, 4}, {1, 1, 1, 1}},  // a trailing blank matches nothing
      {{}, {1, 2, 3, 4}, {0, 0, 0, 0}},                      // nothing to sort by: untouched, silent
  };
  for (const Row& row : rows) {
    // Each row needs a fresh tree, because the sort reorders the block in place and the recorded
    // reports add up.
    SortCase c;
    CStringList order;
    for (const char* n : row.order) order.AddTail(CString(n));
    // Unlisted kinds are reported, yet the sort still counts as done and gives 0.
    EXPECT_EQ(c.t.blk->SortExp(order), 0);
    EXPECT_EQ(SortCase::Numbers(c.t.blk), row.numbers);
    // Reports in the order of the made expressions: 1, 2, 3, 4.
    std::vector<int> heard;
    for (int i = 0; i < 4; ++i) heard.push_back(c.HeardCount(i));
    std::vector<int> expected(4, 0);
    // Turns the sorted order back into the order of making. In the first row k = 3 holds number 3
    // with one report, so expected becomes 0, 0, 1, 0.
    for (size_t k = 0; k < row.numbers.size(); ++k) expected[row.numbers[k] - 1] = row.reports[k];
    EXPECT_EQ(heard, expected);
  }
}

TEST(KadelExpBlk, CopyAndSortReportsEveryKindForAnEmptyOrderAndKeepsTheTreeOwner) {
  SortCase c;
  CKadelWrk mid;
  // The sort below relinks into this work data, so it must hold counterparts of the tree's tracks
  // and blocks; an empty one would be refused.
  mid = c.t.w.wrk;
  CKadelExpBlk sorted(nullptr, 0);
  // Gathering puts the tree's own pointers into the block; no expression is copied yet.
  EXPECT_EQ(c.t.exp.CopyExp(&sorted), 0);
  EXPECT_EQ(sorted.GetCount(), 4);
  EXPECT_EQ(c.t.blk->GetCount(), 4);  // the tree keeps its expressions
  CStringList none;
  // With work data given, an empty order is not silent as it is in the form with one argument: all
  // four kinds count as unlisted and report once.
  EXPECT_EQ(sorted.SortExp(none, &mid), 0);
  EXPECT_EQ(SortCase::Numbers(&sorted), (std::vector<unsigned long>{1, 2, 3, 4}));
  // Counted on the tree's originals, so the reports come from them and not from the copies.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.HeardCount(i), 1);
  for (POSITION p = sorted.GetHeadPos(); p;) {
    CKadelExpEvnt* e = sorted.GetNextPtr(p);
    // After the sort the block must hold copies with itself as owner. If an original were left in
    // it, two blocks would lay claim to the same expression.
    for (CKadelExpEvnt* original : c.made) EXPECT_NE(e, original);
    EXPECT_EQ(e->GetOwnerBlk(), &sorted);
  }
}

TEST(KadelExpBlk, FailedSortOrRelinkLetsGoOfTheGatheredExpressions) {
  for (int relink = 0; relink < 2; ++relink) {
    SortCase c;
    {
      CKadelExpBlk sorted(nullptr, 0);
      c.t.exp.CopyExp(&sorted);
      CStringList order;
      order.AddTail(CString("CKadelExpDurRel"));
      // Both ways fail for lack of work data: the first pass through the sort, the second through
      // the relink alone.
      EXPECT_EQ(relink ? sorted.ReLinkExp(nullptr) : sorted.SortExp(order, nullptr), 1);
      // At this point the block held borrowed pointers and no copies. It has to drop them on
      // failure, or its end would reach into expressions the tree owns.
      EXPECT_EQ(sorted.GetCount(), 0);
    }  // the sorted block goes first; the tree's expressions must still be there
    ASSERT_EQ(c.t.blk->GetCount(), 4);
    // Reads through the first expression, so the check covers the object itself and not just the
    // count.
    EXPECT_EQ(Line(c.t.blk->GetPtrByIndex(0)), "e1:CKadelExpDurRel( 0{}, 50 )");
  }
}

TEST(KadelExpBlk, RelinkCopiesPointIntoTheIntermediateWorkData) {
  ExpTree t;
  auto* a = t.w.Note(0, 60, 80, 480);
  auto* b = t.w.Note(480, 62, 80, 480);
  auto targets = ExpTree::List({a, b});
  t.Add(new CKadelExpDurRel(t.blk, 1, targets.get(), 50));
  // Declared before the sorted block, so it is destroyed after it: the copies in that block point
  // into this work data.
  CKadelWrk mid;
  t.CopyTo(mid);
  CKadelExpBlk sorted(nullptr, 0);
  t.exp.CopyExp(&sorted);
  EXPECT_EQ(sorted.ReLinkExp(&mid), 0);
  ASSERT_EQ(sorted.GetCount(), 1);
  // The cast holds because the tree was given a single expression of this kind.
  auto* copy = static_cast<CKadelExpDurRel*>(sorted.GetPtrByIndex(0));
  EXPECT_EQ(copy->GetMidWrkPtr(), &mid);
  CKadelEvntList* list = copy->GetWrkEvntListPtr();
  ASSERT_EQ(list->GetCount(), 2);
  // The event list has to be translated too. If an entry still belonged to the source, converting
  // would change the source notes.
  for (POSITION p = list->GetHeadPosition(); p;) EXPECT_EQ(list->GetNext(p)->GetRoot(), &mid);
  EXPECT_EQ(sorted.ConvToWrk(), 0);
  EXPECT_EQ(a->GetGateTime(), 480);  // the source work data stays as it was
  EXPECT_EQ(Times(mid.GetTrkAt(1)->GetBlkAt(0)->GetEvntList()), (std::vector<int64_t>{0, 480}));
  // 50 percent of the gate time 480 is 240, while the start times 0 and 480 stay.
  EXPECT_EQ(mid.GetTrkAt(1)->GetBlkAt(0)->GetEvnt(0)->GetGateTime(), 240);
}

TEST(KadelExp, DumpsWriteTrackAndBlockLinesAndNumberTheStoredTexts) {
  CKadelExp exp;
  auto* t1 = new CKadelExpTrk(&exp, 1, 9, 1);
  // Channel and port are unsigned, so -1 and -2 arrive as very large values. The dump leaves out
  // such a channel or port, while port 0 of the third track is real and is printed.
  auto* t2 = new CKadelExpTrk(&exp, 2, static_cast<unsigned long>(-2), static_cast<unsigned long>(-1));
  auto* t3 = new CKadelExpTrk(&exp, 3, static_cast<unsigned long>(-1), 0);
  exp.AddTail(t1);
  exp.AddTail(t2);
  exp.AddTail(t3);
  auto* b1 = new CKadelExpBlk(t1, 0);
  t1->AddTail(b1);
  auto* b2 = new CKadelExpBlk(t2, 4);
  t2->AddTail(b2);
  b1->GetEvntStrListPtr()->AddTail(CString("CKadelExpDurRel( 1{:w3}, 50 )"));
  // An empty text gets neither a line nor a number: the texts around it come out as e0 and e1.
  b1->GetEvntStrListPtr()->AddTail(CString(""));
  b1->GetEvntStrListPtr()->AddTail(CString("CKadelExpDurAbs( 1{:w3}, 240 )"));
  b2->GetEvntStrListPtr()->AddTail(CString("CKadelExpDurRel( 1{:w9}, 70 )"));
  CStringList out;
  EXPECT_EQ(exp.OutStrList(out), 0);
  // Channels are stored from 0 and printed from 1, so 9 becomes ch10; ports are printed as stored.
  // The text numbers run on across blocks, so the second block goes on with e2.
  EXPECT_EQ(Lines(out), (std::vector<std::string>{"TRK:1, ch10, port1", "BLK:0", "e0:CKadelExpDurRel( 1{:w3}, 50 )",
                                                  "e1:CKadelExpDurAbs( 1{:w3}, 240 )", "TRK:2", "BLK:4",
                                                  "e2:CKadelExpDurRel( 1{:w9}, 70 )", "TRK:3, port0"}));
  // Removes the stored texts from every block of the tree but leaves tracks and blocks, so their
  // lines are still written.
  exp.ClearEvntStrList();
  out.RemoveAll();
  exp.GetStrList(out);
  EXPECT_EQ(Lines(out), (std::vector<std::string>{"TRK:1, ch10, port1", "BLK:0", "TRK:2", "BLK:4", "TRK:3, port0"}));
}

TEST(KadelExp, GatheringAppendsAfterWhatTheTargetHolds) {
  SortCase c;
  CKadelExpBlk target(nullptr, 0);
  // Number 50 lies apart from the tree's 1 to 4, so the order of the result shows what was there
  // first.
  auto* own = new CKadelExpDurAbs(&target, 50, nullptr, 10);
  target.AddTail(own);
  c.t.exp.CopyExp(&target);
  EXPECT_EQ(SortCase::Numbers(&target), (std::vector<unsigned long>{50, 1, 2, 3, 4}));
  target.RemoveAll();  // unlinks; the tree keeps its four
  // Once unlinked it belongs to no block, so it has to be deleted by hand.
  delete own;
  EXPECT_EQ(c.t.blk->GetCount(), 4);
}

TEST(KadelExpUtil, CopyTreeMergesEqualNumbersAndCopiesEveryBuiltKind) {
  ExpTree t;
  auto* a = t.w.Note(0, 60, 80, 480);
  auto list = ExpTree::List({a});
  CKadelMeas from(2, 1, 0), to(3, 2, 120);
  // Numbers 14 to 16 come before 12 and 13 on purpose of order: the copy is compared position by
  // position and must follow the block, not the numbers.
  std::vector<CKadelExpEvnt*> kinds = {
      new CKadelExpDurAbs(t.blk, 1, list.get(), 240),
      new CKadelExpDurRel(t.blk, 2, list.get(), 33),
      new CKadelExpDurRel2(t.blk, 3, list.get(), -20),
      new CKadelExpDurBp(t.blk, 4, list.get(), 480, 80),
      new CKadelExpDurAll(t.blk, 5, &from, &to, 480, 90),
      new CKadelExpStresVeloNoteAbs(t.blk, 6, list.get(), 100),
      new CKadelExpStresVeloNoteRel(t.blk, 7, list.get(), -12),
      new CKadelExpStresVeloTimeAbs(t.blk, 8, 1, &from, 64),
      new CKadelExpStresVeloTimeRel(t.blk, 9, 0, &to, -3),
      new CKadelExpKeySft(t.blk, 10, list.get(), -5),
      new CKadelExpDebug_d(t.blk, 11, list.get(), 0.125),
      new CKadelExpTimeSft(t.blk, 14, list.get(), -30),
      new CKadelExpTimeSwing(t.blk, 15, list.get(), 1, 480, 2, 1, 320),
      new CKadelExpTimeWaltz(t.blk, 16, list.get(), 0, 1440, 3, 1, 600, 2, 1000),
      new CKadelExpDebug_i(t.blk, 12, list.get(), 42),
      new CKadelExpDebug_i2(t.blk, 13, list.get(), "tag", -4),
  };
  for (auto* e : kinds) t.Add(e);
  // A second block 0 in the same track merges into one destination block.
  auto* again = new CKadelExpBlk(t.trk, 0);
  t.trk->AddTail(again);
  again->SetWrkBlk(t.w.blk);
  // Goes into the second block with number 0, so it should end up behind the sixteen kinds in the
  // merged block, seventeen in all.
  again->AddTail(new CKadelExpDurRel(again, 20, list.get(), 10));

  CKadelExp dest;
  EXPECT_EQ(CKadelExpUtil::CopyExp(&t.exp, &dest, &t.w.wrk), 0);
  ASSERT_EQ(dest.GetCount(), 1);
  ASSERT_EQ(dest.GetPtrByIndex(0)->GetCount(), 1);
  CKadelExpBlk* copied = dest.GetPtrByIndex(0)->GetPtrByIndex(0);
  EXPECT_EQ(copied->GetWrkBlkPtr(), t.w.blk);
  ASSERT_EQ(copied->GetCount(), static_cast<int>(kinds.size()) + 1);
  int i = 0;
  for (POSITION p = copied->GetHeadPos(); p; ++i) {
    CKadelExpEvnt* e = copied->GetNextPtr(p);
    // Positions 0 to 15 match the kinds; position 16 is the expression from the merged block.
    CKadelExpEvnt* src = i < static_cast<int>(kinds.size()) ? kinds[i] : again->GetPtrByIndex(0);
    EXPECT_EQ(e->GetClassName(), src->GetClassName());
    EXPECT_EQ(Line(e), Line(src));
    // Two kinds without text would compare as equal, so the text must also not be empty.
    EXPECT_NE(Line(e), "");
    // The copies keep their numbers and are registered in the destination's own index.
    EXPECT_EQ(dest.GetEvntPtrInEvntPosArray(src->GetEvntNo()), e);
  }
  EXPECT_EQ(CKadelExpUtil::CopyExp(&t.exp, nullptr, &t.w.wrk), 1);
}

TEST(KadelExpUtil, CopyTreeReportsAFailureThatALaterCopyFollows) {
  ErrList errs;
  ExpTree t;
  t.Add(new CKadelExpStres(t.blk, 1, nullptr));  // not a kind: its copy fails
  auto* later = new CKadelExpBlk(t.trk, 1);
  t.trk->AddTail(later);
  later->AddTail(new CKadelExpDurRel(later, 2, nullptr, 50));
  CKadelExp dest;
  // The good copy of the second block must not overwrite the failure of the first: the result
  // stays 1.
  EXPECT_EQ(CKadelExpUtil::CopyExp(&t.exp, &dest, &t.w.wrk), 1);
  EXPECT_EQ(dest.GetEvntNum(), 1u);  // the later block was still copied
  CKadelExp empty, none;
  EXPECT_EQ(CKadelExpUtil::CopyExp(&empty, &none, &t.w.wrk), 1);  // nothing to copy
}

TEST(KadelExpUtil, CopyRefusesTheFamilyBases) {
  ErrList errs;
  CKadelExpStres base(nullptr, 3, nullptr);
  CKadelExpEvnt* copy = nullptr;
  // A refused copy leaves the out pointer null, so there is nothing for the caller to delete.
  EXPECT_EQ(CKadelExpUtil::CopyEvnt(&base, &copy, nullptr, 3, nullptr), 1);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(ErrList::LastContent(), zep::kadel::exptext::kCannotCopy);
  EXPECT_EQ(ErrList::LastDetail(), std::string(zep::kadel::exptext::kClassIs) + "CKadelExpStres");
  // A null source counts as nothing to do and gives 0, unlike a class that cannot be copied.
  EXPECT_EQ(CKadelExpUtil::CopyEvnt(nullptr, &copy, nullptr, 3, nullptr), 0);
}

TEST(KadelExpUtil, ArgumentSignatures) {
  // Short names let each row below read like a parameter list.
  const int E = ARGMASK_EVENTS, V = ARGMASK_VALUE, S = ARGMASK_STRING, s = ARGTYPE_STRVAR, O = ARGTYPE_VARY_OUT;
  struct Row {
    const char* name;
    std::vector<int> masks;
  };
  const Row rows[] = {
      {"CKadelExpInitZvinit", {S}},
      {"CKadelExpDurRel", {E, V}},
      {"CKadelExpTempoAbsRel", {V, S}},
      {"CKadelExpDurAll", {S, S, V, V}},
      {"CKadelExpTempoFermata", {V, E, V, V}},
      {"CKadelExpFileSmfContPb", {E, S, V, s, s, V}},
      {"CKadelExpLayerNote2", {E, V, V, V, V, V, V, V, V, V, O}},
      {"CKadelExpFileSmfNoteTril2", {E, S, S, S, V, V, V, V, V, V, V, V, V}},
      {"CKadelExpArrayUsrStop", {E, S, V, S, S, V, V, V}},
  };
  for (const Row& row : rows) {
    CExString name(row.name);
    int count = -1;
    // The caller supplies the room. The longest row here has 13 arguments, so the limit may not
    // fall below that.
    int masks[CKadelExpUtil::kMaxArgs] = {};
    ASSERT_EQ(CKadelExpUtil::GetArgmentInfo(name, &count, masks), 0) << row.name;
    // Compares the first count entries; the rest of the array is just its zero fill.
    EXPECT_EQ(std::vector<int>(masks, masks + count), row.masks) << row.name;
  }
  // Names must match in full and in case: a mere prefix of a known name, a lower case form and an
  // empty name are refused. The count keeps its -1, and the masks may be null here.
  for (const char* other : {"CKadelExpTempo", "CKadelExpArray", "CKadelExpDur", "ckadelexpdurrel", ""}) {
    CExString name(other);
    int count = -1;
    EXPECT_EQ(CKadelExpUtil::GetArgmentInfo(name, &count, nullptr), 1) << other;
    EXPECT_EQ(count, -1);
  }
}

TEST(KadelExpUtil, FileNameFromExpressionText) {
  struct Row {
    const char* text;
    int rc;
    const char* name;
    // What is left of the text, which the call eats from the front. The comma after the name
    // stays; without a comma the result is 1 and the name is empty, yet the characters read are
    // gone, as "A.mid) x" leaves ") x".
    const char* rest;
  };
  const Row rows[] = {
      {"\"GlisDn.mid\", 1, 2 )", 0, "GlisDn.mid", ", 1, 2 )"},
      {"Guitar/Bend.mid,3", 0, "Guitar/Bend.mid", ",3"},
      {"\"\x83\x22x.mid\",1", 0, "\x83\x22x.mid", ",1"},  // a trail byte equal to a quote stays
      {"Only.mid", 1, "", ""},
      {"A.mid) x", 1, "", ") x"},
      {"", 1, "", ""},
  };
  for (const Row& row : rows) {
    CExString text(row.text);
    CString name;
    EXPECT_EQ(CKadelExpUtil::GetFileName(text, name), row.rc) << row.text;
    EXPECT_EQ(name.str(), row.name) << row.text;
    // Skips the remaining text for the empty input alone; the other failing rows are still
    // checked.
    if (row.rc == 0 || row.text[0]) {
      EXPECT_EQ(text.str(), row.rest) << row.text;
    }
  }
}

}  // namespace
