// The stroke group's mute and thin-out sets: the values they print, and which strummed chords
// the creation run mutes or thins with them.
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

TEST(KadelMuteSets, TheTextsPrintTheGroupsValues) {
  struct Case {
    const char* what;
    int set;
    std::function<void(CKadelRulPrmSet&)> change;
    std::vector<std::string> lines;
  } cases[] = {
      {"pair mute, up strokes", 133, [](CKadelRulPrmSet&) {},
       {"#val4:0", "#func18:CKadelSrchSortArrayEvntType( 1, &_val7)", "#prob: 1.00"}},
      {"pair mute by string", 133,
       [](CKadelRulPrmSet& p) {
         p.stroke.m_AltMuteDir = 1;
         p.beat.sortByGen = 1;
       },
       {"#val4:1", "#func18:CKadelSrchSortArrayEvntType( 10, &_val7)"}},
      {"place mute", 136,
       [](CKadelRulPrmSet& p) {
         p.stroke.m_Mute2Pos[0] = 1;
         p.stroke.m_Mute2Pos[3] = 0xFF;
         p.stroke.m_Mute2Mod = 3;
       },
       {"#val3:1", "#val4:0", "#val5:0", "#val25:-1", "#val6:3", "#val15:2", "#val27:300", "#val42:100",
        "#func37:CKadelSrchSortArrayEvntType( 1, &_val13)"}},
      // The mute's six controller values and its duration factor, the filter group's through the
      // container.
      {"the mute", 134, [](CKadelRulPrmSet&) {},
       {"#val3:24", "#exp2:CKadelExpStresContCcNoteCreAbs( 1{_thisEvnt},3,74,_val6,40)",
        "#exp3:CKadelExpStresContCcNoteCreAbs( 1{_thisEvnt},3,74,_val7,64)",
        "#exp4:nSrch:_val11:CKadelExpStresContCcNoteCreAbs( 1{_evnt1},3,74,_val7,64)",
        "#exp5:CKadelExpStresContCcNoteCreAbs( 1{_thisEvnt},3,71,_val8,48)",
        "#exp6:nSrch:_val11:CKadelExpStresContCcNoteCreAbs( 1{_evnt1},3,71,_val9,64)",
        "#exp7:CKadelExpStresContCcNoteCreAbs( 1{_thisEvnt},2,72,_val10,90)"}},
      {"the mute after the stroke group's reset", 134,
       [](CKadelRulPrmSet& p) {
         p.filterEg.m_Brightness = 10;
         p.filterEg.m_Harmonic = -20;
         p.stroke.SetDefault();
       },
       {"#exp3:CKadelExpStresContCcNoteCreAbs( 1{_thisEvnt},3,74,_val7,74)",
        "#exp6:nSrch:_val11:CKadelExpStresContCcNoteCreAbs( 1{_evnt1},3,71,_val9,44)"}},
      // The pattern's time unit: 120 at the defaults, three wide; the set's own unit without a
      // reference; the page's share of it with one.
      {"pattern defaults", 138, [](CKadelRulPrmSet&) {},
       {"#val78:120", "#val89:2", "#val30:_val78 * 1.250", "#val61:_val78 * 0.250", "#val45:100*(1 -  0.00)",
        "#val52: 0.02", "#val79:0", "#val80:15", "#val1:0", "#val24:0",
        "#func45:CKadelSrchSortArrayEvntType( 1, &_val56)"}},
      {"pattern unit 80", 138,
       [](CKadelRulPrmSet& p) {
         p.stroke.m_RefMuteTimeUnit = 0;
         p.stroke.m_Mute3TimeUnit = 80;
         p.stroke.m_MuteRhythmPos[0] = 1;
         p.stroke.m_MuteRhythmPos2[7] = 1;
       },
       {"#val78: 80", "#val1:1", "#val24:1"}},
      {"pattern page share", 138,
       [](CKadelRulPrmSet& p) {
         p.stroke.m_PageMuteTimeUnit = 60;
         p.stroke.m_PageMuteRnd = 100;
       },
       {"#val78: 60", "#val45:100*(1 -  1.00)"}},
      {"template defaults", 144, [](CKadelRulPrmSet&) {},
       {"#val112:120", "#val22:2", "#val31:_val109 * 0.625", "#val62:_val109 * 0.125", "#val46:100*(1 -  0.00)",
        "#val88:0", "#val87:0", "#val126: 0.02", "#val81: 2827", "#func45:CKadelSrchSortArrayEvntType( 1, &_val57)"}},
      {"template 3, free style, by string", 144,
       [](CKadelRulPrmSet& p) {
         p.stroke.m_Mute4Tmpl = 3;
         p.stroke.m_Mute4Style = 1;
         p.stroke.m_RefMuteTimeUnit = 0;
         p.stroke.m_Mute4TimeUnit = 90;
         p.beat.sortByGen = 1;
       },
       {"#val112: 90", "#val88:3", "#val87:1", "#func45:CKadelSrchSortArrayEvntType( 10, &_val57)"}},
      // The thin-out's stages equal the stored coefficients while the page values are the
      // references; equal coefficients put all four at the page value.
      {"thin-out defaults", 280, [](CKadelRulPrmSet&) {},
       {"#val1:_val63 *  0.04", "#val27:(_val102 *  ( 1.10)) + _val69", "#val28:(_val102 *  ( 0.33)) + _val69",
        "#val33:(_val102 *  ( 0.00)) + _val69", "#val62:(_val102 *  (-0.10)) + _val69", "#val16:_val63 *  1.40",
        "#val77: 0.96", "#val86:_val63 *  0.40", "#func4:CKadelSrchSelSw(_val8, 1, 0, &_val13)",
        "#evnt16:_evnt26", "#evnt13:_evnt23", "#func93:CKadelSrchGetArrayEvnt( 5, &_evnt21)"}},
      {"thin-out by string, equal coefficients", 280,
       [](CKadelRulPrmSet& p) {
         p.beat.sortByGen = 1;
         CKadelRulPrmStroke& s = p.stroke;
         s.m_ThinVeloStage1 = s.m_ThinVeloStage2 = s.m_ThinVeloStage3 = s.m_ThinVeloStage4 = 0.5;
         s.m_PageThinVelo = 0.8;
       },
       {"#val27:(_val102 *  ( 0.80)) + _val69", "#val28:(_val102 *  ( 0.80)) + _val69",
        "#val62:(_val102 *  ( 0.80)) + _val69", "#func4:CKadelSrchSelSw(_val8, 10, 11, &_val13)",
        "#evnt16:_evnt6.Pre", "#evnt15:_evnt5.Pre", "#evnt14:_evnt4.Pre", "#evnt13:_evnt3.Pre"}},
      {"thin-out page range halved", 280, [](CKadelRulPrmSet& p) { p.stroke.m_PageThinRng /= 2; },
       {"#val27:(_val102 *  ( 1.10)) + _val69", "#val62:(_val102 *  ( 0.50)) + _val69"}},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet params;
    c.change(params);
    const std::string text = SetText(params, c.set);
    for (const std::string& line : c.lines) EXPECT_TRUE(HasLine(text, line)) << c.what << ": " << line;
  }
  // The by-string thin-out reads the previous note of the same string, not the previous chord.
  CKadelRulPrmSet params;
  params.beat.sortByGen = 1;
  EXPECT_EQ(SetText(params, 280).find("_evnt26"), std::string::npos);
}

