// The printed page draws the marks the staff pane draws: a slur, a two-note tremolo, a score
// tuplet's bracket and a hairpin over the system break, each found on the printed measures it
// belongs to by comparing the PDF's raster with the same page printed without it.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugins/staff/print/StaffPrintWnd.h"
#include "plugins/staff/tests/PrintRaster.h"
#include "plugins/staff/tests/StaffLineFixture.h"
#include "plugins/staff/window/StaffEditWnd.h"
#include "testing/ToolCheck.h"

namespace zep::staff::test {
namespace {

class PrintedMarks : public StaffLineTest {
 protected:
  void SetUp() override {
    StaffLineTest::SetUp();
    if (HasFatalFailure()) return;
    STAFFINFORECORD info{};
    ASSERT_TRUE(m_staff->GetStaffInfo(m_midi, &info));
    FreeStaffInfoNames(info);
  }
  void TearDown() override {
    m_pane.reset();
    StaffLineTest::TearDown();
  }
  LONG ItemIn(int measure) {
    EXPECT_TRUE(BuildLine(measure, measure));
    for (CSymHead* h : Heads()) return h->m_scoreOwner;
    ADD_FAILURE() << "no score note in measure " << measure;
    return -1;
  }
  // Page 1 printed with four measures a system, with the columns of the first system's
  // measures and the row of its staff's top line.
  struct Printed {
    PageRaster page;
    std::vector<int> x, x2;  // the first and the second system's measure columns
    int top = 0;
    std::vector<PdfWord> words;  // page 1's, when asked for
  };
  Printed PrintPage1(const char* name, bool gray = true, bool words = false, int perLine = 4) {
    m_pane = std::make_unique<CStaffEditWnd>(m_staff);
    m_pane->SetShownTracks({m_midi});
    if (m_tabStrings) {
      CStaffSetting* tab = m_pane->GetRowSetting(0);
      tab->m_byte0 = 3;
      tab->m_byte22 = static_cast<BYTE>(m_tabStrings);
    }
    CStaffPrintWnd print(m_staff);
    print.SetUpForPrint(m_pane.get());
    print.m_nMeasuresPerLine = perLine;
    const std::string base = ::testing::TempDir() + "/zep-printmarks-" + name + "-" + std::to_string(getpid());
    const std::string pdf = base + ".pdf";
    Printed out;
    if (!PrintToPdf(&print, pdf)) return out;
    out.page = RasterisePage(pdf, base, 1, gray);
    if (words) out.words = PdfWords(pdf, 1);
    if (const char* shots = std::getenv("ZEP_SHOT_DIR"))
      std::system(("pdftoppm -png -r 100 -f 1 -l 1 -singlefile " + pdf + " " + shots + "/printed_marks_" + name).c_str());
    std::remove(pdf.c_str());
    std::vector<double> ticks;
    print.LayoutSystemX(5, 8, &out.x2, &ticks);
    print.LayoutSystemX(1, 4, &out.x, &ticks);
    out.top = -(print.m_nSystemGap + print.m_nTextRows - 200);
    EXPECT_EQ(out.page.w, 2100);
    return out;
  }
  // Inside measure m's columns and rows [from, to): the pixels dark in `a` and not in `b` (all
  // of a's when b is null).
  static int InkIn(const Printed& a, const Printed* b, int m, int from, int to) {
    if (a.x.size() < 5) return -1;
    return InkInColumns(a, b, a.x[static_cast<size_t>(m) - 1] + 3, a.x[static_cast<size_t>(m)] - 3, from, to);
  }
  static int InkInColumns(const Printed& a, const Printed* b, int left, int right, int from, int to) {
    int n = 0;
    if (a.page.px.empty() || (b && b->page.px.size() != a.page.px.size())) return -1;
    for (int y = std::max(0, from); y < std::min(a.page.h, to); ++y)
      for (int x = std::max(0, left); x < std::min(a.page.w, right); ++x)
        n += a.page.Dark(x, y) && !(b && b->page.Dark(x, y));
    return n;
  }
  // Of the ink that `a` has and `b` lacks in the columns [left, right) and rows [from, to): the
  // columns it spans, and the longest run of rows it covers in one column of their middle half.
  struct Curve {
    int left = -1, right = -1, thickest = 0;
  };
  static Curve AddedCurve(const Printed& a, const Printed& b, int left, int right, int from, int to) {
    Curve c;
    if (a.page.px.empty() || b.page.px.size() != a.page.px.size()) return c;
    auto added = [&](int x, int y) { return a.page.Dark(x, y) && !b.page.Dark(x, y); };
    for (int x = std::max(0, left); x < std::min(a.page.w, right); ++x)
      for (int y = std::max(0, from); y < std::min(a.page.h, to); ++y)
        if (added(x, y)) {
          if (c.left < 0) c.left = x;
          c.right = x + 1;
          break;
        }
    const int quarter = (c.right - c.left) / 4;
    for (int x = c.left + quarter; x < c.right - quarter; ++x) {
      int run = 0;
      for (int y = std::max(0, from); y < std::min(a.page.h, to); ++y) {
        run = added(x, y) ? run + 1 : 0;
        c.thickest = std::max(c.thickest, run);
      }
    }
    return c;
  }
  // A score mark of the track, as one edit.
  void AddMark(BYTE kind, BYTE key, int time, int length, const char* text = nullptr) {
    SCOREMARKRECORD r{};
    r.kind = kind;
    r.value1 = r.value2 = key;
    r.time = time;
    r.length = static_cast<DWORD>(length);
    AddScoreMarkTo(m_midi, m_block, r, text);
  }
  std::unique_ptr<CStaffEditWnd> m_pane;
  int m_tabStrings = 0;  // a staff with a tablature of this many strings when not 0
};

TEST_F(PrintedMarks, ASlurATremoloAndATupletBracketArePrintedOnTheirMeasures) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("pdftoppm"), "poppler-utils");
  const int q = m_q, bar = 4 * m_q, u = m_q / 480;
  AddItem({{0, 60, q}, {q, 64, q}, {2 * q, 67, q}});
  AddItem({{bar, 60, 2 * q}, {bar + q, 64, q}});
  const Printed unlinked = PrintPage1("unlinked");
  ASSERT_FALSE(unlinked.page.px.empty());
  const int top = unlinked.top;
  // Measure 1 slurred, measure 2 a half-note tremolo, measure 3 a quintuplet from beat 2 whose
  // fourth note is missing; measure 4 stays empty.
  Link(ItemIn(1), {0, 2}, 0, 1);
  Link(ItemIn(2), {0, 1}, 1, 3);
  AddItem({{2 * bar + 480 * u, 60, 96 * u}, {2 * bar + 576 * u, 62, 96 * u}, {2 * bar + 672 * u, 64, 96 * u},
           {2 * bar + 864 * u, 67, 96 * u}},
          3);
  const Printed linked = PrintPage1("linked");
  ASSERT_FALSE(linked.page.px.empty());
  ASSERT_EQ(linked.x, unlinked.x);
  // What the links added, from above the staff to below it.
  EXPECT_GT(InkIn(linked, &unlinked, 1, top - 150, top + 200), 100) << "the slur";
  EXPECT_GT(InkIn(linked, &unlinked, 2, top - 150, top + 200), 300) << "the tremolo's strokes";
  EXPECT_EQ(InkIn(linked, &unlinked, 4, top - 150, top + 200), 0) << "nothing on the empty measure";
  // The quintuplet's bracket and number stand over its stems, above the staff.
  EXPECT_EQ(InkIn(unlinked, nullptr, 3, top - 150, top - 8), 0);
  EXPECT_GT(InkIn(linked, nullptr, 3, top - 150, top - 8), 60) << "the tuplet's bracket";
}

