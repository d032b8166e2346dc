// Note comparisons on a small block: durations, keys, velocities, on and off times (as ticks
// or position texts), note-information fields, melodic peaks and runs of equal lengths.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kadel/rules/search/KadelSrchNoteCmp.h"
#include "kadel/tests/SrchFake.h"
#include "kadel/tests/WorkFixture.h"

using kadeltest::FakeData;
using kadeltest::FakeSet;
using kadeltest::FakeSrchHost;

namespace {

// The fields stand in the order in which Scene hands them to work.Note, so a brace list such as
// {480, 64, 110, 480} reads as time, key, velocity, length.
struct N {
  int64_t time;
  BYTE key, velo;
  // The off time is time plus gate: the first default note ends at 0 + 470 = 470, which is why
  // OffTimeMore with 469 answers 1.
  int64_t gate;
};

// One block of notes at 4/4 (1920 ticks a measure); the first note is the current one.
struct Scene : kadeltest::SrchScene {
  std::vector<CKadelWrkEvnt*> notes;
  // The default values serve several tables at once. Keys 60, 64, 62 make index 1 a peak, and
  // lengths 470, 480, 500 all lie within 20 of 480 while the 10 that follows ends that run.
  // Changing one number can alter rows in more than one test.
  explicit Scene(const std::vector<N>& ns = {{0, 60, 100, 470},
                                             {480, 64, 110, 480},
                                             {960, 62, 120, 500},
                                             {1920, 67, 90, 10},
                                             {2400, 50, 90, 5}}) {
    for (const N& n : ns) {
      notes.push_back(work.Note(n.time, n.key, n.velo, n.gate));
      notes.back()->NewErrArray();
    }
    // RunRow reads the error flag under this same number, GetErr(2), so the two have to change
    // together.
    set.setNo = 2;
    // Needs at least one note in ns, because the first entry is read without a check.
    set.current = notes[0];
  }
  // A negative index gives an event element whose note is null, which is how a row asks for an
  // event that does not resolve.
  CKadelRulElm* Ev(int i, BYTE type = 1) {
    FakeData* d = host.Data("CKadelRulDataEvnt", 1);
    d->note = i >= 0 ? notes[static_cast<size_t>(i)] : nullptr;
    return host.Ref(d, type);
  }
};

using Arg = kadeltest::SrchArg;
using Maker = kadeltest::SrchMaker;
// Hands back a maker and not a finished object, so the table can be built first and RunRow can
// construct the function later on the elements of that row's own Scene.
template <typename T>
Maker Make() {
  return kadeltest::MakeSrch<T>();
}

struct Row {
  const char* name;
  Maker make;
  // Index into Scene::notes, passed on to Ev.
  int note;  // -1: an event that does not resolve
  // Only what stands between the event and the output; RunRow supplies those two itself.
  std::vector<Arg> args;
  // A failure may write 0 or write nothing, and the start value -99 keeps the two apart.
  double out;  // -99: left as it was
  int result;
  // Expected error text; it stays empty for failures that name no argument.
  const char* named;
};

// Builds a fresh Scene per row, so a flag or output left by one row cannot reach the next. The
// optional prepare step runs before the elements are made and the function searches.
void RunRow(const Row& r, const std::function<void(Scene&)>& prepare = nullptr) {
  Scene s;
  if (prepare) prepare(s);
  FakeData* out = s.host.Data("CKadelRulDataVal", 4, -99);
  // The element order is fixed: event, arguments, output last. The function receives them by
  // position.
  std::vector<CKadelRulElm*> e{s.Ev(r.note)};
  for (const Arg& a : r.args) e.push_back(a.Make(s.host));
  e.push_back(s.host.Ref(out));
  auto f = r.make(s.host.Set(&s.set), e);
  EXPECT_EQ(f->Search(), r.result) << r.name;
  // Checked after failures too, since what a failed search leaves in the output is part of the
  // expected behaviour.
  EXPECT_EQ(out->val, r.out) << r.name;
  EXPECT_EQ(s.set.errText.str(), r.named) << r.name;
  EXPECT_EQ(s.notes[0]->GetErr(2), 0) << r.name;  // no flag left on the current note
}

}  // namespace

