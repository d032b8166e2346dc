// The fingering group's sets: the values they print, and the strings and frets the creation run
// gives single notes, chords and bent licks with them.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "kadel/params/KadelRulPrmBeat.h"
#include "kadel/params/KadelRulPrmGuitar.h"
#include "kadel/tests/RuleRunFixture.h"

namespace {

using kadeltest::HasLine;
using kadeltest::RuleRun;
using kadeltest::SetText;
using kadeltest::SubText;

// Open strings of the default tuning, string 1 (number 0) first.
constexpr int kOpen[6] = {64, 59, 55, 50, 45, 40};

struct Note {
  int64_t at;
  BYTE key;
  int64_t length;
};

// Notes run through the given sets with the fingering subroutines before them; `own` stands in
// the set list as 0.
struct Fingering {
  RuleRun r{std::vector<int>{}};
  explicit Fingering(const std::vector<Note>& notes) {
    // Every note has a fingering record, as the host gives them.
    for (const Note& n : notes) {
      r.notes.push_back(r.t.w.Note(n.at, n.key, 80, n.length));
      r.notes.back()->SetFngrInfo(0, 0, 0, 0);
    }
    r.t.w.wrk.Renumber();
  }
  void Run(CKadelRulPrmSet& params, const std::vector<int>& sets, const std::string& own = "") {
    std::string text;
    for (int sub : {8, 1, 2, 3, 4, 5, 6, 7, 10, 11}) text += SubText(params, sub);
    for (int n : sets) text += n ? SetText(params, n) : own;
    ASSERT_EQ(r.Load(params, {}, text), 0);
    EXPECT_TRUE(r.loader.said.empty());
    ASSERT_EQ(r.mgr.Create(), 0);
  }
  std::vector<int> Strings() const {
    std::vector<int> out;
    for (const CKadelWrkEvnt* n : r.notes) out.push_back(n->GetFngrInfo() ? n->GetFngrInfo()->GetGen() : -1);
    return out;
  }
  std::vector<int> Frets() const {
    std::vector<int> out;
    for (const CKadelWrkEvnt* n : r.notes) out.push_back(n->GetFngrInfo() ? n->GetFngrInfo()->GetPos() : -1);
    return out;
  }
};

// The single-note and chord fingering in the document's order.
const std::vector<int> kSingle = {114, 22, 127, 414, 406, 409, 407, 403, 404, 401, 402, 417};
const std::vector<int> kChords = {114, 22, 127, 414, 406, 409, 407, 403, 404, 401, 402, 412, 415, 416, 405, 417};

TEST(KadelFingeringSets, TheTextsPrintTheGroupsValues) {
  CKadelRulPrmSet params;
  EXPECT_TRUE(HasLine(SetText(params, 401), "#val1:_val27 *  0.25"));
  // The chord tolerance over each set's group-time value.
  for (auto [n, line] : {std::pair<int, const char*>{403, "#val1:_val12 *  0.04"}, {407, "#val1:_val5 *  0.04"},
                         {406, "#val1:_val4 *  0.04"}, {409, "#val1:_val2 *  0.04"}, {412, "#val1:_val10 *  0.04"},
                         {416, "#val1:_val3 *  0.04"}})
    EXPECT_TRUE(HasLine(SetText(params, n), line)) << n;
  EXPECT_TRUE(HasLine(SetText(params, 402), "#val25:6"));
  EXPECT_TRUE(HasLine(SetText(params, 405), "#val89:6"));
  params.fingering.m_GenNum = 4;
  params.beat.chordTolerance = 0.125;
  EXPECT_TRUE(HasLine(SetText(params, 402), "#val25:4"));
  EXPECT_TRUE(HasLine(SetText(params, 405), "#val1:_val88 *  0.12"));
  // A count from a damaged file is held to the strings there are.
  params.fingering.m_GenNum = 100;
  EXPECT_TRUE(HasLine(SetText(params, 405), "#val89:6"));
  EXPECT_EQ(params.fingering.m_GenNum, 100);
  // The four swaps differ only in number and name.
  const char* const names[] = {"SwapNoteInfoDur1", "SwapNoteInfoDur2", "SwapNoteInfoDur3", "SwapNoteInfoDur4"};
  const int numbers[] = {140, 141, 151, 152};
  for (int k = 0; k < 4; ++k) {
    const std::string text = SetText(params, numbers[k]);
    EXPECT_TRUE(HasLine(text, std::string("#name:") + names[k])) << numbers[k];
    EXPECT_TRUE(HasLine(text, "#func1:CKadelSrchNoteInfoSwapDur( _thisEvnt, 1, &_val1 )")) << numbers[k];
    EXPECT_EQ(params.fingering.GetName().str(), names[k]);
  }
}

TEST(KadelFingeringRun, ThePartsRangeAgainstOnePosition) {
  for (auto [top, within] : {std::pair<BYTE, double>{68, 1}, {69, 0}}) {
    Fingering f({{0, 40, 400}, {480, top, 400}, {960, 50, 400}});
    CKadelRulPrmSet params;
    f.Run(params, {114, 400});
    EXPECT_EQ(f.r.Prob(400), (std::vector<double>{within, 0, 0})) << int{top};
  }
}

TEST(KadelFingeringRun, SingleNotesInOnePositionPerSection) {
  struct Case {
    std::vector<BYTE> keys;
    std::vector<int> strings;
  } cases[] = {
      // The section's lowest note on string 6, its highest on the lowest string that plays it.
      {{40, 44, 47}, {5, 5, 4}},
      {{52, 55, 59}, {3, 3, 2}},
  };
  for (const Case& c : cases) {
    std::vector<Note> notes;
    for (size_t k = 0; k < c.keys.size(); ++k) notes.push_back({480 * static_cast<int64_t>(k), c.keys[k], 400});
    Fingering f(notes);
    CKadelRulPrmSet params;
    f.Run(params, kSingle);
    EXPECT_EQ(f.Strings(), c.strings) << int{c.keys[0]};
    std::vector<int> frets;
    for (size_t k = 0; k < c.keys.size(); ++k) frets.push_back(c.keys[k] - kOpen[c.strings[k]]);
    EXPECT_EQ(f.Frets(), frets) << int{c.keys[0]};
    // Every note starts the section it is in or follows its start.
    EXPECT_EQ(f.r.Prob(401)[0], 1);
  }
}

TEST(KadelFingeringRun, ChordsTakeTheHighestFreeStringsFromTheTop) {
  struct Case {
    std::vector<BYTE> keys;
  } cases[] = {{{60, 55, 52, 48}}, {{64, 59}}, {{67, 64, 60, 55, 52, 48}}};
  for (const Case& c : cases) {
    std::vector<Note> notes;
    for (BYTE key : c.keys) notes.push_back({0, key, 900});
    Fingering f(notes);
    CKadelRulPrmSet params;
    f.Run(params, kChords);
    const std::vector<int> strings = f.Strings(), frets = f.Frets();
    for (size_t k = 0; k < c.keys.size(); ++k) {
      ASSERT_GE(strings[k], 0) << int{c.keys[k]};
      ASSERT_LE(strings[k], 5) << int{c.keys[k]};
      EXPECT_EQ(frets[k], c.keys[k] - kOpen[strings[k]]) << int{c.keys[k]};
      // Higher notes on higher strings, each string once.
      if (k) {
        EXPECT_GT(strings[k], strings[k - 1]) << int{c.keys[k]};
      }
    }
    double fingered = 0;
    for (double p : f.r.Prob(405)) fingered += p;
    EXPECT_EQ(fingered, 1) << c.keys.size();
  }
}

TEST(KadelFingeringRun, BentLicksMoveOneNoteAStringLower) {
  // Close notes with their string (number) and fret given beforehand; the last of a figure needs
  // a close next note.
  struct Case {
    const char* what;
    int set;
    std::vector<BYTE> keys;
    BYTE string;
    std::vector<int> strings;
  } cases[] = {
      {"60 60 62 on string 2", 420, {60, 60, 62}, 1, {2, 1, 1}},
      {"60 60 63: too far up", 420, {60, 60, 63}, 1, {1, 1, 1}},
      {"60 60 62 on string 4", 420, {60, 60, 62}, 3, {3, 3, 3}},
      {"57 60 60 from the last note", 422, {57, 60, 60, 62}, 3, {3, 3, 4, 3}},
      {"57 60 61: not the same key", 422, {57, 60, 61, 62}, 3, {3, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    std::vector<Note> notes;
    for (size_t k = 0; k < c.keys.size(); ++k) notes.push_back({120 * static_cast<int64_t>(k), c.keys[k], 110});
    Fingering f(notes);
    for (CKadelWrkEvnt* n : f.r.notes) n->SetFngrInfo(5, c.string, 0, 0);
    CKadelRulPrmSet params;
    f.Run(params, {114, 22, 127, 34, 35, c.set});
    EXPECT_EQ(f.Strings(), c.strings) << c.what;
  }
}

TEST(KadelFingeringRun, TheSameKeyUpBendFollowsTheFingering) {
  // 55, then 60 twice and 62: the fingering puts the three on one string, the lick set moves
  // the first 60 a string lower, and the same-key-up bend takes it across the strings; without
  // the lick set the repeat stays on one string and nothing is bent.
  for (bool lick : {true, false}) {
    Fingering f({{0, 55, 470}, {480, 60, 470}, {960, 60, 470}, {1440, 62, 470}});
    CKadelRulPrmSet params;
    std::vector<int> sets = {114, 22, 127, 34, 35, 414, 406, 409, 407, 403, 404, 401, 402};
    if (lick) sets.push_back(420);
    for (int n : {417, 24, 4}) sets.push_back(n);
    f.Run(params, sets);
    const std::vector<int> strings = f.Strings();
    EXPECT_EQ(strings[1] == strings[2] + 1, lick) << lick;
    EXPECT_EQ(strings[2], strings[3]) << lick;
    EXPECT_EQ(f.r.Prob(4), (std::vector<double>{0, lick ? 1.0 : 0.0, 0, 0})) << lick;
  }
}

// The chord marks the bend, slide, brass and vibrato sets read: a chord of three played
// together, a lone note, two notes of a harmony (the second starts while the first sounds) and
// a last lone note.
TEST(KadelFingeringRun, ChordAndHarmonyNotesAreMarked) {
  Fingering f({{0, 48, 400}, {5, 52, 400}, {10, 55, 400}, {480, 60, 200}, {960, 62, 900}, {1440, 65, 300},
               {2400, 67, 200}});
  CKadelRulPrmSet params;
  f.Run(params, {114, 22, 127, 406, 409, 407, 403, 404});
  EXPECT_EQ(f.r.Prob(127), (std::vector<double>{1, 0, 0, 1, 1, 1, 1}));
  // The chord's first note, and its other notes.
  EXPECT_EQ(f.r.Prob(403), (std::vector<double>{1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(f.r.Prob(407), (std::vector<double>{0, 1, 1, 0, 0, 0, 0}));
  // A note that sounds together with one after or before it.
  EXPECT_EQ(f.r.Prob(409), (std::vector<double>{1, 1, 1, 0, 1, 1, 0}));
  // Every note of a chord or a harmony; the lone notes alone are free.
  EXPECT_EQ(f.r.Prob(404), (std::vector<double>{1, 1, 1, 0, 1, 1, 0}));
  // The note and the next one sound together: they cannot share a string.
  EXPECT_EQ(f.r.Prob(406), (std::vector<double>{1, 1, 0, 0, 1, 0, 0}));
}

TEST(KadelFingeringRun, DurationSwapsTradePlacesAndBack) {
  // Slot 1 holds 480 (or -5) when the swap runs; the second swap puts everything back.
  const auto slot = [](int v) {
    return "\n\n#set:990\n#name:slot\n#dir:0\n#prob:1\n#func1:CKadelSrchPutNoteInfo( _thisEvnt, 1, " +
           std::to_string(v) + ")\n";
  };
  struct Case {
    int slot;
    bool back;
    int length, kept;
  } cases[] = {{480, false, 480, 240}, {480, true, 240, 480}, {-5, false, 0, 240}, {-5, true, 240, 0}};
  for (const Case& c : cases) {
    Fingering f({{0, 60, 240}});
    CKadelRulPrmSet params;
    std::vector<int> sets = {114, 0, 140};
    if (c.back) sets.push_back(141);
    f.Run(params, sets, slot(c.slot));
    EXPECT_EQ(f.r.notes[0]->GetGateTime(), c.length) << c.slot << " " << c.back;
    EXPECT_EQ(f.r.NoteInfo(1), std::vector<int>{c.kept}) << c.slot << " " << c.back;
    EXPECT_EQ(f.r.Prob(140), std::vector<double>{1});
  }
}

}  // namespace
