// The glyph primitives drawn into memory DCs with the module's fonts, checked pixel by pixel.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/afx/ui/Gdi.h"
#include "plugins/staff/notation/Groups.h"
#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/tests/StaffCanvas.h"
#include "plugins/staff/tests/StaffHostFixture.h"

namespace zep::staff::test {
namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);

class Primitives : public ::testing::Test {
 protected:
  void SetUp() override {
    m_module = dlopen(StaffPath().c_str(), RTLD_NOW);
    ASSERT_NE(m_module, nullptr) << dlerror();
    ASSERT_EQ(m_font.SetupSize(0), 1);
  }
  void TearDown() override {
    if (m_module) dlclose(m_module);
  }
  // A tremolo of link kind `kind` between the stem ends of two notes with their stems up.
  void DrawTremoloBetween(CDC* dc, CPoint a, CPoint b, BYTE kind, CCnctMark* tremolo) {
    CSymNote first, second;
    first.m_stemX = a.x;
    first.m_stemEndY = a.y;
    second.m_stemX = b.x;
    second.m_stemEndY = b.y;
    CSymStemGroup group;
    group.m_members = {&first, &second};
    group.m_stemUp = 1;
    tremolo->m_linkType = kLinkLine;
    tremolo->m_linkKind = kind;
    tremolo->DrawTremoloMark(dc, &m_font, &group, 0, 0, nullptr);
  }
  void* m_module = nullptr;
  CStaffFont m_font;
};

TEST_F(Primitives, LedgerLinesFollowTheStaffPositionOnTheFirstStave) {
  const int s = m_font.m_staffSpace;
  struct Case {
    int position, lines;
  };
  const Case cases[] = {{35, 1}, {34, 1}, {33, 2}, {36, 0}, {41, 0}, {46, 0}, {47, 1}, {48, 1}, {49, 2}};
  for (const Case& c : cases) {
    MusicCanvas canvas(100, 40 * s, -47);
    m_font.m_baseY = 38 * s;
    m_font.DrawLedgerLines(&canvas.dc, c.position, 40, 0);
    EXPECT_EQ(canvas.InkRows(45).size(), size_t(c.lines)) << c.position;
  }
  // Switched off for the TAB pass.
  MusicCanvas canvas(100, 40 * s, -47);
  m_font.m_ledgerLines = FALSE;
  m_font.DrawLedgerLines(&canvas.dc, 30, 40, 0);
  EXPECT_TRUE(canvas.InkRows(45).empty());
  m_font.m_ledgerLines = TRUE;
}

TEST_F(Primitives, StemsFlagsAndBeamsKeepTheirGeometry) {
  // A stem of -3.5 spaces at s = 12 ends 42 pixels above its start; 3.5 at s = 7 truncates 24.5.
  MusicCanvas canvas(200, 200, -47);
  m_font.m_baseY = 150;
  const int y0 = m_font.PositionY(1);
  EXPECT_EQ(m_font.DrawStem(&canvas.dc, 1, 20, -3.5), y0 - 42);
  EXPECT_TRUE(canvas.Dark(20, y0 - 20));
  EXPECT_FALSE(canvas.Dark(20, y0 - 44));
  m_font.m_staffSpace = 7;
  EXPECT_EQ(m_font.DrawStem(&canvas.dc, 1, 30, 3.5), y0 + 24);
  m_font.m_staffSpace = 12;
  // No flags draws nothing.
  MusicCanvas flags(100, 100, -47);
  EXPECT_EQ(m_font.DrawFlag(&flags.dc, 50, 40, -3.5, 0), 0);
  int ink = 0;
  for (int x = 0; x < 100; ++x) ink += int(flags.InkRows(x).size());
  EXPECT_EQ(ink, 0);
  EXPECT_EQ(m_font.DrawFlag(&flags.dc, 80, 40, 3.5, 2), 1) << "a down flag of two";
  // Level 2 of a beam lies one space from level 1, towards the heads.
  struct Case {
    BOOL up;
    int level1Top, level2Top;
  };
  for (const Case& c : {Case{TRUE, 100, 112}, Case{FALSE, 100, 88}}) {
    MusicCanvas beams(200, 200, -47);
    m_font.DrawBeam(&beams.dc, 1, 20, 120, c.up, 0.0, 100.0);
    m_font.DrawBeam(&beams.dc, 2, 20, 120, c.up, 0.0, 100.0);
    const std::vector<int> rows = beams.InkRows(70);
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(beams.Dark(70, c.level2Top + (c.up ? 2 : -2))) << (c.up ? "up" : "down");
    EXPECT_TRUE(beams.Dark(70, c.level1Top + (c.up ? 2 : -2))) << (c.up ? "up" : "down");
    EXPECT_FALSE(beams.Dark(70, c.up ? 106 : 94)) << "a gap between the levels";
  }
}