// Three-note chords (64, 59, 55), each 60 long, at the given ticks, run through the chord count
// and the given sets.
struct Chords {
  RuleRun r{std::vector<int>{}};
  explicit Chords(const std::vector<int64_t>& ticks, int64_t length = 60) {
    for (int64_t at : ticks)
      for (BYTE key : {64, 59, 55}) r.notes.push_back(r.t.w.Note(at, key, 80, length));
    r.t.w.wrk.Renumber();
  }
  // Set number 0 stands for `own`, a set of the test's own.
  void Run(CKadelRulPrmSet& params, const std::vector<int>& sets, const std::string& own = "") {
    std::string text = SubText(params, 19) + SubText(params, 20);
    for (int n : sets) text += n ? SetText(params, n) : own;
    ASSERT_EQ(r.Load(params, {}, text), 0);
    EXPECT_TRUE(r.loader.said.empty()) << (r.loader.said.empty() ? "" : r.loader.said.front());
    ASSERT_EQ(r.mgr.Create(), 0);
  }
  // Per chord: 1 when all its notes carry the mute mark, 0 when none does.
  std::vector<int> Muted() const {
    const std::vector<int> bits = r.NoteInfo(4);
    std::vector<int> out;
    for (size_t c = 0; c * 3 < bits.size(); ++c) {
      int marked = 0;
      for (size_t k = 0; k < 3; ++k) marked += (bits[c * 3 + k] >> 10) & 1;
      out.push_back(marked == 3 ? 1 : marked == 0 ? 0 : -1);
    }
    return out;
  }
};

