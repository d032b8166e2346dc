// The chord stroke sets as the stroke group writes them: the values they print, and what the
// creation run makes of strummed chords with them.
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

TEST(KadelStrokeSets, TheStrokeTextPrintsTheGroupsValues) {
  const std::vector<std::string> defaults = {
      "#val4:_val194 *  1.00", "#val1:_val4 *  0.02", "#val22:1", "#val149:1", "#val9: 0", "#val6: 4.00",
      "#val56:0", "#val89: 1.00", "#val90: 4.00", "#val13: 0.50",
      "#func12:CKadelSrchSortArrayEvntType( 1, &_val202)", "#func47:CKadelSrchSortArrayEvntType( 1, &_val210)",
      // Down-stroke times of strings 1-6, and the up-stroke ones inside the shift lines.
      "#val91:5", "#val92:1", "#val93:-4", "#val94:-10", "#val95:-15", "#val96:-20",
      "#val39:(((_val91-_val23)*_val17)+(_val58*(-6))+(_val187*(+3)))*_val31",
      "#val59:(((_val96-_val23)*_val17)+(_val58*(35))+(_val187*(+7)))*_val31",
      // Down-stroke velocities, highest to lowest, and the up stroke's differences.
      "#val70:3", "#val71:3", "#val72:-5", "#val73:5", "#val74:7",
      "#val60:_val70 + (9*_val58)+ (-4*_val187)+ (_val30*_val47)",
      "#val61:_val71 + (4*_val58)+ ( 2*_val187)+ (_val30*_val47)",
      "#val62:_val72 + (7*_val58)+ ( 3*_val187)+ (_val30*_val47)",
      "#val63:_val73 + (-8*_val58)+ ( 3*_val187)+ (_val30*_val47)",
      "#val64:_val74 + (-15*_val58)+ ( -2*_val187)+ (_val30*_val47)",
      "#val31:_val67*(1-(_val68* 0.35)+((_val90+_val241-0.5)*((2+_val235)/3)*_val56*_val237))"};
  struct Case {
    const char* what;
    std::function<void(CKadelRulPrmStroke&, CKadelRulPrmBeat&)> change;
    std::vector<std::string> lines;
  } cases[] = {
      {"defaults", [](CKadelRulPrmStroke&, CKadelRulPrmBeat&) {}, defaults},
      {"all down", [](CKadelRulPrmStroke& s, CKadelRulPrmBeat&) { s.m_StrokeDir = 0; }, {"#val22:0"}},
      {"unknown direction", [](CKadelRulPrmStroke& s, CKadelRulPrmBeat&) { s.m_StrokeDir = 7; }, {"#val22:0"}},
      {"no long-chord references",
       [](CKadelRulPrmStroke& s, CKadelRulPrmBeat&) {
         s.m_RefLongDurRate = 0;
         s.m_RefLongStrkRate = 0;
       },
       {"#val89: 0.00", "#val90: 0.00"}},
      {"by string",
       [](CKadelRulPrmStroke&, CKadelRulPrmBeat& b) { b.sortByGen = 1; },
       {"#func12:CKadelSrchSortArrayEvntType( 10, &_val202)", "#func47:CKadelSrchSortArrayEvntType( 10, &_val210)"}},
      {"no time reference",
       [](CKadelRulPrmStroke& s, CKadelRulPrmBeat&) { s.m_RefStrkTime = 0; },
       {"#val91:0", "#val92:0", "#val93:0", "#val94:0", "#val95:0", "#val96:0",
        "#val59:(((_val96-_val23)*_val17)+(_val58*(0))+(_val187*(+7)))*_val31"}},
      {"velocities spread evenly",
       [](CKadelRulPrmStroke& s, CKadelRulPrmBeat&) { s.m_StrkVeloSw = 1; },
       {"#val70:3", "#val71:4", "#val72:5", "#val73:6", "#val74:7",
        "#val61:_val71 + (3*_val58)+ ( 2*_val187)+ (_val30*_val47)",
        "#val62:_val72 + (-3*_val58)+ ( 3*_val187)+ (_val30*_val47)",
        "#val63:_val73 + (-9*_val58)+ ( 3*_val187)+ (_val30*_val47)"}},
      {"curve toward the first string",
       [](CKadelRulPrmStroke& s, CKadelRulPrmBeat&) { s.m_StrkCurve1 = 1; },
       {"#val91:5", "#val92:5", "#val93:5", "#val94:0", "#val95:-10", "#val96:-20"}},
      {"curve toward the sixth string",
       [](CKadelRulPrmStroke& s, CKadelRulPrmBeat&) { s.m_StrkCurve1 = -1; },
       {"#val91:5", "#val92:-4", "#val93:-14", "#val94:-20", "#val95:-20", "#val96:-20"}},
      {"no curve still rounds the fourth string",
       [](CKadelRulPrmStroke& s, CKadelRulPrmBeat&) {
         s.m_StrkTime1 = 0;
         s.m_StrkSpread1 = -12.5;
       },
       {"#val91:0", "#val92:-2", "#val93:-4", "#val94:-6", "#val95:-9", "#val96:-12"}},
      {"page values scale the stroke",
       [](CKadelRulPrmStroke& s, CKadelRulPrmBeat&) {
         s.m_PageStrkTime = s.m_RefStrkTime * 2;
         s.m_PageLongDurRate = s.m_RefLongDurRate * 1.5;
       },
       {"#val91:10", "#val96:-41", "#val89: 1.50"}},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet params;
    c.change(params.stroke, params.beat);
    ASSERT_TRUE(params.stroke.BuildSet(146));
    const std::string text = params.stroke.GetText().str();
    for (const std::string& line : c.lines) EXPECT_TRUE(HasLine(text, line)) << c.what << ": " << line;
  }
}