// On paper a tie and a slur are filled crescents, several rows thick in their middle, where a
// line would be one or two; and the score's notes and marks, coloured on the screen, are black.
TEST_F(PrintedMarks, ATieAndASlurArePrintedAsFilledCrescentsAndScoreNotesInBlack) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("pdftoppm"), "poppler-utils");
  const int q = m_q, bar = 4 * m_q;
  // Measure 1's last beat and measure 2's first: two notes, then one note tied over the bar.
  AddNotes({{3 * q, 60, q}, {bar, 60, q}});
  AddItem({{2 * bar, 60, q}, {2 * bar + q, 64, q}, {2 * bar + 2 * q, 67, q}});
  const Printed plain = PrintPage1("curves-plain", false);
  ASSERT_EQ(plain.x.size(), 5u);
  const int top = plain.top;
  ASSERT_TRUE(m_doc->BeginUndo("untie"));
  for (POSITION p = m_doc->GetFirstEventPosition(m_midi, m_block); p;) {
    const POSITION here = p;
    SongEventData d;
    if (!m_doc->GetNextEvent(m_midi, m_block, &p, &d, FALSE)) break;
    if (d.kind == MPEVENT_NOTE) m_doc->DeleteEvent(m_midi, m_block, here, FALSE);
  }
  m_doc->EndUndo(TRUE);
  AddNotes({{3 * q, 60, 2 * q}});
  Link(ItemIn(3), {0, 2}, 0, 1);
  const Printed curved = PrintPage1("curves", false);
  ASSERT_EQ(curved.x, plain.x);
  const std::vector<int>& x = plain.x;
  const Curve tie = AddedCurve(curved, plain, x[0] + 3, x[2] - 3, top, top + 200);
  EXPECT_GT(tie.left, x[1] - 150) << "the tie starts at measure 1's last note";
  EXPECT_LT(tie.right, x[1] + 150) << "and ends at measure 2's first";
  EXPECT_GE(tie.thickest, 4) << "the tie is filled";
  const Curve slur = AddedCurve(curved, plain, x[2] + 3, x[3] - 3, top - 200, top + 200);
  EXPECT_GT(slur.right - slur.left, 100) << "the slur spans measure 3's notes";
  EXPECT_GE(slur.thickest, 4) << "the slur is filled";
  int coloured = 0;
  for (int y = 0; y < curved.page.h; ++y)
    for (int x = 0; x < curved.page.w; ++x) {
      const unsigned char* c = curved.page.At(x, y);
      coloured += std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) > 40;
    }
  EXPECT_EQ(coloured, 0) << "pixels in colour";
}

