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

TEST(KadelArpeggioSets, TheTextsPrintTheGroupsValues) {
  using Change = std::function<void(CKadelRulPrmStroke&, CKadelRulPrmBeat&)>;
  struct Case {
    int set;
    const char* what;
    Change change;
    std::vector<std::string> lines;
  } cases[] = {
      {125,
       "defaults",
       [](CKadelRulPrmStroke&, CKadelRulPrmBeat&) {},
       {"#val2:_val233 *  0.07", "#val3:_val233 *  0.04", "#val1: 4.00", "#val5:_val233 *  1.30 * 3",
        "#val88:_val233 *  0.30", "#val50:1", "#val51:1", "#val199:1", "#val31:32", "#val32:-8", "#val33:-4",
        "#val34:16"}},
      {125,
       "switches as signed bytes",
       [](CKadelRulPrmStroke& s, CKadelRulPrmBeat&) {
         s.m_Arp3SimulSw = 0;
         s.m_Arp3RngSw = 0xFF;
         s.m_Arp3IrregSw = 0x80;
       },
       {"#val50:0", "#val51:-1", "#val199:-128"}},
      {125,
       "velocities as signed words",
       [](CKadelRulPrmStroke& s, CKadelRulPrmBeat&) {
         s.m_Arp3Velo1 = -32768;
         s.m_Arp3VeloBase = 0;
       },
       {"#val31:-32768", "#val34:0"}},
      {125,
       "beat tolerances and gap",
       [](CKadelRulPrmStroke& s, CKadelRulPrmBeat& b) {
         b.arpPeriodTolerance = 0.125;
         b.chordTolerance = 0.5;
         b.constantGap = 10;
         s.m_Arp3CycleMax = 2;
       },
       {"#val2:_val233 *  0.12", "#val3:_val233 *  0.50", "#val1:10.00", "#val5:_val233 *  2.00 * 3"}},
      {153,
       "defaults",
       [](CKadelRulPrmStroke&, CKadelRulPrmBeat&) {},
       {"#val2:_val285 *  0.07", "#val3:_val285 *  0.04", "#val1: 4.00", "#val5:_val285 *  1.30 * 4",
        "#val88:_val285 *  0.30", "#val50:1", "#val51:1", "#val199:1", "#val31:32", "#val32:-8", "#val33:-2",
        "#val217:-4", "#val34:16"}},
      // The three-note set's own fields leave it as it is.
      {153,
       "its own fields only",
       [](CKadelRulPrmStroke& s, CKadelRulPrmBeat&) {
         s.m_Arp3Velo1 = 5;
         s.m_Arp3CycleMax = 2;
         s.m_Arp4Velo4 = 7;
         s.m_Arp4IrregSw = 0xFE;
       },
       {"#val31:32", "#val5:_val285 *  1.30 * 4", "#val217:7", "#val199:-2"}},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet params;
    c.change(params.stroke, params.beat);
    ASSERT_TRUE(params.stroke.BuildSet(c.set));
    const std::string text = params.stroke.GetText().str();
    for (const std::string& line : c.lines) EXPECT_TRUE(HasLine(text, line)) << c.set << " " << c.what << ": " << line;
    const std::string name = c.set == 125 ? "3NoteArp" : "4NoteArp";
    EXPECT_EQ(params.stroke.GetName().str(), name);
    for (const std::string& line : {"#set:" + std::to_string(c.set), "#name:" + name, std::string("#exv:3,7"),
                                    std::string("#dir:0"), std::string("#prob:exv3,exv7:1")})
      EXPECT_TRUE(HasLine(text, line)) << c.set << " " << line;
  }
}

// Broken chords of `keys`, cycle after cycle of a quarter each from `first` (the second measure
// unless told), each note 150 long, run through the chord count and the arpeggio set of cycles
// that size.
struct Arpeggio {
  struct Options {
    std::vector<int> keys = {60, 64, 67};
    int cycles = 2;
    bool bass = false, after = false;
    int64_t first = 1920;
    int secondCycleUp = 0;  // semitones the second cycle lies higher
    std::string mark;       // a set of the test's own, run just before the arpeggio
    std::function<void(CKadelRulPrmStroke&)> change;
  };
  RuleRun r{std::vector<int>{}};
  explicit Arpeggio(const Options& o) {
    const int64_t step = 480 / static_cast<int64_t>(o.keys.size());
    for (int c = 0; c < o.cycles; ++c)
      for (size_t k = 0; k < o.keys.size(); ++k)
        r.notes.push_back(r.t.w.Note(o.first + c * 480 + static_cast<int64_t>(k) * step,
                                     static_cast<BYTE>(o.keys[k] + (c == 1 ? o.secondCycleUp : 0)), 80, 150));
    if (o.bass) r.notes.push_back(r.t.w.Note(o.first, 48, 80, 400));
    if (o.after) r.notes.push_back(r.t.w.Note(o.first + o.cycles * 480, 72, 80, 400));
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    if (o.change) o.change(params.stroke);
    std::string text = SubText(params, 19);
    for (int n : {114, 22, 127}) text += SetText(params, n);
    text += o.mark + SetText(params, o.keys.size() == 4 ? 153 : 125);
    EXPECT_EQ(r.Load(params, {}, text), 0);
    EXPECT_TRUE(r.loader.said.empty());
    EXPECT_EQ(r.mgr.Create(), 0);
  }
  std::vector<int> Slot(int slot, size_t from, size_t count) const {
    const std::vector<int> all = r.NoteInfo(slot);
    return {all.begin() + static_cast<long>(from), all.begin() + static_cast<long>(from + count)};
  }
};

