/*
 * Runs rule sets written as text lines over small hand-made note data and checks which notes get
 * chosen, which expression texts come out and in what order sets and notes are visited. RunFixture
 * builds the work data, the expression tree and the rule container; Add loads one set into the
 * container, the manager's Create runs them, and Out and Dump read the result back from the notes
 * and the tree. One test skips Create and calls a set's Search and GetExpEvnt directly. The
 * visiting order is seen through a logging statement that writes to the global g_log, so a test
 * clears the log before the run it checks. Where draws or texts are compared, the random generator
 * is seeded just before Create.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/rules/KadelCreExpMgr.h"
#include "kadel/rules/KadelSrchUtil.h"
#include "kadel/tests/ExprFixture.h"
#include "kadel/tests/fake/TestView.h"

using namespace kadeltest;

namespace {

// A statement that logs which set ran for which event (by its time).
std::vector<std::string> g_log;

class Visit : public CKadelSrchEvnt {
 public:
  using CKadelSrchEvnt::CKadelSrchEvnt;
  int Search() override {
    // The time is read from the set's current working event at the moment of the call, so set 5
    // standing on the note at 1920 logs "s5@1920".
    g_log.push_back("s" + std::to_string(GetRulSet()->GetSetNo()) + "@" +
                    std::to_string(GetRulSet()->CurWrkEvnt()->GetTime()));
    return 0;
  }
  CString GetClassName() const override { return "CKadelSrchClrAllArrayEvnt"; }
};

// The initializer runs before main, so the name is bound to Visit before any test loads a set.
// From then on a "#func1:CKadelSrchClrAllArrayEvnt()" line yields a logging statement. The
// constant exists only to trigger the call.
const int g_entered = CKadelSrchUtil::Enter(
    "CKadelSrchClrAllArrayEvnt",
    [](CKadelRulSet* s, unsigned long n, CKadelRulElm* const*) { return static_cast<CKadelSrchEvnt*>(new Visit(s, n)); });

// Work data with notes on track 1, an expression tree with the master block (track 0,
// block 0) and the notes' block, and a rule container.
struct RunFixture {
  ExpTree t;
  // Members are built in declaration order, and mgr takes the addresses of t's data and of rul, so
  // both have to stay declared above it.
  CKadelRul rul{&t.w.wrk, nullptr, nullptr, nullptr, nullptr};
  CKadelCreExpMgr mgr{&t.w.wrk, &t.exp, &rul};
  std::vector<CKadelWrkEvnt*> notes;

  // The master track goes in at the head, which is why its block comes first in every dump. Notes
  // follow at 0, 960, 1920 and so on, one per velocity; the velocity is what the rule lines later
  // read as _thisEvnt.Velo. Renumber comes last so that it covers all the notes.
  explicit RunFixture(std::initializer_list<int> velocities) {
    auto* master = new CKadelExpTrk(&t.exp, 0, static_cast<unsigned long>(-2), static_cast<unsigned long>(-1));
    t.exp.AddHead(master);
    master->AddTail(new CKadelExpBlk(master, 0));
    int64_t time = 0;
    for (int v : velocities) {
      notes.push_back(t.w.Note(time, 60, static_cast<BYTE>(v), 900));
      time += 960;
    }
    t.w.wrk.Renumber();
  }
  // Returns the code of Load, so a test can check that a line is refused. A refused set is deleted
  // here and never enters the container; an accepted one is appended, and the order of the Add
  // calls is the order in which the sets take their turn.
  int Add(std::initializer_list<const char*> lines) {
    auto* set = new CKadelRulSet(&rul, &t.w.wrk);
    CStringList list;
    for (const char* l : lines) list.AddTail(CString(l));
    const int rc = set->Load(list);
    if (rc) {
      delete set;
      return rc;
    }
    rul.AddTail(set);
    return 0;
  }
  std::vector<int> Out(int setNo) const {
    std::vector<int> out;
    for (auto* n : notes) out.push_back(n->GetOut(setNo));
    return out;
  }
  std::vector<std::string> Dump() {
    CStringList lines;
    mgr.OutExpStrList(lines);
    return Lines(lines);
  }
};

TEST(KadelCreExpMgr, WeightedDrawsWithAFixedSeed) {
  struct Row {
    const char* what;
    // Velocity 100 gives 1, 50 gives 0, 75 gives 0.5 and 0 gives -1.
    std::vector<int> velocities;  // probability (velocity - 50) / 50
    std::vector<int> chosen;
  };
  const Row rows[] = {
      {"1, 1, 1: all", {100, 100, 100}, {1, 1, 1}},
      {"1, -1, 1: the negative one weighs nothing", {100, 0, 100}, {1, 0, 1}},
      {"0, 0: none", {50, 50}, {0, 0}},
  };
  for (const Row& row : rows) {
    // An initializer list cannot be filled from a vector at run time, so the fixture starts empty
    // and the notes are added by hand, with the same spacing of 960. They need their own Renumber,
    // since the one in the constructor saw no notes.
    RunFixture r({});
    for (int v : row.velocities)
      r.notes.push_back(r.t.w.Note(static_cast<int64_t>(r.notes.size()) * 960, 60, static_cast<BYTE>(v), 900));
    r.t.w.wrk.Renumber();
    ASSERT_EQ(r.Add({"#set:900", "#val1:(_thisEvnt.Velo-50)/50", "#prob:_val1",
                     "#exp1:CKadelExpStresVeloNoteRel(1{_thisEvnt},20)"}),
              0);
    CKadelUtil::InitRand(7);
    EXPECT_EQ(r.mgr.Create(), 0) << row.what;
    EXPECT_EQ(r.Out(900), row.chosen) << row.what;
    // Only the middle row has a zero velocity in second place. Its weight counts as nothing in the
    // draw, yet the stored probability stays negative instead of being raised to 0.
    if (row.velocities[1] == 0) {
      EXPECT_DOUBLE_EQ(r.notes[1]->GetProb(900), -1.0);  // the event keeps its value
    }
  }
  // Two halves: exactly one, whatever the seed.
  for (DWORD seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    RunFixture r({75, 75});
    ASSERT_EQ(r.Add({"#set:900", "#val1:(_thisEvnt.Velo-50)/50", "#prob:_val1"}), 0);
    CKadelUtil::InitRand(seed);
    EXPECT_EQ(r.mgr.Create(), 0);
    const std::vector<int> out = r.Out(900);
    EXPECT_EQ(out[0] + out[1], 1) << seed;
  }
}

TEST(KadelCreExpMgr, TextsGoToTheirBlocksAndMasterTextsToTheMaster) {
  RunFixture r({80, 80});
  ASSERT_EQ(r.Add({"#set:900", "#prob:1", "#exp1:CKadelExpStresVeloNoteRel(1{_thisEvnt},20)",
                   "#exp2:Mstr:CKadelExpDurRel(1{_thisEvnt},50)"}),
            0);
  // The leading _val1 is a condition on the text: it is 0 here, so no CKadelExpDurAbs appears in
  // the dump, while exp2 of the same set is written as usual.
  ASSERT_EQ(r.Add({"#set:901", "#prob:1", "#val1:0", "#exp1:_val1:CKadelExpDurAbs(1{_thisEvnt},10)",
                   "#exp2:CKadelExpDurRel(1{_thisEvnt},50)"}),
            0);
  CKadelUtil::InitRand(1);
  ASSERT_EQ(r.mgr.Create(), 0);
  const std::string a = std::to_string(r.notes[0]->GetEvntNo()), b = std::to_string(r.notes[1]->GetEvntNo());
  // The e numbers follow the tree, not the order of writing. The master texts of set 900 are e0
  // and e1 because the master track stands first, although they come from its second expression
  // line.
  EXPECT_EQ(r.Dump(), (std::vector<std::string>{
                          "TRK:0", "BLK:0", "e0:CKadelExpDurRel(1{:w" + a + "}, 50)",
                          "e1:CKadelExpDurRel(1{:w" + b + "}, 50)", "TRK:1", "BLK:0",
                          "e2:CKadelExpStresVeloNoteRel(1{:w" + a + "}, 20)",
                          "e3:CKadelExpStresVeloNoteRel(1{:w" + b + "}, 20)",
                          "e4:CKadelExpDurRel(1{:w" + a + "}, 50)", "e5:CKadelExpDurRel(1{:w" + b + "}, 50)"}));
  // A second run starts from nothing and, with the same seed, writes the same.
  const auto first = r.Dump();
  CKadelUtil::InitRand(1);
  ASSERT_EQ(r.mgr.Create(), 0);
  EXPECT_EQ(r.Dump(), first);

  // Without a master block a master text cannot be written.
  RunFixture lost({80});
  POSITION head = lost.t.exp.GetHeadPos();
  // The pointer is fetched before Remove, as the position is no longer usable afterwards. Remove
  // only unlinks the track, so it is deleted here.
  CKadelExpTrk* master = lost.t.exp.GetPtrByPos(head);
  lost.t.exp.Remove(head);
  delete master;
  ASSERT_EQ(lost.Add({"#set:900", "#prob:1", "#exp1:Mstr:CKadelExpDurRel(1{_thisEvnt},50)"}), 0);
  EXPECT_EQ(lost.mgr.Create(), 1);
}

// A set that writes an event's expression sets the event's exclusion marks of its "#exv" line:
// a later set whose probability names one of them as exv leaves the event out, one that names
// it as inv keeps only such events. A set without an "#exv" line marks nothing.
TEST(KadelCreExpMgr, ExclusionMarksOfOneSetDecideForTheLaterOnes) {
  // With (Velo - 60) / 20 the first note gets 1 and the second -1, so set 900 writes only for the
  // first note and marks it with 3. Set 901 then takes the second note and set 902 the first. Set
  // 901 has no "#exv" line, so the second note still shows 0 at the end.
  RunFixture r({80, 40});
  ASSERT_EQ(r.Add({"#set:900", "#exv:3", "#val1:(_thisEvnt.Velo-60)/20", "#prob:exv3:_val1",
                   "#exp1:CKadelExpDurRel(1{_thisEvnt},50)"}),
            0);
  ASSERT_EQ(r.Add({"#set:901", "#prob:exv3:1", "#exp1:CKadelExpDurRel(1{_thisEvnt},60)"}), 0);
  ASSERT_EQ(r.Add({"#set:902", "#prob:inv3:1", "#exp1:CKadelExpDurRel(1{_thisEvnt},70)"}), 0);
  CKadelUtil::InitRand(1);
  ASSERT_EQ(r.mgr.Create(), 0);
  EXPECT_EQ(r.Out(900), (std::vector<int>{1, 0}));
  EXPECT_EQ(r.Out(901), (std::vector<int>{0, 1}));
  EXPECT_EQ(r.Out(902), (std::vector<int>{1, 0}));
  EXPECT_EQ(r.notes[0]->GetExv(3), 1);
  EXPECT_EQ(r.notes[1]->GetExv(3), 0);
}

TEST(KadelRulExpEvnt, CallsRenderAsExpressionTexts) {
  RunFixture r({80, 90, 100});
  for (auto* n : r.notes) n->SetFngrInfo(0, 1, 0, 0);
  ASSERT_EQ(r.Add({"#set:7", "#evnt1:_thisEvnt.WrkPre", "#evnt2:_thisEvnt.Pre", "#val1:0-2.7", "#str1:Bend.mid",
                   "#exp1:CKadelExpArraySlurPb( 2{_evnt1 , _thisEvnt}, 3)",
                   "#exp2:CKadelExpDebug_d( 1{_thisEvnt}, _thisEvnt.Prob7)",
                   "#exp3:CKadelExpDebug_i( 2{_evnt2,_thisEvnt}, _val1)",
                   "#exp4:CKadelExpDebug_i2( 1{_thisEvnt}, \"a b\", -_thisEvnt.Velo)",
                   "#exp5:Mstr:nSrch:CKadelExpFileSmfFree( _str1, \"x\")", "#prob:1"}),
            0);
  CKadelRulSet* set = r.rul.Get(0);
  const std::string w0 = std::to_string(r.notes[0]->GetEvntNo()), w1 = std::to_string(r.notes[1]->GetEvntNo());
  // Create does not run in this test, so the value that _thisEvnt.Prob7 reads is put on the note
  // by hand.
  r.notes[1]->SetProb(7, 0.5);
  set->Search(r.notes[1]);
  CStringList texts;
  EXPECT_EQ(set->GetExpEvnt(texts), 0);
  // Each kind of argument has its own form: events become their numbers, a real value gets nine
  // decimals, and an integer is cut towards zero, so -2.7 becomes -2. A string variable goes in
  // bare while a quoted literal keeps its quotes. Mstr moves to the end of the text and nSrch
  // leaves no trace in it.
  EXPECT_EQ(Lines(texts), (std::vector<std::string>{
                              "CKadelExpArraySlurPb(2{:w" + w0 + ", :w" + w1 + "}, 3)",
                              "CKadelExpDebug_d(1{:w" + w1 + "}, 0.500000000)",
                              "CKadelExpDebug_i(2{:w" + w0 + ", :w" + w1 + "}, -2)",
                              "CKadelExpDebug_i2(1{:w" + w1 + "}, \"a b\", -90)",
                              "CKadelExpFileSmfFree(Bend.mid, \"x\"), Mstr"}));
  // Values out of the integer range or not a number are cut to their low 32 bits, or 0.
  {
    RunFixture q({90});
    // 90 * 10^12 modulo 2^32 is 3255279616, which read as a signed 32-bit number is -1039687680.
    ASSERT_EQ(q.Add({"#set:9", "#val1:_thisEvnt.Velo * 1000000000000", "#val2:_val1 * _val1 * _val1 * _val1",
                     "#val3:_val2 * _val2 * _val2 * 0", "#exp1:CKadelExpDebug_i( 1{_thisEvnt}, _val1)",
                     "#exp2:CKadelExpDebug_i( 1{_thisEvnt}, _val3)", "#prob:1"}),
              0);
    CKadelRulSet* big = q.rul.Get(0);
    big->Search(q.notes[0]);
    CStringList bigTexts;
    big->GetExpEvnt(bigTexts);
    const std::string w = std::to_string(q.notes[0]->GetEvntNo());
    EXPECT_EQ(Lines(bigTexts), (std::vector<std::string>{"CKadelExpDebug_i(1{:w" + w + "}, -1039687680)",
                                                         "CKadelExpDebug_i(1{:w" + w + "}, 0)"}));
  }
  // The first note has no note before it: the reference is left out of its group.
  set->Search(r.notes[0]);
  set->GetExpEvnt(texts);
  // The 2 in front of the braces is copied from the rule line and not counted again, so it stays
  // although one event is left. The list is reused from the first call, and its head must now be
  // the new text.
  EXPECT_EQ(texts.GetHead().str(), "CKadelExpArraySlurPb(2{:w" + w0 + "}, 3)");

  struct Row {
    const char* line;
    int rc;
  };
  const Row rows[] = {
      {"#exp1:CKadelExpArraySlurPb( 3{_evnt1, _thisEvnt}, 3)", 1},  // the count differs
      {"#exp1:CKadelExpKeySft( _thisEvnt, 2)", 1},                   // an event outside a group
      {"#exp1:_val1:nSrch:Mstr", 0},                                  // options only: no call
      {"#exp1:CKadelExpKeySft( 1{_thisEvnt.Velo}, 2)", 1},            // a value inside a group
      {"#exp1:CKadelExpNoSuch( 1{_thisEvnt}, 2)", 1},
  };
  for (const Row& row : rows) {
    RunFixture q({80});
    // These errors must show when the set is loaded, before any note is visited.
    EXPECT_EQ(q.Add({"#set:8", "#evnt1:_thisEvnt.WrkPre", "#val1:1", row.line}), row.rc) << row.line;
  }
}

TEST(KadelCreExpMgr, NestingModesAndDirectionsOrderTheVisits) {
  // In mode 0 the outer loop runs over the events, in the container's direction, and each event
  // passes through all sets. In mode 1 the outer loop runs over the sets, and each walks the
  // events by its own "#dir" line. Directions 2 and 3 look like 0 and 1 here because all notes
  // share one block.
  struct Row {
    int mode, nestDir, setDir;
    std::vector<std::string> order;
  };
  const Row rows[] = {
      {0, 0, 0, {"s1@0", "s2@0", "s1@960", "s2@960"}},
      {0, 1, 0, {"s1@960", "s2@960", "s1@0", "s2@0"}},
      {1, 0, 0, {"s1@0", "s1@960", "s2@0", "s2@960"}},
      {1, 0, 1, {"s1@960", "s1@0", "s2@960", "s2@0"}},
      {1, 0, 2, {"s1@0", "s1@960", "s2@0", "s2@960"}},
      {1, 0, 3, {"s1@960", "s1@0", "s2@960", "s2@0"}},
  };
  for (const Row& row : rows) {
    RunFixture r({80, 80});
    const std::string dir = "#dir:" + std::to_string(row.setDir);
    // Probability 0 keeps the sets from choosing a note, but their statements still run for each
    // event, which is all the log needs.
    ASSERT_EQ(r.Add({"#set:1", dir.c_str(), "#func1:CKadelSrchClrAllArrayEvnt()", "#prob:0"}), 0);
    ASSERT_EQ(r.Add({"#set:2", dir.c_str(), "#func1:CKadelSrchClrAllArrayEvnt()", "#prob:0"}), 0);
    r.rul.SetProcNest(row.mode);
    r.rul.SetDirection(row.nestDir);
    g_log.clear();
    EXPECT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(g_log, row.order) << row.mode << row.nestDir << row.setDir;
  }
  RunFixture none({80});
  EXPECT_EQ(none.mgr.Create(), 1);  // event by event needs a rule set
  none.rul.SetProcNest(1);
  EXPECT_EQ(none.mgr.Create(), 0);
}

// Notes at 0 and 960 in one block and at 480 in a second block, numbered in time order: the
// event-position directions visit them by number, the block directions block by block.
TEST(KadelCreExpMgr, BlockDirectionsWalkEachBlockInTurn) {
  // Direction 3 turns round only the order inside a block: the first block gives 960 then 0, and
  // the second block still comes after it.
  const struct {
    int dir;
    std::vector<std::string> order;
  } rows[] = {
      {0, {"s1@0", "s1@480", "s1@960"}},
      {1, {"s1@960", "s1@480", "s1@0"}},
      {2, {"s1@0", "s1@960", "s1@480"}},
      {3, {"s1@960", "s1@0", "s1@480"}},
  };
  for (const auto& row : rows) {
    ExpTree t;
    CKadelWrkBlk* second = t.w.trk->NewBlk();
    CKadelWrkEvnt* notes[] = {t.w.Note(0, 60, 80, 400), t.w.Note(480, 62, 80, 400, second),
                              t.w.Note(960, 64, 80, 400)};
    // The positions are given in time order, so the note at 480 lies between the two notes of the
    // first block by number, though it belongs to another block.
    for (CKadelWrkEvnt* n : notes) t.w.wrk.SetEvntPos(n);
    CKadelRul rul{&t.w.wrk, nullptr, nullptr, nullptr, nullptr};
    CKadelCreExpMgr mgr{&t.w.wrk, &t.exp, &rul};
    auto* set = new CKadelRulSet(&rul, &t.w.wrk);
    CStringList lines;
    const std::string dir = "#dir:" + std::to_string(row.dir);
    for (const char* l : {"#set:1", dir.c_str(), "#func1:CKadelSrchClrAllArrayEvnt()", "#prob:0"}) lines.AddTail(CString(l));
    ASSERT_EQ(set->Load(lines), 0);
    rul.AddTail(set);
    // The set's own "#dir" line decides the walk in set-by-set mode, so that mode is chosen here.
    rul.SetProcNest(1);
    g_log.clear();
    EXPECT_EQ(mgr.Create(), 0) << row.dir;
    EXPECT_EQ(g_log, row.order) << row.dir;
  }
}

TEST(KadelCreExpMgr, SetBySetProgressAndSearchedEvents) {
  RunFixture r({80, 80, 80});
  for (int n = 1; n <= 12; ++n) {
    const std::string set = "#set:" + std::to_string(n);
    ASSERT_EQ(r.Add({set.c_str(), "#prob:0"}), 0);
  }
  r.rul.SetProcNest(1);
  zep::kadel::test::TestView view;
  r.mgr.SetProcDialog(&view);
  EXPECT_EQ(r.mgr.Create(), 0);
  // There is one position per set. It climbs by 10 from 20 to 80 over the first seven sets, then
  // starts again at 20, so sets 8 to 12 give 20 to 60.
  EXPECT_EQ(view.positions, (std::vector<int>{20, 30, 40, 50, 60, 70, 80, 20, 30, 40, 50, 60}));

  // A set that marks the next note as searched does not run for it.
  RunFixture s({80, 80, 80});
  // At the note at 0, _evnt1 is the note at 960. The expression covers both, so the second is
  // marked as searched for set 5 and skipped, and the next visit is at 1920.
  ASSERT_EQ(s.Add({"#set:5", "#evnt1:_thisEvnt.WrkNext", "#func1:CKadelSrchClrAllArrayEvnt()", "#prob:1",
                   "#exp1:CKadelExpArraySlurPb(2{_thisEvnt,_evnt1},3)"}),
            0);
  g_log.clear();
  CKadelUtil::InitRand(3);
  EXPECT_EQ(s.mgr.Create(), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"s5@0", "s5@1920"}));
  EXPECT_EQ(s.notes[1]->GetSearch(5), 1);
}

}  // namespace
