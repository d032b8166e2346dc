// Control and selection functions: the break of a set, choices between values and notes, and
// a subroutine call handing its arguments to the interpreter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/rules/search/KadelSrchControl.h"
#include "kadel/tests/SrchFake.h"
#include "kadel/tests/WorkFixture.h"

using kadeltest::FakeData;
using kadeltest::FakeSet;
using kadeltest::FakeSrchHost;
using kadeltest::MakeSrch;
using kadeltest::SrchArg;
using kadeltest::SrchMaker;

namespace {
struct Scene {
  kadeltest::Work work;
  CKadelWrkEvnt* a;
  CKadelWrkEvnt* b;
  FakeSrchHost host;
  FakeSet set;
  Scene() {
    a = work.Note(0, 60, 90, 10);
    b = work.Note(10, 62, 90, 10);
    // The last check of NoteChoices reads entry 0 of this array.
    a->NewErrArray();
    set.wrk = &work.wrk;
    set.current = a;
    host.marking = &set;
  }
  // e may be nullptr, which gives a reference to event data holding no note; NoteChoices uses that
  // for a choice that does not resolve.
  CKadelRulElm* Ev(CKadelWrkEvnt* e) {
    FakeData* d = host.Data("CKadelRulDataEvnt", 1);
    d->note = e;
    return host.Ref(d, 1);
  }
};
}  // namespace

// Type 0 gives the larger value, 1 the smaller, and 2 gives a unless it is 0: -1 and 5 give -1,
// but 0 and 5 give 5. SelSw takes a for a switch of 0 and b otherwise; 0.1 takes b, so the switch
// is not cut to a whole number first.
TEST(SrchControl, BreakAndValueChoices) {
  struct Row {
    const char* name;
    SrchMaker make;
    // The type or switch comes first, then a and b. A word stands for an argument that cannot be
    // read as a number, and the same word is then expected in the error text.
    std::vector<SrchArg> args;
    double out;  // -99: untouched
    // An unreadable argument does not always return 1. SelType with an unreadable b, and SelSw
    // with an unreadable switch, return 0 and leave the output alone; SelSw with an unreadable b
    // returns 1, writing 7 when a is chosen and 0 when b is.
    int result;
    const char* named;
  };
  const Row rows[] = {
      {"larger", MakeSrch<CKadelSrchSelType>(), {0, 3, 5}, 5, 0, ""},
      {"smaller", MakeSrch<CKadelSrchSelType>(), {1, 3, 5}, 3, 0, ""},
      {"smaller of equals", MakeSrch<CKadelSrchSelType>(), {1.9, 4, 4}, 4, 0, ""},
      {"a unless 0", MakeSrch<CKadelSrchSelType>(), {2, 0, 5}, 5, 0, ""},
      {"a", MakeSrch<CKadelSrchSelType>(), {2, -1, 5}, -1, 0, ""},
      {"unknown type", MakeSrch<CKadelSrchSelType>(), {3, 1, 5}, 0, 1, "3"},
      {"unreadable b stops early", MakeSrch<CKadelSrchSelType>(), {0, 1, "b"}, -99, 0, "b"},
      {"switch 0 takes a", MakeSrch<CKadelSrchSelSw>(), {0, 7, 8}, 7, 0, ""},
      {"switch 0.1 takes b", MakeSrch<CKadelSrchSelSw>(), {0.1, 7, 8}, 8, 0, ""},
      {"unreadable switch", MakeSrch<CKadelSrchSelSw>(), {"s", 7, 8}, -99, 0, "s"},
      {"unread b not chosen", MakeSrch<CKadelSrchSelSw>(), {0, 7, "b"}, 7, 1, "b"},
      {"unread b chosen", MakeSrch<CKadelSrchSelSw>(), {1, 7, "b"}, 0, 1, "b"},
  };
  for (const Row& r : rows) {
    Scene s;
    FakeData* out = s.host.Data("CKadelRulDataVal", 1, -99);
    std::vector<CKadelRulElm*> e;
    for (const SrchArg& a : r.args) e.push_back(a.Make(s.host));
    e.push_back(s.host.Ref(out));
    EXPECT_EQ(r.make(s.host.Set(&s.set), e)->Search(), r.result) << r.name;
    EXPECT_EQ(out->val, r.out) << r.name;
    EXPECT_EQ(s.set.errText.str(), r.named) << r.name;
  }
  // Only 0 breaks the set. -0.5 would become 0 if cut to an integer, so it shows that the value is
  // compared as it stands; the return is 0 either way.
  for (double x : {0.0, 1.0, -0.5}) {
    Scene s;
    CKadelSrchBreak f(s.host.Set(&s.set), 1, s.host.Lit(x));
    EXPECT_EQ(f.Search(), 0);
    EXPECT_EQ(s.set.brk, x == 0) << x;
  }
  Scene s;
  // An argument that is not a number must fail without breaking the set.
  CKadelSrchBreak word(s.host.Set(&s.set), 1, s.host.Text("go"));
  EXPECT_EQ(word.Search(), 1);
  EXPECT_FALSE(s.set.brk);
  // Starting at -99 proves that the 0 expected below was written by the search.
  FakeData* tracks = s.host.Data("CKadelRulDataVal", 2, -99);
  CKadelSrchSelTrk sel(s.host.Set(&s.set), 2, s.host.Ref(tracks));
  EXPECT_EQ(sel.Search(), 0);
  EXPECT_EQ(tracks->val, 0);
}

TEST(SrchControl, NoteChoices) {
  Scene s;
  FakeData* out = s.host.Data("CKadelRulDataEvnt", 5);
  CKadelSrchSelEvntSw first(s.host.Set(&s.set), 1, s.host.Lit(0), s.Ev(s.a), s.Ev(s.b), s.host.Ref(out));
  EXPECT_EQ(first.Search(), 0);
  EXPECT_EQ(out->note, s.a);
  // The switch is 2 rather than 1 to show that other nonzero values also choose the second note.
  // It leaves b in the shared output, so the nullptr expected from the next search proves that a
  // failed choice clears it.
  CKadelSrchSelEvntSw second(s.host.Set(&s.set), 2, s.host.Lit(2), s.Ev(s.a), s.Ev(s.b), s.host.Ref(out));
  EXPECT_EQ(second.Search(), 0);
  EXPECT_EQ(out->note, s.b);
  // A chosen event that does not resolve gives none and fails; no flag stays on the note.
  CKadelSrchSelEvntSw none(s.host.Set(&s.set), 3, s.host.Lit(1), s.Ev(s.a), s.Ev(nullptr), s.host.Ref(out));
  EXPECT_EQ(none.Search(), 1);
  EXPECT_EQ(out->note, nullptr);
  EXPECT_EQ(s.a->GetErr(0), 0);
}