// A slur over notes of one height runs on paper from the first head's right edge to the last
// head's left edge, bowed away from them by a line space.
TEST_F(PrintedMarks, AFlatSlurRunsBetweenTheFacingEdgesOfItsHeadsBowedByALineSpace) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("pdftoppm"), "poppler-utils");
  const int q = m_q, bar = 4 * m_q;
  // Measure 2: three quarters on C5, in the staff's second space from the top.
  AddItem({{bar, 72, q}, {bar + q, 72, q}, {bar + 2 * q, 72, q}});
  const Printed plain = PrintPage1("flat-plain", false);
  ASSERT_EQ(plain.x.size(), 5u);
  Link(ItemIn(2), {0, 2}, 0, 1);
  const Printed slurred = PrintPage1("flat-slur", false);
  ASSERT_EQ(slurred.x, plain.x);
  const std::vector<int>& x = plain.x;
  const int top = plain.top, space = 14, middle = top + space + space / 2;
  // The heads: the dark runs of the row through their middles, in the measure.
  struct Run {
    int left, right;
  };
  std::vector<Run> heads;
  for (int c = x[1] + 3; c < x[2] - 3; ++c) {
    if (!plain.page.Dark(c, middle)) continue;
    if (heads.empty() || heads.back().right < c) heads.push_back({c, c + 1});
    else heads.back().right = c + 1;
  }
  ASSERT_GE(heads.size(), 3u) << "three heads in measure 2";
  int headTop = middle, headBottom = middle;
  const int headMiddle = (heads[0].left + heads[0].right) / 2;
  while (plain.page.Dark(headMiddle, headTop - 1)) --headTop;
  while (plain.page.Dark(headMiddle, headBottom + 1)) ++headBottom;
  const Curve slur = AddedCurve(slurred, plain, x[1] + 3, x[2] - 3, top - 150, top + 200);
  ASSERT_GT(slur.right, 0) << "no slur";
  // The heads' boxes reach a little beyond their ink; the slur's first tip runs along a staff
  // line, whose two rows on the raster hide a column or two of it.
  const int margin = space / 2;
  EXPECT_GE(slur.left, heads[0].right) << "not over the first head (" << heads[0].left << ".." << heads[0].right << ")";
  EXPECT_LE(slur.left, heads[0].right + margin + 2) << "from its right edge";
  EXPECT_LE(slur.right, heads[2].left) << "not over the last head (" << heads[2].left << ".." << heads[2].right << ")";
  EXPECT_GE(slur.right, heads[2].left - margin) << "to its left edge";
  // How far the curve's outer edge stands from the heads at its middle.
  const int column = (slur.left + slur.right) / 2;
  int first = -1, last = -1;
  for (int y = top - 150; y < top + 200; ++y)
    if (slurred.page.Dark(column, y) && !plain.page.Dark(column, y)) {
      if (first < 0) first = y;
      last = y;
    }
  ASSERT_GE(first, 0);
  const int bow = last < middle ? headTop - first : last - headBottom;
  EXPECT_GE(bow, space / 2) << "the curve bows away from the heads";
  EXPECT_LE(bow, space + space / 3) << "by about a line space";
}

// A note held over the system's end is tied from its head on the system's last measure to the
// staves' end, and the tie arrives at its continuation on the next system from three spaces before
// it, after the system's header. Each system's measures are built on their own, so the last
// measure hands the continuation on to none (printing such a page freed it), and the next system's
// first measure has no head to tie from. Against the same notes untied.
TEST_F(PrintedMarks, ATieOverTheSystemsEndRunsToTheStavesEndAndArrivesOnTheNextSystem) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("pdftoppm"), "poppler-utils");
  const int q = m_q, bar = 4 * m_q;
  // Measure 8's note gives both pages their second system.
  AddNotes({{3 * bar + 3 * q, 67, q}, {4 * bar, 67, q}, {7 * bar, 60, q}});
  const Printed plain = PrintPage1("held-plain", false);
  ASSERT_EQ(plain.x.size(), 5u);
  ASSERT_TRUE(m_doc->BeginUndo("hold"));
  for (POSITION p = m_doc->GetFirstEventPosition(m_midi, m_block); p;) {
    const POSITION here = p;
    SongEventData d;
    if (!m_doc->GetNextEvent(m_midi, m_block, &p, &d, FALSE)) break;
    if (d.kind == MPEVENT_NOTE && d.time < 7 * bar) m_doc->DeleteEvent(m_midi, m_block, here, FALSE);
  }
  m_doc->EndUndo(TRUE);
  AddNotes({{3 * bar + 3 * q, 67, 2 * q}});
  const Printed held = PrintPage1("held", false);
  ASSERT_EQ(held.x, plain.x);
  const std::vector<int>& x = plain.x;
  const int top = plain.top;
  const Curve tie = AddedCurve(held, plain, x[3] + 3, x[4] + 1, top, top + 120);
  EXPECT_GT(tie.left, (x[3] + 3 * x[4]) / 4) << "the tie starts at the measure's last note";
  EXPECT_GE(tie.right, x[4] - 20) << "and runs to the staves' end";
  EXPECT_GE(tie.thickest, 4) << "the tie is filled";

  // The second system's first measure, below the first system.
  const std::vector<int>& x2 = plain.x2;
  ASSERT_EQ(x2.size(), 5u);
  const Curve arriving = AddedCurve(held, plain, x2[0] + 1, x2[1] - 3, top + 150, held.page.h);
  ASSERT_GE(arriving.left, 0) << "no tie on the second system";
  EXPECT_GT(arriving.left, x2[0] + 40) << "not from the staves' left, over the clef";
  EXPECT_NEAR(arriving.right - arriving.left, 3 * 14 + 7, 12) << "three spaces to the head's middle";
  EXPECT_GE(arriving.thickest, 3) << "the tie is filled";
}

