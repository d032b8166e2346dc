// First and last notes of a block and of the work, of a measure and of a measure window, on
// a 4/4 work: block A has notes in measures 3 and 5, track 2 one note 5 ticks before the bar
// line of measure 5.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/rules/search/KadelSrchFirstLast.h"
#include "kadel/tests/SrchFake.h"
#include "kadel/tests/WorkFixture.h"

using kadeltest::FakeData;
using kadeltest::FakeSet;
using kadeltest::FakeSrchHost;
using kadeltest::MakeSrch;
using kadeltest::SrchArg;
using kadeltest::SrchMaker;

namespace {

// a0 3940 and a1 4800 (measure 3), b0 7675 (measure 4, other track), a3 7700 and a4 9595
// (measure 5); numbered in that order. The current note is a0.
struct Scene {
  kadeltest::Work work;
  std::vector<CKadelWrkEvnt*> n;  // a0, a1, b0, a3, a4
  FakeSrchHost host;
  FakeSet set;
  Scene() {
    CKadelWrkTrk* t2 = work.wrk.NewTrk(0);
    // The second track's block takes the note at index 2 alone; the other four go in with a null
    // block argument and make up block A. A search in block A therefore finds nothing in measure
    // 4, while a search over the work finds b0.
    CKadelWrkBlk* b = t2->NewBlk();
    // A measure is 1920 ticks and measure 3 starts at 3840, so measure 5 runs from 7680 to 9599.
    // The note at 7675 lies 5 ticks before it and the one at 9595 lies 5 ticks before its end; the
    // rows with offset 10 need both distances to stay below 10.
    const int64_t times[] = {3940, 4800, 7675, 7700, 9595};
    for (int i = 0; i < 5; ++i) {
      n.push_back(work.Note(times[i], static_cast<BYTE>(60 + i), 90, 10, i == 2 ? b : nullptr));
      n.back()->NewErrArray();
    }
    set.wrk = &work.wrk;
    // The tests read the flag back with GetErr(5), so this number and theirs must change together.
    set.setNo = 5;
    set.current = n[0];
    host.marking = &set;
  }
  // Gives note i an event variable of its own and refers to it with type 1. In the fake's
  // ResolveEvnt, relation 1 takes none of the branches that step to a neighbour.
  CKadelRulElm* Ev(int i) {
    FakeData* d = host.Data("CKadelRulDataEvnt", 1);
    d->note = n[static_cast<size_t>(i)];
    return host.Ref(d, 1);
  }
};

// Lies far above the ticks and offsets in the rows, so one list of doubles can carry both, and kEv
// + 4 still fits an int.
constexpr int kEv = 1000000000;  // an argument that is note kEv + i

struct Row {
  const char* name;
  SrchMaker make;
  std::vector<double> args;  // numbers, or kEv + i for note i
  int want;                  // the note's index, -1 for none
  // True in just the rows that want no note: finding nothing still counts as success, but marks
  // the current note.
  bool flag;
};

}  // namespace