TEST(SrchNoteCmp, QuantitiesOfOneNote) {
  // The sign of a tolerance does not matter: 480 with -20 accepts 460 to 500. Around 10 the lower
  // end would be -10, yet length 5 still matches, so it must not wrap. Key 316 is 256 + 60 and
  // compares as 60. Position 2/1/0 is tick 1920 and 1/4/479 is 3 * 480 + 479 = 1919. Among the
  // failures, an unreadable position leaves the output alone, while a word in place of a number
  // writes 0 and is named.
  const Row rows[] = {
      {"DurCmp 480-20 takes 470", Make<CKadelSrchDurCmp>(), 0, {480, -20}, 1, 0, ""},
      {"DurCmp 480-20 takes 500", Make<CKadelSrchDurCmp>(), 2, {480, -20}, 1, 0, ""},
      {"DurCmp 10+-20 takes 5", Make<CKadelSrchDurCmp>(), 4, {10, 20}, 1, 0, ""},
      {"DurCmp 480+-20 refuses 10", Make<CKadelSrchDurCmp>(), 3, {480, 20}, 0, 0, ""},
      {"DurMore", Make<CKadelSrchDurMore>(), 1, {479}, 1, 0, ""},
      {"DurMore negative length is huge", Make<CKadelSrchDurMore>(), 1, {-1}, 0, 0, ""},
      {"DurLess", Make<CKadelSrchDurLess>(), 1, {480}, 0, 0, ""},
      {"KeyCmp low byte of 316", Make<CKadelSrchKeyCmp>(), 0, {316}, 1, 0, ""},
      {"KeyMore", Make<CKadelSrchKeyMore>(), 1, {63}, 1, 0, ""},
      {"KeyLess", Make<CKadelSrchKeyLess>(), 1, {64}, 0, 0, ""},
      {"VeloCmp 125+-20 capped at 127", Make<CKadelSrchVeloCmp>(), 2, {125, 20}, 1, 0, ""},
      {"VeloCmp 100+-10 refuses 120", Make<CKadelSrchVeloCmp>(), 2, {100, 10}, 0, 0, ""},
      {"VeloCmp 5+-10 from 0", Make<CKadelSrchVeloCmp>(), 2, {5, 200}, 1, 0, ""},
      {"VeloMore", Make<CKadelSrchVeloMore>(), 2, {119}, 1, 0, ""},
      {"VeloLess", Make<CKadelSrchVeloLess>(), 2, {119}, 0, 0, ""},
      {"OnTimeMore ticks", Make<CKadelSrchOnTimeMore>(), 3, {1919}, 1, 0, ""},
      {"OnTimeMore 1/4/479", Make<CKadelSrchOnTimeMore>(), 3, {"1/4/479"}, 1, 0, ""},
      {"OnTimeMore 2/1/0", Make<CKadelSrchOnTimeMore>(), 3, {"2/1/0"}, 0, 0, ""},
      {"OnTimeCmp 2/1/0 exact", Make<CKadelSrchOnTimeCmp>(), 3, {"2/1/0", 0}, 1, 0, ""},
      {"OnTimeCmp 1900+-30", Make<CKadelSrchOnTimeCmp>(), 3, {1900, -30}, 1, 0, ""},
      {"OnTimeLess", Make<CKadelSrchOnTimeLess>(), 0, {1}, 1, 0, ""},
      {"OffTimeMore", Make<CKadelSrchOffTimeMore>(), 0, {469}, 1, 0, ""},
      {"OffTimeCmp 960", Make<CKadelSrchOffTimeCmp>(), 1, {960, 0}, 1, 0, ""},
      {"OffTimeLess 0x2/1/0", Make<CKadelSrchOffTimeLess>(), 1, {"0x2/1/0"}, 1, 0, ""},
      // Failures.
      {"position with two fields", Make<CKadelSrchOnTimeMore>(), 3, {"2/1"}, -99, 1, ""},
      {"position with a word", Make<CKadelSrchOffTimeCmp>(), 3, {"2/1/x", 0}, -99, 1, ""},
      {"length as a word", Make<CKadelSrchDurMore>(), 1, {"long"}, 0, 1, "long"},
      {"tolerance as a word", Make<CKadelSrchOnTimeCmp>(), 1, {"2/1/0", "wide"}, 0, 1, "wide"},
      {"event that does not resolve", Make<CKadelSrchKeyMore>(), -1, {1}, 0, 1, ""},
  };
  for (const Row& r : rows) RunRow(r);
}

TEST(SrchNoteCmp, NoteInformationFields) {
  // Field 3 of the second note holds 7 before the search; the rows compare against that value.
  auto info = [](Scene& s) { s.notes[1]->SetNoteInfo(3, 7); };
  // 6 with tolerance -1 covers 5 to 7 and takes the 7, while 5 with 1 ends at 6. A field number is
  // cut to an integer, so 3.9 reads field 3. Numbers 10 and -1 fail with output 0 and no named
  // argument.
  const Row rows[] = {
      {"ValCmp 6+-1", Make<CKadelSrchNoteInfoValCmp>(), 1, {3, 6, -1}, 1, 0, ""},
      {"ValCmp 5+-1", Make<CKadelSrchNoteInfoValCmp>(), 1, {3, 5, 1}, 0, 0, ""},
      {"ValMore", Make<CKadelSrchNoteInfoValMore>(), 1, {3, 6.5}, 1, 0, ""},
      {"ValLess", Make<CKadelSrchNoteInfoValLess>(), 1, {3, 7}, 0, 0, ""},
      {"field 3.9 is field 3", Make<CKadelSrchNoteInfoValLess>(), 1, {3.9, 8}, 1, 0, ""},
      {"field 10", Make<CKadelSrchNoteInfoValLess>(), 1, {10, 100}, 0, 1, ""},
      {"field -1", Make<CKadelSrchNoteInfoValCmp>(), 1, {-1, 0, 100}, 0, 1, ""},
  };
  for (const Row& r : rows) RunRow(r, info);
}

