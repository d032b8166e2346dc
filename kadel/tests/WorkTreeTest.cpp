/*
 * Exercises a music work held as a tree of tracks, blocks and events, plus the structures that
 * hang off it: the table of events by number, the measure lookup and the per-block conductor
 * lists. Tests usually fill a Work fixture or a bare CKadelWrk with a few events, run one
 * operation and compare text dumps, times or numbers with values worked out by hand. Two parts are
 * instead checked against a slower reference: the held measure table against the plain walk, and
 * the position table against a std::map. Times are in ticks, 480 to a quarter note, so a 4/4
 * measure is 1920. A result of 0 usually means success and 1 failure, though a few calls answer 1
 * for yes or found.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "kadel/shell/KadelPref.h"
#include "kadel/tests/WorkFixture.h"
#include "kadel/work/KadelWrkUtil.h"

using kadeltest::Keys;
using kadeltest::Times;
using kadeltest::Work;

namespace {

// ---- numbering limits ----

TEST(KadelWrkTree, FreeTrackAndBlockNumbers) {
  CKadelWrk wrk;
  for (int i = 0; i < 10; ++i) ASSERT_NE(wrk.NewTrk(0), nullptr);
  EXPECT_EQ(wrk.GetFreeTrkNo(0), 11u);  // never 10 for a normal part
  EXPECT_EQ(wrk.GetFreeTrkNo(3), 10u);
  ASSERT_NE(wrk.NewTrk(2), nullptr);
  // With 10 taken, mode 3 answers 16 although 11 to 15 are still free: 16 is one past the last
  // track number and stands for none free.
  EXPECT_EQ(wrk.GetFreeTrkNo(3), 16u);
  // These five take 11 to 15, so all 16 numbers are in use and the next NewTrk must give null.
  for (int i = 0; i < 5; ++i) wrk.NewTrk(0);
  EXPECT_EQ(wrk.NewTrk(0), nullptr);
  CKadelWrkTrk* t = wrk.GetTrkAt(0);
  for (int i = 0; i < 32; ++i) ASSERT_NE(t->NewBlk(), nullptr);
  EXPECT_EQ(t->NewBlk(), nullptr);
  // A full track answers 32, one past the last block number, so callers must check the range
  // before using the result.
  EXPECT_EQ(t->GetFreeBlkNo(), 32u);
}

// ---- ordering ----

TEST(KadelWrkTree, BlockOrdering) {
  Work w;
  w.Note(480, 62, 90, 100);
  w.Note(480, 58, 90, 100);
  w.Note(480, 60, 90, 100);
  w.Cc(480, 7, 100);
  // Keys shows an event that is no note as its negated status. At one time the notes stand from
  // the lowest key up, whatever order they were added in, and the controller follows them.
  EXPECT_EQ(Keys(w.blk->GetEvntList()), (std::vector<int>{58, 60, 62, -0xB0}));
  auto* early = new CKadelWrkEvnt(w.blk, 90);
  early->SetStatus(0xB0);
  early->SetTime(480, 0);
  // SortBefore puts the event ahead of those at the same time, so it lands before key 58 at 480
  // and becomes the head.
  w.blk->SortBefore(early, 0);
  EXPECT_EQ(w.blk->GetEvntList()->GetHead(), early);
  // Move puts an event after the last one not later than it.
  CKadelWrkEvnt* last = w.Note(960, 70, 90, 10);
  // SetTime alone leaves the event where it stands in the list; Move has to follow to restore the
  // time order. With time 0 nothing else is at or before it, so it goes to the head.
  last->SetTime(0, 0);
  w.blk->Move(last);
  EXPECT_EQ(w.blk->GetEvntList()->GetHead(), last);
  // The event keeps its own list position, which Move must renew; a stale one would point later
  // removals at the wrong place.
  EXPECT_EQ(last->GetPosEvnt(), w.blk->GetHeadPos());

  CKadelWrk wrk;
  // Two tracks with number 2 are both kept: Sort orders by number and does not reject duplicates.
  for (DWORD no : {5u, 2u, 9u, 2u}) wrk.Sort(new CKadelWrkTrk(&wrk, no, 0, 0));
  std::vector<DWORD> order;
  for (POSITION p = wrk.GetHeadPos(); p;) order.push_back(wrk.GetNext(p)->GetTrkNo());
  EXPECT_EQ(order, (std::vector<DWORD>{2, 2, 5, 9}));
}

// The later note is added first, so the dump shows that lines follow time while the w numbers
// follow creation: w1 stands before w0. Time 960 is two quarters into the first measure, hence
// 1/3/0, and its gate of 480 makes the work end at 1440.
TEST(KadelWrkTree, TimesAndDumps) {
  Work w;
  w.Note(960, 60, 100, 480);
  w.Note(0, 64, 80, 240);
  CKadelWrkBlk* empty = w.trk->NewBlk();
  // An empty block answers with a marker for its start and 0 for its end. The work's own start and
  // end must come out as if the block were not there.
  EXPECT_EQ(empty->GetStartTime(), KADEL_NO_TIME);
  EXPECT_EQ(empty->GetEndTime(), 0);
  EXPECT_EQ(w.wrk.GetStartTime(), 0);
  EXPECT_EQ(w.wrk.GetEndTime(), 1440);
  w.blk->SetPartMode(2);
  w.blk->SetBlkName("Phrase");
  // These positions are made-up values that are only printed, as eight hex digits. They belong to
  // no list and must not be followed.
  w.blk->SetPos(reinterpret_cast<POSITION>(0x1234), reinterpret_cast<POSITION>(0xABCD));
  const auto dump = w.Dump();
  const std::vector<std::string> want = {
      "TRK:0",
      "BLK:0",
      "TRK:1, ch1, port0",
      "BLK:0, DrumS1, name=\"Phrase\", posTrk0=0x00001234, posBlk0=0x0000abcd",
      "w1:1/1/0, Note, E3, 240, 80",
      "w0:1/3/0, Note, C3, 480, 100",
      "BLK:1",
  };
  EXPECT_EQ(dump, want);
}

// The work text of a time range is read back from this dump, so an event that has no text
// fails the dump but must not cut off the events, blocks and tracks after it.
TEST(KadelWrkTree, ADumpGoesOnPastAnEventWithoutText) {
  Work w;
  CKadelWrkEvnt* bad = w.Note(0, 60, 100, 240);
  bad->SetStatus(0x40);
  w.Note(480, 62, 90, 240);
  CKadelWrkTrk* later = w.wrk.NewTrk(0);
  CKadelWrkBlk* laterBlk = later->NewBlk();
  w.Note(960, 64, 80, 240, laterBlk);
  CStringList lines;
  // The result reports the failure, yet the list still holds all the text that could be made, so a
  // caller may use the lines even when it gets 1.
  EXPECT_EQ(w.wrk.GetStrList(lines, 0x7FFFFFFF, 0), 1);
  std::vector<std::string> got;
  for (POSITION p = lines.GetHeadPosition(); p;) got.push_back(lines.GetNext(p).str());
  const std::vector<std::string> want = {
      "TRK:0", "BLK:0", "TRK:1, ch1, port0", "BLK:0", "w1:1/2/0, Note, D3, 240, 90",
      "TRK:2", "BLK:0", "w2:1/3/0, Note, E3, 240, 80",
  };
  EXPECT_EQ(got, want);
}

// ---- copies ----

TEST(KadelWrkTree, DeepCopyIsIndependentAndKeepsNumbers) {
  Work w;
  w.Beat(1, 3, 4);
  for (int i = 0; i < 9; ++i) w.Note(480 * i, static_cast<BYTE>(60 + i), 100, 400);
  const BYTE sysex[3] = {0x7E, 0x7F, 0xF7};
  auto* sx = new CKadelWrkEvnt(w.blk, w.nextNo++);
  sx->SetStatus(0xF0);
  sx->SetSys(sysex, 3);
  w.blk->Sort(sx, 1);
  const auto before = w.Dump();

  auto* copy = new CKadelWrk;
  *copy = w.wrk;
  // The copy must point at its own measure block. If it kept the source's pointer, its measure
  // lookups would read freed memory once the source is cleared below.
  EXPECT_EQ(copy->GetMeasBlk(), copy->GetTrkAt(0)->GetBlkAt(0));
  CStringList lines;
  copy->GetStrList(lines, 0x7FFFFFFF, 0);
  std::vector<std::string> copied;
  for (POSITION p = lines.GetHeadPosition(); p;) copied.push_back(lines.GetNext(p).str());
  EXPECT_EQ(copied, before);
  for (DWORD no = 0; no < 10; ++no) {
    // Numbers survive the copy, but each one must lead to a new event whose root is the copy, not
    // to the source's event.
    CKadelWrkEvnt* mine = w.wrk.GetEvntOf(no, 1);
    CKadelWrkEvnt* theirs = copy->GetEvntOf(no, 1);
    ASSERT_NE(theirs, nullptr) << no;
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(theirs->GetTime(), mine->GetTime());
    EXPECT_EQ(theirs->GetRoot(), copy);
  }
  // Changing or dropping the source leaves the copy as it was.
  w.wrk.GetEvntOf(3, 1)->SetPost2(1);
  w.wrk.Clear();
  lines.RemoveAll();
  copy->GetStrList(lines, 0x7FFFFFFF, 0);
  copied.clear();
  for (POSITION p = lines.GetHeadPosition(); p;) copied.push_back(lines.GetNext(p).str());
  EXPECT_EQ(copied, before);
  delete copy;
}

// ---- measure arithmetic ----

TEST(KadelWrkMeasures, TicksAndPositions) {
  // Worked example for 3/4 from measure 2: position 3/2/10 is 1920 for the first measure, 1440 for
  // the second, 480 for one beat and 10 ticks, 3850 in all. Without any beat event the grid is
  // plain 4/4, and the same position is 3840 + 480 + 10 = 4330.
  struct Case {
    bool beat34AtMeasure2;
    DWORD m, b, t;
    int64_t time;
  } cases[] = {
      {false, 3, 2, 10, 4330}, {true, 3, 2, 10, 3850}, {false, 2, 1, 10, 1930}, {true, 2, 1, 10, 1930},
      {true, 3, 1, 10, 3370},  {false, 2, 4, 10, 3370}, {false, 1, 1, 0, 0},    {true, 1, 4, 479, 1919},
      {true, 4, 3, 0, 5760},
  };
  for (const auto& c : cases) {
    Work w;
    if (c.beat34AtMeasure2) {
      w.Beat(1, 4, 4);
      w.Beat(2, 3, 4);
    }
    int64_t time = -1;
    ASSERT_EQ(w.wrk.GetEvntTime(c.m, c.b, c.t, &time), 0);
    EXPECT_EQ(time, c.time) << c.m << "/" << c.b << "/" << c.t << " beat " << c.beat34AtMeasure2;
    DWORD m, b, t;
    ASSERT_EQ(w.wrk.GetEvntMeas(c.time, &m, &b, &t), 0);
    // Measure, beat and tick are packed into one number so that a single compare covers all three.
    // Ticks stay below 1000 and beats below 100, so the parts cannot run into each other.
    EXPECT_EQ(m * 100000 + b * 1000 + t, c.m * 100000 + c.b * 1000 + c.t) << c.time;
  }
  // A work without a measure block cannot place a position, so the call fails.
  CKadelWrk none;
  int64_t t;
  EXPECT_EQ(none.GetEvntTime(1, 1, 0, &t), 1);
}

TEST(KadelWrkMeasures, ZeroNumeratorNeverDivides) {
  Work w;
  w.Beat(1, 0, 4);  // a damaged 0/4 beat is passed over
  DWORD m = 0, b = 0, t = 0;
  EXPECT_EQ(w.wrk.GetEvntMeas(1930, &m, &b, &t), 0);
  // Time 1930 on the plain 4/4 grid is 2/1/10, packed here as 2000 + 100 + 10.
  EXPECT_EQ(m * 1000 + b * 100 + t, 2110u);
}

// The measure table a reader holds must answer every time as the walk over the measure block
// does, whatever the block holds and in whatever order the times are asked.
struct BeatAt {
  int64_t time;
  // The position the beat event claims for itself. It need not fit its time: a beat at 3000 may
  // read 4/2/30 although the 3/4 beat at 2020, reading 2/1/100, puts that tick at 2/3/120. Lookups
  // count on from the claimed position.
  DWORD m, b, t;
  BYTE num, den;
  bool sorted;  // false: appended at the list's tail, out of time order
};

CKadelWrkEvnt* AddBeat(Work& w, const BeatAt& a) {
  auto* e = new CKadelWrkEvnt(w.meas, w.nextNo++);
  BYTE data[4];
  CKadelUtil::SetBeat(data, a.num, a.den, 480);
  e->SetStatus(0xFF);
  e->SetMeta(0x58, data, 4);
  // The time must be set before the event goes into the block, since Sort places it by time.
  e->SetTime(a.time, 0);
  if (a.sorted)
    w.meas->Sort(e, 1);
  else
    w.meas->GetEvntList()->AddTail(e);
  // The beat's position is kept as given (setting it works the time out anew: put back).
  e->SetMeas(a.m, a.b, a.t);
  e->SetTime(a.time, 0);
  return e;
}

// Each tick below 6000 is asked, which covers the meter changes near the start. After that a step
// of 37, which shares no factor with 480, keeps hitting different ticks within a beat. Negative
// times are included so that both ways of looking up also agree there.
std::vector<int64_t> SweepTimes() {
  std::vector<int64_t> times{-1, -480};
  for (int64_t t = 0; t < 6000; ++t) times.push_back(t);
  for (int64_t t = 6000; t < 16000; t += 37) times.push_back(t);
  // Far times, up to where a time's low 32 bits wrap.
  for (int64_t t : {int64_t{1000000007}, int64_t{2147483647}, int64_t{4294967295}, int64_t{4294967296} + 1234})
    times.push_back(t);
  return times;
}

// "time: measure/beat/tick" per time, "time: failed" where the lookup fails.
std::vector<std::string> Positions(const CKadelWrk& wrk, const std::vector<int64_t>& times) {
  std::vector<std::string> out;
  for (int64_t time : times) {
    DWORD m = 0, b = 0, t = 0;
    // A failed lookup is written as text too, so the table and the walk must also fail at the same
    // times.
    const int r = wrk.GetEvntMeas(time, &m, &b, &t);
    out.push_back(std::to_string(time) + ": " +
                  (r ? std::string("failed") : std::to_string(m) + "/" + std::to_string(b) + "/" + std::to_string(t)));
  }
  return out;
}

// Forward, backward and scattered: the table's kept position must never decide an answer.
std::vector<std::vector<int64_t>> Orders() {
  std::vector<int64_t> fwd = SweepTimes();
  std::vector<int64_t> back(fwd.rbegin(), fwd.rend());
  std::vector<int64_t> scattered;
  // The sweep has 6277 times. 7919 is a prime larger than that, so the stride visits each index
  // exactly once, in leaps: index 0, then 7919 - 6277 = 1642, then 3284.
  for (size_t i = 0; i < fwd.size(); ++i) scattered.push_back(fwd[(i * 7919) % fwd.size()]);
  return {fwd, back, scattered};
}

// The walk is read before the hold is taken, because a held work answers from its table and would
// be compared with itself. Releasing at the end of each round lets the next order start from the
// walk again.
void ExpectHeldAsWalk(CKadelWrk& wrk, const char* what) {
  for (const auto& times : Orders()) {
    const std::vector<std::string> walked = Positions(wrk, times);
    wrk.HoldMeasMap();
    EXPECT_EQ(Positions(wrk, times), walked) << what;
    wrk.ReleaseMeasMap();
  }
}

TEST(KadelWrkMeasures, HeldTableAnswersAsTheWalk) {
  // In the last case 1/128 lasts 15 ticks, so a 255/128 measure lasts 3825 and the 7/16 beat
  // belongs at 3840 + 3825 = 7665.
  struct Case {
    const char* what;
    std::vector<BeatAt> beats;
  } cases[] = {
      {"no beat: the plain grid", {}},
      {"one 4/4 at the start", {{0, 1, 1, 0, 4, 4, true}}},
      {"4/4, 3/4 at measure 2, 6/8 at measure 4",
       {{0, 1, 1, 0, 4, 4, true}, {1920, 2, 1, 0, 3, 4, true}, {5280, 4, 1, 0, 6, 8, true}}},
      {"a beat off a measure start", {{0, 1, 1, 0, 4, 4, true}, {2400, 2, 2, 0, 5, 8, true}}},
      {"beats at ticks inside beat slots",
       {{0, 1, 1, 0, 4, 4, true}, {2020, 2, 1, 100, 3, 4, true}, {3000, 4, 2, 30, 2, 4, true}}},
      {"first beat later than time 0", {{3840, 3, 1, 0, 2, 4, true}}},
      {"a damaged 0/4 beat between",
       {{0, 1, 1, 0, 3, 4, true}, {1440, 2, 1, 0, 0, 4, true}, {2880, 3, 1, 0, 7, 8, true}}},
      {"two beats at one time: the later in the list counts",
       {{1920, 2, 1, 0, 3, 4, true}, {1920, 2, 1, 0, 5, 4, false}}},
      {"beats out of time order in the list",
       {{0, 1, 1, 0, 4, 4, true}, {5760, 4, 1, 0, 3, 4, true}, {1920, 2, 1, 0, 2, 4, false}}},
      {"an earlier beat appended after later ones hides them",
       {{1920, 2, 1, 0, 3, 4, true}, {3360, 3, 1, 0, 6, 8, true}, {960, 1, 3, 0, 2, 4, false}}},
      {"the longest and shortest beats: 1/1, 255/128, 7/16",
       {{0, 1, 1, 0, 1, 1, true}, {3840, 3, 1, 0, 255, 128, true}, {7665, 4, 1, 0, 7, 16, true}}},
  };
  for (const auto& c : cases) {
    Work w;
    w.Tempo(0, 500000);  // other metas of the block are passed over
    for (const auto& b : c.beats) AddBeat(w, b);
    // Together with the tempo at 0 this puts metas of another type both before and among the
    // beats, so reading the block must test the meta type and not just the 0xFF status.
    w.Tempo(2000, 400000);
    ExpectHeldAsWalk(w.wrk, c.what);
  }
}

TEST(KadelWrkMeasures, HeldTableFollowsMeasureBlockEdits) {
  Work w;
  CKadelWrkEvnt* first = AddBeat(w, {0, 1, 1, 0, 4, 4, true});
  AddBeat(w, {1920, 2, 1, 0, 3, 4, true});
  const std::vector<int64_t> times = SweepTimes();
  // Runs an edit in the middle of a hold and returns what the held work answers afterwards. The
  // caller then compares it with the walk, which is possible only once the hold has been released
  // here.
  const auto heldAfter = [&](auto edit) {
    w.wrk.HoldMeasMap();
    // Asking before the edit matters: it gives the work a table built from the old beats, which
    // the drop below must then get rid of.
    Positions(w.wrk, times);  // the table is made
    edit();
    // The edits change events directly, so whoever makes them during a hold drops the table
    // afterwards.
    w.wrk.DropMeasMap();
    const std::vector<std::string> held = Positions(w.wrk, times);
    w.wrk.ReleaseMeasMap();
    return held;
  };
  // A beat added, a beat's meter changed, a beat taken out: each dropped table is made anew.
  std::vector<std::string> held = heldAfter([&] { AddBeat(w, {3360, 3, 1, 0, 7, 8, true}); });
  EXPECT_EQ(held, Positions(w.wrk, times)) << "beat added";
  held = heldAfter([&] {
    BYTE data[4];
    CKadelUtil::SetBeat(data, 2, 4, 480);
    first->SetMeta(0x58, data, 4);
  });
  EXPECT_EQ(held, Positions(w.wrk, times)) << "meter changed";
  held = heldAfter([&] {
    CKadelEvntList* list = w.meas->GetEvntList();
    // RemoveTail only takes the event out of the list, so it has to be deleted here. The tail is
    // the 7/8 beat at 3360 that the first edit added.
    delete list->RemoveTail();
  });
  EXPECT_EQ(held, Positions(w.wrk, times)) << "beat removed";

  // Another measure block, or none, while held: the answers are the new block's at once.
  Work other;
  AddBeat(other, {0, 1, 1, 0, 5, 4, true});
  const std::vector<std::string> otherWalk = Positions(other.wrk, times);
  w.wrk.HoldMeasMap();
  Positions(w.wrk, times);
  // Changing the block needs no DropMeasMap: the table made from the former block must not answer
  // for the new one.
  w.wrk.SetMeasBlk(other.meas);
  EXPECT_EQ(Positions(w.wrk, times), otherWalk);
  w.wrk.SetMeasBlk(nullptr);
  DWORD m = 0;
  // Beat and tick may be null when the caller wants only the measure. Without a measure block the
  // lookup fails even while held.
  EXPECT_EQ(w.wrk.GetEvntMeas(0, &m, nullptr, nullptr), 1);
  // The work gets its own block back before the test ends. The other work is destroyed first,
  // being declared later, and would leave this one pointing at a dead block.
  w.wrk.SetMeasBlk(w.meas);
  w.wrk.ReleaseMeasMap();
}

// A hold on the measure table gives what a walk of the measure block gives, for every kind of block:
// none, changing meters, a damaged 0/4 beat, and a beat event that sits off its beat's start,
// which carries ticks into beats and beats into measures. Times beyond 32 bits included.
TEST(KadelWrkMeasures, BeatsReadOnceGiveWhatTheMeasureBlockGives) {
  struct Setup {
    const char* name;
    void (*build)(Work&);
  } setups[] = {
      {"no beats", [](Work&) {}},
      {"4/4 then 3/4", [](Work& w) { w.Beat(1, 4, 4), w.Beat(2, 3, 4); }},
      {"6/8, 5/4, 7/16", [](Work& w) { w.Beat(1, 6, 8), w.Beat(3, 5, 4), w.Beat(5, 7, 16); }},
      {"0/4 then 3/4", [](Work& w) { w.Beat(1, 0, 4), w.Beat(2, 3, 4); }},
      {"off the beat", [](Work& w) {
         w.Beat(1, 4, 4);
         // StoreMeas changes the position the event reads but leaves its time at 3840, which is
         // how the event comes to lie off its beat's start.
         w.Beat(3, 3, 4)->StoreMeas(2, 3, 300);
       }},
  };
  for (const auto& s : setups) {
    SCOPED_TRACE(s.name);
    Work w;
    s.build(w);
    std::vector<int64_t> times;
    for (int64_t t = 0; t < 30000; t += 97) times.push_back(t);
    for (int64_t t : {int64_t{4294967295}, int64_t{4294967296} + 1930, int64_t{5000000000}}) times.push_back(t);
    // The walk first: while a hold lives the work answers from its table.
    std::vector<std::vector<DWORD>> walk;
    for (int64_t t : times) {
      DWORD m = 0, b = 0, k = 0;
      ASSERT_EQ(w.wrk.GetEvntMeas(t, &m, &b, &k), 0);
      walk.push_back({m, b, k});
    }
    // The hold lasts for the life of this object, so it ends with each pass of the loop and the
    // next setup begins unheld.
    const CKadelMeasHold beats(&w.wrk);
    for (size_t i = 0; i < times.size(); ++i) {
      // The outputs start at 9 so that a value the lookup forgets to write shows up as a mismatch.
      DWORD m2 = 9, b2 = 9, k2 = 9;
      ASSERT_EQ(beats.GetEvntMeas(times[i], &m2, &b2, &k2), 0);
      ASSERT_EQ(std::vector<DWORD>({m2, b2, k2}), walk[i]) << times[i];
    }
  }
  // Off the beat, worked by hand: the 3/4 event lies at 3840 and reads 2/3/300.
  Work w;
  setups[4].build(w);
  const CKadelMeasHold beats(&w.wrk);
  struct Want {
    // Time 4040 is 200 ticks after the event. Its tick 300 becomes 500, which carries into beat 4
    // with 20 left; a 3/4 measure has no beat 4, so the result is 3/1/20. One measure of 1440
    // later gives 4/1/20, and 179 ticks after the event is the last tick before the carry.
    int64_t time;
    DWORD m, b, t;
  } wants[] = {{3840, 2, 3, 300}, {4040, 3, 1, 20}, {3840 + 1440 + 200, 4, 1, 20}, {3840 + 179, 2, 3, 479}};
  for (const auto& c : wants) {
    DWORD m = 0, b = 0, t = 0;
    ASSERT_EQ(beats.GetEvntMeas(c.time, &m, &b, &t), 0);
    EXPECT_EQ(std::vector<DWORD>({m, b, t}), std::vector<DWORD>({c.m, c.b, c.t})) << c.time;
  }
  CKadelWrk none;
  DWORD m;
  // A hold on a work without a measure block, or on no work at all, may still be made and asked;
  // its lookups fail.
  EXPECT_EQ(CKadelMeasHold(&none).GetEvntMeas(0, &m, nullptr, nullptr), 1);
  EXPECT_EQ(CKadelMeasHold(nullptr).GetEvntMeas(0, &m, nullptr, nullptr), 1);
}

// ---- conductor lists ----

TEST(KadelWrkCond, LookupsAndDefaults) {
  Work w;
  CKadelWrkCond* cond = w.blk->GetCond();
  ASSERT_NE(cond, nullptr);
  auto tempo = [&](int64_t time, DWORD us) {
    // The event lives only until the lambda returns, which works because the conductor list stores
    // a copy of it.
    CKadelWrkEvnt e(w.blk, 0);
    BYTE d[3];
    CKadelUtil::SetTempo(d, us);
    e.SetStatus(0xFF);
    e.SetMeta(0x51, d, 3);
    e.SetTime(time, 0);
    return w.blk->SetCondPos(&e);
  };
  EXPECT_EQ(tempo(0, 500000), 0);
  EXPECT_EQ(tempo(1920, 1000000), 0);
  EXPECT_EQ(tempo(1920, 250000), 0);  // same time: the values are replaced
  EXPECT_EQ(cond->GetList(CKadelWrkCond::kTempo)->GetCount(), 2);
  CKadelWrkEvnt* found = nullptr;
  // The lookup gives the last entry at or before the time: 1919 still finds the one at 0, while
  // 1920 finds its own. Before the first entry there is nothing in force and it fails.
  EXPECT_EQ(cond->GetEvntTempo(1919, &found), 0);
  EXPECT_EQ(found->GetTime(), 0);
  EXPECT_EQ(cond->GetEvntTempo(1920, &found), 0);
  EXPECT_EQ(found->GetTime(), 1920);
  EXPECT_EQ(cond->GetEvntTempo(-1, &found), 1);

  _WRK_EVNT tempoKind;
  tempoKind.status = 0xFF;
  tempoKind.metaType = 0x51;
  LONG first = 0, second = 0;
  EXPECT_EQ(w.blk->GetCondPos(tempoKind, 2000, &first, &second, nullptr), 0);
  // The stored tempo at 1920 is 250000 microseconds to the quarter, or 240 a minute, yet the
  // answer is 120 until a beat is set as well. Tempo lookups therefore depend on the beat list.
  EXPECT_EQ(first, 120);  // no beat in force: the default
  CKadelWrkEvnt beat(w.blk, 0);
  BYTE bd[4];
  CKadelUtil::SetBeat(bd, 4, 4, 480);
  beat.SetStatus(0xFF);
  beat.SetMeta(0x58, bd, 4);
  w.blk->SetCondPos(&beat);
  EXPECT_EQ(w.blk->GetCondPos(tempoKind, 2000, &first, &second, nullptr), 0);
  // 60000000 / 250000 = 240.
  EXPECT_EQ(first, 240);

  struct Default {
    BYTE status, meta, post1;
    LONG first, second;
    int result;
  } defaults[] = {
      {0xFF, 0x59, 0, 0, 0, 0}, {0x20, 0, 0, 2, 0, 0}, {0xB0, 0, 11, 127, 0, 0}, {0x90, 0, 0, 0, 0, 1},
      {0x30, 0, 0, 0, 0, 0},    {0xC0, 0, 0, -7, -7, 1},
  };
  for (const auto& d : defaults) {
    _WRK_EVNT k;
    k.status = d.status;
    k.metaType = d.meta;
    k.post1 = d.post1;
    // Starting from -7 separates a default that was written from an output left alone. Status 0x90
    // fails but still writes zeros, whereas 0xC0 fails and writes nothing.
    LONG f = -7, s = -7, t = -7;
    EXPECT_EQ(w.blk->GetCondPos(k, 0, &f, &s, &t), d.result) << int(d.status);
    EXPECT_EQ(f, d.first) << int(d.status);
    EXPECT_EQ(s, d.second) << int(d.status);
  }

  CKadelWrkEvnt n1(w.blk, 0), n2(w.blk, 1);
  n1.SetStatus(0x90);
  n1.SetPost2(70);
  n1.SetTime(480, 0);
  n2.SetStatus(0x90);
  n2.SetPost2(90);
  n2.SetTime(960, 0);
  w.blk->SetCondPos(&n1);
  w.blk->SetCondPos(&n2);
  _WRK_EVNT noteKind;
  noteKind.status = 0x90;
  // Next means strictly later: from 480 it finds 960, and only from 479 does it find 480. The
  // second output carries the time of the entry found.
  EXPECT_EQ(w.blk->GetNextCondPos(noteKind, 480, &first, &second), 0);
  EXPECT_EQ(second, 960);
  EXPECT_EQ(w.blk->GetNextCondPos(noteKind, 479, &first, &second), 0);
  EXPECT_EQ(second, 480);
  EXPECT_EQ(w.blk->GetNextCondPos(noteKind, 960, &first, &second), 1);
  EXPECT_EQ(w.blk->DelCondPos(noteKind, 0, 500), 0);
  EXPECT_EQ(cond->GetList(CKadelWrkCond::kNote)->GetCount(), 1);
  // The copies are not the events: dropping them leaves the originals' numbers registered.
  CKadelWrkEvnt* kept = w.Note(0, 60, 10, 10);
  w.blk->SetCondPos(kept);
  cond->Clear();
  EXPECT_EQ(w.wrk.GetEvntOf(kept->GetEvntNo(), 1), kept);
}

// Each kind's own next, previous, set and delete reach its list and no other.
TEST(KadelWrkCond, EveryKindHasItsNamedLookupsSettersAndDeleters) {
  Work w;
  CKadelWrkCond* cond = w.blk->GetCond();
  ASSERT_NE(cond, nullptr);
  using Next = int (CKadelWrkCond::*)(int64_t, CKadelWrkEvnt**);
  using Set = int (CKadelWrkCond::*)(const CKadelWrkEvnt*);
  using Del = int (CKadelWrkCond::*)(int64_t, int64_t);
  const struct {
    CKadelWrkCond::Kind kind;
    Next next, prev;
    Set set;
    Del del;
  } kinds[] = {
      {CKadelWrkCond::kBeat, &CKadelWrkCond::GetNextEvntBeat, &CKadelWrkCond::GetPrevEvntBeat,
       &CKadelWrkCond::SetEvntBeat, &CKadelWrkCond::DelEvntBeat},
      {CKadelWrkCond::kMeter, &CKadelWrkCond::GetNextEvntMeter, &CKadelWrkCond::GetPrevEvntMeter,
       &CKadelWrkCond::SetEvntMeter, &CKadelWrkCond::DelEvntMeter},
      {CKadelWrkCond::kTempo, &CKadelWrkCond::GetNextEvntTempo, &CKadelWrkCond::GetPrevEvntTempo,
       &CKadelWrkCond::SetEvntTempo, &CKadelWrkCond::DelEvntTempo},
      {CKadelWrkCond::kPbRange, &CKadelWrkCond::GetNextEvntPbRange, &CKadelWrkCond::GetPrevEvntPbRange,
       &CKadelWrkCond::SetEvntPbRange, &CKadelWrkCond::DelEvntPbRange},
      {CKadelWrkCond::kExpr, &CKadelWrkCond::GetNextEvntExpr, &CKadelWrkCond::GetPrevEvntExpr,
       &CKadelWrkCond::SetEvntExpr, &CKadelWrkCond::DelEvntExpr},
      {CKadelWrkCond::kNote, &CKadelWrkCond::GetNextEvntNote, &CKadelWrkCond::GetPrevEvntNote,
       &CKadelWrkCond::SetEvntNote, &CKadelWrkCond::DelEvntNote},
      {CKadelWrkCond::kVoice, &CKadelWrkCond::GetNextEvntVoice, &CKadelWrkCond::GetPrevEvntVoice,
       &CKadelWrkCond::SetEvntVoice, &CKadelWrkCond::DelEvntVoice},
  };
  for (const auto& k : kinds) {
    cond->Clear();
    for (int64_t t : {480, 960, 1440}) {
      // The event gets no status or meta type, so only the setter that is called can decide which
      // list takes it.
      CKadelWrkEvnt e(w.blk, 0);
      e.SetTime(t, 0);
      ASSERT_EQ((cond->*k.set)(&e), 0) << k.kind;
    }
    for (int other = 0; other < CKadelWrkCond::kKinds; ++other)
      EXPECT_EQ(cond->GetList(static_cast<CKadelWrkCond::Kind>(other))->GetCount(), other == k.kind ? 3 : 0) << k.kind;
    CKadelWrkEvnt* found = nullptr;
    ASSERT_EQ((cond->*k.next)(960, &found), 0) << k.kind;
    EXPECT_EQ(found->GetTime(), 1440);
    ASSERT_EQ((cond->*k.prev)(960, &found), 0) << k.kind;
    EXPECT_EQ(found->GetTime(), 480);
    EXPECT_EQ((cond->*k.next)(1440, &found), 1) << k.kind;
    EXPECT_EQ((cond->*k.prev)(480, &found), 1) << k.kind;
    // The end of the range is included: 480 and 960 both go, and only 1440 is left.
    EXPECT_EQ((cond->*k.del)(0, 960), 0) << k.kind;
    EXPECT_EQ(cond->GetList(k.kind)->GetCount(), 1) << k.kind;
  }
  cond->Clear();
}

// ---- event numbers ----

TEST(KadelWrkNumbers, ArrayGrowthConflictsAndFreeNumbers) {
  Work w;
  CKadelEvntPosTable* array = w.wrk.GetEvntPosArray();
  EXPECT_EQ(array->GetSize(), 2);
  auto* e5 = new CKadelWrkEvnt(w.blk, 5);
  EXPECT_NE(w.blk->AddTail(e5, 1), nullptr);
  // Number 5 grows the array from 2 to 6, just enough to hold it. Number 6 then grows it to 8,
  // which leaves a slot to spare, so the size tells nothing about how many events there are.
  EXPECT_EQ(array->GetSize(), 6);
  auto* e6 = new CKadelWrkEvnt(w.blk, 6);
  w.blk->AddTail(e6, 1);
  EXPECT_EQ(array->GetSize(), 8);
  auto* twin = new CKadelWrkEvnt(w.blk, 5);
  // The 0 adds the event to the block without registering it, so two events with number 5 can
  // stand in one block. Registering the second then fails while numbers may not be changed.
  w.blk->AddTail(twin, 0);
  EXPECT_EQ(w.wrk.SetEvntPos(twin), 1);
  // From here on a conflict gives the newcomer another number instead of failing. 5 and 6 are
  // taken, so it becomes 7, although lower numbers are free: the search goes upward from the
  // wanted one.
  w.wrk.ChangeEvntNo(1);
  EXPECT_EQ(w.wrk.SetEvntPos(twin), 0);
  EXPECT_EQ(twin->GetEvntNo(), 7u);
  EXPECT_EQ(w.wrk.GetEvntOf(7, 1), twin);
  auto* e3 = new CKadelWrkEvnt(w.blk, 3);
  w.blk->AddTail(e3, 1);
  // This only takes the number out of the table; the event itself stays in its block.
  EXPECT_EQ(w.wrk.DeleteEvntPos(e3), 0);
  CKadelWrkEvnt* got = nullptr;
  EXPECT_EQ(w.wrk.GetEvntPos(3, &got), 1);
  EXPECT_EQ(w.wrk.GetFreeEvntNo(3), 3u);
  EXPECT_EQ(w.wrk.GetFreeEvntNo(5), 8u);
}

// The table against a plain map by number: entries set, replaced and dropped close to what
// it holds, far beyond it and in between (so that far entries move into the array as the
// table fills), and sizes cut back; every answer compared after every step.
TEST(KadelWrkNumbers, ThePositionTableAnswersLikeAMapByNumber) {
  // Just the addresses are used, and several numbers may share one entry, so the table must go by
  // number and not by pointer. The entries are on the stack, so the table must not free them.
  CKadelPos entries[4];
  CKadelEvntPosTable table;
  std::map<int, CKadelPos*> model;
  int size = 0;
  // A fixed seed makes each run draw the same steps, so a failure can be repeated from the step in
  // its message. The low bits of such a generator repeat quickly, which is why draw drops eight of
  // them.
  uint32_t next = 7;
  auto draw = [&next](uint32_t n) {
    next = next * 1103515245u + 12345u;
    return (next >> 8) % n;
  };
  auto check = [&](int step) {
    ASSERT_EQ(table.GetSize(), size) << step;
    ASSERT_EQ(table.GetCount(), static_cast<int>(model.size())) << step;
    std::vector<int> up, down, want;
    // Next gives the lowest number in use at or above its argument and Prev the highest at or
    // below it, each -1 when there is none. Walking up and down must both give the map's numbers,
    // without gaps or repeats.
    for (int no = table.Next(0); no >= 0; no = table.Next(no + 1)) up.push_back(no);
    for (int no = table.Prev(size - 1); no >= 0; no = table.Prev(no - 1)) down.insert(down.begin(), no);
    for (const auto& [no, entry] : model) {
      want.push_back(no);
      ASSERT_EQ(table.GetAt(no), entry) << step << " " << no;
    }
    ASSERT_EQ(up, want) << step;
    ASSERT_EQ(down, want) << step;
    for (int probe : {-1, 0, 1, 1023, 1024, 5000, size / 2, size - 1, size, 0x7FFFFFF0}) {
      auto after = model.lower_bound(probe);
      auto upTo = model.upper_bound(probe);
      ASSERT_EQ(table.Next(probe), after == model.end() ? -1 : after->first) << step << " " << probe;
      ASSERT_EQ(table.Prev(probe), upTo == model.begin() || probe < 0 ? -1 : std::prev(upTo)->first)
          << step << " " << probe;
      if (!model.count(probe)) {
        ASSERT_EQ(table.GetAt(probe), nullptr) << step << " " << probe;
      }
    }
  };
  for (int step = 0; step < 4000; ++step) {
    const uint32_t kind = draw(20);
    int no;
    // Half of the draws stay below 3000, three in ten reach up to 62999, and the rest lie near 16
    // million, so dense and sparse stretches live side by side.
    if (kind < 10) no = static_cast<int>(draw(3000));
    else if (kind < 16) no = static_cast<int>(3000 + draw(60000));
    else no = static_cast<int>(0xFFF000 + draw(0x1000));
    if (kind == 19 && step % 5 == 0) {
      // The new size lies between 0 and the present one, so this step cuts the table or leaves it
      // alone. Entries at or above the new size must be gone, as in the map.
      size = static_cast<int>(draw(static_cast<uint32_t>(size) + 1));
      table.SetSize(size);
      model.erase(model.lower_bound(size), model.end());
    } else if (draw(4) == 0) {
      // Clearing an entry leaves the size as it is, so the size can lie well above the highest
      // number in use.
      if (no < size) table.SetAt(no, nullptr);
      model.erase(no);
    } else {
      CKadelPos* entry = &entries[draw(4)];
      table.SetAt(no, entry);
      model[no] = entry;
      size = std::max(size, no + 1);
    }
    // A full check walks the whole content, so it runs now and then, and after each of the last
    // steps, when the table has been through the most changes.
    if (step % 97 == 0 || step > 3900) check(step);
  }
  check(-1);
  table.RemoveAll();
  model.clear();
  size = 0;
  check(-2);
}

// Numbers far beyond any table are refused and leave the table as it was; the largest
// number kept still registers.
TEST(KadelWrkNumbers, NumbersPastTheTablesReachAreRefused) {
  Work w;
  CKadelEvntPosTable* table = w.wrk.GetEvntPosArray();
  const int size = table->GetSize(), count = table->GetCount();
  for (DWORD no : {0x80000000u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
    auto* e = new CKadelWrkEvnt(w.blk, no);
    EXPECT_EQ(w.wrk.SetEvntPos(e), 1) << no;
    EXPECT_EQ(table->GetSize(), size) << no;
    EXPECT_EQ(table->GetCount(), count) << no;
    // A refused event was not added to any list, so the test has to free it.
    delete e;
  }
  auto* last = new CKadelWrkEvnt(w.blk, 0x7FFFFFF0u);
  w.blk->AddTail(last, 1);
  EXPECT_EQ(w.wrk.GetEvntOf(0x7FFFFFF0u, 1), last);
  EXPECT_EQ(table->GetCount(), count + 1);
}

TEST(KadelWrkNumbers, DestroyedEventsAreSkipped) {
  Work w;
  CKadelWrkEvnt* a = w.Note(0, 60, 100, 100);
  CKadelWrkEvnt* b = w.Note(480, 62, 100, 100);
  w.Note(960, 64, 100, 100);
  EXPECT_EQ(CKadelWrkUtil::DelEvnt(b), 0);
  EXPECT_EQ(w.wrk.GetEvntOf(1, 0), nullptr);
  EXPECT_EQ(w.wrk.GetNextEvntInEvntPosArray(a->GetEvntNo(), 1)->GetPost1(), 64);
  CKadelWrkEvnt free;
  // An event that belongs to no block is refused and not deleted, which matters here because this
  // one is on the stack.
  EXPECT_EQ(CKadelWrkUtil::DelEvnt(&free), 1);
}

TEST(KadelWrkNumbers, RenumberFollowsTime) {
  Work w;
  w.Note(0, 60, 100, 100);
  w.Note(960, 64, 100, 100);
  CKadelWrkEvnt* mid = w.Note(480, 62, 100, 100);
  EXPECT_EQ(mid->GetEvntNo(), 2u);
  ASSERT_EQ(w.wrk.Renumber(), 0);
  // After renumbering, the numbers run with time, so the note at 480, made last as number 2,
  // becomes number 1. Keys 60, 62, 64 then equal 60 + 2 * number.
  for (DWORD no = 0; no < 3; ++no) EXPECT_EQ(w.wrk.GetEvntOf(no, 1)->GetPost1(), 60 + 2 * no);
  {
    // At one time, across blocks: other events first, then the notes from the lowest key up.
    Work same;
    CKadelWrkBlk* second = same.trk->NewBlk();
    same.Note(480, 67, 100, 100);
    same.Note(480, 59, 100, 100, second);
    same.Cc(480, 7, 100, second);
    same.Note(480, 62, 100, 100);
    same.Note(0, 72, 100, 100, second);
    ASSERT_EQ(same.wrk.Renumber(), 0);
    std::vector<int> order;
    for (DWORD no = 0; no < 5; ++no) {
      const CKadelWrkEvnt* e = same.wrk.GetEvntOf(no, 1);
      ASSERT_NE(e, nullptr) << no;
      // Events that are no notes are recorded as -1, so the controller's place in the order shows.
      order.push_back((e->GetStatus() & 0xF0) == 0x90 ? e->GetPost1() : -1);
    }
    EXPECT_EQ(order, (std::vector<int>{72, -1, 59, 62, 67}));
  }
  CKadelWrk noTracks;
  EXPECT_EQ(noTracks.Renumber(), 1);
  // A track without blocks stops the collection and leaves the numbers as they were.
  CKadelWrk broken;
  broken.NewTrk(0);
  CKadelWrkBlk* b = broken.NewTrk(0)->NewBlk();
  auto* e = new CKadelWrkEvnt(b, 9);
  b->AddTail(e, 1);
  EXPECT_EQ(broken.Renumber(), 1);
  EXPECT_EQ(broken.GetEvntOf(9, 1), e);
}

// Notes lie at 0 and 480 in measure 1, 1920 and 2400 in measure 2, and 3840 in measure 3, with a
// controller at 2000. The flag passed as 1 keeps a search to notes; with 0 the controller is found
// too.
TEST(KadelWrkNumbers, Searches) {
  Work w;
  w.Beat(1, 4, 4);
  const int64_t starts[] = {0, 480, 1920, 2400, 3840};
  for (int64_t s : starts) w.Note(s, 60, 100, 400);
  w.Cc(2000, 7, 100);
  w.wrk.Renumber();
  CKadelEvntList list;
  EXPECT_EQ(w.wrk.GetSameMeasEvntInEvntPosArray(2, 1, &list), 0);
  EXPECT_EQ(Times(&list), (std::vector<int64_t>{1920, 2400}));
  // The list only borrows the events: emptying it frees none of them, and later searches find them
  // again. It is emptied between calls so that each compare sees the results of one search alone.
  list.RemoveAll();
  EXPECT_EQ(w.wrk.GetAreaEvntInEvntPosArray(400, 2000, 0, &list), 0);
  EXPECT_EQ(Times(&list), (std::vector<int64_t>{480, 1920, 2000}));
  EXPECT_EQ(w.wrk.GetAreaEvntInEvntPosArray(10, 5, 0, &list), 1);
  list.RemoveAll();
  EXPECT_EQ(w.wrk.GetFirstEvntInEvntPosArray(2, 1, &list), 0);
  EXPECT_EQ(Times(&list), (std::vector<int64_t>{0, 480}));
  list.RemoveAll();
  // Only five notes exist, so asking for nine returns 1, but the list still receives those five,
  // latest first.
  EXPECT_EQ(w.wrk.GetLastEvntInEvntPosArray(9, 1, &list), 1);
  EXPECT_EQ(Times(&list), (std::vector<int64_t>{3840, 2400, 1920, 480, 0}));
  EXPECT_EQ(w.wrk.GetFirstMeasEvntInEvntPosArray(2100, 1)->GetTime(), 1920);
  EXPECT_EQ(w.wrk.GetLastMeasEvntInEvntPosArray(2100, 1)->GetTime(), 2400);
  EXPECT_EQ(w.wrk.GetFirstMeasEvntInEvntPosArray(2100, 0, 1)->GetTime(), 1920);
  EXPECT_EQ(w.wrk.GetLastMeasEvntInEvntPosArray(2100, 0, 0)->GetTime(), 2400);
  {
    // The event forms go by the event's own measure position, also in work data that has no
    // measure block to turn a time into one.
    CKadelWrk bare;
    CKadelWrkBlk* b = bare.NewTrk(0)->NewBlk();
    // On a plain 4/4 grid the times 0, 1000, 2000 and 3000 would lie in measures 1, 1, 2 and 2.
    // The stored measures differ on purpose, so a search that went by time would pick other
    // events.
    const DWORD measures[] = {1, 2, 2, 3};
    std::vector<CKadelWrkEvnt*> made;
    for (DWORD i = 0; i < 4; ++i) {
      auto* e = new CKadelWrkEvnt(b, i);
      e->SetStatus(0x90);
      e->SetTime(i * 1000, 0);
      e->SetMeas(measures[i], 1, 0);
      b->AddTail(e, 1);
      made.push_back(e);
    }
    ASSERT_EQ(bare.Renumber(), 0);
    EXPECT_EQ(bare.GetFirstMeasEvntInEvntPosArray(made[2], 1), made[1]);
    EXPECT_EQ(bare.GetLastMeasEvntInEvntPosArray(made[1], 0), made[2]);
  }
  // The n-th neighbour in number order, notes only or all.
  const DWORD first = w.wrk.GetFirstEvntInEvntPosArray(1)->GetEvntNo();
  EXPECT_EQ(w.wrk.GetNextEvntInEvntPosArray(first, 3, 1)->GetTime(), 2400);
  // Counting starts at 1 for the nearest neighbour, so 0 asks for none and gives null.
  EXPECT_EQ(w.wrk.GetNextEvntInEvntPosArray(first, 0, 1), nullptr);
  const DWORD last = w.wrk.GetLastEvntInEvntPosArray(1)->GetEvntNo();
  list.RemoveAll();
  EXPECT_EQ(w.wrk.GetPrevEvntInEvntPosArray(last, 2, 1, &list), 0);
  EXPECT_EQ(Times(&list), (std::vector<int64_t>{2400, 1920}));
  CKadelWrkEvnt* later = nullptr;
  // Here 1 means that a later event was found. The controller at 2000 is passed over because only
  // notes are wanted.
  EXPECT_EQ(w.wrk.GetNextTimeInEvntPosArray(1920, 1, &later), 1);
  EXPECT_EQ(later->GetTime(), 2400);
}

// The rest runs from the end of the previous note to the start of the asked one: a gate of 100
// leaves 960 - 100 = 860. A gate of 1000 reaches past the start and gives 0, not -40.
TEST(KadelWrkNumbers, RestsAndOverlaps) {
  struct Case {
    int64_t gate;
    int64_t rest;
  } cases[] = {{480, 480}, {1000, 0}, {960, 0}, {100, 860}};
  for (const auto& c : cases) {
    Work w;
    w.Note(0, 60, 100, c.gate);
    CKadelWrkEvnt* n = w.Note(960, 62, 100, 400);
    int64_t rest = -1;
    EXPECT_EQ(w.wrk.GetPrevRestInEvntPosArray(n->GetEvntNo(), &rest), 0);
    EXPECT_EQ(rest, c.rest) << c.gate;
  }
  Work w;
  CKadelWrkEvnt* a = w.Note(0, 60, 100, 600);
  CKadelWrkEvnt* b = w.Note(480, 62, 100, 600);
  // The first note ends at 600, 120 ticks into the second. The overlap must be larger than the
  // given margin, so 100 finds the note and 120 does not.
  EXPECT_EQ(w.wrk.GetPrevOverlapNote(b->GetEvntNo(), 100), a);
  EXPECT_EQ(w.wrk.GetPrevOverlapNote(b->GetEvntNo(), 120), nullptr);
  EXPECT_EQ(w.wrk.GetNextOverlapNote(a->GetEvntNo(), 100), b);
  EXPECT_EQ(w.wrk.GetNextOverlapNote(a->GetEvntNo(), 0), nullptr);
}

// ---- part assignment, merge, ports ----

TEST(KadelWrkAssign, PartsAndDrums) {
  // Normal tracks are numbered from 0 in list order and drums go to 10, even when two of them
  // share it. Number 10 is passed over for normal tracks only while a drum needs it: eleven normal
  // tracks beside a drum end at 11, whereas twelve without one use 10 as well.
  struct Case {
    int normal;
    std::vector<DWORD> drumNumbers;
    int result;
    std::vector<DWORD> numbers;  // normal tracks first, then drums
  } cases[] = {
      {3, {10}, 0, {0, 1, 2, 10}},
      {3, {10, 10}, 0, {0, 1, 2, 10, 10}},
      {3, {3}, 0, {0, 1, 2, 10}},
      {12, {}, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {11, {10}, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10}},
  };
  for (const auto& c : cases) {
    CKadelWrk wrk;
    std::vector<CKadelWrkTrk*> tracks;
    for (int i = 0; i < c.normal; ++i) {
      auto* t = new CKadelWrkTrk(&wrk, 0, 0, 0);
      // AddTail keeps the order of creation even though all these tracks start with number 0, so
      // the results can be compared one by one.
      wrk.AddTail(t);
      t->NewBlk();
      tracks.push_back(t);
    }
    for (DWORD no : c.drumNumbers) {
      auto* t = new CKadelWrkTrk(&wrk, no, 9, 0);
      wrk.AddTail(t);
      t->NewBlk()->SetPartMode(1);
      tracks.push_back(t);
    }
    EXPECT_EQ(wrk.AssignWrk(), c.result);
    std::vector<DWORD> got;
    for (auto* t : tracks) got.push_back(t->GetTrkNo());
    EXPECT_EQ(got, c.numbers) << c.normal;
  }
  CKadelWrk many;
  // There are 16 track numbers, so 17 tracks cannot all be assigned.
  for (int i = 0; i < 17; ++i) many.AddTail(new CKadelWrkTrk(&many, 0, 0, 0));
  EXPECT_EQ(many.AssignWrk(), 1);
  // A drum track needing 10 while 10 is taken by a drum gets the lowest free number.
  CKadelWrk wrk;
  int used[16] = {};
  used[10] = 1;
  used[0] = 1;
  DWORD no = 3;
  EXPECT_EQ(wrk.GetFreeDrumTrkNo(16, used, &no), 0);
  EXPECT_EQ(no, 1u);
}

TEST(KadelWrkAssign, MergeAndPorts) {
  CKadelWrk wrk;
  wrk.NewTrk(0)->NewBlk();  // conductor
  std::vector<CKadelWrkBlk*> blocks;
  for (int t = 0; t < 2; ++t) {
    CKadelWrkTrk* trk = wrk.NewTrk(0);
    for (int b = 0; b < 2; ++b) blocks.push_back(trk->NewBlk());
  }
  DWORD no = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    auto* n = new CKadelWrkEvnt(blocks[i], no++);
    n->SetStatus(0x90);
    n->SetTime(static_cast<int64_t>(i) * 100, 0);
    blocks[i]->AddTail(n, 1);
    auto* cc = new CKadelWrkEvnt(blocks[i], no++);
    cc->SetStatus(0xB0);
    blocks[i]->AddTail(cc, 1);
  }
  EXPECT_EQ(wrk.MergeBlk(), 0);
  // Merging brings the notes of all blocks into the first block of the first part: its own note
  // and controller plus three notes make 5. Controllers stay behind, which leaves 1 event in each
  // other block.
  EXPECT_EQ(blocks[0]->GetCount(), 5);
  for (size_t i = 1; i < blocks.size(); ++i) EXPECT_EQ(blocks[i]->GetCount(), 1);
  // Moved events must keep their numbers registered, or lookups by number would lose them.
  for (DWORD n = 0; n < no; ++n) EXPECT_NE(wrk.GetEvntOf(n, 1), nullptr) << n;

  CKadelPref pref;
  CKadelPrefSep* sep = pref.GetSep();
  sep->SetGen(2);
  sep->SetPort(0, 3);
  sep->SetCh(0, 4);
  sep->SetPort(1, 5);
  sep->SetCh(1, 6);
  wrk.NewTrk(0);
  // Track 0 is the conductor, so part 0's port goes to track 1 and part 1's to track 2. The
  // settings cover two parts; track 3 has none, gets the all-ones port, and makes the result 1.
  EXPECT_EQ(wrk.SetPortChNum(&pref), 1);
  EXPECT_EQ(wrk.GetTrkAt(1)->GetPort(), 3u);
  EXPECT_EQ(wrk.GetTrkAt(2)->GetCh(), 6u);
  EXPECT_EQ(wrk.GetTrkAt(3)->GetPort(), 0xFFFFFFFFu);
  EXPECT_EQ(wrk.UsedPortCh(5, 6), 1);
  EXPECT_EQ(wrk.UsedPortCh(0xFFFFFFFF, 0xFFFFFFFE), 1);
  // Port and channel have to match together; sharing only port 5 does not count as used.
  EXPECT_EQ(wrk.UsedPortCh(5, 7), 0);
}

TEST(KadelWrkFingering, LinesReachEventsByNumber) {
  Work w;
  CKadelWrkEvnt* n = w.Note(0, 60, 100, 100);
  // "w0:1/1/0, ﾎﾟｼﾞｼｮﾝ:3, 弦:2, 指:1, ﾌﾚｯﾄ:5, ﾁｮｰｷﾝｸﾞ:1"
  CStringList lines;
  // The labels are written as byte escapes so that they do not depend on the encoding this source
  // is saved in.
  lines.AddTail(CString("w0:1/1/0,\xCE\xDF\xBC\xDE\xBC\xAE\xDD:3,\x8C\xB7:2,\x8E\x77:1,\xCC\xDA\xAF\xC4:5,"
                        "\xC1\xAE\xB0\xB7\xDD\xB8\xDE:1"));
  // A second line for the same event must not wipe what the first one set: string 2 and finger 1
  // are still expected below.
  lines.AddTail(CString("w0:1/1/0,Pos:3"));
  EXPECT_EQ(w.wrk.SetFngrInfo(lines), 0);
  ASSERT_NE(n->GetFngrInfo(), nullptr);
  EXPECT_EQ(n->GetFngrInfo()->GetPos(), 3);
  EXPECT_EQ(n->GetFngrInfo()->GetGen(), 2);
  EXPECT_EQ(n->GetFngrInfo()->GetFng(), 1);
  EXPECT_EQ(n->GetFngrInfo()->GetCho(), 1);
  CStringList bad;
  // A line that does not start with w and an event number makes the call fail.
  bad.AddTail(CString("x0:1"));
  EXPECT_EQ(w.wrk.SetFngrInfo(bad), 1);
}

}  // namespace
