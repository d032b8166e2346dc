/*
 * Runs the static editing helpers of CKadelWrkUtil on small hand-built data and compares what they
 * leave behind with literal times and values. Tests on a song build a Work fixture and read its
 * block back through Ccs, Tempi, Keys or Times; tests on bare lists use FreeList, whose events
 * belong to no block. An edit returns 0 when done, which can include having nothing to do, and 1
 * when refused. Where failure reports matter, a local RecordingExp is installed with SetExpEvnt
 * and taken out again before it goes out of scope, since the helper class would otherwise keep a
 * pointer to a dead object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/shell/KadelUtil.h"
#include "kadel/tests/WorkFixture.h"
#include "kadel/work/KadelWrkUtil.h"

using kadeltest::Keys;
using kadeltest::RecordingExp;
using kadeltest::Times;
using kadeltest::Tempi;
using kadeltest::TempoValue;
using kadeltest::Work;

namespace {

// As an argument this leaves the time unset: the create calls below then return 0 without adding
// anything. As a result it means that no such time was found.
constexpr int64_t kNoTime = KADEL_NO_TIME;

// Controller events of one number as (time, value) pairs.
std::vector<std::pair<int64_t, int>> Ccs(CKadelEvntList* list, BYTE cc) {
  // Pairs keep the list's own order, so comparing them also checks that an edit left the events
  // sorted.
  std::vector<std::pair<int64_t, int>> out;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (e->GetStatus() == 0xB0 && e->GetPost1() == cc) out.emplace_back(e->GetTime(), e->GetPost2());
  }
  return out;
}

// A free-standing controller or pitch-bend event for list operations.
CKadelWrkEvnt* Free(int64_t time, BYTE status, BYTE cc, int value) {
  // The event has no owning block, so whoever receives it must delete it; the tests here hand it
  // to a FreeList or delete it through one.
  auto* e = new CKadelWrkEvnt();
  e->SetStatus(status);
  e->SetTime(time, 0);
  // A bend runs from -8192 to 8191 and doesn't fit the single BYTE of post2, so it is packed by
  // SetPitchBend and `cc` is ignored. For other statuses `cc` is simply the first data byte:
  // status 0x90 with 60 and 100 gives key 60 at velocity 100.
  if (status == 0xE0) {
    _WRK_EVNT r;
    e->Get(r);
    CKadelWrkUtil::SetPitchBend(r, static_cast<short>(value));
    // SetPitchBend changed only the local record, so the event keeps its old data until this
    // write.
    e->Set(r);
  } else {
    e->SetPost1(cc);
    e->SetPost2(static_cast<BYTE>(value));
  }
  return e;
}

// Owns the free-standing events put in its list and passes them to DelEvntList at the end of the
// scope. Don't add events that a Work block owns.
struct FreeList {
  CKadelEvntList list;
  ~FreeList() { CKadelWrkUtil::DelEvntList(&list); }
  std::vector<int> Values() {
    std::vector<int> out;
    for (POSITION p = list.GetHeadPosition(); p;) {
      CKadelWrkEvnt* e = list.GetNext(p);
      _WRK_EVNT r;
      e->Get(r);
      // A bend is read as a signed number and everything else as its second data byte, so a note
      // shows up here as its velocity.
      out.push_back(r.status == 0xE0 ? CKadelWrkUtil::GetPitchBend(r) : r.post2);
    }
    return out;
  }
};

// ---- controller values ----

TEST(KadelWorkEdit, ScaledControllerValues) {
  // The value is scaled, the offset added and the result clamped to 0..127: 100 at 50% plus 10 is
  // 60. With `centred` 1 the scaling works on the distance from 64: 64 + (100 - 64) / 2 = 82,
  // while 0 at 200% would be -64 and becomes 0. A `centred` of 2 scales from zero, as 0 does,
  // hence 50.
  struct Case {
    BYTE centred;
    short value;
    WORD percent;
    char offset;
    short expected;
  } cases[] = {
      {0, 100, 50, 10, 60}, {1, 100, 50, 0, 82}, {1, 0, 200, 0, 0},   {1, 127, 200, 0, 127},
      {0, 100, 200, 0, 127}, {0, 90, 100, 0, 90}, {0, 10, 100, -20, 0}, {2, 100, 50, 0, 50},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CKadelWrkUtil::CalcMagLevel(c.centred, c.value, c.percent, c.offset), c.expected)
        << int(c.centred) << " " << c.value << " " << c.percent << " " << int(c.offset);
}

TEST(KadelWorkEdit, RelativeFixWritesGuardsAtTheAreaBounds) {
  {
    Work w;
    w.Cc(0, 7, 100);
    w.Cc(720, 7, 80);
    w.Cc(600, 10, 90);  // another controller is left alone
    // No event sits at 480, so the level in force there, 100, is written at half, 50; without it
    // the area would stay at 100 until 720. The 80 at 720 becomes 40. Mode 0 adds no closing event
    // at 960.
    ASSERT_EQ(CKadelWrkUtil::ContCcTimeRelFix(&w.wrk, w.blk, 480, 960, 0, 0, 7, 50, 0), 0);
    const std::vector<std::pair<int64_t, int>> want = {{0, 100}, {480, 50}, {720, 40}};
    EXPECT_EQ(Ccs(w.blk->GetEvntList(), 7), want);
    EXPECT_EQ(Ccs(w.blk->GetEvntList(), 10), (std::vector<std::pair<int64_t, int>>{{600, 90}}));
  }
  {
    // Mode 1 ends the area at the next note start after the note sounding at `from`.
    Work w;
    w.Note(0, 60, 100, 900);
    w.Note(960, 62, 100, 480);
    w.Cc(0, 7, 100);
    w.Cc(960, 7, 20);
    // `to` is 0 and plays no part: the note sounding at 480 started at 0, so the area ends at the
    // next start, 960. The event there goes from 20 to 100, the level in force before the area,
    // and no second event is added.
    ASSERT_EQ(CKadelWrkUtil::ContCcTimeRelFix(&w.wrk, w.blk, 480, 0, 1, 0, 7, 50, 0), 0);
    const std::vector<std::pair<int64_t, int>> want = {{0, 100}, {480, 50}, {960, 100}};
    EXPECT_EQ(Ccs(w.blk->GetEvntList(), 7), want);
  }
  {
    // Without a later note start mode 1 works as mode 0 up to `to`.
    Work w;
    w.Note(0, 60, 100, 900);
    w.Cc(0, 7, 100);
    ASSERT_EQ(CKadelWrkUtil::ContCcTimeRelFix(&w.wrk, w.blk, 480, 960, 1, 0, 7, 50, 0), 0);
    const std::vector<std::pair<int64_t, int>> want = {{0, 100}, {480, 50}};
    EXPECT_EQ(Ccs(w.blk->GetEvntList(), 7), want);
  }
  Work w;
  // A missing work or a missing block is refused, even though the other arguments are usable.
  EXPECT_EQ(CKadelWrkUtil::ContCcTimeRelFix(nullptr, w.blk, 0, 10, 0, 0, 7, 50, 0), 1);
  EXPECT_EQ(CKadelWrkUtil::ContCcTimeRelFix(&w.wrk, nullptr, 0, 10, 0, 0, 7, 50, 0), 1);
}

TEST(KadelWorkEdit, AreaFixForListedEventsAndForNone) {
  {
    Work w;
    CKadelEvntList none;
    // With no events listed, both ends have to be made. The start at -20 is moved to 0 and gets
    // 100 * 50% = 50; the end at 960 gets the unscaled 100, which brings the old level back.
    ASSERT_EQ(CKadelWrkUtil::CcTimeRelAreaFix(&w.wrk, w.blk, &none, -20, 960, 0xB0, 11, 50, 0, 1, 0, 100, 0), 0);
    const std::vector<std::pair<int64_t, int>> want = {{0, 50}, {960, 100}};  // the start level serves both
    EXPECT_EQ(Ccs(w.blk->GetEvntList(), 11), want);
  }
  {
    Work w;
    CKadelEvntList some;
    // The list only points at events that live in the block, so scaling them through `some` shows
    // when the block is read back.
    some.AddTail(w.Cc(240, 11, 80));
    some.AddTail(w.Cc(960, 11, 40));
    // Start level 120 at 50% gives 60, then 80 becomes 40 and 40 becomes 20. The end level 90
    // isn't used because an event already stands at 960.
    ASSERT_EQ(CKadelWrkUtil::CcTimeRelAreaFix(&w.wrk, w.blk, &some, 0, 960, 0xB0, 11, 50, 0, 0, 0, 120, 90), 0);
    // The missing start is made scaled, the present end only scaled with the rest.
    const std::vector<std::pair<int64_t, int>> want = {{0, 60}, {240, 40}, {960, 20}};
    EXPECT_EQ(Ccs(w.blk->GetEvntList(), 11), want);
  }
  {
    Work w;
    CKadelEvntList some;
    some.AddTail(w.Cc(240, 11, 80));
    // An event at the start time means none is made there, and an end of kNoTime means no closing
    // event. What remains is 80 * 100% + 10 = 90.
    ASSERT_EQ(CKadelWrkUtil::CcTimeRelAreaFix(&w.wrk, w.blk, &some, 240, kNoTime, 0xB0, 11, 100, 10, 0, 0, 0, 0), 0);
    EXPECT_EQ(Ccs(w.blk->GetEvntList(), 11), (std::vector<std::pair<int64_t, int>>{{240, 90}}));
  }
  RecordingExp exp;
  CKadelWrkUtil::SetExpEvnt(&exp);
  Work w;
  EXPECT_EQ(CKadelWrkUtil::CcTimeRelAreaFix(&w.wrk, w.blk, nullptr, 0, 10, 0xB0, 11, 50, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(CKadelWrkUtil::ConvToWrkForSomeEvnt(&w.wrk, w.blk, w.blk->GetEvntList(), 0, 1, 0xB0, 1, 50, 0, 0, 0, 0,
                                                0),
            1);  // an empty list is not "some"
  CKadelWrkUtil::SetExpEvnt(nullptr);
  // Only the null list was reported; the refusal of the empty list shows in its return value
  // alone.
  EXPECT_EQ(exp.members, std::vector<std::string>{"CKadelWrkUtil::CcTimeRelAreaFix"});
}

TEST(KadelWorkEdit, ValuesInForceAndExpressionEnd) {
  Work w;
  w.Cc(0, 7, 90);
  w.Cc(480, 7, 70);
  // Packed values such as this one sit in post3 and are found by status, so they need
  // GetFrontPackedVal in place of GetFrontContVal.
  auto* rpn = new CKadelWrkEvnt(w.blk, w.nextNo++);
  rpn->SetStatus(0x20);
  rpn->SetPost3(12);
  rpn->SetTime(240, 1);
  w.blk->Sort(rpn, 1);
  CKadelEvntList* list = w.blk->GetEvntList();
  EXPECT_EQ(CKadelWrkUtil::GetFrontContVal(list, 480, 7), 90);  // strictly before
  EXPECT_EQ(CKadelWrkUtil::GetFrontContVal(list, 481, 7), 70);
  // Nothing lies before time 0, so the controller's default is returned. A null list gives plain 0
  // instead.
  EXPECT_EQ(CKadelWrkUtil::GetFrontContVal(list, 0, 7), CKadelUtil::GetDefaultContVal(7));
  EXPECT_EQ(CKadelWrkUtil::GetFrontContVal(nullptr, 0, 7), 0);
  EXPECT_EQ(CKadelWrkUtil::GetFrontPackedVal(list, 241, 0x20, 0, 0), 12);
  EXPECT_EQ(CKadelWrkUtil::GetFrontPackedVal(list, 240, 0x20, 0, 0), CKadelUtil::GetDefaultPackedVal(0x20, 0, 0));

  ASSERT_EQ(CKadelWrkUtil::CreContCcTime(&w.wrk, w.blk, 960, 11, 50), 0);
  // The end is one tick before the next event of expression, controller 11: 960 - 1 = 959. Asked
  // from 960 itself there is no later event. Controller 7 gets no end although an event of it
  // follows at 480.
  EXPECT_EQ(CKadelWrkUtil::GetEndTime(w.blk, 0, 0xB0, 11), 959);
  EXPECT_EQ(CKadelWrkUtil::GetEndTime(w.blk, 960, 0xB0, 11), kNoTime);
  EXPECT_EQ(CKadelWrkUtil::GetEndTime(w.blk, 0, 0xB0, 7), kNoTime);
  EXPECT_EQ(CKadelWrkUtil::CreContCcTime(&w.wrk, w.blk, kNoTime, 11, 50), 0);

  // The pitch-bend range is created and deleted with its conductor copy.
  ASSERT_EQ(CKadelWrkUtil::CrePackedTime(&w.wrk, w.blk, 1200, 0x20, 0, 0, 7), 0);
  LONG range = 0;
  _WRK_EVNT kind;
  kind.status = 0x20;
  // The range is read through the conductor lookup and not from the block's list, so this shows
  // that creating the event registered it there as well.
  w.blk->GetCondPos(kind, 1300, &range, nullptr, nullptr);
  EXPECT_EQ(range, 7);
  ASSERT_EQ(CKadelWrkUtil::DelPackedTime(w.blk, 1200, 0x20, 0, 0), 0);
  w.blk->GetCondPos(kind, 1300, &range, nullptr, nullptr);
  // With the 7 gone the lookup falls back to 2. The 12 at tick 240 was only sorted into the block
  // by hand, and it doesn't appear here.
  EXPECT_EQ(range, 2);
  ASSERT_EQ(CKadelWrkUtil::DelContCcTime(w.blk, 480, 7), 0);
  EXPECT_EQ(Ccs(list, 7), (std::vector<std::pair<int64_t, int>>{{0, 90}}));

  RecordingExp exp;
  CKadelWrkUtil::SetExpEvnt(&exp);
  // The cast picks the overload that takes a block; a bare nullptr doesn't say which one is meant.
  EXPECT_EQ(CKadelWrkUtil::DelContCcTime(static_cast<CKadelWrkBlk*>(nullptr), 0, 7), 1);
  EXPECT_EQ(CKadelWrkUtil::DelPackedTime(static_cast<CKadelWrkBlk*>(nullptr), 0, 0x20, 0, 0), 1);
  CKadelWrkUtil::SetExpEvnt(nullptr);
  EXPECT_EQ(exp.members,
            (std::vector<std::string>{"CKadelWrkUtil::DelContCcTime", "CKadelWrkUtil::DelPackedTime"}));
}

// ---- tempo ----

TEST(KadelWorkEdit, TempoChangesLastUpToTheNextChange) {
  {
    Work w;
    // 60 beats a minute is 60000000 / 60 = 1000000 microseconds per quarter note, the unit in
    // which Tempi and GetCurrentTempo answer.
    ASSERT_EQ(CKadelWrkUtil::TempoAbs(&w.wrk, w.blk, 480, 480, 60), 0);
    EXPECT_EQ(Tempi(w.blk), (std::vector<std::pair<int64_t, DWORD>>{{480, 1000000}}));
    EXPECT_EQ(CKadelWrkUtil::GetCurrentTempo(w.blk, 2000), 1000000u);
  }
  {
    // A change stops at the next tempo change of the conductor.
    Work w;
    w.Tempo(0, 500000, true);
    w.Tempo(1920, 600000, true);
    // The percentage applies to speed, so the stored duration is divided by it: 500000 * 100 / 150
    // = 333333. The event at 1920 keeps its own tempo.
    ASSERT_EQ(CKadelWrkUtil::TempoRelFix(&w.wrk, w.blk, 0, 150), 0);
    EXPECT_EQ(Tempi(w.blk), (std::vector<std::pair<int64_t, DWORD>>{{0, 333333}, {1920, 600000}}));
  }
  {
    Work w;
    // 100% changes nothing, so the call succeeds without writing a tempo event.
    EXPECT_EQ(CKadelWrkUtil::TempoRelFix(&w.wrk, w.blk, 0, 100), 0);
    EXPECT_TRUE(Tempi(w.blk).empty());
    EXPECT_EQ(CKadelWrkUtil::TempoRelFix(&w.wrk, w.blk, 0, 0), 1);  // would divide by zero
    EXPECT_TRUE(Tempi(w.blk).empty());
    EXPECT_EQ(CKadelWrkUtil::TempoAbs(&w.wrk, w.blk, 0, 0, 120), 1);
    EXPECT_EQ(CKadelWrkUtil::TempoRelAreaFix(&w.wrk, w.blk, 0, 10, 0), 1);
  }
  {
    Work w;
    // Without a tempo event the base is 500000. Double speed halves it to 250000 at the start, and
    // the end gets 500000 so that the change doesn't run on past 1920.
    ASSERT_EQ(CKadelWrkUtil::TempoRelAreaFix(&w.wrk, w.blk, 0, 1920, 200), 0);
    EXPECT_EQ(Tempi(w.blk), (std::vector<std::pair<int64_t, DWORD>>{{0, 250000}, {1920, 500000}}));
  }
  {
    Work w;
    w.Tempo(0, 400000, true);
    w.Tempo(960, 500000, true);
    // Puts the tempo at 960 back to the one in force before it. The event at 960 is rewritten from
    // 500000 to 400000, not joined by a second one.
    ASSERT_EQ(CKadelWrkUtil::TempoAbsRel(&w.wrk, w.blk, 960), 0);
    EXPECT_EQ(Tempi(w.blk), (std::vector<std::pair<int64_t, DWORD>>{{0, 400000}, {960, 400000}}));
    EXPECT_EQ(CKadelWrkUtil::TempoAbsRel(&w.wrk, w.blk, 960), 0);  // already back
  }
  CKadelEvntList empty;
  // An empty list and a null one both give 500000, which is 120 beats a minute.
  EXPECT_EQ(CKadelWrkUtil::GetCurrentTempo(&empty, 0), 500000u);
  EXPECT_EQ(CKadelWrkUtil::GetCurrentTempo(static_cast<CKadelEvntList*>(nullptr), 0), 500000u);
  EXPECT_EQ(CKadelWrkUtil::CalcTempoEvntList(&empty, WORD{50}), 1);
  Work w;
  w.Cc(0, 7, 1);
  EXPECT_EQ(CKadelWrkUtil::CalcTempoEvntList(w.blk->GetEvntList(), WORD{50}), 1);  // no tempo event
  EXPECT_EQ(CKadelWrkUtil::TempoAbs(&w.wrk, nullptr, 0, 480, 120), 1);
}

TEST(KadelWorkEdit, SameTimeMetaEventLookup) {
  Work w;
  CKadelWrkEvnt* a = w.Tempo(0, 500000, true);
  CKadelWrkEvnt* b = w.Tempo(960, 400000, true);
  // A non-null dummy, so that a lookup which should write nullptr can be told from one that writes
  // nothing. It must not be dereferenced.
  CKadelWrkEvnt* out = reinterpret_cast<CKadelWrkEvnt*>(1);
  EXPECT_EQ(CKadelWrkUtil::CheckSameTimeMetaEvnt(w.blk->GetEvntList(), 960, 0xFF, 0x51, &out), 1);
  EXPECT_EQ(out, b);
  // The return value says whether the time matches exactly, while `out` still receives the last
  // event of that type before it. Callers must not take a non-null `out` for an exact match.
  EXPECT_EQ(CKadelWrkUtil::CheckSameTimeMetaEvnt(w.blk->GetEvntList(), 959, 0xFF, 0x51, &out), 0);
  EXPECT_EQ(out, a);
  EXPECT_EQ(CKadelWrkUtil::CheckSameTimeMetaEvnt(w.blk->GetEvntList(), 10, 0xFF, 0x58, &out), 0);
  EXPECT_EQ(out, nullptr);
  out = a;
  EXPECT_EQ(CKadelWrkUtil::CheckSameTimeMetaEvnt(nullptr, 10, 0xFF, 0x51, &out), 0);
  EXPECT_EQ(out, a);  // untouched
}

// ---- notes ----

TEST(KadelWorkEdit, TrillRuns) {
  struct Case {
    int64_t start, end;
    BYTE note;
    int64_t unit;
    char step;
    int result;
    std::vector<int> keys;
    std::vector<int64_t> times;
    int64_t lastLength;
  } cases[] = {
      {0, 1000, 60, 120, 2, 0, {60, 62, 60, 62, 60, 62, 60, 62}, {0, 120, 240, 360, 480, 600, 720, 840}, 160},
      {0, 1000, 60, 120, -2, 0, {62, 60, 62, 60, 62, 60, 62, 60}, {0, 120, 240, 360, 480, 600, 720, 840}, 160},
      {0, 240, 127, 120, 2, 0, {127, 127}, {0, 120}, 120},
      {0, 100, 60, 120, 2, 0, {}, {}, 0},
      {480, 480, 60, 120, 2, 1, {}, {}, 0},
      {0, 480, 60, 0, 2, 1, {}, {}, 0},  // a unit of 0 never advances
      {0, 480, 60, -120, 2, 1, {}, {}, 0},
  };
  for (const Case& c : cases) {
    Work w;
    EXPECT_EQ(CKadelWrkUtil::CreTrillNote(&w.wrk, w.blk, c.start, c.end, c.note, 90, c.unit, c.step), c.result);
    EXPECT_EQ(Keys(w.blk->GetEvntList()), c.keys) << c.start << " " << c.end << " " << int(c.step);
    EXPECT_EQ(Times(w.blk->GetEvntList()), c.times);
    // Runs without notes leave the list empty, so there is no tail to look at.
    if (!c.keys.empty()) {
      EXPECT_EQ(w.blk->GetEvntList()->GetTail()->GetGateTime(), c.lastLength);
    }
  }
}

TEST(KadelWorkEdit, MakingMovingAndCappingNotes) {
  RecordingExp exp;
  CKadelWrkUtil::SetExpEvnt(&exp);
  Work w;
  // A length of 0 and an unset time both count as success but add no note, as the count below
  // confirms.
  EXPECT_EQ(CKadelWrkUtil::CreNoteTime(&w.wrk, w.blk, 480, 60, 100, 0), 0);
  EXPECT_EQ(CKadelWrkUtil::CreNoteTime(&w.wrk, w.blk, kNoTime, 60, 100, 10), 0);
  EXPECT_EQ(w.blk->GetCount(), 0);
  EXPECT_EQ(CKadelWrkUtil::CreNoteTime(&w.wrk, nullptr, 480, 60, 100, 10), 1);
  // The later note is made first, so the order checked next proves that creation sorts by time.
  ASSERT_EQ(CKadelWrkUtil::CreNoteTime(&w.wrk, w.blk, 480, 64, 100, 240), 0);
  ASSERT_EQ(CKadelWrkUtil::CreNoteTime(&w.wrk, w.blk, 0, 60, 100, 960), 0);
  EXPECT_EQ(Times(w.blk->GetEvntList()), (std::vector<int64_t>{0, 480}));
  EXPECT_EQ(w.wrk.IsEvntPos(w.blk->GetEvntList()->GetHead()), 1);

  // A note moves into another block, in its time order.
  CKadelWrkBlk* other = w.trk->NewBlk();
  w.Note(240, 50, 80, 100, other);
  w.Note(960, 52, 80, 100, other);
  CKadelWrkEvnt* moved = w.blk->GetEvntList()->GetHead();
  // The note leaves its old block, lands between 240 and 960 in the new one and changes owner. Its
  // position and its number must still lead to the same object, which the lookups below check.
  ASSERT_EQ(CKadelWrkUtil::EditNoteTime(&w.wrk, other, moved, 480, 55, 70, 120), 0);
  EXPECT_EQ(Keys(w.blk->GetEvntList()), (std::vector<int>{64}));
  EXPECT_EQ(Keys(other->GetEvntList()), (std::vector<int>{50, 55, 52}));
  EXPECT_EQ(moved->GetOwner(), other);
  CKadelPos* pos = nullptr;
  ASSERT_EQ(w.wrk.GetEvntPos(moved, &pos), 0);
  EXPECT_EQ(w.wrk.GetEvntOf(moved->GetEvntNo(), 1), moved);
  EXPECT_EQ(CKadelWrkUtil::EditNoteTime(&w.wrk, other, nullptr, 0, 60, 1, 1), 1);

  CKadelWrkEvnt* longNote = other->GetEvntList()->GetTail();
  // Raised above the cap first so that there is something to cut. A note already below the cap,
  // like the one of 120, keeps its length.
  longNote->SetGateTime(960);
  EXPECT_EQ(CKadelWrkUtil::LimitDuration(longNote, 480), 0);
  EXPECT_EQ(longNote->GetGateTime(), 480);
  EXPECT_EQ(CKadelWrkUtil::LimitDuration(moved, 480), 0);
  EXPECT_EQ(moved->GetGateTime(), 120);
  EXPECT_EQ(CKadelWrkUtil::LimitDuration(nullptr, 480), 1);

  int64_t first = 0;
  CKadelEvntList list;
  // Added out of time order on purpose: the answer must be the smallest time, not that of the
  // head. The block owns these notes, so RemoveAll below merely drops the pointers.
  for (int64_t t : {960, 480, 1920}) list.AddTail(w.Note(t, 60, 1, 1));
  EXPECT_EQ(CKadelWrkUtil::GetFirstTime(&list, &first), 0);
  EXPECT_EQ(first, 480);
  list.RemoveAll();
  EXPECT_EQ(CKadelWrkUtil::GetFirstTime(&list, &first), 1);
  // On an empty list the output is overwritten as well, so the earlier 480 can't be mistaken for a
  // result.
  EXPECT_EQ(first, kNoTime);
  CKadelWrkUtil::SetExpEvnt(nullptr);
  // One report per refused call, in call order. The calls that returned 0 without making a note
  // left none.
  EXPECT_EQ(exp.members, (std::vector<std::string>{"CKadelWrkUtil::CreNoteTime", "CKadelWrkUtil::EditNoteTime",
                                                   "CKadelWrkUtil::LimitDuration", "CKadelWrkUtil::GetFirstTime"}));
}

TEST(KadelWorkEdit, DiatonicNeighbourInTheKeyInForce) {
  // Puts a key signature, meta type 0x59, at time 0 into the conductor block `w.meas`. Sorting
  // places it in the list and SetCondPos registers it for lookup by time.
  auto key = [](Work& w, char sharps, BYTE minor) {
    auto* e = new CKadelWrkEvnt(w.meas, w.nextNo++);
    BYTE data[2];
    CKadelUtil::SetMeter(data, sharps, minor);
    e->SetStatus(0xFF);
    e->SetMeta(0x59, data, 2);
    e->SetTime(0, 0);
    w.meas->Sort(e, 1);
    w.meas->SetCondPos(e);
  };
  {
    Work w;  // C major without a key event
    int out = -1;
    // Direction 1 asks for the next scale note up and 0 for the next one down; another value
    // succeeds with a result of 0.
    ASSERT_EQ(CKadelWrkUtil::GetDia1Note(&w.wrk, w.blk, 1, 0, 64, 0, 0, 0, &out), 0);
    EXPECT_EQ(out, 65);  // E up to F
    ASSERT_EQ(CKadelWrkUtil::GetDia1Note(&w.wrk, w.blk, 0, 0, 60, 0, 0, 0, &out), 0);
    EXPECT_EQ(out, 59);  // C down to B
    ASSERT_EQ(CKadelWrkUtil::GetDia1Note(&w.wrk, w.blk, 2, 0, 60, 0, 0, 0, &out), 0);
    EXPECT_EQ(out, 0);
  }
  {
    Work w;
    key(w, 1, 0);  // G major: F sharp
    int out = -1;
    ASSERT_EQ(CKadelWrkUtil::GetDia1Note(&w.wrk, w.blk, 1, 0, 64, 0, 0, 0, &out), 0);
    // The same E goes to 66 and not 65, because the key event makes F sharp part of the scale.
    EXPECT_EQ(out, 66);
  }
  RecordingExp exp;
  CKadelWrkUtil::SetExpEvnt(&exp);
  Work w;
  key(w, 0, 1);  // A minor
  int out = -1;
  // In this minor key the call returns 0 yet hands back the note it was given, and it files a
  // report. The return value alone doesn't show that no neighbour was found.
  ASSERT_EQ(CKadelWrkUtil::GetDia1Note(&w.wrk, w.blk, 1, 0, 69, 0, 0, 0, &out), 0);
  EXPECT_EQ(out, 69);
  CKadelWrkUtil::SetExpEvnt(nullptr);
  ASSERT_EQ(exp.members, std::vector<std::string>{"CKadelWrkUtil::GetDia1Note"});
  EXPECT_EQ(exp.details[0], std::string("Note\x94\xD4\x8D\x86 = ") + CKadelUtil::ConvValueToNote(69, 0).str());
  EXPECT_EQ(CKadelWrkUtil::GetDia1Note(&w.wrk, nullptr, 1, 0, 69, 0, 0, 0, &out), 1);
  EXPECT_EQ(out, 0);
}

// ---- lists: scaling, time, repetition ----

TEST(KadelWorkEdit, ListValuesScaled) {
  {
    FreeList f;
    for (int v : {0, 64, 127}) f.list.AddTail(Free(0, 0xB0, 10, v));
    CKadelWrkUtil::MagEvntList(&f.list, 50, 1);
    // Scaled around 64 with halves rounded up: 64 - 32 = 32, and 64 + 31.5 = 95.5 becomes 96.
    // Scaled from zero, as in the next block, 127 gives 63.5 and so 64.
    EXPECT_EQ(f.Values(), (std::vector<int>{32, 64, 96}));
  }
  {
    FreeList f;
    for (int v : {0, 64, 127}) f.list.AddTail(Free(0, 0xB0, 7, v));
    CKadelWrkUtil::MagEvntList(&f.list, 50, 0);
    EXPECT_EQ(f.Values(), (std::vector<int>{0, 32, 64}));
  }
  {
    FreeList f;
    f.list.AddTail(Free(0, 0xE0, 0, -8192));
    f.list.AddTail(Free(0, 0xE0, 0, 4000));
    f.list.AddTail(Free(0, 0x90, 60, 100));  // not a controller: left alone
    CKadelWrkUtil::MagEvntList(&f.list, 200, 0);
    // The second event is now 8000; times 1.5 that is 12000, which is clamped to 8191. The first
    // was already clamped at -8192 by the doubling.
    CKadelWrkUtil::MagEvnt(f.list.GetAt(f.list.FindIndex(1)), 1.5, 0);
    EXPECT_EQ(f.Values(), (std::vector<int>{-8192, 8191, 100}));
  }
  {
    FreeList f;
    for (int64_t t : {0, 480, 960}) f.list.AddTail(Free(t, 0xB0, 7, 120));
    // Both bounds are included: the events at 480 and 960 go to 130 and are clamped to 127, while
    // the one at 0 stays at 120.
    CKadelWrkUtil::MagAddEvntList(&f.list, 480, 960, 100, 10, 0);
    EXPECT_EQ(f.Values(), (std::vector<int>{120, 127, 127}));
  }
  {
    // One draw scales the whole list alike.
    CKadelUtil::InitRand(7);
    FreeList f;
    for (int v : {20, 40, 80}) f.list.AddTail(Free(0, 0xB0, 7, v));
    CKadelWrkUtil::MagEvntList(&f.list, 100, 50, 0);
    const std::vector<int> v = f.Values();
    // The ratios agree only roughly because values are whole numbers. Rounding can shift 40 by
    // 1.25% and 20 by 2.5%, hence the wider tolerance on the next line.
    EXPECT_NEAR(v[1] / 40.0, v[2] / 80.0, 0.02);
    EXPECT_NEAR(v[0] / 20.0, v[2] / 80.0, 0.05);
  }
}

TEST(KadelWorkEdit, ListTimesStretchedAndShifted) {
  {
    FreeList f;
    for (int64_t t : {100, 300, 700}) f.list.AddTail(Free(t, 0xB0, 7, 1));
    // Distances are measured from the first event, which stays put: 100 + 200 / 2 = 200. The third
    // would land at 400, beyond 100 + 150 = 250, and is removed.
    CKadelWrkUtil::TimeMagEvntList(&f.list, 50, 0, 150);
    EXPECT_EQ(Times(&f.list), (std::vector<int64_t>{100, 200}));  // the third falls past the span
  }
  {
    FreeList f;
    for (int64_t t : {0, 240, 480}) f.list.AddTail(Free(t, 0xB0, 7, 1));
    // The list's own length, 480, is stretched to 1960 - 1000 = 960, a factor of 2. Times remain
    // relative to the list and don't move to 1000.
    EXPECT_EQ(CKadelWrkUtil::ExpsEvntList(&f.list, 1000, 1960), 0);
    EXPECT_EQ(Times(&f.list), (std::vector<int64_t>{0, 480, 960}));
  }
  {
    FreeList f;
    for (int64_t t : {0, 0}) f.list.AddTail(Free(t, 0xB0, 7, 1));
    EXPECT_EQ(CKadelWrkUtil::ExpsEvntList(&f.list, 0, 960), 1);  // nothing to stretch against
    EXPECT_EQ(Times(&f.list), (std::vector<int64_t>{0, 0}));
    // A paste fitted to its span fails on such a library, with no copy left.
    CKadelEvntList* out = nullptr;
    EXPECT_EQ(CKadelWrkUtil::CopySmfEvntList(0, 960, 960, &f.list, &out, 0x10, 100, 100, 0xB0, 7), 1);
    EXPECT_EQ(out, nullptr);
    // The overload with one more number has to fail in the same way and leave `out` null.
    EXPECT_EQ(CKadelWrkUtil::CopySmfEvntList(0, 960, 960, &f.list, &out, 0x10, 100, 0, 100, 0xB0, 7), 1);
    EXPECT_EQ(out, nullptr);
  }
  {
    FreeList f;
    for (int64_t t : {100, 500}) f.list.AddTail(Free(t, 0xB0, 7, 1));
    // 100 - 200 would be negative and is held at 0, so the distance between events may shrink.
    CKadelWrkUtil::ShiftTimeEvntList(&f.list, -200);
    EXPECT_EQ(Times(&f.list), (std::vector<int64_t>{0, 300}));
  }
}

TEST(KadelWorkEdit, PatternsRepeatedOverTheSpan) {
  {
    FreeList f;
    f.list.AddTail(Free(0, 0xB0, 1, 0));
    f.list.AddTail(Free(240, 0xB0, 1, 127));
    f.list.AddTail(Free(300, 0xB0, 2, 50));  // another controller is dropped
    f.list.AddTail(Free(480, 0xB0, 1, 0));
    // The last event of controller 1 sets the period, 480, and coincides with the first event of
    // the next pass, so 480 appears once. Copies run up to and including the span's length, 2200 -
    // 1000 = 1200.
    CKadelWrkUtil::RepEvntList(&f.list, 0xB0, 1, 1000, 2200);
    EXPECT_EQ(Times(&f.list), (std::vector<int64_t>{0, 240, 480, 720, 960, 1200}));
    EXPECT_EQ(f.Values(), (std::vector<int>{0, 127, 0, 127, 0, 127}));
  }
  {
    FreeList f;
    f.list.AddTail(Free(0, 0xB0, 1, 10));
    f.list.AddTail(Free(0, 0xB0, 1, 20));
    // Both events are at 0, so the pattern has no length and could never advance; the list is
    // emptied.
    CKadelWrkUtil::RepEvntList(&f.list, 0xB0, 1, 0, 960);
    EXPECT_TRUE(f.list.IsEmpty());
  }
  {
    FreeList f;
    f.list.AddTail(Free(0, 0xB0, 1, 10));
    CKadelWrkUtil::RepEvntList(&f.list, 0xB0, 1, 960, 960);  // no span: untouched
    EXPECT_EQ(f.list.GetCount(), 1);
  }
  {
    // Every pass gets one level of its own.
    CKadelUtil::InitRand(3);
    FreeList f;
    f.list.AddTail(Free(0, 0xE0, 0, 1000));
    f.list.AddTail(Free(100, 0xE0, 0, 2000));
    f.list.AddTail(Free(200, 0xE0, 0, 4000));
    CKadelWrkUtil::RepEvntList(&f.list, 0xE0, 0, 0, 50, 80, 0, 800);
    const std::vector<int> v = f.Values();
    ASSERT_EQ(v.size(), 9u);  // 0 .. 800 in steps of 100
    std::vector<double> levels;
    // The period is 200, so each pass adds two events and its closing one is the start of the
    // next. The ninth event opens a fifth pass without a partner, which is why four are compared.
    for (size_t pass = 0; pass < 4; ++pass) {
      const size_t i = pass * 2;
      EXPECT_NEAR(v[i + 1] / 2000.0, v[i] / 1000.0, 0.01) << pass;
      levels.push_back(v[i + 1] / 2000.0);
    }
    EXPECT_NE(levels[0], levels[1]);
  }
}

TEST(KadelWorkEdit, ClosingOpeningAndTempoCopies) {
  {
    FreeList f;
    f.list.AddTail(Free(0, 0xB0, 10, 20));
    f.list.AddTail(Free(480, 0xB0, 10, 100));
    // The first call closes the list with the centre, 64, and not the last value, 100. The second
    // copies whatever is last by then, so it also gives 64; swapping the two calls would change
    // the result. AddInitEvntList copies the first value, 20.
    CKadelWrkUtil::DupLastEvntList(&f.list, 960, 1, 1);
    CKadelWrkUtil::DupLastEvntList(&f.list, 1200, 0, 0);
    CKadelWrkUtil::AddInitEvntList(&f.list, -10);
    EXPECT_EQ(Times(&f.list), (std::vector<int64_t>{-10, 0, 480, 960, 1200}));
    EXPECT_EQ(f.Values(), (std::vector<int>{20, 20, 100, 64, 64}));
    FreeList bend;
    bend.list.AddTail(Free(0, 0xE0, 0, 3000));
    CKadelWrkUtil::DupLastEvntList(&bend.list, 480, 1, 0);
    EXPECT_EQ(bend.Values(), (std::vector<int>{3000, 0}));
    FreeList empty;
    CKadelWrkUtil::AddInitEvntList(&empty.list, 0);
    CKadelWrkUtil::DupLastEvntList(&empty.list, 0, 0, 0);
    EXPECT_TRUE(empty.list.IsEmpty());
  }
  // A list recorded at half the song's pace takes twice the ticks.
  Work w;
  auto* songTempo = new CKadelWrkEvnt(w.meas, w.nextNo++);
  BYTE data[3];
  CKadelUtil::SetTempo(data, 500000);
  songTempo->SetStatus(0xFF);
  songTempo->SetMeta(0x51, data, 3);
  w.meas->Sort(songTempo, 1);
  FreeList src, dst;
  auto* listTempo = new CKadelWrkEvnt();
  CKadelUtil::SetTempo(data, 1000000);
  listTempo->SetStatus(0xFF);
  listTempo->SetMeta(0x51, data, 3);
  src.list.AddTail(listTempo);
  auto* note = Free(240, 0x90, 60, 100);
  note->SetGateTime(120);
  src.list.AddTail(note);
  src.list.AddTail(Free(480, 0xB0, 7, 1));
  // The factor is list tempo over song tempo, 1000000 / 500000 = 2. Start times and note length
  // both grow by it: 240 to 480, 480 to 960, and the length from 120 to 240.
  EXPECT_EQ(CKadelWrkUtil::CopyEvntListByTempo(&w.wrk, 0, &src.list, &dst.list), 0);
  EXPECT_EQ(Times(&dst.list), (std::vector<int64_t>{0, 480, 960}));
  EXPECT_EQ(dst.list.GetAt(dst.list.FindIndex(1))->GetGateTime(), 240);
  EXPECT_EQ(TempoValue(dst.list.GetHead()), 1000000u);  // its own copy of the data
  // Source and copy are deleted separately, so they must not share one data buffer.
  EXPECT_TRUE(dst.list.GetHead()->OwnsData());
  // Without a work the call still returns 0 but adds nothing; the three events are those from the
  // first copy.
  EXPECT_EQ(CKadelWrkUtil::CopyEvntListByTempo(nullptr, 0, &src.list, &dst.list), 0);
  EXPECT_EQ(dst.list.GetCount(), 3);
}

}  // namespace

namespace {
// Counts its own destruction in an int owned by the test, which must outlive the object. It is
// deleted as a CObject, so the count relies on the virtual destructor.
struct Counted : CObject {
  explicit Counted(int* gone) : m_gone(gone) {}
  ~Counted() override { ++*m_gone; }
  int* m_gone;
};
}  // namespace

TEST(KadelWorkEdit, AnObjectListIsDeletedAndEmptied) {
  int gone = 0;
  CObList list;
  for (int i = 0; i < 3; ++i) list.AddTail(new Counted(&gone));
  // Both halves matter: the objects are deleted and the list is emptied, so no dangling pointers
  // stay behind in it.
  CKadelWrkUtil::DelObList(&list);
  EXPECT_EQ(gone, 3);
  EXPECT_TRUE(list.IsEmpty());
  // Null is accepted; returning from the call is the whole check.
  CKadelWrkUtil::DelObList(nullptr);
}
