#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "kadel/shell/KadelUtil.h"
#include "kadel/tests/WorkFixture.h"
#include "kadel/work/KadelWrkUtil.h"

using kadeltest::RecordingExp;
using kadeltest::Work;

namespace {

using Course = std::vector<std::pair<int64_t, int>>;

CKadelWrkEvnt* Bend(Work& w, int64_t time, short value) {
  auto* e = new CKadelWrkEvnt(w.blk, w.nextNo++);
  e->SetStatus(0xE0);
  e->SetTime(time, 1);
  _WRK_EVNT r;
  e->Get(r);
  CKadelWrkUtil::SetPitchBend(r, value);
  e->Set(r);
  w.blk->Sort(e, 1);
  return e;
}

Course Bends(CKadelWrkBlk* blk) {
  Course out;
  for (POSITION p = blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = blk->GetNext(p);
    _WRK_EVNT r;
    e->Get(r);
    if (r.status == 0xE0) out.emplace_back(r.time, CKadelWrkUtil::GetPitchBend(r));
  }
  return out;
}

Course Ccs(CKadelWrkBlk* blk, BYTE cc) {
  Course out;
  for (POSITION p = blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = blk->GetNext(p);
    if (e->GetStatus() == 0xB0 && e->GetPost1() == cc) {
      out.emplace_back(e->GetTime(), e->GetPost2());
      EXPECT_EQ(e->GetPost3(), 0) << e->GetTime();  // back to a plain value
    }
  }
  return out;
}

// Every event of the block is registered under a number of its own.
void ExpectRegistered(Work& w) {
  std::vector<DWORD> numbers;
  for (POSITION p = w.blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = w.blk->GetNext(p);
    EXPECT_EQ(w.wrk.GetEvntOf(e->GetEvntNo(), 1), e) << e->GetTime();
    numbers.push_back(e->GetEvntNo());
  }
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
}

TEST(KadelWorkCurve, ShapedLevels) {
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
  EXPECT_EQ(CKadelWrkUtil::CalcCrvLevel(10, 10, 300, 0, 0), 127);
  EXPECT_EQ(CKadelWrkUtil::CalcCrvLevel(240, 960, 40, 0, 0), 10);
}

TEST(KadelWorkCurve, CentsFollowTheSensitivityInForce) {
  Work w;
  EXPECT_EQ(CKadelWrkUtil::ConvToPBFromCent(&w.wrk, w.blk, 0, 100), 4096);
  EXPECT_EQ(CKadelWrkUtil::ConvToPBFromCent(&w.wrk, w.blk, 0, -100), -4096);
  ASSERT_EQ(CKadelWrkUtil::CrePackedTime(&w.wrk, w.blk, 480, 0x20, 0, 0, 12), 0);
  ASSERT_EQ(CKadelWrkUtil::CrePackedTime(&w.wrk, w.blk, 960, 0x20, 0, 0, 0), 0);
  EXPECT_EQ(CKadelWrkUtil::ConvToPBFromCent(&w.wrk, w.blk, 480, 100), 683);
  EXPECT_EQ(CKadelWrkUtil::ConvToPBFromCent(&w.wrk, w.blk, 960, 100), 0);
  EXPECT_EQ(CKadelWrkUtil::ConvToPBFromCent(&w.wrk, nullptr, 0, 100), 0);
  EXPECT_EQ(CKadelWrkUtil::GetPitchAdd(&w.wrk, w.blk, 1, 0, 400), 8191);  // 16384 clamped
  EXPECT_EQ(CKadelWrkUtil::GetPitchAdd(&w.wrk, w.blk, 0, 0, 400), 400);
}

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
  auto block = [](Work& w) {
    Bend(w, 0, 500);
    Bend(w, 600, 77);  // inside the stretch
    Bend(w, 960, -300);
  };
  {
    Work w;
    block(w);
    ASSERT_EQ(CKadelWrkUtil::CrePitchCrv(&w.wrk, w.blk, 0, 0, 0, 0, 240, 720, 720, 0xE0, 0, 4096, 0, 240), 0);
    EXPECT_EQ(Bends(w.blk), (Course{{0, 500}, {240, 0}, {480, 2064}, {720, 4096}, {960, -300}}));
    ExpectRegistered(w);
  }
  {
    Work w;
    Bend(w, 0, 500);
    Bend(w, 960, -300);
    ASSERT_EQ(CKadelWrkUtil::CrePitchCrv(&w.wrk, w.blk, 1, 0, 0, 0, 240, 720, 720, 0xE0, 0, 4096, 0, 240), 0);
    EXPECT_EQ(Bends(w.blk), (Course{{0, 500}, {240, 500}, {480, 2564}, {720, 4596}, {960, -300}}));
    ExpectRegistered(w);
  }
  for (BYTE restore : {BYTE{1}, BYTE{0}}) {
    Work w;
    Bend(w, 0, 500);
    Bend(w, 960, -300);
    ASSERT_EQ(CKadelWrkUtil::CrePitchCrv(&w.wrk, w.blk, 1, restore, 0, 0, 240, 720, 960, 0xE0, 0, 4096, 0, 240), 0);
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
  EXPECT_EQ(CKadelWrkUtil::CrePitchCrv(&w.wrk, w.blk, 2, 0, 0, 0, 240, 720, 720, 0xE0, 0, 4096, 0, 240), 1);
  EXPECT_EQ(CKadelWrkUtil::CrePitchCrv(&w.wrk, w.blk, 1, 0, 0, 0, 720, 720, 720, 0xE0, 0, 4096, 0, 240), 1);
  EXPECT_EQ(CKadelWrkUtil::CrePitchCrvI(&w.wrk, w.blk, 1, 0, 0, 0, 0, 240, 720, 720, 0xB0, 0, 4096, 0, 240), 1);
  CKadelWrkUtil::SetExpEvnt(nullptr);
  EXPECT_EQ(exp.members, (std::vector<std::string>{"CKadelWrkUtil::CrePitchCrv", "CKadelWrkUtil::CrePitchCrv",
                                                   "CKadelWrkUtil::CrePitchCrvI"}));
  EXPECT_TRUE(Bends(w.blk).empty());
}

TEST(KadelWorkCurve, TrimmingCutsFlatEndsAndStretchesTheRest) {
  Work w;
  ASSERT_EQ(CKadelWrkUtil::CrePitchCrv(&w.wrk, w.blk, 1, 0, 2, 0, 0, 1270, 1270, 0xE0, 0, 1270, 16, 10), 0);
  const Course c = Bends(w.blk);
  ASSERT_GE(c.size(), 2u);
  EXPECT_EQ(c.front().first, 0);
  EXPECT_GT(c.front().second, 0);  // the flat lead-in is gone
  EXPECT_LT(c.front().second, 127);
  EXPECT_EQ(c.back(), (std::pair<int64_t, int>{1270, 1270}));
  EXPECT_LT(c.size(), 128u - 48u + 2u);
  for (size_t i = 1; i < c.size(); ++i) {
    EXPECT_GT(c[i].first, c[i - 1].first);
    EXPECT_GE(c[i].second, c[i - 1].second);
  }
  CKadelEvntList none;
  EXPECT_EQ(CKadelWrkUtil::MagPitchCrvEvntList(nullptr, 0, 10, 0, 1, 0, 0), 0);
  EXPECT_EQ(CKadelWrkUtil::MagPitchCrvEvntList(nullptr, 0, 10, 0, 1, 1, 0), 1);
  EXPECT_EQ(CKadelWrkUtil::MagPitchCrvEvntList(&none, 0, 10, 5, 5, 1, 1), 0);
}

TEST(KadelWorkCurve, ControllerCurvesAddToTheCourse) {
  for (BYTE restore : {BYTE{0}, BYTE{1}}) {
    Work w;
    w.Cc(0, 11, 80);
    ASSERT_EQ(CKadelWrkUtil::CreContCcCrv(&w.wrk, w.blk, 1, restore, 0, 0, 480, 1440, 1440, 0xB0, 11, 0, 40, 0, 240), 0);
    const int last = restore ? 80 : 120;
    EXPECT_EQ(Ccs(w.blk, 11), (Course{{0, 80}, {480, 80}, {720, 90}, {960, 100}, {1200, 110}, {1440, last}}));
    ExpectRegistered(w);
  }
  {
    Work w;
    w.Cc(0, 11, 50);
    w.Cc(1680, 11, 70);
    ASSERT_EQ(CKadelWrkUtil::CreContCcCrv(&w.wrk, w.blk, 1, 0, 0, 0, 480, 1440, 1920, 0xB0, 11, 0, 40, 0, 480), 0);
    EXPECT_EQ(Ccs(w.blk, 11), (Course{{0, 50}, {480, 50}, {960, 70}, {1440, 90}, {1680, 110}, {1920, 110}}));
  }
  {
    Work w;  // replaced by a centred curve: around 64
    w.Cc(960, 10, 5);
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
  EXPECT_EQ(CKadelWrkUtil::CreContCcCrv(&w.wrk, w.blk, 2, 0, 0, 0, 0, 480, 480, 0xB0, 7, 0, 10, 0, 240), 1);
  EXPECT_EQ(CKadelWrkUtil::CreContCcCrvI(&w.wrk, w.blk, 1, 0, 0, 0, 0, 240, 480, 480, 0xE0, 7, 0, 10, 0, 240), 1);
  CKadelWrkUtil::SetExpEvnt(nullptr);
  EXPECT_EQ(exp.members,
            (std::vector<std::string>{"CKadelWrkUtil::CreContCcCrv", "CKadelWrkUtil::CreContCcCrvI"}));
  EXPECT_TRUE(Ccs(w.blk, 7).empty());
}

}  // namespace