// The conductor track's marks on the printed page: each where it belongs on the first system
// (four measures), against the same page without it.
TEST_F(PrintedMarks, RepeatSignsBarsJumpSignsAndEndingsArePrintedWhereTheyBelong) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("pdftoppm"), "poppler-utils");
  const int bar = 4 * m_q;
  AddNotes({{0, 60, bar}, {4 * bar, 60, bar}});
  const Printed plain = PrintPage1("conductor-plain");
  ASSERT_EQ(plain.x.size(), 5u);
  const int top = plain.top, staff = 4 * 14;
  struct Case {
    const char* what;
    BYTE kind;  // the conductor event's kind byte
    int time;
    BYTE key, count;
    int left, right, from, to;  // where its ink is, in page columns and rows
  };
  const std::vector<int>& x = plain.x;
  const Case cases[] = {
      {"a start repeat after measure 2's bar line", 0, bar, 72, 0, x[1], x[1] + 60, top + 2, top + staff - 2},
      {"an end repeat before measure 3's bar line", 1, 2 * bar, 72, 0, x[2] - 60, x[2] - 2, top + 2, top + staff - 2},
      {"a double bar at measure 4's bar line: its second line just after it", 10, 3 * bar, 72, 0, x[3] + 2, x[3] + 30,
       top + 2, top + staff - 2},
      {"a jump sign over measure 1", 4, 0, 84, 0, x[0], x[1], top - 200, top - 4},
      {"an ending over measure 4", 12, 3 * bar, 84, 1, x[3], x[4], top - 200, top - 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const POSITION event = AddMeta(c.time, {0x7F, 0x43, 0x00, 0x02, c.kind, c.key, c.count, 0});
    ASSERT_NE(event, nullptr);
    const Printed marked = PrintPage1("conductor");
    ASSERT_EQ(marked.x, x);
    EXPECT_GT(InkInColumns(marked, &plain, c.left, c.right, c.from, c.to), 8);
    // Nothing of it in the other measures' inner columns.
    int elsewhere = 0;
    for (int m = 1; m <= 4; ++m)
      if (x[static_cast<size_t>(m)] - 70 < c.left || x[static_cast<size_t>(m) - 1] + 70 > c.right)
        elsewhere += InkInColumns(marked, &plain, x[static_cast<size_t>(m) - 1] + 70, x[static_cast<size_t>(m)] - 70,
                                  top - 200, top + staff + 100);
    EXPECT_EQ(elsewhere, 0);
    // One at a time: the next case prints its own mark alone.
    {
      CDocEdit edit(m_staff, "");
      m_staff->DeleteEvent(m_conductor, m_conductorBlock, event);
    }
  }
}
// A slur from measure 4's last note to measure 5's first crosses the break between the first
// system (measures 1-4) and the second: on each it runs three spaces beyond the note it has,
// and nowhere else on the page.
TEST_F(PrintedMarks, ASlurOverTheSystemBreakRunsThreeSpacesBeyondItsNoteOnEachSystem) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("pdftoppm"), "poppler-utils");
  const int q = m_q, bar = 4 * m_q;
  AddNotes({{0, 60, bar}});
  AddItem({{3 * bar + 3 * q, 64, q}, {4 * bar, 67, q}});
  const Printed plain = PrintPage1("break-plain");
  ASSERT_EQ(plain.x2.size(), 5u);
  Link(ItemIn(4), {0, 1}, 0, 1);
  const Printed slurred = PrintPage1("break-slur");
  ASSERT_EQ(slurred.x, plain.x);
  const int top = plain.top, below = top + 250, bottom = plain.page.h - 200;
  const std::vector<int>&x = plain.x, &x2 = plain.x2;
  // The first system: over measure 4's last beat and a little beyond the system's end.
  const Curve first = AddedCurve(slurred, plain, 0, plain.page.w, top - 150, below);
  ASSERT_GT(first.right, 0) << "no slur on the first system";
  EXPECT_GT(first.left, x[3] + (x[4] - x[3]) / 2) << "from the last beat's note";
  EXPECT_LT(first.right, x[4] + 60) << "three spaces beyond it";
  // The second: from a little before measure 5's first note to it.
  const Curve second = AddedCurve(slurred, plain, 0, plain.page.w, below, bottom);
  ASSERT_GT(second.right, 0) << "no slur on the second system";
  EXPECT_GT(second.left, x2[0]) << "within the staff";
  EXPECT_LT(second.right, x2[0] + (x2[1] - x2[0]) / 3) << "to the first note";
  // Three spaces from the head's right edge back, to its left edge: three spaces less a head.
  EXPECT_NEAR(second.right - second.left, 3 * 14 - 18, 6);
}

