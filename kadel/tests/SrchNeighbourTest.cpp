// Neighbour notes in block order (same string, never leaving the block) and in work order, on
// two blocks of one track: existence tests, the n-th neighbour, same-note tests, rests and the
// first note after a note has ended.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kadel/rules/search/KadelSrchNeighbour.h"
#include "kadel/tests/SrchFake.h"
#include "kadel/tests/WorkFixture.h"

using kadeltest::FakeData;
using kadeltest::FakeSet;
using kadeltest::FakeSrchHost;
using kadeltest::MakeSrch;
using kadeltest::SrchMaker;

namespace {

// Block A: a0 (0, string 0, to 100), a1 (50, string 1, to 150), a2 (100, string 0, to 200),
// a3 (400, string 0, to 450); block B: b0 (960). Event numbers in time order.
struct Scene {
  kadeltest::Work work;
  std::vector<CKadelWrkEvnt*> n;
  FakeSrchHost host;
  FakeSet set;
  Scene() {
    // Block B lies on the same track as block A, so what separates the two in these tests is the
    // block and not the track.
    CKadelWrkBlk* b = work.trk->NewBlk();
    const struct {
      int64_t t;
      BYTE key, str;
      int64_t gate;
      bool second;
    } notes[] = {{0, 60, 0, 100, false}, {50, 62, 1, 100, false}, {100, 64, 0, 100, false},
                 {400, 65, 0, 50, false}, {960, 70, 0, 100, true}};
    for (const auto& x : notes) {
      CKadelWrkEvnt* e = work.Note(x.t, x.key, 90, x.gate, x.second ? b : nullptr);
      // The second argument is the string number, by which the searches in a block pick their
      // neighbours. Without it a1 on string 1 could not be told from the notes on string 0.
      e->SetFngrInfo(0, x.str, 0, 0);
      e->NewErrArray();
      n.push_back(e);
    }
    set.wrk = &work.wrk;
    set.setNo = 3;
    // Flags are read from a2, whichever note a row searches from.
    set.current = n[2];
    host.marking = &set;
  }
  // Returns the record and not an element, so a caller can refer to it with type 1 as an input or
  // with the default type as an output, and read its note afterwards.
  FakeData* Var(CKadelWrkEvnt* e) {
    FakeData* d = host.Data("CKadelRulDataEvnt", 1);
    d->note = e;
    return d;
  }
};

struct Row {
  const char* name;
  SrchMaker make;
  int note;
  // NAN marks a missing argument because 0 and negative numbers are real test values here.
  double number;  // the value argument; NAN for the classes without one
  int want;       // value classes: 0 or 1; event classes: the note's index or -1 for none
  bool flag;      // the current note carries the set's error flag afterwards
};

}  // namespace

