// Measure, conductor and time functions: measure texts, positions of times, the conductor of
// the fake song host (960 ticks to the quarter, so its tick 7680 is work tick 3840), the
// presence of notes in a stretch of time and the length of a library file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kadel/loader/KadelFileIO.h"
#include "kadel/rules/search/KadelSrchMeas.h"
#include "kadel/shell/KadelCash.h"
#include "kadel/tests/SrchFake.h"
#include "kadel/tests/WorkFixture.h"
#include "kadel/tests/fake/HostFixture.h"

using kadeltest::FakeData;
using kadeltest::FakeSet;
using kadeltest::FakeSrchHost;
using kadeltest::MakeSrch;
using kadeltest::SrchArg;
using kadeltest::SrchMaker;

namespace {

// Runs the measure, conductor and time functions on work notes, with the fixture's host serving as
// the song. SetUp makes a new song and ties it, the work and the current note to one rule set. The
// tests pass rows to Run, which builds the elements, calls Search and returns the output values
// for comparison with the row. Two clocks are in play: events are added to the song in its own
// ticks, while the functions take and give work ticks, which are half as many.
class SrchMeas : public zep::kadel::test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    host->NewSong();
    // With a length of 100 these notes overlap: 3940 to 4040 and 4000 to 4100. The stretch 3850 to
    // 3900 used below touches the first one alone.
    for (int64_t t : {3840, 3940, 4000}) notes.push_back(work.Note(t, 60, 90, 100));
    notes.push_back(work.Note(150, 62, 90, 30));
    for (CKadelWrkEvnt* n : notes) n->NewErrArray();
    set.wrk = &work.wrk;
    set.current = notes[0];
    set.song = host;
    // Lets the fake host mark this set's current note when an event argument does not resolve.
    srch.marking = &set;
  }
  CKadelRulElm* Ev(int i) {
    FakeData* d = srch.Data("CKadelRulDataEvnt", 1);
    d->note = notes[static_cast<size_t>(i)];
    return srch.Ref(d, 1);
  }
  // Runs a function whose inputs are `args` (kEv + i for note i) and whose outputs are value
  // variables; gives the outputs' values.
  std::vector<double> Run(const SrchMaker& make, const std::vector<SrchArg>& args, int outs, int* result) {
    std::vector<CKadelRulElm*> e;
    // A number from kEv upwards stands for a note, and the rest goes through SrchArg::Make, which
    // prefers the text to the number.
    for (const SrchArg& a : args) e.push_back(a.text == nullptr && a.v >= kEv ? Ev(static_cast<int>(a.v - kEv)) : a.Make(srch));
    std::vector<FakeData*> out;
    for (int k = 0; k < outs; ++k) {
      // Outputs start at -99, a value no row expects, so an output that was not written shows up.
      // They follow the inputs in the order of the constructor's elements.
      out.push_back(srch.Data("CKadelRulDataVal", 10 + k, -99));
      e.push_back(srch.Ref(out.back()));
    }
    *result = make(srch.Set(&set), e)->Search();
    // Read after Search has run, since the functions write straight into these records.
    std::vector<double> v;
    for (FakeData* d : out) v.push_back(d->val);
    return v;
  }

  static constexpr double kEv = 1e9;
  kadeltest::Work work;
  std::vector<CKadelWrkEvnt*> notes;  // 3840, 3940, 4000 and a short one at 150-180
  FakeSrchHost srch;
  FakeSet set;
};

struct Row {
  const char* name;
  SrchMaker make;
  std::vector<SrchArg> args;
  std::vector<double> want;
  int result;
};

}  // namespace

TEST_F(SrchMeas, MeasureTextsTimesAndNotes) {
  const double E = kEv;
  // Measure texts follow C number prefixes: 0x7 is 7 and 015 is octal, 8 + 5 = 13. For the time
  // functions, a note that starts inside the stretch and ends after it gives 1 (3840 to 3940 in
  // 3000 to 3900), one wholly inside gives 3 (150 to 180 in 100 to 200), and one sounding
  // throughout gives 4.
  const Row rows[] = {
      {"measure of 7/2/0", MakeSrch<CKadelSrchMeasToMeas>(), {"7/2/0"}, {7}, 0},
      {"beat of 7/2/0", MakeSrch<CKadelSrchMeasToBeat>(), {"7/2/0"}, {2}, 0},
      {"tick of 0x7/2/015", MakeSrch<CKadelSrchMeasToTick>(), {"0x7/2/015"}, {13}, 0},
      {"beat of x/2/0", MakeSrch<CKadelSrchMeasToBeat>(), {"x/2/0"}, {0}, 1},
      {"on the first tick of a measure", MakeSrch<CKadelSrchTimeFromMeas>(), {E + 0}, {0}, 0},
      {"100 into a measure", MakeSrch<CKadelSrchTimeFromMeas>(), {E + 1}, {100}, 0},
      {"no span", MakeSrch<CKadelSrchWrkTime>(), {100, 100}, {0}, 0},
      {"held through", MakeSrch<CKadelSrchWrkTime>(), {3850, 3900}, {4}, 0},
      {"starts and ends inside", MakeSrch<CKadelSrchTime>(), {E + 3, 100, 200}, {3}, 0},
      {"block of the note only", MakeSrch<CKadelSrchTime>(), {E + 3, 3000, 3900}, {1}, 0},
      {"negative range", MakeSrch<CKadelSrchWrkTime>(), {-1, 200}, {0}, 1},
  };
  for (const Row& r : rows) {
    int result = -1;
    // The size of the wanted list also sets how many output variables are made, so a row must list
    // all outputs of its function.
    EXPECT_EQ(Run(r.make, r.args, static_cast<int>(r.want.size()), &result), r.want) << r.name;
    EXPECT_EQ(result, r.result) << r.name;
  }
  FakeData* text = srch.Data("CKadelRulDataStr", 1);
  // Measure 3 starts at 3840, so 3940 is its first beat plus 100 ticks.
  CKadelSrchTimeToMeas toMeas(srch.Set(&set), 1, srch.Lit(3940), srch.Ref(text));
  EXPECT_EQ(toMeas.Search(), 0);
  EXPECT_EQ(text->str.str(), "3/1/100");
  // The same text variable is used again, so the failing call has to clear the 3/1/100 left in it.
  CKadelSrchTimeToMeas negative(srch.Set(&set), 2, srch.Lit(-1), srch.Ref(text));
  EXPECT_EQ(negative.Search(), 1);
  EXPECT_EQ(text->str.str(), "");
  EXPECT_EQ(set.errText.str(), "");  // a negative time is not named
}