TEST(KadelStrokeSets, TheJudgementTextsPrintTheGroupsValues) {
  CKadelRulPrmSet params;
  params.stroke.m_GrpTimeRate = 1.5;
  params.stroke.m_GrpTime3Sw = 0xFF;
  params.stroke.m_ChordIntvRate = 0.75;
  params.beat.chordTolerance = 0.04;
  params.beat.onBeatTolerance = 0.125;
  struct Case {
    int set;
    const char* name;
    std::vector<std::string> lines;
  } cases[] = {
      {149, "setAllDownStrk", {"#val4:_val5 *  1.50", "#val3:_val4 *  0.04", "#func4:CKadelSrchPutNoteInfoBit( _thisEvnt, 4, 1, 1)"}},
      {148, "evaCutAltRnd", {"#val4:_val58 *  1.50", "#val1:_val4 *  0.12", "#val6:-1", "#val20: 0.75"}},
      {145, "evaCutAlt1", {"#val4:_val58 *  1.50", "#val1:_val4 *  0.12", "#val6:-1", "#val20:_val4 *  0.75"}},
      {147, "evaCutAlt2", {"#val19:_val18 *  1.50", "#val20:-1"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(params.stroke.BuildSet(c.set));
    const std::string text = params.stroke.GetText().str();
    for (const std::string& line : c.lines) EXPECT_TRUE(HasLine(text, line)) << c.set << ": " << line;
    EXPECT_EQ(params.stroke.GetName().str(), c.name);
    EXPECT_TRUE(HasLine(text, std::string("#name:") + c.name));
  }
}

// Three chords, 480 ticks apart from `first`, of the given keys (highest first), each 400 long,
// run through the chord count, the down-stroke judgement (when asked) and the stroke.
struct Strum {
  RuleRun r{std::vector<int>{}};
  std::vector<BYTE> keys;
  Strum(std::vector<BYTE> chordKeys, int64_t first, bool allDown) : keys(std::move(chordKeys)) {
    for (int64_t at : {first, first + 480, first + 960})
      for (BYTE key : keys) r.notes.push_back(r.t.w.Note(at, key, 80, 400));
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    std::vector<int> sets = {114, 22, 127};
    if (allDown) sets.push_back(149);
    sets.push_back(146);
    std::string text = SubText(params, 19) + SubText(params, 20);
    for (int n : sets) text += SetText(params, n);
    EXPECT_EQ(r.Load(params, {}, text), 0);
    EXPECT_TRUE(r.loader.said.empty());
    EXPECT_EQ(r.mgr.Create(), 0);
  }
  // A slot of chord `chord`'s notes, highest first.
  std::vector<int> Slot(int slot, size_t chord) const {
    const std::vector<int> all = r.NoteInfo(slot);
    return {all.begin() + static_cast<long>(chord * keys.size()), all.begin() + static_cast<long>((chord + 1) * keys.size())};
  }
};

TEST(KadelStrokeRun, AStrummedChordMovesStringByString) {
  const std::vector<BYTE> six = {64, 59, 55, 50, 45, 40}, three = {64, 59, 55};
  struct Case {
    const char* what;
    std::vector<BYTE> keys;
    bool allDown;
    std::vector<int> shifts, velocities;
  } cases[] = {
      // A down stroke starts at the lowest string; an up stroke at the highest.
      {"six strings down", six, true, {4, 0, -3, -8, -13, -17}, {83, 83, 75, 75, 85, 87}},
      {"six strings up", six, false, {-5, 1, 8, 16, 23, 30}, {92, 87, 82, 82, 77, 72}},
      {"three strings down", three, true, {4, 0, -3}, {83, 83, 85}},
      // Two notes are no strum: left as they are.
      {"two notes", {64, 59}, true, {0, 0}, {80, 80}},
  };
  for (const Case& c : cases) {
    Strum s(c.keys, 240, c.allDown);
    const bool strum = c.keys.size() > 2;
    // The set marks the first note of each chord of three notes or more, and no other note.
    const std::vector<double> heads = s.r.Prob(127), marks = s.r.Prob(146);
    for (size_t k = 0; k < heads.size(); ++k) EXPECT_EQ(marks[k], strum ? heads[k] : 0.0) << c.what << " note " << k;
    for (size_t chord = 0; chord < 3; ++chord) {
      const int at = 240 + 480 * static_cast<int>(chord);
      std::vector<int> shifts;
      for (int on : s.Slot(0, chord)) shifts.push_back(on - at);
      EXPECT_EQ(shifts, c.shifts) << c.what << " chord " << chord;
      EXPECT_EQ(s.Slot(3, chord), c.velocities) << c.what << " chord " << chord;
      EXPECT_EQ(s.Slot(9, chord), std::vector<int>(c.keys.size(), strum ? 8 : 0)) << c.what;
    }
    const std::vector<int> on0 = s.Slot(0, 0), on1 = s.Slot(0, 1), dur0 = s.Slot(1, 0), on2 = s.Slot(0, 2), dur2 = s.Slot(1, 2);
    for (size_t k = 0; k < c.keys.size() && strum; ++k) {
      // The previous chord's notes reach the moved notes of the same string, less the gap of 4.
      EXPECT_EQ(on0[k] + dur0[k], on1[k] - 4) << c.what << " string " << k + 1;
      // The last chord keeps its ends, less the gap.
      EXPECT_EQ(on2[k] + dur2[k], 1200 + 400 - 4) << c.what << " string " << k + 1;
    }
  }
}

TEST(KadelStrokeRun, AChordWithNoRoomBeforeItStaysInPlace) {
  // A chord at the song's start has nowhere earlier to go: it is not turned round into the other
  // stroke, and nothing moves before tick 0, so the chords after it stroke as usual.
  Strum s({64, 59, 55, 50, 45, 40}, 0, true);
  EXPECT_EQ(s.Slot(0, 0), std::vector<int>(6, 0));
  EXPECT_EQ(s.Slot(0, 1), (std::vector<int>{484, 480, 477, 472, 467, 463}));
  EXPECT_EQ(s.Slot(1, 0), (std::vector<int>{480, 476, 473, 468, 463, 459}));
}

TEST(KadelStrokeRun, AlternateStrokesGoDownAndUpInPairs) {
  // Six close three-note chords, 80 ticks apart, in the alternate mode (the group's default).
  // Every chord with a chord on both sides lies closer to them than the chord interval allows, so
  // the random-pair judgement pairs them off (down, then up) and keeps them, and the first chord,
  // from the basic judgement; only the last chord is placed in its beat of 480 ticks. Off the
  // beat nothing makes it a down stroke; on the beat it is one, and its predecessor, a down stroke
  // too, is marked as a close down-down.
  struct Case {
    const char* what;
    int64_t first;
    const char* strokes;
    std::vector<int> downDown;
  } cases[] = {
      {"the last chord off the beat", 960, "DUDUDU", {0, 0, 0, 0, 0, 0}},
      {"the last chord on the beat", 1040, "DUDUDD", {0, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    RuleRun r{std::vector<int>{}};
    const BYTE keys[3] = {64, 59, 55};
    for (int chord = 0; chord < 6; ++chord)
      for (BYTE key : keys) r.notes.push_back(r.t.w.Note(c.first + chord * 80, key, 80, 60));
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    ASSERT_EQ(params.stroke.m_StrokeDir, 2);
    std::string text = SubText(params, 19) + SubText(params, 20);
    for (int n : {114, 22, 127, 148, 145, 147, 146}) text += SetText(params, n);
    ASSERT_EQ(r.Load(params, {}, text), 0) << c.what;
    EXPECT_TRUE(r.loader.said.empty()) << c.what;
    ASSERT_EQ(r.mgr.Create(), 0) << c.what;
    const std::vector<int> on = r.NoteInfo(0), bits = r.NoteInfo(4);
    const std::vector<double> rushed = r.Prob(148), judged = r.Prob(145);
    std::string strokes;
    std::vector<int> pair, downDown;
    std::vector<double> rushedHeads, judgedHeads;
    for (size_t chord = 0; chord < 6; ++chord) {
      // Down strokes sound the lowest string first; the chord head is its lowest note.
      const size_t head = chord * 3 + 2;
      strokes += on[chord * 3] > on[head] ? 'D' : 'U';
      pair.push_back(bits[head] & 1);
      downDown.push_back((bits[head] >> 5) & 1);
      rushedHeads.push_back(rushed[head]);
      judgedHeads.push_back(judged[head]);
    }
    EXPECT_EQ(strokes, c.strokes) << c.what;
    EXPECT_EQ(pair, (std::vector<int>{0, 1, 0, 1, 0, 0})) << c.what;
    EXPECT_EQ(downDown, c.downDown) << c.what;
    EXPECT_EQ(rushedHeads, (std::vector<double>{0, 1, 1, 1, 1, 0})) << c.what;
    EXPECT_EQ(judgedHeads, (std::vector<double>{0, 0, 0, 0, 0, 1})) << c.what;
  }
}

TEST(KadelStrokeRun, ChordsCountedInTheirMeasureAndStrokedChordsMeanVelocity) {
  // Four three-note chords a quarter apart from the second beat: three in the first measure (of
  // 1920 ticks), one in the second; the strings get their own velocities.
  RuleRun r{std::vector<int>{}};
  const BYTE keys[3] = {64, 59, 55}, velos[4][3] = {{60, 70, 80}, {90, 90, 90}, {30, 40, 50}, {100, 110, 120}};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 3; ++k) r.notes.push_back(r.t.w.Note(480 + c * 480, keys[k], velos[c][k], 400));
  r.t.w.wrk.Renumber();
  CKadelRulPrmSet params;
  ASSERT_EQ(r.Load(params, {114, 22, 127, 135, 149, 146, 155}, SubText(params, 19) + SubText(params, 20)), 0);
  EXPECT_TRUE(r.loader.said.empty());
  ASSERT_EQ(r.mgr.Create(), 0);
  std::vector<double> count, mean;
  const std::vector<double> c135 = r.Prob(135), m155 = r.Prob(155);
  for (int c = 0; c < 4; ++c) {
    count.push_back(c135[c * 3 + 2]);
    mean.push_back(m155[c * 3 + 2]);
  }
  EXPECT_EQ(count, (std::vector<double>{1, 2, 3, 1}));
  // The mean is taken after the stroke's velocity changes: +3, +3 and +5 on the three strings.
  EXPECT_EQ(mean, (std::vector<double>{73 + 2.0 / 3, 93 + 2.0 / 3, 43 + 2.0 / 3, 113 + 2.0 / 3}));
}

// A stand-in for the lowest-voice set: every note is of the lowest voice.
const std::string kLowestVoice = "\n\n#set:167\n#name:lowestVoice\n#dir:0\n#prob:1\n";

TEST(KadelStrokeRun, BassNotesOnTheLowerStringsRingOnWithinAPhrase) {
  // Single notes, all of the lowest voice (a stand-in gives them that set's mark), on the strings
  // given (0 the highest); the last comes after a phrase break.
  struct Note {
    int64_t at;
    BYTE gen;
  };
  const Note line[] = {{480, 5}, {960, 2}, {1440, 4}, {1920, 3}, {6000, 5}};
  RuleRun r{std::vector<int>{}};
  for (const Note& n : line) {
    r.notes.push_back(r.t.w.Note(n.at, 40, 80, 200));
    r.notes.back()->SetFngrInfo(0, n.gen, 0, 0);
  }
  r.t.w.wrk.Renumber();
  CKadelRulPrmSet params;
  ASSERT_EQ(r.Load(params, {114, 22, 127, 173, 174}, SubText(params, 19) + kLowestVoice), 0);
  EXPECT_TRUE(r.loader.said.empty());
  ASSERT_EQ(r.mgr.Create(), 0);
  // String 2 is above the lowest bass string (3): not a bass note.
  EXPECT_EQ(r.Prob(173), (std::vector<double>{1, 0, 1, 1, 1}));
  // Each bass note reaches the next one less the gap of 4; the last before the break keeps its
  // length, and so does the last of all.
  EXPECT_EQ(r.NoteInfo(1), (std::vector<int>{956, 200, 476, 200, 200}));
}

// A silence of exactly the group time times the phrase-cut rate (480 x 2.1 = 1008 ticks) already
// breaks the phrase, and a bass note is held on only to a length above 0 once the gap of 4 ticks
// is taken off.
TEST(KadelStrokeRun, ABassNoteRingsOnOnlyWithinThePhraseAndBeyondTheGap) {
  struct Case {
    const char* what;
    int64_t nextAt;
    int held;
  } cases[] = {
      {"a silence of 1007 ticks", 1687, 1203},
      {"a silence of 1008 ticks", 1688, 200},
      {"the next note 5 ticks later", 485, 1},
      {"the next note 4 ticks later", 484, 200},
  };
  for (const Case& c : cases) {
    RuleRun r{std::vector<int>{}};
    for (int64_t at : {int64_t{480}, c.nextAt}) {
      r.notes.push_back(r.t.w.Note(at, 40, 80, 200));
      r.notes.back()->SetFngrInfo(0, 5, 0, 0);
    }
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    ASSERT_EQ(r.Load(params, {114, 22, 127, 173, 174}, SubText(params, 19) + kLowestVoice), 0) << c.what;
    EXPECT_TRUE(r.loader.said.empty()) << c.what;
    ASSERT_EQ(r.mgr.Create(), 0) << c.what;
    EXPECT_EQ(r.Prob(173), (std::vector<double>{1, 1})) << c.what;
    EXPECT_EQ(r.NoteInfo(1)[0], c.held) << c.what;
  }
}


// Soft strummed chords are thinned: the first-ranked note (the highest, without the high-string
// priority) is tied to the same rank of the chord before when that one is louder. The stages
// follow the softest and loudest chord means of the piece, so a piece of equal chords thins none.
TEST(KadelStrokeRun, ASoftChordTiesItsTopNoteToTheLouderChordBefore) {
  struct Case {
    const char* what;
    BYTE velos[3];
    std::vector<double> thinned;
  } cases[] = {
      {"a soft chord between loud ones", {100, 50, 100}, {0, 1, 0}},
      {"a soft chord after one as soft", {50, 50, 100}, {0, 0, 0}},
      {"chords all alike", {100, 100, 100}, {0, 0, 0}},
  };
  const BYTE keys[3] = {64, 59, 55};
  for (const Case& c : cases) {
    RuleRun r{std::vector<int>{}};
    for (int chord = 0; chord < 3; ++chord)
      for (BYTE key : keys) r.notes.push_back(r.t.w.Note(240 + 480 * chord, key, c.velos[chord], 400));
    r.t.w.wrk.Renumber();
    CKadelRulPrmSet params;
    ASSERT_EQ(r.Load(params, {114, 22, 127, 149, 146, 155, 280}, SubText(params, 19) + SubText(params, 20)), 0)
        << c.what;
    EXPECT_TRUE(r.loader.said.empty()) << c.what;
    ASSERT_EQ(r.mgr.Create(), 0) << c.what;
    // The chord heads are the lowest notes, the third of each chord here.
    const std::vector<double> all = r.Prob(280);
    EXPECT_EQ((std::vector<double>{all[2], all[5], all[8]}), c.thinned) << c.what;
    const std::vector<int> info = r.NoteInfo(9);
    for (size_t n = 0; n < r.notes.size(); ++n) {
      const bool tied = n % 3 == 0 && c.thinned[n / 3] > 0;
      EXPECT_EQ((info[n] >> 23) & 1, tied ? 1 : 0) << c.what << " note " << n;
      EXPECT_EQ((info[n] >> 25) & 1, tied ? 1 : 0) << c.what << " note " << n;
    }
    const int ties = c.thinned[0] + c.thinned[1] + c.thinned[2] > 0 ? 1 : 0;
    int made = 0;
    for (const std::string& line : r.Dump()) made += line.find("CKadelExpArrayTie(") != std::string::npos;
    EXPECT_EQ(made, ties) << c.what;
  }
}
}  // namespace
