// Notes the score data keeps for a track, shown by the measure builder of a real song's staff:
// where each goes, how it ties over the bar line, its accidentals (spelled by the score data or
// asked for explicitly), its tablature fret, and its colour when drawn.
#include <cstring>
#include <tuple>
#include <vector>

#include "plugins/staff/notation/StaffMeasure.h"
#include "plugins/staff/tests/StaffLineFixture.h"

namespace zep::staff::test {
namespace {

class ScoreNotes : public StaffLineTest {
 protected:
  void SetUp() override {
    StaffLineTest::SetUp();
    if (HasFatalFailure()) return;
    m_bar = 4 * m_q;
    STAFFINFORECORD info{};
    ASSERT_TRUE(m_staff->GetStaffInfo(m_midi, &info));
    FreeStaffInfoNames(info);
  }
  struct Shown {
    int measure, time, staffPos, index, tie, accidental;
      bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> ShownHeads() {
    std::vector<Shown> shown;
    for (auto& bar : m_line->m_bars) {
      if (!bar.built) continue;
      for (const CSymHead* h : bar.built->Work()) {
        const int accidental = h->m_scoreAccidental >= 0 ? h->m_scoreAccidental : h->m_accidental;
        shown.push_back({bar.number, h->m_time, h->m_staffPos, h->m_scoreIndex, h->m_tieFlags, accidental});
      }
    }
    return shown;
  }
  int m_bar = 1920;
};

TEST_F(ScoreNotes, EachNoteOfAnItemShowsAtItsPlaceAndTiesOverTheBarLine) {
  const int q = m_q, bar = m_bar, u = m_q / 480;
  // Each case in measures of its own; a line over just those shows just its notes.
  struct Case {
    const char* what;
    std::vector<Note> notes;
    int first, last;
    std::vector<Shown> want;  // measure, onset, staff position, sub-record, tie flags, accidental
  };
  const Case cases[] = {
      {"middle C and the G above on beats 1 and 3",
       {{bar, 60, q}, {bar + 2 * q, 67, q}}, 2, 2,
       {{2, 0, 35, 0, 0, 0}, {2, 2 * q, 39, 1, 0, 0}}},
      {"F sharp spelled by the score data shows its sharp once, F then the natural",
       {{2 * bar, 66, q}, {2 * bar + q, 66, q}, {2 * bar + 2 * q, 65, q}}, 3, 3,
       {{3, 0, 38, 0, 0, 1}, {3, q, 38, 1, 0, 0}, {3, 2 * q, 38, 2, 0, 3}}},
      {"a half note from beat 4 ties into the next measure",
       {{3 * bar + 3 * q, 64, 2 * q}}, 4, 5,
       {{4, 3 * q, 37, 0, kTieIntoNext, 0}, {5, 0, 37, 0, kTieFromPrevious, 0}}},
      {"a note 10 ticks before the bar line starts the next measure, untied",
       {{5 * bar - 10 * u, 62, q}}, 5, 6,
       {{6, 0, 36, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddItem(c.notes);
    ASSERT_TRUE(BuildLine(c.first, c.last));
    // The song's events the item sounds are the score data's: only the item's heads show.
    EXPECT_EQ(ShownHeads(), c.want);
    for (auto& b : m_line->m_bars)
      for (const CSymHead* h : b.built->Work()) EXPECT_NE(dynamic_cast<const CSymScHead*>(h), nullptr);
  }
}

TEST_F(ScoreNotes, AScoreNoteIsDrawnInTheScoreColourAndSelectedByItsItem) {
  AddItem({{m_bar, 72, m_q}});
  ASSERT_TRUE(BuildLine(1, 2));
  const CSymHead* head = m_line->m_bars[1].built->Work().at(0);
  Canvas canvas(m_line->m_endX + 20, 240);
  auto colourOfHead = [&](const StaffSelection* selection) {
    canvas.Clear();
    Draw(canvas, selection);
    int score = 0, selected = 0;
    for (int y = head->m_rect.top; y < head->m_rect.bottom; ++y)
      for (int x = head->m_rect.left; x < head->m_rect.right; ++x) {
        const COLORREF c = canvas.dc.GetPixel(x, y) & 0xFFFFFF;
        score += c == kStaffScoreItem;
        selected += c == kStaffSelected;
      }
    return std::pair(score, selected);
  };
  const auto [plainScore, plainSelected] = colourOfHead(nullptr);
  EXPECT_GT(plainScore, 0);
  EXPECT_EQ(plainSelected, 0);
  const StaffSelection selection{{m_block, nullptr, 0, head->m_scoreOwner}};
  const auto [selScore, selSelected] = colourOfHead(&selection);
  EXPECT_EQ(selScore, 0);
  EXPECT_GT(selSelected, 0);
  canvas.SaveShot("staff_score_notes.png");
}

TEST_F(ScoreNotes, GraceNotesStandAtTheirOwnTimesBesideTheNotes) {
  const int q = m_q, bar = m_bar, u = m_q / 480;
  AddItem({{bar + q, 67, q}});
  struct Grace {
    int time, key;
    BYTE kind;
  };
  // Just before beat 2 of measure 2 (a kind 1 grace: glyph 84), and 7 ticks before the bar line
  // of measure 3, which stays in measure 2 unquantised.
  for (const Grace& g : {Grace{bar + q - 30 * u, 72, 1}, Grace{2 * bar - 7 * u, 65, 9}}) {
    GRACEDATA d{};
    d.graceKind = g.kind;
    d.time = g.time;
    d.length = static_cast<DWORD>(30 * u);
    d.pitch = static_cast<BYTE>(g.key);
    d.velocity = 80;
    ASSERT_TRUE(m_staff->BeginEdit(u"grace"));
    EXPECT_TRUE(m_staff->AddScoreGrace(m_midi, m_block, d));
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
  ASSERT_TRUE(BuildLine(1, 3));
  CStaffMeasure* m2 = m_line->m_bars[1].built.get();
  ASSERT_NE(m2, nullptr);
  ASSERT_EQ(m2->m_graces[0].size(), 2u);
  const CSymGrace* first = m2->m_graces[0][0];
  const CSymGrace* last = m2->m_graces[0][1];
  EXPECT_EQ(first->m_time, q - 30 * u);
  EXPECT_EQ(first->m_graceKind, 84);
  EXPECT_EQ(first->m_glyph, 88);
  EXPECT_EQ(first->m_staffPos, 42);
  EXPECT_EQ(last->m_time, bar - 7 * u);
  EXPECT_EQ(last->m_graceKind, 88) << "a kind past 4 draws the plain grace";
  EXPECT_EQ(last->m_graceStemUp, 1) << "below the middle line";
  EXPECT_EQ(first->m_graceStemUp, 0) << "above it";
  // The note keeps its head, value and place; the graces write no rests or lengths of their own.
  ASSERT_EQ(m2->Work().size(), 1u);
  EXPECT_EQ(m2->Work()[0]->m_time, q);
  EXPECT_TRUE(m_line->m_bars[2].built->m_graces[0].empty());
  Canvas canvas(m_line->m_endX + 20, 240);
  Draw(canvas);
  canvas.SaveShot("staff_graces.png");
  EXPECT_LT(first->m_rect.right, m2->Work()[0]->m_rect.right) << "drawn before the note";
  int navy = 0;
  for (int y = first->m_rect.top; y < first->m_rect.bottom; ++y)
    for (int x = first->m_rect.left; x < first->m_rect.right; ++x)
      navy += (canvas.dc.GetPixel(x, y) & 0xFFFFFF) == kStaffScoreItem;
  EXPECT_GT(navy, 0);
}

// A sub-record as the score data hands it out.
SCOREITEMRECORD Item(int pitch, DWORD accidental, DWORD channel = 0, BYTE guitar = 0) {
  SCOREITEMRECORD r{};
  r.objectClass = 1;
  r.pitch = static_cast<BYTE>(pitch);
  r.accidental = accidental;
  r.channel = channel;
  r.guitar = guitar;
  return r;
}

TEST(ScoreNotePlace, TheAccidentalAndRaiseMoveTheKeyAndExplicitOnesChooseTheLetter) {
  struct Case {
    const char* what;
    SCOREITEMRECORD r;
    int keySig, transposition;
    int noteNumber, position, accidental;
    bool explicitAccidental;
  };
  const Case cases[] = {
      {"F with a sharp spelled", Item(65, 4), 7, 0, 66, 38, 4, false},
      {"a sharp key of the table, no accidental", Item(66, 0), 7, 0, 66, 38, 0, false},
      {"the raise of 2 semitones", Item(60, 0, 0, 3), 7, 0, 62, 36, 0, false},
      {"transposed a fifth up", Item(60, 0), 7, 7, 60, 39, 0, false},
      {"explicit sharp on F: F with its sharp", Item(65, 0x84), 7, 0, 66, 38, 4, true},
      {"explicit sharp written on a black key read as sharp: the letter below, double sharp",
       Item(66, 0x84), 7, 0, 67, 38, 5, true},
      {"explicit flat on a black key read as flat: the letter above, double flat", Item(68, 0x82), 6, 0, 67, 40, 1,
       true},
      {"explicit double flat on key 60 sounding 58: C with its double flat", Item(60, 0x81), 7, 0, 58, 35, 1, true},
      {"explicit natural on a black key: the table's reading", Item(66, 0x83), 7, 0, 66, 38, 4, true},
      {"keys clamp at 127", Item(127, 5), 7, 0, 127, 74, 5, false},
  };
  // The sounding key stays a key at both ends: key 0 with a flat is 0, not 127.
  EXPECT_EQ(ItemKey(Item(0, 2)), 0);
  EXPECT_EQ(ItemKey(Item(1, 1)), 0);
  EXPECT_EQ(ItemKey(Item(127, 4)), 127);
  EXPECT_EQ(ItemKey(Item(60, 5)), 62);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ItemPlace p = ItemStaffPosition(c.r, 0, c.transposition, c.keySig);
    EXPECT_EQ(p.noteNumber, c.noteNumber);
    EXPECT_EQ(p.position, c.position);
    EXPECT_EQ(p.accidental, c.accidental);
    EXPECT_EQ(p.explicitAccidental, c.explicitAccidental);
  }
}

TEST(ScoreNotePlace, ExplicitAccidentalsShowOnceOverTheKeySignature) {
  struct Case {
    const char* what;
    int keySig;
    std::vector<std::pair<int, int>> heads;  // note number, explicit accidental (-1 none)
    std::vector<int> shown;
  };
  const Case cases[] = {
      {"G major: an explicit sharp on F# shows once", 8, {{66, 4}, {66, 4}}, {1, 0}},
      {"G major: an unmarked F# shows nothing, the explicit one after it its sharp", 8, {{66, -1}, {66, 4}}, {0, 1}},
      {"a double flat on 58 shows; again, nothing", 7, {{58, 1}, {58, 1}}, {5, 0}},
      {"an explicit natural after an F#", 7, {{66, -1}, {65, 3}}, {1, 3}},
      // A score note without an accidental of its own is named at the key signature as a
      // host note is: a G flat in six flats, not an F sharp wanting a flat.
      {"six flats: an unmarked G flat shows nothing", 1, {{66, -1}, {66, -1}}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CStaffMeasure m;
    m.m_keySig = static_cast<BYTE>(c.keySig);
    std::vector<CSymScHead> heads(c.heads.size());
    for (size_t i = 0; i < heads.size(); ++i) {
      heads[i].m_time = static_cast<int>(i) * 480;
      heads[i].m_scoreIndex = static_cast<int>(i);
      std::tie(heads[i].m_noteNumber, heads[i].m_scoreAccidental) = c.heads[i];
      m.InsertSortedAfter(&heads[i]);
    }
    m.AssignAccidentals(0);
    std::vector<int> shown;
    for (const CSymScHead& h : heads) shown.push_back(h.m_scoreAccidental >= 0 ? h.m_scoreAccidental : h.m_accidental);
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(ScoreNotePlace, TablatureFretsComeFromTheStringOfTheChannelAndSlurredChains) {
  CStaffSetting s;
  const BYTE channels[6] = {1, 2, 3, 4, 5, 6}, tuning[6] = {64, 59, 55, 50, 45, 40};
  std::memcpy(s.m_group1, channels, 6);
  std::memcpy(s.m_group2, tuning, 6);
  EXPECT_EQ(TabFret(Item(60, 0, 3), s), 5);
  EXPECT_EQ(TabFret(Item(61, 4, 3), s), 7) << "the accidental moves the key";
  EXPECT_EQ(TabFret(Item(50, 0, 3), s), 25) << "below the open string";
  EXPECT_EQ(TabFret(Item(80, 0, 3), s), 25) << "past fret 24";
  EXPECT_EQ(TabFret(Item(64, 0, 9), s), 0) << "an unknown channel plays on the first string";
  // A slur (kind 4) on one key: each member shows the chain's lowest fret.
  std::vector<SCOREITEMRECORD> chain = {Item(62, 0, 3), Item(60, 0, 3), Item(64, 0, 3), Item(67, 0, 3)};
  for (int i : {0, 1, 2}) chain[i].lines[2] = {4, 7};
  chain[3].lines[2] = {2, 7};
  EXPECT_EQ(TabFretOfChain(chain, 0, s), 5);
  EXPECT_EQ(TabFretOfChain(chain, 2, s), 5);
  EXPECT_EQ(TabFretOfChain(chain, 3, s), 5) << "tied to a slurred member";
  // Ties alone keep each member's own fret; a member linked on another key is passed over.
  std::vector<SCOREITEMRECORD> tied = {Item(67, 0, 3), Item(62, 0, 3), Item(60, 0, 3)};
  tied[0].lines[2] = {2, 8};
  tied[1].lines[2] = {4, 9};
  tied[2].lines[2] = {2, 8};
  EXPECT_EQ(TabFretOfChain(tied, 0, s), 12);
  EXPECT_EQ(TabFretOfChain(tied, 2, s), 5);
  EXPECT_EQ(TabFretOfChain(chain, 9, s), 25) << "no such member";
}

}  // namespace
}  // namespace zep::staff::test
