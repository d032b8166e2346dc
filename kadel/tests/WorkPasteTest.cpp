/*
 * Pastes library courses of pitch bends and controller events into a block and checks the result
 * as pairs of time and value. The courses come from a hand-built Library, from a small MIDI file
 * written byte by byte, or from files that csvmidi makes. A CKadelWrkUtil call pastes each one
 * into the block of a fresh Work, and Bends or Ccs reads the block back. The paste calls return 0
 * on success and 1 on refusal. Refusals are reported to a handler shared through CKadelWrkUtil, so
 * a test that installs a RecordingExp has to clear it before that object goes out of scope.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "kadel/loader/KadelFileIO.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/tests/WorkFixture.h"
#include "kadel/work/KadelWrkUtil.h"
#include "testing/ToolCheck.h"

using kadeltest::RecordingExp;
using kadeltest::Work;

namespace {

using kadeltest::Bends;
using kadeltest::Ccs;
using kadeltest::Course;

// A library course as the SMF reader yields it: free events counted from 0.
struct Library {
  CKadelEvntList list;
  // The list holds plain pointers made with new, so the events are freed here. A Library has to
  // outlive the paste calls that read its list.
  ~Library() { CKadelWrkUtil::DelEvntList(&list); }
  // The value is signed around a centre of 0, unlike the number in a MIDI message, whose centre is
  // 8192. Each event goes to the tail, so chained calls have to come in time order.
  Library& Bend(int64_t time, short value) {
    auto* e = new CKadelWrkEvnt();
    e->SetStatus(0xE0);
    e->SetTime(time, 0);
    // The bend is set through a record: Get fills it from the event, SetPitchBend changes it and
    // Set writes it back. Without the last step the event would not receive the value.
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

// Walks the whole block and looks each event up again by its number. Two events sharing a number
// would fail, since the lookup can return only one of them, and so would an event that was listed
// but never entered in the work.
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
    // Type 0 adds the course to the block's own bend and extends it to the next note. Values are
    // halved, so at 1200 the result is 1000 + 4096 * 50 / 100 = 3048. At 2400, where the note
    // starts, the block's 1000 is written again.
    ASSERT_EQ(CKadelWrkUtil::CreFileSmfContPb(&w.wrk, w.blk, 960, 1920, &lib.list, 0, 50, 100), 0);
    EXPECT_EQ(Bends(w.blk), (Course{{0, 1000}, {960, 1000}, {1200, 3048}, {1440, 1000}, {2400, 1000}}));
    ExpectRegistered(w);
  }
  struct Case {
    // Stretches each event's distance from the first one: at 200 the library event at 240 lands on
    // 960 + 480 = 1440.
    WORD timePercent;
    // 0x04 ends the course at the area end instead of extending it. 0x14 adds 0x10, which scales
    // the course to the area, so its 480 ticks become 960.
    BYTE type;
    Course expected;
  } cases[] = {
      {200, 0x04, {{960, 0}, {1440, 2048}, {1920, 0}}},  // 480 ticks on lands 960 after the first: kept
      {250, 0x04, {{960, 0}, {1560, 2048}, {1920, 0}}},  // 1200 after the first: dropped
      {100, 0x14, {{960, 0}, {1440, 2048}, {1920, 0}}},  // fitted: the last lands on the area end
  };
  for (const Case& c : cases) {
    Work w;
    // One library serves all the cases, so a paste that altered its events would spoil the cases
    // after it. Values are halved here too, which turns 4096 into 2048.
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
    // The course starts at 500 rather than 0, so the value held from the origin at 480 can be told
    // apart from a block without bends.
    rising.Bend(0, 500).Bend(480, 1000);
    ASSERT_EQ(CKadelWrkUtil::CreFileSmfContPbI(&earlier.wrk, earlier.blk, 480, 960, 1920, &rising.list, 0x04, 100, 100),
              0);
    EXPECT_EQ(Bends(earlier.blk).front(), (std::pair<int64_t, int>{480, 500}));
  }
}

TEST(KadelWorkPaste, EnvelopesAndDeviation) {
  Library lib;
  // A flat library: any difference between the pasted values can only come from the envelope or
  // the deviation.
  for (int64_t t = 0; t <= 960; t += 120) lib.Bend(t, 4096);
  {
    Work w;
    // The 480 after the type is the length of the rise. Halfway, at 240, the value is 4096 * 240 /
    // 480 = 2048, and it is full at 480. Events lie 120 ticks apart, so those two are c[2] and
    // c[4].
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
    // A single event would only be compared with itself, and an empty course has no front to read.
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
    // 0x0C joins 0x08, which replaces, with 0x04, which stops at the area end. Pasted events may
    // land on both ends of the stretch, here 480 and 960.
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
    // 0x44 joins 0x40, the centred form, with 0x04. The 74 at library time 240 lands on 720 as 50
    // + (74 - 64) = 60, and the closing 64 brings the course back to 50.
    ASSERT_EQ(CKadelWrkUtil::CreFileSmfContCc(&w.wrk, w.blk, 480, 960, &lib.list, 0x44, 10, 100), 0);
    EXPECT_EQ(Ccs(w.blk, 10), (Course{{0, 50}, {480, 50}, {720, 60}, {960, 50}}));
  }
  {
    // The second layout: 0x01 replaces, 0x04 keeps the extension at t2.
    EXPECT_EQ(CKadelWrkUtil::ResetCcType(0x01), 0x08);
    // The controller form yields 0x40, the centred bit, among its flags; the bend form given the
    // same input does not.
    EXPECT_EQ(CKadelWrkUtil::ResetCcType(0x3F), 0x08 | 0x04 | 0x10 | 0x20 | 0x40);
    EXPECT_EQ(CKadelWrkUtil::ResetPbType(0x3F), 0x08 | 0x04 | 0x10 | 0x20);
    Work w;
    w.Cc(700, 1, 99);
    w.Note(2000, 60, 100, 10);
    Library lib;
    lib.Cc(0, 1, 10).Cc(480, 1, 20);
    // 0x05 is 0x01 with 0x04, so the 99 at 700 goes and the course ends at 960 without running on
    // to the note at 2000.
    ASSERT_EQ(CKadelWrkUtil::CreFileSmfContCc2(&w.wrk, w.blk, 480, 960, &lib.list, 0x05, 1, 100), 0);
    EXPECT_EQ(Ccs(w.blk, 1), (Course{{480, 10}, {960, 20}}));
    Work x;
    x.Note(2000, 60, 100, 10);
    ASSERT_EQ(CKadelWrkUtil::CreFileSmfContCc2(&x.wrk, x.blk, 480, 960, &lib.list, 0x00, 1, 100), 0);
    EXPECT_EQ(Ccs(x.blk, 1).back().first, 2000);  // extended to the next note start
  }
  RecordingExp exp;
  // Only EXPECT checks stand between setting and clearing the handler. An ASSERT that failed there
  // would return early and leave CKadelWrkUtil pointing at a destroyed local.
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
  // mkstemps overwrites the six X characters in place, so this has to be a writable array. The 4
  // passed to it is the length of the .mid suffix.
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
  // The file has no bend at 960. The 0 there is the value of the block, which had no bends of its
  // own, written where the course ends.
  EXPECT_EQ(Bends(w.blk), (Course{{0, 0}, {480, 4096}, {960, 0}}));
  unlink(path);

  RecordingExp exp;
  CKadelWrkUtil::SetExpEvnt(&exp);
  CKadelEvntList empty;
  CKadelEvntList* set = &empty;
  // The two failures differ: the first call has no reader, the second has one but is given a path
  // that does not exist.
  EXPECT_EQ(CKadelWrkUtil::LoadFileSmf(nullptr, "lib/bend.mid", &set), 1);
  CKadelEvntList* none = nullptr;
  EXPECT_EQ(CKadelWrkUtil::LoadFileSmf(&reader, "/nonexistent/x.mid", &none), 1);
  CKadelWrkUtil::SetExpEvnt(nullptr);
  // Each failed load leaves one detail. The count is asserted first because an element is read
  // next, and that one ends with the path asked for.
  ASSERT_EQ(exp.details.size(), 2u);
  EXPECT_EQ(exp.details[0], "\xCC\xA7\xB2\xD9\x96\xBC = lib/bend.mid");
}

// The front ends' replacement and addition steps, each over an area already worked out (960 to
// 1920, no extension; origin 480 for the origin forms), with library courses that csvmidi made.
// The block holds a bend of 1000 and controller 7 at 10 from the start.
TEST(KadelWorkPaste, ReplacementAndAdditionStepsWithLibraryFiles) {
  // Checked before the temporary directory is made, since every library file below is converted by
  // this command.
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("csvmidi"), "csvmidi (package midicsv)");
  char tmpl[] = "/tmp/kadel_steps_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  auto make = [&](const std::string& name, const std::string& events) {
    const std::string csv = dir + "/" + name + ".csv", mid = dir + "/" + name + ".mid";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before csvmidi reads it. The track ends at 480, so events passed in must not lie later than
    // that.
    std::ofstream(csv) << "0, 0, Header, 0, 1, 480\n1, 0, Start_track\n"
                       << events << "1, 480, End_track\n0, 0, End_of_file\n";
    // This has to be an EXPECT: ASSERT macros return without a value, which a lambda returning a
    // string does not allow.
    EXPECT_EQ(std::system(("csvmidi " + csv + " " + mid).c_str()), 0);
    return mid;
  };
  // Bends of 2000, 4000 and 0; controller 7 at 20, 40 and 60: a quarter note apart.
  const std::string bendFile = make("bend",
                                    "1, 0, Pitch_bend_c, 0, 10192\n1, 240, Pitch_bend_c, 0, 12192\n"
                                    "1, 480, Pitch_bend_c, 0, 8192\n");
  const std::string ccFile = make("cc",
                                  "1, 0, Control_c, 0, 7, 20\n1, 240, Control_c, 0, 7, 40\n"
                                  "1, 480, Control_c, 0, 7, 60\n");
  CKadelFileIO bendReader, ccReader;
  CKadelEvntList *bend = nullptr, *cc = nullptr;
  ASSERT_EQ(CKadelWrkUtil::LoadFileSmf(&bendReader, bendFile.c_str(), &bend), 0);
  ASSERT_EQ(CKadelWrkUtil::LoadFileSmf(&ccReader, ccFile.c_str(), &cc), 0);

  using U = CKadelWrkUtil;
  using Step = std::function<int(Work&)>;
  // Bends at half their value; the envelope forms rise from 0 over 480 ticks; no deviation.
  struct Case {
    const char* name;
    Step step;
    // True compares the bends and expects controller 7 to stay as it was; false does the reverse.
    bool bend;
    Course expected;
  } cases[] = {
      {"PbForAdd",
       [&](Work& w) { return U::CreFileSmfContPbForAdd(&w.wrk, w.blk, 960, 1920, 1920, bend, 0, 50, 100, 0xE0, 0); },
       true,
       {{0, 1000}, {960, 2000}, {1200, 3000}, {1440, 1000}, {1920, 1000}}},
      {"PbForReplace",
       [&](Work& w) {
         // Replacement ignores the block's 1000: at 1200 it gives 4000 * 50 / 100 = 2000, where
         // addition gives 3000.
         return U::CreFileSmfContPbForReplace(&w.wrk, w.blk, 960, 1920, 1920, bend, 0, 50, 100, 0xE0, 0);
       },
       true,
       {{0, 1000}, {960, 1000}, {1200, 2000}, {1440, 0}, {1920, 0}}},
      {"PbForAddI",
       [&](Work& w) {
         // From the origin at 480 up to the area start the first library value is held: 1000 +
         // 2000 * 50 / 100 = 2000 at both 480 and 960.
         return U::CreFileSmfContPbForAddI(&w.wrk, w.blk, 480, 960, 1920, 1920, bend, 0, 50, 100, 0xE0, 0);
       },
       true,
       {{0, 1000}, {480, 2000}, {960, 2000}, {1200, 3000}, {1440, 1000}, {1920, 1000}}},
      {"PbForReplaceI",
       [&](Work& w) {
         return U::CreFileSmfContPbForReplaceI(&w.wrk, w.blk, 480, 960, 1920, 1920, bend, 0, 50, 100, 0xE0, 0);
       },
       true,
       {{0, 1000}, {480, 1000}, {960, 1000}, {1200, 2000}, {1440, 0}, {1920, 0}}},
      {"PbEgForAdd",
       [&](Work& w) {
         // The rise is counted from the area start. At 960 it adds nothing; at 1200 it is half
         // done and adds 4000 * 50 / 100 / 2 = 1000, giving 2000.
         return U::CreFileSmfContPbEgForAdd(&w.wrk, w.blk, 960, 1920, 1920, bend, 0, 480, 0, 50, 100, 0xE0, 0);
       },
       true,
       {{0, 1000}, {960, 1000}, {1200, 2000}, {1440, 1000}, {1920, 1000}}},
      {"PbEgForReplace",
       [&](Work& w) {
         return U::CreFileSmfContPbEgForReplace(&w.wrk, w.blk, 960, 1920, 1920, bend, 0, 480, 0, 50, 100, 0xE0, 0);
       },
       true,
       {{0, 1000}, {960, 0}, {1200, 1000}, {1440, 0}, {1920, 0}}},
      {"PbEgForAddI",
       [&](Work& w) {
         // The value held from the origin is not shaped by the envelope: 480 gets the full 2000,
         // and the course drops to 1000 at 960, where the rise begins.
         return U::CreFileSmfContPbEgForAddI(&w.wrk, w.blk, 480, 960, 1920, 1920, bend, 0, 480, 0, 50, 100, 0xE0, 0);
       },
       true,
       {{0, 1000}, {480, 2000}, {960, 1000}, {1200, 2000}, {1440, 1000}, {1920, 1000}}},
      {"PbEgForReplaceI",
       [&](Work& w) {
         return U::CreFileSmfContPbEgForReplaceI(&w.wrk, w.blk, 480, 960, 1920, 1920, bend, 0, 480, 0, 50, 100, 0xE0,
                                                 0);
       },
       true,
       {{0, 1000}, {480, 1000}, {960, 0}, {1200, 1000}, {1440, 0}, {1920, 0}}},
      {"PbEg2ForAdd",
       [&](Work& w) {
         // The Eg2 forms take the deviation after the value percentage. At 0 nothing random is
         // left, so the results equal those of the Eg forms and no seed is needed.
         return U::CreFileSmfContPbEg2ForAdd(&w.wrk, w.blk, 960, 1920, 1920, bend, 0, 480, 0, 50, 0, 100, 0xE0, 0);
       },
       true,
       {{0, 1000}, {960, 1000}, {1200, 2000}, {1440, 1000}, {1920, 1000}}},
      {"PbEg2ForReplace",
       [&](Work& w) {
         return U::CreFileSmfContPbEg2ForReplace(&w.wrk, w.blk, 960, 1920, 1920, bend, 0, 480, 0, 50, 0, 100, 0xE0, 0);
       },
       true,
       {{0, 1000}, {960, 0}, {1200, 1000}, {1440, 0}, {1920, 0}}},
      {"PbEg2ForAddI",
       [&](Work& w) {
         return U::CreFileSmfContPbEg2ForAddI(&w.wrk, w.blk, 480, 960, 1920, 1920, bend, 0, 480, 0, 50, 0, 100, 0xE0,
                                              0);
       },
       true,
       {{0, 1000}, {480, 2000}, {960, 1000}, {1200, 2000}, {1440, 1000}, {1920, 1000}}},
      {"PbEg2ForReplaceI",
       [&](Work& w) {
         return U::CreFileSmfContPbEg2ForReplaceI(&w.wrk, w.blk, 480, 960, 1920, 1920, bend, 0, 480, 0, 50, 0, 100,
                                                  0xE0, 0);
       },
       true,
       {{0, 1000}, {480, 1000}, {960, 0}, {1200, 1000}, {1440, 0}, {1920, 0}}},
      // The boundary at the area end keeps the block's own value there: the course stops before it.
      {"CcForAdd",
       [&](Work& w) { return U::CreFileSmfContCcForAdd(&w.wrk, w.blk, 960, 1920, 1920, cc, 0, 100, 0xB0, 7); },
       false,
       {{0, 10}, {960, 30}, {1200, 50}, {1440, 70}, {1920, 10}}},
      {"CcForReplace",
       [&](Work& w) { return U::CreFileSmfContCcForReplace(&w.wrk, w.blk, 960, 1920, 1920, cc, 0, 100, 0xB0, 7); },
       false,
       {{0, 10}, {960, 20}, {1200, 40}, {1440, 60}, {1920, 0}}},
      {"CcForAddI",
       [&](Work& w) { return U::CreFileSmfContCcForAddI(&w.wrk, w.blk, 480, 960, 1920, 1920, cc, 0, 100, 0xB0, 7); },
       false,
       {{0, 10}, {480, 30}, {960, 30}, {1200, 50}, {1440, 70}, {1920, 10}}},
      {"CcForReplaceI",
       [&](Work& w) {
         // Replacement closes the area with 0 at 1920, neither the last pasted 60 nor the block's
         // own 10, which the addition forms return to.
         return U::CreFileSmfContCcForReplaceI(&w.wrk, w.blk, 480, 960, 1920, 1920, cc, 0, 100, 0xB0, 7);
       },
       false,
       {{0, 10}, {480, 20}, {960, 20}, {1200, 40}, {1440, 60}, {1920, 0}}},
  };
  for (const Case& c : cases) {
    // Each step gets a new block, because a paste changes the block and the expected courses all
    // start from the same two events.
    Work w;
    w.Bend(0, 1000);
    w.Cc(0, 7, 10);
    ASSERT_EQ(c.step(w), 0) << c.name;
    EXPECT_EQ(c.bend ? Bends(w.blk) : Ccs(w.blk, 7), c.expected) << c.name;
    // The other kind is left alone.
    const Course untouched = c.bend ? Course{{0, 10}} : Course{{0, 1000}};
    EXPECT_EQ(c.bend ? Ccs(w.blk, 7) : Bends(w.blk), untouched) << c.name;
    ExpectRegistered(w);
  }
  // Refusals: no block; for a bend also no library list; no events to read a course from.
  Work w;
  EXPECT_EQ(U::CreFileSmfContPbForReplace(&w.wrk, nullptr, 960, 1920, 1920, bend, 0, 50, 100, 0xE0, 0), 1);
  EXPECT_EQ(U::CreFileSmfContPbForReplace(&w.wrk, w.blk, 960, 1920, 1920, nullptr, 0, 50, 100, 0xE0, 0), 1);
  EXPECT_EQ(U::CreFileSmfContCcForAddI(&w.wrk, nullptr, 480, 960, 1920, 1920, cc, 0, 100, 0xB0, 7), 1);
  CKadelEvntList empty;
  // Controllers refuse a list without events, because there is no first value to start a course
  // from.
  EXPECT_EQ(U::CreFileSmfContCcForAdd(&w.wrk, w.blk, 960, 1920, 1920, &empty, 0, 100, 0xB0, 7), 1);
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace
