// The notation symbols drawn with the module's fonts: a chord's heads beside its stem and the
// stem's reach, the rests' short lines, a head's dot, and the marks a chord draws in the
// selection colour when the staff's mark list names them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "plugins/staff/notation/Groups.h"
#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/notation/Symbols.h"
#include "plugins/staff/tests/StaffCanvas.h"
#include "plugins/staff/tests/StaffHostFixture.h"

namespace zep::staff::test {
namespace {

constexpr int kQuarterHead = 4, kOrigin = 100, kTop = 20;

class Symbols : public ::testing::Test {
 protected:
  void SetUp() override {
    m_module = dlopen(StaffPath().c_str(), RTLD_NOW);
    ASSERT_NE(m_module, nullptr) << dlerror();
    ASSERT_EQ(m_font.SetupSize(0), 1);
    m_s = m_font.m_staffSpace;
    m_font.m_baseY = kTop + 37 * m_s;
  }
  void TearDown() override {
    if (m_module) dlclose(m_module);
  }
  // A quarter head at a staff position, its y inside the staff as the builder sets it.
  std::unique_ptr<CSymHead> Head(int position) {
    auto h = std::make_unique<CSymHead>();
    h->m_glyph = kQuarterHead;
    h->m_staffPos = position;
    h->m_y = m_s * 37 - (m_s * position) / 2;
    return h;
  }
  int MusicHeight() const { return -4 * m_s - m_s * 7 / 10; }
  // A chord of quarter heads at the positions, added in that order; the heads are kept in `heads`.
  void MakeChord(const std::vector<int>& positions, std::vector<std::unique_ptr<CSymHead>>* heads, CSymNote* chord) {
    for (int p : positions) {
      heads->push_back(Head(p));
      chord->AddHead(heads->back().get());
    }
  }
  // A mark-list entry naming a mark of the score note 3 of owner 7 in the test's block.
  static StaffSelEntry MarkEntry(int kind, int code, LONG owner = 7) {
    StaffSelEntry e;
    e.block = kMarkBlock;
    e.scoreOwner = owner;
    e.scoreIndex = 3;
    e.kind = kind;
    e.code = code;
    return e;
  }
  static inline const POSITION kMarkBlock = reinterpret_cast<POSITION>(0x40);
  void* m_module = nullptr;
  CStaffFont m_font;
  int m_s = 10;
};

// Heads a second apart stand on both sides of the stem: the lower at the left column, the upper
// one head width to the right, and the stem between the columns; a third apart they share one.
TEST_F(Symbols, ASecondInAChordMovesItsUpperHeadBesideTheStem) {
  const int w = m_font.GetGlyphSize(kQuarterHead).cx;
  ASSERT_GT(w, 0);
  const int left = static_cast<int>(std::lround(50 - w * 0.5));
  struct Case {
    const char* what;
    std::vector<int> positions;
    std::vector<bool> right;  // lowest first
    bool moved;
  };
  const Case cases[] = {
      {"C4 D4", {35, 36}, {false, true}, true},
      {"C4 D4 E4", {35, 36, 37}, {false, true, false}, true},
      {"C4 E4 G4", {35, 37, 39}, {false, false, false}, false},
      {"C4 D4 E4 F4", {35, 36, 37, 38}, {false, true, false, true}, true},
      {"D4 C4 (added out of order)", {36, 35}, {false, true}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<CSymHead>> heads;
    CSymNote chord;
    MakeChord(c.positions, &heads, &chord);
    EXPECT_EQ(chord.LayoutHeads(&m_font, 50), c.moved ? w : 0) << c.what;
    ASSERT_EQ(chord.m_heads.size(), c.right.size()) << c.what;
    for (size_t i = 0; i < c.right.size(); ++i)
      EXPECT_EQ(chord.m_heads[i]->m_x, c.right[i] ? left + w : left) << c.what << " head " << i;
    EXPECT_EQ(chord.m_stemXUp, left + w) << c.what;
    EXPECT_EQ(chord.m_stemXDown, c.moved ? left + w : left) << c.what;
  }
}

// The stem reaches 3.5 spaces beyond the outermost head, from the lowest head up or the highest
// down, and is drawn there.
TEST_F(Symbols, TheStemReachesThreeAndAHalfSpacesBeyondTheOutermostHead) {
  struct Case {
    const char* what;
    std::vector<int> positions;
    int up;
    int start;
    double length;
  };
  const Case cases[] = {
      {"one head, up", {35}, 1, 35, -3.5},
      {"one head, down", {41}, 0, 41, 3.5},
      {"an octave, up", {35, 42}, 1, 35, -7.0},
      {"an octave, down", {35, 42}, 0, 42, 7.0},
      {"a fifth, up", {37, 41}, 1, 37, -5.5},
  };
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<CSymHead>> heads;
    CSymNote chord;
    MakeChord(c.positions, &heads, &chord);
    chord.LayoutHeads(&m_font, 0);
    chord.m_stemUp = c.up;
    MusicCanvas canvas(400, 400, MusicHeight());
    ASSERT_EQ(chord.Draw(&canvas.dc, &m_font, kOrigin, kTop, nullptr, 0, nullptr), 1) << c.what;
    EXPECT_EQ(chord.m_stemStartPos, c.start) << c.what;
    EXPECT_DOUBLE_EQ(chord.m_stemLength, c.length) << c.what;
    const int from = m_font.PositionY(c.start), to = from + static_cast<int>(m_s * c.length);
    EXPECT_EQ(chord.m_stemEndY, to) << c.what;
    EXPECT_EQ(chord.m_stemX, kOrigin + (c.up ? chord.m_stemXUp : chord.m_stemXDown)) << c.what;
    // The stem's far half, clear of every head, is ink in the stem's column.
    const int a = (from + to) / 2, b = to;
    for (int y = std::min(a, b) + 1; y < std::max(a, b); ++y)
      EXPECT_TRUE(canvas.Dark(chord.m_stemX, y)) << c.what << " y " << y;
  }
}

// A whole rest hangs its short line at the top of its glyph box, a half rest stands it at the
// bottom; other rests draw none.
TEST_F(Symbols, WholeAndHalfRestsDrawTheirShortLine) {
  struct Case {
    int glyph;
    int line;  // 1 at the box's top, 2 at its bottom, 0 none
  };
  for (const Case& c : {Case{14, 1}, Case{15, 2}, Case{16, 0}, Case{17, 0}}) {
    CSymRest rest;
    rest.m_glyph = c.glyph;
    rest.m_y = m_s * 37 - (m_s * 41) / 2;
    MusicCanvas canvas(400, 400, MusicHeight());
    ASSERT_NE(rest.Draw(&canvas.dc, &m_font, kOrigin, kTop, nullptr, 0, nullptr), 0) << c.glyph;
    // Left of the glyph, where only the line reaches.
    const int x = kOrigin - m_s / 2;
    EXPECT_EQ(canvas.Dark(x, rest.m_rect.top), c.line == 1) << c.glyph;
    EXPECT_EQ(canvas.Dark(x, rest.m_rect.bottom), c.line == 2) << c.glyph;
  }
}

// A dotted head puts its dot 1.2 head widths right of the head's origin and 0.3 of its height
// below it, in the head's colour.
TEST_F(Symbols, ADottedHeadsDotStandsRightOfAndBelowItsOrigin) {
  for (const int position : {35, 40, 44}) {
    MusicCanvas dotted(400, 400, MusicHeight()), plain(400, 400, MusicHeight());
    auto a = Head(position), b = Head(position);
    a->m_dotted = 1;
    ASSERT_EQ(a->Draw(&dotted.dc, &m_font, kOrigin, kTop, nullptr, 0, nullptr), 1);
    ASSERT_EQ(b->Draw(&plain.dc, &m_font, kOrigin, kTop, nullptr, 0, nullptr), 1);
    const int headInk = plain.Ink();
    const CSize size = m_font.GetGlyphSize(kQuarterHead);
    const int x = kOrigin, y = kTop + a->m_y;
    m_font.DrawGlyph(&plain.dc, 6, static_cast<int>(std::lround(x + size.cx * 1.2)),
                     static_cast<int>(std::lround(y + size.cy * 0.3)), RGB(0, 0, 0));
    EXPECT_EQ(dotted.Pixels(), plain.Pixels()) << position;
    EXPECT_GT(dotted.Ink(), headInk) << "the dot is drawn";
  }
}

// A head is orange when the selection names it, whatever else it is; else teal when the
// percussion mapping moved it, purple when it carries a score value, navy for a score item's
// note and black for a plain one. Its own accidental stays black, and a percussion head draws
// none.
TEST_F(Symbols, AHeadsColourFollowsItsStrongestStateAndItsAccidentalStaysBlack) {
  const POSITION block = kMarkBlock, event = reinterpret_cast<POSITION>(0x80);
  StaffSelEntry hostNote;
  hostNote.block = block;
  hostNote.event = event;
  StaffSelEntry otherEvent = hostNote;
  otherEvent.event = reinterpret_cast<POSITION>(0x90);
  const StaffSelEntry scoreNote = MarkEntry(-1, -1);
  struct Case {
    const char* what;
    StaffSelection selection;
    int percMapped, scoreValue, scoreIndex, percHead;
    COLORREF colour;
  };
  const Case cases[] = {
      {"a plain note", {}, 0, 0, -1, -1, kStaffPlain},
      {"another event selected", {otherEvent}, 0, 0, -1, -1, kStaffPlain},
      {"a score item's note", {}, 0, 0, 3, -1, kStaffScoreItem},
      {"a score value", {}, 0, 1, 3, -1, kStaffScoreValue},
      {"remapped, with a score value", {}, 1, 1, 3, -1, kStaffPercMapped},
      {"selected, remapped", {hostNote}, 1, 1, -1, -1, kStaffSelected},
      {"selected by its score item", {scoreNote}, 0, 1, 3, -1, kStaffSelected},
      {"a selected percussion head", {hostNote}, 1, 0, -1, 21, kStaffSelected},
  };
  for (const Case& c : cases) {
    auto head = Head(39);
    head->m_x = 60;
    head->m_block = block;
    head->m_event = event;
    head->m_scoreOwner = 7;
    head->m_scoreIndex = c.scoreIndex;
    head->m_percMapped = c.percMapped;
    head->m_scoreValue = c.scoreValue;
    head->m_percHead = c.percHead;
    head->m_accidental = 1;
    MusicCanvas canvas(400, 400, MusicHeight());
    ASSERT_EQ(head->Draw(&canvas.dc, &m_font, kOrigin, kTop, &c.selection, 0, nullptr), 1) << c.what;
    const CRect box(head->m_rect);
    EXPECT_FALSE(canvas.ColourBox(c.colour, box).IsRectEmpty()) << c.what;
    // Left of the head only its sharp: black, or nothing before a percussion head.
    const CRect before(kOrigin, box.top - 2 * m_s, box.left, box.bottom + 2 * m_s);
    const CRect sharp = canvas.InkBox(before);
    EXPECT_EQ(sharp.IsRectEmpty(), c.percHead != -1) << c.what;
    if (c.percHead == -1) EXPECT_FALSE(canvas.ColourBox(kStaffPlain, sharp).IsRectEmpty()) << c.what;
    if (c.colour != kStaffPlain) EXPECT_TRUE(canvas.ColourBox(c.colour, before).IsRectEmpty()) << c.what;
  }
}

// A score note's mark the chord draws is orange when the staff's mark list names it (its
// placement, block, score item and code), navy otherwise; at the note's own head the code is
// not asked.
TEST_F(Symbols, AChordDrawsTheMarkTheMarkListNamesInTheSelectionColour) {
  const POSITION block = kMarkBlock;
  auto head = Head(39);  // drawn black: the mark's colours are the only ones about
  CSymNote chord;
  chord.AddHead(head.get());
  chord.LayoutHeads(&m_font, 0);
  CSymMark mark;
  mark.m_glyph = 50;
  mark.m_placement = 2;
  mark.m_block = block;
  mark.m_scoreOwner = 7;
  mark.m_scoreIndex = 3;
  chord.AttachMark(&mark);
  struct Case {
    const char* what;
    StaffSelection marks;
    COLORREF colour;
  };
  const Case cases[] = {
      {"named", {MarkEntry(2, 50)}, kMarkSelected},
      {"none selected", {}, kMarkNavy},
      {"another code of the note", {MarkEntry(2, 51)}, kMarkNavy},
      {"another placement", {MarkEntry(4, 50)}, kMarkNavy},
      {"another note", {MarkEntry(2, 50, 8)}, kMarkNavy},
  };
  for (const Case& c : cases) {
    MusicCanvas canvas(400, 400, MusicHeight());
    mark.m_glyph = 50;
    ASSERT_EQ(chord.Draw(&canvas.dc, &m_font, kOrigin, kTop, nullptr, 0, &c.marks), 1) << c.what;
    ASSERT_FALSE(CRect(mark.m_rect).IsRectEmpty()) << c.what;
    const CRect area(mark.m_rect);
    EXPECT_FALSE(canvas.ColourBox(c.colour, area).IsRectEmpty()) << c.what;
    const COLORREF other = c.colour == kMarkSelected ? kMarkNavy : kMarkSelected;
    EXPECT_TRUE(canvas.ColourBox(other, area).IsRectEmpty()) << c.what;
  }
  // At its own head (no chord) the mark is named without its code.
  head->m_noMarks = 0;
  MusicCanvas canvas(400, 400, MusicHeight());
  const StaffSelection other{MarkEntry(2, 51)};
  mark.DrawAtHead(&canvas.dc, &m_font, kOrigin, kTop, &other, head.get());
  EXPECT_FALSE(canvas.ColourBox(kMarkSelected, CRect(mark.m_rect)).IsRectEmpty());
}

// Every way a score note's mark reaches the staff keeps the mark list: the marks a lone score
// head draws (an ordinary head and a percussion one), the accidental of a score head and of a
// grace note, and the marks of chords whose stems a beam, stem or tuplet group draws. Each entry
// differs from its mark in what that way does not ask (a head's mark names no code, an
// accidental no placement, a grace's accidental neither).
TEST_F(Symbols, EveryWayAScoreNotesMarkIsDrawnKeepsTheSelectionColour) {
  const POSITION block = kMarkBlock;
  const auto scoreMark = [&](int code, int placement) {
    auto m = std::make_unique<CSymMark>();
    m->m_glyph = code;
    m->m_placement = placement;
    m->m_block = block;
    m->m_scoreOwner = 7;
    m->m_scoreIndex = 3;
    return m;
  };
  const auto scoreHead = [&](auto* h, int glyph, int position) {
    h->m_glyph = glyph;
    h->m_staffPos = position;
    h->m_y = m_s * 37 - (m_s * position) / 2;
    h->m_x = 60;
    h->m_block = block;
    h->m_scoreOwner = 7;
    h->m_scoreIndex = 3;
  };

  // A score head keeping its marks, one with a percussion head.
  auto headMark = scoreMark(50, 2), percMark = scoreMark(50, 2);
  CSymScHead lone, perc;
  scoreHead(&lone, kQuarterHead, 39);
  lone.m_attachedMarks[0] = headMark.get();
  scoreHead(&perc, kQuarterHead, 39);
  perc.m_percHead = 21;
  perc.m_attachedMarks[2] = percMark.get();
  // Accidentals the score data holds: a sharp before a head, a small flat before a grace.
  auto sharp = scoreMark(68, 0), smallFlat = scoreMark(72, 0);
  CSymScHead sharpened;
  scoreHead(&sharpened, kQuarterHead, 39);
  sharpened.m_scoreAccidental = 1;
  sharpened.m_accidentalMark = sharp.get();
  CSymGrace grace;
  scoreHead(&grace, 88, 39);
  grace.m_scoreAccidental = 2;
  grace.m_accidentalMark = smallFlat.get();
  // Two chords in one beam, stem link and tuplet: they draw their heads, the group the rest.
  std::vector<std::unique_ptr<CSymHead>> heads;
  CSymNote first, second;
  MakeChord({37}, &heads, &first);
  MakeChord({41}, &heads, &second);
  first.LayoutHeads(&m_font, 40);
  second.LayoutHeads(&m_font, 120);
  for (auto& h : heads) {
    h->m_beamId = 1;
    h->m_tupletKey = 1;
    h->m_flagCount = 1;
  }
  heads[1]->m_tupletRole = 2;
  auto chordMark = scoreMark(50, 2);
  first.AttachMark(chordMark.get());
  CSymBeamGroup beam(&first, &second);
  CSymStemGroup stems;
  stems.m_members.push_back(&first);
  stems.m_members.push_back(&second);
  CSymTupletGroup tuplet;
  CScrTrpl scoreTuplet;
  for (CSymTupletGroup* g : {&tuplet, static_cast<CSymTupletGroup*>(&scoreTuplet)}) {
    g->m_members.push_back(&first);
    g->m_members.push_back(&second);
  }
  const auto chords = [&](CDC* dc) {
    ASSERT_EQ(first.Draw(dc, &m_font, kOrigin, kTop, nullptr, 0, nullptr), 1);
    ASSERT_EQ(second.Draw(dc, &m_font, kOrigin, kTop, nullptr, 0, nullptr), 1);
  };

  using DrawWith = std::function<void(CDC*, const StaffSelection*)>;
  const auto symbol = [&](CSymBase* s, int pass) -> DrawWith {
    return [=, this](CDC* dc, const StaffSelection* marks) {
      ASSERT_EQ(s->Draw(dc, &m_font, kOrigin, kTop, nullptr, pass, marks), 1);
    };
  };
  const auto group = [&](auto* g) -> DrawWith {
    return [=, this](CDC* dc, const StaffSelection* marks) {
      chords(dc);
      g->Draw(dc, &m_font, kOrigin, kTop, marks);
    };
  };
  struct Case {
    const char* what;
    DrawWith draw;
    const CSymMark* mark;
    StaffSelEntry named;
  };
  const Case cases[] = {
      {"a lone score head's mark", symbol(&lone, 0), headMark.get(), MarkEntry(2, 51)},
      {"a lone score head's mark on the fret staff", symbol(&lone, 1), headMark.get(), MarkEntry(2, 51)},
      {"a percussion score head's mark", symbol(&perc, 0), percMark.get(), MarkEntry(2, 51)},
      {"a score head's accidental", symbol(&sharpened, 0), sharp.get(), MarkEntry(9, 68)},
      {"a grace note's accidental", symbol(&grace, 0), smallFlat.get(), MarkEntry(9, 99)},
      {"a beamed chord's mark", group(&beam), chordMark.get(), MarkEntry(2, 50)},
      {"a stem-linked chord's mark", group(&stems), chordMark.get(), MarkEntry(2, 50)},
      {"a tuplet chord's mark", group(&tuplet), chordMark.get(), MarkEntry(2, 50)},
      {"a score tuplet chord's mark", group(&scoreTuplet), chordMark.get(), MarkEntry(2, 50)},
  };
  for (const Case& c : cases) {
    StaffSelEntry otherNote = c.named;
    otherNote.scoreOwner = 8;
    const struct {
      const char* list;
      StaffSelection marks;
      bool selected;
    } lists[] = {{"named", {c.named}, true}, {"empty", {}, false}, {"another note's", {otherNote}, false}};
    for (const auto& l : lists) {
      MusicCanvas canvas(400, 400, MusicHeight());
      c.draw(&canvas.dc, &l.marks);
      const CRect area(c.mark->m_rect);
      ASSERT_FALSE(area.IsRectEmpty()) << c.what << ", " << l.list;
      EXPECT_EQ(canvas.ColourBox(kMarkSelected, area).IsRectEmpty(), !l.selected) << c.what << ", " << l.list << " list";
      if (!l.selected) EXPECT_FALSE(canvas.ColourBox(kMarkNavy, area).IsRectEmpty()) << c.what << ", " << l.list << " list";
    }
  }
}

}  // namespace
}  // namespace zep::staff::test
