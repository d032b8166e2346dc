// Area functions: same-pitch notes in a window after a note, in its block and in the work, and
// the processing range.
#include <gtest/gtest.h>

#include <vector>

#include "kadel/rules/search/KadelSrchArea.h"
#include "kadel/tests/SrchFake.h"
#include "kadel/tests/WorkFixture.h"

using kadeltest::FakeData;
using kadeltest::FakeSet;
using kadeltest::FakeSrchHost;
using kadeltest::MakeSrch;
using kadeltest::SrchArg;
using kadeltest::SrchMaker;

namespace {

// Block: n0 at 960 (key 60), n1 at 1000 (60), n2 at 1200 (62), n3 at 1440 (60), n4 at 1441
// (60), n5 at 100 (127, other block... kept in the block for the low window); track 2: q0 at
// 1300 (60). Numbered n5, n0, n1, n2, q0, n3, n4.
struct Scene {
  kadeltest::Work work;
  // The order of this vector is what the rows index, with the low note at 5 and q0 at 6; it
  // differs from the order in which the notes are made.
  std::vector<CKadelWrkEvnt*> n;  // n0..n5, q0
  FakeSrchHost host;
  FakeSet set;
  Scene() {
    CKadelWrkBlk* other = work.wrk.NewTrk(0)->NewBlk();
    // The notes are made in ascending time across both blocks, which gives the numbering listed
    // above. Keep that order when adding a note.
    CKadelWrkEvnt* low = work.Note(100, 127, 90, 5);
    CKadelWrkEvnt* n0 = work.Note(960, 60, 90, 5);
    CKadelWrkEvnt* n1 = work.Note(1000, 60, 90, 5);
    CKadelWrkEvnt* n2 = work.Note(1200, 62, 90, 5);
    CKadelWrkEvnt* q0 = work.Note(1300, 60, 90, 5, other);
    CKadelWrkEvnt* n3 = work.Note(1440, 60, 90, 5);
    CKadelWrkEvnt* n4 = work.Note(1441, 60, 90, 5);
    n = {n0, n1, n2, n3, n4, low, q0};
    for (CKadelWrkEvnt* e : n) e->NewErrArray();
    set.wrk = &work.wrk;
    set.current = n0;
    host.marking = &set;
  }
};

}  // namespace

TEST(SrchArea, SamePitchInAWindow) {
  struct Row {
    const char* name;
    SrchMaker make;
    int note;
    std::vector<SrchArg> args;  // type, from, to, key
    int want;                   // index into n, -1 for none
    int result;
  };
  // From and to are offsets from the start of n0 at 960, both ends included: 1 to 480 is 961 to
  // 1440, which takes in n3 and leaves out n4 at 1441, while 481 reaches n4. From 200 the window
  // starts at 1160, where the block gives n3 but the work gives q0 at 1300. Key 130 is held to 127
  // and so finds the low note at 100. Type 0.5 loses its fraction and acts as 0.
  const Row rows[] = {
      {"first after, the note itself passed over", MakeSrch<CKadelSrchAreaType>(), 0, {0, 0, 480, 60}, 1, 0},
      {"window 961 to 1440, last", MakeSrch<CKadelSrchAreaType>(), 0, {1, 1, 480, 60}, 3, 0},
      {"type 0.5 is first", MakeSrch<CKadelSrchAreaType>(), 0, {0.5, 1, 480, 60}, 1, 0},
      {"other pitch", MakeSrch<CKadelSrchAreaType>(), 0, {0, 1, 480, 62}, 2, 0},
      {"none", MakeSrch<CKadelSrchAreaType>(), 0, {0, 1, 480, 61}, -1, 0},
      {"window from 0", MakeSrch<CKadelSrchAreaType>(), 0, {0, -2000, 0, 130}, 5, 0},
      {"key below 0 is 0", MakeSrch<CKadelSrchAreaType>(), 0, {0, -2000, 480, -5}, -1, 0},
      {"the block only", MakeSrch<CKadelSrchAreaType>(), 0, {0, 200, 480, 60}, 3, 0},
      {"the work", MakeSrch<CKadelSrchAreaTypeWrk>(), 0, {0, 200, 480, 60}, 6, 0},
      {"the work, last", MakeSrch<CKadelSrchAreaTypeWrk>(), 0, {1, 1, 481, 60}, 4, 0},
      {"type 2 fails", MakeSrch<CKadelSrchAreaType>(), 0, {2, 1, 480, 60}, -1, 1},
      {"type -1 fails", MakeSrch<CKadelSrchAreaTypeWrk>(), 0, {-1, 1, 480, 60}, -1, 1},
      {"to before from in the work", MakeSrch<CKadelSrchAreaTypeWrk>(), 0, {0, 480, 1, 60}, -1, 1},
  };
  for (const Row& r : rows) {
    Scene s;
    FakeData* ev = s.host.Data("CKadelRulDataEvnt", 1);
    ev->note = s.n[static_cast<size_t>(r.note)];
    FakeData* found = s.host.Data("CKadelRulDataEvnt", 17);
    // The out event starts filled and the flag at -99, so a search that fails or finds nothing has
    // to overwrite them with null and 0.
    found->note = s.n[2];
    FakeData* flag = s.host.Data("CKadelRulDataVal", 124, -99);
    // The event goes second, between the type and the window, so the first argument is placed
    // apart from the rest; the two out variables come last.
    std::vector<CKadelRulElm*> e{r.args[0].Make(s.host), s.host.Ref(ev, 1)};
    for (size_t i = 1; i < r.args.size(); ++i) e.push_back(r.args[i].Make(s.host));
    e.push_back(s.host.Ref(found));
    e.push_back(s.host.Ref(flag));
    EXPECT_EQ(r.make(s.host.Set(&s.set), e)->Search(), r.result) << r.name;
    EXPECT_EQ(found->note, r.want < 0 ? nullptr : s.n[static_cast<size_t>(r.want)]) << r.name;
    EXPECT_EQ(flag->val, r.want < 0 ? 0 : 1) << r.name;
    // The rows with result 1 also leave the error text empty: a bad type or a reversed window
    // fails without naming its argument.
    EXPECT_EQ(s.set.errText.str(), "") << r.name;
  }
}

TEST(SrchArea, ProcessingRange) {
  Scene s;
  FakeData* a = s.host.Data("CKadelRulDataVal", 2, -99);
  FakeData* b = s.host.Data("CKadelRulDataVal", 3, -99);
  // No range has been set yet, so the search fails and still writes 0 to both variables.
  CKadelSrchProcArea none(s.host.Set(&s.set), 1, s.host.Ref(a), s.host.Ref(b));
  EXPECT_EQ(none.Search(), 1);
  EXPECT_EQ(a->val, 0);
  EXPECT_EQ(b->val, 0);
  s.set.areaStart = 960;
  s.set.areaEnd = 7680;
  // The same object succeeds now, which shows that the range is read at each search and not when
  // the object is made.
  EXPECT_EQ(none.Search(), 0);
  EXPECT_EQ(a->val, 960);
  EXPECT_EQ(b->val, 7680);
  // A text variable cannot take the end of the range. The call fails, puts the start back from 960
  // to 0 and names the variable by kind and number, "str4".
  CKadelSrchProcArea wrong(s.host.Set(&s.set), 2, s.host.Ref(a), s.host.Ref(s.host.Data("CKadelRulDataStr", 4)));
  EXPECT_EQ(wrong.Search(), 1);
  EXPECT_EQ(a->val, 0);
  EXPECT_EQ(s.set.errText.str(), "str4");
}
