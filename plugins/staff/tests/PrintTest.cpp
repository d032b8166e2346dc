// Printing the score on a real song with the real score data: the printed metrics and the
// pagination, the last measure, the measure records' header flags, the system's x layout, the
// song's texts (information text, title, chords, lyrics, tempo) and writing the song
// information back; then a printed PDF read back with poppler's tools and qpdf.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/doc/PlugSysDoc.h"
#include "main/shell/tests/DialogScript.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/WindowImage.h"
#include "plugins/staff/dialogs/SongInfoDlg.h"
#include "plugins/staff/dialogs/StaffPrintSetupDlg.h"
#include "plugins/staff/dialogs/TabSettingDlg.h"
#include "plugins/staff/plugin/StaffMessages.h"
#include "plugins/staff/plugin/StaffView.h"
#include "plugins/staff/print/StaffPrintPreview.h"
#include "plugins/staff/print/StaffPrintWnd.h"
#include "plugins/staff/tests/PrintRaster.h"
#include "plugins/staff/tests/StaffHostFixture.h"
#include "plugins/staff/window/StaffEditWnd.h"
#include "testing/ToolCheck.h"

namespace zep::staff::test {
namespace {

class Printing : public ConnectedStaffTest {
 protected:
  void SetUp() override {
    ConnectedStaffTest::SetUp();
    if (HasFatalFailure()) return;
    m_bar = 4 * m_q;
    m_pane = std::make_unique<CStaffEditWnd>(m_staff);
    m_block = AddBlock(m_midi, 0, 40 * m_bar);
    m_block2 = AddBlock(m_midi2, 0, 8 * m_bar);
    m_pane->SetShownTracks({m_midi, m_midi2});
    // Four line spaces between tracks, so that a system's height is known: 4 + 4 spaces.
    for (int i = 0; i < 2; ++i) m_pane->GetRowSetting(i)->m_value27 = 4;
    NewPrint();
  }
  void TearDown() override {
    m_print.reset();
    m_pane.reset();
    ConnectedStaffTest::TearDown();
  }
  void NewPrint() {
    m_print = std::make_unique<CStaffPrintWnd>(m_staff);
    m_print->SetUpForPrint(m_pane.get());
  }
  // Page 1 as the print preview paints it, into a one-bit page at a resolution.
  bool PreviewPage1(CBitmap* page, int dpi) {
    CDC dc;
    if (!dc.CreatePreviewDC(page, 2100, 2970, dpi)) return false;
    CPrintInfo info;
    info.m_bPreview = TRUE;
    m_print->BeginPrinting(&dc, &info);
    if (dc.StartDoc("Preview") <= 0 || dc.StartPage() <= 0) return false;
    const int saved = dc.SaveDC();
    dc.SetMapMode(MM_LOMETRIC);
    info.m_nCurPage = 1;
    info.m_rectDraw.SetRect(0, 0, 2100, -2970);
    m_print->PrintPage(&dc, &info);
    dc.RestoreDC(saved);
    dc.EndPage();
    dc.EndDoc();
    return true;
  }
  BOOL Paginate(BOOL small = FALSE, BOOL markers = FALSE, BOOL chords = FALSE, BOOL numbers = FALSE) {
    return m_print->Paginate(m_print->m_printTrack, small, markers, chords, numbers, FALSE);
  }
  POSITION AddTrackMeta(POSITION track, POSITION block, int time, const std::string& bytes) {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = MPEVENT_META;
    d.time = time;
    d.size = static_cast<DWORD>(bytes.size());
    d.data = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    EXPECT_TRUE(m_doc->BeginUndo("meta"));
    const POSITION e = m_doc->InsertEvent(track, block, &d, FALSE, 0);
    m_doc->EndUndo(TRUE);
    return e;
  }
  // The first track's notes of some keys selected, as the pane selects them.
  void SelectKeys(std::initializer_list<int> keys) {
    CDocEdit edit(m_staff, "");
    m_staff->ClearEventSelection();
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      if (e.kind == MPEVENT_NOTE && std::find(keys.begin(), keys.end(), e.bytes[0]) != keys.end()) {
        POSITION marked = event;
        m_staff->MarkEvent(m_midi, m_block, &marked);
      }
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
  }
  // The first track's notes of some keys made a slur, as the pen's grouping makes it; a triplet of
  // eighths of a key from a time, as the pen enters one.
  void Slur(std::initializer_list<int> keys) {
    SelectKeys(keys);
    CStaffLayout& l = m_pane->m_layout;
    l.m_curRow = 0;
    l.m_curBlock = m_block;
    EXPECT_EQ(l.GroupSelection(0, 1), 0u);
  }
  void Triplet(int time, int key) {
    CStaffLayout& l = m_pane->m_layout;
    l.m_curRow = 0;
    l.m_curBlock = m_block;
    EXPECT_EQ(l.InsertTuplet(key, -1, time, 1, m_q / 3, 2 * 256 + 3, 100), 0u);
  }
  // Page 1 printed with a number of measures a system, every page's staves from the same column.
  PageRaster PrintPage1(int measuresPerLine, const char* name) {
    NewPrint();
    m_print->m_nMeasuresPerLine = measuresPerLine;
    m_print->m_bTrackNames = FALSE;
    const std::string base = ::testing::TempDir() + "/zep-staff" + name + "-" + std::to_string(getpid());
    const std::string pdf = base + ".pdf";
    EXPECT_TRUE(PrintToPdf(m_print.get(), pdf));
    PageRaster page = RasterisePage(pdf, base, 1, true);
    std::remove(pdf.c_str());
    return page;
  }
  // The box of the dark pixels of `after` that `before` lacks, within the columns [from, to) and
  // the rows [top, bottom).
  static CRect AddedInk(const PageRaster& before, const PageRaster& after, int from, int to, int top = 0,
                        int bottom = INT_MAX) {
    CRect box(0, 0, 0, 0);
    for (int y = std::max(0, top); y < std::min({before.h, after.h, bottom}); ++y)
      for (int x = std::max(0, from); x < std::min({to, before.w, after.w}); ++x) {
        if (!after.Dark(x, y) || before.Dark(x, y)) continue;
        const CRect px(x, y, x + 1, y + 1);
        box = box.IsRectEmpty() ? px : CRect(std::min(box.left, px.left), std::min(box.top, px.top),
                                             std::max(box.right, px.right), std::max(box.bottom, px.bottom));
      }
    return box;
  }
  // The raster row of the first system's top staff line.
  int StaffTopRow() const { return -(m_print->m_nSystemGap + m_print->m_nTextRows - 200); }
  // The conductor's meta events of a type, as strings.
  std::vector<std::string> ConductorTexts(BYTE type) {
    std::vector<std::string> out;
    for (POSITION p = m_doc->GetFirstEventPosition(m_conductor, m_conductorBlock); p;) {
      SongEventData d;
      if (!m_doc->GetNextEvent(m_conductor, m_conductorBlock, &p, &d, FALSE)) break;
      if (d.kind == MPEVENT_META && d.data && d.size > 0 && d.data[0] == type)
        out.emplace_back(reinterpret_cast<const char*>(d.data) + 1, d.size - 1);
    }
    return out;
  }

  std::unique_ptr<CStaffEditWnd> m_pane;
  std::unique_ptr<CStaffPrintWnd> m_print;
  POSITION m_block = nullptr, m_block2 = nullptr;
  int m_bar = 1920;
};

TEST_F(Printing, SizeAndRowsGiveTheMetricsAndTooManyLinesKeepsThem) {
  struct Case {
    BOOL small, markers, chords, numbers;
    int line, tab, rows, pageNumbers;
  };
  const Case cases[] = {
      {FALSE, FALSE, FALSE, FALSE, -14, -17, 0, 0},
      {TRUE, FALSE, FALSE, FALSE, -10, -12, 0, 0},
      {FALSE, TRUE, FALSE, TRUE, -14, -17, -50, -100},
      {TRUE, TRUE, TRUE, FALSE, -10, -12, -100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.small * 8 + c.markers * 4 + c.chords * 2 + c.numbers);
    ASSERT_TRUE(Paginate(c.small, c.markers, c.chords, c.numbers));
    EXPECT_EQ(m_print->m_nLineSpace, c.line);
    EXPECT_EQ(m_print->m_nTabSpace, c.tab);
    EXPECT_EQ(m_print->m_nTwoSpaces, 2 * c.line);
    EXPECT_EQ(m_print->m_nSystemGap, 8 * c.line);
    EXPECT_EQ(m_print->m_nTextRows, c.rows);
    EXPECT_EQ(m_print->m_nPageNumberSpace, c.pageNumbers);
    // Two tracks of 4 + 4 spaces each, the gaps and the rows: as many systems as the page holds.
    const int unit = 16 * c.line + 2 * c.line + 8 * c.line + c.rows;
    EXPECT_EQ(m_print->m_nLinesPerPage, (-2970 - c.pageNumbers + 200) / unit);
  }
  // A page too short for one system: refused, the last good values stay.
  ASSERT_TRUE(Paginate(TRUE));
  const int lines = m_print->m_nLinesPerPage, space = m_print->m_nLineSpace;
  m_print->m_rcPage.SetRect(0, 0, 2100, -100);
  EXPECT_FALSE(Paginate(FALSE, TRUE, TRUE, TRUE));
  EXPECT_EQ(m_print->m_nLinesPerPage, lines);
  EXPECT_EQ(m_print->m_nLineSpace, space);
}

// A printed head is a line space high: 1.4 mm on the normal page and 1.0 mm on the small one
// (music fonts of 5.6 and 4.0 mm, a staff high), measured within a pixel in pdftoppm's raster of
// the printed PDF at 254 dpi, a pixel 0.1 mm: the dark run through the bottom line in the columns
// of the four filled heads standing on it.
TEST_F(Printing, APrintedHeadIsOneLineSpaceHigh) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("pdftoppm"), "poppler-utils");
  AddNotesTo(m_midi, m_block, {{0, 64, m_q}, {m_q, 64, m_q}, {2 * m_q, 64, m_q}, {3 * m_q, 64, m_q}});
  const struct {
    BOOL small;
    int space;  // 0.1 mm
  } cases[] = {{FALSE, 14}, {TRUE, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.small ? "small" : "normal");
    NewPrint();
    m_print->m_bSmallSize = c.small;
    m_print->m_nMeasuresPerLine = 4;
    m_print->m_bTrackNames = FALSE;
    const std::string base = ::testing::TempDir() + "/zep-staffhead-" + std::to_string(getpid());
    const std::string pdf = base + ".pdf";
    ASSERT_TRUE(PrintToPdf(m_print.get(), pdf));
    const PageRaster page = RasterisePage(pdf, base, 1, true);
    std::remove(pdf.c_str());
    ASSERT_EQ(page.w, 2100) << "0.1 mm a pixel";
    const int line = StaffTopRow() + 4 * c.space;
    // Each column's dark run through the bottom line; a head's is more than the line's few
    // pixels and less than a stem's or a bar line's.
    struct Run {
      int width = 0, tallest = 0;
    };
    std::vector<Run> runs;  // the columns side by side that look like a head's
    bool inHead = false;
    for (int x = 0; x < page.w; ++x) {
      int y = line - 1;
      while (y <= line + 1 && !page.Dark(x, y)) ++y;
      int run = 0;
      if (y <= line + 1) {
        int top = y, bottom = y;
        while (top > 0 && page.Dark(x, top - 1)) --top;
        while (bottom + 1 < page.h && page.Dark(x, bottom + 1)) ++bottom;
        run = bottom - top + 1;
      }
      const bool head = run > 4 && run <= 2 * c.space;
      if (head && !inHead) runs.emplace_back();
      if (head) {
        ++runs.back().width;
        runs.back().tallest = std::max(runs.back().tallest, run);
      }
      inHead = head;
    }
    // A head is wider than a line space; a stroke of the clef is not.
    std::vector<int> heads;
    for (const Run& r : runs)
      if (r.width > c.space) heads.push_back(r.tallest);
    ASSERT_EQ(heads.size(), 4u) << "the four heads on the bottom line";
    for (int h : heads) EXPECT_NEAR(h, c.space, 1) << "a head " << h << " pixels high";
  }
}

TEST_F(Printing, PagesCountThePrintedMeasuresFromTheStartMeasure) {
  // 4 spaces of track, 4 of staff: one track's system takes 8 spaces; a page of 1300 holds 4.
  m_print->m_printTrack = {1, 0};
  m_print->m_rcPage.SetRect(0, 0, 2100, -1300);
  m_print->m_nMeasuresPerLine = 4;
  struct Case {
    int start, pages;
  };
  // The block ends on measure 41's start, so the score has 40 measures.
  const Case cases[] = {{1, 3}, {9, 2}, {25, 1}, {40, 1}};
  for (const Case& c : cases) {
    m_print->m_nStartMeasure = c.start;
    ASSERT_TRUE(Paginate());
    EXPECT_EQ(m_print->m_nLastMeasure, 40);
    EXPECT_EQ(m_print->m_nLinesPerPage, 4);
    EXPECT_EQ(m_print->m_nMeasuresPerPage, 16);
    EXPECT_EQ(m_print->m_nPageCount, c.pages) << "from measure " << c.start;
  }
  // A start measure of 0 counts from measure 1: 40 measures at 8 a page are 5 pages, not 6.
  m_print->m_nMeasuresPerLine = 2;
  m_print->m_nStartMeasure = 0;
  ASSERT_TRUE(Paginate());
  EXPECT_EQ(m_print->m_nStartMeasure, 1);
  EXPECT_EQ(m_print->m_nPageCount, 5);
  // Nothing to print: one page (the title), start measure kept at 1.
  m_print->m_printTrack = {0, 0};
  for (const int start : {1, 0}) {
    m_print->m_nStartMeasure = start;
    ASSERT_TRUE(Paginate());
    EXPECT_EQ(m_print->m_nPageCount, 1) << "from measure " << start;
    EXPECT_EQ(m_print->m_nStartMeasure, 1) << "from measure " << start;
  }
  EXPECT_EQ(m_print->GetLastMeasure({0, 0}), 0);
}

TEST_F(Printing, TheLastMeasureFollowsBlocksAndAFinalBar) {
  struct Case {
    const char* what;
    std::vector<BYTE> flags;
    int last;
  };
  // Track 2's block ends mid-measure 9 after this; a final bar then decides.
  ASSERT_TRUE(m_doc->BeginUndo("resize"));
  m_doc->ResizeBlock(m_midi2, m_block2, 8 * m_bar + m_q);
  m_doc->EndUndo(TRUE);
  const Case cases[] = {
      {"a block ending on a measure start ends the measure before", {1, 0}, 40},
      {"a block ending inside a measure prints it", {0, 1}, 9},
      {"the longest printed track", {1, 1}, 40},
  };
  for (const Case& c : cases) EXPECT_EQ(m_print->GetLastMeasure(c.flags), c.last) << c.what;
  // The last final bar decides, even before later events; the marks lie at bar lines.
  AddMeta(12 * m_bar, {0x7F, 0x43, 0x00, 0x02, 11, 72, 0, 0});
  AddMeta(20 * m_bar, {0x7F, 0x43, 0x00, 0x02, 11, 72, 0, 0});
  NewPrint();
  EXPECT_EQ(m_print->GetLastMeasure({1, 1}), 20);
  EXPECT_EQ(m_print->m_nEndMarkTime, 20 * m_bar);
}

