#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "kadel/loader/KadelFileIO.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/tests/WorkFixture.h"
#include "kadel/work/KadelWrkUtil.h"

using kadeltest::RecordingExp;
using kadeltest::Work;

namespace {

using kadeltest::Bends;
using kadeltest::Ccs;
using kadeltest::Course;

// A library course as the SMF reader yields it: free events counted from 0.
struct Library {
  CKadelEvntList list;
  ~Library() { CKadelWrkUtil::DelEvntList(&list); }
  Library& Bend(int64_t time, short value) {
    auto* e = new CKadelWrkEvnt();
    e->SetStatus(0xE0);
    e->SetTime(time, 0);
    _WRK_EVNT r;
    e->Get(r);
    CKadelWrkUtil::SetPitchBend(r, value);
    e->Set(r);
    list.AddTail(e);
    return *this;
  }
  Library& Cc(int64_t time, BYTE cc, BYTE value) {
    auto* e = new CKadelWrkEvnt();
    e->SetStatus(0xB0);
    e->SetTime(time, 0);
    e->SetPost1(cc);
    e->SetPost2(value);
    list.AddTail(e);
    return *this;
  }
};

void ExpectRegistered(Work& w) {
  for (POSITION p = w.blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = w.blk->GetNext(p);
    EXPECT_EQ(w.wrk.GetEvntOf(e->GetEvntNo(), 1), e) << e->GetTime();
    EXPECT_EQ(e->GetOwner(), w.blk);
  }
}

TEST(KadelWorkPaste, BendCourseAddedOverTheArea) {
  Library lib;
  lib.Bend(0, 0).Bend(240, 4096).Bend(480, 0);
  {
    Work w;
    w.Bend(0, 1000);
    w.Note(2400, 60, 100, 240);
    ASSERT_EQ(CKadelWrkUtil::CreFileSmfContPb(&w.wrk, w.blk, 960, 1920, &lib.list, 0, 50, 100), 0);
    EXPECT_EQ(Bends(w.blk), (Course{{0, 1000}, {960, 1000}, {1200, 3048}, {1440, 1000}, {2400, 1000}}));
    ExpectRegistered(w);
  }
  struct Case {
    WORD timePercent;
    BYTE type;
    Course expected;
  } cases[] = {
      {200, 0x04, {{960, 0}, {1440, 2048}, {1920, 0}}},  // 480 ticks on lands 960 after the first: kept
      {250, 0x04, {{960, 0}, {1560, 2048}, {1920, 0}}},  // 1200 after the first: dropped
      {100, 0x14, {{960, 0}, {1440, 2048}, {1920, 0}}},  // fitted: the last lands on the area end
  };
  for (const Case& c : cases) {
    Work w;
    ASSERT_EQ(CKadelWrkUtil::CreFileSmfContPb(&w.wrk, w.blk, 960, 1920, &lib.list, c.type, 50, c.timePercent), 0);
    EXPECT_EQ(Bends(w.blk), c.expected) << c.timePercent << " " << int(c.type);
  }
  {
    // With no later note the extension runs to the end of time, and nothing is left there.
    Work w;
    ASSERT_EQ(CKadelWrkUtil::CreFileSmfContPb(&w.wrk, w.blk, 960, 1920, &lib.list, 0, 100, 100), 0);
    const Course c = Bends(w.blk);
    ASSERT_FALSE(c.empty());
    EXPECT_LT(c.back().first, KADEL_NO_TIME);
  }
  {
    // An origin equal to the area start is the plain form; an earlier one holds the first value.
    Work plain, same, earlier;
    ASSERT_EQ(CKadelWrkUtil::CreFileSmfContPb(&plain.wrk, plain.blk, 960, 1920, &lib.list, 0x04, 100, 100), 0);
    ASSERT_EQ(CKadelWrkUtil::CreFileSmfContPbI(&same.wrk, same.blk, 960, 960, 1920, &lib.list, 0x04, 100, 100), 0);
    EXPECT_EQ(Bends(plain.blk), Bends(same.blk));
    Library rising;
    rising.Bend(0, 500).Bend(480, 1000);
    ASSERT_EQ(CKadelWrkUtil::CreFileSmfContPbI(&earlier.wrk, earlier.blk, 480, 960, 1920, &rising.list, 0x04, 100, 100),
              0);
    EXPECT_EQ(Bends(earlier.blk).front(), (std::pair<int64_t, int>{480, 500}));
  }
}

TEST(KadelWorkPaste, EnvelopesAndDeviation) {
  Library lib;
  for (int64_t t = 0; t <= 960; t += 120) lib.Bend(t, 4096);
  {
    Work w;
    ASSERT_EQ(CKadelWrkUtil::CreFileSmfContPbEg(&w.wrk, w.blk, 0, 960, &lib.list, 0x04, 480, 0, 100, 100), 0);
    const Course c = Bends(w.blk);
    EXPECT_EQ(c[0], (std::pair<int64_t, int>{0, 0}));
    EXPECT_EQ(c[2], (std::pair<int64_t, int>{240, 2048}));
    EXPECT_EQ(c[4], (std::pair<int64_t, int>{480, 4096}));
  }
  {
    // One random factor for the whole course: every value keeps its ratio to the others.
    CKadelUtil::InitRand(5);
    Work w;
    ASSERT_EQ(
        CKadelWrkUtil::CreFileSmfContPbEg2(&w.wrk, w.blk, 0, 960, &lib.list, 0x04, 0, 0, 50, 40, 100), 0);
    const Course c = Bends(w.blk);
    ASSERT_GE(c.size(), 2u);
    for (const auto& [t, v] : c) EXPECT_EQ(v, c.front().second) << t;
    EXPECT_NE(c.front().second, 2048);
  }
}

TEST(KadelWorkPaste, ControllerCourses) {
  {
    // Replacing removes only the pasted controller's events in the stretch.
    Work w;
    w.Cc(600, 7, 90);
    w.Cc(700, 10, 30);
    Library lib;
    lib.Cc(0, 7, 20).Cc(480, 7, 40);
    ASSERT_EQ(CKadelWrkUtil::CreFileSmfContCc(&w.wrk, w.blk, 480, 960, &lib.list, 0x0C, 7, 100), 0);
    EXPECT_EQ(Ccs(w.blk, 7), (Course{{480, 20}, {960, 40}}));
    EXPECT_EQ(Ccs(w.blk, 10), (Course{{700, 30}}));
    ExpectRegistered(w);
  }
  {
    // Centred: a pasted 64 leaves the course alone, others add their distance from 64.
    Work w;
    w.Cc(0, 10, 50);
    Library lib;
    lib.Cc(0, 10, 64).Cc(240, 10, 74).Cc(480, 10, 64);
    ASSERT_EQ(CKadelWrkUtil::CreFileSmfContCc(&w.wrk, w.blk, 480, 960, &lib.list, 0x44, 10, 100), 0);
    EXPECT_EQ(Ccs(w.blk, 10), (Course{{0, 50}, {480, 50}, {720, 60}, {960, 50}}));
  }
  {
    // The second layout: 0x01 replaces, 0x04 keeps the extension at t2.
    EXPECT_EQ(CKadelWrkUtil::ResetCcType(0x01), 0x08);
    EXPECT_EQ(CKadelWrkUtil::ResetCcType(0x3F), 0x08 | 0x04 | 0x10 | 0x20 | 0x40);
    EXPECT_EQ(CKadelWrkUtil::ResetPbType(0x3F), 0x08 | 0x04 | 0x10 | 0x20);
    Work w;
    w.Cc(700, 1, 99);
    w.Note(2000, 60, 100, 10);
    Library lib;
    lib.Cc(0, 1, 10).Cc(480, 1, 20);
    ASSERT_EQ(CKadelWrkUtil::CreFileSmfContCc2(&w.wrk, w.blk, 480, 960, &lib.list, 0x05, 1, 100), 0);
    EXPECT_EQ(Ccs(w.blk, 1), (Course{{480, 10}, {960, 20}}));
    Work x;
    x.Note(2000, 60, 100, 10);
    ASSERT_EQ(CKadelWrkUtil::CreFileSmfContCc2(&x.wrk, x.blk, 480, 960, &lib.list, 0x00, 1, 100), 0);
    EXPECT_EQ(Ccs(x.blk, 1).back().first, 2000);  // extended to the next note start
  }
  RecordingExp exp;
  CKadelWrkUtil::SetExpEvnt(&exp);
  Work w;
  Library empty;
  EXPECT_EQ(CKadelWrkUtil::CreFileSmfContCc(&w.wrk, w.blk, 0, 960, &empty.list, 0, 7, 100), 1);
  EXPECT_EQ(CKadelWrkUtil::CreFileSmfContPb(&w.wrk, w.blk, 0, 960, nullptr, 0x08, 100, 100), 1);
  CKadelWrkUtil::SetExpEvnt(nullptr);
  EXPECT_EQ(exp.members,
            (std::vector<std::string>{"CKadelWrkUtil::CreFileSmfContCc", "CKadelWrkUtil::CreFileSmfContPb"}));
}

TEST(KadelWorkPaste, LibraryFilesLoaded) {
  // A format-0 file: a bend at 0 and at one quarter, then the end of the track.
  const unsigned char smf[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 13,
                               0x00, 0xE0, 0x00, 0x40, 0x83, 0x60, 0xE0, 0x00, 0x60, 0x00, 0xFF, 0x2F, 0x00};
  char path[] = "/tmp/kadel-paste-XXXXXX.mid";
  const int fd = mkstemps(path, 4);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, smf, sizeof smf), static_cast<ssize_t>(sizeof smf));
  close(fd);
  CKadelFileIO reader;
  CKadelEvntList* list = nullptr;
  EXPECT_EQ(CKadelWrkUtil::LoadFileSmf(&reader, path, &list), 0);
  ASSERT_NE(list, nullptr);
  Work w;
  ASSERT_EQ(CKadelWrkUtil::CreFileSmfContPb(&w.wrk, w.blk, 0, 960, list, 0x04, 100, 100), 0);
  EXPECT_EQ(Bends(w.blk), (Course{{0, 0}, {480, 4096}, {960, 0}}));
  unlink(path);

  RecordingExp exp;
  CKadelWrkUtil::SetExpEvnt(&exp);
  CKadelEvntList empty;
  CKadelEvntList* set = &empty;
  EXPECT_EQ(CKadelWrkUtil::LoadFileSmf(nullptr, "lib/bend.mid", &set), 1);
  CKadelEvntList* none = nullptr;
  EXPECT_EQ(CKadelWrkUtil::LoadFileSmf(&reader, "/nonexistent/x.mid", &none), 1);
  CKadelWrkUtil::SetExpEvnt(nullptr);
  ASSERT_EQ(exp.details.size(), 2u);
  EXPECT_EQ(exp.details[0], "\xCC\xA7\xB2\xD9\x96\xBC = lib/bend.mid");
}

}  // namespace