TEST(SrchNeighbour, Table) {
  const double none = NAN;
  // A rest is the gap from the end of the previous note to the start of this one, and the answer
  // is 1 if it is at least the number given. Before a3 it is 400 - 200 = 200, so 200 passes and
  // 201 does not. Over the work, b0 at 960 follows a3, which ends at 450, and the gap of 510 just
  // passes. The first note has no gap to measure: it passes 0 and fails 1.
  const Row values[] = {
      {"IsNext at the block's end", MakeSrch<CKadelSrchIsNext>(), 3, none, 0, false},
      {"IsWrkNext at the block's end", MakeSrch<CKadelSrchIsWrkNext>(), 3, none, 1, false},
      {"IsPre of the first", MakeSrch<CKadelSrchIsPre>(), 0, none, 0, false},
      {"IsPre on the same string", MakeSrch<CKadelSrchIsPre>(), 2, none, 1, false},
      {"IsPre across strings", MakeSrch<CKadelSrchIsPre>(), 1, none, 0, false},
      {"IsWrkPre of the first", MakeSrch<CKadelSrchIsWrkPre>(), 0, none, 0, false},
      {"IsWrkPre across strings", MakeSrch<CKadelSrchIsWrkPre>(), 1, none, 1, false},
      {"IsEvnt", MakeSrch<CKadelSrchIsEvnt>(), 4, none, 1, false},
      {"PreRest 0 for the first", MakeSrch<CKadelSrchPreRest>(), 0, 0, 1, false},
      {"PreRest 1 for the first", MakeSrch<CKadelSrchPreRest>(), 0, 1, 0, false},
      {"PreRest under an overlap", MakeSrch<CKadelSrchPreRest>(), 2, 1, 0, false},
      {"PreRest 200", MakeSrch<CKadelSrchPreRest>(), 3, 200, 1, false},
      {"PreRest 201", MakeSrch<CKadelSrchPreRest>(), 3, 201, 0, false},
      {"WrkPreRest over blocks", MakeSrch<CKadelSrchWrkPreRest>(), 4, 510, 1, false},
      {"PreRest at a block start", MakeSrch<CKadelSrchPreRest>(), 4, 1, 0, false},
  };
  for (const Row& r : values) {
    Scene s;
    FakeData* out = s.host.Data("CKadelRulDataVal", 1, -99);
    std::vector<CKadelRulElm*> e{s.host.Ref(s.Var(s.n[static_cast<size_t>(r.note)]), 1)};
    // NAN compares unequal even to itself, so isnan is the test that works. Adding the element for
    // a class without a number would push the output out of its place.
    if (!std::isnan(r.number)) e.push_back(s.host.Lit(r.number));
    e.push_back(s.host.Ref(out));
    EXPECT_EQ(r.make(s.host.Set(&s.set), e)->Search(), 0) << r.name;
    EXPECT_EQ(out->val, r.want) << r.name;
    EXPECT_EQ(s.set.current->GetErr(3), r.flag ? 1 : 0) << r.name;
  }
  // From a0 the notes on string 0 are a2 and a3, so 2.9, cut to 2, gives a3 and 3 runs out of the
  // block. In work order the count takes in all strings: a1, a2, a3, b0. NonChord wants a start
  // later than the note's end less the margin: a0 ends at 100, so a2 at 100 is passed over for a3,
  // while margin 60 lowers the limit to 40 and a1 at 50 fits. A margin of -500 acts like 0.
  const Row events[] = {
      {"NextNum 1 skips other strings", MakeSrch<CKadelSrchNextNum>(), 0, 1, 2, false},
      {"NextNum 2", MakeSrch<CKadelSrchNextNum>(), 0, 2, 3, false},
      {"NextNum 2.9", MakeSrch<CKadelSrchNextNum>(), 0, 2.9, 3, false},
      {"NextNum past the block", MakeSrch<CKadelSrchNextNum>(), 0, 3, -1, true},
      {"NextNum 0", MakeSrch<CKadelSrchNextNum>(), 0, 0, -1, true},
      {"NextNum -1", MakeSrch<CKadelSrchNextNum>(), 0, -1, -1, true},
      {"PreNum 1", MakeSrch<CKadelSrchPreNum>(), 3, 1, 2, false},
      {"WrkNextNum 1", MakeSrch<CKadelSrchWrkNextNum>(), 0, 1, 1, false},
      {"WrkNextNum 4 into the next block", MakeSrch<CKadelSrchWrkNextNum>(), 0, 4, 4, false},
      {"WrkPreNum 1 across blocks", MakeSrch<CKadelSrchWrkPreNum>(), 4, 1, 3, false},
      {"NonChord after a0 has ended", MakeSrch<CKadelSrchNonChord>(), 0, 0, 3, false},
      {"NonChord with a margin", MakeSrch<CKadelSrchNonChord>(), 0, 60, 1, false},
      {"NonChord with a negative margin", MakeSrch<CKadelSrchNonChord>(), 0, -500, 3, false},
      {"NonChord past the block", MakeSrch<CKadelSrchNonChord>(), 3, 0, -1, false},
      {"WrkNonChord past the block", MakeSrch<CKadelSrchWrkNonChord>(), 3, 0, 4, false},
  };
  for (const Row& r : events) {
    Scene s;
    // Starts on a0, which no row wants, so a search that leaves the output alone fails its row.
    FakeData* out = s.Var(s.n[0]);
    CKadelRulElm* arg = s.host.Ref(s.Var(s.n[static_cast<size_t>(r.note)]), 1);
    EXPECT_EQ(r.make(s.host.Set(&s.set), {arg, s.host.Lit(r.number), s.host.Ref(out)})->Search(), 0) << r.name;
    EXPECT_EQ(out->note, r.want < 0 ? nullptr : s.n[static_cast<size_t>(r.want)]) << r.name;
    // NextNum flags the current note when it finds nothing, but NonChord past the block gives none
    // with the flag still clear.
    EXPECT_EQ(s.set.current->GetErr(3), r.flag ? 1 : 0) << r.name;
  }
}

TEST(SrchNeighbour, FailedCallsWriteZeroOrNoneAndSetNoFlag) {
  // One scene serves all the calls below, so error texts carry over until a later failure replaces
  // them, as val7 does with two.
  Scene s;
  // An event argument that does not resolve: "_evnt1" holding none.
  FakeData* empty = s.Var(nullptr);
  FakeData* value = s.host.Data("CKadelRulDataVal", 2, -99);
  CKadelSrchIsEvnt is(s.host.Set(&s.set), 1, s.host.Ref(empty, 1), s.host.Ref(value));
  EXPECT_EQ(is.Search(), 1);
  EXPECT_EQ(value->val, 0);
  // Set away from 0 again, so the next failing call has to write its own 0.
  value->val = -99;
  CKadelSrchIsSameEvnt same(s.host.Set(&s.set), 2, s.host.Ref(s.Var(s.n[2]), 1), s.host.Ref(empty, 1),
                            s.host.Ref(value));
  EXPECT_EQ(same.Search(), 1);
  EXPECT_EQ(value->val, 0);
  // Two separate variables hold a2, so the answer 1 comes from comparing the notes and not the
  // variables.
  CKadelSrchIsSameEvnt both(s.host.Set(&s.set), 3, s.host.Ref(s.Var(s.n[2]), 1), s.host.Ref(s.Var(s.n[2]), 1),
                            s.host.Ref(value));
  EXPECT_EQ(both.Search(), 0);
  EXPECT_EQ(value->val, 1);
  FakeData* found = s.Var(s.n[0]);
  // The start note is valid and the count is a word, so the failure comes from the count: the
  // output is cleared and the word is named.
  CKadelSrchNextNum next(s.host.Set(&s.set), 4, s.host.Ref(s.Var(s.n[0]), 1), s.host.Text("two"), s.host.Ref(found));
  EXPECT_EQ(next.Search(), 1);
  EXPECT_EQ(found->note, nullptr);
  EXPECT_EQ(s.set.errText.str(), "two");
  EXPECT_EQ(s.set.current->GetErr(3), 0);
  // Both inputs are valid here; the call fails because a value variable cannot take a note.
  CKadelSrchNonChord wrongOut(s.host.Set(&s.set), 5, s.host.Ref(s.Var(s.n[0]), 1), s.host.Lit(0),
                              s.host.Ref(s.host.Data("CKadelRulDataVal", 7)));
  EXPECT_EQ(wrongOut.Search(), 1);
  EXPECT_EQ(s.set.errText.str(), "val7");
}