TEST_F(Printing, MeasureRecordsFlagSignaturesAtSystemStartsAndChanges) {
  ClearConductor();
  // D major from measure 3, back to C at measure 6 (inside a system), 3/4 from measure 9, and
  // A flat major at measure 13 (a system's start).
  AddMeta(2 * m_bar, {0x59, 2, 0});
  AddMeta(5 * m_bar, {0x59, 0, 0});
  AddMeta(8 * m_bar, {0x58, 3, 2, 24, 8});
  AddMeta(8 * m_bar + 4 * 3 * m_q, {0x59, static_cast<BYTE>(-4), 0});
  // A bass clef from a beat into measure 7: its measure's header takes a clef column.
  STAFFINFORECORD info{};
  ASSERT_TRUE(m_staff->GetStaffInfo(m_midi, &info));
  FreeStaffInfoNames(info);
  SCOREMARKRECORD clef{};
  clef.kind = 46;
  clef.time = 6 * m_bar + m_q;
  clef.display1 = 1;
  ASSERT_TRUE(m_staff->BeginEdit(u"clef"));
  EXPECT_TRUE(m_staff->AddScoreMark(m_midi, m_block, clef, nullptr));
  ASSERT_TRUE(m_staff->EndEdit(TRUE));
  NewPrint();
  m_print->m_nMeasuresPerLine = 4;
  m_print->m_nStartMeasure = 1;
  ASSERT_TRUE(Paginate());
  const auto& r = m_print->m_measureInfo;
  ASSERT_GE(r.size(), 13u);
  struct Case {
    int measure;
    DWORD flags;
  };
  const Case cases[] = {
      {1, 0x1},                    // the start: a time signature, no accidentals
      {2, 0},                      // nothing changes
      {3, (2 | 0x10) << 4},        // two sharps
      {5, (2 | 0x10) << 4},        // a system's start repeats the key
      {6, (2 | 0x10) << 4},        // back to C inside a system: two naturals
      {7, 0x1000},                 // the clef change
      {8, 0},
      {9, 0x1},                    // 3/4, no key (C) at a system start
      {13, (4 | 0x10) << 4},       // four flats
  };
  for (const Case& c : cases) EXPECT_EQ(r[static_cast<size_t>(c.measure - 1)].flags, c.flags) << "measure " << c.measure;
  EXPECT_EQ(r[8].numerator, 3);
  EXPECT_EQ(r[12].key, 3);
  EXPECT_EQ(r[4].key, 9);
  EXPECT_EQ(r[5].key, 7);
}

TEST_F(Printing, ASystemSharesItsWidthAndAShortLastSystemKeepsTheWidths) {
  m_print->m_nMeasuresPerLine = 4;
  m_print->m_nStartMeasure = 37;  // measures 37-40: one system
  ASSERT_TRUE(Paginate());
  m_print->m_nStaffLeft = 90;
  m_print->m_nStaffRight = 2040;
  std::vector<int> full, shortLine;
  std::vector<double> ticks;
  m_print->LayoutSystemX(37, 40, &full, &ticks);
  ASSERT_EQ(full.size(), 5u);
  EXPECT_EQ(full.front(), 90);
  // Every measure gets the same free width; the first also carries the clef and the time.
  const int free = full[2] - full[1];
  EXPECT_EQ(full[3] - full[2], free);
  EXPECT_EQ(full[1] - full[0], free + m_print->m_nClefWidth + 25 + 10 + m_print->m_nDigitWidth);
  EXPECT_LE(full[4], 2040);
  EXPECT_GT(full[4], 2040 - 4);
  // One x per tick, proportional to time.
  ASSERT_EQ(ticks.size(), static_cast<size_t>(4 * m_bar));
  EXPECT_NEAR(ticks[static_cast<size_t>(m_bar) + m_q] - ticks[static_cast<size_t>(m_bar)],
              (full[2] - 10 - (full[1] + 40)) / 4.0, 0.01);
  // A last system of measures 39 and 40 is laid out over four measures: it is not stretched.
  m_print->LayoutSystemX(39, 42, &shortLine, &ticks);
  ASSERT_EQ(shortLine.size(), 5u);
  EXPECT_LT(shortLine[2], 2040 / 2 + 90);
}

// Meters the signature table refuses (a denominator of 128 or 256) still make the song's measures
// short: a system's ticks follow the song, so what follows such a measure is printed in its own.
TEST_F(Printing, ASystemsTicksFollowTheSongsMeasuresEvenWhereTheTableRefusesTheMeter) {
  struct Case {
    BYTE numerator, exponent;
  };
  const Case cases[] = {{3, 7}, {5, 8}, {3, 2}};
  auto measureTime = [&](int measure) {
    int64_t t = 0;
    EXPECT_TRUE(m_staff->PositionToTicks(measure, 1, 0, &t, MPTIME_TICKS, 0));
    return t;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.numerator} << "/" << (1 << c.exponent));
    ClearConductor();
    AddMeta(m_bar, {0x58, c.numerator, c.exponent, 24, 8});
    NewPrint();
    const int64_t third = measureTime(3);
    ASSERT_GT(third, m_bar);
    ASSERT_LT(third, 2 * m_bar);
    AddMeta(static_cast<int>(third), {0x58, 4, 2, 24, 8});
    NewPrint();
    m_print->m_nMeasuresPerLine = 4;
    m_print->m_nStartMeasure = 1;
    ASSERT_TRUE(Paginate());
    m_print->m_nStaffLeft = 90;
    m_print->m_nStaffRight = 2040;
    std::vector<int> x;
    std::vector<double> ticks;
    m_print->LayoutSystemX(1, 4, &x, &ticks);
    ASSERT_EQ(x.size(), 5u);
    ASSERT_EQ(static_cast<int64_t>(ticks.size()), measureTime(5) - measureTime(1));
    // The buffer holds one x per tick from the system's start: each measure's first and last
    // tick lie inside the measure's own x span.
    for (int m = 1; m <= 4; ++m) {
      const int64_t start = measureTime(m), next = measureTime(m + 1);
      for (const int64_t t : {start, next - 1}) {
        const double at = ticks[static_cast<size_t>(t)];
        EXPECT_GE(at, x[static_cast<size_t>(m - 1)]) << "measure " << m << " tick " << t;
        EXPECT_LT(at, x[static_cast<size_t>(m)]) << "measure " << m << " tick " << t;
      }
    }
  }
}

TEST_F(Printing, SongTextsAreReadWithinTheirLength) {
  struct Info {
    std::string data;
    int fields;
    const char* title;
    const char* arranger;
  };
  const Info infos[] = {
      {std::string("\x01ZWln:JP:Song:Me::You:::", 23), 8, "Song", "You"},
      {std::string("\x01ZWln:JP:A:B::C:::tail:more", 27), 8, "A", "C"},
      // A lead byte at the very end takes nothing past the data.
      {std::string("\x01ZWln:JP:T\x82", 11), 3, "T\x82", ""},
  };
  // Each text in a buffer of its own length, no terminator after it: a read past its end is the
  // sanitizer's to find.
  auto exact = [](const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); };
  for (const Info& i : infos) {
    CString f[8];
    const std::vector<BYTE> bytes = exact(i.data);
    const BYTE* d = bytes.data();
    ASSERT_TRUE(CStaffPrintWnd::IsSongInfoText(d, static_cast<DWORD>(bytes.size())));
    EXPECT_EQ(CStaffPrintWnd::SplitSongInfoText(d, static_cast<DWORD>(bytes.size()), f), i.fields);
    EXPECT_STREQ(f[2], i.title);
    EXPECT_STREQ(f[5], i.arranger);
  }
  EXPECT_FALSE(CStaffPrintWnd::IsSongInfoText(reinterpret_cast<const BYTE*>("\x01ZWl"), 4));

  struct Lyric {
    std::string data;
    BOOL inBefore;
    const char *text, *bracketed;
    BOOL inAfter;
  };
  const Lyric lyrics[] = {
      {"[la]la", FALSE, "la", "la", FALSE},
      {"do re)", FALSE, "", "do re", FALSE},
      {"(open", FALSE, "", "open", TRUE},
      {"still)", TRUE, "", "still", FALSE},
      {"a^b\\%/c%", FALSE, "a b%c", "", FALSE},
      {std::string("end\\", 4), FALSE, "end", "", FALSE},
      {std::string("x\x82", 2), FALSE, "x", "", FALSE},
      // After a "\" any byte from 0x80 starts a character of two: the bracket is its second byte.
      {std::string("a\\\x80(b", 5), FALSE, "a\x80(b", "", FALSE},
  };
  for (const Lyric& l : lyrics) {
    CString text, bracketed;
    BOOL in = l.inBefore;
    const std::vector<BYTE> bytes = exact(l.data);
    CStaffPrintWnd::SplitLyricText(bytes.data(), static_cast<DWORD>(bytes.size()), &text, &bracketed, &in);
    EXPECT_STREQ(text, l.text) << l.data;
    EXPECT_STREQ(bracketed, l.bracketed) << l.data;
    EXPECT_EQ(in, l.inAfter) << l.data;
  }

  struct Chord {
    std::vector<BYTE> data;
    const char* text;
  };
  const Chord chords[] = {
      {{0x7F, 0x43, 0x7B, 0x01, 0x31, 10, 0x7F, 0x7F}, "Cm7"},
      {{0x7F, 0x43, 0x7B, 0x01, 0x31, 10, 0x35, 0x7F}, "Cm7 on G"},
      {{0x7F, 0x43, 0x7B, 0x01, 0x46, 19, 0x23, 8}, "A#7 / Ebm"},
      {{0x7F, 0x43, 0x7B, 0x01, 0x21, 40, 0x7F, 0x7F}, "Cb"},       // a type past the table: no suffix
      {{0x7F, 0x43, 0x7B, 0x01, 0x38, 0, 0x7F, 0x7F}, ""},          // not a note
      {{0x7F, 0x43, 0x7B, 0x01, 0x31, 10, 0x7F}, ""},               // seven bytes
  };
  for (const Chord& c : chords)
    EXPECT_STREQ(CStaffPrintWnd::ChordText(c.data.data(), static_cast<DWORD>(c.data.size())), c.text) << c.text;

  struct Title {
    const char *raw, *clean;
  };
  const Title titles[] = {{"Song (live) [take 2]/Part", "Song  \nPart"}, {"/Lead", "Lead"}, {"Plain", "Plain"}};
  for (const Title& t : titles) EXPECT_STREQ(CStaffPrintWnd::CleanTitle(t.raw), t.clean) << t.raw;
}

TEST_F(Printing, TempoSkipsAZeroTempoAndTitleFallsBack) {
  ClearConductor();
  for (POSITION p = m_doc->GetFirstEventPosition(m_conductor, m_conductorBlock); p;) {
    const POSITION here = p;
    SongEventData d;
    if (!m_doc->GetNextEvent(m_conductor, m_conductorBlock, &p, &d, FALSE)) break;
    if (d.kind == MPEVENT_META && d.data && d.data[0] == 0x51) {
      ASSERT_TRUE(m_doc->BeginUndo("tempo"));
      m_doc->DeleteEvent(m_conductor, m_conductorBlock, here, FALSE);
      m_doc->EndUndo(TRUE);
    }
  }
  EXPECT_EQ(m_print->GetInitialTempo(), 120) << "no tempo";
  AddMeta(m_q, {0x51, 0x07, 0xA1, 0x20});  // 500000 us: 120
  AddMeta(2 * m_q, {0x51, 0x09, 0x27, 0xC0});  // 600000 us: 100
  EXPECT_EQ(m_print->GetInitialTempo(), 120);
  AddMeta(0, {0x51, 0x0F, 0x42, 0x40});  // 1000000 us: 60, before the others
  EXPECT_EQ(m_print->GetInitialTempo(), 60);

  CString title;
  m_print->m_strTitle = "host song";
  m_print->GetSongTitle(&title, FALSE);
  EXPECT_STREQ(title, "host song");
  AddMeta(0, {0x03, 'S', 'e', 'q'});
  m_print->GetSongTitle(&title, FALSE);
  EXPECT_STREQ(title, "Seq");
}

// The tempo reader handed the conductor track's events as the walk hands them over, a zero tempo
// among them (which the host will not store): it says nothing and the next tempo decides; only a
// meta tempo with its three bytes counts, and the first one decides.
TEST(PrintTempo, AZeroTempoLeavesTheNextToDecide) {
  struct Event {
    DWORD kind;
    std::vector<BYTE> data;
  };
  const Event zero{MPEVENT_META, {0x51, 0x00, 0x00, 0x00}}, sixty{MPEVENT_META, {0x51, 0x0F, 0x42, 0x40}},
      hundred{MPEVENT_META, {0x51, 0x09, 0x27, 0xC0}}, cut{MPEVENT_META, {0x51, 0x09, 0x27}},
      text{MPEVENT_META, {0x01, 'Q', 0x0F, 0x42}}, sysex{MPEVENT_SYSEX, {0x51, 0x0F, 0x42, 0x40}};
  struct Case {
    const char* what;
    std::vector<Event> events;
    int bpm;
    size_t read;  // events handed over until the reader has its tempo
  };
  const Case cases[] = {
      {"no event", {}, 120, 0},
      {"a zero tempo alone", {zero}, 120, 1},
      {"a zero tempo, then 60", {zero, sixty, hundred}, 60, 2},
      {"zero twice after a text, then 100", {text, zero, zero, hundred}, 100, 4},
      {"60 before 100", {sixty, hundred}, 60, 1},
      {"a tempo cut to two bytes, then 100", {cut, hundred}, 100, 2},
      {"the tempo's bytes in another kind", {sysex}, 120, 1},
  };
  for (const Case& c : cases) {
    CStaffPrintWnd::InitialTempoReader reader;
    size_t taken = 0;
    for (const Event& ev : c.events) {
      tagMPEVENT e{};
      e.kind = ev.kind;
      e.length = static_cast<DWORD>(ev.data.size());
      std::vector<BYTE> data = ev.data;
      e.data = data.data();
      ++taken;
      if (!reader.Take(e)) break;
    }
    EXPECT_EQ(reader.bpm, c.bpm) << c.what;
    EXPECT_EQ(taken, c.read) << c.what;
  }
}

TEST_F(Printing, SongInformationIsWrittenOnceAndRewrittenKeepingItsFields) {
  ASSERT_TRUE(m_print->WriteSongInfo("Title", "Comp", "Arr"));
  auto texts = ConductorTexts(1);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "ZWln:JP:Title:Comp::Arr:::");
  WCHAR* undo = nullptr;
  ASSERT_TRUE(m_staff->GetUndoName(&undo, FALSE));
  EXPECT_EQ(CString(undo), CString("Insert Event"));
  CoTaskMemFree(undo);
  // A text of another writer keeps its other fields and what follows its eighth field.
  ASSERT_TRUE(m_staff->Undo(FALSE));
  EXPECT_TRUE(ConductorTexts(1).empty());
  AddTrackMeta(m_conductor, m_conductorBlock, 0, "\x01ZWln:EN:t:c:x:a:y:z:rest");
  ASSERT_TRUE(m_print->WriteSongInfo("New", "C2", "A2"));
  texts = ConductorTexts(1);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "ZWln:EN:New:C2:x:A2:y:z:rest");
  ASSERT_TRUE(m_staff->GetUndoName(&undo, FALSE));
  EXPECT_EQ(CString(undo), CString("Event change"));
  CoTaskMemFree(undo);
  CString composer, arranger, title;
  m_print->GetComposerArranger(&composer, &arranger);
  m_print->GetSongTitle(&title, TRUE);
  EXPECT_STREQ(composer, "C2");
  EXPECT_STREQ(arranger, "A2");
  EXPECT_STREQ(title, "New");
}