// An ending over measures 4 and 5 is broken by the first system's end: its label and first hook
// stand on the first system, its last hook on the second, and neither system shows a hook at the
// break; an open ending has no last hook.
// With a measure a system, a slur from measure 2's last beat to measure 5's first shows on the
// systems of its two notes only: those of measures 3 and 4 hold neither, and show nothing of it.
TEST_F(PrintedMarks, ASlurOverAWholeSystemShowsNothingOnIt) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("pdftoppm"), "poppler-utils");
  const int q = m_q, bar = 4 * m_q;
  AddNotes({{0, 60, bar}});
  AddItem({{bar + 3 * q, 64, q}, {2 * bar, 65, q}, {3 * bar, 66, q}, {4 * bar, 67, q}});
  const Printed plain = PrintPage1("through-plain", true, false, 1);
  Link(ItemIn(2), {0, 3}, 0, 1);
  const Printed slurred = PrintPage1("through-slur", true, false, 1);
  // The rows of each system (one measure, one staff), from the first staff's top at their pitch.
  const int top = plain.top;
  int pitch = 0;
  for (int y = top + 100; y < plain.page.h && !pitch; ++y)
    if (plain.page.Dark(1500, y) && !plain.page.Dark(1500, y - 1) && plain.page.Dark(1500, y + 14)) pitch = y - top;
  ASSERT_GT(pitch, 100) << "no second system";
  for (int measure = 1; measure <= 5; ++measure) {
    SCOPED_TRACE(measure);
    // Its marks stand up to two staff heights and more above its staff.
    const int from = top + (measure - 1) * pitch - (pitch - 120), to = from + pitch;
    const int ink = InkInColumns(slurred, &plain, 0, plain.page.w, from, to);
    if (measure == 2 || measure == 5) {
      EXPECT_GT(ink, 20) << "the slur's note";
    } else {
      EXPECT_EQ(ink, 0);
    }
  }
}

TEST_F(PrintedMarks, AnEndingOverTheSystemBreakShowsEachHookOnceAndAnOpenEndingNoLastHook) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("pdftoppm"), "poppler-utils");
  const int bar = 4 * m_q;
  AddNotes({{0, 60, bar}, {4 * bar, 60, bar}});
  const Printed plain = PrintPage1("endings-plain");
  ASSERT_EQ(plain.x2.size(), 5u);
  const int top = plain.top, below = top + 250, bottom = plain.page.h - 200;
  // The box of what a mark adds in some rows, and how many rows it covers near each end.
  struct Bracket {
    CRect box;
    int leftRows = 0, rightRows = 0;
  };
  auto bracket = [&](const Printed& marked, int from, int to) {
    Bracket b;
    for (int y = from; y < to; ++y)
      for (int x = 0; x < marked.page.w; ++x)
        if (marked.page.Dark(x, y) && !plain.page.Dark(x, y))
          b.box = b.box.IsRectEmpty() ? CRect(x, y, x + 1, y + 1) : b.box | CRect(x, y, x + 1, y + 1);
    for (int y = from; y < to; ++y) {
      bool left = false, right = false;
      for (int x = b.box.left; x < b.box.left + 4; ++x) left = left || (marked.page.Dark(x, y) && !plain.page.Dark(x, y));
      for (int x = b.box.right - 4; x < b.box.right; ++x)
        right = right || (marked.page.Dark(x, y) && !plain.page.Dark(x, y));
      b.leftRows += left;
      b.rightRows += right;
    }
    return b;
  };
  struct Case {
    const char* what;
    BYTE kind, count, second;
    int time;
  };
  const Case cases[] = {{"an ending over measures 4 and 5", 12, 1, 0, 3 * bar},
                        {"an open ending of measure 2, numbered 1", 15, 1, 0, bar}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const POSITION event = AddMeta(c.time, {0x7F, 0x43, 0x00, 0x02, c.kind, 84, c.count, c.second});
    ASSERT_NE(event, nullptr);
    const Printed marked = PrintPage1("endings");
    ASSERT_EQ(marked.x, plain.x);
    const Bracket first = bracket(marked, top - 200, top - 4), second = bracket(marked, below, bottom);
    ASSERT_FALSE(first.box.IsRectEmpty());
    EXPECT_GE(first.leftRows, 8) << "the first hook and the label";
    if (c.kind == 12) {
      EXPECT_GT(first.box.left, plain.x[3]);
      EXPECT_LE(first.box.right, plain.x[4] + 2) << "to the system's end";
      EXPECT_LE(first.rightRows, 3) << "no hook at the break";
      ASSERT_FALSE(second.box.IsRectEmpty()) << "the ending goes on on the second system";
      EXPECT_LE(second.leftRows, 3) << "no hook nor label at its start";
      EXPECT_GE(second.rightRows, 8) << "the last hook at measure 5's end";
      EXPECT_LT(second.box.right, plain.x2[1] + 2);
    } else {
      EXPECT_GT(first.box.left, plain.x[1]);
      EXPECT_LT(first.box.right, plain.x[2] + 2);
      EXPECT_LE(first.rightRows, 3) << "the open ending has no last hook";
      EXPECT_TRUE(second.box.IsRectEmpty());
    }
    CDocEdit edit(m_staff, "");
    m_staff->DeleteEvent(m_conductor, m_conductorBlock, event);
  }
}

