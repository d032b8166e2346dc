// Global values of the rule and the fingering information of notes.
#include <gtest/gtest.h>

#include "kadel/rules/search/KadelSrchGlobal.h"
#include "kadel/tests/SrchFake.h"
#include "kadel/tests/WorkFixture.h"

using kadeltest::FakeData;
using kadeltest::FakeSet;
using kadeltest::FakeSrchHost;

namespace {
// Runs the functions for global values and for fingering against the fake host and checks their
// results, outputs and error texts. Globals sit in the record of a rule set, so a second set sees
// a written value once the list has been copied to it. Fingering sits on the note itself, so a put
// changes what later checks in the same test read, and the order of the calls matters. One note
// carries fingering information and the other has none, for the failing cases.
struct Scene : kadeltest::SrchScene {
  CKadelWrkEvnt* fingered;
  CKadelWrkEvnt* bare;
  Scene() {
    fingered = work.Note(0, 60, 90, 10);
    fingered->SetFngrInfo(7, 3, 1, 0);
    bare = work.Note(10, 62, 90, 10);
    fingered->NewErrArray();
    set.current = fingered;
  }
};
}  // namespace

TEST(SrchGlobal, WrittenByOneSetReadByAnother) {
  Scene s;
  // Copied before anything is written, so this set starts with no globals and has an error text of
  // its own.
  FakeSet later = s.set;
  FakeData* out = s.host.Data("CKadelRulDataVal", 93, -99);
  // Number 8.7 is cut to 8, where the read below finds 2.5. The fake grows its list to 9 entries,
  // with zeros before the new one.
  CKadelSrchPutGlobal put(s.host.Set(&s.set), 1, s.host.Lit(8.7), s.host.Lit(2.5));
  EXPECT_EQ(put.Search(), 0);
  later.globals = s.set.globals;  // one rule, two sets
  CKadelSrchGetGlobal get(s.host.Set(&later), 2, s.host.Lit(8), s.host.Ref(out));
  EXPECT_EQ(get.Search(), 0);
  EXPECT_EQ(out->val, 2.5);
  CKadelSrchGetGlobal unwritten(s.host.Set(&later), 3, s.host.Lit(3), s.host.Ref(out));
  EXPECT_EQ(unwritten.Search(), 0);
  EXPECT_EQ(out->val, 0);
  CKadelSrchGetGlobal negative(s.host.Set(&later), 4, s.host.Lit(-1), s.host.Ref(out));
  // Set away from 0 again, so the 0 expected below must come from the failing call.
  out->val = -99;
  EXPECT_EQ(negative.Search(), 1);
  EXPECT_EQ(out->val, 0);
  EXPECT_EQ(later.errText.str(), "");  // not named
  CKadelSrchPutGlobal word(s.host.Set(&s.set), 5, s.host.Lit(1), s.host.Text("v"));
  EXPECT_EQ(word.Search(), 1);
  EXPECT_EQ(s.set.errText.str(), "v");
  // Without a rule the fake's SetGlobal returns 1, which the put that worked before now has to
  // pass on.
  s.set.rule = false;
  EXPECT_EQ(put.Search(), 1);
}

TEST(SrchGlobal, FingeringInformation) {
  Scene s;
  FakeData* out = s.host.Data("CKadelRulDataVal", 11, -99);
  CKadelSrchGetGen gen(s.host.Set(&s.set), 1, s.EvOf(s.fingered), s.host.Ref(out));
  EXPECT_EQ(gen.Search(), 0);
  EXPECT_EQ(out->val, 3);
  CKadelSrchGetPos pos(s.host.Set(&s.set), 2, s.EvOf(s.fingered), s.host.Ref(out));
  EXPECT_EQ(pos.Search(), 0);
  EXPECT_EQ(out->val, 7);
  CKadelSrchGetGen none(s.host.Set(&s.set), 3, s.EvOf(s.bare), s.host.Ref(out));
  EXPECT_EQ(none.Search(), 1);  // no fingering information, nothing named
  EXPECT_EQ(out->val, 0);
  EXPECT_EQ(s.set.errText.str(), "");
  CKadelSrchPutGen putGen(s.host.Set(&s.set), 4, s.EvOf(s.fingered), s.host.Lit(261));
  EXPECT_EQ(putGen.Search(), 0);
  EXPECT_EQ(s.fingered->GetFngrInfo()->GetGen(), 5);  // the low 8 bits
  // Switch 0 leaves the position at 7 and still counts as success.
  CKadelSrchPutPosType off(s.host.Set(&s.set), 5, s.host.Lit(0), s.EvOf(s.fingered), s.host.Lit(9));
  EXPECT_EQ(off.Search(), 0);
  EXPECT_EQ(s.fingered->GetFngrInfo()->GetPos(), 7);
  // A switch of 0.5 counts as on, so it is not cut to an integer first. Of 300 the low 8 bits
  // stay: 300 - 256 = 44.
  CKadelSrchPutPosType on(s.host.Set(&s.set), 6, s.host.Lit(0.5), s.EvOf(s.fingered), s.host.Lit(300));
  EXPECT_EQ(on.Search(), 0);
  EXPECT_EQ(s.fingered->GetFngrInfo()->GetPos(), 44);
  // A put does not create fingering information: the call fails and the note stays without it.
  CKadelSrchPutGen bare(s.host.Set(&s.set), 7, s.EvOf(s.bare), s.host.Lit(1));
  EXPECT_EQ(bare.Search(), 1);
  EXPECT_EQ(s.bare->GetFngrInfo(), nullptr);
  CKadelSrchPutGenType badSwitch(s.host.Set(&s.set), 8, s.host.Text("sw"), s.EvOf(s.fingered), s.host.Lit(1));
  EXPECT_EQ(badSwitch.Search(), 1);
  EXPECT_EQ(s.set.errText.str(), "sw");
  EXPECT_EQ(s.fingered->GetFngrInfo()->GetGen(), 5);
  CKadelSrchPutPos putPos(s.host.Set(&s.set), 9, s.EvOf(s.fingered), s.host.Lit(258));
  EXPECT_EQ(putPos.Search(), 0);
  EXPECT_EQ(s.fingered->GetFngrInfo()->GetPos(), 2);  // the low 8 bits, the string kept
  EXPECT_EQ(s.fingered->GetFngrInfo()->GetGen(), 5);
}