TEST(SrchNoteCmp, PeaksAndRunsOfEqualLengths) {
  // A run counts from the given note: 470, 480 and 500 fit 460 to 500, but a tolerance of 5
  // already refuses 470. Running out of notes is a plain 0 with success, whereas a count of 1 or a
  // negative tolerance is an error that names the number.
  const Row rows[] = {
      {"summit between 60 and 62", Make<CKadelSrchKeySummit>(), 1, {}, 1, 0, ""},
      {"first note is no summit", Make<CKadelSrchKeySummit>(), 0, {}, 0, 0, ""},
      {"62 under 64 is no summit", Make<CKadelSrchKeySummit>(), 2, {}, 0, 0, ""},
      {"three notes near 480", Make<CKadelSrchDurCont>(), 0, {480, 3, 20}, 1, 0, ""},
      {"three notes within 5", Make<CKadelSrchDurCont>(), 0, {480, 3, 5}, 0, 0, ""},
      {"four notes", Make<CKadelSrchDurCont>(), 0, {480, 4, 20}, 0, 0, ""},
      {"short notes under a negative lower end", Make<CKadelSrchDurCont>(), 3, {0, 2, 20}, 1, 0, ""},
      {"past the block's end", Make<CKadelSrchDurCont>(), 4, {0, 2, 20}, 0, 0, ""},
      {"count 1", Make<CKadelSrchDurCont>(), 0, {480, 1, 20}, 0, 1, "1"},
      {"tolerance below 0", Make<CKadelSrchDurCont>(), 0, {480, 2, -1}, 0, 1, "-1"},
  };
  for (const Row& r : rows) RunRow(r);
  // Equal neighbours are no peak.
  Scene flat({{0, 60, 90, 10}, {10, 64, 90, 10}, {20, 64, 90, 10}});
  FakeData* out = flat.host.Data("CKadelRulDataVal", 1, -99);
  // Built by hand because RunRow works on the default notes. Key 64 is above 60 but only equal to
  // its right neighbour, so the answer is 0.
  CKadelSrchKeySummit f(flat.host.Set(&flat.set), 1, flat.Ev(1), flat.host.Ref(out));
  EXPECT_EQ(f.Search(), 0);
  EXPECT_EQ(out->val, 0);
}

TEST(SrchNoteCmp, AnOutputThatIsNoValueIsNamed) {
  Scene s;
  // Event and length are readable here, leaving the string variable in the output place as the
  // sole cause of the failure.
  CKadelSrchDurMore f(s.host.Set(&s.set), 1, s.Ev(0), s.host.Lit(1), s.host.Ref(s.host.Data("CKadelRulDataStr", 3)));
  EXPECT_EQ(f.Search(), 1);
  EXPECT_EQ(s.set.errText.str(), "str3");
}

#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"

// The voice in force on the note's port and channel: three values, or a failure that writes
// none of them.
TEST(SrchNoteCmp, ProgramAndBankOfTheNotesChannel) {
  kadeltest::SrchScene s;
  s.work.trk->SetCh(3);
  s.work.trk->SetPort(1);
  CKadelWrkEvnt* note = s.work.Note(0, 60, 80, 240);
  FakeData* p = s.host.Data("CKadelRulDataVal", 1, -99);
  FakeData* msb = s.host.Data("CKadelRulDataVal", 2, -99);
  FakeData* lsb = s.host.Data("CKadelRulDataVal", 3, -99);
  // Constructs the function anew on each call but shares the three outputs, so the -99 checked
  // after two failed calls covers both.
  auto run = [&] {
    CKadelSrchProNum f(s.host.Set(&s.set), 1, s.EvOf(note), s.host.Ref(p), s.host.Ref(msb), s.host.Ref(lsb));
    return f.Search();
  };
  // The manager is shared beyond this test, so the current one is kept and put back at the end.
  // The checks in between use EXPECT, which carries on after a mismatch and still reaches that
  // last step.
  CKadelEditorMgr* before = nullptr;
  CKadelEditorUtil::GetEditorMgr(&before);
  CKadelEditorUtil::SetEditorMgr(nullptr);
  EXPECT_EQ(run(), 1);  // no editor manager
  CKadelEditorMgr mgr(nullptr, nullptr);
  CKadelEditorUtil::SetEditorMgr(&mgr);
  EXPECT_EQ(run(), 1);  // no entry for port 1, channel 3
  EXPECT_EQ(p->val, -99);
  // Channel in the low byte, port above it: 3 + 256 = 259.
  const DWORD key = 3 + 256 * 1;
  CKadelArrayCh* table = mgr.GetClientArrayCh();
  table->UpdateOrigiCh(0);
  table->UpdateOrigiCh(key);
  // Three different numbers, so outputs written in the wrong order would show.
  table->UpdateProNo(key, 48);
  table->UpdateBSelMsb(key, 1);
  table->UpdateBSelLsb(key, 2);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(std::vector<double>({p->val, msb->val, lsb->val}), std::vector<double>({48, 1, 2}));
  // mgr is a local object; without this the shared pointer would outlive it.
  CKadelEditorUtil::SetEditorMgr(before);
}