TEST(SrchFirstLast, Table) {
  // Offset 10 shifts the window of measure 5 to 7670 up to 9590, which lets in b0 at 7675 and
  // leaves out a4 at 9595. The window of measure 4 becomes 5750 up to 7670, so there even the work
  // search finds nothing.
  const Row rows[] = {
      {"FirstEvnt of a3's block", MakeSrch<CKadelSrchFirstEvnt>(), {kEv + 3}, 0, false},
      {"LastEvnt of a0's block", MakeSrch<CKadelSrchLastEvnt>(), {kEv + 0}, 4, false},
      {"FirstEvntMeas of a4", MakeSrch<CKadelSrchFirstEvntMeas>(), {kEv + 4}, 3, false},
      {"LastEvntMeas of a0", MakeSrch<CKadelSrchLastEvntMeas>(), {kEv + 0}, 1, false},
      {"FirstEvntMeas2 in measure 4", MakeSrch<CKadelSrchFirstEvntMeas2>(), {6000}, -1, true},
      {"FirstEvntMeas2 in measure 5", MakeSrch<CKadelSrchFirstEvntMeas2>(), {8000}, 3, false},
      {"LastEvntMeas2 in measure 5", MakeSrch<CKadelSrchLastEvntMeas2>(), {8000.7}, 4, false},
      {"FirstEvntMeas3 offset 0", MakeSrch<CKadelSrchFirstEvntMeas3>(), {8000, 0}, 3, false},
      {"LastEvntMeas3 offset 10 drops the bar's last ticks", MakeSrch<CKadelSrchLastEvntMeas3>(), {8000, 10}, 3,
       false},
      {"FirstEvntMeas3 in measure 4", MakeSrch<CKadelSrchFirstEvntMeas3>(), {6000, 10}, -1, true},
      {"WrkFirstEvnt", MakeSrch<CKadelSrchWrkFirstEvnt>(), {}, 0, false},
      {"WrkLastEvnt", MakeSrch<CKadelSrchWrkLastEvnt>(), {}, 4, false},
      {"WrkFirstEvntMeas of a0", MakeSrch<CKadelSrchWrkFirstEvntMeas>(), {kEv + 0}, 0, false},
      {"WrkLastEvntMeas of a3", MakeSrch<CKadelSrchWrkLastEvntMeas>(), {kEv + 3}, 4, false},
      {"WrkFirstEvntMeas2 in measure 4", MakeSrch<CKadelSrchWrkFirstEvntMeas2>(), {6000}, 2, false},
      {"WrkLastEvntMeas2 in measure 6", MakeSrch<CKadelSrchWrkLastEvntMeas2>(), {10000}, -1, true},
      {"WrkFirstEvntMeas3 offset 0", MakeSrch<CKadelSrchWrkFirstEvntMeas3>(), {8000, 0}, 3, false},
      {"WrkFirstEvntMeas3 offset 10 takes the early note", MakeSrch<CKadelSrchWrkFirstEvntMeas3>(), {8000, 10}, 2,
       false},
      {"WrkLastEvntMeas3 offset 10", MakeSrch<CKadelSrchWrkLastEvntMeas3>(), {8000, 10}, 3, false},
      {"WrkLastEvntMeas3 in measure 4", MakeSrch<CKadelSrchWrkLastEvntMeas3>(), {6000, 10}, -1, true},
  };
  for (const Row& r : rows) {
    // A new scene per row starts with clear flags and an empty error text; its host is installed
    // on construction and taken out again before the next row.
    Scene s;
    FakeData* out = s.host.Data("CKadelRulDataEvnt", 9);
    // Starts on a1, so in a row that wants none the search must have written null and not just
    // left the variable alone.
    out->note = s.n[1];
    std::vector<CKadelRulElm*> e;
    for (double a : r.args) e.push_back(a >= kEv ? s.Ev(static_cast<int>(a) - kEv) : s.host.Lit(a));
    // The output follows directly after the inputs. MakeSrch fills the rest of the list with nulls
    // and picks the constructor that takes the most elements.
    e.push_back(s.host.Ref(out));
    EXPECT_EQ(r.make(s.host.Set(&s.set), e)->Search(), 0) << r.name;
    EXPECT_EQ(out->note, r.want < 0 ? nullptr : s.n[static_cast<size_t>(r.want)]) << r.name;
    EXPECT_EQ(s.n[0]->GetErr(5), r.flag ? 1 : 0) << r.name;
    EXPECT_EQ(s.set.errText.str(), "") << r.name;
  }
}

TEST(SrchFirstLast, FailedCallsWriteNoneWithoutFlag) {
  struct Bad {
    const char* name;
    SrchMaker make;
    std::vector<SrchArg> args;
    const char* named;
  };
  const Bad rows[] = {
      {"negative time", MakeSrch<CKadelSrchFirstEvntMeas2>(), {-1}, "-1"},
      {"negative offset", MakeSrch<CKadelSrchWrkLastEvntMeas3>(), {8000, -10}, "-10"},
      {"time as a word", MakeSrch<CKadelSrchLastEvntMeas3>(), {"late", 0}, "late"},
  };
  for (const Bad& r : rows) {
    Scene s;
    FakeData* out = s.host.Data("CKadelRulDataEvnt", 9);
    out->note = s.n[1];
    std::vector<CKadelRulElm*> e;
    for (const SrchArg& a : r.args) e.push_back(a.Make(s.host));
    e.push_back(s.host.Ref(out));
    // A bad argument gives result 1 and no flag, unlike a search that finds nothing, which gives 0
    // and a flag.
    EXPECT_EQ(r.make(s.host.Set(&s.set), e)->Search(), 1) << r.name;
    EXPECT_EQ(out->note, nullptr) << r.name;
    EXPECT_EQ(s.n[0]->GetErr(5), 0) << r.name;
    // Lit keeps -10 as number 10 with plus 0, so the expected name has its minus sign from plus
    // and not from the number.
    EXPECT_EQ(s.set.errText.str(), r.named) << r.name;
  }
  Scene s;
  // The output is this class's sole element. A value variable cannot take a note, and the error
  // names it by kind and number.
  CKadelSrchWrkFirstEvnt f(s.host.Set(&s.set), 1, s.host.Ref(s.host.Data("CKadelRulDataVal", 4)));
  EXPECT_EQ(f.Search(), 1);
  EXPECT_EQ(s.set.errText.str(), "val4");
}