TEST_F(SrchMeas, ConductorOfTheSong) {
  zep::kadel::test::FakeEvent tempo;
  tempo.kind = MPEVENT_META;
  tempo.time = 960;  // work tick 480
  // The last three bytes give 400000 microseconds per quarter note, and 60000000 / 400000 = 150,
  // the tempo expected after tick 480.
  tempo.data = {0x51, 0x06, 0x1A, 0x80};
  host->AddEvent(host->Conductor(), host->ConductorBlock(), tempo);
  // Song tick 7680 is work tick 3840, so 3839 still has the old meter and 3840 has the new one.
  // The note at 4000 is then 160 ticks past the change.
  host->AddMeter(7680, 3, 2);
  const double E = kEv;
  // At a negative time the functions return 1 but still write their outputs: 120 for a tempo, 0
  // for the others.
  const Row rows[] = {
      {"tempo before the change", MakeSrch<CKadelSrchMstrTempo>(), {100}, {120}, 0},
      {"tempo after the change", MakeSrch<CKadelSrchMstrTempo>(), {1000}, {150}, 0},
      {"tempo and its time", MakeSrch<CKadelSrchMstrTempo2>(), {1000}, {150, 480}, 0},
      {"negative time", MakeSrch<CKadelSrchMstrTempo>(), {-1}, {120}, 1},
      {"tempo and its time at a negative time", MakeSrch<CKadelSrchMstrTempo2>(), {-1}, {120, 0}, 1},
      {"meter at a negative time", MakeSrch<CKadelSrchMstrMeter>(), {-1}, {0, 0}, 1},
      {"key at a negative time", MakeSrch<CKadelSrchMstrKey>(), {-2000}, {0, 0}, 1},
      {"meter before", MakeSrch<CKadelSrchMstrMeter>(), {3839}, {4, 2}, 0},
      {"meter after", MakeSrch<CKadelSrchMstrMeter>(), {3840}, {3, 2}, 0},
      {"key", MakeSrch<CKadelSrchMstrKey>(), {100}, {0, 0}, 0},
      {"no chord", MakeSrch<CKadelSrchMstrChord>(), {100}, {0, 0, 0, 0}, 0},
      {"since the meter change", MakeSrch<CKadelSrchMstrGetTimeFromMeter>(), {E + 2}, {160}, 0},
  };
  for (const Row& r : rows) {
    int result = -1;
    EXPECT_EQ(Run(r.make, r.args, static_cast<int>(r.want.size()), &result), r.want) << r.name;
    EXPECT_EQ(result, r.result) << r.name;
  }
  // Without a song nothing is asked.
  set.song = nullptr;
  // With no song the tempo is again 120, but here the call succeeds, unlike the one at a negative
  // time.
  int result = -1;
  EXPECT_EQ(Run(MakeSrch<CKadelSrchMstrTempo>(), {1000}, 1, &result), std::vector<double>{120});
  EXPECT_EQ(result, 0);
}

TEST_F(SrchMeas, LengthOfALibraryFile) {
  // mkdtemp replaces the X characters in place, so this must be a writable array, and dir is
  // copied from it after the call.
  char tmpl[] = "/tmp/kadel_lib_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const unsigned char smf[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 14,
                               0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0x83, 0x60, 0xFF, 0x2F, 0};
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before a search opens it.
  std::ofstream(dir + "/trill.mid", std::ios::binary).write(reinterpret_cast<const char*>(smf), sizeof smf);
  CString lib((dir + "/").c_str());
  const CString before = CKadelUtil::GetLibPath();
  // The library path is shared beyond this test, so the earlier one is put back at the end. The
  // checks from here on are EXPECT, which go on after a failure; an ASSERT would return early and
  // skip the restoring and the removal of the directory.
  CKadelUtil::SetLibPath(&lib);
  CKadelCash::Attach();
  int result = -1;
  EXPECT_EQ(Run(MakeSrch<CKadelSrchGetSmfSize>(), {"trill.mid"}, 1, &result), std::vector<double>{960});
  EXPECT_EQ(result, 0);
  // A file that does not exist writes 0 and returns 1.
  EXPECT_EQ(Run(MakeSrch<CKadelSrchGetSmfSize>(), {"none.mid"}, 1, &result), std::vector<double>{0});
  EXPECT_EQ(result, 1);
  CKadelCash::Detach();
  CString restore = before;
  CKadelUtil::SetLibPath(&restore);
  std::system(("rm -rf " + dir).c_str());
}
