// The staff pane's coordinates and painting on a real song: times to x and back across meter
// changes, the staffs' tops and the vertical range, the grid step, and a paint into a memory
// DC checked pixel by pixel.
#include <map>
#include <vector>

#include "plugins/staff/tests/StaffCanvas.h"
#include "plugins/staff/tests/StaffHostFixture.h"
#include "plugins/staff/window/StaffLayout.h"

namespace zep::staff::test {
namespace {

class PaneLayout : public ConnectedStaffTest {
 protected:
  void SetUp() override {
    ConnectedStaffTest::SetUp();
    if (HasFatalFailure()) return;
    m_layout = std::make_unique<CStaffLayout>(m_staff);
    // 24 pixels a quarter.
    m_layout->SetZoom(m_q / 24);
  }
  void TearDown() override {
    m_layout.reset();
    ConnectedStaffTest::TearDown();
  }
  std::unique_ptr<CStaffLayout> m_layout;
};

// On a transposing staff the header is as wide as the key it shows, not the stored one; a key
// change that it shows as C cancels the key before it with naturals, wherever the change
// stands, and the header keeps room for them and the meter drawn after them.
TEST_F(PaneLayout, AChangeShownAsCKeepsRoomForTheNaturalsItDraws) {
  const int q = m_q, bar = 4 * q;
  ClearConductor();
  AddMeta(0, {0x59, 0xFF, 0});           // F major, shown up a tone as G major
  AddMeta(bar, {0x59, 0xFE, 0});         // B flat major from measure 2: shown as C
  AddMeta(3 * bar, {0x59, 3, 0});        // A major from measure 4: shown as B, five sharps
  AddMeta(5 * bar, {0x59, 0xFE, 0});     // B flat again from measure 6
  AddMeta(5 * bar, {0x58, 3, 2, 24, 8});  // with 3/4
  SetTransposition(m_midi, 2, 1);
  auto headers = [&](std::vector<POSITION> shown) {
    m_layout->SetShownTracks(shown);
    CDocAccess read(m_staff);
    m_layout->RebuildTables();
    std::map<int, int> at;
    for (const auto& s : m_layout->m_segments) at[s.start] = s.header;
    return at;
  };
  std::map<int, int> h = headers({m_midi});
  EXPECT_EQ(h[bar], 5 + 7 * 1) << "measure 2: one natural for G major's sharp";
  EXPECT_EQ(h[3 * bar], 5 + 7 * 5) << "measure 4: B major's five sharps";
  EXPECT_EQ(h[5 * bar], 5 + 7 * 5 + 18) << "measure 6: five naturals, then the meter";
  // Beside a staff that shows the stored keys the wider of the two counts.
  h = headers({m_midi, m_midi2});
  EXPECT_EQ(h[bar], 5 + 7 * 2) << "B flat major's two flats";
  EXPECT_EQ(h[3 * bar], 5 + 7 * 5);
  EXPECT_EQ(h[5 * bar], 5 + 7 * 5 + 18);
}

TEST_F(PaneLayout, TimesAndXAgreeAcrossMeterChangesAndHeaders) {
  const int q = m_q;
  // 4/4, then 3/4 from measure 3, then 4/4 again from measure 5.
  AddMeta(8 * q, {0x58, 3, 2, 24, 8});
  AddMeta(14 * q, {0x58, 4, 2, 24, 8});
  m_layout->SetShownTracks({m_midi});
  m_layout->RebuildTables();
  ASSERT_EQ(m_layout->m_segments.size(), 3u);
  const int h1 = m_layout->m_segments[1].header, h2 = m_layout->m_segments[2].header;
  EXPECT_GT(h1, 0) << "a time signature needs room";
  struct Case {
    const char* what;
    int time, x;
  };
  const Case cases[] = {
      {"the first beat", 0, 24},
      {"the second beat", q, 48},
      {"half a beat in", q / 2, 36},
      {"measure 2: four beats and the gap", 4 * q, 144},
      {"measure 3 after its header", 8 * q, 264 + h1},
      {"measure 4: three beats and the gap later", 11 * q, 360 + h1},
      {"measure 5 after the second header", 14 * q, 456 + h1 + h2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m_layout->TimeToX(c.time), c.x) << c.what;
    EXPECT_EQ(m_layout->XToTime(c.x), c.time) << c.what;
  }
  // The gaps and headers belong to no time: they give the start of the next beat.
  EXPECT_EQ(m_layout->XToTime(130), 4 * q) << "inside measure 1's gap";
  EXPECT_EQ(m_layout->XToTime(264 + h1 - 1), 8 * q) << "inside the header";
  EXPECT_EQ(m_layout->XToTime(10), 0);
  // Zooming keeps the time at the visible start.
  m_layout->m_scrollX = m_layout->CalcTimeOffset(4 * q);
  m_layout->SetZoom(m_q / 48);
  EXPECT_EQ(m_layout->XToTime(m_layout->m_scrollX + 24), 4 * q);
  EXPECT_EQ(m_layout->TimeToX(4 * q), 24 + 48 * 4 + 24);
}

TEST_F(PaneLayout, TheLeftEdgeStartsAtTheMeasureOfTheEarliestBlock) {
  const int q = m_q, bar = 4 * q;
  m_layout->SetShownTracks({m_midi});
  m_layout->RebuildTables();
  // Without a block the pane starts at the measure of the song position.
  EXPECT_EQ(m_layout->ComputeTimeRange(bar + q), -1);
  EXPECT_EQ(m_layout->m_leftTime, bar);
  AddBlock(m_midi, 5 * bar, 6 * bar);
  AddBlock(m_midi, 2 * bar + q, 3 * bar);
  m_layout->m_leftTime = 0;
  // The view stands at measure 5 before the left edge moves.
  m_layout->m_scrollX = m_layout->CalcTimeOffset(4 * bar);
  EXPECT_EQ(m_layout->ComputeTimeRange(0), 6 * bar) << "the latest block end";
  EXPECT_EQ(m_layout->m_leftTime, 2 * bar);
  EXPECT_EQ(m_layout->XToTime(m_layout->m_scrollX + 24), 4 * bar) << "the same time stays at the left edge";
  EXPECT_EQ(m_layout->TimeToX(2 * bar), 24);
  EXPECT_EQ(m_layout->TimeToX(3 * bar), 24 + 4 * 24 + 24);
  EXPECT_EQ(m_layout->XToTime(10), 2 * bar);
  struct Clamp {
    int time, out;
    BOOL clamped;
  };
  for (const Clamp& c : {Clamp{0, 2 * bar, TRUE}, Clamp{2 * bar - 1, 2 * bar, TRUE}, Clamp{2 * bar, 2 * bar, FALSE},
                         Clamp{3 * bar + q, 3 * bar + q, FALSE}}) {
    int t = c.time;
    EXPECT_EQ(m_layout->ClampToLeftTime(&t), c.clamped) << c.time;
    EXPECT_EQ(t, c.out) << c.time;
  }
  // Laid out from the scroll origin 0 (and from before it), the first measure is the left edge's.
  for (int scroll : {0, -200}) {
    m_layout->m_scrollX = scroll;
    m_layout->Rebuild(400);
    EXPECT_EQ(m_layout->m_firstMeasure, 3) << scroll;
  }
}

TEST_F(PaneLayout, EveryStaffCanBeScrolledToTheTopAndStaffTopsFollowTheHeights) {
  std::vector<POSITION> ten(10, m_midi);
  m_layout->SetShownTracks(ten);
  // Staffs of every kind, each with a track space of 10 and a stave space of 6 line spaces.
  const BYTE kinds[10] = {0, 0, 1, 2, 3, 4, 0, 1, 3, 4};
  std::vector<int> heights;
  for (size_t i = 0; i < ten.size(); ++i) {
    CStaffSetting& s = *m_layout->m_rows[i].setting;
    s.m_byte0 = kinds[i];
    s.m_byte1 = i % 2 ? 1 : 0;
    s.m_byte22 = 6;
    s.m_value23 = 6;
    s.m_value27 = 10;
    heights.push_back(CStaffLayout::StaffHeight(s));
  }
  const std::vector<int> expected = {14, 24, 14, 24, 25, 34, 14, 24, 25, 34};
  EXPECT_EQ(heights, expected);
  const int ls = m_layout->LineSpace();
  int spaces = 25;
  for (int n = 0; n < 10; ++n) {
    EXPECT_EQ(m_layout->StaffTop(n), spaces * ls) << n;
    spaces += heights[static_cast<size_t>(n)];
  }
  // At the end of the range the last staff stands at or above the top of the view.
  EXPECT_LE(m_layout->StaffTop(9), m_layout->VScrollRange() * ls);
  EXPECT_GT(m_layout->StaffTop(9) + 15 * ls, m_layout->VScrollRange() * ls - 47 * ls);
  m_layout->SetShownTracks({});
  EXPECT_EQ(m_layout->StaffTop(0), 0) << "no staff shown";
}

TEST_F(PaneLayout, TheGridStepFollowsTheGridIndexAndTheMeter) {
  struct Case {
    int grid, beat, exponent, ticks;
  };
  const Case cases[] = {
      {0, 480, 2, 1920},  {2, 480, 2, 480},  {3, 480, 2, 240}, {6, 480, 2, 30},  {9, 480, 2, 720},
      {16, 480, 2, 320},  {23, 480, 2, 480}, {30, 480, 2, 384}, {51, 480, 2, 480}, {3, 240, 3, 240},
      {2, 240, 3, 480},   {105, 480, 2, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CStaffLayout::GridTicks(c.grid, c.beat, c.exponent), c.ticks) << c.grid;
}

TEST_F(PaneLayout, ThePaintPutsStaffLinesMeasureLinesAndNotesAtTheirPlaces) {
  const int q = m_q;
  const POSITION block = AddBlock(m_midi, 0, 8 * q);
  AddNotesTo(m_midi, block, {{0, 67, q}, {q, 71, q}, {4 * q, 72, 2 * q}});
  m_layout->SetShownTracks({m_midi});
  m_layout->RebuildTables();
  const int width = 700, ls = m_layout->LineSpace();
  m_layout->m_scrollY = 10 * ls;
  m_layout->Rebuild(width);
  Canvas canvas(width, 400);
  const CRect all(0, 0, width, 400);
  m_layout->Paint(&canvas.dc, all, width);
  canvas.SaveShot("staff_pane.png");

  // Five lines from the staff's top, less the scroll, one line space apart.
  const int top = m_layout->StaffTop(0) - m_layout->m_scrollY;
  std::vector<int> lines;
  for (int i = 0; i < 5; ++i) lines.push_back(top + i * ls);
  EXPECT_EQ(canvas.InkRows(10, top - 3 * ls, top + 7 * ls), lines);
  // The measure lines in their colour: at x 0 and where each measure's gap starts.
  auto colour = [&](int x, int y) { return canvas.dc.GetPixel(x, y) & 0xFFFFFF; };
  EXPECT_EQ(colour(0, 5), kMeasureLineColour);
  for (int m : {1, 2}) {
    const int x = m_layout->TimeToX(4 * q * m) - 24 - m_layout->m_scrollX;
    EXPECT_EQ(colour(x, 5), kMeasureLineColour) << "after measure " << m;
    EXPECT_NE(colour(x + 3, 5), kMeasureLineColour);
  }
  // Each note's head where its time is, with ink.
  ASSERT_NE(m_layout->m_rows[0].line, nullptr);
  int heads = 0;
  for (auto& bar : m_layout->m_rows[0].line->m_bars) {
    if (!bar.built) continue;
    for (const CSymHead* h : bar.built->Work()) {
      const int w = m_layout->m_font.GetGlyphSize(h->m_glyph).cx;
      EXPECT_NEAR(h->m_rect.left, m_layout->TimeToX(h->m_absTime) - w / 2.0, 1.0) << h->m_noteNumber;
      EXPECT_EQ(h->m_rect.top, top - 15 * ls + h->m_y);
      EXPECT_GT(canvas.InkIn(h->m_rect), 0);
      ++heads;
    }
  }
  EXPECT_EQ(heads, 3);

  // The range and the caret line drawn twice leave the picture as it was.
  const std::vector<uint32_t> before = canvas.Pixels();
  m_layout->m_range = CRect(100, 300, 260, 420);
  m_layout->m_caretX = 200;
  m_layout->DrawSelectionRect(&canvas.dc, all);
  m_layout->DrawCaretLine(&canvas.dc, all);
  EXPECT_NE(canvas.Pixels(), before);
  m_layout->DrawSelectionRect(&canvas.dc, all);
  m_layout->DrawCaretLine(&canvas.dc, all);
  EXPECT_EQ(canvas.Pixels(), before);
}

// A percussion stave is one line by its line flags (bit 0 the upper, bit 4 the lower), whatever
// the clef word holds; the lower stave stands the stave space below the upper one's last line.
TEST_F(PaneLayout, PercussionStavesAreSingleLinesByTheirLineFlags) {
  m_layout->SetShownTracks({m_midi});
  ASSERT_EQ(m_layout->m_rows.size(), 1u);
  const int ls = m_layout->LineSpace(), width = 300;
  m_layout->m_scrollY = 10 * ls;
  CStaffSetting& s = *m_layout->m_rows[0].setting;
  s.m_byte0 = 2;
  s.m_byte1 = 1;
  s.m_value23 = 4;
  s.m_word5 = 0x110;  // as the score data gives a new track
  const int top = m_layout->StaffTop(0) - m_layout->m_scrollY;
  auto five = [&](int from) {
    std::vector<int> v;
    for (int i = 0; i < 5; ++i) v.push_back(from + i * ls);
    return v;
  };
  struct Case {
    WORD flags;
    std::vector<int> rows;
  };
  const std::vector<int> upperFive = five(top), lowerFive = five(top + 8 * ls);
  std::vector<int> bothFive = upperFive;
  bothFive.insert(bothFive.end(), lowerFive.begin(), lowerFive.end());
  std::vector<int> lowerLine = upperFive;
  lowerLine.push_back(top + 10 * ls);
  std::vector<int> upperLine = {top + 2 * ls};
  upperLine.insert(upperLine.end(), lowerFive.begin(), lowerFive.end());
  const Case cases[] = {{0, bothFive}, {0x10, lowerLine}, {0x01, upperLine}, {0x11, {top + 2 * ls, top + 10 * ls}}};
  for (const Case& c : cases) {
    s.m_word2 = c.flags;
    Canvas canvas(width, 500);
    m_layout->DrawStaffLines(&canvas.dc, top, s, width);
    EXPECT_EQ(canvas.InkRows(10, 0, 500), c.rows) << c.flags;
  }
}

// Every stave after the first starts the stave space below the last line of the one above, and
// the last line of a staff is where its height (less the track space) says.
TEST_F(PaneLayout, EachStaveStartsTheStaveSpaceBelowTheLastLineAbove) {
  m_layout->SetShownTracks({m_midi});
  ASSERT_EQ(m_layout->m_rows.size(), 1u);
  const int ls = m_layout->LineSpace(), width = 300;
  m_layout->m_scrollY = 10 * ls;
  CStaffSetting& s = *m_layout->m_rows[0].setting;
  struct Case {
    const char* what;
    BYTE kind, second, strings, space;
    std::vector<int> lines;  // line spaces below the staff's top
  };
  const Case cases[] = {
      {"one stave", 0, 0, 6, 2, {0, 1, 2, 3, 4}},
      {"a grand staff", 0, 1, 6, 2, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10}},
      {"a grand staff, stave space 5", 0, 1, 6, 5, {0, 1, 2, 3, 4, 9, 10, 11, 12, 13}},
      {"two staves by channel", 1, 1, 6, 3, {0, 1, 2, 3, 4, 7, 8, 9, 10, 11}},
      {"a tablature of six strings", 3, 0, 6, 2, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}},
      {"a tablature of four strings", 3, 0, 4, 4, {0, 1, 2, 3, 4, 8, 9, 10, 11}},
      {"three staves", 4, 0, 6, 2, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16}},
  };
  const int top = m_layout->StaffTop(0) - m_layout->m_scrollY;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.m_byte0 = c.kind;
    s.m_byte1 = c.second;
    s.m_byte22 = c.strings;
    s.m_value23 = c.space;
    std::vector<int> rows;
    for (int line : c.lines) rows.push_back(top + line * ls);
    Canvas canvas(width, 600);
    m_layout->DrawStaffLines(&canvas.dc, top, s, width);
    EXPECT_EQ(canvas.InkRows(10, 0, 600), rows);
    EXPECT_EQ(rows.back(), top + (CStaffLayout::StaffHeight(s) - static_cast<int>(s.m_value27 & 0xFF)) * ls);
  }
}