TEST(KadelMuteRun, PatternStepsFoldIntoTheirRange) {
  // One chord at the tick given, a unit of 60 ticks: its step counted from the measure's start,
  // folded into the range, meets the pattern or not.
  struct Case {
    const char* what;
    int64_t at;
    uint8_t start, end;
    int patternStep;
    int muted;
  } cases[] = {
      {"step 4 on the pattern", 240, 0, 15, 4, 1},
      {"step 20 folds to 4", 1200, 0, 15, 4, 1},
      {"step 20 folds away from 20", 1200, 0, 15, 20, 0},
      {"range 4-7: step 9 folds to 5", 540, 4, 7, 5, 1},
      {"range 4-7: step 2 stays before the start", 120, 4, 7, 2, 1},
      {"range 4-7: step 9 is not step 9", 540, 4, 7, 9, 0},
      {"off the pattern", 300, 0, 15, 4, 0},
  };
  for (const Case& c : cases) {
    Chords chords({c.at});
    CKadelRulPrmSet params;
    CKadelRulPrmStroke& s = params.stroke;
    s.m_RefMuteTimeUnit = 0;
    s.m_Mute3TimeUnit = 60;
    s.m_MutePatStart = c.start;
    s.m_MutePatEnd = c.end;
    (c.patternStep < 16 ? s.m_MuteRhythmPos[c.patternStep] : s.m_MuteRhythmPos2[c.patternStep - 16]) = 1;
    chords.Run(params, {114, 22, 127, 138});
    EXPECT_EQ(chords.Muted(), std::vector<int>{c.muted}) << c.what;
    EXPECT_EQ(chords.r.Prob(138)[2] > 0, c.muted == 1) << c.what;
  }
}