// `cycles` copies of one cycle's values.
std::vector<int> Cycles(int cycles, std::vector<int> one) {
  std::vector<int> out;
  for (int c = 0; c < cycles; ++c) out.insert(out.end(), one.begin(), one.end());
  return out;
}

TEST(KadelArpeggioRun, EachCycleRingsOnUntilTheNextAndItsNotesGetTheirVelocities) {
  // Every cycle's notes sound until just before their counterparts in the next cycle, less the
  // gap; the last cycle up to the note after it, or without one to its own latest end.
  const std::vector<int> three = {60, 64, 67}, four = {60, 64, 67, 72};
  const int ring = 480 - 4;
  auto rings = [&](int notes, std::vector<int> last) {
    std::vector<int> out(static_cast<size_t>(notes), ring);
    out.insert(out.end(), last.begin(), last.end());
    return out;
  };
  struct Case {
    const char* what;
    std::vector<int> keys;
    int cycles;
    bool bass, after;
    std::vector<int> durations, velocities, bits;
  } cases[] = {
      {"three notes, two cycles, nothing after", three, 2, false, false, rings(3, {470, 310, 150}),
       Cycles(2, {112, 72, 76}), Cycles(2, {1160, 136, 136})},
      {"three notes, four cycles, a note after and a bass under the first", three, 4, true, true,
       rings(9, {476, 316, 156}), Cycles(4, {112, 72, 76}), Cycles(4, {1160, 136, 136})},
      {"four notes, two cycles, nothing after", four, 2, false, false, rings(4, {510, 390, 270, 150}),
       Cycles(2, {112, 72, 78, 76}), Cycles(2, {1160, 136, 136, 136})},
      {"four notes, four cycles, a note after and a bass under the first", four, 4, true, true,
       rings(12, {476, 356, 236, 116}), Cycles(4, {112, 72, 78, 76}), Cycles(4, {1160, 136, 136, 136})},
  };
  for (const Case& c : cases) {
    Arpeggio::Options o;
    o.keys = c.keys;
    o.cycles = c.cycles;
    o.bass = c.bass;
    o.after = c.after;
    Arpeggio a(o);
    const size_t n = static_cast<size_t>(c.cycles) * c.keys.size();
    EXPECT_EQ(a.Slot(1, 0, n), c.durations) << c.what;
    EXPECT_EQ(a.Slot(3, 0, n), c.velocities) << c.what;
    EXPECT_EQ(a.Slot(9, 0, n), c.bits) << c.what;
    if (c.bass) {
      // The bass struck with the first note: raised by 16 and marked, its length its own.
      EXPECT_EQ(a.Slot(3, n, 1), std::vector<int>{96}) << c.what;
      EXPECT_EQ(a.Slot(9, n, 1), std::vector<int>{1024}) << c.what;
      EXPECT_EQ(a.Slot(1, n, 1), std::vector<int>{400}) << c.what;
    }
  }
}

TEST(KadelArpeggioRun, CyclesThatFailATestAreLeftAloneUnlessItsSwitchIsOff) {
  using Change = std::function<void(CKadelRulPrmStroke&)>;
  // A set of the test's own marking every note of `key` as taken by an exclusion set.
  auto taken = [](int number, int key, int bit) {
    return "\n\n#set:" + std::to_string(number) + "\n#name:mark" + std::to_string(number) +
           "\n#dir:0\n#func1:CKadelSrchKeyCmp( _thisEvnt, " + std::to_string(key) +
           ", &_val1)\n#func2:CKadelSrchBreak( _val1)\n#prob:1\n#func3:CKadelSrchPutNoteInfoBit( _thisEvnt, 9, " +
           std::to_string(bit) + ", 1)\n";
  };
  // The cycles' second note (E) taken by a slur, their third (G) by a bend.
  const std::string slurred = taken(900, 64, 7), bent = taken(901, 67, 3);
  const std::vector<int> three = {60, 64, 67};
  struct Case {
    const char* what;
    std::vector<int> keys;
    int cycles;
    int64_t first;
    int secondCycleUp;
    std::string mark;
    Change change;
    bool taken;
  } cases[] = {
      {"one cycle only", three, 1, 1920, 0, "", {}, false},
      {"a note taken by a slur", three, 2, 1920, 0, slurred, {}, false},
      {"a note taken by a bend", three, 2, 1920, 0, bent, {}, false},
      // The first cycle starts a triplet before the bar line.
      {"a cycle across a bar line", three, 2, 1760, 0, "", {}, false},
      {"a cycle across a bar line, allowed", three, 2, 1760, 0, "", [](CKadelRulPrmStroke& s) { s.m_Arp3IrregSw = 0; },
       true},
      {"cycles an octave apart", three, 2, 1920, 12, "", {}, false},
      {"cycles that long are no arpeggio", three, 2, 1920, 0, "", [](CKadelRulPrmStroke& s) { s.m_Arp3CycleMax = 0.3; },
       false},
      {"notes that short are no arpeggio", three, 2, 1920, 0, "", [](CKadelRulPrmStroke& s) { s.m_Arp3DurMin = 0.32; },
       false},
      // Four notes repeating a pair are cycles of two, for neither set.
      {"a pair repeated", {60, 64, 60, 64}, 2, 1920, 0, "", {}, false},
  };
  for (const Case& c : cases) {
    Arpeggio::Options o;
    o.keys = c.keys;
    o.cycles = c.cycles;
    o.first = c.first;
    o.secondCycleUp = c.secondCycleUp;
    o.mark = c.mark;
    o.change = c.change;
    Arpeggio a(o);
    const size_t n = static_cast<size_t>(c.cycles) * c.keys.size();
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
