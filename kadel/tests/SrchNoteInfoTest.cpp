// Note-information functions on one note of a 4/4 work: fields and bits read and written
// (also under a switch), exchanges with the note's own values, and the offset of a stored time
// from the start of its measure.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kadel/rules/search/KadelSrchNoteInfo.h"
#include "kadel/tests/SrchFake.h"
#include "kadel/tests/WorkFixture.h"

using kadeltest::FakeData;
using kadeltest::FakeSet;
using kadeltest::FakeSrchHost;
using kadeltest::MakeSrch;
using kadeltest::SrchArg;
using kadeltest::SrchMaker;

namespace {

// One note at 3/1/100 (time 3940), key 60, velocity 80, duration 240; field 0 holds 4000,
// field 2 holds 200, field 4 holds -10, field 5 has bit 31 set.
struct Scene {
  // Declared first and therefore destroyed last: set keeps pointers to the work and its note.
  kadeltest::Work work;
  CKadelWrkEvnt* note;
  FakeSrchHost host;
  FakeSet set;
  // The time follows from the position: two full measures of 1920 ticks plus 100 make 3940, so the
  // note's measure starts at 3840.
  Scene() {
    note = work.Note(3940, 60, 80, 240);
    note->NewErrArray();
    note->SetNoteInfo(0, 4000);
    note->SetNoteInfo(2, 200);
    note->SetNoteInfo(4, -10);
    // INT32_MIN is the 32-bit value with bit 31 alone set, which lets a row check that reading the
    // sign bit gives 1 and not -1.
    note->SetNoteInfo(5, INT32_MIN);
    set.wrk = &work.wrk;
    set.setNo = 1;
    set.current = note;
    host.marking = &set;
  }
  CKadelRulElm* Ev() {
    FakeData* d = host.Data("CKadelRulDataEvnt", 1);
    d->note = note;
    return host.Ref(d, 1);
  }
};

// Arguments in rule-text order; "E" stands for the event, and the row's out value, when the
// class has one, is appended.
struct Row {
  const char* name;
  SrchMaker make;
  std::vector<SrchArg> args;
  // False for the writing classes, which take no output element; the row's out value is then
  // ignored.
  bool hasOut;
  double out;
  int result;
  // Looks at the note after the search; may be null when result and output say enough.
  std::function<void(Scene&)> check;
};

void RunRow(const Row& r) {
  Scene s;
  FakeData* out = s.host.Data("CKadelRulDataVal", 2, -99);
  std::vector<CKadelRulElm*> e;
  // The null test comes first because a numeric argument has no text to compare. The event element
  // is made here since it must belong to this row's Scene, which does not exist when the table is
  // written.
  for (const SrchArg& a : r.args) e.push_back(a.text && std::string(a.text) == "E" ? s.Ev() : a.Make(s.host));
  if (r.hasOut) e.push_back(s.host.Ref(out));
  auto f = r.make(s.host.Set(&s.set), e);
  EXPECT_EQ(f->Search(), r.result) << r.name;
  if (r.hasOut) {
    EXPECT_EQ(out->val, r.out) << r.name;
  }
  // Holds for the failing rows too: a field or bit number out of range fails without naming an
  // argument.
  EXPECT_EQ(s.set.errText.str(), "") << r.name;
  // An empty std::function throws when called, hence the test.
  if (r.check) r.check(s);
}

// Returns a check for one field. The lambda copies i and v because it runs long after this call
// has returned.
auto Field(int i, int32_t v) {
  return [i, v](Scene& s) { EXPECT_EQ(s.note->GetNoteInfo(i), v) << "field " << i; };
}

}  // namespace

