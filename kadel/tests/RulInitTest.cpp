/*
 * Loads init texts line by line into a CKadelRulInit, checks which lines it takes and how they
 * select tracks and blocks, then runs a whole creation. Track and block lines set the current
 * place, and the call lines after them are added there, so their order in the text matters. In the
 * last test CKadelCreExpMgr merges the init calls and those of a rule set into one expression
 * tree, whose listing shows the resulting order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/rules/KadelCreExpMgr.h"
#include "kadel/tests/ExprFixture.h"

using namespace kadeltest;

namespace {

int Load(CKadelRulInit& init, std::initializer_list<const char*> lines) {
  CStringList list;
  for (const char* l : lines) list.AddTail(CString(l));
  return init.Load(list);
}

TEST(KadelRulInit, LinesAcceptedAndRefused) {
  struct Row {
    const char* what;
    std::vector<const char*> lines;
    int rc, initNo, procNest, direction;
  };
  // A refused load keeps what it had read up to the bad item: "#procNest:1,dir2" returns 1 with
  // procNest already 1, while "#procNest:2" fails on its first item and leaves 0. The init number
  // is 2 for a plain "#init:" and stays -1 when the first line is refused.
  const Row rows[] = {
      {"bare init", {"#init:", "; a comment"}, 0, 2, 0, 0},
      {"init1", {"#init1:"}, 0, 1, 0, 0},
      {"init3", {"#init3:"}, 1, -1, 0, 0},
      {"set by set", {"#init:", "#procNest:1  ; all notes per set"}, 0, 2, 1, 0},
      {"reverse", {"#init:", "#procNest:0,dir1"}, 0, 2, 0, 1},
      {"mode 2", {"#init:", "#procNest:2"}, 1, 2, 0, 0},
      {"unknown direction", {"#init:", "#procNest:1,dir2"}, 1, 2, 1, 0},
      // A separator that ends the line is no further item; two of them are an empty one.
      {"separator at the end", {"#init:", "#procNest:1,"}, 0, 2, 1, 0},
      {"empty direction", {"#init:", "#procNest:1,,"}, 1, 2, 1, 0},
      {"block before track", {"#init:", "#blk0:"}, 1, 2, 0, 0},
      {"call before block", {"#init:", "#trk1:", "#exp1:CKadelExpInitZvinit(\"on\")"}, 1, 2, 0, 0},
      {"call with an event", {"#init:", "#trk1:", "#blk0:", "#exp1:CKadelExpDurRel(1{_thisEvnt},50)"}, 1, 2, 0, 0},
      {"empty group", {"#init:", "#trk1:", "#blk0:", "#exp1:CKadelExpDurRel(0{},50)"}, 0, 2, 0, 0},
      {"wrong argument count", {"#init:", "#trk1:", "#blk0:", "#exp1:CKadelExpInitZvinit(\"a\",\"b\")"}, 1, 2, 0, 0},
      {"same call twice", {"#init:", "#trk1:", "#blk0:", "#exp1:CKadelExpInitZvinit(\"a\")",
                           "#exp1:CKadelExpInitZvinit(\"b\")"}, 1, 2, 0, 0},
      {"not an init line", {"#init:", "#val1:1"}, 1, 2, 0, 0},
  };
  for (const Row& row : rows) {
    CKadelRulInit init(nullptr);
    CStringList list;
    for (const char* l : row.lines) list.AddTail(CString(l));
    EXPECT_EQ(init.Load(list), row.rc) << row.what;
    EXPECT_EQ(init.GetInitNo(), row.initNo) << row.what;
    EXPECT_EQ(init.GetProcNest(), row.procNest) << row.what;
    EXPECT_EQ(init.GetDirection(), row.direction) << row.what;
  }
}

TEST(KadelRulInit, TracksAndBlocksAreSelectedByNumber) {
  CKadelRulInit init(nullptr);
  // Naming track 1 and block 0 again goes back to the existing ones, so two tracks result from
  // three track lines, and both calls end up under a single BLK:0.
  ASSERT_EQ(Load(init, {"#init:", "#trk1:", "#blk0:", "#exp1:CKadelExpInitZvinit(\"a\")", "#trk1:", "#blk0:",
                        "#exp2:CKadelExpDurAll(1/1/0,3/1/0,480,80)", "#trk3:", "#blk1:"}),
            0);
  ASSERT_EQ(init.GetCount(), 2);
  CStringList dump;
  init.FindTrk(1)->GetStrList(dump);
  init.FindTrk(3)->GetStrList(dump);
  // The calls are written out anew from their parsed arguments, which is why blanks follow the
  // commas here and not in the input.
  EXPECT_EQ(Lines(dump), (std::vector<std::string>{"TRK:1", "BLK:0", "CKadelExpInitZvinit(\"a\")",
                                                   "CKadelExpDurAll(1/1/0, 3/1/0, 480, 80)", "TRK:3", "BLK:1"}));
  // A new track keeps the block number of the old one.
  CKadelRulInit next(nullptr);
  // Block 4 is still the current number after "#trk2:", but track 2 has no such block yet, so the
  // call has no place to go. The second text makes the block first, and loads into the same object
  // that has just refused.
  EXPECT_EQ(Load(next, {"#init:", "#trk1:", "#blk4:", "#trk2:", "#exp1:CKadelExpInitZvinit(\"a\")"}), 1);
  EXPECT_EQ(Load(next, {"#init:", "#trk1:", "#blk4:", "#trk2:", "#blk4:", "#exp1:CKadelExpInitZvinit(\"a\")"}), 0);
}

TEST(KadelRulInit, InitTextsComeFirstAndMakeTheirBlocks) {
  ExpTree t;
  auto* master = new CKadelExpTrk(&t.exp, 0, static_cast<unsigned long>(-2), static_cast<unsigned long>(-1));
  // The tree gets only track 0 with block 0 here; tracks 1 and 3 in the final listing come from
  // the init text.
  t.exp.AddHead(master);
  master->AddTail(new CKadelExpBlk(master, 0));
  t.w.Note(0, 60, 80, 900);
  t.w.wrk.Renumber();
  CKadelRul rul(&t.w.wrk, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(Load(*rul.GetInit(0), {"#init:", "#trk1:", "#blk0:", "#exp1:CKadelExpInitZvinit(\"on\")", "#trk3:",
                                    "#blk1:", "#exp1:CKadelExpInitZvinit(\"x\")"}),
            0);
  auto* set = new CKadelRulSet(&rul, &t.w.wrk);
  CStringList lines;
  lines.AddTail(CString("#set:1"));
  // Probability 1 together with the fixed seed below keeps the outcome the same on every run.
  lines.AddTail(CString("#prob:1"));
  lines.AddTail(CString("#exp1:CKadelExpDurRel(1{_thisEvnt},50)"));
  ASSERT_EQ(set->Load(lines), 0);
  rul.AddTail(set);
  EXPECT_EQ(rul.GetInit(2), nullptr);
  // An empty entry in a block's calls is passed over.
  rul.GetInit(0)->FindTrk(1)->FindBlk(0)->AddTail(nullptr);
  // The manager works on the notes, the tree and the rules as they stand, so the notes are
  // numbered and the init and the set loaded before it runs.
  CKadelCreExpMgr mgr(&t.w.wrk, &t.exp, &rul);
  CKadelUtil::InitRand(1);
  ASSERT_EQ(mgr.Create(), 0);
  CStringList out;
  mgr.OutExpStrList(out);
  // In track 1 the init call stands before the set's call, which names the only note as :w0. The e
  // numbers follow the listing: the init call of track 3 is e2, after the set's e1.
  EXPECT_EQ(Lines(out), (std::vector<std::string>{"TRK:0", "BLK:0", "TRK:1", "BLK:0", "e0:CKadelExpInitZvinit(\"on\")",
                                                  "e1:CKadelExpDurRel(1{:w0}, 50)", "TRK:3", "BLK:1",
                                                  "e2:CKadelExpInitZvinit(\"x\")"}));
}

}  // namespace