// A beam drawn on the screen covers the pixels of its outlined parallelogram, the beam line's
// height at each column of it (level, rising, falling, steep, short, either stem direction, the
// second level a space further), and nothing else.
TEST_F(Primitives, AScreenBeamCoversItsOutlinedParallelogram) {
  struct Case {
    const char* what;
    int level, x1, x2;
    BOOL up;
    double slope, intercept;
  };
  const Case cases[] = {
      {"level, stems up", 1, 20, 120, TRUE, 0.0, 100.0},
      {"level, stems down, second level", 2, 20, 120, FALSE, 0.0, 100.0},
      {"rising", 1, 15, 170, TRUE, -0.2, 120.0},
      {"falling, second level", 2, 30, 140, TRUE, 0.15, 60.0},
      {"steep", 1, 40, 60, FALSE, 1.3, 20.0},
      {"a stub of three pixels", 1, 50, 53, TRUE, 0.5, 90.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MusicCanvas beam(200, 200, -47), outline(200, 200, -47);
    m_font.DrawBeam(&beam.dc, c.level, c.x1, c.x2, c.up, c.slope, c.intercept);
    // The parallelogram the beam stands for, outlined and filled by the DC.
    const int step = c.up ? m_font.m_staffSpace : -m_font.m_staffSpace;
    const int t = static_cast<int>(std::lround(0.4 * step)), o = step * (c.level - 1);
    auto y = [&](int x) { return static_cast<int>(std::lround(c.slope * x + c.intercept)); };
    const POINT quad[4] = {{c.x1, y(c.x1) + o}, {c.x2, y(c.x2) + o}, {c.x2, y(c.x2) + o + t}, {c.x1, y(c.x1) + o + t}};
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush brush(RGB(0, 0, 0));
    CPen* oldPen = outline.dc.SelectObject(&pen);
    CBrush* oldBrush = outline.dc.SelectObject(&brush);
    outline.dc.Polygon(quad, 4);
    outline.dc.SelectObject(oldBrush);
    outline.dc.SelectObject(oldPen);
    int inked = 0;
    for (int x = 0; x < 200; ++x) {
      const std::vector<int> rows = beam.InkRows(x);
      if (x < c.x1 || x > c.x2) {
        EXPECT_TRUE(rows.empty()) << "column " << x << " outside the beam";
        continue;
      }
      ++inked;
      ASSERT_EQ(static_cast<int>(rows.size()), std::abs(t) + 1) << "column " << x;
      EXPECT_EQ(rows.front(), std::min(y(x) + o, y(x) + o + t)) << "column " << x;
      // The polygon's own pixels of that column, its edges rasterised their own way, lie within
      // a pixel of the column's.
      const std::vector<int> drawn = outline.InkRows(x);
      ASSERT_FALSE(drawn.empty()) << "column " << x;
      EXPECT_LE(std::abs(drawn.front() - rows.front()), 1) << "column " << x;
      EXPECT_LE(std::abs(drawn.back() - rows.back()), 1) << "column " << x;
    }
    EXPECT_EQ(inked, c.x2 - c.x1 + 1);
  }
}

TEST_F(Primitives, GlyphsAndPercussionHeadsReportTheirOwnBoxes) {
  MusicCanvas canvas(300, 200, -47);
  RECT r{};
  EXPECT_EQ(m_font.DrawGlyph(&canvas.dc, 73, 10, 10, kBlack), 0);
  EXPECT_EQ(m_font.DrawGlyph(&canvas.dc, 4, 40000, 10, kBlack), 0);
  ASSERT_EQ(m_font.DrawGlyphBox(&canvas.dc, 4, 20, 50, kBlack, &r), 1);
  EXPECT_EQ(r.right - r.left, m_font.GetGlyphSize(4).cx);
  // The head's ink lies inside its box (its top at the cell top).
  EXPECT_TRUE(canvas.Dark((r.left + r.right) / 2, r.top + m_font.m_staffSpace / 2));
  for (int code = 21; code <= 30; ++code) {
    RECT head{};
    ASSERT_EQ(m_font.DrawPercHead(&canvas.dc, code, 100, 50, kBlack, &head), 1) << code;
    EXPECT_EQ(head.right - head.left, m_font.GetGlyphSize(code).cx) << code;
    EXPECT_EQ(head.bottom - head.top, m_font.GetGlyphSize(code).cy) << code;
  }
  EXPECT_EQ(m_font.DrawPercHead(&canvas.dc, 20, 100, 50, kBlack, &r), 0);
  EXPECT_EQ(m_font.DrawPercHead(&canvas.dc, 31, 100, 50, kBlack, &r), 0);
  // A mark's box ends at x and spans its ink.
  RECT mark{};
  ASSERT_EQ(m_font.DrawMarkBox(&canvas.dc, 19, 250, 150, kBlack, &mark), 1);
  EXPECT_EQ(mark.right, 250);
  EXPECT_EQ(mark.right - mark.left, m_font.GetMarkBox(19).cx);
  EXPECT_TRUE(canvas.Dark((mark.left + mark.right) / 2, (mark.top + mark.bottom) / 2) ||
              canvas.Dark(mark.left + 2, mark.bottom - 2));
}

TEST_F(Primitives, MarksAtAHeadStackOnTheirSideAndTurnToTheirOtherSideForm) {
  // An ornament with a double flat below and a sharp above, stem down: stacked upwards from
  // the head's top, the double flat nearest the head; the same as the three glyphs drawn one by one.
  const CRect head(100, 100, 112, 110);
  MusicCanvas stacked(300, 200, -47), single(300, 200, -47);
  RECT r = head;
  ASSERT_EQ(m_font.DrawStackedMark(&stacked.dc, 0, 0, 0, kBlack, &r, 0x41, FALSE), 1);
  int top = head.top;
  for (int code : {73, 0, 70}) {
    const CSize box = m_font.GetMarkBox(code);
    top -= box.cy;
    RECT at{0, top + m_font.GetMarkOrigin(code).y, 0, 0};
    m_font.DrawMarkAt(&single.dc, code, head.CenterPoint().x - box.cx / 2, 0, kBlack, &at);
  }
  EXPECT_EQ(r.bottom, head.top);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(stacked.Pixels(), single.Pixels());
  // A mark outside the head under an upward stem takes its form for below, in the caller's code.
  MusicCanvas outside(300, 200, -47);
  int code = 60;
  RECT box = head;
  ASSERT_EQ(m_font.DrawMarkOutside(&outside.dc, &code, 0, head.bottom, kBlack, &box, TRUE), 1);
  EXPECT_EQ(code, 61);
  EXPECT_EQ(box.bottom, head.bottom + m_font.GetMarkBox(61).cy + 3);
  EXPECT_GE(box.top, head.bottom);
}

TEST_F(Primitives, ConnectedMarksDrawBetweenTheirEnds) {
  const int s = m_font.m_staffSpace;
  // A slur with neither symbol runs between its stored points.
  {
    MusicCanvas canvas(200, 200, -47);
    CCnctMark slur;
    slur.m_glyph = 166;
    slur.m_x1 = 20;
    slur.m_y1 = 120;
    slur.m_x2 = 120;
    slur.m_y2 = 120;
    slur.DrawConnected(&canvas.dc, &m_font, 0, 0, nullptr);
    EXPECT_EQ(slur.m_hitBoxes[0], CRect(20, 120 - s / 2, 20, 120 + s / 2));
    EXPECT_EQ(slur.m_hitBoxes[10].left, 120);
    EXPECT_LT(slur.m_hitBoxes[5].CenterPoint().y, 120) << "over the points";
    EXPECT_TRUE(canvas.Dark(70, slur.m_hitBoxes[5].CenterPoint().y) || canvas.Dark(71, slur.m_hitBoxes[5].CenterPoint().y));
    // Hidden: nothing drawn, the box kept.
    MusicCanvas blank(200, 200, -47);
    slur.m_hidden = 1;
    slur.m_rect = CRect(1, 2, 3, 4);
    slur.DrawConnected(&blank.dc, &m_font, 0, 0, nullptr);
    EXPECT_EQ(blank.Ink(), 0);
    EXPECT_EQ(slur.m_rect, CRect(1, 2, 3, 4));
  }
  // A tremolo between stem ends 40 pixels apart over 100 keeps a slope of 0.2 through the higher.
  {
    MusicCanvas canvas(200, 200, -47);
    CCnctMark tremolo;
    DrawTremoloBetween(&canvas.dc, CPoint(10, 100), CPoint(110, 60), 2, &tremolo);
    EXPECT_EQ(tremolo.m_hitBoxes[0].top, 80);
    EXPECT_EQ(tremolo.m_hitBoxes[10].top, 60);
    EXPECT_TRUE(canvas.Dark(60, 70 + 1));
  }
  // Three level strokes: on the screen 0.3 spaces thick, half a space apart and 3 pixels inside
  // the stems; on paper the wider strokes of a beam, 0.4 spaces thick, 0.7 apart, 4 inside (each
  // outlined polygon covers one row more than its thickness).
  {
    const struct {
      BOOL print;
      int thick, apart, inside;
    } cases[] = {{FALSE, 4 + 1, 6, 3}, {TRUE, 5 + 1, 8, 4}};
    ASSERT_EQ(s, 12);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.print ? "on paper" : "on the screen");
      MusicCanvas canvas(200, 200, -47);
      CCnctMark tremolo;
      m_font.m_print = c.print;
      DrawTremoloBetween(&canvas.dc, CPoint(10, 100), CPoint(110, 100), 4, &tremolo);
      m_font.m_print = FALSE;
      std::vector<int> rows;
      for (int k = 0; k < 3; ++k)
        for (int y = 100 + k * c.apart; y < 100 + k * c.apart + c.thick; ++y) rows.push_back(y);
      EXPECT_EQ(canvas.InkRows(60), rows);
      EXPECT_TRUE(canvas.Dark(10 + c.inside, 101));
      EXPECT_FALSE(canvas.Dark(10 + c.inside - 1, 101));
    }
  }
  // Between two stemless heads whose facing sides share a column the strokes stand level on the
  // higher head's top, drawn, with no slope to divide out.
  {
    MusicCanvas canvas(200, 200, -47);
    CSymHead a, b;
    a.m_rect = CRect(40, 100, 60, 110);
    b.m_rect = CRect(60, 80, 80, 90);
    CSymStemGroup group;
    group.m_members = {&a, &b};
    CCnctMark tremolo;
    tremolo.m_linkType = kLinkLine;
    tremolo.m_linkKind = 2;
    tremolo.DrawTremoloMark(&canvas.dc, &m_font, &group, 0, 0, nullptr);
    EXPECT_TRUE(tremolo.m_drawn);
    EXPECT_EQ(tremolo.m_hitBoxes[0].top, 80);
    EXPECT_EQ(tremolo.m_hitBoxes[10].top, 80);
  }
  // A printed slur between two heads of one column bulges over them as a filled crescent, every
  // sample of it on the canvas: nothing divides by the ends' x distance.
  {
    MusicCanvas canvas(200, 200, -47);
    CSymHead a, b;
    a.m_rect = CRect(60, 100, 72, 110);
    b.m_rect = CRect(60, 80, 72, 90);
    CCnctMark slur;
    slur.m_glyph = 166;
    slur.m_startSymbol = &a;
    slur.m_endSymbol = &b;
    m_font.m_print = TRUE;
    slur.DrawConnected(&canvas.dc, &m_font, 0, 0, nullptr);
    m_font.m_print = FALSE;
    EXPECT_TRUE(slur.m_drawn);
    for (const CRect& box : slur.m_hitBoxes) {
      EXPECT_GE(box.left, 40);
      EXPECT_LE(box.right, 92);
      EXPECT_GE(box.top, 80 - 4 * s);
      EXPECT_LE(box.bottom, 110);
    }
    EXPECT_GT(canvas.Ink(), 0);
  }
  // An arpeggio left of the lower chord part, from its bottom up to the higher top.
  {
    MusicCanvas canvas(300, 200, -47);
    RECT r{};
    ASSERT_EQ(m_font.DrawArpeggio(&canvas.dc, 10, CRect(100, 120, 112, 130), CRect(100, 60, 112, 70), kBlack, &r), 1);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 130);
    // The wave repeats upwards while it stays within half a space of the higher top.
    EXPECT_GE(r.top, 60 + s / 2);
    EXPECT_LT(r.top, 60 + s / 2 + m_font.GetMarkBox(10).cy);
    EXPECT_GT(canvas.Ink(), 0);
  }
  // The bold numbers of a tuplet's bracket come from the symbol face.
  {
    MusicCanvas canvas(300, 200, -47);
    RECT r{};
    EXPECT_EQ(m_font.DrawTupletBracket(&canvas.dc, 40, 200, 0.0, 100.0, TRUE, 148, &r, kBlack), 0);
    EXPECT_GT(r.right, r.left);
    EXPECT_GT(canvas.InkIn(r), 0);
    EXPECT_LT(r.bottom, 100) << "above the line";
  }
}