// On a grand staff the notes of the lower stave stand on its lines: G2 on the bottom line, D3 on
// the middle one, A3 on the top one, drawn where the stave's lines are painted.
TEST_F(PaneLayout, TheLowerStavesNotesStandOnItsLines) {
  const int q = m_q;
  const POSITION block = AddBlock(m_midi, 0, 8 * q);
  AddNotesTo(m_midi, block, {{0, 43, 4 * q}, {4 * q, 50, 4 * q}, {8 * q, 57, 4 * q}});
  m_layout->SetShownTracks({m_midi});
  CStaffSetting& s = *m_layout->m_rows[0].setting;
  s.m_byte0 = 0;
  s.m_byte1 = 1;
  s.m_byte8 = 60;
  s.m_word5 = 0x10;  // G clef above, F clef below
  s.m_value23 = 2;
  m_layout->RebuildTables();
  const int width = 900, ls = m_layout->LineSpace();
  m_layout->m_scrollY = 10 * ls;
  m_layout->Rebuild(width);
  Canvas canvas(width, 500);
  m_layout->Paint(&canvas.dc, CRect(0, 0, width, 500), width);
  canvas.SaveShot("staff_pane_grand.png");
  const int top = m_layout->StaffTop(0) - m_layout->m_scrollY;
  const std::vector<int> rows = canvas.InkRows(10, 0, 500);
  ASSERT_EQ(rows.size(), 10u);
  const int lowerTop = rows[5];
  EXPECT_EQ(lowerTop, top + 6 * ls) << "the stave space of two below the upper stave's last line";
  ASSERT_NE(m_layout->m_rows[0].line, nullptr);
  std::map<int, int> centres;
  for (auto& bar : m_layout->m_rows[0].line->m_bars)
    if (bar.built)
      for (const CSymHead* h : bar.built->Work()) centres[h->m_noteNumber] = (h->m_rect.top + h->m_rect.bottom) / 2;
  const std::map<int, int> expected = {{43, lowerTop + 4 * ls}, {50, lowerTop + 2 * ls}, {57, lowerTop}};
  ASSERT_EQ(centres.size(), expected.size());
  for (const auto& [note, row] : expected) EXPECT_NEAR(centres[note], row, 1) << note;
}