// The song information as written from the preview's Title: one text event at tick 0 of the
// conductor track, one undo step each time, rewritten in place; another writer's text keeps its
// time, its meta type and the fields this system does not write.
TEST_F(Printing, SongInformationIsOneStepOnOneTextAtTickZero) {
  struct Text {
    int time;
    BYTE type;
    std::string data;
  };
  auto infoTexts = [&] {
    std::vector<Text> out;
    for (POSITION p = m_doc->GetFirstEventPosition(m_conductor, m_conductorBlock); p;) {
      SongEventData d;
      if (!m_doc->GetNextEvent(m_conductor, m_conductorBlock, &p, &d, FALSE)) break;
      if (d.kind == MPEVENT_META && d.data && CStaffPrintWnd::IsSongInfoText(d.data, d.size))
        out.push_back({static_cast<int>(d.time), d.data[0], std::string(reinterpret_cast<const char*>(d.data) + 1, d.size - 1)});
    }
    return out;
  };
  auto undoName = [&] {
    WCHAR* name = nullptr;
    if (!m_staff->GetUndoName(&name, FALSE)) return CString();
    const CString out(name);
    CoTaskMemFree(name);
    return out;
  };
  AddMeta(m_bar, {0x06, 'V', 'e', 'r', 's', 'e'});
  const size_t others = ConductorTexts(6).size();
  struct Step {
    const char *title, *composer, *arranger, *undo;
  };
  const Step steps[] = {{"One", "Ann", "Bob", "Insert Event"}, {"Two", "Cy", "", "Event change"}};
  std::vector<std::string> written;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.title);
    ASSERT_TRUE(m_print->WriteSongInfo(step.title, step.composer, step.arranger));
    const std::vector<Text> texts = infoTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].time, 0);
    EXPECT_EQ(texts[0].type, 1);
    EXPECT_EQ(texts[0].data, std::string("ZWln:JP:") + step.title + ":" + step.composer + "::" + step.arranger + ":::");
    EXPECT_EQ(undoName(), CString(step.undo));
    written.push_back(texts[0].data);
  }
  // One undo each: the first text back, then none; the marker stays.
  ASSERT_TRUE(m_staff->Undo(FALSE));
  ASSERT_EQ(infoTexts().size(), 1u);
  EXPECT_EQ(infoTexts()[0].data, written[0]);
  ASSERT_TRUE(m_staff->Undo(FALSE));
  EXPECT_TRUE(infoTexts().empty());
  EXPECT_EQ(ConductorTexts(6).size(), others);
  // Another writer's text, a lyric-type event late in the block: rewritten where it stands.
  AddTrackMeta(m_conductor, m_conductorBlock, 3 * m_q, "\x05ZWln:EN:t:c:x:a:y:z");
  ASSERT_TRUE(m_print->WriteSongInfo("Three", "Di", "Ed"));
  const std::vector<Text> texts = infoTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].time, 3 * m_q);
  EXPECT_EQ(texts[0].type, 5);
  EXPECT_EQ(texts[0].data, "ZWln:EN:Three:Di:x:Ed:y:z");
}

std::vector<std::string> g_titleBoxes;
int RecordTitleBox(LPCTSTR text, LPCTSTR, UINT) {
  g_titleBoxes.emplace_back(text);
  return IDOK;
}

// The title dialog refuses a ':' in any of its three fields with a message and asks again, the
// text as typed; only what it finally takes is written, and Cancel after a refusal writes nothing.
TEST_F(Printing, TheTitleDialogRefusesAColonAndAsksAgain) {
  ASSERT_TRUE(m_print->WriteSongInfo("Old", "Comp", "Arr"));
  CString refusal;
  ASSERT_TRUE(refusal.LoadString(5905));
  g_titleBoxes.clear();
  AfxSetMessageBoxHook(RecordTitleBox);
  shell::test::DialogScript<CDialog> dialogs;
  AfxAddModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs);
  struct Case {
    UINT field;
    const char* finalAnswer;  // typed on the second showing; null: Cancel
  };
  const Case cases[] = {{IDC_SONG_TITLE, "Tune"}, {IDC_SONG_COMPOSER, "Ann"}, {IDC_SONG_ARRANGER, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    g_titleBoxes.clear();
    dialogs.shown = 0;
    std::vector<std::string> reshown;
    dialogs.script = [&](CDialog& d) {
      CString text;
      d.GetDlgItemText(static_cast<int>(c.field), text);
      if (dialogs.shown == 1) {
        d.SetDlgItemText(c.field, "a:b");
        d.SendMessage(WM_COMMAND, IDOK, 0);
        return;
      }
      reshown.emplace_back(static_cast<LPCTSTR>(text));
      if (!c.finalAnswer) {
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        return;
      }
      d.SetDlgItemText(c.field, c.finalAnswer);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    const std::string before = ConductorTexts(1).empty() ? "" : ConductorTexts(1)[0];
    EXPECT_EQ(m_print->EditSongInfo(nullptr), c.finalAnswer != nullptr);
    EXPECT_EQ(dialogs.shown, 2);
    EXPECT_EQ(g_titleBoxes, std::vector<std::string>{std::string(refusal)});
    EXPECT_EQ(reshown, std::vector<std::string>{"a:b"}) << "asked again with the text as typed";
    const auto texts = ConductorTexts(1);
    ASSERT_EQ(texts.size(), 1u);
    if (!c.finalAnswer) {
      EXPECT_EQ(texts[0], before) << "nothing written";
      continue;
    }
    CString title, composer, arranger;
    m_print->GetSongTitle(&title, TRUE);
    m_print->GetComposerArranger(&composer, &arranger);
    EXPECT_STREQ(c.field == IDC_SONG_TITLE ? title : composer, c.finalAnswer);
  }
  AfxRemoveModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs);
  AfxSetMessageBoxHook(nullptr);
}

// ---------------------------------------------------------------- the PDF

bool HasTool(const char* name) { return ::zep::testing::HaveCommand(name); }

TEST_F(Printing, APrintedPdfHasThePagesFontsStavesAndTexts) {
  ZEP_REQUIRE_TOOL(HasTool("pdfinfo") && HasTool("pdffonts") && HasTool("pdftoppm") && HasTool("pdftotext"),
                   "poppler-utils");
  ZEP_REQUIRE_TOOL(HasTool("qpdf"), "qpdf");
  // A song with a key change, chords, a marker and lyrics; the second track on a grand staff.
  AddNotesTo(m_midi, m_block, {{0, 60, m_q}, {m_q, 62, m_q}, {2 * m_q, 64, 2 * m_q}, {m_bar, 67, m_bar}});
  AddNotesTo(m_midi2, m_block2, {{0, 48, m_bar}, {0, 72, m_bar}});
  AddMeta(4 * m_bar, {0x59, 2, 0});
  AddMeta(0, {0x7F, 0x43, 0x7B, 0x01, 0x31, 10, 0x35, 0x7F});
  AddMeta(m_bar, {0x06, 'V', 'e', 'r', 's', 'e'});
  AddMeta(0, {0x51, 0x07, 0xA1, 0x20});
  AddTrackMeta(m_midi, m_block, 0, "\x05[Oh]la");
  m_pane->GetRowSetting(1)->m_byte1 = 1;
  NewPrint();
  ASSERT_TRUE(m_print->WriteSongInfo("A Printed Song", "Composer Name", "Arranger Name"));
  m_print->m_nMeasuresPerLine = 4;

  const std::string base = ::testing::TempDir() + "/zep-staffprint-" + std::to_string(getpid());
  const std::string pdf = base + ".pdf";
  ASSERT_TRUE(PrintToPdf(m_print.get(), pdf));
  ASSERT_EQ(m_print->m_rcPage, CRect(0, 0, 2100, -2970));
  ASSERT_GE(m_print->m_nPageCount, 2);
  const std::string pdfInfo = ::zep::testing::CommandOutput("pdfinfo " + pdf);
  EXPECT_NE(pdfInfo.find("Pages:           " + std::to_string(m_print->m_nPageCount) + "\n"), std::string::npos)
      << pdfInfo;
  EXPECT_NE(pdfInfo.find("595 x 842"), std::string::npos) << pdfInfo;
  const std::string fonts = ::zep::testing::CommandOutput("pdffonts " + pdf);
  for (const char* face : {"ZVmusic2", "ZVmusic3"}) {
    std::istringstream lines(fonts);
    std::string line;
    bool embedded = false;
    while (std::getline(lines, line))
      if (line.find(face) != std::string::npos && line.find(" yes ") != std::string::npos) embedded = true;
    EXPECT_TRUE(embedded) << face << "\n" << fonts;
  }
  EXPECT_EQ(std::system(("qpdf --check " + pdf + " >/dev/null").c_str()), 0);

  // A pixel is 0.1 mm: the first staff's lines from row 312 (the system's y), 14 rows apart,
  // from column 340 (track names) to the staff's end.
  const PageRaster page = RasterisePage(pdf, base, 1, true);
  ASSERT_EQ(page.w, 2100);
  auto dark = [&](int x, int y) { return page.Dark(x, y); };
  const int top = -(m_print->m_nSystemGap + m_print->m_nTextRows - 200);
  for (int k = 0; k < 5; ++k) {
    const int row = top + 14 * k;
    EXPECT_TRUE(dark(1500, row) || dark(1500, row + 1) || dark(1500, row - 1)) << "line " << k << " at " << row;
    EXPECT_FALSE(dark(1500, row + 7)) << "between lines " << k;
  }
  EXPECT_FALSE(dark(330, top)) << "left of the staff";
  EXPECT_TRUE(dark(345, top - 1) || dark(345, top) || dark(345, top + 1));

  const std::string words = ::zep::testing::CommandOutput("pdftotext -f 1 -l 1 -bbox " + pdf + " -");
  for (const char* word : {"Printed", "-1-", "Composer", "Arranger", "Cm7", "Verse", "Oh", "la", "120"})
    EXPECT_NE(words.find(std::string(">") + word + "<"), std::string::npos) << word;
  // The first track's name, on one line in the band from x 90 to 30 short of the staves, as tall
  // as the track and starting a space and a half below its top line: centred on that band.
  {
    const double perPoint = 2100.0 / 595.0;
    const int band = top + 21, bandBottom = band + 56;
    int found = 0;
    for (const PdfWord& w : PdfWords(pdf, 1)) {
      const double x0 = w.x0 * perPoint, x1 = w.x1 * perPoint, middle = (w.y0 + w.y1) / 2 * perPoint;
      if (x0 < 60 || x0 > 300 || middle < top - 60 || middle > bandBottom + 40) continue;
      ++found;
      EXPECT_GE(x0, 90 - 2) << w.text;
      EXPECT_LE(x1, 340 - 30 + 2) << w.text;
      EXPECT_NEAR(middle, (band + bandBottom) / 2.0, 6.0) << w.text;
    }
    EXPECT_GT(found, 0) << "no track name beside the first staff";
  }
  // A picture of the first page beside the tests' others.
  if (const char* shots = std::getenv("ZEP_SHOT_DIR"))
    std::system(("pdftoppm -png -r 100 -f 1 -l 1 -singlefile " + pdf + " " + shots + "/printed_page").c_str());
  std::remove(pdf.c_str());
}

// With every track's print tick off the job still prints one page, the title on it and no
// system, from measure 1 whatever start measure was asked for.
TEST_F(Printing, NothingToPrintIsOnePageWithTheTitleAndNoSystem) {
  ZEP_REQUIRE_TOOL(HasTool("pdfinfo") && HasTool("pdftoppm") && HasTool("pdftotext"), "poppler-utils");
  AddNotesTo(m_midi, m_block, {{0, 60, m_q}, {m_bar, 67, m_bar}});
  ASSERT_TRUE(m_print->WriteSongInfo("Empty Score", "", ""));
  NewPrint();
  m_print->m_printTrack = {0, 0};
  m_print->m_nStartMeasure = 0;
  const std::string base = ::testing::TempDir() + "/zep-staffnothing-" + std::to_string(getpid());
  const std::string pdf = base + ".pdf";
  ASSERT_TRUE(PrintToPdf(m_print.get(), pdf));
  EXPECT_EQ(m_print->m_nPageCount, 1);
  EXPECT_EQ(m_print->m_nStartMeasure, 1);
  const std::string pdfInfo = ::zep::testing::CommandOutput("pdfinfo " + pdf);
  EXPECT_NE(pdfInfo.find("Pages:           1\n"), std::string::npos) << pdfInfo;
  const std::vector<PdfWord> words = PdfWords(pdf, 1);
  EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const PdfWord& w) { return w.text == "Empty"; }));
  // No staff line, bar line or note anywhere below the title rows.
  const PageRaster page = RasterisePage(pdf, base, 1, true);
  std::remove(pdf.c_str());
  ASSERT_EQ(page.w, 2100);
  int ink = 0;
  for (int y = StaffTopRow() - 40; y < page.h - 300; ++y)
    for (int x = 0; x < page.w; ++x) ink += page.Dark(x, y);
  EXPECT_EQ(ink, 0);
}

// A measure that no display quantize can write (3/128) is printed empty and the printing ends;
// the note after it stands in its own measure.
TEST_F(Printing, AMeasureNoGridCanWriteIsPrintedEmptyAndTheNextHoldsItsNote) {
  ZEP_REQUIRE_TOOL(HasTool("pdftoppm"), "poppler-utils");
  ClearConductor();
  AddMeta(m_bar, {0x58, 3, 7, 24, 8});
  AddMeta(m_bar + 3 * m_q / 32, {0x58, 4, 2, 24, 8});
  const int third = m_bar + 3 * m_q / 32;
  AddNotesTo(m_midi, m_block, {{0, 60, m_q}});
  const PageRaster before = PrintPage1(4, "nogrid-before");
  ASSERT_EQ(before.w, 2100);
  AddNotesTo(m_midi, m_block, {{third, 64, m_q}});
  const PageRaster after = PrintPage1(4, "nogrid-after");
  ASSERT_EQ(after.w, 2100);
  std::vector<int> x;
  std::vector<double> ticks;
  m_print->LayoutSystemX(1, 4, &x, &ticks);
  ASSERT_EQ(x.size(), 5u);
  const int top = StaffTopRow();
  const CRect added = AddedInk(before, after, 0, 2100, top - 200, top + 200);
  ASSERT_FALSE(added.IsRectEmpty()) << "the note after the empty measure is printed";
  EXPECT_GE(added.left, x[2]);
  EXPECT_LT(added.right, x[3]);
}

