/*
 * Checks how an expression manager runs its four conversion passes over a sorted block: the order
 * of the expressions, which errors are kept, the progress shown and the result when the block is
 * absent. Test kinds derived from CKadelExpEvnt write their calls to the shared g_log, and a test
 * that compares the log has to clear it first. ConvToWrk comes first, then ConvToWrkCombine,
 * ConvToWrk2 and ConvToWrk3; a kind can state which of these later passes it has work in. The
 * block tests change the list between the passes to check that the expressions met there still
 * match the list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kadel/expr/KadelExpDur.h"
#include "kadel/expr/KadelExpMgr.h"
#include "kadel/expr/KadelExpStres.h"
#include "kadel/tests/ExprFixture.h"
#include "kadel/tests/fake/TestView.h"
#include "kadel/work/KadelWrkUtil.h"

using namespace kadeltest;

namespace {

// A kind that records which pass met it, whether it was the current expression then, and
// fails the passes it is told to.
std::vector<std::string> g_log;

class Recording : public CKadelExpEvnt {
 public:
  // States no passes of its own, so each later pass has to meet it. With failing left at 0 it
  // succeeds in all four.
  Recording(CKadelExpBlk* owner, unsigned long no, int failing = 0) : CKadelExpEvnt(owner, no), m_failing(failing) {}
  int ConvToWrk() override { return Note("1", 1); }
  int ConvToWrkCombine() override { return Note("c", 2); }
  int ConvToWrk2() override { return Note("2", 4); }
  int ConvToWrk3() override { return Note("3", 8); }

 private:
  // Logs the pass and the number, with "!" added when CKadelWrkUtil does not hold this expression
  // as the current one: "c3" is a proper combine pass of number 3, "c3!" one run without that
  // setting. Each pass has one bit of m_failing and returns 10 plus that bit, so the code tells
  // which pass failed: 11, 12, 14 or 18.
  int Note(const char* pass, int bit) {
    g_log.push_back(std::string(pass) + std::to_string(GetEvntNo()) +
                    (CKadelWrkUtil::GetExpEvnt() == this ? "" : "!"));
    return (m_failing & bit) ? 10 + bit : 0;
  }
  int m_failing;
};

TEST(KadelExpMgr, PassesRunInListOrderAndKeepErrorsOfTheFirstTwo) {
  g_log.clear();
  CKadelExpBlk sorted(nullptr, 0);
  // Fails in all four passes. The log still shows b after it in each, so a failure must not end
  // the pass.
  auto* a = new Recording(&sorted, 1, 1 | 2 | 4 | 8);
  auto* b = new Recording(&sorted, 2);
  sorted.AddTail(a);
  // A null entry is passed over: it leaves no log entry, and b behind it is still met.
  sorted.AddTail(static_cast<CKadelExpEvnt*>(nullptr));
  sorted.AddTail(b);
  CKadelWrk mid;
  CKadelExp exp;
  CKadelExpMgr mgr(nullptr, &exp, &sorted, nullptr, &mid);
  // The error of a is returned although b, run after it, gives 0.
  EXPECT_EQ(mgr.ConvToWrk(), 11);
  EXPECT_EQ(a->GetError(), 11);
  EXPECT_EQ(mgr.ConvToWrkCombine(), 12);
  // The 12 has replaced the 11 stored by the first pass.
  EXPECT_EQ(a->GetError(), 12);
  EXPECT_EQ(mgr.ConvToWrk2(), 14);
  EXPECT_EQ(mgr.ConvToWrk3(), 18);
  EXPECT_EQ(a->GetError(), 12);  // the last two passes leave the stored error alone
  EXPECT_EQ(b->GetError(), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"11", "12", "c1", "c2", "21", "22", "31", "32"}));
  // Reset after the passes, so that no pointer to an expression of this block stays behind when
  // the block is gone.
  EXPECT_EQ(CKadelWrkUtil::GetExpEvnt(), nullptr);
  EXPECT_EQ(mid.IsChangeEvntNo(), 1);
}

TEST(KadelExpMgr, ProgressRunsFrom51To90AndWraps) {
  CKadelExpBlk sorted(nullptr, 0);
  for (unsigned long i = 0; i < 45; ++i) sorted.AddTail(new Recording(&sorted, i));
  zep::kadel::test::TestView view;
  CKadelWrk mid;
  CKadelExp exp;
  CKadelExpMgr mgr(nullptr, &exp, &sorted, nullptr, &mid);
  mgr.SetProcDialog(&view);
  g_log.clear();
  EXPECT_EQ(mgr.ConvToWrk(), 0);
  std::vector<int> expected;
  for (int p = 51; p <= 90; ++p) expected.push_back(p);
  // The first 40 expressions use up 51 to 90. The count then goes on at 50, not 51, so the
  // remaining five get 50 to 54.
  for (int p = 50; p <= 54; ++p) expected.push_back(p);
  EXPECT_EQ(view.positions, expected);
  view.positions.clear();
  EXPECT_EQ(mgr.ConvToWrk2(), 0);  // the panel stays for the later passes
  EXPECT_EQ(view.positions.size(), 45u);

  CKadelExpBlk quiet(nullptr, 0);
  quiet.AddTail(new Recording(&quiet, 1));
  g_log.clear();
  EXPECT_EQ(quiet.ConvToWrk(), 0);  // without a panel nothing is shown, the expression still runs
  EXPECT_EQ(g_log.size(), 1u);
}

TEST(KadelExpMgr, MissingPartsGiveOne) {
  CKadelWrk mid;
  CKadelExp exp;
  // The first and fourth arguments are null in the tests above too, and the passes run there, so
  // it is the null block that makes them return 1.
  CKadelExpMgr noBlock(nullptr, &exp, nullptr, nullptr, &mid);
  EXPECT_EQ(noBlock.ConvToWrk(), 1);
  // Reads 1 even though the pass had no block to run.
  EXPECT_EQ(mid.IsChangeEvntNo(), 1);
  EXPECT_EQ(noBlock.ConvToWrkCombine(), 1);
  EXPECT_EQ(noBlock.ConvToWrk2(), 1);
  EXPECT_EQ(noBlock.ConvToWrk3(), 1);
  CStringList order, list;
  EXPECT_EQ(noBlock.SortExp(order), 1);
  EXPECT_EQ(noBlock.ReLinkExp(), 1);
  EXPECT_EQ(noBlock.GetWrkStrList(list, 0, 0), 1);
  EXPECT_EQ(noBlock.GetExpStrList(-1, 0, list), 1);
  int count = 5, trks[4], blks[4];
  EXPECT_EQ(noBlock.GetMidTrkBlkNo(0, 0, &count, trks, blks), 1);
}

// The whole conversion over a copy of the work data, sorted by an order list.
TEST(KadelExpMgr, SortedConversionEditsOnlyTheIntermediateWorkData) {
  ExpTree t;
  auto* a = t.w.Note(0, 60, 80, 900);
  auto* b = t.w.Note(960, 64, 80, 900);
  auto list = ExpTree::List({a, b});
  // Created first and numbered 1, while the order list below names the duration kind first, so
  // sorted order and creation order differ.
  t.Add(new CKadelExpStresVeloNoteRel(t.blk, 1, list.get(), 20));
  t.Add(new CKadelExpDurRel(t.blk, 2, list.get(), 50));
  CKadelWrk mid;
  // The passes edit this copy. The checks on a and b at the end rely on t.w keeping its own
  // events.
  t.CopyTo(mid);
  CKadelExpBlk sorted(nullptr, 0);
  CKadelExpMgr mgr(&t.w.wrk, &t.exp, &sorted, &t.pasn, &mid);
  CStringList order;
  order.AddTail(CString("CKadelExpDurRel"));
  order.AddTail(CString("CKadelExpStresVeloNoteRel"));
  // Fills the empty block from t.exp by class name; until then the passes would have nothing to
  // run.
  EXPECT_EQ(mgr.SortExp(order), 0);
  ASSERT_EQ(sorted.GetCount(), 2);
  EXPECT_EQ(sorted.GetPtrByIndex(0)->GetClassName(), "CKadelExpDurRel");
  EXPECT_EQ(mgr.ConvToWrk(), 0);
  EXPECT_EQ(mgr.ConvToWrkCombine(), 0);
  EXPECT_EQ(mgr.ConvToWrk2(), 0);
  EXPECT_EQ(mgr.ConvToWrk3(), 0);
  CKadelWrkBlk* out = mid.GetTrkAt(1)->GetBlkAt(0);
  for (POSITION p = out->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = out->GetNext(p);
    // 50 percent of 900 is 450, and 80 plus 20 is 100: both kinds took effect once on each note.
    EXPECT_EQ(e->GetGateTime(), 450);
    EXPECT_EQ(e->GetPost2(), 100);
  }
  EXPECT_EQ(a->GetGateTime(), 900);
  EXPECT_EQ(b->GetPost2(), 80);

  CStringList dump;
  EXPECT_EQ(mgr.GetExpStrList(dump), 0);
  EXPECT_EQ(Lines(dump).size(), 4u);  // TRK, BLK and two expressions
  EXPECT_EQ(mgr.GetMidStrList(1, -1, dump), 0);
  EXPECT_FALSE(dump.IsEmpty());
  int count = 0, trks[4], blks[4];
  EXPECT_EQ(mgr.GetMidTrkBlkNo(1, 0, &count, trks, blks), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(trks[0], 1);
  EXPECT_EQ(blks[0], 0);
}


// Kinds that state their passes: one with work only in the first pass, one with work in the
// second too, and a derived kind that adds a third pass without stating it.
class FirstOnly : public CKadelExpEvnt {
  DECLARE_DYNAMIC(FirstOnly)
  KADEL_EXP_PASSES(FirstOnly)

 public:
  FirstOnly(CKadelExpBlk* owner, unsigned long no) : CKadelExpEvnt(owner, no) {}
  int ConvToWrk() override { return Note("1"); }

 protected:
  int Note(const char* pass) {
    g_log.push_back(pass + std::to_string(GetEvntNo()));
    return 0;
  }
};
IMPLEMENT_DYNAMIC(FirstOnly, CKadelExpEvnt)

class SecondToo : public CKadelExpEvnt {
  DECLARE_DYNAMIC(SecondToo)
  KADEL_EXP_PASSES(SecondToo)

 public:
  SecondToo(CKadelExpBlk* owner, unsigned long no) : CKadelExpEvnt(owner, no) {}
  int ConvToWrk() override { return 0; }
  int ConvToWrk2() override {
    g_log.push_back("2" + std::to_string(GetEvntNo()));
    // Neither 0 nor one of the codes of Recording, so a result of 20 from the block's second pass
    // can only come from here.
    return 20;
  }
};
IMPLEMENT_DYNAMIC(SecondToo, CKadelExpEvnt)

class LateChild : public FirstOnly {
 public:
  using FirstOnly::FirstOnly;
  // The class has no KADEL_EXP_PASSES of its own. What FirstOnly states must not be taken to hold
  // for it, or the third pass would leave it out.
  int ConvToWrk3() override { return Note("3"); }
};

TEST(KadelExpBlk, LaterPassesMeetEveryKindWithWorkInThemAfterAnyChangeOfTheList) {
  struct Case {
    const char* name;
    // What changes the list after the first pass: 0 nothing, 1 an added expression, 2 an
    // expression put in through the handed-out list, 3 a removed one, 4 one replaced in place
    // through a list handed out before the first pass; -1 no first pass.
    int change;
    // The log of the three later passes in a row, each in list order. For the unchanged list that
    // is 3 in the combine pass, 2 and 3 in the second, 3 and 4 in the third.
    std::vector<std::string> later;
  };
  const Case cases[] = {
      {"unchanged", 0, {"c3", "22", "23", "33", "34"}},
      {"added", 1, {"c3", "c5", "22", "23", "25", "33", "34", "35"}},
      {"through the list", 2, {"c6", "c3", "26", "22", "23", "36", "33", "34"}},
      {"removed", 3, {"22", "34"}},
      {"replaced through a list held since before", 4, {"c7", "22", "27", "37", "34"}},
      {"no first pass", -1, {"c3", "22", "23", "33", "34"}},
  };
  for (const Case& c : cases) {
    CKadelExpBlk sorted(nullptr, 0);
    sorted.AddTail(new FirstOnly(&sorted, 1));
    sorted.AddTail(new SecondToo(&sorted, 2));
    sorted.AddTail(new Recording(&sorted, 3));
    sorted.AddTail(new LateChild(&sorted, 4));
    g_log.clear();
    // Fetched before the first pass, so the block gets no call afterwards that could tell it of
    // the SetAt below.
    CKadelExpEvntList* held = c.change == 4 ? sorted.GetEvntListPtr() : nullptr;
    if (c.change >= 0) {
      EXPECT_EQ(sorted.ConvToWrk(), 0) << c.name;
    }
    std::unique_ptr<CKadelExpEvnt> replaced;
    if (c.change == 4) {
      // Index 2 is the third entry, the Recording numbered 3.
      const POSITION at = sorted.GetPos(2);
      // SetAt only exchanges the pointer, so the old expression is owned here until the end of the
      // round. As it lives through the later passes, a pass still using it would log "c3" and fail
      // the comparison instead of touching freed memory.
      replaced.reset(held->GetAt(at));
      held->SetAt(at, new Recording(&sorted, 7));
    }
    if (c.change == 1) sorted.AddTail(new Recording(&sorted, 5));
    if (c.change == 2) sorted.GetEvntListPtr()->AddHead(new Recording(&sorted, 6));
    if (c.change == 3) {
      POSITION at = sorted.GetPos(2);
      CKadelExpEvnt* gone = sorted.GetPtrByPos(at);
      sorted.Remove(at);
      // Remove only takes the expression out of the list, so it is deleted here.
      delete gone;
    }
    g_log.clear();
    EXPECT_EQ(sorted.ConvToWrkCombine(), 0) << c.name;
    EXPECT_EQ(sorted.ConvToWrk2(), 20) << c.name;
    EXPECT_EQ(sorted.ConvToWrk3(), 0) << c.name;
    EXPECT_EQ(g_log, c.later) << c.name;
  }
}

TEST(KadelExpBlk, LaterPassesMoveTheProgressOncePerExpressionAsTheFirstDoes) {
  CKadelExpBlk sorted(nullptr, 0);
  for (unsigned long i = 0; i < 47; ++i) {
    // Must not move the progress: the list ends up with 49 entries, but 48 steps are expected.
    if (i == 5) sorted.AddTail(static_cast<CKadelExpEvnt*>(nullptr));
    if (i % 3 == 0) sorted.AddTail(new FirstOnly(&sorted, i));
    else if (i % 3 == 1) sorted.AddTail(new SecondToo(&sorted, i));
    else sorted.AddTail(new Recording(&sorted, i));
  }
  sorted.AddTail(new FirstOnly(&sorted, 47));  // nothing for the later passes at the end
  zep::kadel::test::TestView view;
  sorted.SetProcDialog(&view);
  EXPECT_EQ(sorted.ConvToWrk(), 0);
  const std::vector<int> first = view.positions;
  EXPECT_EQ(first.size(), 48u);
  int (CKadelExpBlk::*const later[])() = {&CKadelExpBlk::ConvToWrkCombine, &CKadelExpBlk::ConvToWrk2,
                                          &CKadelExpBlk::ConvToWrk3};
  for (auto pass : later) {
    view.positions.clear();
    (sorted.*pass)();
    // Holds only if expressions without work in a pass still count as a step and each pass starts
    // over at 51. The 48 steps are 51 to 90, then 50 to 57.
    EXPECT_EQ(view.positions, first);
  }
}

// The kinds state the later passes they override, and only those.
TEST(KadelExpUtil, KindsStateTheirOwnLaterPasses) {
  ExpTree t;
  struct Case {
    const char* kind;
    // Bits of the later passes; 0 stands for a kind with work in the first pass only.
    unsigned passes;
  };
  const Case cases[] = {
      {"CKadelExpDurRel", 0},
      {"CKadelExpStresVeloNoteRel", 0},
      {"CKadelExpArrayTie", CKadelExpEvnt::kCombinePass | CKadelExpEvnt::kPass2},
      {"CKadelExpArraySlurDur", 0},
      {"CKadelExpArrayTrill1", CKadelExpEvnt::kPass2},
      {"CKadelExpPitchGtrBend", CKadelExpEvnt::kCombinePass | CKadelExpEvnt::kPass2},
  };
  unsigned long no = 1;
  for (const Case& c : cases) {
    CExString name(c.kind);
    CKadelExpEvnt* e = CKadelExpUtil::NewKind(name, t.blk, no++);
    ASSERT_NE(e, nullptr) << c.kind;
    t.Add(e);
    EXPECT_EQ(e->GetLaterPasses(), c.passes) << c.kind;
  }
  CKadelExpBlk sorted(nullptr, 0);
  LateChild child(&sorted, 1);
  EXPECT_EQ(child.GetLaterPasses(), CKadelExpEvnt::kLaterPasses);
}

}  // namespace
