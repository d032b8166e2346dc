// The stave header pane beside the staff pane on a real song: the key signature in force at the
// first measure in view (naturals where a key is cancelled, none at the song's start), every
// stave of a row with its clef, the meter's two fonts, the rows a click reaches and a click
// between two staves making the lower one current, the empty stave without tracks, and the
// header menu's measure.
#include <memory>
#include <string>
#include <vector>

#include "main/shell/tests/DialogScript.h"
#include "platform/afx/ui/App.h"
#include "plugins/staff/plugin/StaveHeaderWnd.h"
#include "plugins/staff/tests/StaffCanvas.h"
#include "plugins/staff/tests/StaffHostFixture.h"
#include "plugins/staff/window/StaffEditWnd.h"
#include "plugins/staff/window/dialogs/SignatureDlgs.h"

namespace zep::staff::test {
namespace {

class Header : public ConnectedStaffTest {
 protected:
  void SetUp() override {
    ConnectedStaffTest::SetUp();
    if (HasFatalFailure()) return;
    ClearConductor();
    m_bar = 4 * m_q;
    STAFFINFORECORD info{};
    ASSERT_TRUE(m_staff->GetStaffInfo(m_midi, &info));
    FreeStaffInfoNames(info);
    m_block = AddBlock(m_midi, 0, 8 * m_bar);
    m_pane = std::make_unique<CStaffEditWnd>(m_staff);
    ASSERT_TRUE(m_pane->CreateEx(0, nullptr, "staff pane", WS_POPUP, 0, 0, 1200, 500, nullptr, nullptr));
    m_pane->SetShownTracks({m_midi});
    m_pane->m_layout.m_curRow = 0;
    m_pane->m_layout.m_curBlock = m_block;
    m_header = std::make_unique<CStaveHeaderWnd>(m_pane.get());
    ASSERT_TRUE(m_header->CreateEx(0, nullptr, "header", WS_POPUP, 0, 0, 127, 500, nullptr, nullptr));
  }
  void TearDown() override {
    if (m_header && m_header->GetSafeHwnd()) m_header->DestroyWindow();
    m_header.reset();
    if (m_pane && m_pane->GetSafeHwnd()) m_pane->DestroyWindow();
    m_pane.reset();
    ConnectedStaffTest::TearDown();
  }
  void Relaid() {
    AfxPumpPending();
    CDocAccess read(m_staff);
    m_pane->m_layout.RebuildTables();
  }
  // The dark points of the header drawn into a canvas inside a box.
  int Ink(const CRect& box) {
    Canvas canvas(127, 500);
    m_header->Draw(&canvas.dc, CRect(0, 0, 127, 500));
    int n = 0;
    for (int x = box.left; x < box.right; ++x)
      for (int y = box.top; y < box.bottom; ++y) n += canvas.Dark(x, y);
    return n;
  }

  int m_bar = 1920;
  POSITION m_block = nullptr;
  std::unique_ptr<CStaffEditWnd> m_pane;
  std::unique_ptr<CStaveHeaderWnd> m_header;
};

// The key of the first measure in view: its accidentals, or the naturals that cancel the key of
// the measure before (never at the song's start), on every stave; none on a percussion staff.
TEST_F(Header, TheKeyInForceAtTheFirstMeasureInViewIsDrawnOrCancelled) {
  const int bar = m_bar;
  AddMeta(0, {0x59, 3, 0});        // A major, three sharps
  AddMeta(2 * bar, {0x59, 0, 0});  // C major from measure 3
  AddMeta(4 * bar, {0x59, 0xFE, 0});  // B flat major from measure 5
  Relaid();
  CStaffSetting* s = m_pane->GetRowSetting(0);
  ASSERT_NE(s, nullptr);
  const struct {
    const char* what;
    int time;
    int width;
  } cases[] = {
      {"three sharps at the start", 0, 21},
      {"still three sharps in measure 2", bar + 7, 21},
      {"measure 3 cancels them: three naturals", 2 * bar, 24},
      {"measure 4 has no key to cancel", 3 * bar + 5, 0},
      {"two flats", 4 * bar, 14},
  };
  const int top = m_pane->m_layout.StaffTop(0);
  for (const auto& c : cases) {
    Canvas canvas(127, 500);
    CDocAccess read(m_staff);
    EXPECT_EQ(m_pane->m_layout.DrawKeyAt(&canvas.dc, 30, top, c.time, *s), c.width) << c.what;
    int ink = 0;
    for (int x = 34; x < 34 + c.width; ++x)
      for (int y = top - 3 * m_pane->m_layout.LineSpace(); y < top + 6 * m_pane->m_layout.LineSpace(); ++y)
        ink += canvas.Dark(x, y);
    EXPECT_EQ(ink > 0, c.width > 0) << c.what;
  }
  // With no key at the start, the song's start shows nothing.
  ClearConductor();
  AddMeta(0, {0x59, 0, 0});
  Relaid();
  {
    Canvas canvas(127, 500);
    CDocAccess read(m_staff);
    EXPECT_EQ(m_pane->m_layout.DrawKeyAt(&canvas.dc, 30, top, 0, *s), 0);
    s->m_byte0 = 2;
    AddMeta(0, {0x59, 3, 0});
  }
  Relaid();
  Canvas canvas(127, 500);
  CDocAccess read(m_staff);
  EXPECT_EQ(m_pane->m_layout.DrawKeyAt(&canvas.dc, 30, top, 0, *s), 0) << "a percussion staff shows no key";
}

// The header's accidentals stand 7 pixels apart from x 34 at their places on the stave, from a
// base a few pixels above its top line; flats start 3 pixels further left and stand 3 higher,
// naturals start 3 further right.
TEST_F(Header, TheKeysAccidentalsStandAtTheirPlacesWithFlatsAndNaturalsMoved) {
  const int bar = m_bar;
  AddMeta(0, {0x59, 3, 0});           // A major, three sharps
  AddMeta(2 * bar, {0x59, 0, 0});     // C major: three naturals
  AddMeta(4 * bar, {0x59, 0xFE, 0});  // B flat major
  Relaid();
  CStaffSetting* s = m_pane->GetRowSetting(0);
  ASSERT_NE(s, nullptr);
  s->m_word5 = 0;  // treble
  CStaffLayout& layout = m_pane->m_layout;
  const int ls = layout.LineSpace(), top = layout.StaffTop(0);
  const int base = top + std::vector<int>{-8, -6, -5, -4}[static_cast<size_t>(layout.m_sizeIndex)];
  struct Case {
    const char* what;
    int time;
    char glyph;
    std::vector<double> places;  // in line spaces below the top line
    int dx, dy;
  };
  const Case cases[] = {
      {"sharps", 0, 65, {-0.5, 1.0, -1.0}, 0, 0},
      {"naturals", 2 * bar, 64, {-0.5, 1.0, -1.0}, 3, 0},
      {"flats", 4 * bar, 66, {1.5, 0.0}, -3, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas drawn(127, 500), alone(127, 500);
    {
      CDocAccess read(m_staff);
      ASSERT_GT(layout.DrawKeyAt(&drawn.dc, 30, top, c.time, *s), 0);
    }
    CFont* old = alone.dc.SelectObject(&layout.m_keyFont);
    alone.dc.SetBkMode(TRANSPARENT);
    for (size_t j = 0; j < c.places.size(); ++j)
      alone.dc.TextOut(34 + 7 * static_cast<int>(j) + c.dx, base + static_cast<int>(c.places[j] * ls) + c.dy, &c.glyph, 1);
    alone.dc.SelectObject(old);
    const CRect all(0, 0, 127, 500), expected = alone.InkBox(all);
    ASSERT_FALSE(expected.IsRectEmpty());
    EXPECT_EQ(drawn.InkBox(all), expected);
  }
}

// A grand staff shows both staves with their clefs; a click from the middle between them on makes
// the lower stave current, above it the upper, and on a staff split by channel notes then go in
// on that stave's channel; a tablature's click stays on the stave.
TEST_F(Header, EveryStaveIsDrawnAndAClickBetweenThemChoosesByTheMiddle) {
  CStaffSetting* s = m_pane->GetRowSetting(0);
  ASSERT_NE(s, nullptr);
  const int ls = m_pane->m_layout.LineSpace(), top = m_pane->m_layout.StaffTop(0) - m_pane->m_originY;
  // One stave: nothing drawn where a second would be.
  const std::vector<int> one = m_pane->GetRowStaveOffsets(0);
  ASSERT_EQ(one.size(), 1u);
  s->m_byte1 = 1;  // the second stave
  s->m_word5 = 0x10;  // treble over bass
  const std::vector<int> two = m_pane->GetRowStaveOffsets(0);
  ASSERT_EQ(two.size(), 2u);
  const int lower = top + two[1];
  EXPECT_GT(Ink(CRect(0, lower - 1, 126, lower + 4 * ls + 1)), 0) << "the lower stave's lines and clef";
  EXPECT_GT(Ink(CRect(4, lower - 2 * ls, 30, lower + 4 * ls)), 0) << "the lower stave's clef";

  const int middle = top + (4 * ls + two[1]) / 2;
  const struct {
    const char* what;
    int y, stave;
  } clicks[] = {
      {"on the upper stave", top + 2 * ls, 0},
      {"just above the middle", middle - 1, 0},
      {"at the middle", middle, 1},
      {"on the lower stave", lower + ls, 1},
  };
  for (const auto& c : clicks) {
    m_header->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, c.y));
    EXPECT_EQ(m_pane->GetCurrentStave(), c.stave) << c.what;
  }
  // On a staff split by channel, a note goes in on the channel of the stave clicked last.
  s->m_byte0 = 1;
  s->m_group1[0] = 2;
  s->m_group1[1] = 9;
  auto channels = [&] {
    std::vector<int> found;
    CDocAccess read(m_staff);
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      if (e.kind == MPEVENT_NOTE) found.push_back(static_cast<int>(e.channel));
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
    return found;
  };
  for (const auto& [y, channel] : {std::pair<int, int>{lower + ls, 9}, {top + ls, 2}}) {
    m_header->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, y));
    CDocAccess read(m_staff);
    EXPECT_EQ(m_pane->m_layout.InsertNote(channel == 9 ? 0 : m_q, 60, m_q, 100), 0u);
  }
  EXPECT_EQ(channels(), (std::vector<int>{9, 2})) << "lower stave, then upper";
  // A tablature's second stave is the first's strings: the stave stays 0.
  s->m_byte0 = 3;
  s->m_byte22 = 6;
  m_header->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, top + m_pane->GetRowStaveOffsets(0)[1] + ls));
  EXPECT_EQ(m_pane->GetCurrentStave(), 0);
}