// A measure a printed track's display quantize cannot write raises the print copy of its setting
// to the 32nd, then step by step to the 64th, and lays the measures out again; the window's own
// setting stays, and a meter no value writes ends the page at the 64th.
TEST_F(Printing, AMeasureTheQuantizeCannotWriteRaisesThePrintedTracksQuantizeOnly) {
  struct Case {
    const char* what;
    BYTE numerator, exponent;  // the second measure's meter, 4/4 again after it
    int quantize[2], printed[2];
  };
  const Case cases[] = {
      {"6/8", 6, 3, {3, 7}, {6, 7}},
      {"4/4", 4, 2, {3, 5}, {3, 5}},
      {"3/128", 3, 7, {6, 3}, {7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearConductor();
    AddMeta(m_bar, {0x58, c.numerator, c.exponent, 24, 8});
    AddMeta(m_bar + ((c.numerator * 4 * m_q) >> c.exponent), {0x58, 4, 2, 24, 8});
    for (int i = 0; i < 2; ++i) m_pane->GetRowSetting(i)->m_quantize = static_cast<BYTE>(c.quantize[i]);
    NewPrint();
    CBitmap page;
    ASSERT_TRUE(PreviewPage1(&page, 72));
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(m_print->GetStaffTrack(i)->m_quantize, c.printed[i]) << "row " << i;
      EXPECT_EQ(m_pane->GetRowSetting(i)->m_quantize, c.quantize[i]) << "row " << i << " on screen";
    }
    EXPECT_FALSE(m_print->m_bRelayout) << "laid out again";
  }
}

// Laid out again, the printing pane keeps only the tracks the window still shows, each with its
// own print flag, and counts its pages for them.
TEST_F(Printing, LaidOutAgainThePrintKeepsOnlyTheTracksTheWindowStillShows) {
  m_print->m_printTrack = {0, 1};
  ASSERT_TRUE(Paginate());
  m_pane->SetShownTracks({m_midi2});
  m_print->RebuildPrintLayout();
  ASSERT_EQ(m_print->TrackCount(), 1);
  EXPECT_EQ(m_print->GetStaffTrack(0)->m_track, m_midi2);
  EXPECT_EQ(m_print->m_printTrack, (std::vector<BYTE>{1}));
  EXPECT_EQ(m_print->m_nLastMeasure, 8) << "the second track's block alone";
}

// A system starts with the clefs in force at its first measure: after a bass clef inside the
// second measure, the next system's clef column is the one a bass staff has from the start.
TEST_F(Printing, ASystemStartsWithTheClefInForceAtItsFirstMeasure) {
  ZEP_REQUIRE_TOOL(HasTool("pdftoppm"), "poppler-utils");
  ClearConductor();
  const PageRaster treble = PrintPage1(2, "clef-treble");
  const WORD clefs = m_pane->GetRowSetting(0)->m_word5;
  m_pane->GetRowSetting(0)->m_word5 = static_cast<WORD>((clefs & ~0x0F) | 1);
  const PageRaster bass = PrintPage1(2, "clef-bass");
  m_pane->GetRowSetting(0)->m_word5 = clefs;
  SCOREMARKRECORD clef{};
  clef.kind = 46;
  clef.time = m_bar + m_q;
  clef.display1 = 1;
  ASSERT_TRUE(m_staff->BeginEdit(u"clef"));
  EXPECT_TRUE(m_staff->AddScoreMark(m_midi, m_block, clef, nullptr));
  ASSERT_TRUE(m_staff->EndEdit(TRUE));
  const PageRaster changed = PrintPage1(2, "clef-changed");
  ASSERT_EQ(changed.w, 2100);
  // The clef column of the staves below the first system.
  const int left = m_print->m_nStaffLeft + 5 * m_print->m_nHeaderGap / 2 - 2;
  const int right = left + m_print->m_nClefWidth + 4, top = StaffTopRow() + 300, bottom = top + 500;
  const auto ink = [&](const PageRaster& a, const PageRaster& b) {
    return AddedInk(a, b, left, right, top, bottom).IsRectEmpty() && AddedInk(b, a, left, right, top, bottom).IsRectEmpty();
  };
  ASSERT_FALSE(ink(treble, bass)) << "the two clefs differ there";
  EXPECT_TRUE(ink(changed, bass)) << "a bass clef";
  EXPECT_FALSE(ink(changed, treble));
}

// A track played a tone up is printed as its notes and its key would be written a tone up: G4, B4
// and C5 in C major print as A4, C sharp 5 and D5 under D major's two sharps; with the track's
// transposition off they print as they are stored.
TEST_F(Printing, ATransposingTrackIsPrintedWithItsNotesAndKeyMoved) {
  ZEP_REQUIRE_TOOL(HasTool("pdftoppm"), "poppler-utils");
  const auto write = [&](int sharps, std::initializer_list<int> keys, int transpose, DWORD on) {
    ClearConductor();
    AddMeta(0, {0x59, static_cast<BYTE>(sharps), 0});
    ASSERT_TRUE(m_doc->BeginUndo("notes"));
    for (POSITION p = m_doc->GetFirstEventPosition(m_midi, m_block); p;) {
      const POSITION here = p;
      SongEventData d;
      if (!m_doc->GetNextEvent(m_midi, m_block, &p, &d, FALSE)) break;
      m_doc->DeleteEvent(m_midi, m_block, here, FALSE);
    }
    TrackData d;
    m_doc->GetTrackData(m_midi, &d);
    d.transpose = transpose;
    d.transposeOn = on;
    m_doc->SetTrackData(m_midi, &d, TRUE);
    m_doc->EndUndo(TRUE);
    int time = 0;
    for (int key : keys) {
      AddNotesTo(m_midi, m_block, {{time, key, m_q}});
      time += m_q;
    }
  };
  write(2, {69, 73, 74}, 0, 1);
  const PageRaster written = PrintPage1(4, "transpose-written");
  write(0, {67, 71, 72}, 2, 1);
  const PageRaster moved = PrintPage1(4, "transpose-moved");
  write(0, {67, 71, 72}, 2, 0);
  const PageRaster off = PrintPage1(4, "transpose-off");
  ASSERT_EQ(written.w, 2100);
  // The first track's staff of the first system (the second track's, not transposed, starts
  // eight line spaces below its top line).
  const int top = StaffTopRow() - 150, bottom = StaffTopRow() - 6 * m_print->m_nLineSpace;
  const auto same = [&](const PageRaster& a, const PageRaster& b) {
    return AddedInk(a, b, 0, 2100, top, bottom).IsRectEmpty() && AddedInk(b, a, 0, 2100, top, bottom).IsRectEmpty();
  };
  EXPECT_TRUE(same(written, moved)) << "printed as written a tone up";
  EXPECT_FALSE(same(written, off)) << "without the transposition, as stored";
}

// A head two steps beyond the staff's outer line gets one ledger line on paper, four steps
// beyond it two, above and below the staff; each ledger line reaches left of its head.
TEST_F(Printing, HeadsBeyondTheStaffGetOneOrTwoLedgerLines) {
  ZEP_REQUIRE_TOOL(HasTool("pdftoppm"), "poppler-utils");
  ClearConductor();
  const struct {
    int key, lines;
  } cases[] = {{81, 1}, {84, 2}, {60, 1}, {57, 2}};  // A5, C6 above the treble staff; C4, A3 below
  PageRaster before = PrintPage1(4, "ledger-0");
  const int top = StaffTopRow();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(::testing::Message() << "note " << cases[i].key);
    AddNotesTo(m_midi, m_block, {{static_cast<int>(i) * m_bar, cases[i].key, m_bar}});
    PageRaster after = PrintPage1(4, ("ledger-" + std::to_string(i + 1)).c_str());
    const CRect ink = AddedInk(before, after, 0, 2100, top - 250, top + 250);
    ASSERT_FALSE(ink.IsRectEmpty());
    // The ledger lines' left ends, where the head does not reach: one thin run of ink per line.
    int runs = 0, run = 0, thickest = 0;
    for (int y = ink.top; y < ink.bottom; ++y) {
      const bool dark = after.Dark(ink.left + 1, y) && !before.Dark(ink.left + 1, y);
      runs += dark && run == 0;
      run = dark ? run + 1 : 0;
      thickest = std::max(thickest, run);
    }
    EXPECT_EQ(runs, cases[i].lines);
    EXPECT_LE(thickest, 4) << "lines, not the head";
    before = std::move(after);
  }
}

// A tie into the next system runs to the staff's right end with its free end level with the
// bottom of its head, and the tie that carries it on in the next system starts three spaces
// before the head there, level with that head's bottom too.
TEST_F(Printing, ATieIntoTheNextSystemKeepsItsFreeEndLevelWithItsHead) {
  ZEP_REQUIRE_TOOL(HasTool("pdftoppm"), "poppler-utils");
  ClearConductor();
  const PageRaster empty = PrintPage1(2, "tie-empty");
  AddNotesTo(m_midi, m_block, {{m_bar, 67, 2 * m_bar}});  // a whole note tied into measure 3
  const PageRaster tied = PrintPage1(2, "tie-tied");
  ASSERT_EQ(tied.w, 2100);
  const int top = StaffTopRow(), S = std::abs(m_print->m_nLineSpace);
  // The lowest and the highest ink of a column range inside the rows, -1 for none.
  auto lowest = [&](int x0, int x1, int y0, int y1) {
    int row = -1;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (tied.Dark(x, y) && !empty.Dark(x, y)) row = y;
    return row;
  };
  auto highest = [&](int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (tied.Dark(x, y) && !empty.Dark(x, y)) return y;
    return -1;
  };
  const CRect first = AddedInk(empty, tied, 0, 2100, top - 200, top + 200);
  ASSERT_FALSE(first.IsRectEmpty());
  // The head's left third has no tie under it; the tie's last columns are its free end.
  const int headBottom = lowest(first.left, first.left + S / 2, first.top, first.bottom);
  // A tie's end is its point: the curve falls away from it.
  const int freeEnd = highest(first.right - 3, first.right, first.top, first.bottom);
  ASSERT_GT(headBottom, 0);
  EXPECT_GE(first.right, m_print->m_nStaffRight - 12) << "to the staff's right end";
  EXPECT_NEAR(freeEnd, headBottom, 4) << "level with the head, not a space below it";
  // The next system: the tie comes in from the left of the head.
  const CRect second = AddedInk(empty, tied, 0, 2100, top + 200, tied.h - 300);
  ASSERT_FALSE(second.IsRectEmpty()) << "the tie goes on in the next system";
  const int secondHead = lowest(second.right - S / 2, second.right, second.top, second.bottom);
  const int freeStart = highest(second.left, second.left + 3, second.top, second.bottom);
  EXPECT_NEAR(freeStart, secondHead, 4);
  EXPECT_NEAR(second.Width(), 3 * S + S, S) << "three spaces before the head's middle";
}