// The conductor's tempo marks print in their forms over the measure they stand in: the text, the
// note and its figure, both, or nothing (forms 0 to 3 in measures 1 to 4).
TEST_F(PrintedMarks, ATempoMarkPrintsItsTextItsFigureBothOrNothing) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("pdftoppm") && ::zep::testing::HaveCommand("pdftotext"), "poppler-utils");
  const int bar = 4 * m_q;
  AddNotes({{0, 60, bar}, {4 * bar, 60, bar}});
  STAFFINFORECORD info{};
  ASSERT_TRUE(m_staff->GetStaffInfo(m_conductor, &info));
  FreeStaffInfoNames(info);
  const Printed plain = PrintPage1("tempo-plain");
  ASSERT_EQ(plain.x.size(), 5u);
  struct Case {
    BYTE form;
    bool text, figure;
  };
  const Case cases[] = {{0, true, false}, {1, false, true}, {2, true, true}, {3, false, false}};
  for (int m = 0; m < 4; ++m) {
    SCOREMARKRECORD r{};
    r.kind = 43;
    r.value1 = 84;
    r.time = static_cast<DWORD>(m * bar);
    r.markByte = static_cast<BYTE>(cases[m].form << 6);
    r.markWord = static_cast<DWORD>(90 + m);
    r.text = static_cast<char*>(CoTaskMemAlloc(8));
    std::memcpy(r.text, "Allegro", 8);
    ASSERT_TRUE(m_staff->BeginEdit(u"tempo"));
    EXPECT_TRUE(m_staff->AddScoreMark(m_conductor, m_conductorBlock, r, nullptr));
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
  const Printed marked = PrintPage1("tempo", true, true);
  ASSERT_EQ(marked.x, plain.x);
  const int top = plain.top;
  for (int m = 1; m <= 4; ++m) {
    const Case& c = cases[m - 1];
    SCOPED_TRACE(static_cast<int>(c.form));
    const int left = plain.x[static_cast<size_t>(m) - 1], right = plain.x[static_cast<size_t>(m)];
    // A word in the measure's columns, above its staff (pixels are 0.1 mm, points 254 / 72 of them).
    auto in = [&](const std::string& text) {
      for (const PdfWord& w : marked.words) {
        const double x = w.x0 * 254 / 72, y = w.y1 * 254 / 72;
        if (w.text.find(text) != std::string::npos && x > left && x < right && y < top) return true;
      }
      return false;
    };
    EXPECT_EQ(in("Allegro"), c.text) << "the text";
    EXPECT_EQ(in(std::to_string(89 + m)), c.figure) << "the figure";
    EXPECT_EQ(InkIn(marked, &plain, m, top - 200, top - 4) > 20, c.text || c.figure) << "ink over the staff";
  }
}

TEST_F(PrintedMarks, AHairpinOverTheSystemBreakRunsFromTheSecondSystemsFirstTick) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("pdftoppm"), "poppler-utils");
  const int bar = 4 * m_q;
  AddNotes({{0, 60, bar}, {4 * bar, 60, bar}});
  const Printed plain = PrintPage1("plain");
  ASSERT_FALSE(plain.page.px.empty());
  // A hairpin from measure 3 to the middle of measure 6: the first system's end, the second's start.
  AddMark(1, 48, 2 * bar, 3 * bar + bar / 2);
  const Printed marked = PrintPage1("hairpin");
  ASSERT_FALSE(marked.page.px.empty());
  ASSERT_EQ(marked.x2.size(), 5u);
  const int top = marked.top;
  // The first system: from measure 3 to the system's end, nothing before.
  EXPECT_EQ(InkIn(marked, &plain, 1, top - 150, top + 250), 0);
  EXPECT_GT(InkIn(marked, &plain, 3, top - 150, top + 250), 20);
  EXPECT_GT(InkInColumns(marked, &plain, marked.x[4] - 40, marked.x[4] - 3, top - 150, top + 250), 0)
      << "up to the system's end";
  // The second system (below the first): from its first measure into measure 6, none after.
  const int below = top + 250, bottom = marked.page.h - 200;
  const int second = InkInColumns(marked, &plain, marked.x2[0], marked.x2[1], below, bottom);
  EXPECT_GT(second, 20) << "measure 5, from the system's first tick";
  EXPECT_GT(InkInColumns(marked, &plain, marked.x2[1], marked.x2[1] + 40, below, bottom), 0) << "into measure 6";
  EXPECT_EQ(InkInColumns(marked, &plain, marked.x2[2] + 3, marked.x2[4] - 3, below, bottom), 0) << "measures 7 and 8";
  EXPECT_EQ(InkInColumns(marked, &plain, 0, marked.x2[0] - 3, below, bottom), 0) << "nothing left of the staff";
}

