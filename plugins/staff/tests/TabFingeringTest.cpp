// The tablature fingering: chords and melodies on their strings and frets, the strings of pitch
// bends and other events, chains of linked score-only notes; and a tablature track split over
// its strings' channels on a real song.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/staff/tests/StaffPaneLayoutFixture.h"
#include "plugins/staff/window/TabFingering.h"

namespace zep::staff::test {
namespace {

constexpr int kQ = 960;

// A host note; the event handle only tells elements apart.
CPos1 Note(int time, int pitch, int length) {
  static uintptr_t id = 1;
  CPos1 p;
  p.time = time;
  p.kind = 64;
  p.pitch = static_cast<BYTE>(pitch);
  p.length = length;
  p.event = reinterpret_cast<POSITION>(id++);
  return p;
}
CPos1 Event(int time, int kind, int low = 0, int high = 0) {
  CPos1 p = Note(time, low, 0);
  p.kind = kind;
  p.velocity = static_cast<BYTE>(high);
  return p;
}

std::vector<std::pair<int, int>> Fingered(std::vector<CPos1> items) {
  CTabScr tab(kQ);
  tab.m_items = std::move(items);
  EXPECT_TRUE(tab.AssignStrings());
  std::vector<std::pair<int, int>> out;
  for (const CPos1& p : tab.m_items) out.push_back(p.IsNote() ? std::pair{int(p.string), int(p.fret)} : std::pair{-1, p.length});
  return out;
}

TEST(TabFingering, NotesTakeTheStringsAndFretsOfTheirChordsAndMelodies) {
  struct Case {
    const char* what;
    std::vector<CPos1> items;
    std::vector<std::pair<int, int>> want;  // string, fret of each note (-1, mask of another event)
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"a fifth on adjacent strings", {Note(0, 40, kQ), Note(0, 47, kQ)}, {{5, 0}, {4, 2}}},
      {"an octave with rising frets", {Note(0, 45, kQ), Note(0, 57, kQ)}, {{5, 5}, {3, 7}}},
      {"a lone high note on the top string", {Note(0, 64, kQ)}, {{0, 0}}},
      {"a lone low note on the bottom string", {Note(0, 40, kQ)}, {{5, 0}}},
      {"in a chord, a note below the lowest string keeps it, fretted below", {Note(0, 38, kQ), Note(0, 45, kQ), Note(0, 50, kQ)},
       {{5, -2}, {4, 0}, {3, 0}}},
      {"in a chord, a note far above the top string stays on it", {Note(0, 60, kQ), Note(0, 90, kQ)}, {{1, 1}, {0, 26}}},
      {"a melody in one position", {Note(0, 60, kQ / 2), Note(kQ / 2, 62, kQ / 2), Note(kQ, 64, kQ / 2)},
       {{1, 1}, {1, 3}, {0, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Fingered(c.items), c.want) << c.what;
}

TEST(TabFingering, ShortNotesGapsAndBendsCutThePhrases) {
  // 67 and 71 in one phrase need a window that holds both (fret 5 on); apart, 67 is played open
  // on the top string at fret 3.
  const int shortLength = (kQ / 32) * 3;
  struct Case {
    const char* what;
    std::vector<CPos1> items;
    std::vector<std::pair<int, int>> want;
  };
  const Case cases[] = {
      {"one phrase", {Note(0, 67, kQ / 4), Note(kQ / 4, 71, kQ / 4)}, {{1, 8}, {0, 7}}},
      {"a short note is a phrase of its own", {Note(0, 67, shortLength - 1), Note(kQ / 4, 71, kQ / 4)}, {{0, 3}, {0, 7}}},
      {"a note just long enough joins", {Note(0, 67, shortLength), Note(kQ / 4, 71, kQ / 4)}, {{1, 8}, {0, 7}}},
      {"a start more than half a beat later opens a phrase", {Note(0, 67, kQ / 4), Note(kQ / 2 + 1, 71, kQ / 4)},
       {{0, 3}, {0, 7}}},
      {"half a beat later still joins", {Note(0, 67, kQ / 4), Note(kQ / 2, 71, kQ / 4)}, {{1, 8}, {0, 7}}},
      {"a bent phrase looks from fret 3 first", {Note(0, 50, kQ / 4), Event(kQ / 8, 2048, 0, 0x50), Note(kQ / 4, 52, kQ / 4)},
       {{4, 5}, {-1, 1 << 4}, {4, 7}}},
      {"unbent, the same phrase stays at fret 0", {Note(0, 50, kQ / 4), Note(kQ / 4, 52, kQ / 4)}, {{3, 0}, {3, 2}}},
      // Joined, 54 would need the window from fret 6 on; alone it is played near the nut.
      {"sixteen below the highest joins", {Note(0, 67, kQ / 4), Note(kQ / 4, 71, kQ / 4), Note(kQ / 2, 55, kQ / 4)},
       {{1, 8}, {0, 7}, {3, 5}}},
      {"seventeen below the highest opens a phrase",
       {Note(0, 67, kQ / 4), Note(kQ / 4, 71, kQ / 4), Note(kQ / 2, 54, kQ / 4)}, {{1, 8}, {0, 7}, {3, 4}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Fingered(c.items), c.want) << c.what;
}

TEST(TabFingering, OtherEventsBelongToTheStringsTheyReach) {
  // A bend while two strings sound carries both; its return after the notes ended carries the
  // strings it had bent; a control change belongs to every string, a system exclusive to the
  // first; a bend while nothing sounds or is bent belongs to none.
  const std::vector<std::pair<int, int>> got = Fingered({
      Event(5, 2048, 0, 0x40),          // centre, nothing sounding
      Note(10, 40, kQ), Note(10, 47, kQ),  // a fifth: strings 5 and 4
      Event(20, 2048, 0, 0x50),
      Event(30, 0x100, 7, 100),
      Event(40, 0x10000),
      Event(3 * kQ, 2048, 0, 0x40),
  });
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[0], (std::pair{-1, 0}));
  EXPECT_EQ(got[3], (std::pair{-1, (1 << 5) | (1 << 4)}));
  EXPECT_EQ(got[4], (std::pair{-1, 0xFFFF}));
  EXPECT_EQ(got[5], (std::pair{-1, 1}));
  EXPECT_EQ(got[6], (std::pair{-1, (1 << 5) | (1 << 4)})) << "the return carries the bent strings";
}

// Three score-only notes of one block that one slur chains, a tone apart from `first`.
std::vector<CPos1> SlurredScoreNotes(int first, int step) {
  std::vector<CPos1> items;
  for (int i = 0; i < 3; ++i) {
    CPos1 p;
    p.time = i * kQ / 2;
    p.kind = 64;
    p.pitch = static_cast<BYTE>(first + step * i);
    p.length = kQ / 2;
    p.scoreBlock = 7;
    p.item = i;
    p.links[0] = 4;
    items.push_back(p);
  }
  return items;
}

TEST(TabFingering, LinkedScoreOnlyNotesShareOneString) {
  std::vector<CPos1> items = SlurredScoreNotes(60, 2);
  items.push_back(Note(2 * kQ, 40, kQ));
  const std::vector<std::pair<int, int>> got = Fingered(items);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].first, got[1].first);
  EXPECT_EQ(got[1].first, got[2].first);
  EXPECT_EQ(got[0].second + 2, got[1].second) << "each at its own fret";
  EXPECT_EQ(got[1].second + 2, got[2].second);
  EXPECT_EQ(got[3], (std::pair{5, 0}));
  // Falling from the open top string, the chain would be fretted below the nut: it goes whole to
  // the first string that reaches its lowest note.
  EXPECT_EQ(Fingered(SlurredScoreNotes(64, -2)), (std::vector<std::pair<int, int>>{{1, 5}, {1, 3}, {1, 1}}));
}

TEST(TabFingering, StringCountsAndOpenPitchesKeepTheirBounds) {
  CTab tab;
  tab.SetStringCount(0);
  tab.SetStringCount(17);
  EXPECT_EQ(tab.m_stringCount, 6);
  tab.SetStringCount(4);
  EXPECT_EQ(tab.GetOpenPitch(3), 50);
  EXPECT_EQ(tab.GetOpenPitch(4), 128) << "beyond the count";
  tab.SetOpenPitch(4, 30);
  tab.SetOpenPitch(0, 200);
  EXPECT_EQ(tab.GetOpenPitch(0), 64);
}

// The split on a real song: each note goes to the channel of its string, a control change to
// the last string's, notes the score data's events keep theirs.
using TabSplit = StaffPaneLayoutTest;

TEST_F(TabSplit, EachNoteMovesToItsStringsChannelInOneStep) {
  const int q = m_q;
  AddNotesTo(m_midi, m_block, {{0, 40, q}, {0, 47, q}, {2 * q, 64, q}});
  const BYTE open[6] = {64, 59, 55, 50, 45, 40}, channels[6] = {10, 11, 12, 13, 14, 15};
  const int undo = m_doc->GetUndoIndex();
  ASSERT_TRUE(m_layout->SplitTabChannels(m_midi, 6, open, channels));
  std::vector<std::pair<int, int>> keysAndChannels;
  {
    CDocAccess read(m_staff);
    keysAndChannels = BlockNoteChannels(m_staff, m_midi, m_block);
  }
  std::sort(keysAndChannels.begin(), keysAndChannels.end());
  EXPECT_EQ(keysAndChannels, (std::vector<std::pair<int, int>>{{40, 15}, {47, 14}, {64, 10}}));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Event change");
  ASSERT_TRUE(m_doc->Undo());

  // While the score data's target list is held elsewhere the split changes nothing and makes no
  // step.
  ASSERT_TRUE(m_staff->BeginScoreEdit());
  EXPECT_FALSE(m_layout->SplitTabChannels(m_midi, 6, open, channels));
  EXPECT_TRUE(m_staff->EndScoreEdit());
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
  CDocAccess read(m_staff);
  keysAndChannels = BlockNoteChannels(m_staff, m_midi, m_block);
  std::sort(keysAndChannels.begin(), keysAndChannels.end());
  EXPECT_EQ(keysAndChannels, (std::vector<std::pair<int, int>>{{40, 0}, {47, 0}, {64, 0}}));
}

// On a tablature staff the split notes are drawn on the strings of their new channels.
TEST_F(TabSplit, TheSplitNotesAreDrawnOnTheirStrings) {
  STAFFINFORECORD info{};
  ASSERT_TRUE(m_staff->GetStaffInfo(m_midi, &info));
  FreeStaffInfoNames(info);
  info = {};
  info.staffByte1 = 3;
  const BYTE open[6] = {64, 59, 55, 50, 45, 40}, channels[6] = {0, 1, 2, 3, 4, 5};
  std::memcpy(info.stringMap, channels, 6);
  std::memcpy(info.tuning, open, 6);
  info.stringCount = 6;
  info.trackState = 5;
  info.staffValue1 = 2;
  info.staffValue2 = 6;
  ASSERT_TRUE(m_staff->SetStaffInfo(m_midi, info));
  AddNotesTo(m_midi, m_block, {{0, 60, m_q}, {2 * m_q, 64, m_q}});
  ASSERT_TRUE(m_layout->SplitTabChannels(m_midi, 6, open, channels));
  CDocAccess read(m_staff);
  m_layout->SetShownTracks({m_midi});
  m_layout->m_curRow = 0;
  m_layout->RebuildTables();
  m_layout->Rebuild(1600);
  std::vector<std::pair<int, int>> strings;  // key, tablature position
  for (auto& bar : m_layout->m_rows[0].line->m_bars)
    if (bar.built)
      for (const CSymHead* h : bar.built->Work()) strings.push_back({h->m_noteNumber, h->m_tabPos});
  ASSERT_EQ(strings.size(), 2u);
  EXPECT_EQ(strings[0].first, 60);
  EXPECT_EQ(strings[0].second - strings[1].second, -2) << "C4 one string below E4";
}

TEST(TabFingering, TheSoundingPitchOfAScoreNoteStaysANote) {
  struct Case {
    int pitch, accidental, sounding;
  };
  for (const Case& c : {Case{60, 4, 61}, Case{60, 1, 58}, Case{127, 4, 127}, Case{0, 2, 0}, Case{64, 0x13, 64}, Case{64, 9, 64}}) {
    SCOREITEMRECORD r{};
    r.pitch = static_cast<BYTE>(c.pitch);
    r.accidental = static_cast<DWORD>(c.accidental);
    EXPECT_EQ(CStaffLayout::SoundingPitch(r), c.sounding) << c.pitch << " " << c.accidental;
  }
}

}  // namespace
}  // namespace zep::staff::test