// A song of three tracks (treble with a key and a meter change, a grace note, a slur and a
// tuplet, a grand staff, a six-string tablature) with repeats, an ending, a hairpin, chords, a marker, lyrics under two
// tracks, a tempo and its title, ending at a final-bar mark in measure 7: the PDF's pages, fonts
// and structure, the staves from column 340 to 2040, the bar lines at the system's columns, the
// final bar on the last system, and the texts where the page puts them.
TEST_F(Printing, ARicherSongsPdfPutsItsSystemsBarsAndTextsWhereThePageSays) {
  ZEP_REQUIRE_TOOL(HasTool("pdfinfo") && HasTool("pdffonts") && HasTool("pdftoppm") && HasTool("pdftotext"),
                   "poppler-utils");
  ZEP_REQUIRE_TOOL(HasTool("qpdf"), "qpdf");
  POSITION third = nullptr;
  for (POSITION t = m_doc->Tracks().GetHeadPosition(); t && !third;) {
    const POSITION here = t;
    SongList<::CTrack>::GetNext(t);
    TrackData d;
    m_doc->GetTrackData(here, &d);
    if (d.type == TRACK_MIDI && here != m_conductor && here != m_midi && here != m_midi2) third = here;
  }
  ASSERT_NE(third, nullptr);
  const POSITION block3 = AddBlock(third, 0, 8 * m_bar);
  ASSERT_NE(block3, nullptr);
  AddNotesTo(m_midi, m_block, {{0, 60, m_q}, {m_q, 62, m_q}, {2 * m_q, 64, 2 * m_q}, {m_bar, 67, m_bar}});
  AddNotesTo(m_midi2, m_block2, {{0, 48, m_bar}, {0, 72, m_bar}});
  AddNotesTo(third, block3, {{0, 52, m_q}, {m_q, 57, m_q}});
  AddMeta(4 * m_bar, {0x59, 2, 0});               // D major from measure 5
  AddMeta(2 * m_bar, {0x58, 3, 2, 24, 8});         // 3/4 from measure 3
  AddMeta(0, {0x7F, 0x43, 0x7B, 0x01, 0x31, 10, 0x35, 0x7F});  // C minor seventh
  AddMeta(m_bar, {0x06, 'V', 'e', 'r', 's', 'e'});
  AddMeta(0, {0x51, 0x07, 0xA1, 0x20});  // 120 a minute
  AddTrackMeta(m_midi, m_block, 0, "\x05[Oh]la");
  AddTrackMeta(m_midi2, m_block2, 0, std::string("\x05Sing", 5));
  m_pane->SetShownTracks({m_midi, m_midi2, third});
  m_pane->GetRowSetting(1)->m_byte1 = 1;
  CStaffSetting* tab = m_pane->GetRowSetting(2);
  tab->m_byte0 = 3;
  tab->m_byte22 = 6;
  m_pane->GetRowSetting(2)->m_value27 = 4;
  CStaffLayout& l = m_pane->m_layout;
  l.m_curRow = 0;
  l.m_curBlock = m_block;
  {
    CDocAccess read(m_staff);
    l.RebuildTables();
    ASSERT_EQ(l.InsertGraceNote(2, m_bar + m_q, 72, 100, 100), 0u);
  }
  // A slur over measure 1's three notes, a triplet on measure 4's first beat.
  Slur({60, 62, 64});
  Triplet(2 * m_bar + 3 * m_q, 71);
  // Repeats round measures 2 and 3, an ending over measure 3, the final bar closing measure 7.
  ASSERT_EQ(l.InsertConductorMark(0, 71, m_bar, 0, 0), 0u);
  ASSERT_EQ(l.InsertConductorMark(12, 84, 2 * m_bar, 1, 0), 0u);
  ASSERT_EQ(l.InsertConductorMark(1, 71, 2 * m_bar + 3 * m_q, 0, 0), 0u);
  ASSERT_EQ(l.InsertConductorMark(11, 71, 2 * m_bar + 5 * 3 * m_q, 0, 0), 0u);
  {
    SCOREMARKRECORD hairpin{};
    hairpin.kind = 1;
    hairpin.value1 = hairpin.value2 = 74;
    hairpin.time = 0;
    hairpin.length = 2 * m_q;
    ASSERT_TRUE(m_staff->BeginEdit(u"mark"));
    EXPECT_TRUE(m_staff->AddScoreMark(m_midi, m_block, hairpin, nullptr));
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
  NewPrint();
  ASSERT_TRUE(m_print->WriteSongInfo("A Printed Song", "Composer Name", "Arranger Name"));
  m_print->m_nMeasuresPerLine = 4;

  const std::string base = ::testing::TempDir() + "/zep-staffrich-" + std::to_string(getpid());
  const std::string pdf = base + ".pdf";
  ASSERT_TRUE(PrintToPdf(m_print.get(), pdf));
  ASSERT_EQ(m_print->m_nLastMeasure, 7) << "the final-bar mark ends the piece";
  const std::string info = ::zep::testing::CommandOutput("pdfinfo " + pdf);
  EXPECT_NE(info.find("Pages:           " + std::to_string(m_print->m_nPageCount) + "\n"), std::string::npos) << info;
  EXPECT_NE(info.find("595 x 842"), std::string::npos) << info;
  const std::string fonts = ::zep::testing::CommandOutput("pdffonts " + pdf);
  for (const char* face : {"ZVmusic2", "ZVmusic3"}) {
    std::istringstream lines(fonts);
    std::string line;
    bool embedded = false;
    while (std::getline(lines, line))
      if (line.find(face) != std::string::npos && line.find(" yes ") != std::string::npos) embedded = true;
    EXPECT_TRUE(embedded) << face << "\n" << fonts;
  }
  EXPECT_EQ(std::system(("qpdf --check " + pdf + " >/dev/null").c_str()), 0);

  const PageRaster page = RasterisePage(pdf, base, 1, true);
  ASSERT_EQ(page.w, 2100);
  const PageRaster last = m_print->m_nPageCount == 1 ? page : RasterisePage(pdf, base, m_print->m_nPageCount, true);
  const int top = -(m_print->m_nSystemGap + m_print->m_nTextRows - 200);
  std::vector<int> x, x2;
  std::vector<double> ticks;
  m_print->LayoutSystemX(5, 8, &x2, &ticks);
  m_print->LayoutSystemX(1, 4, &x, &ticks);
  ASSERT_EQ(x.size(), 5u);
  {
    // The first system: staff lines 14 rows apart from column 340 to 2040, bar lines at the
    // system's measure columns through the upper staff.
    for (int k = 0; k < 5; ++k) {
      const int row = top + 14 * k;
      auto line = [&](int column) { return page.Dark(column, row) || page.Dark(column, row + 1) || page.Dark(column, row - 1); };
      EXPECT_TRUE(line(345) && line(2035)) << "line " << k;
      EXPECT_FALSE(line(330) || line(2046)) << "line " << k << " ends";
    }
    for (size_t i = 1; i < 4; ++i)
      for (int row : {top + 7, top + 35})
        EXPECT_TRUE(page.Dark(x[i], row) || page.Dark(x[i] - 1, row)) << "bar line " << i << " row " << row;
  }
  // The last system ends in the final bar at measure 7's end: a thin line and a thick one, the
  // font's final bar segment ending there (its last column half inked on the raster).
  const int end = x2[3];
  int finalRows = 0;
  for (int row = m_print->m_nPageCount == 1 ? top + 100 : 0; row < last.h; ++row) {
    bool thick = true;
    for (int c = end - 6; c < end - 1; ++c) thick = thick && last.Dark(c, row);
    finalRows += thick && !last.Dark(end - 8, row) && last.Dark(end - 11, row) && !last.Dark(end + 3, row);
  }
  EXPECT_GT(finalRows, 40) << "the final bar's rows at column " << end;

  // The texts, in points from the page's top left.
  using Word = PdfWord;
  const std::vector<Word> words = PdfWords(pdf, 1);
  auto find = [&](const std::string& text, size_t from = 0) -> const Word* {
    for (size_t i = from; i < words.size(); ++i)
      if (words[i].text == text) return &words[i];
    return nullptr;
  };
  auto after = [&](const Word* w) -> const Word* {
    return w && w + 1 < words.data() + words.size() ? w + 1 : nullptr;
  };
  const double pageRight = 2040 * 72.0 / 254;
  const Word *a = find("A"), *song = find("Song");
  ASSERT_TRUE(a && song);
  EXPECT_NEAR((a->x0 + song->x1) / 2, 595.0 / 2, 4) << "the song name is centred";
  for (const char* who : {"Composer", "Arranger"}) {
    // The label, then the name itself.
    const Word* label = find(who);
    ASSERT_NE(label, nullptr) << who;
    const Word* name = find("Name", static_cast<size_t>(label - words.data()) + 1);
    ASSERT_TRUE(name && name->y0 == label->y0) << who;
    EXPECT_NEAR(name->x1, pageRight, 3) << who << " ends at the staves' right";
  }
  const Word* number = find("-1-");
  ASSERT_NE(number, nullptr);
  EXPECT_GT(number->y0, 842 - 60) << "the page number at the bottom";
  EXPECT_NE(find("Cm7"), nullptr);
  EXPECT_NE(find("Verse"), nullptr);
  const Word *oh = find("Oh"), *sing = find("Sing");
  ASSERT_TRUE(oh && sing);
  EXPECT_GT(sing->y0, oh->y0 + 10) << "two lyric rows, each under its track";
  const Word* equals = find("=");
  ASSERT_NE(equals, nullptr);
  const Word* tempo = after(equals);
  ASSERT_TRUE(tempo && tempo->text == "120") << "\" = 120\"";
  EXPECT_NEAR(tempo->y0, equals->y0, 2);
  if (const char* shots = std::getenv("ZEP_SHOT_DIR"))
    std::system(("pdftoppm -png -r 100 -f 1 -l 1 -singlefile " + pdf + " " + shots + "/printed_rich_page").c_str());
  std::remove(pdf.c_str());
}

// Page 1's tempo heading in both sizes: a quarter note standing on the baseline of the " = 120"
// that follows it, from the staves' left (the ink the heading adds to the page printed without it),
// the whole of it above the first staff's top line and the measure number standing on that line.
TEST_F(Printing, TheTempoHeadingIsAQuarterNoteBeforeItsFigure) {
  ZEP_REQUIRE_TOOL(HasTool("pdftoppm") && HasTool("pdftotext"), "poppler-utils");
  AddNotesTo(m_midi, m_block, {{0, 60, m_q}});
  for (const BOOL small : {FALSE, TRUE}) {
    SCOPED_TRACE(small ? "small" : "normal");
    PageRaster pages[2];
    std::vector<PdfWord> words;
    for (const BOOL tempo : {FALSE, TRUE}) {
      NewPrint();
      m_print->m_bTrackNames = FALSE;
      m_print->m_bSmallSize = small;
      m_print->m_bPrintTempo = tempo;
      m_print->m_bMeasureNumbers = TRUE;
      const std::string base = ::testing::TempDir() + "/zep-stafftempo-" + std::to_string(getpid());
      const std::string pdf = base + ".pdf";
      ASSERT_TRUE(PrintToPdf(m_print.get(), pdf));
      if (tempo) words = PdfWords(pdf, 1);
      pages[tempo] = RasterisePage(pdf, base, 1, true);
      std::remove(pdf.c_str());
    }
    const PdfWord *equals = nullptr, *figure = nullptr;
    for (size_t i = 0; i + 1 < words.size() && !equals; ++i)
      if (words[i].text == "=" && words[i + 1].text == "120") equals = &words[i], figure = &words[i + 1];
    ASSERT_TRUE(equals) << "\" = 120\"";
    // Pixels of the raster (0.1 mm) from points.
    auto px = [](double pt) { return static_cast<int>(std::lround(pt * 254 / 72)); };
    const int left = m_print->m_nStaffLeft;
    const CRect note = AddedInk(pages[0], pages[1], left - 20, px(equals->x0), px(figure->y0) - 60, px(figure->y1) + 3);
    ASSERT_FALSE(note.IsRectEmpty()) << "no note before the figure";
    EXPECT_GE(note.left, left - 2) << "from the staves' left";
    EXPECT_GT(note.Height(), 2 * note.Width()) << "a head and its stem";
    // The figure's baseline lies about a fifth of its box above the box's bottom.
    const int baseline = px(figure->y1 - 0.22 * (figure->y1 - figure->y0));
    EXPECT_NEAR(note.bottom, baseline, 6) << "the note stands on the figure's baseline";
    EXPECT_LT(note.top, (px(figure->y0) + px(figure->y1)) / 2) << "and rises above the figure's middle";

    // The heading's rows, down to the staff's middle line, against the number's ink.
    const int top = StaffTopRow();
    const CRect heading = AddedInk(pages[0], pages[1], 0, pages[1].w, 0, top - 2 * m_print->m_nLineSpace);
    const PdfWord* number = nullptr;
    for (const PdfWord& w : words)
      if (w.text == "1" && px(w.x1) <= left + 25 && px(w.y1) <= top + 5 && px(w.y0) >= top - 80) number = &w;
    ASSERT_TRUE(number) << "the first system's measure number";
    PageRaster blank = pages[0];
    std::fill(blank.px.begin(), blank.px.end(), 255);
    const CRect digit = AddedInk(blank, pages[0], px(number->x0) - 2, px(number->x1) + 2, px(number->y0) - 2,
                                 px(number->y1) + 2);
    ASSERT_FALSE(digit.IsRectEmpty()) << "the number's ink";
    EXPECT_LT(heading.bottom, top) << "the heading above the staff's top line";
    EXPECT_LE(heading.bottom, digit.top) << "and above the measure number";
  }
}

// A slur and a tuplet on the printed page: printed before and after each is made (the slur of
// notes already there, the tuplet entered as the pen enters one), the page differs only over
// their notes; the slur reaches from its first note to its last, the tuplet shows its beam and,
// beyond it, its bracket's line across its notes.
TEST_F(Printing, ASlurAndATupletArePrintedOverTheirNotes) {
  ZEP_REQUIRE_TOOL(HasTool("pdftoppm"), "poppler-utils");
  const int q = m_q;
  // Measure 2: three quarters to be slurred; measure 3 takes a triplet of eighths on beat 1.
  AddNotesTo(m_midi, m_block, {{m_bar, 60, q}, {m_bar + q, 64, q}, {m_bar + 2 * q, 67, q}});
  m_pane->SetShownTracks({m_midi});
  m_print->m_nMeasuresPerLine = 4;
  const std::string base = ::testing::TempDir() + "/zep-staffgroups-" + std::to_string(getpid());
  auto print = [&](const char* name) {
    NewPrint();
    m_print->m_nMeasuresPerLine = 4;
    // Every page's staves from the same column, as the columns below are worked out.
    m_print->m_bTrackNames = FALSE;
    const std::string pdf = base + name + ".pdf";
    EXPECT_TRUE(PrintToPdf(m_print.get(), pdf));
    PageRaster page = RasterisePage(pdf, base, 1, true);
    if (const char* shots = std::getenv("ZEP_SHOT_DIR"))
      std::system(("pdftoppm -png -r 100 -f 1 -l 1 -singlefile " + pdf + " " + shots + "/printed_" + name).c_str());
    std::remove(pdf.c_str());
    return page;
  };
  // The dark pixels of `after` that `before` lacks, boxed within a stretch of columns.
  auto added = [](const PageRaster& before, const PageRaster& after, int from, int to) {
    return AddedInk(before, after, from, to);
  };
  const PageRaster plain = print("groups_plain");
  std::vector<int> x;
  std::vector<double> ticks;
  m_print->LayoutSystemX(1, 4, &x, &ticks);
  ASSERT_EQ(x.size(), 5u);
  // The system's buffer holds an x for every tick from its first measure's start.
  auto tickX = [&](int time) { return static_cast<int>(ticks[static_cast<size_t>(time)]); };
  const int S = -m_print->m_nLineSpace;

  // The slur of measure 2.
  Slur({60, 64, 67});
  const PageRaster slurred = print("groups_slur");
  EXPECT_TRUE(added(plain, slurred, 0, x[1]).IsRectEmpty()) << "measure 1 as it was";
  EXPECT_TRUE(added(plain, slurred, x[2], 2100).IsRectEmpty()) << "measures 3 and 4 as they were";
  const CRect slur = added(plain, slurred, x[1], x[2]);
  ASSERT_FALSE(slur.IsRectEmpty()) << "a slur is printed";
  EXPECT_NEAR(slur.left, tickX(m_bar), 2 * S) << "from the first note";
  EXPECT_NEAR(slur.right, tickX(m_bar + 2 * q), 3 * S) << "to the last";
  // From the first head's right edge to the last head's left edge: the notes' distance less a head.
  EXPECT_GT(slur.Width(), tickX(m_bar + 2 * q) - tickX(m_bar) - 2 * S);
  EXPECT_LT(slur.Width(), tickX(m_bar + 2 * q) - tickX(m_bar));

  // The tuplet of measure 3, against the page with the slur.
  Triplet(2 * m_bar, 71);
  const PageRaster grouped = print("groups_tuplet");
  EXPECT_TRUE(added(slurred, grouped, 0, x[2]).IsRectEmpty()) << "measures 1 and 2 as they were";
  EXPECT_TRUE(added(slurred, grouped, x[3], 2100).IsRectEmpty()) << "measure 4 as it was";
  const CRect tuplet = added(slurred, grouped, x[2], x[3]);
  ASSERT_FALSE(tuplet.IsRectEmpty()) << "a tuplet is printed";
  EXPECT_NEAR(tuplet.left, tickX(2 * m_bar), 2 * S) << "from the first note";
  EXPECT_GT(tuplet.right, tickX(2 * m_bar + 2 * (q / 3))) << "to the last";
  // Two lines across the notes: the beam, thick, and the bracket's, thin.
  std::vector<int> runs;
  for (int y = tuplet.top; y < tuplet.bottom; ++y) {
    int run = 0, longest = 0;
    for (int c = tuplet.left; c < tuplet.right; ++c) {
      run = grouped.Dark(c, y) && !slurred.Dark(c, y) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    runs.push_back(longest);
  }
  // The bands of rows whose line reaches across: their first row and their height.
  const int across = (tickX(2 * m_bar + 2 * (q / 3)) - tickX(2 * m_bar)) * 2 / 3;
  std::vector<std::pair<int, int>> bands;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (runs[i] < across) continue;
    if (!bands.empty() && bands.back().first + bands.back().second == static_cast<int>(i)) ++bands.back().second;
    else bands.push_back({static_cast<int>(i), 1});
  }
  ASSERT_EQ(bands.size(), 2u) << ::testing::PrintToString(runs);
  EXPECT_GE(bands[0].second, 4) << "the beam";
  EXPECT_LE(bands[1].second, 2) << "the bracket's line, beyond the beam from the heads (stems down)";
  EXPECT_GT(bands[1].first, bands[0].first + bands[0].second);
}

// The heads of a printed chord stand in one column at their time, but a head a second above the
// one below it moves one head to the right, and a head above a moved one stands in the column
// again: each head added to a chord is found on the page where the rule puts it. Whole notes
// have no stem to share, and their heads, standing free at one time, follow the same rule.
TEST_F(Printing, APrintedChordPutsAHeadASecondAboveTheOneBelowItInASecondColumn) {
  ZEP_REQUIRE_TOOL(HasTool("pdftoppm"), "poppler-utils");
  m_pane->SetShownTracks({m_midi});
  struct Case {
    const char* what;
    std::vector<int> chord;  // keys there before
    int added;
    int from, to;  // the columns (0 the chord's, 1 the second) the new ink spans
    int beats;     // the notes' length
    int at = 0;    // their beat in measure 2, from 0
  };
  const Case cases[] = {
      {"E over C, a third: the same column", {60}, 64, 0, 0, 1},
      {"D between C and E: the second column", {60, 64}, 62, 1, 1, 1},
      {"F over C-D-E: the second column, as D", {60, 62, 64}, 65, 1, 1, 1},
      {"E over C-D, D moved: the column again", {60, 62}, 64, 0, 0, 1},
      {"D under E alone: D takes the column, E moves to the second", {64}, 62, 0, 1, 1},
      {"free heads: E over C, the same column", {60}, 64, 0, 0, 4},
      {"free heads: D over C, the second column", {60}, 62, 1, 1, 4},
      {"free heads: F over C-D-E, as D", {60, 62, 64}, 65, 1, 1, 4},
      {"free heads: D under E, E moves", {64}, 62, 0, 1, 4},
      {"on the third beat: E over C in the column at its time", {60}, 64, 0, 0, 1, 2},
      {"on the third beat: D between C and E beside it", {60, 64}, 62, 1, 1, 1, 2},
  };
  std::map<int, int> widths;  // a head's width by length, from its first case
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int time = m_bar + c.at * m_q;  // the chord in measure 2 of a four-measure system
    const int undo = m_doc->GetUndoIndex();
    std::vector<Note> notes;
    for (int key : c.chord) notes.push_back({time, key, c.beats * m_q});
    AddNotesTo(m_midi, m_block, notes);
    const PageRaster before = PrintPage1(4, "chord");
    AddNotesTo(m_midi, m_block, {{time, c.added, c.beats * m_q}});
    const PageRaster after = PrintPage1(4, "chord");
    std::vector<int> x;
    std::vector<double> ticks;
    m_print->LayoutSystemX(1, 4, &x, &ticks);
    ASSERT_EQ(x.size(), 5u);
    // The pixels the added head brought, within measure 2.
    const CRect box = AddedInk(before, after, x[1], x[2]);
    ASSERT_FALSE(box.IsRectEmpty());
    // The chord's column is centred on its time.
    const int at = static_cast<int>(ticks[static_cast<size_t>(time)]);
    int& w = widths[c.beats];
    if (!w) {
      w = box.Width();
      EXPECT_NEAR(w, -m_print->m_nLineSpace * (c.beats == 4 ? 1.8 : 1.3), 6) << "a head's ink";
    }
    EXPECT_NEAR(box.left, at - w / 2 + c.from * w, 3) << "time at " << at << ", head " << w;
    EXPECT_NEAR(box.right, at + w / 2 + c.to * w, 3) << "time at " << at << ", head " << w;
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
  }
}