// A line mark over the system break: its line on both systems, its label (an octave line's) or
// its hook (a hooked line's) only on the system where the mark starts or ends; elsewhere the
// ink it adds spans no more rows than a line.
struct BrokenLineCase {
  const char* what;
  BYTE kind;
  bool labelOrHookStarts, hookEnds;
};
void PrintTo(const BrokenLineCase& c, std::ostream* os) { *os << c.what; }

class PrintedBrokenLines : public PrintedMarks, public ::testing::WithParamInterface<BrokenLineCase> {
 protected:
  // The rows the ink added in the columns [left, right) spans, 0 for none.
  static int AddedRows(const Printed& a, const Printed& b, int left, int right, int from, int to) {
    int first = -1, last = -1;
    for (int y = std::max(0, from); y < std::min(a.page.h, to); ++y)
      for (int x = std::max(0, left); x < std::min(a.page.w, right); ++x)
        if (a.page.Dark(x, y) && !b.page.Dark(x, y)) {
          if (first < 0) first = y;
          last = y;
          break;
        }
    return first < 0 ? 0 : last - first + 1;
  }
};

TEST_P(PrintedBrokenLines, ShowTheirLabelAndHooksOnlyWhereTheyStartAndEnd) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("pdftoppm"), "poppler-utils");
  const BrokenLineCase& c = GetParam();
  const int bar = 4 * m_q;
  // Notes outside the line (an octave line moves those it covers); measure 8's makes the second system.
  AddNotes({{0, 60, bar}, {7 * bar, 60, bar}});
  const Printed plain = PrintPage1("broken-plain");
  ASSERT_FALSE(plain.page.px.empty());
  // From measure 3's second beat to the middle of measure 6.
  AddMark(c.kind, 84, 2 * bar + m_q, 3 * bar + m_q);
  const Printed marked = PrintPage1("broken");
  ASSERT_EQ(marked.x2.size(), 5u);
  const int top = marked.top, below = top + 250, bottom = marked.page.h - 200;
  const int beat3 = (3 * plain.x[2] + plain.x[3]) / 4;
  // The line itself: on both systems, a thin run of ink.
  EXPECT_GT(InkInColumns(marked, &plain, (plain.x[2] + plain.x[3]) / 2 + 20, plain.x[3] - 3, top - 200, top), 10);
  EXPECT_GT(InkInColumns(marked, &plain, marked.x2[0] + 60, marked.x2[1] - 3, below, bottom), 10);
  // Where the mark starts, on the first system.
  const int starts = AddedRows(marked, plain, beat3 - 10, beat3 + 30, top - 200, top);
  if (c.labelOrHookStarts) {
    EXPECT_GT(starts, 5) << "its label or hook where it starts";
  } else {
    EXPECT_LE(starts, 3) << "a line only where it starts";
  }
  // Where the first system ends and the second begins, the line only.
  EXPECT_LE(AddedRows(marked, plain, plain.x[4] - 40, plain.x[4] + 10, top - 200, top), 3) << "at the first system's end";
  EXPECT_LE(AddedRows(marked, plain, marked.x2[0], (2 * marked.x2[0] + marked.x2[1]) / 3, below, bottom), 3)
      << "at the second system's start";
  // Where it ends, in the middle of measure 6.
  const int middle6 = (marked.x2[1] + marked.x2[2]) / 2;
  const int ends = AddedRows(marked, plain, middle6 - 20, middle6 + 40, below, bottom);
  if (c.hookEnds) {
    EXPECT_GT(ends, 5) << "its hook where it ends";
  } else {
    EXPECT_LE(ends, 3) << "a line only where it ends";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrintedBrokenLines,
                         ::testing::Values(BrokenLineCase{"an octave line", 18, true, false},
                                           BrokenLineCase{"a double octave line", 20, true, false},
                                           BrokenLineCase{"a line with a starting hook", 35, true, false},
                                           BrokenLineCase{"a line with an ending hook", 36, false, true}));

// A mark of one glyph or a text whose length reaches into the next system is printed where it
// starts only.
TEST_F(PrintedMarks, AGlyphOrTextHeldOverTheSystemBreakIsPrintedWhereItStartsOnly) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("pdftoppm"), "poppler-utils");
  const int bar = 4 * m_q;
  AddNotes({{0, 60, bar}, {7 * bar, 60, bar}});
  const Printed plain = PrintPage1("held-mark-plain");
  ASSERT_FALSE(plain.page.px.empty());
  const struct {
    const char* what;
    BYTE kind, key;
    const char* text;
  } cases[] = {{"a dynamic", 8, 55, nullptr}, {"a text", 23, 84, "dolce"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The mark before is taken out: one mark a page.
    ASSERT_TRUE(m_doc->BeginUndo("unmark"));
    for (POSITION p = m_doc->GetFirstEventPosition(m_midi, m_block); p;) {
      const POSITION here = p;
      SongEventData d;
      if (!m_doc->GetNextEvent(m_midi, m_block, &p, &d, FALSE)) break;
      if (d.kind != MPEVENT_NOTE) m_doc->DeleteEvent(m_midi, m_block, here, FALSE);
    }
    m_doc->EndUndo(TRUE);
    AddMark(c.kind, c.key, 3 * bar + m_q, 2 * bar, c.text);
    const Printed marked = PrintPage1("held-mark");
    ASSERT_EQ(marked.x2.size(), 5u);
    const int top = marked.top;
    EXPECT_GT(InkIn(marked, &plain, 4, top - 200, top + 200), 8) << "where it starts";
    EXPECT_EQ(InkInColumns(marked, &plain, 0, marked.page.w, top + 250, marked.page.h - 200), 0)
        << "on the next system";
  }
}

