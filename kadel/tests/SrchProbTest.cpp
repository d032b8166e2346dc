// Searches by probability mark on one block with fingering and a note of another track.
#include <gtest/gtest.h>

#include <vector>

#include "kadel/rules/search/KadelSrchProb.h"
#include "kadel/tests/SrchFake.h"
#include "kadel/tests/WorkFixture.h"

using kadeltest::FakeData;
using kadeltest::FakeSet;
using kadeltest::FakeSrchHost;
using kadeltest::MakeSrch;
using kadeltest::SrchMaker;

namespace {

// p0 (string 0, marked by set 127), p1 (string 1, marked), p2 (string 0, -1), q0 on another
// track (marked), p3 the current note; numbered in that order.
struct Scene {
  kadeltest::Work work;
  std::vector<CKadelWrkEvnt*> n;  // p0, p1, p2, q0, p3
  FakeSrchHost host;
  FakeSet set;
  Scene() {
    CKadelWrkBlk* other = work.wrk.NewTrk(0)->NewBlk();
    const struct {
      int64_t t;
      BYTE str;
      double prob;
      bool other;
    } notes[] = {{0, 0, 1, false}, {10, 1, 1, false}, {20, 0, -1, false}, {25, 0, 0.5, true}, {30, 0, 0, false}};
    for (const auto& x : notes) {
      CKadelWrkEvnt* e = work.Note(x.t, 60, 90, 5, x.other ? other : nullptr);
      e->SetFngrInfo(0, x.str, 0, 0);
      e->NewProbArray();
      e->SetProb(127, x.prob);
      e->NewErrArray();
      n.push_back(e);
    }
    set.wrk = &work.wrk;
    set.setNo = 9;
    set.current = n[4];
    host.marking = &set;
  }
};

}  // namespace

TEST(SrchProb, Table) {
  struct Row {
    const char* name;
    SrchMaker make;
    double setNo;
    int from;  // -1: the classes without a start event
    int want;  // index of the note found, -1 for none
    int result;
  };
  const Row rows[] = {
      {"Pre skips -1 and other strings", MakeSrch<CKadelSrchProbPre>(), 127, -1, 0, 0},
      {"WrkPre any track", MakeSrch<CKadelSrchProbWrkPre>(), 127, -1, 3, 0},
      {"Next at the block's end", MakeSrch<CKadelSrchProbNext>(), 127, -1, -1, 0},
      {"WrkNext at the work's end", MakeSrch<CKadelSrchProbWrkNext>(), 127, -1, -1, 0},
      {"no marks of set 5", MakeSrch<CKadelSrchProbWrkPre>(), 5, -1, -1, 0},
      {"WrkPre2 of the first note", MakeSrch<CKadelSrchProbWrkPre2>(), 127, 0, -1, 0},
      {"WrkNext2 with 127.9", MakeSrch<CKadelSrchProbWrkNext2>(), 127.9, 0, 1, 0},
      {"Next2 stays on its string", MakeSrch<CKadelSrchProbNext2>(), 127, 0, -1, 0},
      {"Pre2 from p2", MakeSrch<CKadelSrchProbPre2>(), 127, 2, 0, 0},
      {"set -1 fails", MakeSrch<CKadelSrchProbPre>(), -1, -1, -1, 1},
  };
  for (const Row& r : rows) {
    Scene s;
    FakeData* note = s.host.Data("CKadelRulDataEvnt", 2);
    note->note = s.n[1];
    FakeData* flag = s.host.Data("CKadelRulDataVal", 3, -99);
    std::vector<CKadelRulElm*> e{s.host.Lit(r.setNo)};
    if (r.from >= 0) {
      FakeData* d = s.host.Data("CKadelRulDataEvnt", 1);
      d->note = s.n[static_cast<size_t>(r.from)];
      e.push_back(s.host.Ref(d, 1));
    }
    e.push_back(s.host.Ref(note));
    e.push_back(s.host.Ref(flag));
    EXPECT_EQ(r.make(s.host.Set(&s.set), e)->Search(), r.result) << r.name;
    EXPECT_EQ(note->note, r.want < 0 ? nullptr : s.n[static_cast<size_t>(r.want)]) << r.name;
    EXPECT_EQ(flag->val, r.want < 0 ? 0 : 1) << r.name;
    EXPECT_EQ(s.set.errText.str(), "") << r.name;
    EXPECT_EQ(s.n[4]->GetErr(9), 0) << r.name;
  }
}