TEST(SrchNoteInfo, ReadingFieldsAndBits) {
  // 4000 is 2048 + 1024 + 512 + 256 + 128 + 32, so bit 5 is set and bit 0 is clear. The plain
  // classes fail on field 10 or bit 32, whereas the switched ones report success with 0. The
  // switch is compared as a fraction: 0.4 is not cut to 0 and counts as on.
  const Row rows[] = {
      {"field 0", MakeSrch<CKadelSrchGetNoteInfo>(), {"E", 0}, true, 4000, 0, nullptr},
      {"field 10 fails", MakeSrch<CKadelSrchGetNoteInfo>(), {"E", 10}, true, 0, 1, nullptr},
      {"field -1 fails", MakeSrch<CKadelSrchGetNoteInfo>(), {"E", -1}, true, 0, 1, nullptr},
      {"switched field 10", MakeSrch<CKadelSrchGetNoteInfoType>(), {1, "E", 10}, true, 0, 0, nullptr},
      {"switch 0", MakeSrch<CKadelSrchGetNoteInfoType>(), {0, "E", 0}, true, 0, 0, nullptr},
      {"switch 0.4 counts as set", MakeSrch<CKadelSrchGetNoteInfoType>(), {0.4, "E", 0}, true, 4000, 0, nullptr},
      {"bit 5 of 4000", MakeSrch<CKadelSrchGetNoteInfoBit>(), {"E", 0, 5}, true, 1, 0, nullptr},
      {"bit 0 of 4000", MakeSrch<CKadelSrchGetNoteInfoBit>(), {"E", 0, 0}, true, 0, 0, nullptr},
      {"bit 31 of a negative field", MakeSrch<CKadelSrchGetNoteInfoBit>(), {"E", 5, 31}, true, 1, 0, nullptr},
      {"bit 32 fails", MakeSrch<CKadelSrchGetNoteInfoBit>(), {"E", 0, 32}, true, 0, 1, nullptr},
      {"switched bit 32", MakeSrch<CKadelSrchGetNoteInfoBitType>(), {1, "E", 0, 32}, true, 0, 0, nullptr},
      {"switched bit 5", MakeSrch<CKadelSrchGetNoteInfoBitType>(), {2, "E", 0, 5}, true, 1, 0, nullptr},
  };
  for (const Row& r : rows) RunRow(r);
}

TEST(SrchNoteInfo, WritingFieldsAndBits) {
  // Values are reduced to 32 bits: 4294967301 is 2^32 + 5 and is stored as 5. Clearing bit 5 of
  // 4000 leaves 3968, and setting bit 0 gives 4001. A bit value of 0.5 counts as nonzero and sets
  // the bit. With a switch, bit 40 is skipped with success and the field keeps 4000; without one,
  // bit 32 is an error.
  const Row rows[] = {
      {"2^32 + 5 keeps the low bits", MakeSrch<CKadelSrchPutNoteInfo>(), {"E", 3, 4294967301.0}, false, 0, 0,
       Field(3, 5)},
      {"-1", MakeSrch<CKadelSrchPutNoteInfo>(), {"E", 3, -1}, false, 0, 0, Field(3, -1)},
      {"field 10 fails", MakeSrch<CKadelSrchPutNoteInfo>(), {"E", 10, 1}, false, 0, 1, nullptr},
      {"switch 0 writes nothing", MakeSrch<CKadelSrchPutNoteInfoType>(), {0, "E", 0, 7}, false, 0, 0,
       Field(0, 4000)},
      {"switched field 10", MakeSrch<CKadelSrchPutNoteInfoType>(), {1, "E", 10, 7}, false, 0, 0, nullptr},
      {"switched write", MakeSrch<CKadelSrchPutNoteInfoType>(), {-3, "E", 0, 7}, false, 0, 0, Field(0, 7)},
      {"bit value 0.5 sets", MakeSrch<CKadelSrchPutNoteInfoBit>(), {"E", 3, 31, 0.5}, false, 0, 0,
       Field(3, INT32_MIN)},
      {"bit cleared", MakeSrch<CKadelSrchPutNoteInfoBit>(), {"E", 0, 5, 0}, false, 0, 0, Field(0, 4000 - 32)},
      {"bit 32 fails", MakeSrch<CKadelSrchPutNoteInfoBit>(), {"E", 0, 32, 1}, false, 0, 1, Field(0, 4000)},
      {"switched bit 40", MakeSrch<CKadelSrchPutNoteInfoBitType>(), {1, "E", 0, 40, 1}, false, 0, 0,
       Field(0, 4000)},
      {"switched bit set", MakeSrch<CKadelSrchPutNoteInfoBitType>(), {1, "E", 0, 0, 1}, false, 0, 0,
       Field(0, 4001)},
  };
  for (const Row& r : rows) RunRow(r);
}