// A zoom keeps the scroll offset on its line (whole lines of the old spacing in the new one);
// the offset drawn and hit is the staff pane's own vertical scroll position.
TEST_F(Header, AZoomKeepsTheOffsetsLineAndTheOffsetFollowsTheStaffPane) {
  CStaveHeaderWnd fresh(nullptr);
  EXPECT_EQ(fresh.m_zoomIndex, 2);
  EXPECT_EQ(fresh.m_originY, 128) << "16 lines of 8 pixels";
  const struct {
    int index, offset, zoom, offsetAfter, indexAfter;
  } zooms[] = {
      {2, 100, 2, 120, 1},  // 100 / 8 x 10
      {1, 120, 4, 72, 3},   // 120 / 10 x 6
      {3, 100, 1, 192, 0},  // 100 / 6 x 12
      {0, 100, 1, 96, 0},   // the same zoom drops the part line
      {2, 100, 0, 144, 0},  // below 1: zoom 1
      {2, 100, 9, 72, 3},   // above 4: zoom 4
  };
  for (const auto& z : zooms) {
    fresh.m_zoomIndex = static_cast<BYTE>(z.index);
    fresh.m_originY = z.offset;
    fresh.SetZoom(z.zoom);
    EXPECT_EQ(fresh.m_originY, z.offsetAfter) << z.index << " " << z.offset << " to " << z.zoom;
    EXPECT_EQ(fresh.m_zoomIndex, z.indexAfter) << z.index << " " << z.offset << " to " << z.zoom;
  }
  fresh.m_zoomIndex = 3;
  fresh.m_originY = 100;
  ASSERT_TRUE(fresh.CreateTextFont());
  EXPECT_EQ(fresh.m_originY, 96) << "16 lines of 6 pixels";
  ASSERT_NE(fresh.m_textFont, nullptr);
  LOGFONT lf{};
  fresh.m_textFont->GetLogFont(&lf);
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_EQ(lf.lfCharSet, 128);
  EXPECT_STREQ(lf.lfFaceName, "Times New Roman");

  // The pane scrolled by two staff rows' worth: the header's rows move with it, drawn and hit.
  const int ls = m_pane->m_layout.LineSpace(), top = m_pane->m_layout.StaffTop(0);
  ASSERT_EQ(m_header->RowAt(top + ls), 0);
  const int shift = 3 * ls;
  m_pane->SetScrollOrigin(0, shift);
  ASSERT_EQ(m_pane->m_originY, shift);
  EXPECT_EQ(m_header->RowAt(top - shift + ls), 0);
  EXPECT_EQ(m_header->m_originY, shift);
  m_header->m_originY = 0;
  EXPECT_GT(Ink(CRect(0, top - shift - 1, 126, top - shift + 1)), 0) << "the top line where the pane has it";
  EXPECT_EQ(m_header->m_originY, shift);
  // A white pane with a blue edge toward the staff pane.
  Canvas canvas(127, 500);
  m_header->Draw(&canvas.dc, CRect(0, 0, 127, 500));
  for (int y : {2, 250, 497}) {
    EXPECT_EQ(canvas.dc.GetPixel(126, y) & 0xFFFFFF, RGB(0, 0, 255)) << y;
    EXPECT_EQ(canvas.dc.GetPixel(125, y) & 0xFFFFFF, RGB(255, 255, 255)) << y;
  }
}

