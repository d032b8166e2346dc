// Rule text at file level through the loader: includes, init sections, subroutines and sets;
// and the completion of the expression data over the work data.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "kadel/expr/KadelExp.h"
#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/loader/LoaderTexts.h"
#include "kadel/rules/KadelRul.h"
#include "kadel/rules/KadelRulInit.h"
#include "kadel/rules/KadelRulSet.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/tests/LoaderFixture.h"
#include "kadel/tests/WorkFixture.h"

namespace {
using kadeltest::Work;

using Loader = kadeltest::RecordingLoader;
using Library = kadeltest::RuleFolder;

// Appends to the list it is given without emptying it first, and returns the same list so that the
// call can stand directly as an argument.
CStringList& Fill(CStringList& list, const std::vector<const char*>& lines) {
  for (const char* l : lines) list.AddTail(CString(l));
  return list;
}

// Keeps the order in which the rule object holds its sets, so a comparison with the result checks
// order as well as numbers. A set without a number appears as -1.
std::vector<int> SetNumbers(const CKadelRul& rul) {
  std::vector<int> out;
  for (int i = 0; i < rul.GetCount(); ++i) out.push_back(rul.GetSetNo(i));
  return out;
}

// The order of the members matters: they are built from top to bottom, and the rule object and the
// loader are given the addresses of members above them. The loader's reports add up over several
// loads of one scene, since nothing here clears them.
struct Scene {
  Work w;
  CKadelRul rul{&w.wrk, nullptr, nullptr, nullptr, nullptr};
  CKadelExp exp;
  Loader loader{&w.wrk, &exp, &rul, nullptr, nullptr, nullptr};
  // The line list is new on each call but the rule object is not, so a second call shows what a
  // load replaces and what it leaves.
  int Load(const std::vector<const char*>& lines) {
    CStringList list;
    return loader.LoadRul(Fill(list, lines));
  }
};

TEST(KadelLoadRul, EveryKindOfSectionReachesItsObject) {
  // Has to exist before the load and outlive it: its constructor sets the library path through
  // which the include is found, and its destructor resets that path and deletes the folder.
  Library lib;
  lib.Write("accent.rul", {"#val2:_thisEvnt.Velo", "#prob:0.5"});
  Scene s;
  // Set 100 gets its statements from the included file alone. The lines after the include must
  // still be read, or set 101 would be absent from the list checked below.
  ASSERT_EQ(s.Load({"; leading comment", "#init:", "#procNest:1,dir1", "#init1:", "#sub:10", "#name:Twice", "#in1:_val1",
                    "#val2:_val1*2", "#out1:_val2", "#sub:11", "#in1:_val1", "#out1:_val1", "#set:100",
                    "#include:accent.rul", "", "#set:101", "#val1:1", "#exp1:CKadelExpDurRel(1{_thisEvnt},80)"}),
            0);
  EXPECT_EQ(SetNumbers(s.rul), (std::vector<int>{100, 101}));
  EXPECT_EQ(s.rul.GetSubCount(), 2);
  EXPECT_EQ(s.rul.GetInit(0)->GetInitNo(), 2);  // the bare "#init:" came first
  EXPECT_EQ(s.rul.GetInit(1)->GetInitNo(), 1);
  EXPECT_EQ(s.rul.GetProcNestFlag(), 1);
  EXPECT_EQ(s.rul.GetProcNest(), 1);
  EXPECT_EQ(s.rul.GetDirection(), 1);
  EXPECT_TRUE(s.loader.said.empty());

  // Loading again replaces everything.
  ASSERT_EQ(s.Load({"#set:7", "#val1:1"}), 0);
  EXPECT_EQ(SetNumbers(s.rul), (std::vector<int>{7}));
  EXPECT_EQ(s.rul.GetSubCount(), 0);
  EXPECT_EQ(s.rul.GetProcNest(), 0);
  // The flag reads 1 although this text has no init section and the nesting is back at 0, so the
  // flag alone does not tell whether the latest load set a nesting.
  EXPECT_EQ(s.rul.GetProcNestFlag(), 1);
}

TEST(KadelLoadRul, ResultsAndWhatStaysLoaded) {
  struct Row {
    const char* what;
    std::vector<const char*> lines;
    int rc;
    std::vector<int> sets;
    int subs;
    std::vector<std::string> said;
  };
  // A result of 1 does not mean that nothing was loaded. In the row with two #val1 lines in set 1,
  // that set is dropped and reported, set 2 still loads, and the call returns 1. A missing include
  // leaves no set at all, while an init section and a subroutine without any set return 1 with no
  // report.
  const Row rows[] = {
      {"lines before the first set head are a set of their own", {"#val1:1", "#set:3", "#val2:2", "#set:4"}, 0, {-1, 3, 4}, 0, {}},
      {"an include without a name", {"#set:1", "#include:"}, 1, {}, 0, {"LoadRul|#include:"}},
      {"a missing include", {"#set:1", "#include:nowhere.rul"}, 1, {}, 0, {"LoadRul|#include:nowhere.rul"}},
      {"only init and subroutine", {"#init:", "#sub:2", "#in1:_val1"}, 1, {}, 1, {}},
      {"both inits set the nesting", {"#init:", "#procNest:1", "#init1:", "#procNest:0", "#set:1"}, 1, {}, 0, {}},
      {"a failing set does not stop the next",
       {"#set:1", "#val1:1", "#val1:2", "#set:2", "#val1:1"}, 1, {2}, 0, {"LoadRulSet|\xBE\xAF\xC4\x94\xD4\x8D\x86 = 1"}},
      {"a set without a number", {"#val1:1", "#val1:2"}, 1, {}, 0,
       {"LoadRulSet|\xBE\xAF\xC4\x94\xD4\x8D\x86 = \x96\xA2\x92\xE8\x8B`"}},
      {"a failing init section is told but the sets load", {"#init:", "#procNest:2", "#set:5"}, 1, {5}, 0,
       {"LoadRulInit|"}},
      {"a failing subroutine is told but the others load",
       {"#sub:1", "#val1:1", "#val1:2", "#sub:2", "#in1:_val1", "#set:5"}, 1, {5}, 1,
       {"LoadRulSub|\xBB\xCC\xDE\xD9\xB0\xC1\xDD\x94\xD4\x8D\x86 = 1"}},
      {"comment and empty lines between sets", {"#set:1", "; note", "", "#set:2"}, 0, {1, 2}, 0, {}},
  };
  for (const Row& row : rows) {
    Scene s;
    // No row expects set 99, so an empty set list also proves that the old content goes even when
    // the load fails.
    s.Load({"#set:99"});  // something to be replaced
    EXPECT_EQ(s.Load(row.lines), row.rc) << row.what;
    EXPECT_EQ(SetNumbers(s.rul), row.sets) << row.what;
    EXPECT_EQ(s.rul.GetSubCount(), row.subs) << row.what;
    EXPECT_EQ(s.loader.said, row.said) << row.what;
  }
  // A set or a subroutine that fails is told as such.
  Scene s;
  // Both reports come from one call, the subroutine's first: its failure does not keep the set
  // from being tried.
  EXPECT_EQ(s.Load({"#sub:1", "#val1:1", "#val1:2", "#set:1", "#val1:1", "#val1:2", "#set:2"}), 1);
  EXPECT_EQ(s.loader.messages, (std::vector<std::string>{zep::kadel::text::kLoadRulSub, zep::kadel::text::kLoadRulSet}));
}

// The index follows the order of the sections in the text, while the number comes from the
// heading: 1 for "#init1:", 2 for the bare "#init:", and -1 for an index no section filled.
TEST(KadelLoadRul, InitSectionsAreNumberedByOrder) {
  Scene one;
  ASSERT_EQ(one.Load({"#init1:", "#set:1"}), 0);
  EXPECT_EQ(one.rul.GetInit(0)->GetInitNo(), 1);
  EXPECT_EQ(one.rul.GetInit(1)->GetInitNo(), -1);
  // A third init section stays with the sets, where it is no set statement.
  Scene three;
  EXPECT_EQ(three.Load({"#init:", "#init1:", "#init:", "#set:1"}), 1);
  EXPECT_EQ(three.rul.GetInit(0)->GetInitNo(), 2);
  EXPECT_EQ(three.rul.GetInit(1)->GetInitNo(), 1);
}

TEST(KadelLoadRul, MissingReferences) {
  Work w;
  CStringList lines;
  Fill(lines, {"#set:1"});
  CKadelLoadMgr none(&w.wrk, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(none.LoadRul(lines), 0);  // nothing to load into
  EXPECT_EQ(none.SetProcNest(), 1);
  EXPECT_EQ(none.LoadRulSet(lines), 1);
  EXPECT_EQ(none.CheckExp(), 1);
  EXPECT_EQ(none.PasnExp(), 1);
  CKadelRul rul(&w.wrk, nullptr, nullptr, nullptr, nullptr);
  // The rule object is there but the work data is not, which is enough for an init section to be
  // refused.
  CKadelLoadMgr noWork(nullptr, nullptr, &rul, nullptr, nullptr, nullptr);
  EXPECT_EQ(noWork.LoadRulInit(0, lines), 1);
  CKadelLoadMgr badIndex(&w.wrk, nullptr, &rul, nullptr, nullptr, nullptr);
  // The two init sections lie at indexes 0 and 1, so 2 is the first index out of range.
  EXPECT_EQ(badIndex.LoadRulInit(2, lines), 1);
}

TEST(KadelCheckExp, EveryWorkBlockGetsOneExpressionBlock) {
  Work w;
  w.trk->NewBlk();                          // track 1: blocks 0 and 1
  CKadelWrkTrk* empty = w.wrk.NewTrk(0);    // no block: no expression track
  empty->SetCh(3);
  CKadelExp exp;
  // Track 1 already has block 1.
  auto* had = new CKadelExpTrk(&exp, w.trk->GetTrkNo(), 5, 2);
  exp.AddTail(had);
  // Made with a block number only and no work block, which is why its work pointer is still null
  // after the run.
  had->AddTail(new CKadelExpBlk(had, 1));
  CKadelLoadMgr loader(&w.wrk, &exp, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(loader.CheckExp(), 0);
  ASSERT_EQ(exp.GetCount(), 2);
  EXPECT_EQ(exp.GetPtrByNo(empty->GetTrkNo()), nullptr);
  CKadelExpTrk* cond = exp.GetPtrByNo(0);
  ASSERT_NE(cond, nullptr);
  EXPECT_EQ(cond->GetWrkTrkPtr(), w.cond);
  ASSERT_EQ(cond->GetCount(), 1);
  EXPECT_EQ(cond->GetPtrByNo(0)->GetWrkBlkPtr(), w.meas);
  // Block 1 is matched by its number and not added twice; only block 0 is new, which makes two.
  ASSERT_EQ(had->GetCount(), 2);
  EXPECT_EQ(had->GetPtrByNo(0)->GetWrkBlkPtr(), w.blk);
  EXPECT_EQ(had->GetPtrByNo(1)->GetWrkBlkPtr(), nullptr);  // it was there before and stays as it was
  // A second run adds nothing.
  ASSERT_EQ(loader.CheckExp(), 0);
  EXPECT_EQ(had->GetCount(), 2);
}

}  // namespace
