// The chord count, the chord subroutines and the pedal sets as the groups write them, loaded by
// the rule loader and run by the creation run.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include <string>
#include <vector>

#include "kadel/tests/RuleRunFixture.h"

namespace {

using kadeltest::HasLine;
using kadeltest::RuleRun;
using kadeltest::SetText;
using kadeltest::SubText;


TEST(KadelGuitarRun, AChordHoldsTheNotesWithinItsMargin) {
  // A grid time of 480 and the chord tolerance 0.04 make a margin of 19 whole ticks.
  struct Case {
    std::vector<std::pair<int64_t, int64_t>> notes;
    std::vector<double> heads;
    std::vector<int> sizes;
    double tolerance = 0.04;
  } cases[] = {
      {{{0, 400}, {19, 400}}, {1, 0}, {2, 2}},
      {{{0, 400}, {20, 400}}, {1, 1}, {1, 1}},
      {{{0, 400}, {5, 400}, {10, 400}, {480, 400}}, {1, 0, 0, 1}, {3, 3, 3, 1}},
      {{{0, 400}}, {1}, {1}},
      // Without a margin only the notes at the head's own time are its chord.
      {{{0, 400}, {0, 400}, {1, 400}}, {1, 0, 1}, {2, 2, 1}, 0.0},
  };
  for (const Case& c : cases) {
    RuleRun r({});
    for (auto [onset, length] : c.notes)
      r.notes.push_back(r.t.w.Note(onset, static_cast<BYTE>(60 + r.notes.size()), 80, length));
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    params.beat.chordTolerance = c.tolerance;
    ASSERT_EQ(r.Load(params, {114, 22, 127}), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.Prob(127), c.heads) << c.notes.size() << " " << c.notes.back().first;
    EXPECT_EQ(r.NoteInfo(8), c.sizes) << c.notes.size() << " " << c.notes.back().first;
  }
  // Thirteen notes at once: the first twelve make one chord, the thirteenth one of its own.
  RuleRun r({});
  for (int k = 0; k < 13; ++k) r.notes.push_back(r.t.w.Note(0, static_cast<BYTE>(40 + k), 80, 400));
  r.t.w.wrk.Renumber();
  CKadelRulPrmSet params;
  ASSERT_EQ(r.Load(params, {114, 22, 127}), 0);
  ASSERT_EQ(r.mgr.Create(), 0);
  const std::vector<double> heads = r.Prob(127);
  EXPECT_EQ(heads[0], 1);
  EXPECT_EQ(heads[12], 1);
  EXPECT_EQ(r.NoteInfo(8)[11], 13);
}

TEST(KadelGuitarRun, TheChordSubroutinesFindSizeAndEnds) {
  RuleRun r({{0, 400}, {5, 400}, {10, 400}, {480, 400}, {960, 400}});
  CKadelRulPrmSet params;
  // Probes of the test's own: the chord size, and the last note's time plus one.
  const std::string probes =
      "\n\n#set:301\n#name:size\n#sub19( _thisEvnt, &_val1)\n#prob:_val1\n"
      "\n\n#set:302\n#name:first\n#sub20( _thisEvnt, &_evnt1, &_evnt2)\n#prob:_evnt1.Time + 1\n"
      "\n\n#set:303\n#name:last\n#sub20( _thisEvnt, &_evnt1, &_evnt2)\n#prob:_evnt2.Time + 1\n";
  const std::string text = SubText(params, 19) + SubText(params, 20) + SetText(params, 114) + SetText(params, 22) +
                           SetText(params, 127) + probes;
  ASSERT_EQ(r.Load(params, {}, text), 0);
  EXPECT_TRUE(r.loader.said.empty());
  ASSERT_EQ(r.mgr.Create(), 0);
  EXPECT_EQ(r.Prob(301), (std::vector<double>{3, 3, 3, 1, 1}));
  EXPECT_EQ(r.Prob(302), (std::vector<double>{1, 1, 1, 481, 961}));
  // The last chord's last note is the last note of the work data.
  EXPECT_EQ(r.Prob(303), (std::vector<double>{11, 11, 11, 481, 961}));
}

TEST(KadelGuitarRun, ThePedalGoesDownAndUpAroundTheChords) {
  // Two chords of a piano part, then a rest and a last note.
  RuleRun r({});
  for (auto [onset, key] : {std::pair<int64_t, BYTE>{0, 48}, {0, 55}, {0, 64}, {960, 50}, {960, 57}, {960, 65}})
    r.notes.push_back(r.t.w.Note(onset, key, 80, 900));
  r.notes.push_back(r.t.w.Note(3840, 60, 80, 400));
  r.t.w.wrk.Renumber();
  CKadelRulPrmSet params;
  ASSERT_EQ(r.Load(params, {114, 22, 127, 180, 181, 182, 186, 187, 183, 184, 185}), 0);
  EXPECT_TRUE(r.loader.said.empty());
  ASSERT_EQ(r.mgr.Create(), 0);
  const std::vector<double> down = r.Prob(184), up = r.Prob(185);
  auto any = [](const std::vector<double>& v, size_t first, size_t last) {
    for (size_t i = first; i <= last; ++i)
      if (v[i] > 0) return true;
    return false;
  };
  // Each chord lifts and puts down the pedal; nothing shortens a note here.
  EXPECT_TRUE(any(down, 0, 2) && any(up, 0, 2));
  EXPECT_TRUE(any(down, 3, 5) && any(up, 3, 5));
  EXPECT_EQ(r.Prob(187), std::vector<double>(7, 0.0));
  // Only the first chord's bass lies below the fixed low pitch.
  EXPECT_EQ(r.Prob(186), (std::vector<double>{1, 1, 1, 0, 0, 0, 0}));
  // The last note, before no other, lifts the pedal after itself.
  EXPECT_EQ(r.Prob(183).back(), 1);
}

// The pedal change on a second against the notes played keeps to the notes below the key limit,
// and the first note always changes it, below the limit or not.
TEST(KadelGuitarRun, ThePedalChangeOnASecondKeepsBelowTheKeyLimit) {
  struct Case {
    std::vector<BYTE> keys;
    int8_t keyLimit;
    std::vector<double> changes;
  } cases[] = {
      {{60, 64, 72, 69, 71}, 60, {1, 0, 0, 0, 0}},
      {{60, 62, 61}, 50, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    RuleRun r({});
    for (size_t k = 0; k < c.keys.size(); ++k)
      r.notes.push_back(r.t.w.Note(480 * static_cast<int64_t>(k), c.keys[k], 80, 400));
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    params.pedal.m_CloseIntvKey = c.keyLimit;
    ASSERT_EQ(r.Load(params, {114, 181}), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.Prob(181), c.changes) << c.keys.size() << " notes, limit " << int{c.keyLimit};
  }
}

}  // namespace

namespace {

std::string SubsText(CKadelRulPrmSet& params, std::initializer_list<int> subs) {
  std::string text;
  for (int n : subs) text += SubText(params, n);
  return text;
}

TEST(KadelGuitarRun, OpenStringsByTheNumberOfStrings) {
  struct Case {
    int8_t genNum;
    std::vector<std::string> lines;
  } cases[] = {
      {6, {"#val1:64", "#val2:59", "#val3:55", "#val4:50", "#val5:45", "#val6:40"}},
      {4, {"#val1:127", "#val2:127", "#val3:64", "#val4:59", "#val5:55", "#val6:50"}},
      // Outside 1 to 6 the count is taken within them; the stored value stays.
      {9, {"#val1:64", "#val2:59", "#val3:55", "#val4:50", "#val5:45", "#val6:40"}},
      {0, {"#val1:127", "#val2:127", "#val3:127", "#val4:127", "#val5:127", "#val6:64"}},
      {-7, {"#val1:127", "#val2:127", "#val3:127", "#val4:127", "#val5:127", "#val6:64"}},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet params;
    params.fingering.m_GenNum = c.genNum;
    const std::string text = SubText(params, 8);
    for (const std::string& line : c.lines) EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << int{c.genNum} << line;
    EXPECT_EQ(params.fingering.m_GenNum, c.genNum);
  }
}

TEST(KadelGuitarRun, StringAndFretSubroutines) {
  // Sub 1 by note; sub 4 splits a mask into flags, with the strings an instrument lacks masked;
  // sub 6 judges a hand's span.
  const std::string probes =
      "\n\n#set:301\n#name:higher\n#sub1( _thisEvnt, &_val1)\n#prob:_val1\n"
      "\n\n#set:302\n#name:flags\n#sub4( 63, &_val1, &_val2, &_val3, &_val4, &_val5, &_val6, &_val7)\n"
      "#val10:_val1+(_val2*2)+(_val3*4)+(_val4*8)+(_val5*16)+(_val6*32)\n#prob:(_val7*100)+_val10\n"
      "\n\n#set:303\n#name:span\n#sub6( 3, 0, 7, 0, 0, 0, &_val1, &_val2, &_val3)\n"
      "#prob:(_val1*100)+(_val2*10)+_val3\n"
      "\n\n#set:304\n#name:span2\n#sub6( 2, 0, 7, 0, 0, 0, &_val1, &_val2, &_val3)\n"
      "#prob:(_val1*100)+(_val2*10)+_val3\n"
      "\n\n#set:305\n#name:span0\n#sub6( 0, 0, 0, 0, 0, 0, &_val1, &_val2, &_val3)\n"
      "#prob:(_val1*100)+(_val2*10)+_val3\n";
  for (int8_t strings : {6, 4}) {
    RuleRun r({});
    for (BYTE key : {64, 63, 45, 44, 30}) r.notes.push_back(r.t.w.Note(r.notes.size() * 480, key, 80, 400));
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    params.fingering.m_GenNum = strings;
    ASSERT_EQ(r.Load(params, {}, SubsText(params, {8, 1, 4, 6}) + probes), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    if (strings == 6) {
      EXPECT_EQ(r.Prob(301), (std::vector<double>{0, 1, 4, 5, 5}));
    }
    // Six strings: every flag, count 6; four: strings 3 to 6 only.
    EXPECT_EQ(r.Prob(302)[0], strings == 6 ? 663 : 400 + 60) << int{strings};
    EXPECT_EQ(r.Prob(303)[0], 731);
    EXPECT_EQ(r.Prob(304)[0], 720);
    EXPECT_EQ(r.Prob(305)[0], 1);
  }
}

}  // namespace

namespace {


TEST(KadelVibratoRun, VibratoTextsPrintTheirScaledValues) {
  CKadelRulPrmSet params;
  const std::string set13 = SetText(params, 13);
  for (const char* line : {"#val9:  100", "#val1:_val4 *  1.80", "#val2:  100 / 5", "#val3:   10", "#val5:_val17 *  0.48",
                           "#val7:47", "#str1:Vib3-g02.mid", "#val8: 0.0010"})
    EXPECT_TRUE(HasLine(set13, line)) << line;
  EXPECT_TRUE(HasLine(SetText(params, 264), "#val41:_val57 *  4.00"));
  params.vibrato.m_dPageTime = 50.0;
  EXPECT_TRUE(HasLine(SetText(params, 13), "#val9:   50"));
  // Doubling the page amplitude doubles every variant's; vibrato2 scales by the first ratio only.
  params.vibrato.m_dPageAmp = 200.0;
  EXPECT_TRUE(HasLine(SetText(params, 112), "#val2:  200 / 5"));
  EXPECT_TRUE(HasLine(SetText(params, 13), "#val2:  200 / 5"));
  params.vibrato.m_dPageAmp2 = 50.0;
  EXPECT_TRUE(HasLine(SetText(params, 13), "#val2:  100 / 5"));
  EXPECT_TRUE(HasLine(SetText(params, 112), "#val2:  200 / 5"));
  CKadelRulPrmVibrato& v = params.vibrato;
  v.m_bVib1 = v.m_bGm = v.m_bVib2 = v.m_bGp = v.m_bFb = 0;
  v.CalcReferences();
  const std::string off = SetText(params, 13);
  for (const char* line : {"#val9:    0", "#val2:    0 / 5", "#val3:    0"}) EXPECT_TRUE(HasLine(off, line)) << line;
}

TEST(KadelVibratoRun, ALongSingleNoteGetsOneVibrato) {
  // Long enough for the feedback vibrato; too short for any; marked as having one; long enough
  // for vibrato1.
  RuleRun r({{0, 4800}, {4800, 400}, {5200, 1920}, {7120, 1920}});
  CKadelRulPrmSet params;
  const std::string mark =
      "\n\n#set:300\n#name:mark\n#func1:CKadelSrchValCmp( _thisEvnt.Time, 5200, 0, &_val1)\n"
      "#func2:CKadelSrchPutNoteInfoBitType( _val1, _thisEvnt, 9, 4, 1)\n#prob:1\n";
  ASSERT_EQ(r.Load(params, {22, 264, 13, 112}, SetText(params, 114) + mark), 0);
  EXPECT_TRUE(r.loader.said.empty());
  ASSERT_EQ(r.mgr.Create(), 0);
  int curves = 0, layers = 0;
  for (const std::string& line : r.Dump()) {
    if (line.find("CKadelExpFileSmfContPbEg2") != std::string::npos) ++curves;
    if (line.find("CKadelExpLayerNote2") != std::string::npos) ++layers;
  }
  EXPECT_EQ(r.Prob(264), (std::vector<double>{1, 0, 0, 0}));
  EXPECT_EQ(r.Prob(13), (std::vector<double>{0, 0, 0, 1}));
  EXPECT_EQ(r.Prob(112), (std::vector<double>{0, 0, 0, 0}));
  // The note's and the layer's curves, and vibrato1's.
  EXPECT_EQ(layers, 1);
  EXPECT_EQ(curves, 3);
}

TEST(KadelVibratoRun, GlissandoTextsFollowTheChokingSlidePage) {
  struct Case {
    const char* what;
    std::function<void(CKadelRulPrmSet&)> change;
    std::vector<std::string> set105, set106;
  } cases[] = {
      {"defaults", [](CKadelRulPrmSet&) {},
       {"#name:vibGlissMono", "#val13:1", "#val9:  100", "#val22:_val6 *  1.00", "#val27:  100 / 5", "#val30:_val6 *  0.33",
        "#val47:0", "#str1:Vib3-g02.mid",
        "#exp3:_val14:CKadelExpFileSmfContCc3( 1{_thisEvnt}, \"GlisDn.mid\", 40, _val48, _val2, 11,    70, _val51)"},
       {"#name:vibGliss2Poly", "#val33:1", "#val16:_val11 *  0.25",
        "#exp6:_val41:CKadelExpFileSmfContCc3( 1{_evnt1}, \"GlisDn.mid\", 40, _val61, _val62, 11,    10, _val36)"}},
      {"the slide page doubled",
       [](CKadelRulPrmSet& p) { p.choking.pageSetting[11] = 2 * p.choking.pageReference[11]; },
       {"#val30:_val6 *  0.66"}, {"#val16:_val11 *  0.50"}},
      {"linked, no slide time to scale by: none",
       [](CKadelRulPrmSet& p) { p.choking.pageReference[11] = 0; },
       {"#val30:_val6 *  0.00"}, {"#val16:_val11 *  0.00"}},
      {"unlinked: as stored",
       [](CKadelRulPrmSet& p) {
         p.choking.pageSetting[11] = 0;
         p.vibrato.SetChoking(nullptr);
       },
       {"#val30:_val6 *  0.33"}, {"#val16:_val11 *  0.25"}},
      {"phrase tests on, page time halved",
       [](CKadelRulPrmSet& p) {
         p.vibrato.m_bGmPhrase = 1;
         p.vibrato.m_dPageTime = p.vibrato.m_dRefTime / 2;
       },
       {"#val47:1", "#val9:   50"}, {"#val5:   50"}},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet params;
    c.change(params);
    const std::string t105 = SetText(params, 105), t106 = SetText(params, 106);
    for (const std::string& line : c.set105) EXPECT_TRUE(HasLine(t105, line)) << c.what << ": " << line;
    for (const std::string& line : c.set106) EXPECT_TRUE(HasLine(t106, line)) << c.what << ": " << line;
    EXPECT_EQ(params.vibrato.GetName().str(), "vibGliss2Poly");
  }
}

// The expressions of the run whose text holds `what`.
int Count(RuleRun& r, const char* what) {
  int n = 0;
  for (const std::string& line : r.Dump()) n += line.find(what) != std::string::npos;
  return n;
}

TEST(KadelVibratoRun, ALongNoteFallingThenRisingGlidesDown) {
  struct Case {
    BYTE next, after;
    bool hit;
  } cases[] = {{62, 64, true}, {65, 67, false}, {62, 60, false}};
  for (const Case& c : cases) {
    RuleRun r({});
    for (auto [at, key, length] : {std::tuple<int64_t, BYTE, int64_t>{0, 64, 1900}, {1920, c.next, 400}, {2400, c.after, 400}})
      r.notes.push_back(r.t.w.Note(at, key, 80, length));
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    ASSERT_EQ(r.Load(params, {114, 22, 105}), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.Prob(105), (std::vector<double>{c.hit ? 1.0 : 0.0, 0, 0})) << int{c.next};
    EXPECT_EQ(Count(r, "CKadelExpFileSmfContPbEg2"), c.hit ? 1 : 0) << int{c.next};
    EXPECT_EQ(Count(r, "\"Sdn5nt.mid\""), c.hit ? 1 : 0) << int{c.next};
    EXPECT_EQ(Count(r, "\"GlisDn.mid\""), c.hit ? 1 : 0) << int{c.next};
  }
}

// With the phrase switch on, the falling glissando wants the next note soon after it (set 34),
// the note after that right behind the next one (set 35) and a rest after the long note (set 36);
// with it off none of the three stops the note.
TEST(KadelVibratoRun, ThePhraseSwitchAsksForTheNotesToFollowClosely) {
  struct Case {
    const char* what;
    int64_t longLength, nextLength, afterAt;
    bool hitWithSwitch;
  } cases[] = {
      {"rest after, close notes", 1780, 450, 2400, true},
      {"a gap of 80 ticks before the last note", 1780, 400, 2400, false},
      {"no rest after the long note", 1900, 450, 2400, false},
      {"the last note 1020 ticks after the next", 1780, 1000, 2940, false},
  };
  for (const Case& c : cases)
    for (int8_t phrase : {0, 1}) {
      RuleRun r({});
      for (auto [at, key, length] : {std::tuple<int64_t, BYTE, int64_t>{0, 64, c.longLength}, {1920, 62, c.nextLength},
                                     {c.afterAt, 64, 400}})
        r.notes.push_back(r.t.w.Note(at, key, 80, length));
      r.t.w.wrk.Renumber();
      CKadelRulPrmSet params;
      params.vibrato.m_bGmPhrase = phrase;
      ASSERT_EQ(r.Load(params, {114, 22, 127, 19, 34, 35, 36, 105}), 0) << c.what;
      EXPECT_TRUE(r.loader.said.empty()) << c.what;
      ASSERT_EQ(r.mgr.Create(), 0) << c.what;
      const bool hit = phrase == 0 || c.hitWithSwitch;
      EXPECT_EQ(r.Prob(105)[0], hit ? 1.0 : 0.0) << c.what << " switch " << int{phrase};
      EXPECT_EQ(Count(r, "\"Sdn5nt.mid\""), hit ? 1 : 0) << c.what << " switch " << int{phrase};
    }
}

TEST(KadelVibratoRun, ATwoNoteChordGlidesOnEachString) {
  // A two-note chord before a rest: both notes glide on two strings, the later-ending alone on one.
  for (bool twoStrings : {true, false}) {
    RuleRun r({});
    r.notes.push_back(r.t.w.Note(0, 64, 80, 1900));
    r.notes.back()->SetFngrInfo(0, 1, 0, 0);
    r.notes.push_back(r.t.w.Note(0, 60, 80, 1800));
    r.notes.back()->SetFngrInfo(0, twoStrings ? 2 : 1, 0, 0);
    r.notes.push_back(r.t.w.Note(4000, 60, 80, 400));
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    ASSERT_EQ(r.Load(params, {114, 22, 127, 19, 36, 106}, SubText(params, 19)), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    const int notes = twoStrings ? 2 : 1;
    EXPECT_EQ(Count(r, "CKadelExpFileSmfContPbEg2"), notes) << twoStrings;
    EXPECT_EQ(Count(r, "\"Sdn5nt.mid\""), notes) << twoStrings;
    EXPECT_EQ(Count(r, "\"GlisDn.mid\""), notes) << twoStrings;
  }
}

}  // namespace

namespace {

TEST(KadelFretNoiseRun, ANoiseWhereTheFretPositionJumps) {
  // Fret positions 0, then 4 (a rise of more than 3), then 2 (a fall of 2, no jump).
  struct Case {
    int up;
    int noises;
  } cases[] = {{3, 1}, {4, 0}};
  for (const Case& c : cases) {
    RuleRun r({{0, 400}, {960, 400}, {1920, 400}});
    const int positions[] = {0, 4, 2};
    for (size_t i = 0; i < r.notes.size(); ++i) r.notes[i]->SetFngrInfo(positions[i], 1, 0, 0);
    CKadelRulPrmSet params;
    params.fretNoise.m_NoisePosUp = static_cast<int16_t>(c.up);
    ASSERT_EQ(r.Load(params, {114, 22, 127, 110}), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    int noises = 0;
    for (const std::string& line : r.Dump())
      if (line.find("CKadelExpLayerNote1") != std::string::npos) ++noises;
    EXPECT_EQ(noises, c.noises) << c.up;
  }
}

TEST(KadelFretNoiseRun, TheNoiseTextsPrintTheirValues) {
  CKadelRulPrmSet params;
  const std::string set110 = SetText(params, 110);
  for (const char* line : {"#val1:3", "#val7:6", "#val12:100 *  1.00", "#val4:10", "#val40:2", "#val59:5"})
    EXPECT_TRUE(HasLine(set110, line)) << line;
  params.fretNoise.m_Noise2Velo = -5;
  const std::string set111 = SetText(params, 111);
  EXPECT_EQ(set111.find("#dir:"), std::string::npos);
  EXPECT_TRUE(HasLine(set111, "#val1: 100 *  0.10"));
  EXPECT_TRUE(HasLine(set111, "#exp1:CKadelExpLayerNote1( 1{_thisEvnt}, 1, 0, -50, 50, _val6, -5, 0, 0, 120)"));
}

}  // namespace

namespace {

// Short notes on one string, 120 ticks apart.
void OnAString(RuleRun& r, std::initializer_list<BYTE> keys) {
  int64_t onset = 0;
  for (BYTE key : keys) {
    r.notes.push_back(r.t.w.Note(onset, key, 80, 110));
    r.notes.back()->SetFngrInfo(0, 1, 0, 0);
    onset += 120;
  }
  r.t.w.wrk.Renumber();
}

int Slurs(RuleRun& r) {
  int n = 0;
  for (const std::string& line : r.Dump())
    if (line.find("CKadelExpArraySlurPb") != std::string::npos) ++n;
  return n;
}

TEST(KadelHammerRun, ATrillFigureUpAndBackWithinTheKeyLimit) {
  struct Case {
    std::initializer_list<BYTE> keys;
    std::vector<double> hit;
  } cases[] = {
      {{60, 62, 60}, {0, 1, 0}},  // up a tone and back: within the limit of 3
      {{60, 64, 60}, {0, 0, 0}},  // a third up is beyond it
      {{60, 62, 61}, {0, 0, 0}},  // not back on the first key
      {{62, 60, 62}, {0, 0, 0}},  // down first
  };
  for (const Case& c : cases) {
    RuleRun r({});
    OnAString(r, c.keys);
    CKadelRulPrmSet params;
    ASSERT_EQ(r.Load(params, {114, 22, 127, 34, 35, 24, 17}, SubText(params, 10)), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.Prob(17), c.hit) << int{*c.keys.begin()} << " " << int{*(c.keys.begin() + 1)};
    EXPECT_EQ(Slurs(r), c.hit[1] > 0 ? 1 : 0);
  }
}

TEST(KadelHammerRun, AChromaticRunOnOneString) {
  struct Case {
    std::initializer_list<BYTE> keys;
    std::vector<double> hit;
  } cases[] = {
      {{60, 61, 62}, {0, 1, 0}},  // up one and one
      {{64, 62, 61}, {0, 1, 0}},  // down two and one
      {{60, 62, 64}, {0, 0, 0}},  // two and two: a product of 4
      {{60, 62, 60}, {0, 0, 0}},  // up and back is the trill's
  };
  for (const Case& c : cases) {
    RuleRun r({});
    OnAString(r, c.keys);
    CKadelRulPrmSet params;
    ASSERT_EQ(r.Load(params, {114, 22, 127, 34, 35, 24, 33}, SubText(params, 10)), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.Prob(33), c.hit) << int{*c.keys.begin()} << " " << int{*(c.keys.begin() + 1)};
    EXPECT_EQ(Slurs(r), c.hit[1] > 0 ? 1 : 0);
  }
}

TEST(KadelHammerRun, AHammerOnNeedsAnotherKeyWithinTheRange) {
  struct Case {
    std::initializer_list<BYTE> keys;
    double prob;
    std::vector<double> hit;
  } cases[] = {
      {{60, 62}, 100.0, {0, 1}},
      {{60, 60}, 100.0, {0, 0}},  // a repeated key is picked again
      {{60, 64}, 100.0, {0, 0}},  // four semitones: not less than the range
      {{64, 61}, 100.0, {0, 1}},  // a pull-off down
      {{60, 62}, 0.0, {0, 0}},    // never at a probability of 0
  };
  for (const Case& c : cases) {
    RuleRun r({});
    OnAString(r, c.keys);
    CKadelRulPrmSet params;
    params.hammer.m_HamGenProb = c.prob;
    ASSERT_EQ(r.Load(params, {114, 22, 127, 34, 35, 24, 12}), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.Prob(12), c.hit) << int{*c.keys.begin()} << " " << int{*(c.keys.begin() + 1)} << " " << c.prob;
    EXPECT_EQ(Slurs(r), c.hit[1] > 0 ? 1 : 0);
  }
}

TEST(KadelHammerRun, ThePullOffTrillTakesTheFiguresLastNote) {
  // No switch asks for the set; built by number it takes w3 of C D C on one string.
  struct Case {
    std::initializer_list<BYTE> keys;
    std::vector<double> hit;
  } cases[] = {
      {{60, 62, 60}, {0, 0, 1}},
      {{60, 63, 60}, {0, 0, 1}},  // three semitones: still below four
      {{60, 64, 60}, {0, 0, 0}},
      {{60, 59, 60}, {0, 0, 0}},  // w2 below w1
      {{60, 62, 62}, {0, 0, 0}},  // not back on w1's key
  };
  for (const Case& c : cases) {
    RuleRun r({});
    OnAString(r, c.keys);
    CKadelRulPrmSet params;
    EXPECT_TRUE(HasLine(SetText(params, 18), "#val40:121"));
    ASSERT_EQ(r.Load(params, {114, 22, 127, 24, 18}, SubText(params, 10) + SubText(params, 11)), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.Prob(18), c.hit) << int{*(c.keys.begin() + 1)};
    EXPECT_EQ(Slurs(r), c.hit[2] > 0 ? 1 : 0);
  }
}

TEST(KadelHammerRun, TwoVoicesHammeredTogether) {
  // Two two-note chords 120 apart, the lower voice on string 3, the upper on string 2.
  struct Case {
    const char* what;
    std::vector<BYTE> first, second;
    bool hit;
  } cases[] = {
      {"both up, one and two", {55, 59}, {57, 60}, true},
      {"both down", {57, 60}, {55, 59}, true},
      {"the lower voice keeps its key", {55, 59}, {55, 61}, false},
      {"opposite ways", {55, 59}, {57, 58}, false},
      {"three semitones: not below the range", {55, 59}, {58, 62}, false},
      {"three-note chords", {55, 59, 62}, {57, 60, 64}, false},
  };
  for (const Case& c : cases) {
    RuleRun r(std::vector<int>{});
    kadeltest::TwoChordsOnStrings(r, c.first, c.second);
    CKadelRulPrmSet params;
    ASSERT_EQ(r.Load(params, {114, 22, 127, 34, 35, 53}, SubText(params, 19)), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    double hits = 0;
    for (double p : r.Prob(53)) hits += p;
    EXPECT_EQ(hits, c.hit ? 1 : 0) << c.what;
    EXPECT_EQ(Slurs(r), c.hit ? 2 : 0) << c.what;
  }
}

}  // namespace

namespace {

TEST(KadelGrooveRun, TheHigherNoteOfATwoNoteChordIsShifted) {
  struct Case {
    std::initializer_list<BYTE> keys;
    std::vector<int> times, velocities;
  } cases[] = {
      {{60, 64}, {0, 15}, {80, 88}},
      {{60, 64, 67}, {0, 0, 0}, {80, 80, 80}},  // three notes: left alone
  };
  for (const Case& c : cases) {
    RuleRun r(std::initializer_list<std::pair<int64_t, int64_t>>{});
    for (BYTE key : c.keys) r.notes.push_back(r.t.w.Note(0, key, 80, 400));
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    ASSERT_EQ(r.Load(params, {114, 101}), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.NoteInfo(0), c.times) << c.keys.size();
    EXPECT_EQ(r.NoteInfo(3), c.velocities) << c.keys.size();
  }
}

// A groove set's text after a change of the group: the lines it must hold.
struct GrooveText {
  const char* what;
  int set;
  std::function<void(CKadelRulPrmGroove&)> change;
  std::vector<std::string> lines;
};
void ExpectGrooveTexts(const std::vector<GrooveText>& cases, const std::function<void(CKadelRulPrmGroove&, int)>& prepare) {
  for (const GrooveText& c : cases) {
    CKadelRulPrmSet params;
    prepare(params.groove, c.set);
    c.change(params.groove);
    const std::string text = SetText(params, c.set);
    for (const std::string& line : c.lines) EXPECT_TRUE(HasLine(text, line)) << c.what << ": " << line;
  }
}

// With no random width the random timing moves each chord by its offset alone: the chord's
// notes start that much later and end where they ended, and the chord before reaches them.
TEST(KadelGrooveRun, RandomTimingMovesEachChordAndKeepsTheChordBeforeJoined) {
  struct Case {
    int16_t offset;
    std::vector<int> onsets, lengths;
  } cases[] = {
      {5, {245, 245, 725, 725}, {400, 400, 395, 395}},
      {-5, {235, 235, 715, 715}, {400, 400, 405, 405}},
  };
  for (const Case& c : cases) {
    RuleRun r({});
    for (auto [at, key] : {std::pair<int64_t, BYTE>{240, 60}, {240, 64}, {720, 62}, {720, 65}})
      r.notes.push_back(r.t.w.Note(at, key, 80, 400));
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    params.groove.m_nRandomWidth = 0;
    params.groove.m_nRandomOffset = c.offset;
    ASSERT_EQ(r.Load(params, {114, 202}), 0) << c.offset;
    EXPECT_TRUE(r.loader.said.empty()) << c.offset;
    ASSERT_EQ(r.mgr.Create(), 0) << c.offset;
    EXPECT_EQ(r.NoteInfo(0), c.onsets) << c.offset;
    EXPECT_EQ(r.NoteInfo(1), c.lengths) << c.offset;
  }
}

TEST(KadelGrooveRun, GateCutAndCrossAccentTextsPrintTheGroupsValues) {
  ExpectGrooveTexts({
      {"execution defaults", 204, [](CKadelRulPrmGroove&) {},
       {"#val30:1", "#val5:240", "#val6:0.9", "#val7: 0.84", "#val35: 1.00", "#val23:-12", "#val27:_val26 *  0.04",
        "#val12: 0.64*120/_val11", "#func5:CKadelSrchLim( _val12,  0.85,  0.95, &_val31)"}},
      {"no cut of every note, base cut toward zero", 204,
       [](CKadelRulPrmGroove& g) {
         g.m_bCutGateAll = 0;
         g.m_dCutBaseNote = 239.9;
       },
       {"#val30:0", "#val5:239"}},
      {"a huge base note stays an integer", 204, [](CKadelRulPrmGroove& g) { g.m_dCutBaseNote = 1e300; },
       {"#val5:2147483647"}},
      {"next-note evaluation", 203, [](CKadelRulPrmGroove&) {},
       {"#val2:1", "#val3:10", "#exv:6", "#func6:CKadelSrchMeasToTick( str1,&_val9)", "#prob:exv6:1.0"}},
      {"same-key evaluation", 254, [](CKadelRulPrmGroove&) {},
       {"#dir:1", "#val53:80", "#val200:_val51 *  0.04", "#val15:_val51 *  0.10", "#val1:240"}},
      {"harmony", 222, [](CKadelRulPrmGroove& g) { g.m_dCutBaseNote = 239.9; }, {"#val14: 0.41", "#val8:  240"}},
  }, [](CKadelRulPrmGroove&, int) {});
  // The cross-accent sets print nothing of the group.
  CKadelRulPrmSet a, b;
  b.groove.m_dCutBaseNote = 100;
  b.groove.m_dCutHarmoRate = 0.5;
  for (int n : {218, 219}) EXPECT_EQ(SetText(a, n), SetText(b, n)) << n;
}

TEST(KadelGrooveRun, GroovingNoteTextsScaleByTheGrooveAmount) {
  ExpectGrooveTexts({
      {"unit notes, defaults", 150, [](CKadelRulPrmGroove&) {},
       {"#val1:_val72 *  0.50 *  1.00", "#val2:48.00", "#val119: 4.00", "#val4:0", "#val5:_val72 *  0.04", "#val6: 0.25",
        "#val7: 0.50", "#val32:1", "#val34:1", "#val87:0", "#sub17( _thisEvnt,_val5, &_evnt1, &_val90 )",
        "#sub17( _evnt1,_val5, &_evnt2, &_val91 )"}},
      {"unit notes in triplets, half the amount", 150,
       [](CKadelRulPrmGroove& g) {
         g.m_bGroovingTriplet = 1;
         g.m_dGrooveAmount = g.m_dGrooveAmountRef / 2;
       },
       {"#val1:_val72 *  0.50 *  0.67", "#val2:24.00"}},
      {"no cut at all", 150, [](CKadelRulPrmGroove& g) { g.m_nGroovingAmount = 0; }, {"#val2: 0.01"}},
      {"beat positions, defaults", 156, [](CKadelRulPrmGroove&) {},
       {"#val48:1", "#val49:4", "#val26: 0.70", "#val27: 0.95", "#val30: 0.75", "#val37: 0.95", "#val8:240",
        "#val7:_val16 *  0.02", "#func27:CKadelSrchValCmp( _val38,10, 0, &_val65)"}},
      {"beat positions, no amount", 156, [](CKadelRulPrmGroove& g) { g.m_dGrooveAmount = 0; },
       {"#val26: 0.01", "#val30: 0.01"}},
      {"beat-position notes, defaults", 157, [](CKadelRulPrmGroove&) {},
       {"#val1:240", "#val123: 0.95", "#val2:_thisEvnt.Prob156", "#func92:CKadelSrchValMore( _val2, 1, &_val92)",
        "#sub17( _thisEvnt,_val5, &_evnt1, &_val90 )", "#sub17( _evnt1,_val5, &_evnt2, &_val91 )"}},
  }, [](CKadelRulPrmGroove& g, int set) {
    // The set's own switch on, its amount reference and unit derived from it.
    (set == 150 ? g.m_bGroovingNote : g.m_bGroovNote2) = 1;
    g.CalcAmountRef();
    g.ResetGrooveNote();
  });
}

TEST(KadelGrooveRun, TheNextChordsTopNote) {
  // A note, then a chord of three a quarter later: the subroutine gives the chord's top note; the
  // last chord has none after it.
  RuleRun r({});
  r.notes.push_back(r.t.w.Note(0, 60, 80, 400));
  for (BYTE key : {55, 67, 62}) r.notes.push_back(r.t.w.Note(480, key, 80, 400));
  r.t.w.wrk.Renumber();
  CKadelRulPrmSet params;
  const std::string probe =
      "\n\n#set:300\n#name:probe\n#dir:0\n#sub17( _thisEvnt, 20, &_evnt1, &_val1 )\n#val2:_evnt1.Key * _val1\n"
      "#prob:_val2 + _val1\n";
  ASSERT_EQ(r.Load(params, {}, SubText(params, 17) + probe), 0);
  EXPECT_TRUE(r.loader.said.empty());
  ASSERT_EQ(r.mgr.Create(), 0);
  EXPECT_EQ(r.Prob(300), (std::vector<double>{68, 0, 0, 0}));
}

TEST(KadelGrooveRun, TheGateCutByMarksAndForEveryNote) {
  // A quarter at 0, then a note at 480: short enough and on an off-beat of its own length, it
  // marks the quarter, which the execution cuts to 0.9 of the base note; or every note is cut
  // by the tempo's rate, 0.64 at tempo 120 held to 0.85.
  struct Case {
    const char* what;
    int64_t nextLength;
    bool cutAll;
    std::vector<double> marked;
    std::vector<int> lengths;
  } cases[] = {
      {"a short next note", 160, false, {1, 0}, {480 - 24, 160}},
      {"too long a next note", 240, false, {0, 0}, {480, 240}},
      {"every note", 240, true, {0, 0}, {480 - 36, 204}},
  };
  for (const Case& c : cases) {
    RuleRun r({{0, 480}, {480, c.nextLength}});
    CKadelRulPrmSet params;
    params.groove.m_bCutGateAll = c.cutAll ? 1 : 0;
    ASSERT_EQ(r.Load(params, {114, 22, 127, 203, 204}), 0) << c.what;
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
    EXPECT_EQ(r.Prob(203), c.marked) << c.what;
    EXPECT_EQ(r.NoteInfo(1), c.lengths) << c.what;
  }
}

// Marks of the cut-same set (254) and of a cross-accent set (218), given here by stand-ins on the
// first note: the cut-same rate replaces the cut-gate-all rate, the harmony rate replaces both,
// and the chord after a cut-same chord gets the cut-same velocity change.
TEST(KadelGrooveRun, TheGateCutRateByItsMarksAndTheVelocityAfterACutSameChord) {
  auto firstNote = [](int set) {
    return "\n\n#set:" + std::to_string(set) + "\n#name:mark\n#dir:0\n#val1:_thisEvnt.Time\n" +
           "#func1:CKadelSrchValCmp( _val1, 0, 0, &_val2)\n#prob:_val2\n";
  };
  struct Case {
    const char* what;
    bool cutAll, accent;
    std::vector<int> lengths;
  } cases[] = {
      // 480 - 240 x (1 - 0.84): the part above the base note is cut by the cut-same rate.
      {"cut-same", false, false, {441, 240}},
      {"cut-same and a cross accent", false, true, {480, 240}},
      // The note after takes the cut-gate-all rate, 0.64 at tempo 120 held to 0.85.
      {"cut-same while every note is cut", true, false, {441, 204}},
  };
  for (const Case& c : cases) {
    RuleRun r({{0, 480}, {480, 240}});
    CKadelRulPrmSet params;
    params.groove.m_bCutGateAll = c.cutAll ? 1 : 0;
    std::string marks = firstNote(254);
    if (c.accent) marks += firstNote(218);
    const std::string text = SetText(params, 114) + SetText(params, 22) + SetText(params, 127) + marks + SetText(params, 204);
    ASSERT_EQ(r.Load(params, {}, text), 0) << c.what;
    EXPECT_TRUE(r.loader.said.empty()) << c.what;
    ASSERT_EQ(r.mgr.Create(), 0) << c.what;
    EXPECT_EQ(r.NoteInfo(1), c.lengths) << c.what;
    EXPECT_EQ(r.NoteInfo(3), (std::vector<int>{80, 68})) << c.what;
  }
}

TEST(KadelBrassRun, AReleaseIntoSilenceOrIntoAShorterGap) {
  struct Case {
    std::vector<std::pair<int64_t, int64_t>> notes;
    double rlsTime;
    std::vector<double> full, shorter;
  } cases[] = {
      // A long rest after the first note, and the last note: both take the full release.
      {{{0, 400}, {1920, 400}}, 110.0, {1, 1}, {0, 0}},
      // A gap of 40 ticks, shorter than 110 ms: the release fits into it.
      {{{0, 400}, {440, 400}}, 110.0, {0, 1}, {1, 0}},
      // No release time: nothing is shorter than it, and nothing divides by it.
      {{{0, 400}, {440, 400}}, 0.0, {1, 1}, {0, 0}},
  };
  for (const Case& c : cases) {
    RuleRun r(std::initializer_list<std::pair<int64_t, int64_t>>{});
    for (auto [onset, length] : c.notes) r.notes.push_back(r.t.w.Note(onset, 60, 80, length));
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    params.brass.m_dRlsTime = c.rlsTime;
    ASSERT_EQ(r.Load(params, {114, 22, 127, 24, 215, 216}, SubText(params, 11)), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0) << c.rlsTime;
    EXPECT_EQ(r.Prob(216), c.full) << c.notes[1].first << " " << c.rlsTime;
    EXPECT_EQ(r.Prob(215), c.shorter) << c.notes[1].first << " " << c.rlsTime;
  }
}

}  // namespace