// The meter at the first measure in view, between the key and the pane's edge: a numerator of
// three digits in the smaller font and lower on the stave than one of two digits, over the same
// denominator; none on a percussion staff.
TEST_F(Header, AThreeDigitNumeratorTakesTheSmallerFontAndPercussionShowsNoMeter) {
  const int s = m_pane->m_layout.LineSpace(), top = m_pane->m_layout.StaffTop(0) - m_pane->m_originY;
  // The first and last rows inked right of the clef, off the stave lines; -1 without ink.
  auto digitRows = [&](std::initializer_list<BYTE> meter) {
    ClearConductor();
    AddMeta(0, meter);
    Relaid();
    Canvas canvas(127, 500);
    m_header->Draw(&canvas.dc, CRect(0, 0, 127, 500));
    std::pair<int, int> rows{-1, -1};
    for (int y = top - 2 * s; y < top + 6 * s; ++y) {
      if (canvas.Dark(38, y)) continue;  // a stave line
      for (int x = 40; x < 125; ++x)
        if (canvas.Dark(x, y)) {
          if (rows.first < 0) rows.first = y;
          rows.second = y;
          break;
        }
    }
    return rows;
  };
  const auto two = digitRows({0x58, 12, 3, 24, 8});
  const auto three = digitRows({0x58, 128, 2, 24, 8});
  ASSERT_GE(two.first, top) << "12/8 drawn on the stave";
  // Three pixels lower on their baselines, and the smaller digits' tops lower again.
  EXPECT_GE(three.first, two.first + 5) << "128 smaller and lower than 12";
  EXPECT_NEAR(three.second, two.second, 1) << "the denominators alike on the bottom line";
  m_pane->GetRowSetting(0)->m_byte0 = 2;
  EXPECT_EQ(digitRows({0x58, 12, 3, 24, 8}).first, -1) << "a percussion staff";
}

// A row answers a click from its name, four spaces above its top line, down to the bottom line
// of its last stave (a tablature's last string); below that, before the next row's name, no row
// answers, and a click on a row's name makes that row current, not the one above it.
TEST_F(Header, ARowIsHitFromItsNameToItsLastStavesBottomLine) {
  m_pane->SetShownTracks({m_midi, m_midi2});
  CStaffSetting* second = m_pane->GetRowSetting(1);
  ASSERT_NE(second, nullptr);
  second->m_byte1 = 1;  // a grand staff
  second->m_word5 = 0x10;
  const int s = m_pane->m_layout.LineSpace();
  m_pane->SetScrollOrigin(0, 2 * s);
  const int top0 = m_pane->m_layout.StaffTop(0) - 2 * s, top1 = m_pane->m_layout.StaffTop(1) - 2 * s;
  const int lowerBottom = top1 + m_pane->GetRowStaveOffsets(1)[1] + 4 * s;
  const struct {
    const char* what;
    int y, row;
  } clicks[] = {
      {"above the first row's name", top0 - 4 * s - 1, -1},
      {"the first row's name", top0 - 4 * s, 0},
      {"its bottom line", top0 + 4 * s, 0},
      {"below its bottom line", top0 + 4 * s + 1, -1},
      {"above the second row's name", top1 - 4 * s - 1, -1},
      {"the second row's name", top1 - 4 * s, 1},
      {"between its staves", top1 + 5 * s, 1},
      {"its lower stave's bottom line", lowerBottom, 1},
      {"below it", lowerBottom + 1, -1},
  };
  for (const auto& c : clicks) {
    EXPECT_EQ(m_header->RowAt(c.y), c.row) << c.what;
    const int other = c.row == 0 ? 1 : 0;
    m_pane->SetCurrentRow(other, FALSE);
    m_header->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, c.y));
    EXPECT_EQ(m_pane->GetCurrentRow(), c.row < 0 ? other : c.row) << c.what;
  }
  // A tablature of six strings reaches down to its sixth.
  second->m_byte0 = 3;
  second->m_byte1 = 0;
  second->m_byte22 = 6;
  const int lastString = top1 + m_pane->GetRowStaveOffsets(1)[1] + 5 * s;
  EXPECT_EQ(m_header->RowAt(lastString), 1);
  EXPECT_EQ(m_header->RowAt(lastString + 1), -1);
}