// The track's own marks on the printed page, each on a song of its own against the same page
// without it: on the measures it belongs to and nowhere else on the first system. Columns are
// given by the first system's bar lines (0 to 4) and a number of units beside them. On a staff
// with a tablature a mark of one glyph stands on the frets too, in the same columns.
struct TrackMarkCase {
  const char* what;
  BYTE kind, key;
  int time, length;  // in quarters; -n: the tick before quarter n
  const char* text;
  int left, leftBy, right, rightBy;
  int tabStrings = 0;
  bool onFrets = false;
};
void PrintTo(const TrackMarkCase& c, std::ostream* os) { *os << c.what; }

class PrintedTrackMarks : public PrintedMarks, public ::testing::WithParamInterface<TrackMarkCase> {};

TEST_P(PrintedTrackMarks, AreOnTheirMeasuresOnly) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("pdftoppm"), "poppler-utils");
  const TrackMarkCase& c = GetParam();
  const int q = m_q;
  m_tabStrings = c.tabStrings;
  AddNotes({{0, 60, 4 * q}, {16 * q, 60, 4 * q}});
  const Printed plain = PrintPage1("track-plain");
  ASSERT_EQ(plain.x.size(), 5u);
  // The fret staff's rows: its lines in the middle of the empty measure 3, below the staff.
  int fretsTop = -1, fretsBottom = -1;
  for (int y = plain.top + 70; c.tabStrings && y < plain.top + 500; ++y)
    if (plain.page.Dark((plain.x[2] + plain.x[3]) / 2, y)) {
      if (fretsTop < 0) fretsTop = y;
      fretsBottom = y;
    }
  if (c.tabStrings) {
    ASSERT_GT(fretsBottom - fretsTop, (c.tabStrings - 2) * 14) << "no fret staff below the staff";
  }
  AddMark(c.kind, c.key, c.time < 0 ? -c.time * q - 1 : c.time * q, c.length < 0 ? -c.length * q - 1 : c.length * q,
          c.text);
  const Printed marked = PrintPage1("track");
  ASSERT_EQ(marked.x, plain.x);
  const int top = plain.top;
  const int left = plain.x[static_cast<size_t>(c.left)] + c.leftBy;
  const int right = plain.x[static_cast<size_t>(c.right)] + c.rightBy;
  EXPECT_GT(InkInColumns(marked, &plain, left, right, top - 200, top + 200), 8);
  EXPECT_EQ(InkInColumns(marked, &plain, 0, left - 3, top - 200, top + 200), 0) << "before it";
  EXPECT_EQ(InkInColumns(marked, &plain, right + 3, marked.page.w, top - 200, top + 200), 0) << "after it";
  if (!c.tabStrings) return;
  const int onFrets = InkInColumns(marked, &plain, left, right, fretsTop - 5, fretsBottom + 5);
  if (c.onFrets) {
    EXPECT_GT(onFrets, 8) << "on the frets";
  } else {
    EXPECT_EQ(onFrets, 0) << "on the staff only";
  }
  EXPECT_EQ(InkInColumns(marked, &plain, 0, left - 3, fretsTop - 5, fretsBottom + 5), 0) << "on the frets before it";
  EXPECT_EQ(InkInColumns(marked, &plain, right + 3, marked.page.w, fretsTop - 5, fretsBottom + 5), 0)
      << "on the frets after it";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PrintedTrackMarks,
    ::testing::Values(TrackMarkCase{"an octave line over measures 2 and 3", 18, 84, 4, -8, nullptr, 1, 0, 3, 0},
                      TrackMarkCase{"a hooked line over measure 2", 35, 84, 4, -4, nullptr, 1, 0, 2, 0},
                      TrackMarkCase{"a text in measure 2", 23, 84, 5, 1, "dolce", 1, 0, 2, 0},
                      TrackMarkCase{"a dynamic in measure 2", 8, 55, 5, 1, nullptr, 1, 0, 2, 0},
                      TrackMarkCase{"a measure repeat on measure 2's closing bar line", 40, 71, -8, 1, nullptr, 2, -60,
                                    2, 60},
                      TrackMarkCase{"a measure repeat on the system's last bar line", 40, 71, -16, 1, nullptr, 4, -60,
                                    4, 60},
                      TrackMarkCase{"a dynamic over a tablature", 8, 55, 5, 1, nullptr, 1, 0, 2, 0, 6, true},
                      TrackMarkCase{"a measure repeat over a tablature", 40, 71, -8, 1, nullptr, 2, -60, 2, 60, 6, true},
                      TrackMarkCase{"a text over a tablature", 23, 84, 5, 1, "dolce", 1, 0, 2, 0, 6, false},
                      TrackMarkCase{"a hooked line over a tablature", 35, 84, 4, -4, nullptr, 1, 0, 2, 0, 4, false}));

}  // namespace
}  // namespace zep::staff::test
