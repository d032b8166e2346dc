// The stroke group's arpeggio sets: the values they print, and what the creation run makes of
// broken chords with them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kadel/params/KadelRulPrmBeat.h"
#include "kadel/params/KadelRulPrmStroke.h"
#include "kadel/tests/RuleRunFixture.h"

namespace {

using kadeltest::HasLine;
using kadeltest::RuleRun;
using kadeltest::SetText;
using kadeltest::SubText;

TEST(KadelArpeggioSets, TheThreeNoteTextPrintsTheGroupsValues) {
  struct Case {
    const char *what;
    std::function<void(CKadelRulPrmStroke &, CKadelRulPrmBeat &)> change;
    std::vector<std::string> lines;
  } cases[] = {
      {"defaults",
       [](CKadelRulPrmStroke &, CKadelRulPrmBeat &) {},
       {"#val2:_val233 *  0.07", "#val3:_val233 *  0.04", "#val1: 4.00", "#val5:_val233 *  1.30 * 3",
        "#val88:_val233 *  0.30", "#val50:1", "#val51:1", "#val199:1", "#val31:32", "#val32:-8", "#val33:-4",
        "#val34:16"}},
      {"switches as signed bytes",
       [](CKadelRulPrmStroke &s, CKadelRulPrmBeat &) {
         s.m_Arp3SimulSw = 0;
         s.m_Arp3RngSw = 0xFF;
         s.m_Arp3IrregSw = 0x80;
       },
       {"#val50:0", "#val51:-1", "#val199:-128"}},
      {"velocities as signed words",
       [](CKadelRulPrmStroke &s, CKadelRulPrmBeat &) {
         s.m_Arp3Velo1 = -32768;
         s.m_Arp3VeloBase = 0;
       },
       {"#val31:-32768", "#val34:0"}},
      {"beat tolerances and gap",
       [](CKadelRulPrmStroke &s, CKadelRulPrmBeat &b) {
         b.arpPeriodTolerance = 0.125;
         b.chordTolerance = 0.5;
         b.constantGap = 10;
         s.m_Arp3CycleMax = 2;
       },
       {"#val2:_val233 *  0.12", "#val3:_val233 *  0.50", "#val1:10.00", "#val5:_val233 *  2.00 * 3"}},
  };
  for (const Case &c : cases) {
    CKadelRulPrmSet params;
    c.change(params.stroke, params.beat);
    ASSERT_TRUE(params.stroke.BuildSet(125));
    const std::string text = params.stroke.GetText().str();
    for (const std::string &line : c.lines) EXPECT_TRUE(HasLine(text, line)) << c.what << ": " << line;
    EXPECT_EQ(params.stroke.GetName().str(), "3NoteArp");
    for (const char *line : {"#set:125", "#name:3NoteArp", "#exv:3,7", "#dir:0", "#prob:exv3,exv7:1"})
      EXPECT_TRUE(HasLine(text, line)) << line;
  }
}

// Triplet eighths (160 ticks, 150 long) of a C major triad, cycle after cycle from `first` (the
// second measure unless told), run through the chord count and the three-note arpeggio.
struct Arpeggio {
  struct Options {
    int cycles = 2;
    bool bass = false, after = false;
    int64_t first = 1920;
    int secondCycleUp = 0;  // semitones the second cycle lies higher
    std::string mark;       // a set of the test's own, run just before the arpeggio
    std::function<void(CKadelRulPrmStroke &)> change;
  };
  RuleRun r{std::vector<int>{}};
  explicit Arpeggio(const Options &o) {
    const int keys[3] = {60, 64, 67};
    for (int c = 0; c < o.cycles; ++c)
      for (int k = 0; k < 3; ++k)
        r.notes.push_back(r.t.w.Note(o.first + c * 480 + k * 160,
                                     static_cast<BYTE>(keys[k] + (c == 1 ? o.secondCycleUp : 0)), 80, 150));
    if (o.bass) r.notes.push_back(r.t.w.Note(o.first, 48, 80, 400));
    if (o.after) r.notes.push_back(r.t.w.Note(o.first + o.cycles * 480, 72, 80, 400));
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    if (o.change) o.change(params.stroke);
    std::string text = SubText(params, 19);
    for (int n : {114, 22, 127}) text += SetText(params, n);
    text += o.mark + SetText(params, 125);
    EXPECT_EQ(r.Load(params, {}, text), 0);
    EXPECT_TRUE(r.loader.said.empty());
    EXPECT_EQ(r.mgr.Create(), 0);
  }
  std::vector<int> Slot(int slot, size_t from, size_t count) const {
    const std::vector<int> all = r.NoteInfo(slot);
    return {all.begin() + static_cast<long>(from), all.begin() + static_cast<long>(from + count)};
  }
};

TEST(KadelArpeggioRun, EachCycleRingsOnUntilTheNextAndItsNotesGetTheirVelocities) {
  // Every cycle's notes sound until just before their counterparts in the next
  // cycle, less the gap; the last cycle up to the note after it, or without one
  // to its own latest end.
  const int ring = 480 - 4;
  struct Case {
    const char *what;
    int cycles;
    bool bass, after;
    std::vector<int> durations, velocities, bits;
  } cases[] = {
      {"two cycles, nothing after",
       2,
       false,
       false,
       {ring, ring, ring, 470, 310, 150},
       {112, 72, 76, 112, 72, 76},
       {1160, 136, 136, 1160, 136, 136}},
      {"four cycles, a note after and a bass under the first",
       4,
       true,
       true,
       {ring, ring, ring, ring, ring, ring, ring, ring, ring, 476, 316, 156},
       {112, 72, 76, 112, 72, 76, 112, 72, 76, 112, 72, 76},
       {1160, 136, 136, 1160, 136, 136, 1160, 136, 136, 1160, 136, 136}},
  };
  for (const Case &c : cases) {
    Arpeggio::Options o;
    o.cycles = c.cycles;
    o.bass = c.bass;
    o.after = c.after;
    Arpeggio a(o);
    const size_t n = static_cast<size_t>(c.cycles) * 3;
    EXPECT_EQ(a.Slot(1, 0, n), c.durations) << c.what;
    EXPECT_EQ(a.Slot(3, 0, n), c.velocities) << c.what;
    EXPECT_EQ(a.Slot(9, 0, n), c.bits) << c.what;
    if (c.bass) {
      // The bass struck with the first note: raised by 16 and marked, its
      // length its own.
      EXPECT_EQ(a.Slot(3, n, 1), std::vector<int>{96}) << c.what;
      EXPECT_EQ(a.Slot(9, n, 1), std::vector<int>{1024}) << c.what;
      EXPECT_EQ(a.Slot(1, n, 1), std::vector<int>{400}) << c.what;
    }
  }
}

TEST(KadelArpeggioRun, CyclesThatFailATestAreLeftAloneUnlessItsSwitchIsOff) {
  using Change = std::function<void(CKadelRulPrmStroke &)>;
  // The cycles' second note (E) taken by a slur, their third (G) by a bend.
  const std::string slurred =
      "\n\n#set:900\n#name:markSlur\n#dir:0\n#func1:CKadelSrchKeyCmp( "
      "_thisEvnt, 64, &_val1)\n"
      "#func2:CKadelSrchBreak( "
      "_val1)\n#prob:1\n#func3:CKadelSrchPutNoteInfoBit( _thisEvnt, 9, 7, 1)\n";
  const std::string bent =
      "\n\n#set:901\n#name:markBend\n#dir:0\n#func1:CKadelSrchKeyCmp( "
      "_thisEvnt, 67, &_val1)\n"
      "#func2:CKadelSrchBreak( "
      "_val1)\n#prob:1\n#func3:CKadelSrchPutNoteInfoBit( _thisEvnt, 9, 3, 1)\n";
  struct Case {
    const char *what;
    int cycles;
    int64_t first;
    int secondCycleUp;
    std::string mark;
    Change change;
    bool taken;
  } cases[] = {
      {"one cycle only", 1, 1920, 0, "", {}, false},
      {"a note taken by a slur", 2, 1920, 0, slurred, {}, false},
      {"a note taken by a bend", 2, 1920, 0, bent, {}, false},
      // The first cycle starts a triplet before the bar line.
      {"a cycle across a bar line", 2, 1760, 0, "", {}, false},
      {"a cycle across a bar line, allowed", 2, 1760, 0, "", [](CKadelRulPrmStroke &s) { s.m_Arp3IrregSw = 0; }, true},
      {"cycles an octave apart", 2, 1920, 12, "", {}, false},
      {"cycles that long are no arpeggio", 2, 1920, 0, "", [](CKadelRulPrmStroke &s) { s.m_Arp3CycleMax = 0.3; },
       false},
      {"notes that short are no arpeggio", 2, 1920, 0, "", [](CKadelRulPrmStroke &s) { s.m_Arp3DurMin = 0.32; }, false},
  };
  for (const Case &c : cases) {
    Arpeggio::Options o;
    o.cycles = c.cycles;
    o.first = c.first;
    o.secondCycleUp = c.secondCycleUp;
    o.mark = c.mark;
    o.change = c.change;
    Arpeggio a(o);
    const size_t n = static_cast<size_t>(c.cycles) * 3;
    const std::vector<int> velocities = a.Slot(3, 0, n);
    if (c.taken) {
      EXPECT_EQ(velocities, (std::vector<int>{112, 72, 76, 112, 72, 76})) << c.what;
      continue;
    }
    EXPECT_EQ(a.Slot(1, 0, n), std::vector<int>(n, 150)) << c.what;
    EXPECT_EQ(velocities, std::vector<int>(n, 80)) << c.what;
    EXPECT_EQ(a.r.Prob(125), std::vector<double>(n, 0)) << c.what;
  }
}

}  // namespace