// Each clef's glyph stands at the header's left edge with its cell top where the header puts it
// from the stave's top line y: the treble clef at y - 11, the bass and alto clefs at y, the tenor a
// line higher; the bass clef's ink lies on its stave, none of it in the gap above.
TEST_F(Header, EachClefsGlyphHangsFromItsPlaceOnTheStave) {
  CStaffSetting* setting = m_pane->GetRowSetting(0);
  ASSERT_NE(setting, nullptr);
  const int ls = m_pane->m_layout.LineSpace(), top = m_pane->m_layout.StaffTop(0) - m_pane->m_originY;
  const int u = CStaveHeaderWnd::ZoomLineSpacing(m_header->m_zoomIndex);
  // The ink of the clef columns off the stave lines, as a box.
  auto clefInk = [&](Canvas& c) {
    CRect box(1000, 1000, -1, -1);
    for (int x = 0; x < 30; ++x)
      for (int y = top - 5 * ls / 2; y < top + 8 * ls; ++y)
        if (c.Dark(x, y) && !c.Dark(100, y)) box = CRect(std::min<int>(box.left, x), std::min<int>(box.top, y),
                                                         std::max<int>(box.right, x + 1), std::max<int>(box.bottom, y + 1));
    return box;
  };
  const struct {
    const char* what;
    WORD clef;
    char glyph;
    int cellTop;
  } kClefs[] = {{"treble", 0, 38, top - 11}, {"bass", 1, 39, top}, {"alto", 2, 34, top}, {"tenor", 3, 34, top - u}};
  for (const auto& c : kClefs) {
    SCOPED_TRACE(c.what);
    setting->m_word5 = c.clef;
    Canvas drawn(127, 500);
    m_header->Draw(&drawn.dc, CRect(0, 0, 127, 500));
    // The glyph alone, its cell top at its place, over the header's stave lines.
    Canvas alone(127, 500);
    for (int line = 0; line < 5; ++line) alone.dc.FillSolidRect(0, top + line * ls, 127, 1, RGB(0, 0, 0));
    CFont* old = alone.dc.SelectObject(m_header->MusicFont());
    alone.dc.SetBkMode(TRANSPARENT);
    alone.dc.SetTextAlign(TA_TOP | TA_LEFT);
    alone.dc.TextOut(0, c.cellTop, &c.glyph, 1);
    alone.dc.SelectObject(old);
    const CRect expected = clefInk(alone);
    ASSERT_GT(expected.Height(), 2 * ls);
    EXPECT_EQ(clefInk(drawn), expected);
    if (c.clef == 1) {
      EXPECT_GE(expected.top, top - ls / 2) << "nothing in the gap above the stave";
      EXPECT_LE(expected.bottom, top + 4 * ls + 1);
    }
  }
}

