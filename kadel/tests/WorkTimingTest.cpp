/*
 * Runs the time-based queries and edits of CKadelWrkUtil on small works built in memory, mostly
 * from tables of input and expected result. Events go into a block's sorted list, while conditions
 * recorded with SetCondPos supply values such as the bend range. Times are in ticks, 480 to a
 * quarter note, and most calls return 0 for success and 1 for refusal. The tests that look at
 * error reports hang a local recorder on the utility class with SetExpEvnt; that pointer is shared
 * by all calls, so it must be set back to null before the recorder goes out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/expr/KadelExpEvnt.h"
#include "kadel/tests/WorkFixture.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"

using kadeltest::RecordingExp;
using kadeltest::Work;

namespace {

// Status and time are set before the record is fetched, so that Get, the packing of the bend value
// and Set carry them through unchanged. Sort then files the event by time.
CKadelWrkEvnt* Pb(Work& w, int64_t t, short v) {
  auto* e = new CKadelWrkEvnt(w.blk, w.nextNo++);
  e->SetStatus(0xE0);
  e->SetTime(t, 0);
  _WRK_EVNT r;
  e->Get(r);
  CKadelWrkUtil::SetPitchBend(r, v);
  e->Set(r);
  w.blk->Sort(e, 1);
  return e;
}

// ---- values in force ----

TEST(KadelWrkValues, InForce) {
  Work w;
  Pb(w, 0, 100);
  Pb(w, 480, 200);
  Pb(w, 960, 300);
  // At 700 the event at 480 still holds, as the next one comes at 960. In a block whose first bend
  // lies later, the centre value 0 applies.
  EXPECT_EQ(CKadelWrkUtil::GetPbLevel(w.blk->GetEvntList(), 700), 200);
  Work late;
  Pb(late, 960, 300);
  EXPECT_EQ(CKadelWrkUtil::GetPbLevel(late.blk->GetEvntList(), 700), 0);

  struct Shift {
    BYTE range;
    char semitones;
    LONG shift;
  } shifts[] = {{12, 1, 683}, {12, -1, -683}, {2, 2, 8191}, {2, -2, -8192}, {0, 1, 0}};
  for (const auto& s : shifts) {
    Work x;
    CKadelWrkEvnt rpn(x.blk, 0);
    rpn.SetStatus(0x20);
    rpn.SetPost3(s.range);
    x.blk->SetCondPos(&rpn);
    EXPECT_EQ(CKadelWrkUtil::GetPitchSft(x.blk, 0, s.semitones), s.shift) << int(s.range) << " " << int(s.semitones);
  }
  // Without a block the range is the default of 2 semitones.
  EXPECT_EQ(CKadelWrkUtil::GetPbRange(nullptr, 0), 2);

  w.Cc(0, 11, 90);
  w.Cc(480, 11, 100);
  EXPECT_EQ(CKadelWrkUtil::GetContCcLevel(w.blk->GetEvntList(), 600, 7), 100);  // the default of 7
  // The same 100 as above for another reason: this one comes from the event at 480.
  EXPECT_EQ(CKadelWrkUtil::GetContCcLevel(w.blk->GetEvntList(), 600, 11), 100);
  LONG value = 0;
  CKadelWrkEvnt* at = nullptr;
  // The event returned is the one at 480, but the value is the one in force before it, 90 from
  // time 0.
  EXPECT_EQ(CKadelWrkUtil::CheckSameTimeEvnt(w.blk->GetEvntList(), 480, 0xB0, 11, &value, &at), 1);
  EXPECT_EQ(value, 90);
  EXPECT_EQ(at->GetTime(), 480);
  EXPECT_EQ(CKadelWrkUtil::CheckSameTimeEvnt(w.blk->GetEvntList(), 700, 0xE0, 0, &value, &at), 0);

  CKadelWrkEvnt voice(w.blk, 0);
  voice.SetStatus(0x30);
  voice.SetPost1(1);
  voice.SetPost2(2);
  voice.SetPost3(3);
  w.blk->SetCondPos(&voice);
  BYTE msb = 0, lsb = 0, prog = 0;
  CKadelWrkUtil::GetVoice(w.blk, 10, &msb, &lsb, &prog);
  // The three parts are folded into one number, so 123 also proves that none of them were swapped.
  EXPECT_EQ(msb * 100 + lsb * 10 + prog, 123);
}

// ---- checks ----

TEST(KadelWrkValues, Checks) {
  struct Case {
    std::vector<std::pair<int64_t, int64_t>> notes;
    int flags;
  } cases[] = {{{{0, 600}, {500, 200}, {0, 1200}}, 7}, {{{0, 1200}}, 4}, {{{1000, 10}}, 0}};
  // The window is 480 to 960. A note that spans it sets 4, as the single note from 0 to 1200
  // shows. The notes 0 to 600 and 500 to 700 supply the other two bits of 7, and one that starts
  // at 1000 sets nothing.
  for (const auto& c : cases) {
    Work w;
    for (auto [start, gate] : c.notes) w.Note(start, 60, 1, gate);
    // Starts at a value no row expects, so a flag word left unwritten would show up.
    int flags = -1;
    EXPECT_EQ(CKadelWrkUtil::CheckNoteEvnt(w.blk, 480, 960, 1, flags), 0);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(CKadelWrkUtil::CheckNoteEvnt(&w.wrk, 480, 960, flags), 0);
    EXPECT_EQ(flags, c.flags);
  }
  Work w;
  CKadelWrkEvnt* a = w.Note(0, 60, 1, 1);
  CKadelWrkEvnt* b = w.Note(10, 60, 1, 1);
  CKadelWrkEvnt* other = w.Note(20, 62, 1, 1);
  CKadelWrkBlk* blk2 = w.trk->NewBlk();
  CKadelWrkEvnt* elsewhere = w.Note(30, 60, 1, 1, blk2);
  CKadelWrkEvnt* channel2 = w.Note(40, 60, 1, 1);
  channel2->SetStatus(0x91);
  CKadelWrkEvnt loose;
  loose.SetStatus(0x90);
  struct Lists {
    std::vector<CKadelWrkEvnt*> events;
    // In these four columns 0 means yes and 1 means no. An empty list answers no to everything,
    // and so does an event that belongs to no block.
    int sameBlk, sameNo, sameBlkOfFirst, allNotes;
  } lists[] = {
      {{a, b}, 0, 0, 0, 0},
      {{a, other}, 0, 1, 0, 0},
      {{a, elsewhere}, 1, 0, 1, 0},
      {{channel2, a}, 0, 1, 1, 1},
      {{a, &loose}, 1, 1, 1, 1},
      {{}, 1, 1, 1, 1},
  };
  for (const auto& l : lists) {
    // The list only points at the events; their owners are the blocks and the stack.
    CKadelEvntList list;
    for (auto* e : l.events) list.AddTail(e);
    EXPECT_EQ(CKadelWrkUtil::CheckSameWrkBlk(&list, 1), l.sameBlk) << l.events.size();
    EXPECT_EQ(CKadelWrkUtil::CheckSameNoteNo(&w.wrk, &list), l.sameNo) << l.events.size();
    EXPECT_EQ(CKadelWrkUtil::CheckSameBlk(&w.wrk, &list), l.sameBlkOfFirst) << l.events.size();
    EXPECT_EQ(CKadelWrkUtil::CheckAllNoteEvnt(&w.wrk, &list), l.allNotes) << l.events.size();
  }
}

// ---- nearest notes ----

TEST(KadelWrkValues, NearestNoteTimes) {
  Work w;
  // The notes run from 480 to 580 and from 520 to 620; the expected times below are these four
  // edges, the given time itself, or KADEL_NO_TIME. For onsets, mode 2 falls back: from 600 no
  // onset follows, so the end at 620 is taken, and from 700 nothing follows and 700 comes back.
  // Mode 3 reports no time instead. An unknown mode such as 7 returns the time it was given.
  w.Note(480, 60, 1, 100);
  w.Note(520, 62, 1, 100);
  CKadelEvntList* list = w.blk->GetEvntList();
  struct Case {
    bool on;
    int64_t time;
    BYTE mode;
    int64_t result;
  } cases[] = {
      {true, 500, 0, 520},  {true, 500, 1, 480},  {true, 480, 11, 480},  {true, 500, 2, 520},
      {true, 600, 3, KADEL_NO_TIME}, {true, 600, 2, 620}, {true, 700, 2, 700}, {true, 480, 10, 520},
      {false, 600, 0, 620}, {false, 580, 12, 620}, {false, 700, 12, 700}, {true, 500, 7, 500},
  };
  for (const auto& c : cases) {
    const int64_t got = c.on ? CKadelWrkUtil::GetNearNoteOnTime(list, c.time, c.mode)
                             : CKadelWrkUtil::GetNearNoteOffTime(list, c.time, c.mode);
    EXPECT_EQ(got, c.result) << c.on << " " << c.time << " mode " << int(c.mode);
  }
  int found = -1;
  CKadelWrkUtil::GetNearNoteOnTime2(list, 600, 2, &found);
  EXPECT_EQ(found, 0);  // a fallback is not a find
  CKadelWrkEvnt expr(w.blk, 0);
  expr.SetStatus(0xB0);
  expr.SetPost1(11);
  expr.SetTime(900, 0);
  w.blk->SetCondPos(&expr);
  // The time is both input and output, so it is set again before each call. Mode 101 looks for the
  // expression condition at 900 and passes over the note at 520.
  int64_t t = 490;
  EXPECT_EQ(CKadelWrkUtil::GetNearNoteTime2(w.blk, 101, &t, &found), 0);
  EXPECT_EQ(t, 900);
  EXPECT_EQ(found, 1);
  t = 490;
  // Mode 1 looks forward here, from 490 to 520, whereas mode 1 of GetNearNoteOnTime looked back
  // from 500 to 480.
  EXPECT_EQ(CKadelWrkUtil::GetNearNoteTime(w.blk, 1, &t), 0);
  EXPECT_EQ(t, 520);
  t = 1000;
  CKadelWrkUtil::GetNearNoteTime(w.blk, 101, &t);
  EXPECT_EQ(t, KADEL_NO_TIME);
  EXPECT_EQ(CKadelWrkUtil::GetNearNoteTime(nullptr, 0, &t), 1);
}

// ---- grid and mapping ----

TEST(KadelWrkGrid, GridTimes) {
  Work w;
  // With 4/4 a measure has 1920 ticks and a beat 480. Modes 1 and 2 go back to the start of the
  // measure or beat, modes 3 and 4 on to the next one: 7000 lies in the fourth measure, which ends
  // at 4 * 1920 = 7680.
  w.Beat(1, 4, 4);
  struct Case {
    BYTE mode;
    int64_t time, result;
  } cases[] = {{0, 1000, 1000}, {1, 1000, 0}, {2, 1000, 960}, {3, 1000, 1920}, {4, 1000, 1440}, {4, 1500, 1920},
               {3, 7000, 7680}};
  for (const auto& c : cases) {
    int64_t t = c.time;
    EXPECT_EQ(CKadelWrkUtil::GetTime(&w.wrk, c.mode, t), 0);
    EXPECT_EQ(t, c.result) << int(c.mode) << " " << c.time;
  }
  RecordingExp exp;
  CKadelWrkUtil::SetExpEvnt(&exp);
  int64_t t = 5;
  // An unknown mode is refused, reported once, and clears the time.
  EXPECT_EQ(CKadelWrkUtil::GetTime(&w.wrk, 5, t), 1);
  EXPECT_EQ(t, 0);
  CKadelMeas pos(2, 3, 40);
  EXPECT_EQ(CKadelWrkUtil::GetTime(&w.wrk, 2, &pos, &t), 0);
  // Measure 2 starts at 1920 and its third beat lies 960 further; mode 2 drops the 40 ticks.
  EXPECT_EQ(t, 1920 + 960);
  CKadelWrkUtil::SetExpEvnt(nullptr);
  ASSERT_EQ(exp.details.size(), 1u);
}

TEST(KadelWrkGrid, GroupsAndMappings) {
  struct Group {
    int64_t start;
    DWORD unit;
    int64_t time, out;
    // The result is the start plus whole units: (2000 - 960) / 480 gives 2, so 960 + 2 * 480 =
    // 1920. A time before the start and a unit of 0 are refused with 0 as output.
    int result;
  } groups[] = {{960, 480, 2000, 1920, 0}, {960, 480, 960, 960, 0}, {960, 480, 959, 0, 1}, {0, 0, 100, 0, 1}};
  for (const auto& g : groups) {
    int64_t out = -1;
    EXPECT_EQ(CKadelWrkUtil::GetMathGroupTime(g.start, g.unit, g.time, &out), g.result) << g.time;
    EXPECT_EQ(out, g.out);
  }
  struct One {
    // The middle of the group, 240, is moved to 320 and each half is stretched in proportion. 120
    // is half of the first part and maps to 160; 360 is half of the second and maps to 320 + 80 =
    // 400. The group's ends stay put.
    int64_t time, out;
  } ones[] = {{240, 320}, {120, 160}, {360, 400}, {480, 480}, {0, 0}};
  for (const auto& o : ones) {
    int64_t out = -1;
    EXPECT_EQ(CKadelWrkUtil::GetMathCopyFig(0, 480, o.time, 2, 1, 320, &out), 0);
    EXPECT_EQ(out, o.out) << o.time;
  }
  struct Two {
    // Two inner points move, 480 to 600 and 960 to 1100. 1200 is halfway through the last third,
    // so it maps to 1100 + 340 / 2 = 1270.
    int64_t time, out;
  } twos[] = {{480, 600}, {960, 1100}, {1200, 1270}, {1440, 1440}};
  for (const auto& o : twos) {
    int64_t out = -1;
    EXPECT_EQ(CKadelWrkUtil::GetMathCopyFig2(0, 1440, o.time, 3, 1, 600, 2, 1100, &out), 0);
    EXPECT_EQ(out, o.out) << o.time;
  }
  RecordingExp exp;
  CKadelWrkUtil::SetExpEvnt(&exp);
  struct Refused {
    int64_t start, end, time;
    BYTE n, i;
    const char* detail;
  } refused[] = {
      {0, 480, 10, 1, 1, zep::kadel::text::kDivisionsBelow2},
      {480, 480, 500, 2, 1, zep::kadel::text::kStartNotBeforeEnd},
      {0, 480, -1, 2, 1, zep::kadel::text::kBeforeStart},
      {0, 480, 10, 2, 0, zep::kadel::text::kSplitAtEdge},  // would divide by zero
      {0, 480, 10, 2, 2, zep::kadel::text::kSplitAtEdge},
  };
  for (const auto& r : refused) {
    // Emptied for each row, so that the count of one belongs to this call alone.
    exp.details.clear();
    int64_t out = -1;
    EXPECT_EQ(CKadelWrkUtil::GetMathCopyFig(r.start, r.end, r.time, r.n, r.i, 100, &out), 1);
    ASSERT_EQ(exp.details.size(), 1u);
    EXPECT_EQ(exp.details[0], r.detail);
  }
  // Points out of order in a sound group still map: the stretch between them runs backwards.
  for (const auto& o : std::initializer_list<Two>{{10, 13}, {720, 550}, {1200, 970}}) {
    int64_t out = -1;
    // 720 is halfway between the points 600 and 500 and gives 550; 10 gives 12.5 and rounds up to
    // 13.
    EXPECT_EQ(CKadelWrkUtil::GetMathCopyFig2(0, 1440, o.time, 3, 1, 600, 2, 500, &out), 0) << o.time;
    EXPECT_EQ(out, o.out) << o.time;
  }
  // The first check refuses only when the group has no length and the points are out of order as
  // well, and it then reports both texts as one detail.
  const std::string bothOutOfOrder =
      std::string(zep::kadel::text::kEndNotAfterStart) + zep::kadel::text::kSecondPointNotAfterFirst;
  struct Refused2 {
    int64_t start, end;
    BYTE n, i2;
    int64_t p2;
    std::string detail;
  } refused2[] = {
      {100, 100, 3, 2, 5, bothOutOfOrder},
      {200, 100, 3, 2, 10, bothOutOfOrder},
      // A group without length passes the first check; its points lie on its edge.
      {100, 100, 3, 2, 20, zep::kadel::text::kSplitAtEdge},
      {0, 1440, 2, 2, 1100, zep::kadel::text::kDivisionsBelow3},
      {0, 1440, 3, 1, 1100, zep::kadel::text::kSplitAtEdge},
  };
  for (const auto& r : refused2) {
    exp.details.clear();
    int64_t out = -1;
    // The first point is fixed at division 1 and time 10, so a second time of 5 or 10 is out of
    // order and 20 is not. An index of 1 for the second point leaves no stretch between the two.
    EXPECT_EQ(CKadelWrkUtil::GetMathCopyFig2(r.start, r.end, r.start, r.n, 1, 10, r.i2, r.p2, &out), 1) << r.detail;
    EXPECT_EQ(out, 0);
    ASSERT_EQ(exp.details.size(), 1u);
    EXPECT_EQ(exp.details[0], r.detail);
  }
  CKadelWrkUtil::SetExpEvnt(nullptr);
}

TEST(KadelWrkGrid, NoteMovesAndSwaps) {
  Work w;
  CKadelWrkEvnt* first = w.Note(0, 60, 100, 100);
  CKadelWrkEvnt* n = w.Note(480, 62, 100, 100);
  // The two numbers are the new start and end, so equal ones give a gate of 0. An end before the
  // start is refused below and the note keeps its time.
  EXPECT_EQ(CKadelWrkUtil::ResetNoteOnOff(n, 10, 10), 0);
  EXPECT_EQ(n->GetGateTime(), 0);
  EXPECT_EQ(w.blk->GetEvntList()->GetTail(), n);
  EXPECT_EQ(CKadelWrkUtil::ResetNoteOnOff(n, 0, 0), 0);
  EXPECT_EQ(CKadelWrkUtil::ResetNoteOnOff(first, 600, 500), 1);
  EXPECT_EQ(first->GetTime(), 0);
  CKadelWrkEvnt cc;
  cc.SetStatus(0xB0);
  EXPECT_EQ(CKadelWrkUtil::ResetNoteOnOff(&cc, 0, 1), 1);
  EXPECT_EQ(CKadelWrkUtil::ResetNoteOnOff(nullptr, 0, 1), 1);

  // Velocity and stored value change places, but what goes into the note is limited to its range:
  // 200 arrives as 127, while the old 100 is stored as it was.
  n->SetNoteInfo(3, 200);
  EXPECT_EQ(CKadelWrkUtil::SwapVelo(n, 3), 0);
  EXPECT_EQ(n->GetPost2(), 127);
  EXPECT_EQ(n->GetNoteInfo(3), 100);
  n->SetNoteInfo(4, 960);
  // Two swaps in a row restore the start, as both values are valid times.
  CKadelWrkUtil::SwapOnTime(n, 4);
  CKadelWrkUtil::SwapOnTime(n, 4);
  EXPECT_EQ(n->GetTime(), 0);
  EXPECT_EQ(n->GetNoteInfo(4), 960);
  // A negative gate is raised to 0 on its way into the note.
  n->SetNoteInfo(5, -4);
  CKadelWrkUtil::SwapGateTime(n, 5);
  EXPECT_EQ(n->GetGateTime(), 0);
  EXPECT_EQ(CKadelWrkUtil::SwapNote(n, 10), 1);
  EXPECT_EQ(CKadelWrkUtil::SwapNote(nullptr, 0), 1);
}

}  // namespace