// A single grace note is printed centred on its own time: its small head, a stem up from the
// head's right with its flag, a slash across the stem for a slashed kind, an accidental left of
// the head and a ledger line through a head below the staff. Each is the ink one change adds.
TEST_F(Printing, APrintedGraceNoteStandsOnItsTimeWithItsStemSlashAccidentalAndLedgerLine) {
  ZEP_REQUIRE_TOOL(HasTool("pdftoppm"), "poppler-utils");
  m_pane->SetShownTracks({m_midi});
  // Measure 2 holds one whole note at its start; the graces go to its middle.
  AddNotesTo(m_midi, m_block, {{m_bar, 79, m_bar}});
  const int time = m_bar + 2 * m_q, S = -m_print->m_nLineSpace;
  CStaffLayout& l = m_pane->m_layout;
  auto withGrace = [&](int kind, int key) {
    const int undo = m_doc->GetUndoIndex();
    l.m_curRow = 0;
    l.m_curBlock = m_block;
    {
      CDocAccess read(m_staff);
      l.RebuildTables();
      EXPECT_EQ(l.InsertGraceNote(kind, time, key, 100, 100), 0u);
    }
    PageRaster page = PrintPage1(4, "grace");
    while (m_doc->GetUndoIndex() > undo) EXPECT_TRUE(m_doc->Undo());
    return page;
  };
  const PageRaster none = PrintPage1(4, "grace");
  std::vector<int> x;
  std::vector<double> ticks;
  m_print->LayoutSystemX(1, 4, &x, &ticks);
  ASSERT_EQ(x.size(), 5u);
  const int at = static_cast<int>(ticks[static_cast<size_t>(time)]);
  // The small head among the ink a grace added, below its stem: the rows where it is wider than
  // a stem or a flag and narrower than a ledger line; its columns and its middle row.
  struct Head {
    int left = 0, right = 0;
    double row = 0;
  };
  auto headOf = [&](const PageRaster& before, const PageRaster& after, const CRect& box) {
    Head h{box.right, box.left, 0};
    int first = -1, last = -1;
    for (int y = std::max<int>(box.top, box.bottom - 3 * S / 2); y < box.bottom; ++y) {
      int count = 0, left = box.right, right = box.left;
      for (int c = box.left; c < box.right; ++c)
        if (after.Dark(c, y) && !before.Dark(c, y)) ++count, left = std::min(left, c), right = std::max(right, c + 1);
      if (count < S / 2 || count > S * 6 / 5) continue;
      if (first < 0) first = y;
      last = y;
      h.left = std::min(h.left, left), h.right = std::max(h.right, right);
    }
    h.row = (first + last) / 2.0;
    return h;
  };
  const int top = StaffTopRow();

  // F, in the bottom space: stem up.
  const PageRaster plainGrace = withGrace(1, 65);
  const CRect grace = AddedInk(none, plainGrace, x[1], x[2]);
  ASSERT_FALSE(grace.IsRectEmpty()) << "a grace note in measure 2";
  const Head head = headOf(none, plainGrace, grace);
  EXPECT_NEAR((head.left + head.right) / 2.0, at, 2.5) << "centred on its time at " << at;
  EXPECT_NEAR(head.row, top + 3.5 * S, 2) << "centred in its space";
  EXPECT_LT(head.right - head.left, S) << "a small head";
  EXPECT_LT(grace.top, head.row - 2 * S) << "its stem";
  EXPECT_GE(grace.right, head.right) << "the stem and flag on the head's right";

  // The slashed kinds: a slash from the stem up across the flag, above the head.
  for (int kind : {2, 3, 4}) {
    const CRect slash = AddedInk(plainGrace, withGrace(kind, 65), x[1], x[2], 0, static_cast<int>(head.row) - S / 2);
    ASSERT_FALSE(slash.IsRectEmpty()) << "a slash on kind " << kind;
    EXPECT_LE(slash.left, head.right + 3) << "from the stem, kind " << kind;
    EXPECT_GT(slash.right, head.right + S / 2) << "across the flag, kind " << kind;
    EXPECT_GT(slash.top, grace.top - S / 2) << "beside the stem's end, kind " << kind;
  }

  // F sharp: a small sharp just before the head, level with it.
  const CRect sharp = AddedInk(plainGrace, withGrace(1, 66), x[1], head.left + 1);
  ASSERT_FALSE(sharp.IsRectEmpty()) << "a sharp";
  EXPECT_GE(sharp.right, head.left - S / 2) << "just before the head";
  EXPECT_NEAR((sharp.top + sharp.bottom - 1) / 2.0, head.row, 2.5) << "level with the head";

  // C under the staff: its head on a ledger line one space below the bottom line, the line
  // reaching out on both sides of the head.
  const PageRaster low = withGrace(1, 60);
  const CRect c4 = AddedInk(none, low, x[1], x[2]);
  ASSERT_FALSE(c4.IsRectEmpty());
  const Head lowHead = headOf(none, low, c4);
  const int ledger = top + 5 * S;
  EXPECT_NEAR(lowHead.row, ledger, 2) << "the head on its ledger line";
  auto added = [&](int c, int y) { return low.Dark(c, y) && !none.Dark(c, y); };
  auto near = [&](int c, int y) { return added(c, y - 1) || added(c, y) || added(c, y + 1); };
  EXPECT_TRUE(near(lowHead.left - 2, ledger)) << "the ledger line left of the head, row " << ledger;
  EXPECT_TRUE(near(lowHead.right + 2, ledger)) << "and right of it";
  EXPECT_FALSE(near(lowHead.left - 2, ledger - S / 2)) << "one line";
  EXPECT_FALSE(near(lowHead.left - 2, ledger + S / 2));
}

// A printed beam follows its notes within a slope of 0.2: level over equal notes, held to 0.2
// over two octaves either way (on the page's rows, down the page positive), its own slope over a
// third.
TEST_F(Printing, APrintedBeamKeepsWithinASlopeOfOneFifth) {
  ZEP_REQUIRE_TOOL(HasTool("pdftoppm"), "poppler-utils");
  m_pane->SetShownTracks({m_midi});
  const std::string base = ::testing::TempDir() + "/zep-staffbeam-" + std::to_string(getpid());
  struct Case {
    const char* what;
    int first, second;
    int steps;  // from the first head up to the second
    bool held;
  };
  const Case cases[] = {
      {"equal notes: level", 67, 67, 0, false},
      {"two octaves up: held to rise by a fifth", 57, 81, 14, true},
      {"two octaves down: held to fall by a fifth", 81, 57, -14, true},
      {"a third up: its own slope, under a fifth", 67, 71, 2, false},
  };
  const int time = 2 * m_q, q = m_q;  // two eighths on the first measure's third beat, mid-page
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int undo = m_doc->GetUndoIndex();
    AddNotesTo(m_midi, m_block, {{time, c.first, q / 2}, {time + q / 2, c.second, q / 2}});
    NewPrint();
    m_print->m_nMeasuresPerLine = 1;  // a wide measure: the beam runs long
    m_print->m_bTrackNames = FALSE;
    const std::string pdf = base + ".pdf";
    ASSERT_TRUE(PrintToPdf(m_print.get(), pdf));
    const PageRaster page = RasterisePage(pdf, base, 1, true);
    std::remove(pdf.c_str());
    std::vector<int> x;
    std::vector<double> ticks;
    m_print->LayoutSystemX(1, 1, &x, &ticks);
    ASSERT_FALSE(ticks.empty());
    // Between the two stems, away from the heads: the top row of each column's beam (the first
    // run of four dark rows or more; lines and stems are thinner or elsewhere).
    const int S = -m_print->m_nLineSpace;
    const int from = static_cast<int>(ticks[static_cast<size_t>(time)]) + 2 * S;
    const int to = static_cast<int>(ticks[static_cast<size_t>(time + q / 2)]) - 2 * S;
    ASSERT_GT(to - from, 10 * S);
    auto beamTop = [&](int column) {
      int run = 0;
      for (int y = 0; y < page.h; ++y) {
        run = page.Dark(column, y) ? run + 1 : 0;
        if (run == 4) return y - 3;
      }
      return -1;
    };
    const int left = beamTop(from), right = beamTop(to);
    ASSERT_GE(left, 0) << "a beam at column " << from;
    ASSERT_GE(right, 0) << "a beam at column " << to;
    // Its own slope: the heads' rise over their distance.
    const double own = -c.steps * S / 2.0 / (ticks[static_cast<size_t>(time + q / 2)] - ticks[static_cast<size_t>(time)]);
    ASSERT_EQ(std::abs(own) > 0.2, c.held) << own;
    const double want = std::clamp(own, -0.2, 0.2);
    EXPECT_NEAR(static_cast<double>(right - left) / (to - from), want, 0.02) << left << " to " << right;
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
  }
}

// A printed dot stands right of its head: level with a head in a space, half a space up beside a
// head on a line (a staff line or a ledger line), so that no line runs through it.
TEST_F(Printing, APrintedDotBesideAHeadOnALineStandsInTheSpaceAbove) {
  ZEP_REQUIRE_TOOL(HasTool("pdftoppm"), "poppler-utils");
  m_pane->SetShownTracks({m_midi});
  struct Case {
    const char* what;
    int key;
    int halfSpaces;  // the head's centre below the top line
    bool onLine;
  };
  const Case cases[] = {
      {"E on the bottom line", 64, 8, true},
      {"F in the bottom space", 65, 7, false},
      {"B on the middle line", 71, 4, true},
      {"C in the third space", 72, 3, false},
      {"A on the first ledger line above", 81, -2, true},
      {"G above it, in a space", 79, -1, false},
  };
  const int half = -m_print->m_nLineSpace / 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int undo = m_doc->GetUndoIndex();
    AddNotesTo(m_midi, m_block, {{0, c.key, m_q}});
    const PageRaster plain = PrintPage1(1, "dot");
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
    AddNotesTo(m_midi, m_block, {{0, c.key, 3 * m_q / 2}});
    const PageRaster dotted = PrintPage1(1, "dot");
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
    std::vector<int> x;
    std::vector<double> ticks;
    m_print->LayoutSystemX(1, 1, &x, &ticks);
    ASSERT_FALSE(ticks.empty());
    // Right of the head and its stem, well before the next beat: the dot and nothing else.
    const int at = static_cast<int>(ticks[0]), w = 2 * half;
    const CRect dot = AddedInk(plain, dotted, at + w / 2 + 3, at + 3 * w);
    ASSERT_FALSE(dot.IsRectEmpty()) << "a dot right of the head at " << at;
    EXPECT_LE(dot.Height(), half) << "one dot";
    const double centre = (dot.top + dot.bottom - 1) / 2.0;
    const int want = StaffTopRow() + c.halfSpaces * half - (c.onLine ? half : 0);
    EXPECT_NEAR(centre, want, 2.5) << "rows " << dot.top << " to " << dot.bottom;
  }
}

// A percussion track's printed rests stand apart by lane, the even lane's above the odd one's and
// closer on a one-line staff; the lower stave's lanes only when its second lane is written. The
// whole-measure rests of measure 2, against the plain rest of an ordinary staff.
TEST_F(Printing, APercussionTracksPrintedRestsStandApartByLane) {
  ZEP_REQUIRE_TOOL(HasTool("pdftoppm"), "poppler-utils");
  m_pane->SetShownTracks({m_midi});
  CStaffSetting* s = m_pane->GetRowSetting(0);
  const int S = -m_print->m_nLineSpace, L = (static_cast<int>(s->m_value23 & 0xFF) + 4) * S;
  // The top rows of the rests: ink off the staff lines around the measure's middle, each rest
  // apart from the next by more than a line's rows.
  auto restTops = [&](const PageRaster& page) {
    std::vector<int> x;
    std::vector<double> ticks;
    m_print->LayoutSystemX(1, 2, &x, &ticks);
    const int mid = (x[1] + x[2]) / 2, lineColumn = x[1] + S;  // beside the bar line: the lines only
    std::vector<int> tops;
    int last = -100;
    // The first system's staves only.
    const int top = StaffTopRow();
    for (int y = top - 4 * S; y < std::min(page.h, top + L + 8 * S); ++y) {
      if (page.Dark(lineColumn, y)) continue;
      bool ink = false;
      for (int c = mid - 2 * S; c < mid + 2 * S && !ink; ++c) ink = page.Dark(c, y);
      if (!ink) continue;
      if (y > last + 3) tops.push_back(y);
      last = y;
    }
    return tops;
  };
  struct Case {
    const char* what;
    BYTE kind, staves, voices;
    WORD oneLine;
    std::vector<double> drops;  // each rest's top below the plain one's, in line spaces
  };
  const double l = static_cast<double>(L) / S;
  const Case cases[] = {
      {"an ordinary staff: the plain rest", 0, 0, 0x01, 0, {0}},
      {"percussion, lane 0 alone: a space higher", 2, 0, 0x01, 0, {-1}},
      {"lanes 0 and 1 on five lines", 2, 0, 0x03, 0, {-1, 2}},
      {"lanes 0 and 1 on one line", 2, 0, 0x03, 0x01, {0, 1.5}},
      {"lane 2 without lane 3: plain on the lower stave", 2, 1, 0x05, 0, {-1, l}},
      {"lanes 2 and 3 apart on the lower stave", 2, 1, 0x0D, 0, {-1, l - 1, l + 2}},
      {"lanes 2 and 3 on a one-line lower stave", 2, 1, 0x0D, 0x11, {0, l, l + 1.5}},
  };
  int plain = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s->m_byte0 = c.kind;
    s->m_byte1 = c.staves;
    s->m_byte7 = c.voices;
    s->m_word2 = c.oneLine;
    const std::vector<int> tops = restTops(PrintPage1(2, "rests"));
    ASSERT_EQ(tops.size(), c.drops.size()) << ::testing::PrintToString(tops);
    if (plain < 0) plain = tops[0];
    for (size_t i = 0; i < tops.size(); ++i)
      EXPECT_NEAR(tops[i], plain + c.drops[i] * S, 3) << "rest " << i << " of " << ::testing::PrintToString(tops);
  }
}

// The Staff Print Setup as the preview's Set-up runs it: OK takes the dialog's values and
// paginates again (the print dialog's last page follows), Cancel keeps everything; a start
// measure of 0 becomes 1 and one past the last measure the last.
// The track list's columns are as wide as their headers make them: number, name and print tick
// one and a half, three and a half and one and a tenth header widths.
TEST_F(Printing, TheSetUpsTrackColumnsAreSizedByTheirHeaders) {
  shell::test::DialogScript<CDialog> dialogs;
  AfxAddModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs);
  std::vector<int> widths, wanted;
  dialogs.script = [&](CDialog& d) {
    auto* setup = dynamic_cast<CStaffPrintSetupDlg*>(&d);
    ASSERT_NE(setup, nullptr);
    const int tenths[] = {15, 35, 11};
    for (int i = 0; i < setup->m_grid.GetColumnCount(); ++i) {
      const CPbColumn* column = setup->m_grid.GetColumn(i);
      widths.push_back(column->m_nSize);
      wanted.push_back(setup->m_grid.MeasureText(column->GetText()).cx * tenths[i] / 10);
    }
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  };
  m_print->PrintSetup(nullptr);
  AfxRemoveModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs);
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_EQ(widths, wanted);
}

TEST_F(Printing, TheSetUpDialogPaginatesAgainOnOkAndKeepsTheStartMeasureInRange) {
  shell::test::DialogScript<CDialog> dialogs;
  AfxAddModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs);
  CPrintInfo info;
  m_print->m_pPrintInfo = &info;
  m_print->m_nMeasuresPerLine = 4;
  ASSERT_TRUE(Paginate());
  const int pages = m_print->m_nPageCount;
  struct Entry {
    const char* typed;
    UINT shown;
  };
  std::vector<UINT> shown;
  dialogs.script = [&](CDialog& d) {
    for (const Entry e : {Entry{"0", 1}, Entry{"99", 40}, Entry{"7", 7}}) {
      d.SetDlgItemText(IDC_START_MEASURE, e.typed);
      d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_START_MEASURE, EN_KILLFOCUS),
                    reinterpret_cast<LPARAM>(d.GetDlgItem(IDC_START_MEASURE)->GetSafeHwnd()));
      shown.push_back(d.GetDlgItemInt(IDC_START_MEASURE));
    }
    d.SetDlgItemText(IDC_START_MEASURE, "1");
    static_cast<CComboBox*>(d.GetDlgItem(IDC_MEASURES_PER_LINE))->SetCurSel(1);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_TRUE(m_print->PrintSetup(nullptr));
  EXPECT_EQ(shown, (std::vector<UINT>{1, 40, 7}));
  EXPECT_EQ(m_print->m_nMeasuresPerLine, 2);
  EXPECT_EQ(m_print->m_nMeasuresPerPage, 2 * m_print->m_nLinesPerPage);
  EXPECT_EQ(m_print->m_nPageCount, (40 + m_print->m_nMeasuresPerPage - 1) / m_print->m_nMeasuresPerPage);
  EXPECT_GT(m_print->m_nPageCount, pages);
  EXPECT_EQ(info.GetMaxPage(), static_cast<UINT>(m_print->m_nPageCount));
  dialogs.script = [&](CDialog& d) {
    static_cast<CComboBox*>(d.GetDlgItem(IDC_MEASURES_PER_LINE))->SetCurSel(7);
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  };
  const int before = m_print->m_nPageCount;
  EXPECT_FALSE(m_print->PrintSetup(nullptr));
  EXPECT_EQ(m_print->m_nMeasuresPerLine, 2);
  EXPECT_EQ(m_print->m_nPageCount, before);
  AfxRemoveModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs);
  m_print->m_pPrintInfo = nullptr;
}