TEST(KadelMuteRun, TemplatesPlacesAndPairsChooseTheChords) {
  struct Case {
    const char* what;
    std::vector<int64_t> ticks;
    std::function<void(CKadelRulPrmStroke&)> change;
    std::vector<int> sets;
    std::vector<int> muted;
  } cases[] = {
      // Template 1 (0011 0011 0110 0011) at sixteenths: steps 2, 3, 6 and 7 mute, 0, 1, 4, 5 not.
      {"first template",
       {0, 120, 240, 360, 480, 600, 720, 840},
       [](CKadelRulPrmStroke& s) { s.m_Mute4Tmpl = 1; },
       {114, 22, 127, 144},
       {0, 0, 1, 1, 0, 0, 1, 1}},
      // Every other chord of each measure from the first, a second measure counting afresh.
      {"places 1 of 2",
       {0, 480, 960, 1440, 1920, 2400},
       [](CKadelRulPrmStroke& s) { s.m_Mute2Pos[0] = 1; },
       {114, 22, 127, 135, 136},
       {1, 0, 1, 0, 1, 0}},
      {"no place chosen",
       {0, 480, 960},
       [](CKadelRulPrmStroke&) {},
       {114, 22, 127, 135, 136},
       {0, 0, 0}},
      {"places 2 of 3, too long a chord kept",
       {0, 480, 960, 1440},
       [](CKadelRulPrmStroke& s) {
         s.m_Mute2Pos[0] = 2;
         s.m_Mute2Mod = 3;
         s.m_Mute2LenMax = 50;
       },
       {114, 22, 127, 135, 136},
       {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Chords chords(c.ticks);
    CKadelRulPrmSet params;
    c.change(params.stroke);
    chords.Run(params, c.sets);
    EXPECT_EQ(chords.Muted(), c.muted) << c.what;
  }
}

TEST(KadelMuteRun, AlternatePairsMuteTheirUpOrTheirDownChords) {
  // The stroke judgement's marks on the chord heads (bit 0 later of a pair, 1 down, 4 later of a
  // random pair): up strokes mute the pairs' later chords, down strokes their first; a random
  // pair is left alone either way, and the last chord has no next one to pair with.
  struct Case {
    const char* what;
    std::vector<int> marks;
    std::vector<int> up, down;
  } cases[] = {
      {"alternate pairs", {0x2, 0x1, 0x2, 0x1, 0x2, 0x2}, {0, 1, 0, 1, 0, 0}, {1, 0, 1, 0, 0, 0}},
      {"random pairs", {0x2, 0x11, 0x2, 0x11}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"a down stroke as a pair's later chord", {0x2, 0x3}, {0, 0}, {1, 0}},
  };
  for (const Case& c : cases) {
    for (uint8_t dir : {0, 1}) {
      // The marks ride on the lengths (100 + marks) into NoteInfo4.
      Chords chords(std::vector<int64_t>{});
      for (size_t k = 0; k < c.marks.size(); ++k)
        for (BYTE key : {64, 59, 55})
          chords.r.notes.push_back(chords.r.t.w.Note(960 + 240 * static_cast<int64_t>(k), key, 80, 100 + c.marks[k]));
      chords.r.t.w.wrk.Renumber();
      CKadelRulPrmSet params;
      params.stroke.m_AltMuteDir = dir;
      chords.Run(params, {114, 22, 127, 0, 133},
                 "\n\n#set:990\n#name:marks\n#dir:0\n#val1:_thisEvnt.Dur - 100\n#prob:1\n"
                 "#func1:CKadelSrchPutNoteInfo( _thisEvnt, 4, _val1)\n");
      EXPECT_EQ(chords.Muted(), dir ? c.down : c.up) << c.what << " direction " << int(dir);
    }
  }
}

TEST(KadelMuteRun, TheMuteShortensTheNoteAndSendsItsControllers) {
  // Chords muted by their place, then the mute: a duration of 3 + tempo / 100 x 24 and the
  // brightness, resonance and release changes, on the next chord's notes too.
  Chords chords({0, 480, 960}, 200);
  CKadelRulPrmSet params;
  params.stroke.m_Mute2Pos[0] = 1;
  chords.Run(params, {114, 22, 127, 135, 136, 134});
  EXPECT_EQ(chords.Muted(), (std::vector<int>{1, 0, 1}));
  const std::vector<int> dur = chords.r.NoteInfo(1);
  for (size_t k = 0; k < dur.size(); ++k) EXPECT_EQ(dur[k], k / 3 == 1 ? 200 : 3 + 120 * 24 / 100) << k;
  // At tempo 120: brightness 40 at 1 + 4.8 after the note, the filter's 64 at 5 + 30 before it and
  // its next note, resonance 48 at 2 + 12 before, 64 at 4 + 24 before the next, release 90 at
  // 2 + 9.6 after (offsets cut toward zero).
  const std::vector<std::string> dump = chords.r.Dump();
  const std::vector<std::string> first(dump.begin() + 4, dump.begin() + 10);
  EXPECT_EQ(first, (std::vector<std::string>{"e0:CKadelExpStresContCcNoteCreAbs(1{:w0}, 3, 74, 5, 40)",
                                             "e1:CKadelExpStresContCcNoteCreAbs(1{:w0}, 3, 74, -35, 64)",
                                             "e2:CKadelExpStresContCcNoteCreAbs(1{:w1}, 3, 74, -35, 64)",
                                             "e3:CKadelExpStresContCcNoteCreAbs(1{:w0}, 3, 71, -14, 48)",
                                             "e4:CKadelExpStresContCcNoteCreAbs(1{:w1}, 3, 71, -28, 64)",
                                             "e5:CKadelExpStresContCcNoteCreAbs(1{:w0}, 2, 72, 11, 90)"}));
  int cc74 = 0, cc71 = 0, cc72 = 0, onLast = 0;
  for (const std::string& line : dump) {
    cc74 += line.find(", 74, ") != std::string::npos;
    cc71 += line.find(", 71, ") != std::string::npos;
    cc72 += line.find(", 72, ") != std::string::npos;
    onLast += line.find("{:w8}, 3, 74, -35") != std::string::npos;
  }
  // Six muted notes; every one but the last note of all has a next note.
  EXPECT_EQ(cc74, 6 * 2 + 5);
  EXPECT_EQ(cc71, 6 + 5);
  EXPECT_EQ(cc72, 6);
  EXPECT_EQ(onLast, 2);
}

}  // namespace
