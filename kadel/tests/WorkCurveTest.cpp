/*
 * These tests fix the numbers produced by the curve helpers, which sample a shaped curve into
 * events and merge it with what a block already holds. They go from the level formula through
 * pitch bend, controller, offset and tempo curves to envelopes, thinning and stepped slides. Most
 * cases build a fresh work, draw one curve and compare the resulting time and value pairs.
 * Refusals are checked through a recorder installed with SetExpEvnt, a setting shared by the
 * helpers that must be reset before the recorder goes out of scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "kadel/shell/KadelUtil.h"
#include "kadel/tests/WorkFixture.h"
#include "kadel/work/KadelWrkCrvUtil.h"
#include "kadel/work/KadelWrkUtil.h"

using kadeltest::RecordingExp;
using kadeltest::Work;

namespace {

using kadeltest::Bends;
using kadeltest::Ccs;
using kadeltest::Course;

// Every event of the block is registered under a number of its own.
void ExpectRegistered(Work& w) {
  std::vector<DWORD> numbers;
  for (POSITION p = w.blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = w.blk->GetNext(p);
    EXPECT_EQ(w.wrk.GetEvntOf(e->GetEvntNo(), 1), e) << e->GetTime();
    numbers.push_back(e->GetEvntNo());
  }
  // adjacent_find compares neighbours only, so equal numbers have to be brought together first.
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
}

TEST(KadelWorkCurve, ShapedLevels) {
  // Levels run on a grid of 127 steps: 5 of 10 is 63.5, taken as 64, and 64/127 of 1000 gives 504
  // and not 500. A shape of 16 stays flat up to step 47 and -16 is already full at step 80, the
  // mirror image. 8000 + 1000 stops at 8191, the top of the bend range.
  struct Case {
    int64_t position, length;
    LONG difference, start;
    char shape;
    short expected;
  } cases[] = {
      {5, 10, 1000, 0, 0, 504},   {5, 10, -1000, 0, 0, -504}, {10, 10, 1000, 8000, 0, 8191},
      {0, 0, 1000, 7, 0, 7},      {47, 127, 1000, 0, 16, 0},  {48, 127, 1270, 0, 16, 10},
      {127, 127, 1000, 0, 16, 1000}, {80, 127, 1000, 0, -16, 1000}, {0, 127, 1000, 0, -16, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CKadelWrkUtil::CalcPitchCrvLevel(c.position, c.length, c.difference, c.start, c.shape), c.expected)
        << c.position << "/" << c.length << " shape " << int(c.shape);
  // Controller levels use the same grid but stop at 127. 240 of 960 is step 32, and 32/127 of 40
  // gives 10.
  EXPECT_EQ(CKadelWrkUtil::CalcCrvLevel(10, 10, 300, 0, 0), 127);
  EXPECT_EQ(CKadelWrkUtil::CalcCrvLevel(240, 960, 40, 0, 0), 10);
}

TEST(KadelWorkCurve, CentsFollowTheSensitivityInForce) {
  Work w;
  // Without a sensitivity event the range is 2 semitones, so 100 cents are half of 8192.
  EXPECT_EQ(CKadelWrkUtil::ConvToPBFromCent(&w.wrk, w.blk, 0, 100), 4096);
  EXPECT_EQ(CKadelWrkUtil::ConvToPBFromCent(&w.wrk, w.blk, 0, -100), -4096);
  // The sensitivity becomes 12 semitones at 480 and 0 at 960. From 480 on, 100 cents are 8192/12,
  // rounded to 683; a sensitivity of 0 yields 0 and no division by it.
  ASSERT_EQ(CKadelWrkUtil::CrePackedTime(&w.wrk, w.blk, 480, 0x20, 0, 0, 12), 0);
  ASSERT_EQ(CKadelWrkUtil::CrePackedTime(&w.wrk, w.blk, 960, 0x20, 0, 0, 0), 0);
  EXPECT_EQ(CKadelWrkUtil::ConvToPBFromCent(&w.wrk, w.blk, 480, 100), 683);
  EXPECT_EQ(CKadelWrkUtil::ConvToPBFromCent(&w.wrk, w.blk, 960, 100), 0);
  EXPECT_EQ(CKadelWrkUtil::ConvToPBFromCent(&w.wrk, nullptr, 0, 100), 0);
  EXPECT_EQ(CKadelWrkUtil::GetPitchAdd(&w.wrk, w.blk, 1, 0, 400), 8191);  // 16384 clamped
  // With the flag at 0 the amount is already in bend units and passes through unchanged.
  EXPECT_EQ(CKadelWrkUtil::GetPitchAdd(&w.wrk, w.blk, 0, 0, 400), 400);
}

// 480 ticks in steps of 30 give 17 samples with both ends. 100 does not divide 480, so the last
// step is shortened to land on the end.
TEST(KadelWorkCurve, SamplesEveryStepAndAtTheEnd) {
  for (WORD step : {WORD{30}, WORD{100}}) {
    Work w;
    CKadelEvntList curve;
    ASSERT_EQ(CKadelWrkUtil::CrePitchCrvEvntList(&w.wrk, w.blk, &curve, 0, 480, 480, 0xE0, 0, 4096, 0, step), 0);
    std::vector<int64_t> times = kadeltest::Times(&curve);
    EXPECT_EQ(times.size(), step == 30 ? 17u : 6u);
    EXPECT_EQ(times.back(), 480);
    if (step == 100) {
      EXPECT_EQ(times, (std::vector<int64_t>{0, 100, 200, 300, 400, 480}));
    }
    CKadelWrkUtil::DelEvntList(&curve);
  }
}

TEST(KadelWorkCurve, PitchBendReplacedOrAddedOverTheStretch) {
  // One bend before, one inside and one after the stretch 240-720; a replacing curve may remove
  // only the middle one.
  auto block = [](Work& w) {
    w.Bend(0, 500);
    w.Bend(600, 77);  // inside the stretch
    w.Bend(960, -300);
  };
  {
    Work w;
    block(w);
    // The argument after the block selects the mode: 0 replaces, 1 adds, anything else is refused.
    // The middle sample is 64/127 of 4096, which is 2064.
    ASSERT_EQ(CKadelWrkUtil::CrePitchCrv(&w.wrk, w.blk, 0, 0, 0, 0, 240, 720, 720, 0xE0, 0, 4096, 0, 240), 0);
    EXPECT_EQ(Bends(w.blk), (Course{{0, 500}, {240, 0}, {480, 2064}, {720, 4096}, {960, -300}}));
    ExpectRegistered(w);
  }
  {
    Work w;
    w.Bend(0, 500);
    w.Bend(960, -300);
    // In adding mode the 500 in force at 240 lies under every sample: 500 + 2064 = 2564 and 500 +
    // 4096 = 4596.
    ASSERT_EQ(CKadelWrkUtil::CrePitchCrv(&w.wrk, w.blk, 1, 0, 0, 0, 240, 720, 720, 0xE0, 0, 4096, 0, 240), 0);
    EXPECT_EQ(Bends(w.blk), (Course{{0, 500}, {240, 500}, {480, 2564}, {720, 4596}, {960, -300}}));
    ExpectRegistered(w);
  }
  for (BYTE restore : {BYTE{1}, BYTE{0}}) {
    Work w;
    w.Bend(0, 500);
    w.Bend(960, -300);
    ASSERT_EQ(CKadelWrkUtil::CrePitchCrv(&w.wrk, w.blk, 1, restore, 0, 0, 240, 720, 960, 0xE0, 0, 4096, 0, 240), 0);
    // The curve ends at 720 but its area lasts to 960. Without restore, the end offset is still
    // added to the block's own bend there, -300 + 4096 = 3796; with restore, that bend keeps its
    // old value.
    const int at960 = restore ? -300 : -300 + 4096;
    EXPECT_EQ(Bends(w.blk), (Course{{0, 500}, {240, 500}, {480, 2564}, {720, 4596}, {960, at960}}))
        << int(restore);
  }
  {
    // An origin before the start holds the from value up to the start.
    Work w;
    ASSERT_EQ(CKadelWrkUtil::CrePitchCrvI(&w.wrk, w.blk, 0, 0, 0, 0, 0, 480, 960, 960, 0xE0, 1000, 2000, 0, 480),
              0);
    EXPECT_EQ(Bends(w.blk), (Course{{0, 1000}, {480, 1000}, {960, 2000}}));
  }
  RecordingExp exp;
  CKadelWrkUtil::SetExpEvnt(&exp);
  Work w;
  // Refused in turn: an unknown mode, a stretch of no length and a controller status for a pitch
  // curve.
  EXPECT_EQ(CKadelWrkUtil::CrePitchCrv(&w.wrk, w.blk, 2, 0, 0, 0, 240, 720, 720, 0xE0, 0, 4096, 0, 240), 1);
  EXPECT_EQ(CKadelWrkUtil::CrePitchCrv(&w.wrk, w.blk, 1, 0, 0, 0, 720, 720, 720, 0xE0, 0, 4096, 0, 240), 1);
  EXPECT_EQ(CKadelWrkUtil::CrePitchCrvI(&w.wrk, w.blk, 1, 0, 0, 0, 0, 240, 720, 720, 0xB0, 0, 4096, 0, 240), 1);
  // The origin form reports under its own name even with its origin at the start.
  EXPECT_EQ(CKadelWrkUtil::CrePitchCrvI(&w.wrk, w.blk, 2, 0, 0, 0, 240, 240, 720, 720, 0xE0, 0, 4096, 0, 240), 1);
  CKadelWrkUtil::SetExpEvnt(nullptr);
  EXPECT_EQ(exp.members, (std::vector<std::string>{"CKadelWrkUtil::CrePitchCrv", "CKadelWrkUtil::CrePitchCrv",
                                                   "CKadelWrkUtil::CrePitchCrvI", "CKadelWrkUtil::CrePitchCrvI"}));
  // A refused call must leave the block as it was, without a partly drawn curve.
  EXPECT_TRUE(Bends(w.blk).empty());
}

TEST(KadelWorkCurve, TrimmingCutsFlatEndsAndStretchesTheRest) {
  Work w;
  // The 2 asks for trimming. Untrimmed, shape 16 gives 128 samples of which the first 48 are 0;
  // trimmed, the first rising sample moves to time 0 and the rest is stretched over the full
  // length.
  ASSERT_EQ(CKadelWrkUtil::CrePitchCrv(&w.wrk, w.blk, 1, 0, 2, 0, 0, 1270, 1270, 0xE0, 0, 1270, 16, 10), 0);
  const Course c = Bends(w.blk);
  ASSERT_GE(c.size(), 2u);
  EXPECT_EQ(c.front().first, 0);
  EXPECT_GT(c.front().second, 0);  // the flat lead-in is gone
  EXPECT_LT(c.front().second, 127);
  EXPECT_EQ(c.back(), (std::pair<int64_t, int>{1270, 1270}));
  // 128 samples less the 48 flat ones, with room for two more at the ends.
  EXPECT_LT(c.size(), 128u - 48u + 2u);
  // Stretching must not put two events on one tick or make a rising curve fall.
  for (size_t i = 1; i < c.size(); ++i) {
    EXPECT_GT(c[i].first, c[i - 1].first);
    EXPECT_GE(c[i].second, c[i - 1].second);
  }
  CKadelEvntList none;
  // Without a trim flag the list is not needed, so null is accepted; with one it is refused. Equal
  // end values leave nothing to trim, which is no error.
  EXPECT_EQ(CKadelWrkUtil::MagPitchCrvEvntList(nullptr, 0, 10, 0, 1, 0, 0), 0);
  EXPECT_EQ(CKadelWrkUtil::MagPitchCrvEvntList(nullptr, 0, 10, 0, 1, 1, 0), 1);
  EXPECT_EQ(CKadelWrkUtil::MagPitchCrvEvntList(&none, 0, 10, 5, 5, 1, 1), 0);
}

TEST(KadelWorkCurve, ControllerCurvesAddToTheCourse) {
  for (BYTE restore : {BYTE{0}, BYTE{1}}) {
    Work w;
    w.Cc(0, 11, 80);
    ASSERT_EQ(CKadelWrkUtil::CreContCcCrv(&w.wrk, w.blk, 1, restore, 0, 0, 480, 1440, 1440, 0xB0, 11, 0, 40, 0, 240), 0);
    // The offset has grown to 40 at the end: 80 + 40 = 120, unless restore brings the old 80 back.
    const int last = restore ? 80 : 120;
    EXPECT_EQ(Ccs(w.blk, 11), (Course{{0, 80}, {480, 80}, {720, 90}, {960, 100}, {1200, 110}, {1440, last}}));
    ExpectRegistered(w);
  }
  {
    Work w;
    w.Cc(0, 11, 50);
    w.Cc(1680, 11, 70);
    // The curve ends at 1440 and holds its 40 up to 1920. The block's own 70 at 1680 therefore
    // becomes 110, and an event at 1920 closes the area with the same value.
    ASSERT_EQ(CKadelWrkUtil::CreContCcCrv(&w.wrk, w.blk, 1, 0, 0, 0, 480, 1440, 1920, 0xB0, 11, 0, 40, 0, 480), 0);
    EXPECT_EQ(Ccs(w.blk, 11), (Course{{0, 50}, {480, 50}, {960, 70}, {1440, 90}, {1680, 110}, {1920, 110}}));
  }
  {
    Work w;  // replaced by a centred curve: around 64
    w.Cc(960, 10, 5);
    // Centred values are offsets from 64, so -32 to 32 becomes 32 to 96; the old 5 at 960 is
    // replaced.
    ASSERT_EQ(CKadelWrkUtil::CreContCcCrv(&w.wrk, w.blk, 0, 0, 0, 1, 0, 960, 960, 0xB0, 10, -32, 32, 0, 480), 0);
    EXPECT_EQ(Ccs(w.blk, 10), (Course{{0, 32}, {480, 64}, {960, 96}}));
  }
  {
    Work w;  // below 0 the sum stops at 0
    w.Cc(0, 7, 30);
    ASSERT_EQ(CKadelWrkUtil::CreContCcCrv(&w.wrk, w.blk, 1, 0, 0, 0, 0, 480, 480, 0xB0, 7, 0, -100, 0, 480), 0);
    EXPECT_EQ(Ccs(w.blk, 7), (Course{{0, 30}, {480, 0}}));
  }
  RecordingExp exp;
  CKadelWrkUtil::SetExpEvnt(&exp);
  Work w;
  // An unknown mode is refused, and so is a pitch bend status for a controller curve.
  EXPECT_EQ(CKadelWrkUtil::CreContCcCrv(&w.wrk, w.blk, 2, 0, 0, 0, 0, 480, 480, 0xB0, 7, 0, 10, 0, 240), 1);
  EXPECT_EQ(CKadelWrkUtil::CreContCcCrvI(&w.wrk, w.blk, 1, 0, 0, 0, 0, 240, 480, 480, 0xE0, 7, 0, 10, 0, 240), 1);
  CKadelWrkUtil::SetExpEvnt(nullptr);
  EXPECT_EQ(exp.members,
            (std::vector<std::string>{"CKadelWrkUtil::CreContCcCrv", "CKadelWrkUtil::CreContCcCrvI"}));
  EXPECT_TRUE(Ccs(w.blk, 7).empty());
}

// The controller curve's steps one by one give the addition's course: the existing course, the
// curve with its levels at the existing times, then the merge; a status other than a controller's
// is refused by the steps that read or make events.
TEST(KadelWorkCurve, ControllerCurveStepsMakeTheAddition) {
  Work w;
  w.Cc(0, 11, 80);
  CKadelEvntList existing, curve;
  ASSERT_EQ(CKadelWrkUtil::CreContCcOrigEvntList(&w.wrk, w.blk, &existing, 0, 480, 1440, 1440, 0xB0, 11), 0);
  ASSERT_EQ(CKadelWrkUtil::CreContCcCrvEvntList(&w.wrk, w.blk, 0, 0, 0, &existing, &curve, 480, 1440, 1440, 0xB0, 11, 0,
                                                40, 0, 240),
            0);
  ASSERT_EQ(CKadelWrkUtil::AddContCcCrvEvnt(w.blk, &existing, &curve, 0, 0, 1440, 1440), 0);
  // The merged lists are only emptied, whereas the samples further down, never merged into a
  // block, go through DelEvntList.
  existing.RemoveAll();
  curve.RemoveAll();
  EXPECT_EQ(Ccs(w.blk, 11), (Course{{0, 80}, {480, 80}, {720, 90}, {960, 100}, {1200, 110}, {1440, 120}}));
  ExpectRegistered(w);

  // Sampled around 64, then trimmed of nothing and given levels at the existing times.
  Work s;
  CKadelEvntList samples, none;
  ASSERT_EQ(CKadelWrkUtil::CreContCcCrvEvntList(&s.wrk, s.blk, 1, &samples, 0, 960, 960, 0xB0, 10, -32, 32, 0, 480), 0);
  std::vector<int> levels;
  for (POSITION p = samples.GetHeadPosition(); p;) levels.push_back(samples.GetNext(p)->GetPost2());
  EXPECT_EQ(levels.size(), 3u);
  // Both trim flags are 0, so all three samples must survive this step and the next, which has no
  // existing events to follow.
  EXPECT_EQ(CKadelWrkUtil::MagContCcCrvEvntList(&samples, 1, 0, 960, 0xB0, 10, -32, 32, 0, 0), 0);
  EXPECT_EQ(CKadelWrkUtil::ModContCcCrvEvntList(&s.wrk, s.blk, 1, &none, &samples, 0xB0, 10, -32, 32), 0);
  EXPECT_EQ(samples.GetCount(), 3);
  CKadelWrkUtil::DelEvntList(&samples);
  samples.RemoveAll();

  // Neither a pitch bend nor a note status is accepted, and the lists receive nothing.
  for (BYTE status : {BYTE{0xE0}, BYTE{0x90}}) {
    EXPECT_EQ(CKadelWrkUtil::CreContCcOrigEvntList(&w.wrk, w.blk, &existing, 0, 0, 480, 480, status, 11), 1);
    EXPECT_EQ(CKadelWrkUtil::CreContCcCrvEvntList(&w.wrk, w.blk, 0, &curve, 0, 480, 480, status, 11, 0, 10, 0, 240), 1);
  }
  EXPECT_TRUE(curve.IsEmpty());
}

// ---- controller offset curves ----

TEST(KadelWorkCurve, OffsetCurvesFollowTheControllersOwnEvents) {
  {
    Work w;
    w.Cc(0, 11, 100);
    // The offset runs from 0 to 20 over 960 ticks and is added to the 100 in force: at 720 it is
    // 32/127 of 20, which is 5.
    ASSERT_EQ(CKadelWrkUtil::ContCcTimeRelCrv(&w.wrk, w.blk, 480, 1440, 0xB0, 11, 0, 20, 0, 240, nullptr), 0);
    EXPECT_EQ(Ccs(w.blk, 11), (Course{{0, 100}, {480, 100}, {720, 105}, {960, 110}, {1200, 115}, {1440, 120}}));
    ExpectRegistered(w);
  }
  {
    // An own event inside the area takes its own curve point; later samples start from it.
    Work w;
    w.Cc(0, 11, 100);
    w.Cc(1080, 11, 50);
    // 1080 is step 79 of 127, an offset of 12, so the own event becomes 62. The next sample builds
    // on its original 50, not on the 62: 50 + 15 = 65.
    ASSERT_EQ(CKadelWrkUtil::ContCcTimeRelCrv(&w.wrk, w.blk, 480, 1440, 0xB0, 11, 0, 20, 0, 240, nullptr), 0);
    EXPECT_EQ(Ccs(w.blk, 11),
              (Course{{0, 100}, {480, 100}, {720, 105}, {960, 110}, {1080, 62}, {1200, 65}, {1440, 70}}));
  }
  {
    // One on a sample shares it rather than getting a second event at its time.
    Work w;
    w.Cc(0, 11, 100);
    w.Cc(960, 11, 40);
    ASSERT_EQ(CKadelWrkUtil::ContCcTimeRelCrv(&w.wrk, w.blk, 480, 1440, 0xB0, 11, 0, 20, 0, 240, nullptr), 0);
    EXPECT_EQ(Ccs(w.blk, 11), (Course{{0, 100}, {480, 100}, {720, 105}, {960, 50}, {1200, 55}, {1440, 60}}));
  }
  {
    Work w;  // a large step samples only both ends; a falling offset stops at 0
    w.Cc(0, 7, 60);
    CKadelEvntList later;
    // The list holds events of the block that lie behind the area. They are shifted in place by
    // the final offset, here -120, and both stop at 0.
    later.AddTail(w.Cc(1680, 7, 90));
    later.AddTail(w.Cc(1920, 7, 70));
    ASSERT_EQ(CKadelWrkUtil::ContCcTimeRelCrv(&w.wrk, w.blk, 480, 1440, 0xB0, 7, 0, -120, 0, 5000, &later), 0);
    EXPECT_EQ(Ccs(w.blk, 7), (Course{{0, 60}, {480, 60}, {1440, 0}, {1680, 0}, {1920, 0}}));
  }
  {
    Work w;
    CKadelEvntList later;
    later.AddTail(w.Cc(1680, 7, 90));
    later.AddTail(w.Cc(1920, 7, 70));
    // The same shift upwards: 90 + 20 = 110 and 70 + 20 = 90.
    ASSERT_EQ(CKadelWrkUtil::ContCcTimeRelCrv(&w.wrk, w.blk, 480, 1440, 0xB0, 7, 0, 20, 0, 240, &later), 0);
    const Course c = Ccs(w.blk, 7);
    EXPECT_EQ(c[c.size() - 2], (std::pair<int64_t, int>{1680, 110}));
    EXPECT_EQ(c.back(), (std::pair<int64_t, int>{1920, 90}));
  }
  RecordingExp exp;
  CKadelWrkUtil::SetExpEvnt(&exp);
  Work w;
  // An empty area returns 1 without a report, while a null block and a wrong status are both
  // reported.
  EXPECT_EQ(CKadelWrkUtil::ContCcTimeRelCrv(&w.wrk, w.blk, 480, 480, 0xB0, 7, 0, 20, 0, 240, nullptr), 1);
  EXPECT_TRUE(exp.members.empty());  // an empty area is no error of the data
  EXPECT_EQ(CKadelWrkUtil::ContCcTimeRelCrv(&w.wrk, nullptr, 0, 480, 0xB0, 7, 0, 20, 0, 240, nullptr), 1);
  EXPECT_EQ(CKadelWrkUtil::ContCcTimeRelCrv(&w.wrk, w.blk, 0, 480, 0xE0, 7, 0, 20, 0, 240, nullptr), 1);
  CKadelWrkUtil::SetExpEvnt(nullptr);
  EXPECT_EQ(exp.members, (std::vector<std::string>{"CKadelWrkUtil::ContCcTimeRelCrv",
                                                   "CKadelWrkUtil::ContCcTimeRelCrv"}));
}

// ---- paste envelope and thinning ----

struct Pasted {
  CKadelEvntList list;
  // The events belong to no block, so the list's owner has to free them.
  ~Pasted() { CKadelWrkUtil::DelEvntList(&list); }
  // Fills both ends inclusively. The spacing must be above 0 or the loop would not end.
  void Fill(BYTE status, BYTE cc, int value, int64_t from, int64_t to, int64_t every) {
    for (int64_t t = from; t <= to; t += every) {
      auto* e = new CKadelWrkEvnt();
      e->SetStatus(status);
      e->SetTime(t, 0);
      _WRK_EVNT r;
      // The record is read first and written back whole, so the status and time set above are kept
      // while the data bytes change.
      e->Get(r);
      if (status == 0xE0) {
        CKadelWrkUtil::SetPitchBend(r, static_cast<short>(value));
      } else {
        r.post1 = cc;
        r.post2 = static_cast<BYTE>(value);
      }
      e->Set(r);
      list.AddTail(e);
    }
  }
  int At(int64_t time) {
    for (POSITION p = list.GetHeadPosition(); p;) {
      CKadelWrkEvnt* e = list.GetNext(p);
      if (e->GetTime() != time) continue;
      _WRK_EVNT r;
      e->Get(r);
      return r.status == 0xE0 ? CKadelWrkUtil::GetPitchBend(r) : r.post2;
    }
    // Outside the range of both bends and controllers, so an absent event cannot pass for a value.
    return -99999;
  }
};

TEST(KadelWorkCurve, PasteEnvelopes) {
  {
    Pasted p;
    p.Fill(0xE0, 0, 4096, 0, 1920, 120);
    // The attack takes 480 ticks and there is no release: 120/480 of 4096 is 1024, full height is
    // reached at 480 and held to the end.
    ASSERT_EQ(CKadelWrkUtil::EgSmfEvntList(&p.list, 0, 1920, 1920, 480, 0, 0xE0, 0), 0);
    const std::vector<int> want = {0, 1024, 2048, 3072, 4096, 4096};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(p.At(int64_t(i) * 120), want[i]) << i;
    EXPECT_EQ(p.At(1920), 4096);
  }
  {
    // The release begins before the attack is complete: it falls from the height reached.
    Pasted p;
    p.Fill(0xE0, 0, 4000, 0, 1920, 240);
    // A release of 1440 begins at 1920 - 1440 = 480, where an attack of 960 has reached only half
    // height. At 1200 half of the release is left, so 4000 * 0.5 * 0.5 = 1000.
    ASSERT_EQ(CKadelWrkUtil::EgSmfEvntList(&p.list, 0, 1920, 1920, 960, 1440, 0xE0, 0), 0);
    EXPECT_EQ(p.At(0), 0);
    EXPECT_EQ(p.At(240), 1000);
    EXPECT_EQ(p.At(480), 2000);  // scaled once, by the height reached
    EXPECT_EQ(p.At(1200), 1000);  // half of the 0.5 level at 480
    EXPECT_EQ(p.At(1920), 0);
  }
  {
    Pasted p;
    p.Fill(0xB0, 10, 100, 0, 960, 240);
    // Controller 10 is scaled around its centre of 64, not from 0: 100 lies 36 above it, and a
    // quarter of the attack gives 9.
    ASSERT_EQ(CKadelWrkUtil::EgSmfEvntList(&p.list, 0, 960, 960, 960, 0, 0xB0, 10), 0);
    EXPECT_EQ(p.At(0), 64);
    EXPECT_EQ(p.At(240), 73);  // 64 + 9
    EXPECT_EQ(p.At(960), 100);
  }
  {
    Pasted p;
    p.Fill(0xB0, 7, 100, 0, 960, 480);
    // The release is longer than the stretch and would begin before it, and the event at 480 comes
    // out as 0.
    ASSERT_EQ(CKadelWrkUtil::EgSmfEvntList(&p.list, 0, 1920, 1920, 0, 2000, 0xB0, 7), 0);
    EXPECT_EQ(p.At(480), 0);
    // A negative release, a stretch of no length and a null list are each refused.
    EXPECT_EQ(CKadelWrkUtil::EgSmfEvntList(&p.list, 0, 1920, 1920, 0, -1, 0xB0, 7), 1);
    EXPECT_EQ(CKadelWrkUtil::EgSmfEvntList(&p.list, 960, 960, 960, 10, 10, 0xB0, 7), 1);
    EXPECT_EQ(CKadelWrkUtil::EgSmfEvntList(nullptr, 0, 960, 960, 10, 10, 0xB0, 7), 1);
  }
  {
    // Bounds are made with the value in force there, before the first later event.
    Pasted p;
    p.Fill(0xB0, 7, 90, 100, 100, 1);
    // At 50 nothing is in force yet, so the controller's default is used; at 200 the 90 from tick
    // 100 still holds. At 100 an event exists already and no second one is made.
    ASSERT_EQ(CKadelWrkUtil::CreateWrkEvnt(&p.list, 0xB0, 7, 50), 0);
    ASSERT_EQ(CKadelWrkUtil::CreateWrkEvnt(&p.list, 0xB0, 7, 200), 0);
    ASSERT_EQ(CKadelWrkUtil::CreateWrkEvnt(&p.list, 0xB0, 7, 100), 0);
    EXPECT_EQ(kadeltest::Times(&p.list), (std::vector<int64_t>{50, 100, 200}));
    EXPECT_EQ(p.At(50), CKadelUtil::GetDefaultContVal(7));
    EXPECT_EQ(p.At(200), 90);
  }
}

TEST(KadelWorkCurve, ThinningKeepsTheEndsAndTheSpacing) {
  for (WORD spacing : {WORD{100}, WORD{0}}) {
    Work w;
    for (int64_t t : {0, 30, 60, 120, 200, 230}) w.Bend(t, static_cast<short>(t));
    w.Cc(40, 7, 1);  // another kind stays
    // With a spacing of 100, the events at 30 and 60 are too close to 0, and 200 is only 80 after
    // the kept 120. 230 stays as the end of the stretch. A spacing of 0 removes nothing.
    ASSERT_EQ(CKadelWrkUtil::ResoContPb(&w.wrk, w.blk, 0, 230, spacing), 0);
    std::vector<int64_t> times;
    for (const auto& b : Bends(w.blk)) times.push_back(b.first);
    EXPECT_EQ(times, spacing ? (std::vector<int64_t>{0, 120, 230}) : (std::vector<int64_t>{0, 30, 60, 120, 200, 230}));
    EXPECT_EQ(Ccs(w.blk, 7).size(), 1u);
    ExpectRegistered(w);
  }
  Work w;
  for (int64_t t : {0, 10, 20, 500}) w.Cc(t, 1, 5);
  ASSERT_EQ(CKadelWrkUtil::ResoContCc(&w.wrk, w.blk, 1, 0, 20, 50), 0);  // the stretch ends at 20
  // 20 is closer to 0 than the spacing of 50 but stays as the end; 500 lies outside the stretch.
  EXPECT_EQ(Ccs(w.blk, 1), (Course{{0, 5}, {20, 5}, {500, 5}}));
  EXPECT_EQ(CKadelWrkUtil::ResoContCc(&w.wrk, nullptr, 1, 0, 20, 50), 1);
}

// ---- tempo curves ----

using kadeltest::Tempi;

TEST(KadelWorkCurve, TempoCurvesScaleTheTempoInForce) {
  using Tempo = std::vector<std::pair<int64_t, DWORD>>;
  {
    Work w;
    // The percentage scales the speed, so the stored time per quarter note is divided by it. At
    // 480 it is 125 %, and 500000 / 1.25 = 400000. Without a tempo event, 500000 counts as in
    // force.
    ASSERT_EQ(CKadelWrkUtil::CreTempoRelCrv(&w.wrk, w.blk, 0, 1920, 100, 200, 0, 480), 0);
    EXPECT_EQ(Tempi(w.blk), (Tempo{{0, 500000}, {480, 400000}, {960, 333333}, {1440, 285714}, {1920, 250000}}));
    ExpectRegistered(w);
  }
  {
    Work w;
    w.Tempo(0, 400000);
    // A constant 100 % still writes its samples, each with the tempo in force.
    ASSERT_EQ(CKadelWrkUtil::CreTempoRelCrv(&w.wrk, w.blk, 0, 960, 100, 100, 0, 480), 0);
    EXPECT_EQ(Tempi(w.blk), (Tempo{{0, 400000}, {480, 400000}, {960, 400000}}));
  }
  {
    // A tempo change inside the stretch is scaled at its own time; later samples start from it.
    Work w;
    w.Tempo(960, 600000);
    // At 960 the curve stands at 150 %, so 600000 becomes 400000. The later samples divide the
    // original 600000: at 175 % it gives 342857, at 200 % 300000.
    ASSERT_EQ(CKadelWrkUtil::CreTempoRelCrv(&w.wrk, w.blk, 0, 1920, 100, 200, 0, 480), 0);
    EXPECT_EQ(Tempi(w.blk), (Tempo{{0, 500000}, {480, 400000}, {960, 400000}, {1440, 342857}, {1920, 300000}}));
  }
  {
    Work w;
    w.Tempo(700, 680000);
    ASSERT_EQ(CKadelWrkUtil::CreTempoRelCrv(&w.wrk, w.blk, 0, 1920, 100, 200, 0, 480), 0);
    const Tempo t = Tempi(w.blk);
    // Five samples and the own event at 700, which lies on no sample and keeps its time.
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[2], (std::pair<int64_t, DWORD>{700, 500000}));  // 680000 at 136 %
    EXPECT_EQ(t[3], (std::pair<int64_t, DWORD>{960, 453333}));
  }
  EXPECT_EQ(CKadelWrkUtil::CalcTempoCrvMag(10, 10, 50000, 100, 0), 50100);  // no clamp
  RecordingExp exp;
  CKadelWrkUtil::SetExpEvnt(&exp);
  Work w;
  // A stretch of no length returns 1 silently; only the null block is reported, hence the single
  // name below.
  EXPECT_EQ(CKadelWrkUtil::CreTempoRelCrv(&w.wrk, w.blk, 960, 960, 100, 200, 0, 480), 1);
  EXPECT_TRUE(Tempi(w.blk).empty());
  EXPECT_EQ(CKadelWrkUtil::CreTempoRelCrv(&w.wrk, nullptr, 0, 960, 100, 200, 0, 480), 1);
  CKadelWrkUtil::SetExpEvnt(nullptr);
  EXPECT_EQ(exp.members, std::vector<std::string>{"CKadelWrkUtil::CreTempoRelCrv"});
}

// ---- pitch slides ----

struct BendList {
  CKadelEvntList list;
  // Gives each value a tick of its own, 0, 1, 2 and so on, so the order is fixed and a test may
  // look at values alone.
  explicit BendList(std::vector<int> values) {
    int64_t t = 0;
    for (int v : values) {
      auto* e = new CKadelWrkEvnt();
      e->SetStatus(0xE0);
      e->SetTime(t++, 0);
      _WRK_EVNT r;
      e->Get(r);
      CKadelWrkUtil::SetPitchBend(r, static_cast<short>(v));
      e->Set(r);
      list.AddTail(e);
    }
  }
  ~BendList() { CKadelWrkUtil::DelEvntList(&list); }
  std::vector<int> Values() {
    std::vector<int> out;
    for (POSITION p = list.GetHeadPosition(); p;) {
      _WRK_EVNT r;
      list.GetNext(p)->Get(r);
      out.push_back(CKadelWrkUtil::GetPitchBend(r));
    }
    return out;
  }
};

TEST(KadelWorkCurve, SlideQuantisers) {
  {
    BendList b({0, 1000, 4000, 4100, 5000, 8191});
    // Only one whole step of 4096 fits below 8191. The first sample takes it at once, samples that
    // bring no new step are dropped, and the last one stays to mark the end.
    ASSERT_EQ(CKadelWrkUtil::ModPitchSlideEvntList(&b.list, 0, 8191, 4096.0, 0), 0);
    EXPECT_EQ(b.Values(), (std::vector<int>{4096, 4096}));
  }
  {
    // Falling mirrors rising: no step lands beyond the last whole semitone.
    BendList b({0, -1000, -4095, -4200, -8000});
    ASSERT_EQ(CKadelWrkUtil::ModPitchSlideEvntList(&b.list, 0, -8191, -4096.0, 0), 0);
    EXPECT_EQ(b.Values(), (std::vector<int>{-4096, -4096}));
  }
  {
    BendList b({-8192, -8100, -6000, -4095, -3000, 0, 100});
    // This form starts on the start value itself rather than one step ahead, and it ends exactly
    // on 0 although the last sample was 100.
    ASSERT_EQ(CKadelWrkUtil::ModPitchSlideEvntList2(&b.list, -8192, 0, 4096.0, 0), 0);
    EXPECT_EQ(b.Values(), (std::vector<int>{-8192, -8191, -4095, 0}));
  }
  {
    BendList b({0, 1000, 2730, 3000, 5460, 6000, 8000, 8190});
    // A short as the step argument is a number of steps, a double the width of one. Three steps
    // over 8190 are 2730 each. A sample that reaches a level moves on to the next, so 2730 becomes
    // 5460, while 1000 and 3000 add nothing and go.
    ASSERT_EQ(CKadelWrkUtil::ModPitchSlideEvntList(&b.list, 0, 8190, short{3}, 0), 0);
    EXPECT_EQ(b.Values(), (std::vector<int>{2730, 5460, 8190, 8190}));
  }
  {
    // A sample that has reached the end before the last one never steps beyond it.
    BendList b({0, 8190, 8190, 8190});
    ASSERT_EQ(CKadelWrkUtil::ModPitchSlideEvntList(&b.list, 0, 8190, short{3}, 0), 0);
    for (int v : b.Values()) EXPECT_LE(v, 8190);
    EXPECT_EQ(b.Values().back(), 8190);
  }
  {
    BendList b({0, 10, 20});
    // A step count or width of 0 means no steps and is no error; only the null list is. The braces
    // pick the overload, as a plain 0 would convert equally well to short and double.
    EXPECT_EQ(CKadelWrkUtil::ModPitchSlideEvntList(&b.list, 0, 8190, short{0}, 0), 0);
    EXPECT_EQ(CKadelWrkUtil::ModPitchSlideEvntList(&b.list, 0, 10, 0.0, 0), 0);
    EXPECT_EQ(b.Values(), (std::vector<int>{0, 10, 20}));  // left smooth
    EXPECT_EQ(CKadelWrkUtil::ModPitchSlideEvntList2(nullptr, 0, 10, 1.0, 0), 1);
  }
}

TEST(KadelWorkCurve, SlidesDrawnIntoTheBlock) {
  {
    Work w;
    // The target of 8191 is just short of two semitones, so the slide holds 4096 all the way up to
    // its end.
    ASSERT_EQ(CKadelWrkUtil::CrePitchSlide(&w.wrk, w.blk, 1, 0, 0, 0, 480, 480, 0xE0, 0, 8191, 0, 30), 0);
    const Course c = Bends(w.blk);
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c.front(), (std::pair<int64_t, int>{0, 4096}));  // one semitone at once
    for (const auto& [t, v] : c)
      if (t < 480) {
        EXPECT_EQ(v, 4096) << t;
      }
    ExpectRegistered(w);
  }
  {
    // Guitar slide in three equal steps ending exactly at its target.
    Work w;
    ASSERT_EQ(CKadelWrkUtil::CrePitchGtrSlide(&w.wrk, w.blk, 0, 480, 0, 8190, 3, 0, 30), 0);
    std::vector<int> values;
    for (const auto& [t, v] : Bends(w.blk)) values.push_back(v);
    // The third step is reached before the end, and the closing event repeats its level at 480.
    EXPECT_EQ(values, (std::vector<int>{2730, 5460, 8190, 8190}));
  }
  {
    // With a step count of 0 the smooth curve is merged as it is.
    Work w;
    ASSERT_EQ(CKadelWrkUtil::CrePitchGtrSlide(&w.wrk, w.blk, 0, 480, 0, 4800, 0, 0, 240), 0);
    // The middle sample is 64/127 of 4800, rounded to 2419.
    EXPECT_EQ(Bends(w.blk), (Course{{0, 0}, {240, 2419}, {480, 4800}}));
  }
  {
    // The restore flag overshoots the sampled curve by a semitone; the old value returns.
    Work w;
    w.Bend(0, 100);
    ASSERT_EQ(CKadelWrkUtil::CrePitchSlide(&w.wrk, w.blk, 1, 1, 0, 0, 480, 480, 0xE0, 0, 4096, 0, 240), 0);
    const Course c = Bends(w.blk);
    // Only the final value is checked, as restoring the old bend must win over the curve's own
    // end.
    EXPECT_EQ(c.back(), (std::pair<int64_t, int>{480, 100}));
  }
  RecordingExp exp;
  CKadelWrkUtil::SetExpEvnt(&exp);
  Work w;
  // Refused in turn: an unknown mode, a controller status, a stretch of no length, and an unknown
  // mode again with the origin at the start, which must still be reported under the origin form's
  // name.
  EXPECT_EQ(CKadelWrkUtil::CrePitchSlide(&w.wrk, w.blk, 3, 0, 0, 0, 480, 480, 0xE0, 0, 10, 0, 30), 1);
  EXPECT_EQ(CKadelWrkUtil::CrePitchSlideI(&w.wrk, w.blk, 1, 0, 0, 0, 240, 480, 480, 0xB0, 0, 10, 0, 30), 1);
  EXPECT_EQ(CKadelWrkUtil::CrePitchGtrSlide(&w.wrk, w.blk, 480, 480, 0, 10, 2, 0, 30), 1);
  EXPECT_EQ(CKadelWrkUtil::CrePitchSlideI(&w.wrk, w.blk, 3, 0, 0, 240, 240, 480, 480, 0xE0, 0, 10, 0, 30), 1);
  CKadelWrkUtil::SetExpEvnt(nullptr);
  EXPECT_EQ(exp.members, (std::vector<std::string>{"CKadelWrkUtil::CrePitchSlide", "CKadelWrkUtil::CrePitchSlideI",
                                                   "CKadelWrkUtil::CrePitchGtrSlide",
                                                   "CKadelWrkUtil::CrePitchSlideI"}));
  EXPECT_TRUE(Bends(w.blk).empty());
}

// ---- stepped slides in cents ----

TEST(KadelWorkCurve, CentSlidesConvertWithoutRounding) {
  Work w;
  // These conversions return doubles, so a fraction such as 40.96 per cent survives until a step's
  // final level is rounded. The limits still apply: 200 cents would be 8192 and stop at 8191,
  // while -8192 fits.
  EXPECT_DOUBLE_EQ(CKadelWrkCrvUtil::GetPitchAdd(&w.wrk, w.blk, 0, 200), 8191.0);
  EXPECT_DOUBLE_EQ(CKadelWrkCrvUtil::GetPitchAdd(&w.wrk, w.blk, 0, -200), -8192.0);
  EXPECT_DOUBLE_EQ(CKadelWrkCrvUtil::ConvToPBFromCent(&w.wrk, w.blk, 0, 1), 40.96);
  ASSERT_EQ(CKadelWrkUtil::CrePackedTime(&w.wrk, w.blk, 480, 0x20, 0, 0, 12), 0);
  ASSERT_EQ(CKadelWrkUtil::CrePackedTime(&w.wrk, w.blk, 960, 0x20, 0, 0, 0), 0);
  // The rounding form gives 683 for the same cents at the same place.
  EXPECT_NEAR(CKadelWrkCrvUtil::ConvToPBFromCent(&w.wrk, w.blk, 480, 100), 682.6667, 1e-3);
  EXPECT_DOUBLE_EQ(CKadelWrkCrvUtil::ConvToPBFromCent(&w.wrk, w.blk, 960, 100), 0.0);
  EXPECT_DOUBLE_EQ(CKadelWrkCrvUtil::ConvToPBFromCent(&w.wrk, nullptr, 0, 100), 0.0);
}

TEST(KadelWorkCurve, CentSlideQuantiserAndStretch) {
  {
    BendList b({0, 1000, 4000, 4100, 8191});
    // Unlike the quantiser in CKadelWrkUtil, which stops at the last step that fits, this one
    // takes the second step and cuts it to 8191.
    ASSERT_EQ(CKadelWrkCrvUtil::ModPitchSlideEvntList(&b.list, 0, 8191, 4096, 0), 0);
    EXPECT_EQ(b.Values(), (std::vector<int>{4096, 8191}));  // 8192 does not fit: the limit
  }
  {
    BendList b({0, 300, 700, 1000, 1400, 2048});
    // Steps are multiples of 682.67 rounded one by one: 683, 1365, 2048. Adding up a rounded 683
    // three times would overshoot to 2049.
    ASSERT_EQ(CKadelWrkCrvUtil::ModPitchSlideEvntList(&b.list, 0, 2048, 8192.0 / 12, 0), 0);
    EXPECT_EQ(b.Values(), (std::vector<int>{683, 1365, 2048}));
  }
  {
    BendList b({0, -3000, -5000});
    // Falling, the second full step fits exactly, so -8192 is reached without a cut.
    ASSERT_EQ(CKadelWrkCrvUtil::ModPitchSlideEvntList(&b.list, 0, -8192, -4096, 0), 0);
    EXPECT_EQ(b.Values(), (std::vector<int>{-4096, -8192}));
  }
  {
    BendList b({0, 100});
    // The constructor put the samples at ticks 0 and 1. The tail is moved to 240, so the stretch
    // to 480 has a gap to close; the last value is also set to the target of 4096.
    b.list.GetTail()->SetTime(240, 0);
    b.list.GetHead()->SetTime(0, 0);
    ASSERT_EQ(CKadelWrkCrvUtil::MagTimeEvntList(&b.list, 0, 4096, 0, 480), 0);
    EXPECT_EQ(kadeltest::Times(&b.list), (std::vector<int64_t>{0, 480}));
    EXPECT_EQ(b.Values(), (std::vector<int>{0, 4096}));
  }
  BendList b({0, 100});
  EXPECT_EQ(CKadelWrkCrvUtil::ModPitchSlideEvntList(&b.list, 0, 100, 0.0, 0), 0);
  EXPECT_EQ(b.Values(), (std::vector<int>{0, 100}));
  EXPECT_EQ(CKadelWrkCrvUtil::ModPitchSlideEvntList(nullptr, 0, 100, 1.0, 0), 1);
}

TEST(KadelWorkCurve, CentSlidesDrawnIntoTheBlock) {
  {
    Work w;
    w.Bend(0, 500);
    w.Bend(600, 77);
    w.Bend(960, -300);
    // The range is given in cents, 0 to 200, or two semitones. The old bend at 600 lies inside the
    // slide and is replaced, while those at 0 and 960 stay.
    ASSERT_EQ(CKadelWrkCrvUtil::CrePitchSlide(&w.wrk, w.blk, 0, 0, 240, 240, 720, 720, 0, 200, 0, 30), 0);
    const Course c = Bends(w.blk);
    EXPECT_EQ(c.front(), (std::pair<int64_t, int>{0, 500}));
    EXPECT_EQ(c.back(), (std::pair<int64_t, int>{960, -300}));
    EXPECT_EQ(c[1], (std::pair<int64_t, int>{240, 4096}));  // one semitone as the slide begins
    EXPECT_EQ(c[c.size() - 2], (std::pair<int64_t, int>{720, 8191}));
    // Leaves out the first and last events, the block's own; between them only the two semitone
    // levels may occur, with no smooth samples.
    for (size_t i = 1; i + 1 < c.size(); ++i) EXPECT_TRUE(c[i].second == 4096 || c[i].second == 8191) << c[i].first;
    ExpectRegistered(w);
  }
  {
    // From an earlier first time the raised pitch already holds.
    Work w;
    ASSERT_EQ(CKadelWrkCrvUtil::CrePitchSlide(&w.wrk, w.blk, 1, 1, 0, 240, 720, 720, 100, 200, 0, 240), 0);
    const Course c = Bends(w.blk);
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c.front(), (std::pair<int64_t, int>{0, 4096}));
  }
  RecordingExp exp;
  CKadelWrkUtil::SetExpEvnt(&exp);
  Work w;
  // An unknown mode and a slide whose start equals its end are both refused and reported.
  EXPECT_EQ(CKadelWrkCrvUtil::CrePitchSlide(&w.wrk, w.blk, 2, 0, 0, 0, 480, 480, 0, 100, 0, 30), 1);
  EXPECT_EQ(CKadelWrkCrvUtil::CrePitchSlide(&w.wrk, w.blk, 1, 0, 0, 480, 480, 480, 0, 100, 0, 30), 1);
  CKadelWrkUtil::SetExpEvnt(nullptr);
  EXPECT_EQ(exp.members, (std::vector<std::string>{"CKadelWrkCrvUtil::CrePitchSlide",
                                                   "CKadelWrkCrvUtil::CrePitchSlide"}));
}

}  // namespace