// The current row shows its current stave's clef in the selection colour; a tablature row,
// whose current stave is always its first, shows its tablature clef so instead.
TEST_F(Header, TheCurrentStavesClefIsColouredAndATablatureRowColoursItsTablatureClef) {
  CStaffSetting* setting = m_pane->GetRowSetting(0);
  ASSERT_NE(setting, nullptr);
  const int ls = m_pane->m_layout.LineSpace(), top = m_pane->m_layout.StaffTop(0) - m_pane->m_originY;
  const COLORREF orange = RGB(255, 106, 0);
  struct Case {
    const char* what;
    BYTE kind, second, tabLines;
    int stave;                  // the current stave
    std::vector<bool> coloured;  // per stave of the row
  };
  const Case cases[] = {
      {"two staves, the upper current", 0, 1, 0, 0, {true, false}},
      {"two staves, the lower current", 0, 1, 0, 1, {false, true}},
      {"a staff and its tablature", 3, 0, 6, 0, {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setting->m_byte0 = c.kind;
    setting->m_byte1 = c.second;
    setting->m_byte22 = c.tabLines;
    setting->m_word5 = 0;
    m_pane->SetCurrentStave(c.stave);
    const std::vector<int> staves = m_pane->GetRowStaveOffsets(0);
    ASSERT_EQ(staves.size(), c.coloured.size());
    Canvas canvas(127, 500);
    m_header->Draw(&canvas.dc, CRect(0, 0, 127, 500));
    for (size_t i = 0; i < staves.size(); ++i) {
      // The clef's columns from the gap above its stave to its bottom line.
      const int y = top + staves[i];
      const CRect clef(0, y - 2 * ls, 30, y + 4 * ls);
      EXPECT_EQ(!canvas.ColourBox(orange, clef).IsRectEmpty(), c.coloured[i]) << "stave " << i;
    }
  }
}

// With no track shown the header draws an empty treble stave where the staff pane draws its
// own, at every zoom and scrolled with the pane.
TEST_F(Header, WithNoTrackShownAnEmptyTrebleStaveStandsWhereThePaneHasItsOwn) {
  m_pane->SetShownTracks({});
  ASSERT_EQ(m_pane->GetRowCount(), 0);
  const struct {
    int zoom, scroll;
  } views[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {2, 40}};
  for (const auto& v : views) {
    SCOPED_TRACE(::testing::Message() << "zoom " << v.zoom << ", scrolled " << v.scroll);
    m_pane->SetVerticalZoom(v.zoom);
    m_header->SetZoom(v.zoom);
    m_pane->SetScrollOrigin(0, v.scroll);
    const int s = m_pane->m_layout.LineSpace(), y = 25 * s - v.scroll;
    EXPECT_EQ(s, CStaveHeaderWnd::ZoomLineSpacing(v.zoom - 1));
    Canvas pane(1200, 500);
    m_pane->m_layout.m_scrollY = v.scroll;
    m_pane->m_layout.Paint(&pane.dc, CRect(0, 0, 1200, 500), 1200);
    Canvas header(127, 500);
    m_header->Draw(&header.dc, CRect(0, 0, 127, 500));
    for (int line = 0; line < 5; ++line) {
      EXPECT_TRUE(pane.Dark(600, y + line * s)) << "the pane's line " << line;
      EXPECT_TRUE(header.Dark(100, y + line * s)) << "the header's line " << line;
      EXPECT_FALSE(header.Dark(100, y + line * s + s / 2)) << "between lines " << line;
    }
    int clef = 0;
    for (int x = 2; x < 30; ++x)
      for (int row = y - 2 * s; row < y + 6 * s; ++row)
        if (header.Dark(x, row) && !header.Dark(100, row)) ++clef;
    EXPECT_GT(clef, 0) << "the treble clef";
  }
}

// The header menu's signature dialog opens on the measure whose key and time the header shows,
// the first in view, not at the song position; the next from elsewhere takes the song position.
TEST_F(Header, TheHeaderMenusSignatureDialogOpensOnTheFirstMeasureInView) {
  auto layout = [&] {
    AfxPumpPending();
    CDocAccess read(m_staff);
    m_pane->m_layout.RebuildTables();
    m_pane->m_layout.Rebuild(1200);
  };
  layout();
  const int x = m_pane->m_layout.TimeToX(2 * m_bar) + 2;
  m_pane->SetScrollOrigin(x, 0);
  m_pane->m_layout.m_scrollX = x;
  layout();
  ASSERT_EQ(m_pane->CommandMeasure(), 1) << "the song position";
  CPoint at(60, m_pane->m_layout.StaffTop(0) + m_pane->m_layout.LineSpace());
  m_header->ClientToScreen(&at);
  m_header->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_header->GetSafeHwnd()), MAKELPARAM(at.x, at.y));
  EXPECT_EQ(m_pane->m_contextPoint.x, 0);
  EXPECT_EQ(m_pane->m_contextHead.x, -1) << "no note to pick";
  EXPECT_EQ(m_pane->CommandMeasure(), 3);
  shell::test::DialogScript<CDialog> dialogs;
  std::vector<int> shown;
  dialogs.script = [&](CDialog& d) {
    if (auto* key = dynamic_cast<CKeyTimeSigDlg*>(&d)) shown.push_back(key->m_measure);
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  };
  AfxAddModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs);
  m_pane->OpenKeyTimeDialog();
  m_pane->OpenKeyTimeDialog();
  AfxRemoveModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs);
  EXPECT_EQ(shown, (std::vector<int>{3, 1})) << "from the header, then from the menu bar";
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// On a staff split by channel whose track leaves the channels to its staves (a track channel
// above 15), a note pressed with the arrow or entered with the pen shows its stave's channel in
// the control section and makes that stave current; a track with a channel of its own shows none.
TEST_F(Header, ANotePressedOrPennedShowsItsStavesChannelWhenTheTrackLeavesChannelsToTheStaves) {
  CStaffSetting* s = m_pane->GetRowSetting(0);
  ASSERT_NE(s, nullptr);
  s->m_byte0 = 1;  // two staves split by channel
  s->m_byte1 = 1;
  s->m_word5 = 0x10;  // treble over bass
  s->m_group1[0] = 2;
  s->m_group1[1] = 9;
  {
    CDocAccess read(m_staff);
    m_pane->m_layout.m_curStave = 0;
    ASSERT_EQ(m_pane->m_layout.InsertNote(0, 72, m_q, 100, nullptr, 2), 0u);
    ASSERT_EQ(m_pane->m_layout.InsertNote(2 * m_q, 48, m_q, 100, nullptr, 9), 0u);
  }
  auto setTrackChannel = [&](DWORD channel) {
    TrackData d;
    m_doc->GetTrackData(m_midi, &d);
    d.channel = channel;
    m_doc->SetTrackData(m_midi, &d, FALSE);
  };
  auto layout = [&] {
    AfxPumpPending();
    CDocAccess read(m_staff);
    m_pane->m_layout.RebuildTables();
    m_pane->m_layout.Rebuild(1200);
    Canvas canvas(1200, 500);
    m_pane->m_layout.Paint(&canvas.dc, CRect(0, 0, 1200, 500), 1200);
  };
  auto headOn = [&](int stave) {
    for (auto& bar : m_pane->m_layout.m_rows[0].line->m_bars)
      if (bar.built)
        for (const CSymHead* h : bar.built->Work())
          if (h->m_stave == stave) return h->m_rect.CenterPoint();
    ADD_FAILURE() << "no head on stave " << stave;
    return CPoint();
  };
  auto press = [&](CPoint at) {
    m_pane->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    m_pane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    AfxPumpPending();
  };
  const struct {
    const char* what;
    DWORD trackChannel;
    int stave;
    int shown;
  } presses[] = {
      {"the lower stave's note", 16, 1, 9},
      {"the upper stave's note", 16, 0, 2},
      {"a track with a channel of its own", 3, 1, -1},
  };
  m_pane->SelectTool(0);
  for (const auto& c : presses) {
    SCOPED_TRACE(c.what);
    setTrackChannel(c.trackChannel);
    layout();
    m_pane->m_sectionChannel = -1;
    m_pane->m_layout.m_curStave = 1 - c.stave;
    press(headOn(c.stave));
    EXPECT_EQ(m_pane->m_sectionChannel, c.shown);
    EXPECT_EQ(m_pane->m_layout.m_curStave, c.stave) << "the pressed note's stave is current";
  }
  // The pen on the lower stave: the note goes in on its channel, which the section shows.
  setTrackChannel(16);
  layout();
  m_pane->SelectTool(1);
  m_pane->m_layout.m_curStave = 1;
  m_pane->m_sectionChannel = -1;
  const int x = m_pane->m_layout.TimeToX(2 * 4 * m_q) - m_pane->m_layout.m_scrollX + 2;
  const int y = m_pane->m_layout.StaffTop(0) - m_pane->m_originY + m_pane->GetRowStaveOffsets(0)[1] +
                2 * m_pane->m_layout.LineSpace();
  press(CPoint(x, y));
  EXPECT_EQ(m_pane->m_sectionChannel, 9);
  std::vector<int> channels;
  {
    CDocAccess read(m_staff);
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      if (e.kind == MPEVENT_NOTE) channels.push_back(static_cast<int>(e.channel));
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
  }
  EXPECT_EQ(channels, (std::vector<int>{2, 9, 9})) << "the penned note on the lower stave's channel";
}

}  // namespace
}  // namespace zep::staff::test