TEST(SrchNoteInfo, ExchangesAndMeasureOffsets) {
  // An exchange limits what goes into the note but stores the note's old value as it was: 200
  // becomes key 127 and -10 becomes time 0, while the fields receive 60 and 3940. A second
  // exchange would therefore not bring 200 back. Offsets count from the measure of the note, not
  // of the stored time: 4000 - 3840 = 160, and 200 lies before 3840 and gives 0. A negative stored
  // time is an error.
  const Row rows[] = {
      {"key with 200", MakeSrch<CKadelSrchNoteInfoSwapKey>(), {"E", 2}, true, 1, 0,
       [](Scene& s) {
         EXPECT_EQ(s.note->GetPost1(), 127);
         EXPECT_EQ(s.note->GetNoteInfo(2), 60);
       }},
      {"on time with -10", MakeSrch<CKadelSrchNoteInfoSwapOnTime>(), {"E", 4}, true, 1, 0,
       [](Scene& s) {
         EXPECT_EQ(s.note->GetTime(), 0);
         EXPECT_EQ(s.note->GetNoteInfo(4), 3940);
       }},
      {"duration", MakeSrch<CKadelSrchNoteInfoSwapDur>(), {"E", 0}, true, 1, 0,
       [](Scene& s) {
         EXPECT_EQ(s.note->GetGateTime(), 4000);
         EXPECT_EQ(s.note->GetNoteInfo(0), 240);
       }},
      {"velocity", MakeSrch<CKadelSrchNoteInfoSwapVelo>(), {"E", 1}, true, 1, 0,
       [](Scene& s) {
         EXPECT_EQ(s.note->GetPost2(), 0);
         EXPECT_EQ(s.note->GetNoteInfo(1), 80);
       }},
      {"swap field 10", MakeSrch<CKadelSrchNoteInfoSwapKey>(), {"E", 10}, true, 0, 1, nullptr},
      {"4000 from measure 3", MakeSrch<CKadelSrchNoteInfoTimeFromMeas>(), {"E", 0}, true, 160, 0, nullptr},
      {"negative stored time", MakeSrch<CKadelSrchNoteInfoTimeFromMeas>(), {"E", 4}, true, 0, 1, nullptr},
      {"before the measure gives 0", MakeSrch<CKadelSrchNoteInfoTimeFromMeas>(), {"E", 2}, true, 0, 0, nullptr},
  };
  for (const Row& r : rows) RunRow(r);
}

TEST(SrchNoteInfo, BadArgumentsAreNamedAndNothingIsWritten) {
  Scene s;
  // The value is a text while the event and field number are good, so the error must name that
  // last argument.
  CKadelSrchPutNoteInfoType f(s.host.Set(&s.set), 1, s.host.Lit(0), s.Ev(), s.host.Lit(0), s.host.Text("v"));
  EXPECT_EQ(f.Search(), 1);  // a switch of 0 does not excuse a bad argument
  EXPECT_EQ(s.set.errText.str(), "v");
  // The value set up by Scene is still there, so the failed call wrote nothing.
  EXPECT_EQ(s.note->GetNoteInfo(0), 4000);
  FakeData* out = s.host.Data("CKadelRulDataVal", 3, -99);
  // The field number comes from a variable holding 1 instead of a literal. Scene does not fill
  // field 1, so 0 is expected, and the -99 in the output shows that the 0 was really written.
  CKadelSrchGetNoteInfo g(s.host.Set(&s.set), 2, s.Ev(), s.host.Ref(s.host.Data("CKadelRulDataVal", 8, 1), 0, false),
                          s.host.Ref(out));
  EXPECT_EQ(g.Search(), 0);  // field 1 from a value variable
  EXPECT_EQ(out->val, 0);
}