// A tie on the screen is the lower arc of the ellipse that stands on the heads: from below the
// first head's centre to below the second's, the heads' level taken from the second; a tie
// without its second head runs on to the line's end, one without its first comes in from the
// line's start; one whose start is not left of its end draws nothing.
TEST_F(Primitives, ATieIsTheLowerArcBetweenItsHeadsOrTheLinesEnds) {
  CSymHead low, high, right;
  low.m_rect = CRect(40, 100, 52, 112);
  high.m_rect = CRect(40, 80, 52, 92);
  right.m_rect = CRect(140, 100, 152, 112);
  m_font.m_lineStartX = 20;
  m_font.m_lineEndX = 300;
  struct Case {
    const char* what;
    const CSymHead *from, *to;
    int drawn;
    CRect ink;  // within two pixels up and down, four sideways where the arc runs flat
  };
  // The ellipse stands on the reference head: three head heights above its top to one below its
  // bottom, so the arc's lowest point lies 12 pixels below the heads.
  const Case cases[] = {
      {"two heads level", &low, &right, 1, CRect(51, 111, 142, 124)},
      {"the first head higher", &high, &right, 1, CRect(51, 111, 142, 124)},
      {"on to the line's end", &low, nullptr, 1, CRect(85, 111, 301, 124)},
      {"in from the line's start", nullptr, &right, 1, CRect(20, 111, 127, 124)},
      {"its start right of its end", &right, &low, 0, CRect()},
      {"no head", nullptr, nullptr, 0, CRect()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(400, 200);
    EXPECT_EQ(m_font.DrawTie(&canvas.dc, c.from, c.to) != 0, c.drawn != 0);
    const CRect ink = canvas.InkBox(CRect(0, 0, 400, 200));
    if (!c.drawn) {
      EXPECT_TRUE(ink.IsRectEmpty());
      continue;
    }
    EXPECT_NEAR(ink.left, c.ink.left, 4);
    EXPECT_NEAR(ink.top, c.ink.top, 2);
    EXPECT_NEAR(ink.right, c.ink.right, 4);
    EXPECT_NEAR(ink.bottom, c.ink.bottom, 2);
  }
}

// A jump sign's glyph stands on its baseline y, its box from its origin; a segno or coda sign
// (99-105) has its box end at y whatever its origin; the ending codes draw nothing here.
TEST_F(Primitives, ALabelMarkStandsOnItsBaselineOrHangsFromIt) {
  const int x = 60, y = 100;
  struct Case {
    int code;
    bool endsAtY, drawn;
  };
  const Case cases[] = {{99, true, true}, {105, true, true}, {113, false, true}, {141, false, true}, {110, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Canvas canvas(300, 200);
    RECT r{1, 2, 3, 4};
    EXPECT_EQ(m_font.DrawLabelMark(&canvas.dc, c.code, &r, x, y, kBlack), 1);
    const CRect ink = canvas.InkBox(CRect(0, 0, 300, 200));
    if (!c.drawn) {
      EXPECT_TRUE(ink.IsRectEmpty());
      EXPECT_EQ(CRect(r), CRect(1, 2, 3, 4)) << "the box is left as it was";
      continue;
    }
    const CSize box = m_font.GetMarkBox(c.code);
    const int top = c.endsAtY ? y - box.cy : y - m_font.GetMarkOrigin(c.code).y;
    EXPECT_EQ(CRect(r), CRect(x, top, x + box.cx, top + box.cy));
    ASSERT_FALSE(ink.IsRectEmpty());
    EXPECT_NEAR(ink.top, top, 1);
    EXPECT_NEAR(ink.bottom, top + box.cy, 1);
  }
}

// A tuplet's bracket runs from its first member to its last: a rest gives its box's centre and
// its top (stems up) or bottom (stems down), a chord drawn without its own stem its stem's end.
// Where the inner member stands beyond that line the bracket is level at the outermost point.
// An inner chord that draws its own stem under a last chord on a beam levels the bracket on the
// screen only; paper looks at the inner member only when the last one is not on a beam.
TEST_F(Primitives, ATupletsBracketJoinsItsEndsAndLevelsOverAnInnerMemberBeyondThem) {
  const int s = m_font.m_staffSpace;
  enum Inner { kRest, kBeamedChord, kOwnStem };
  struct Case {
    const char* what;
    int firstY, innerY, lastY;  // a rest's top or bottom, or the chord's stem end
    bool up;
    Inner inner;
    bool lastBeamed;
    BOOL print;
    int leftY, rightY;  // the bracket's line at its ends, before the hooks
  };
  // The inner chord with its own stem stands on position 1 with the base at 62: its stem ends at 20.
  const Case cases[] = {
      {"stems up, the inner rest below the line: the slope is kept", 50, 70, 60, true, kRest, false, FALSE, 50, 60},
      {"stems up, the inner rest above the line: level at its top", 50, 40, 60, true, kRest, false, FALSE, 40, 40},
      {"stems down, the inner stem end below the line: level at it", 80, 100, 90, false, kBeamedChord, false, FALSE,
       100, 100},
      {"on the screen an inner stem above the line levels it under a beamed last", 50, 0, 60, true, kOwnStem, true,
       FALSE, 20, 20},
      {"on paper a beamed last keeps the slope over an inner stem", 50, 0, 60, true, kOwnStem, true, TRUE, 50, 60},
      {"on paper a last rest lets the inner stem level it", 50, 0, 60, true, kOwnStem, false, TRUE, 20, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSymRest first, lastRest, innerRest;
    CSymHead head, lastHead;
    CSymNote innerChord, lastChord;
    CSymBeamGroup beam;
    first.m_tupletRole = 0;
    lastRest.m_tupletRole = 2;
    // Rests 12 pixels wide centred on 20 and 100, their far edge 30 pixels off.
    auto place = [&](CSymRest& r, int centre, int y) {
      r.m_rect = c.up ? CRect(centre - 6, y, centre + 6, y + 30) : CRect(centre - 6, y - 30, centre + 6, y);
    };
    place(first, 20, c.firstY);
    place(lastRest, 100, c.lastY);
    CSymBase* last = &lastRest;
    if (c.lastBeamed) {
      lastHead.m_tupletRole = 2;
      lastChord.AddHead(&lastHead);
      lastChord.m_noStem = &beam;
      lastChord.m_stemUp = c.up;
      lastChord.m_stemX = 100;
      lastChord.m_stemEndY = c.lastY;
      last = &lastChord;
    }
    CSymTupletGroup group;
    head.m_tupletRole = 1;
    if (c.inner == kRest) {
      innerRest.m_tupletRole = 1;
      place(innerRest, 60, c.innerY);
      group.m_members = {&first, &innerRest, last};
    } else {
      head.m_staffPos = 1;
      innerChord.AddHead(&head);
      innerChord.m_stemUp = c.up;
      if (c.inner == kBeamedChord) {
        innerChord.m_noStem = &beam;
        innerChord.m_stemX = 60;
        innerChord.m_stemEndY = c.innerY;
      } else {
        innerChord.m_stemXUp = innerChord.m_stemXDown = 60;
      }
      group.m_members = {&first, &innerChord, last};
    }
    MusicCanvas canvas(200, 200, -47);
    m_font.m_baseY = 62;
    m_font.m_print = c.print;
    group.Draw(&canvas.dc, &m_font, 0, 0, nullptr);
    m_font.m_print = FALSE;
    if (c.inner == kOwnStem) ASSERT_EQ(innerChord.m_stemEndY, 20);
    // The bracket's long side lies 0.7 spaces beyond the line, its hooks reach back to 0.2.
    const double h = c.up ? -s : s;
    const int left = static_cast<int>(std::lround(c.leftY + 0.7 * h)), right = static_cast<int>(std::lround(c.rightY + 0.7 * h));
    EXPECT_TRUE(canvas.Dark(22, left + (right - left) * 2 / 80)) << "the long side near its start";
    EXPECT_TRUE(canvas.Dark(98, left + (right - left) * 78 / 80)) << "the long side near its end";
    const int hook = static_cast<int>(std::lround(c.leftY + 0.2 * h));
    EXPECT_TRUE(canvas.Dark(20, (hook + left) / 2)) << "the first hook";
    EXPECT_FALSE(canvas.Dark(20, c.leftY)) << "the hook stops short of the line";
  }
}

// A note's circle or plus sign: on the screen 0.8 of its head's box each way, a pixel over the
// stem's end (stems up) or the box top (down); on paper round, 0.8 of a line space across, two
// units over the box top, or over the stem's end of a percussion note whose stem ends above the box.
TEST_F(Primitives, ANotesCircleOrPlusStandsOverItsHeadOrItsStem) {
  ASSERT_EQ(m_font.m_staffSpace, 12);
  struct Case {
    const char* what;
    BOOL print;
    int code;
    bool up, perc;
    CRect mark;
  };
  // The head's box 16 by 10 from (40, 100); the stem at x 55 ends at 60 (up) or 150 (down).
  const Case cases[] = {
      {"screen, stem up: at the stem's end", FALSE, 173, true, false, CRect(49, 51, 61, 59)},
      {"screen, stem down: over the box", FALSE, 174, false, false, CRect(42, 91, 54, 99)},
      {"paper, stem up: over the box", TRUE, 173, true, false, CRect(44, 89, 53, 98)},
      {"paper, plus sign, stem up: over the box", TRUE, 174, true, false, CRect(44, 89, 53, 98)},
      {"paper, percussion stem above the box: at its end", TRUE, 173, true, true, CRect(51, 49, 60, 58)},
      {"paper, percussion stem below the box: over the box", TRUE, 174, false, true, CRect(44, 89, 53, 98)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSymHead head;
    head.m_rect = CRect(40, 100, 56, 110);
    head.m_x = 40;
    head.m_y = 100;
    if (c.perc) head.m_percHead = 0;
    CSymNote chord;
    chord.AddHead(&head);
    chord.m_stemUp = c.up;
    chord.m_stemX = 55;
    chord.m_stemEndY = c.up ? 60 : 150;
    CSymMark mark;
    mark.m_glyph = c.code;
    mark.m_placement = 7;
    MusicCanvas canvas(200, 200, -47);
    m_font.m_print = c.print;
    mark.DrawAtChord(&canvas.dc, &m_font, 0, 0, nullptr, &chord);
    m_font.m_print = FALSE;
    EXPECT_EQ(CRect(mark.m_rect), c.mark);
    const CRect ink = canvas.InkBox(CRect(0, 0, 200, 200));
    EXPECT_NEAR(ink.left, c.mark.left, 1);
    EXPECT_NEAR(ink.right, c.mark.right, 1);
    EXPECT_NEAR(ink.top, c.mark.top, 1);
    EXPECT_NEAR(ink.bottom, c.mark.bottom, 1);
    if (c.code == 174) EXPECT_TRUE(canvas.Dark(c.mark.left + 1, c.mark.bottom - c.mark.Height() / 2)) << "the cross bar";
  }
}

// A score tuplet draws its chords' own stems one way: on the screen the first chord's, on paper
// the last chord's. Each stem has its flag, but on paper a chord whose first head is linked to
// another score note has none.
TEST_F(Primitives, AScoreTupletsStemsFollowOneChordAndPaperLeavesALinkedNoteWithoutFlags) {
  struct Case {
    const char* what;
    BOOL print;
    int firstUp, lastUp;
    bool linked;
    int up;
    bool flag;
  };
  const Case cases[] = {
      {"screen: the first chord's direction", FALSE, 0, 1, false, 0, true},
      {"paper: the last chord's direction", TRUE, 0, 1, false, 1, true},
      {"screen: a linked note keeps its flag", FALSE, 1, 1, true, 1, true},
      {"paper: a linked note has no flag", TRUE, 1, 1, true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSymHead headA, headB;
    if (c.linked) headA.m_beamId = 1;
    CSymNote a, b;
    // An eighth on position 1, its stem 10 right of x when up.
    auto eighth = [](CSymNote& n, CSymHead& h, int up, int x) {
      h.m_staffPos = 1;
      h.m_flagCount = 1;
      n.AddHead(&h);
      n.m_stemUp = up;
      n.m_stemXDown = x;
      n.m_stemXUp = x + 10;
    };
    eighth(a, headA, c.firstUp, 30);
    eighth(b, headB, c.lastUp, 130);
    CScrTrpl tuplet;
    tuplet.m_members = {&a, &b};
    MusicCanvas canvas(200, 200, -47);
    m_font.m_baseY = 100;
    m_font.m_print = c.print;
    tuplet.Draw(&canvas.dc, &m_font, 0, 0, nullptr);
    m_font.m_print = FALSE;
    EXPECT_EQ(tuplet.m_stemUp, c.up);
    for (const CSymNote* n : {&a, &b}) {
      EXPECT_EQ(n->m_stemX, c.up ? n->m_stemXUp : n->m_stemXDown);
      EXPECT_EQ(n->m_stemEndY < 100, c.up == 1) << "the stem runs up from its head";
    }
    // Right of the first chord's stem there is only its flag.
    EXPECT_EQ(canvas.InkIn(CRect(a.m_stemX + 1, 0, a.m_stemX + 40, 200)) > 0, c.flag);
    EXPECT_GT(canvas.InkIn(CRect(b.m_stemX + 1, 0, b.m_stemX + 40, 200)), 0) << "the last chord's flag";
  }
}

// On a tablature staff a tremolo and a score tuplet's bracket are drawn once more between the
// stem ends the chords had on the fret staff; the mark keeps the staff drawing's boxes.
TEST_F(Primitives, GroupMarksOfATablatureStaffAlsoJoinTheFretStems) {
  CSymNote a, b;
  a.m_stemX = 10;
  a.m_stemEndY = 60;
  a.m_tabStemX = 10;
  a.m_tabStemEndY = 160;
  b.m_stemX = 110;
  b.m_stemEndY = 60;
  b.m_tabStemX = 110;
  b.m_tabStemEndY = 160;
  CSymStemGroup stems;
  stems.m_members = {&a, &b};
  CScrTrpl tuplet;
  tuplet.m_first = &a;
  tuplet.m_last = &b;
  const CRect fretStaff(20, 120, 100, 190), staff(20, 20, 100, 90);
  for (const bool tremolo : {true, false}) {
    SCOPED_TRACE(tremolo ? "tremolo" : "tuplet bracket");
    for (const int both : {0, 1}) {
      MusicCanvas canvas(200, 200, -47);
      CCnctMark mark;
      mark.m_bothStaves = both;
      if (tremolo) {
        mark.m_linkType = kLinkLine;
        mark.m_linkKind = 2;
        mark.DrawTremoloMark(&canvas.dc, &m_font, &stems, 0, 0, nullptr);
      } else {
        mark.m_linkType = kLinkTuplet;
        mark.m_glyph = 147;
        mark.DrawBracketMark(&canvas.dc, &m_font, &tuplet, 0, 0, nullptr);
      }
      EXPECT_GT(canvas.InkIn(staff), 0);
      EXPECT_EQ(canvas.InkIn(fretStaff) > 0, both == 1);
      const int top = tremolo ? mark.m_hitBoxes[5].top : mark.m_rect.top;
      EXPECT_LT(top, 90) << "the boxes are the staff's";
    }
  }
}

}  // namespace
}  // namespace zep::staff::test