// The preview repaints its pages for the score data's refresh only; other hints leave it alone.
TEST_F(Printing, ThePreviewRepaintsForTheScoreDatasRefreshOnly) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              CRect(0, 0, 400, 400), nullptr, 0));
  auto* preview = new CStaffPrintPreview;  // the window deletes it
  ASSERT_TRUE(preview->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 300), &parent, 1));
  AfxProcessEvents(20);
  struct Case {
    const char* what;
    GUID kind;
    bool fromScoreData;
    bool repaints;
  };
  const Case cases[] = {{"the score data's refresh", SCORENOTIFY_UNDO, true, true},
                        {"another score-data change", SCORENOTIFY_STAFFINFO, true, false},
                        {"a host notification of the same kind", SCORENOTIFY_UNDO, false, false}};
  for (const Case& c : cases) {
    preview->ValidateRect(nullptr);
    tagMPNOTIFY record{};
    record.kind = c.kind;
    std::unique_ptr<CObject> hint;
    if (c.fromScoreData) hint = std::make_unique<CStaffMPmsg>(record);
    else hint = std::make_unique<CMPmsg>(record);
    preview->OnHint(hint.get());
    CRect update;
    EXPECT_EQ(preview->GetUpdateRect(&update) != FALSE, c.repaints) << c.what;
  }
  parent.DestroyWindow();
}

// Repeat bars on paper are thinner than in the preview: at 14 units a line space a start repeat
// inside the system and an end repeat at its third bar line are 4 and 1 units printed against 5
// and 2 previewed, each against its measure's bar line (the font's bar segment, 2 units from the
// line's x on the preview's raster, a unit further left on the PDF's). The start repeat's passes
// stand over it.
TEST_F(Printing, RepeatBarsArePrintedThinnerThanPreviewed) {
  ZEP_REQUIRE_TOOL(HasTool("pdftoppm"), "poppler-utils");
  // The start repeat is played three times: its count byte holds the passes less two.
  ASSERT_EQ(m_pane->m_layout.InsertConductorMark(0, 71, m_bar, 1, 0), 0u);      // opens measure 2
  ASSERT_EQ(m_pane->m_layout.InsertConductorMark(1, 71, 3 * m_bar, 0, 0), 0u);  // closes measure 3
  NewPrint();
  m_print->m_nMeasuresPerLine = 4;
  const std::string base = ::testing::TempDir() + "/zep-staffrepeatbars-" + std::to_string(getpid());
  const std::string pdf = base + ".pdf";
  ASSERT_TRUE(PrintToPdf(m_print.get(), pdf));
  const PageRaster printed = RasterisePage(pdf, base, 1, true);
  const std::vector<PdfWord> words = PdfWords(pdf, 1);
  std::remove(pdf.c_str());
  ASSERT_EQ(printed.w, 2100);
  CBitmap page;
  ASSERT_TRUE(PreviewPage1(&page, 254));
  CDC read;
  read.CreateCompatibleDC(nullptr);
  CBitmap* old = read.SelectObject(&page);
  ASSERT_EQ(m_print->m_nLineSpace, -14);
  std::vector<int> x;
  std::vector<double> ticks;
  m_print->LayoutSystemX(1, 4, &x, &ticks);
  ASSERT_GE(x.size(), 4u);
  // The upper staff's first space, which no staff line and no repeat dot crosses.
  const int row = -(m_print->m_nSystemGap + m_print->m_nTextRows - 200) + 7;
  // The dark runs of the row in [from, to): first column and width.
  auto runs = [&](const std::function<bool(int)>& dark, int from, int to) {
    std::vector<std::pair<int, int>> out;
    for (int c = from; c < to; ++c) {
      if (!dark(c)) continue;
      const int first = c;
      while (c < to && dark(c)) ++c;
      out.push_back({first, c - first});
    }
    return out;
  };
  // The passes stand over the start repeat's bar, above the staff.
  const auto count = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == "x3"; });
  ASSERT_NE(count, words.end());
  EXPECT_NEAR(count->x0 * 254 / 72, x[1], 4);
  EXPECT_LT(count->y1 * 254 / 72, row - 7);
  // In bold italic: its "3" leans right, where the upright "3" of measure number 13, bold in
  // the same face, stands straight. The lean: how much further right the right half of a word
  // starts in its top third than in its bottom third.
  auto lean = [&](const PdfWord& w) {
    const int left = static_cast<int>((w.x0 + w.x1) / 2 * 254 / 72), right = static_cast<int>(w.x1 * 254 / 72) + 2;
    int top = -1, bottom = -1;
    for (int y = static_cast<int>(w.y0 * 254 / 72) - 2; y <= static_cast<int>(w.y1 * 254 / 72) + 2; ++y)
      for (int c = left; c < right; ++c)
        if (printed.Dark(c, y)) {
          if (top < 0) top = y;
          bottom = y;
        }
    auto inkFrom = [&](int from, int to) {
      int first = right;
      for (int y = from; y < to; ++y)
        for (int c = left; c < first; ++c)
          if (printed.Dark(c, y)) first = c;
      return first;
    };
    const int third = (bottom - top) / 3;
    return inkFrom(top, top + third) - inkFrom(bottom - third, bottom + 1);
  };
  const auto thirteen = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == "13"; });
  ASSERT_NE(thirteen, words.end());
  EXPECT_GE(lean(*count), lean(*thirteen) + 2);
  auto onPaper = [&](int c) { return printed.Dark(c, row); };
  auto inPreview = [&](int c) { return read.GetPixel(c, row) == RGB(0, 0, 0); };
  const int a = x[1], b = x[3];
  struct Case {
    const char* what;
    int from, to;
    std::vector<std::pair<int, int>> paper, preview;
  };
  const Case cases[] = {
      {"start repeat: bar line with the thick bar, then the thin one", a - 6, a + 12,
       {{a - 1, 5}, {a + 8, 1}}, {{a, 5}, {a + 8, 2}}},
      {"end repeat: the thin bar, then the thick one with the bar line", b - 14, b + 4,
       {{b - 10, 1}, {b - 4, 5}}, {{b - 10, 2}, {b - 4, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(runs(onPaper, c.from, c.to), c.paper);
    EXPECT_EQ(runs(inPreview, c.from, c.to), c.preview);
  }
  read.SelectObject(old);
}

// A printed page draws its staves and bar lines with the page music font's segments: in the PDF's
// text, each system's staff is a run of the segment for its line count (five lines, one line,
// the tablature's four or six strings) from the staves' left to their right end, a bar segment
// stands at each bar line, and the last system ends in the final bar segment.
TEST_F(Printing, StavesAndBarLinesArePrintedWithTheMusicFontsSegments) {
  ZEP_REQUIRE_TOOL(HasTool("pdftotext"), "poppler-utils");
  struct Case {
    const char* what;
    BYTE kind, strings;
    WORD oneLine;
    int segment;  // the staff segment of the staff checked
  };
  const Case cases[] = {
      {"five lines", 0, 0, 0, 0x97},
      {"a percussion staff of one line", 2, 0, 0x01, 0xA8},
      {"a tablature of four strings", 3, 4, 0, 0xC8},
      {"a tablature of six strings", 3, 6, 0, 0xC6},
  };
  // A word of the PDF's text made of one character of the music font only (written at the
  // character's code, or at the symbol font's U+F000 + code).
  auto utf8 = [](unsigned u) {
    std::string out;
    if (u < 0x800) {
      out += static_cast<char>(0xC0 | u >> 6);
    } else {
      out += static_cast<char>(0xE0 | u >> 12);
      out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    }
    out += static_cast<char>(0x80 | (u & 0x3F));
    return out;
  };
  auto onlyOf = [&](const std::string& text, int code) {
    if (text.empty()) return false;
    for (const std::string& unit : {utf8(static_cast<unsigned>(code)), utf8(0xF000u + static_cast<unsigned>(code))}) {
      if (text.size() % unit.size()) continue;
      bool all = true;
      for (size_t i = 0; all && i < text.size(); i += unit.size()) all = text.compare(i, unit.size(), unit) == 0;
      if (all) return true;
    }
    return false;
  };
  const double pt = 72.0 / 254;  // points a page unit
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewPrint();
    CStaffSetting& s = *m_print->GetStaffTrack(0);
    s.m_byte0 = c.kind;
    s.m_byte1 = 0;
    s.m_byte22 = c.strings;
    s.m_word2 = c.oneLine;
    m_print->m_printTrack = {1, 0};
    m_print->m_nMeasuresPerLine = 8;
    const std::string base = ::testing::TempDir() + "/zep-staffsegments-" + std::to_string(getpid());
    const std::string pdf = base + ".pdf";
    ASSERT_TRUE(PrintToPdf(m_print.get(), pdf));
    ASSERT_EQ(m_print->m_nPageCount, 1);
    ASSERT_EQ(m_print->m_nLastMeasure, 40);
    const std::vector<PdfWord> words = PdfWords(pdf, 1);
    std::remove(pdf.c_str());
    const int systems = 5, L = m_print->m_nStaffLeft;
    std::vector<int> x;
    std::vector<double> ticks;
    m_print->LayoutSystemX(33, 40, &x, &ticks);
    ASSERT_EQ(x.size(), 9u);
    // Full systems end at the staves' right end, the last one (the lowest row) at its last
    // measure's end.
    // The staff segment's runs, row by row: what they cover of the line.
    std::map<long, std::vector<std::pair<double, double>>> rows;
    for (const PdfWord& w : words)
      if (onlyOf(w.text, c.segment)) rows[std::lround(w.y0)].push_back({w.x0, w.x1});
    EXPECT_EQ(rows.size(), static_cast<size_t>(systems)) << "one staff of the kind a system";
    const long last = rows.empty() ? 0 : rows.rbegin()->first;
    for (auto& [row, runs] : rows) {
      const int R = row == last ? x[8] : m_print->m_nStaffRight;
      std::sort(runs.begin(), runs.end());
      double reach = runs.front().first;
      bool gap = false;
      for (const auto& [from, to] : runs) {
        gap = gap || from > reach + 0.5;
        reach = std::max(reach, to);
      }
      EXPECT_NEAR(runs.front().first, L * pt, 0.5) << "row " << row;
      EXPECT_NEAR(reach, R * pt, 0.5) << "row " << row;
      EXPECT_FALSE(gap) << "row " << row;
    }
    // Bar segments at every bar line of a system; the final bar ends the last one.
    std::vector<double> bars, finals;
    for (const PdfWord& w : words) {
      if (onlyOf(w.text, 0x98)) bars.push_back(w.x0);
      if (onlyOf(w.text, 0x9B)) finals.push_back(w.x1);
    }
    for (size_t i = 0; i + 1 < x.size(); ++i)
      EXPECT_TRUE(std::any_of(bars.begin(), bars.end(), [&](double b) { return std::abs(b - x[i] * pt) < 0.5; }))
          << "no bar segment at x " << x[i];
    ASSERT_FALSE(finals.empty()) << "no final bar";
    EXPECT_NEAR(finals.back(), x[8] * pt, 1.0) << "the final bar ends the last measure";
  }
}

// The print preview paints each page into a one-bit page of the preview's resolution (the
// window's preview shows its pages at 100 dpi): black and white only, its staff lines on the rows
// of the printed PDF's raster scaled to that resolution, each whole across the system.
TEST_F(Printing, APreviewPageIsBlackAndWhiteWithTheStaffLinesOfThePrintedPage) {
  ZEP_REQUIRE_TOOL(HasTool("pdftoppm"), "poppler-utils");
  AddNotesTo(m_midi, m_block, {{0, 60, m_q}, {m_q, 62, m_q}, {2 * m_q, 64, 2 * m_q}, {m_bar, 67, m_bar}});
  AddNotesTo(m_midi2, m_block2, {{0, 48, m_bar}, {0, 72, m_bar}});
  NewPrint();
  m_print->m_nMeasuresPerLine = 4;
  const std::string base = ::testing::TempDir() + "/zep-staffpreview-" + std::to_string(getpid());
  const std::string pdf = base + ".pdf";
  ASSERT_TRUE(PrintToPdf(m_print.get(), pdf));
  const PageRaster printed = RasterisePage(pdf, base, 1, true);
  std::remove(pdf.c_str());
  ASSERT_EQ(printed.w, 2100);

  constexpr int kDpi = 100;
  CBitmap page;
  ASSERT_TRUE(PreviewPage1(&page, kDpi));
  BITMAP bm{};
  ASSERT_TRUE(page.GetBitmap(&bm));
  ASSERT_NEAR(bm.bmWidth, 2100 * kDpi / 254, 1);
  CDC read;
  read.CreateCompatibleDC(nullptr);
  CBitmap* old = read.SelectObject(&page);
  // The first system, both tracks: no grey, and ink.
  const int top = -(m_print->m_nSystemGap + m_print->m_nTextRows - 200);
  int ink = 0, grey = 0;
  for (int y = (top - 100) * kDpi / 254; y < (top + 400) * kDpi / 254; ++y)
    for (int x = 0; x < bm.bmWidth; ++x) {
      const COLORREF c = read.GetPixel(x, y);
      ink += c == RGB(0, 0, 0);
      grey += c != RGB(0, 0, 0) && c != RGB(255, 255, 255);
    }
  EXPECT_GT(ink, 1000);
  EXPECT_EQ(grey, 0);
  // The middles of the dark runs down one column, of the printed raster and of the preview.
  auto middles = [](int rows, const std::function<bool(int)>& dark) {
    std::vector<double> out;
    for (int y = 0; y < rows; ++y) {
      if (!dark(y)) continue;
      const int from = y;
      while (y < rows && dark(y)) ++y;
      out.push_back((from + y - 1) / 2.0);
    }
    return out;
  };
  const int column = 1500;
  const std::vector<double> lines =
      middles(printed.h, [&](int y) { return y > top - 100 && y < top + 400 && printed.Dark(column, y); });
  const int previewColumn = column * kDpi / 254;
  const std::vector<double> shown = middles(bm.bmHeight, [&](int y) {
    return y * 254 / kDpi > top - 100 && y * 254 / kDpi < top + 400 && read.GetPixel(previewColumn, y) == RGB(0, 0, 0);
  });
  ASSERT_GE(lines.size(), 10u) << "two staves of five lines";
  for (double row : lines) {
    const double scaled = row * kDpi / 254;
    const bool near = std::any_of(shown.begin(), shown.end(), [&](double r) { return std::abs(r - scaled) <= 1.0; });
    EXPECT_TRUE(near) << "the printed line at row " << row << " is not within a pixel of row " << scaled;
  }
  // Each line whole across the system: no column of the staves without it.
  const int from = (m_print->m_nStaffLeft + 10) * kDpi / 254, to = (m_print->m_nStaffRight - 10) * kDpi / 254;
  for (double row : lines) {
    const int y = static_cast<int>(std::lround(row * kDpi / 254));
    int gaps = 0;
    for (int x = from; x < to; ++x)
      gaps += read.GetPixel(x, y - 1) != RGB(0, 0, 0) && read.GetPixel(x, y) != RGB(0, 0, 0) &&
              read.GetPixel(x, y + 1) != RGB(0, 0, 0);
    EXPECT_EQ(gaps, 0) << "columns without the line at row " << y;
  }
  read.SelectObject(old);
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

std::vector<std::string> g_printBoxes;
int RecordPrintBox(LPCTSTR text, LPCTSTR, UINT) {
  g_printBoxes.emplace_back(text);
  return IDOK;
}

// On a page that holds one track's system but not two, the Staff Print Setup refuses what does
// not fit with "Too Many Lines" and keeps what was there: ticking the second track on (it stays
// off), the first track's print staff setting made a grand staff (its dialog stays open and the
// printed staff keeps its kind), "Same as StaffSetting" with a screen grand staff (the print
// setting stays); ticking a track off always works, even the last one.
TEST_F(Printing, TheSetUpRefusesWhatThePageCannotHoldAndAlwaysLetsATrackGo) {
  m_print->m_printTrack = {1, 0};
  // The shortest page that holds the first track's system with the set-up's rows.
  const StaffPrintSettings rows = m_print->Settings();
  auto fits = [&](const std::vector<BYTE>& flags) {
    return m_print->Paginate(flags, rows.smallSize, rows.printMarkers, rows.printChords, rows.pageNumbers, FALSE);
  };
  int height = 200;
  for (; height < 2970; height += 10) {
    m_print->m_rcPage.SetRect(0, 0, 2100, -height);
    if (fits({1, 0})) break;
  }
  ASSERT_LT(height, 2970);
  ASSERT_FALSE(fits({1, 1})) << "two tracks need more room";
  g_printBoxes.clear();
  AfxSetMessageBoxHook(RecordPrintBox);
  shell::test::DialogScript<CDialog> dialogs;
  AfxAddModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs);
  struct Step {
    std::vector<BYTE> flags;
    CString count;
    size_t boxes;
  };
  std::vector<Step> steps;
  bool settingStayedOpen = false;
  BYTE printedSecond = 0xFF;
  dialogs.script = [&](CDialog& d) {
    if (auto* setting = dynamic_cast<CPrintStaffSettingDlg*>(&d)) {
      setting->CheckRadioButton(IDC_SET_SINGLE, IDC_SET_BOTH, IDC_SET_BOTH);
      setting->SendMessage(WM_COMMAND, IDOK, 0);
      settingStayedOpen = setting->ContinueModal();
      return;
    }
    auto* setup = dynamic_cast<CStaffPrintSetupDlg*>(&d);
    if (!setup) return;
    auto step = [&] {
      CString count;
      setup->GetDlgItemText(IDC_STAFF_COUNT, count);
      steps.push_back({setup->GridFlags(), count, g_printBoxes.size()});
    };
    setup->OnGridCheck(1, TRUE);
    step();
    setup->OnGridCheck(0, FALSE);
    step();
    setup->OnGridCheck(0, TRUE);
    step();
    setup->m_grid.m_selFirst = 0;
    shell::test::ClickButton(*setup, IDC_STAFF_SETTING);
    step();
    printedSecond = m_print->GetStaffTrack(0)->m_byte1;
    m_pane->GetRowSetting(0)->m_byte1 = 1;
    shell::test::ClickButton(*setup, IDC_SAME_AS_SCREEN);
    step();
    setup->SendMessage(WM_COMMAND, IDOK, 0);
  };
  const BOOL confirmed = m_print->PrintSetup(nullptr);
  AfxRemoveModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs);
  AfxSetMessageBoxHook(nullptr);
  EXPECT_TRUE(confirmed);
  ASSERT_EQ(steps.size(), 5u);
  struct Expected {
    const char* what;
    std::vector<BYTE> flags;
    const char* count;
    size_t boxes;
  };
  const Expected expected[] = {
      {"the second track stays off", {1, 0}, "1", 1},
      {"the only printed track turned off", {0, 0}, "0", 1},
      {"and on again", {1, 0}, "1", 1},
      {"a grand staff refused", {1, 0}, "1", 2},
      {"the screen's grand staff refused", {1, 0}, "1", 3},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(expected[i].what);
    EXPECT_EQ(steps[i].flags, expected[i].flags);
    EXPECT_STREQ(steps[i].count, expected[i].count);
    EXPECT_EQ(steps[i].boxes, expected[i].boxes);
  }
  CString tooMany;
  tooMany.LoadString(IDS_TOO_MANY_LINES);
  for (const std::string& box : g_printBoxes) EXPECT_EQ(box, std::string(tooMany));
  EXPECT_TRUE(settingStayedOpen) << "the refused setting's dialog asks again";
  EXPECT_EQ(printedSecond, 0) << "the printed staff kept its one stave";
  EXPECT_EQ(m_print->GetStaffTrack(0)->m_byte1, 0) << "the print setting is not the screen's";
  EXPECT_EQ(m_print->m_printTrack, (std::vector<BYTE>{1, 0}));
}