TEST_F(PaneLayout, WithNoStaffShownThePanePaintsAnEmptyStaff) {
  m_layout->SetShownTracks({});
  m_layout->RebuildTables();
  Canvas canvas(300, 400);
  m_layout->Paint(&canvas.dc, CRect(0, 0, 300, 400), 300);
  const int ls = m_layout->LineSpace();
  std::vector<int> lines;
  for (int i = 0; i < 5; ++i) lines.push_back(25 * ls + i * ls);
  EXPECT_EQ(canvas.InkRows(50, 0, 400), lines);
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

TEST_F(PaneLayout, AConductorChangeDrawsItsKeyAndTimeInItsHeaderExceptOnPercussion) {
  const int q = m_q;
  ClearConductor();
  AddMeta(4 * q, {0x59, 2, 0});              // D major from measure 2
  AddMeta(4 * q, {0x58, 3, 2, 24, 8});       // in 3/4
  m_layout->SetShownTracks({m_midi});
  m_layout->RebuildTables();
  ASSERT_GE(m_layout->m_segments.size(), 2u);
  const int header = m_layout->m_segments[1].header, ls = m_layout->LineSpace();
  ASSERT_GT(header, 0);
  const int width = 700;
  m_layout->Rebuild(width);
  const int top = m_layout->StaffTop(0);
  const int x = m_layout->TimeToX(4 * q) - 24 - header;
  const RECT area{x + 1, top - 3 * ls, x + header - 1, top + 6 * ls};
  // Ink of the header apart from the staff lines: count only pixels between the lines.
  auto headerInk = [&](Canvas& c) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      if (y >= top && y <= top + 4 * ls && (y - top) % ls == 0) continue;
      for (int px = area.left; px < area.right; ++px) n += c.Dark(px, y);
    }
    return n;
  };
  Canvas plain(width, 400);
  m_layout->Paint(&plain.dc, CRect(0, 0, width, 400), width);
  plain.SaveShot("staff_pane_header.png");
  EXPECT_GT(headerInk(plain), 20) << "two sharps and 3/4";
  // The measure before shows no header.
  const RECT before{m_layout->TimeToX(2 * q), top - 3 * ls, m_layout->TimeToX(3 * q) - 8, top + 6 * ls};
  int ink = 0;
  for (int y = before.top; y < before.bottom; ++y)
    if (!(y >= top && y <= top + 4 * ls && (y - top) % ls == 0))
      for (int px = before.left; px < before.right; ++px) ink += plain.Dark(px, y) && (plain.dc.GetPixel(px, y) & 0xFFFFFF) != kGridColour;
  EXPECT_EQ(ink, 0);
  // A percussion staff shows neither key nor time.
  m_layout->m_rows[0].setting->m_byte0 = 2;
  Canvas percussion(width, 400);
  m_layout->Paint(&percussion.dc, CRect(0, 0, width, 400), width);
  EXPECT_EQ(headerInk(percussion), 0);
}

}  // namespace
}  // namespace zep::staff::test
