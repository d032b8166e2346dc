// Searched marks on notes: one note or a stretch in work order, for a given set number or the
// calling set's own.
#include <gtest/gtest.h>

#include <vector>

#include "kadel/rules/search/KadelSrchSearched.h"
#include "kadel/tests/SrchFake.h"

namespace {
// n0, a controller, n1, n2 in work order; the calling set is number 4.
struct Scene : kadeltest::SrchScene {
  std::vector<CKadelWrkEvnt*> n;
  Scene() {
    n.push_back(work.Note(0, 60, 90, 10));
    n.push_back(work.Cc(5, 7, 100));
    n.push_back(work.Note(10, 62, 90, 10));
    n.push_back(work.Note(20, 64, 90, 10));
    for (CKadelWrkEvnt* e : n) {
      e->NewSearchArray();
      e->NewErrArray();
    }
    set.setNo = 4;
    set.current = n[0];
  }
  std::vector<int> Marks(int set) const {
    std::vector<int> out;
    for (CKadelWrkEvnt* e : n) out.push_back(e->GetSearch(set));
    return out;
  }
};
}  // namespace

TEST(SrchSearched, Marks) {
  {
    Scene s;
    CKadelSrchSetSearched f(s.host.Set(&s.set), 1, s.host.Lit(1), s.EvOf(s.n[2]), s.host.Lit(5));
    EXPECT_EQ(f.Search(), 0);
    EXPECT_EQ(s.Marks(5), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(s.Marks(4), (std::vector<int>{0, 0, 0, 0}));  // the calling set still runs
  }
  for (double sw : {0.5, 0.0, -1.0}) {
    Scene s;
    CKadelSrchSetSearchedThis f(s.host.Set(&s.set), 1, s.host.Lit(sw), s.EvOf(s.n[2]));
    EXPECT_EQ(f.Search(), 0) << sw;
    EXPECT_EQ(s.Marks(4), (std::vector<int>{0, 0, 0, 0})) << sw;
  }
  {
    Scene s;
    CKadelSrchSetSearchedThis f(s.host.Set(&s.set), 1, s.host.Lit(2), s.EvOf(s.n[3]));
    EXPECT_EQ(f.Search(), 0);
    EXPECT_EQ(s.Marks(4), (std::vector<int>{0, 0, 0, 1}));
  }
  {
    // b before a: the same stretch; the controller in it stays unmarked.
    Scene s;
    CKadelSrchSetSearchedArea f(s.host.Set(&s.set), 1, s.host.Lit(1), s.EvOf(s.n[2]), s.EvOf(s.n[0]), s.host.Lit(7));
    EXPECT_EQ(f.Search(), 0);
    EXPECT_EQ(s.Marks(7), (std::vector<int>{1, 0, 1, 0}));
  }
  {
    Scene s;
    CKadelSrchSetSearchedAreaThis f(s.host.Set(&s.set), 1, s.host.Lit(1), s.EvOf(s.n[0]), s.EvOf(s.n[3]));
    EXPECT_EQ(f.Search(), 0);
    EXPECT_EQ(s.Marks(4), (std::vector<int>{1, 0, 1, 1}));
  }
}

TEST(SrchSearched, RefusedArguments) {
  Scene s;
  CKadelSrchSetSearched negative(s.host.Set(&s.set), 1, s.host.Lit(1), s.EvOf(s.n[0]), s.host.Lit(-1));
  EXPECT_EQ(negative.Search(), 1);
  EXPECT_EQ(s.set.errText.str(), "-1");
  CKadelSrchSetSearched missing(s.host.Set(&s.set), 2, s.host.Lit(1), s.EvOf(nullptr), s.host.Lit(3));
  EXPECT_EQ(missing.Search(), 1);
  EXPECT_EQ(s.Marks(3), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(s.n[0]->GetErr(4), 0);
  s.set.setNo = -1;
  CKadelSrchSetSearchedThis own(s.host.Set(&s.set), 3, s.host.Lit(1), s.EvOf(s.n[0]));
  EXPECT_EQ(own.Search(), 1);
  s.set.wrk = nullptr;
  CKadelSrchSetSearchedArea noWork(s.host.Set(&s.set), 4, s.host.Lit(1), s.EvOf(s.n[0]), s.EvOf(s.n[2]), s.host.Lit(3));
  EXPECT_EQ(noWork.Search(), 1);
}