// The set-up's "StaffSetting" opens the staff setting dialog on the printed track: its Track box
// lists the printed tracks and shows a chosen one's print setting, Apply gives the printing pane the setting and keeps the dialog open,
// its Tab dialog cannot ask for a split, and OK gives the next setting and closes. The window's
// own settings and the stored ones stay as they were.
TEST_F(Printing, ThePrintStaffSettingSetsThePrintedTrackOnly) {
  CStaffSetting& screen = *m_pane->GetRowSetting(0);
  const BYTE screenQuantize = screen.m_quantize;
  screen.m_byte0 = 0;
  screen.m_byte1 = 0;
  NewPrint();
  auto storedKindAndStaves = [&] {
    CDocAccess read(m_staff);
    EXPECT_TRUE(read.IsOpen());
    const CStaffSetting stored(m_midi, m_staff);
    return std::pair<int, int>(stored.m_byte0, stored.m_byte1);
  };
  const std::pair<int, int> storedBefore = storedKindAndStaves();
  // A print-only stave space on the second track, for the Track box to show when it is chosen.
  m_print->GetStaffTrack(1)->m_value23 = 7;
  shell::test::DialogScript<CDialog> dialogs;
  AfxAddModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs);
  struct Seen {
    int tracks = -1, secondStaveSpace = -1;
    BYTE appliedKind = 0xFF, appliedStaves = 0xFF, appliedQuantize = 0, appliedStaveSpace = 0;
    bool openAfterApply = false, tabShown = false, splitEnabled = true, openAfterOk = true;
  } seen;
  dialogs.script = [&](CDialog& d) {
    if (dynamic_cast<CTabSettingDlg*>(&d)) {
      seen.tabShown = true;
      seen.splitEnabled = d.GetDlgItem(IDC_TAB_SPLIT)->IsWindowEnabled();
      d.SendMessage(WM_COMMAND, IDOK, 0);
      return;
    }
    if (auto* setting = dynamic_cast<CPrintStaffSettingDlg*>(&d)) {
      auto* tracks = static_cast<CComboBox*>(setting->GetDlgItem(IDC_SET_TRACK));
      seen.tracks = tracks->GetCount();
      auto choose = [&](int row) {
        tracks->SetCurSel(row);
        setting->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SET_TRACK, CBN_SELCHANGE), 0);
      };
      choose(1);
      seen.secondStaveSpace = static_cast<CComboBox*>(setting->GetDlgItem(IDC_SET_STAVE_SPACE))->GetCurSel() + 2;
      choose(0);
      setting->CheckRadioButton(IDC_SET_SINGLE, IDC_SET_BOTH, IDC_SET_BOTH);
      static_cast<CComboBox*>(setting->GetDlgItem(IDC_SET_QUANTIZE))->SetCurSel(1);
      static_cast<CComboBox*>(setting->GetDlgItem(IDC_SET_STAVE_SPACE))->SetCurSel(3);
      shell::test::ClickButton(*setting, IDC_SET_APPLY);
      seen.openAfterApply = setting->ContinueModal();
      const CStaffSetting* printed = m_print->GetStaffTrack(0);
      seen.appliedKind = printed->m_byte0;
      seen.appliedStaves = printed->m_byte1;
      seen.appliedQuantize = printed->m_quantize;
      seen.appliedStaveSpace = static_cast<BYTE>(printed->m_value23);
      setting->CheckDlgButton(IDC_SET_TAB, BST_CHECKED);
      shell::test::ClickButton(*setting, IDC_SET_TAB);
      shell::test::ClickButton(*setting, IDC_SET_TAB_EDIT);
      setting->SendMessage(WM_COMMAND, IDOK, 0);
      seen.openAfterOk = setting->ContinueModal();
      return;
    }
    auto* setup = dynamic_cast<CStaffPrintSetupDlg*>(&d);
    if (!setup) return;
    setup->m_grid.m_selFirst = 0;
    shell::test::ClickButton(*setup, IDC_STAFF_SETTING);
    setup->SendMessage(WM_COMMAND, IDOK, 0);
  };
  m_print->PrintSetup(nullptr);
  AfxRemoveModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs);

  EXPECT_EQ(seen.tracks, m_print->TrackCount()) << "the Track box lists the printed tracks";
  EXPECT_EQ(seen.secondStaveSpace, 7) << "a chosen track shows its print setting";
  EXPECT_TRUE(seen.openAfterApply) << "Apply keeps the dialog";
  EXPECT_EQ(seen.appliedKind, 0);
  EXPECT_EQ(seen.appliedStaves, 1) << "Apply: a grand staff";
  EXPECT_EQ(seen.appliedQuantize, 4) << "Apply: 8th";
  EXPECT_EQ(seen.appliedStaveSpace, 5);
  EXPECT_TRUE(seen.tabShown);
  EXPECT_FALSE(seen.splitEnabled) << "printing never splits the strings onto channels";
  EXPECT_FALSE(seen.openAfterOk) << "OK closes once the page takes the setting";
  EXPECT_EQ(m_print->GetStaffTrack(0)->m_byte0, 3) << "OK: staff and tablature";
  // The window and the score data keep theirs.
  EXPECT_EQ(m_pane->GetRowSetting(0)->m_byte0, 0);
  EXPECT_EQ(m_pane->GetRowSetting(0)->m_byte1, 0);
  EXPECT_EQ(m_pane->GetRowSetting(0)->m_quantize, screenQuantize);
  EXPECT_EQ(storedKindAndStaves(), storedBefore) << "nothing reaches the score data";
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// The view keeps a job's set-up values, print staff settings and print flags for the next job
// while the staff window shows the same tracks in the same order; a track added since gives the
// next job the window's own staff settings and every track printed again.
// The job is named by the printed song's title on one line, as long as it is: the window
// layer cuts a job's name to its 31 characters.
TEST_F(Printing, TheJobIsNamedByTheSongsTitleOnOneLine) {
  CPianoView view;
  view.m_printLayout = std::make_unique<CStaffPrintWnd>(m_staff);
  view.m_printLayout->SetUpForPrint(m_pane.get());
  ASSERT_TRUE(view.m_printLayout->WriteSongInfo("A Score Title Of Forty Letters/Its Parts", "", ""));
  const CString name = view.GetPrintJobName();
  EXPECT_STREQ(name, "A Score Title Of Forty Letters Its Parts");
  EXPECT_EQ(name.GetLength(), 40);
  view.m_printLayout.reset();
}

TEST_F(Printing, PrintingAgainKeepsThePrintSettingsUntilTheTracksChange) {
  CPianoView view;
  auto job = [&] {
    NewPrint();
    view.TakeKeptPrintSettings(*m_print);
  };
  job();
  ASSERT_EQ(m_print->TrackCount(), 2);
  // The first job: the second track a tablature on paper and not printed, four measures a line.
  m_print->GetStaffTrack(1)->m_byte0 = 3;
  m_print->m_printTrack = {1, 0};
  m_print->m_nMeasuresPerLine = 2;
  view.KeepPrintSettings(*m_print);
  const BYTE screenKind = m_pane->GetRowSetting(1)->m_byte0;
  ASSERT_NE(screenKind, 3);
  struct Case {
    const char* what;
    std::vector<POSITION> shown;
    std::vector<BYTE> flags;
    BYTE secondKind;
  };
  const Case cases[] = {
      {"printed again", {m_midi, m_midi2}, {1, 0}, 3},
      {"and again", {m_midi, m_midi2}, {1, 0}, 3},
      {"the tracks in another order", {m_midi2, m_midi}, {1, 1}, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_pane->SetShownTracks(c.shown);
    job();
    EXPECT_EQ(m_print->m_printTrack, c.flags);
    EXPECT_EQ(m_print->m_nMeasuresPerLine, 2) << "the set-up values stay";
    if (c.secondKind != 0xFF) EXPECT_EQ(m_print->GetStaffTrack(1)->m_byte0, c.secondKind);
    else EXPECT_EQ(m_print->GetStaffTrack(1)->m_byte0, m_pane->GetRowSetting(1)->m_byte0) << "the window's own";
  }
  // A track added: the window's settings and every track printed.
  m_pane->SetShownTracks({m_midi});
  job();
  m_print->m_printTrack = {0};
  view.KeepPrintSettings(*m_print);
  m_pane->SetShownTracks({m_midi, m_midi2});
  job();
  EXPECT_EQ(m_print->m_printTrack, (std::vector<BYTE>{1, 1}));
  EXPECT_EQ(m_print->GetStaffTrack(1)->m_byte0, screenKind);
}

// A print staff setting confirmed inside the set-up, or "Same as StaffSetting", takes the set-up's
// values and print flags as they stand into the printing pane and hands them, with every printed
// track's setting, to the view at once: cancelling the set-up afterwards keeps them.
TEST_F(Printing, AStaffSettingTakenInTheSetUpIsKeptByThePaneAndTheViewAtOnce) {
  enum Action { kStaffSetting, kSameAsScreen };
  const struct {
    const char* what;
    Action action;
  } cases[] = {{"StaffSetting confirmed", kStaffSetting}, {"Same as StaffSetting", kSameAsScreen}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_pane->GetRowSetting(0)->m_byte1 = 0;
    m_pane->GetRowSetting(1)->m_word5 = 0;
    CPianoView view;
    NewPrint();
    view.TakeKeptPrintSettings(*m_print);
    m_print->m_pView = &view;
    ASSERT_EQ(m_print->TrackCount(), 2);
    ASSERT_EQ(m_print->m_nMeasuresPerLine, 4);
    shell::test::DialogScript<CDialog> dialogs;
    AfxAddModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs);
    dialogs.script = [&](CDialog& d) {
      if (auto* setting = dynamic_cast<CPrintStaffSettingDlg*>(&d)) {
        setting->CheckRadioButton(IDC_SET_SINGLE, IDC_SET_BOTH, IDC_SET_BOTH);
        setting->SendMessage(WM_COMMAND, IDOK, 0);
        return;
      }
      auto* setup = dynamic_cast<CStaffPrintSetupDlg*>(&d);
      if (!setup) return;
      static_cast<CComboBox*>(setup->GetDlgItem(IDC_MEASURES_PER_LINE))->SetCurSel(1);
      setup->OnGridCheck(1, FALSE);
      if (c.action == kStaffSetting) {
        setup->m_grid.m_selFirst = 0;
        shell::test::ClickButton(*setup, IDC_STAFF_SETTING);
      } else {
        // The window's second staff in the bass clef.
        m_pane->GetRowSetting(1)->m_word5 = 1;
        shell::test::ClickButton(*setup, IDC_SAME_AS_SCREEN);
      }
      setup->SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_FALSE(m_print->PrintSetup(nullptr)) << "the set-up was cancelled";
    AfxRemoveModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs);
    EXPECT_EQ(m_print->m_nMeasuresPerLine, 2) << "the pane took the set-up's values";
    EXPECT_EQ(m_print->m_printTrack, (std::vector<BYTE>{1, 0}));
    ASSERT_TRUE(view.m_printSettings);
    EXPECT_EQ(view.m_printSettings->measuresPerLine, 2) << "and the view";
    EXPECT_EQ(view.m_printFlags, (std::vector<BYTE>{1, 0}));
    ASSERT_EQ(view.m_printTracks.size(), 2u);
    if (c.action == kStaffSetting) {
      EXPECT_EQ(m_print->GetStaffTrack(0)->m_byte1, 1) << "a grand staff on paper";
      EXPECT_EQ(view.m_printTracks[0]->m_byte1, 1) << "the view keeps the printed tracks' settings";
    } else {
      EXPECT_EQ(m_print->GetStaffTrack(1)->m_word5, 1) << "the window's clef on paper";
      EXPECT_EQ(view.m_printTracks[1]->m_word5, 1) << "the view keeps the printed tracks' settings";
    }
    m_print->m_pView = nullptr;
  }
  m_pane->GetRowSetting(1)->m_word5 = 0;
}

}  // namespace
}  // namespace zep::staff::test
