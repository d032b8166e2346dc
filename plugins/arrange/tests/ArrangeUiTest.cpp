// The arranger window on songs read into the program's host: the canvas's time grid and
// conversions, its chord boxes and the chords they write, the chord items, what a paint puts
// on the drawing surface, and the page hosted as the host shows it.
#include <algorithm>
#include <set>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "framework/doc/Lists.h"
#include "framework/plugins/PageSite.h"
#include "main/host/HostEventList.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/Cursors.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/PropPage.h"
#include "platform/afx/ui/SpinButtonCtrl.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/win32/Profile.h"
#include "plugins/arrange/chord/ChordNames.h"
#include "plugins/arrange/doc/SongGuards.h"
#include "plugins/arrange/tests/ArrangeFixture.h"
#include "plugins/arrange/ui/ArrangeCanvas.h"
#include "interfaces/MPClient.h"
#include "interfaces/MPGuids.h"
#include "plugins/arrange/ui/ArrangeFrm.h"
#include "plugins/arrange/ui/ArrangeTimeEdit.h"
#include "plugins/arrange/ui/ArrangeView.h"
#include "plugins/arrange/ui/BlockPropPage.h"
#include "plugins/arrange/ui/ChordDlg.h"
#include "plugins/arrange/ui/CreateStyleDlg.h"
#include "plugins/arrange/ui/StyleBlkColorDlg.h"
#include "plugins/arrange/ui/StyleSetupDlg.h"
#include "plugins/arrange/ui/PlaybackPage.h"
#include "plugins/arrange/ui/RepeatButton.h"
#include "plugins/arrange/ui/RepeatDlg.h"
#include "plugins/arrange/ui/RunDialog.h"
#include "plugins/arrange/ui/RunPlacement.h"
#include "plugins/arrange/ui/SelectBlockDlg.h"
#include "plugins/arrange/ui/SetupDialog.h"
#include "plugins/arrange/ui/UiIds.h"
#include "testing/FaultyEventList.h"
#include "testing/KeyStrokes.h"

CWinApp theApp("ZepArrangeUiTest");

namespace arrangetest {
namespace {

// A song of `measures` measures at 960 ticks a quarter; `meters` are (measure, numerator,
// denominator exponent) changes after the first measure's 4/4.
std::string SongCsv(int measures, std::vector<std::tuple<int, int, int>> meters = {}, int division = 960,
                 int firstNumerator = 4, int firstExponent = 2) {
  std::string csv = "0, 0, Header, 1, 2, " + std::to_string(division) + "\n1, 0, Start_track\n1, 0, Tempo, 500000\n";
  csv += "1, 0, Time_signature, " + std::to_string(firstNumerator) + ", " + std::to_string(firstExponent) + ", 24, 8\n";
  // Meter changes stand at measure starts of the meter before them.
  int64_t t = 0;
  int numerator = firstNumerator, exponent = firstExponent, at = 1;
  for (auto [measure, n, e] : meters) {
    t += static_cast<int64_t>(measure - at) * numerator * (division * 4 >> exponent);
    csv += "1, " + std::to_string(t) + ", Time_signature, " + std::to_string(n) + ", " + std::to_string(e) + ", 24, 8\n";
    at = measure;
    numerator = n;
    exponent = e;
  }
  const int64_t end = t + static_cast<int64_t>(measures + 1 - at) * numerator * (division * 4 >> exponent) - 10;
  csv += "1, " + std::to_string(end) + ", End_track\n";
  csv += "2, 0, Start_track\n2, 0, Title_t, \"Melody\"\n2, 0, Note_on_c, 0, 60, 90\n2, 480, Note_off_c, 0, 60, 0\n";
  csv += "2, " + std::to_string(end - 400) + ", Note_on_c, 0, 62, 90\n2, " + std::to_string(end) + ", Note_off_c, 0, 62, 0\n";
  csv += "2, " + std::to_string(end) + ", End_track\n0, 0, End_of_file\n";
  return csv;
}

class Ui : public ArrangeTest {
 protected:
  void TearDown() override {
    m_canvas.reset();
    ArrangeTest::TearDown();
  }
  CArrangeCanvas& Open(const std::string& csv, int zoom = 1) {
    LoadCsv(csv);
    m_doc = Connect();
    EXPECT_NE(m_doc, nullptr);
    m_canvas = std::make_unique<CArrangeCanvas>();
    m_canvas->AttachEditor(m_doc->GetEditor());
    m_canvas->SetZoom(zoom);
    return *m_canvas;
  }
  CEditor* Ed() { return m_doc->GetEditor(); }
  int64_t At(int measure, int beat = 1, int tick = 0) { return Ed()->MeasToTime({measure, beat, tick}); }
  // The chord events of the marker block: (time, root, type).
  std::vector<std::tuple<int64_t, int, int>> SongChords() {
    std::vector<std::tuple<int64_t, int, int>> out;
    CDocReadGuard read(m_doc);
    tagMPEVENT rec{};
    POSITION e = nullptr, next = nullptr;
    if (m_doc->GetFirstEventEx(Ed()->m_markerTrack, Ed()->m_markerBlock, &e, &rec, &next, 0x3F0000)) {
      while (e) {
        if (rec.kind == MPEVENT_META && chord::IsChordEvent(rec.data, rec.length))
          out.emplace_back(rec.time, rec.data[4], rec.data[5]);
        ClearEventRecord(&rec);
        if (!next || !m_doc->GetNextEventEx(Ed()->m_markerTrack, Ed()->m_markerBlock, &e, &rec, &next, 0x3F0000)) break;
      }
      ClearEventRecord(&rec);
    }
    return out;
  }
  void InsertChord(int64_t time, BYTE root, BYTE type) {
    ASSERT_TRUE(Ed()->OpenEdit("Insert Chord Event"));
    m_canvas->WriteChordEvent(time, root, type, 0x7F, 0x7F);
    Ed()->CloseEdit(FALSE);
    Settle();
  }
  // A block of the named section from `top` to `end`, placed and marked in the song.
  CStyleBlk* Place(const std::string& section, int64_t top, int64_t end) {
    if (!m_style.GetSectionCount()) {
      const std::string path = WriteFile("ui.sty", arrange::WriteStyleFile(ArpeggioStyle({"Main A", "Fill In AA", "Intro A"})));
      EXPECT_TRUE(m_style.Read(path.c_str(), 960));
    }
    int index = 0;
    for (int i = 0; i < m_style.GetSectionCount(); ++i)
      if (m_style.GetSectionName(i) == section.c_str()) index = i;
    CStyleBlk* blk = nullptr;
    EXPECT_TRUE(Ed()->NewStyle(&blk, 0, 0, 0));
    EXPECT_TRUE(blk->LoadSection(m_style, index, static_cast<DWORD>(top), static_cast<DWORD>(end), 960,
                                 Ed()->GetPartTrkArray(), *Ed()->GetPortRef()));
    EXPECT_TRUE(Ed()->OpenEdit("Create Style Block"));
    EXPECT_NE(Ed()->AddStyle(static_cast<DWORD>(top), blk, TRUE), nullptr);
    Ed()->CloseEdit(0);
    Settle();
    return blk;
  }
  COLORREF Pixel(int x, int y) { return m_canvas->Surface()->GetSurfaceDC()->GetPixel(x, y) & 0xFFFFFF; }
  // Columns of the chord lane holding text of the colour: some of their pixels near it, not all
  // (a line is the whole column).
  int ColouredColumns(int left, int right, COLORREF colour) {
    int count = 0;
    auto near = [&](COLORREF c) {
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) > 60) return false;
      return true;
    };
    for (int x = left; x < right; ++x) {
      int hits = 0;
      for (int y = 5; y < 19; ++y) hits += near(Pixel(x, y));
      if (hits > 0 && hits < 14) ++count;
    }
    return count;
  }

  // A click: the release waits in the queue, where a press that watches for a drag finds it.
  void Click(int x, int y, WPARAM keys = MK_LBUTTON) {
    m_canvas->PostMessage(WM_LBUTTONUP, keys & ~MK_LBUTTON, MAKELPARAM(x, y));
    m_canvas->SendMessage(WM_LBUTTONDOWN, keys, MAKELPARAM(x, y));
    Settle();
  }

  std::string UndoName() {
    std::string name;
    m_song->GetUndoName(&name);
    return name;
  }

  CArrangeDoc* m_doc = nullptr;
  std::unique_ptr<CArrangeCanvas> m_canvas;
  arrange::CStyleFile m_style;
};

// ---------------------------------------------------------------- geometry

TEST_F(Ui, ZoomScalesAndMeasureWidthsFollowEachMeasuresOwnBeat) {
  const int scales[6] = {8, 10, 15, 20, 25, 30};
  for (int z = 0; z < 6; ++z) EXPECT_EQ(CArrangeCanvas::PixelScale(z), scales[z]) << "zoom " << z;
  struct Case {
    int division, numerator, exponent, zoom;
    unsigned beatWidth, beats;
  } cases[] = {
      {960, 4, 2, 1, 20, 4},  // a quarter of 960 ticks at scale 10: 80 pixels a measure
      {960, 6, 3, 2, 15, 6},  // six eighths (480 ticks) at scale 15: 90 pixels
      {960, 6, 4, 2, 7, 6},   // sixteenths (240 ticks) at scale 15: 7.5 truncated per beat
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.division << " " << c.numerator << "/" << (1 << c.exponent));
    CArrangeCanvas& canvas = Open(SongCsv(4, {}, c.division, c.numerator, c.exponent), c.zoom);
    EXPECT_EQ(canvas.BeatWidthOf(0), c.beatWidth);
    EXPECT_EQ(canvas.BeatsOf(0), c.beats);
    EXPECT_EQ(canvas.MeasPosToX(1, 1, 0), static_cast<int>(c.beatWidth * c.beats));
    TearDown();
    SetUp();
  }
}

TEST_F(Ui, TheGridRunsFiftyMeasuresPastTheSongAndAtLeastAHundred) {
  for (auto [measures, grid] : {std::pair{10, 100}, std::pair{80, 130}, std::pair{51, 101}}) {
    EXPECT_EQ(Open(SongCsv(measures)).GetMeasureCount(), grid) << measures << " measures";
    TearDown();
    SetUp();
  }
}

TEST_F(Ui, PixelsToPositionsAndBackWithSnapping) {
  CArrangeCanvas& c = Open(SongCsv(8));  // 4/4, beat 960 ticks, 20 pixels
  struct Case {
    int x;
    _EDT_MEAS pos;
  } cases[] = {{160, {3, 1, 0}}, {159, {2, 4, 912}}, {0, {1, 1, 0}}, {-30, {1, 1, 0}}, {30, {1, 2, 480}}};
  for (const Case& k : cases) {
    const _EDT_MEAS p = c.XToMeasPos(k.x);
    EXPECT_EQ(std::tuple(p.measure, p.beat, p.tick), std::tuple(k.pos.measure, k.pos.beat, k.pos.tick)) << "x " << k.x;
  }
  EXPECT_EQ(c.TimeToX(At(3, 2, 480)), 190);
  // Snap: exactly half way between two beats gives the later one, just before it the earlier.
  EXPECT_EQ(c.XToTime(30, 2), At(1, 3));
  EXPECT_EQ(c.XToTime(29, 2), At(1, 2));
  EXPECT_EQ(c.XToTime(39, 1), At(1));
  EXPECT_EQ(c.XToTime(40, 1), At(2));
  EXPECT_EQ(c.XToTime(45, 0), At(1, 3, 240));
  // Scrolled: visible x counts from the offset, and x left of it is not visible.
  c.SetScroll(80);
  EXPECT_EQ(c.XToTime(0, 0), At(2));
  int v = 0;
  EXPECT_FALSE(c.ToVisibleX(79, &v));
  EXPECT_TRUE(c.ToVisibleX(100, &v));
  EXPECT_EQ(v, 20);
}

TEST_F(Ui, PositionsInsideBeatsUseTheMeasuresOwnBeatLengthAfterADenominatorChange) {
  // 6/8 in measure 1 (beats of 480 ticks, 10 pixels at zoom 1), then 2/4 (960 ticks, 20 pixels).
  CArrangeCanvas& c = Open(SongCsv(6, {{2, 2, 2}}, 960, 6, 3));
  ASSERT_EQ(c.MeasPosToX(1, 1, 0), 60);
  const _EDT_MEAS p = c.XToMeasPos(70);
  EXPECT_EQ(std::tuple(p.measure, p.beat, p.tick), std::tuple(2, 1, 480));
  EXPECT_EQ(c.TimeToX(At(2, 1, 480)), 70);
  EXPECT_EQ(c.TimeToX(At(2, 2, 240)), 85);
  EXPECT_EQ(c.XToTime(85, 0), At(2, 2, 240));
  // Back in measure 1 the eighths hold.
  EXPECT_EQ(c.TimeToX(At(1, 3, 240)), 25);
}

TEST_F(Ui, SettingsOutsideTheirRangesFallBackToTheDefaults) {
  struct Case {
    int zoom, mode, tool;
    int expectZoom, expectMode, expectTool;
  } cases[] = {{9, 3, 65540, 1, 2, 4}, {-1, -1, -1, 1, 2, 0}, {5, 0, 4, 5, 0, 4}, {0, 1, 5, 0, 1, 0}};
  for (const Case& k : cases) {
    theApp.WriteProfileInt("StyleWeaver Setup", "Zoom X", k.zoom);
    theApp.WriteProfileInt("StyleWeaver Setup", "Scroll Mode", k.mode);
    theApp.WriteProfileInt("StyleWeaver Setup", "CS Tool", k.tool);
    auto c = std::make_unique<CArrangeCanvas>();
    EXPECT_EQ(std::tuple(c->GetZoom(), c->GetScrollMode(), c->GetTool()),
              std::tuple(k.expectZoom, k.expectMode, k.expectTool));
    c->SetZoom(2);
    c.reset();
    EXPECT_EQ(theApp.GetProfileInt("StyleWeaver Setup", "Zoom X", -7), 2u) << "written back";
  }
}

// ---------------------------------------------------------------- chord boxes

TEST_F(Ui, ChordBoxesTakeTheirRowByLengthAndLongOnesStayOutOfTheChordLane) {
  CArrangeCanvas& c = Open(SongCsv(16));
  struct Case {
    int num, den, top;
  } cases[] = {{4, 1, 55}, {2, 1, 77}, {1, 1, 99}, {1, 2, 122}, {1, 4, 144}, {3, 1, 55}, {5, 1, 55}, {8, 1, 55}};
  for (const Case& k : cases) {
    CChordBoxItem* box = c.AddChordBox(5, 1, k.num, k.den, 1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_rect.top, k.top) << k.num << "/" << k.den;
    EXPECT_EQ(box->m_rect.Height(), 16);
    EXPECT_EQ(box->m_rect.left, c.MeasPosToX(4, 1, 0));
  }
  EXPECT_EQ(c.AddChordBox(5, 0, 1, 1, 1), nullptr);
  EXPECT_EQ(c.AddChordBox(5, 1, 1, 0, 1), nullptr);
  // A box starting half way through measure 2 starts at beat 3.
  CChordBoxItem* half = c.AddChordBox(5, 2, 1, 2, 1);
  EXPECT_EQ(half->m_rect.left, c.MeasPosToX(1, 3, 0));
  EXPECT_EQ(half->GetStartTime(), At(2, 3));
  EXPECT_EQ(half->GetEndTime(), At(3, 1));
}

TEST_F(Ui, ASelectedBoxWritesItsRowsChordsAcrossItsMeasures) {
  CArrangeCanvas& c = Open(SongCsv(16));
  struct Case {
    int measures, chords;
    std::vector<int64_t> offsets;  // in half measures from the box's start
  } cases[] = {{1, 2, {0, 1}}, {2, 2, {0, 2}}, {4, 3, {0, 3, 5}}, {4, 4, {0, 2, 4, 6}}};
  int start = 1;
  for (const Case& k : cases) {
    CChordBoxItem* box = c.AddChordBox(start, 1, k.measures, 1, 1);
    for (int i = 0; i < k.chords; ++i) {
      box->SetRowCode(0, i, static_cast<BYTE>(0x31 + i));
      box->SetRowType(0, i, 0);
    }
    box->SetSelected(1);
    ASSERT_TRUE(c.ApplyChordBox(box, FALSE));
    Settle();
    std::vector<int64_t> got;
    for (auto [t, root, type] : SongChords())
      if (t >= At(start) && t < At(start + k.measures)) got.push_back((t - At(start)) / 1920);
    EXPECT_EQ(got, k.offsets) << k.measures << " measures, " << k.chords << " chords";
    start += k.measures;
  }
  EXPECT_EQ(UndoName(), "Insert Chord Event");
}

TEST_F(Ui, AnInnerBoxTakenOutGivesTheOuterBoxItsChordBack) {
  CArrangeCanvas& c = Open(SongCsv(8));
  CChordBoxItem* outer = c.AddChordBox(1, 1, 4, 1, 1);
  outer->SetRowCode(0, 0, 0x31);  // C
  outer->SetRowType(0, 0, 0);
  outer->SetSelected(1);
  ASSERT_TRUE(c.ApplyChordBox(outer, FALSE));
  Settle();
  CChordBoxItem* inner = c.AddChordBox(2, 1, 1, 1, 1);
  inner->SetRowCode(0, 0, 0x41);  // F
  inner->SetRowType(0, 0, 0);
  inner->SetSelected(1);
  ASSERT_TRUE(c.ApplyChordBox(inner, FALSE));
  Settle();
  using Chords = std::vector<std::tuple<int64_t, int, int>>;
  EXPECT_EQ(SongChords(), (Chords{{At(1), 0x31, 0}, {At(2), 0x41, 0}, {At(3), 0x31, 0}}));
  EXPECT_TRUE(outer->HasMarkedBeats());
  inner->SetSelected(0);
  ASSERT_TRUE(c.ApplyChordBox(inner, FALSE));
  Settle();
  EXPECT_EQ(SongChords(), (Chords{{At(1), 0x31, 0}, {At(2), 0x31, 0}, {At(3), 0x31, 0}}));
  EXPECT_FALSE(outer->HasMarkedBeats());
  EXPECT_TRUE(outer->IsSelected());
}

TEST_F(Ui, ChordEventItemsOneASongTimeEachEndingAtTheNext) {
  LoadCsv(SongCsv(8));
  m_doc = Connect();
  m_canvas = std::make_unique<CArrangeCanvas>();
  m_canvas->AttachEditor(Ed());
  InsertChord(At(1), 0x31, 0);
  InsertChord(At(3), 0x51, 8);
  InsertChord(At(3), 0x21, 10);  // the same time: the later one stands
  m_canvas->BuildChordEventItems();
  const auto& items = m_canvas->EventItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->GetStartTime(), At(1));
  EXPECT_EQ(items[0]->GetEndTime(), At(3) - 1);
  EXPECT_EQ(items[1]->GetChordBytes()[4], 0x21);
  EXPECT_EQ(items[1]->GetEndTime(), At(4));
  EXPECT_EQ(items[1]->GetMeasureCount(), -2);
  EXPECT_EQ(items[1]->m_rect.top, 188);
}

// ---------------------------------------------------------------- chord items

TEST_F(Ui, BoxItemsDropZonesBeatsMarksAndRuns) {
  CArrangeCanvas& c = Open(SongCsv(8));
  // Drop zones.
  for (auto [width, zone] : {std::pair{30, 18}, std::pair{20, 10}, std::pair{100, 88}}) {
    const CRect r(100, 55, 100 + width, 71);
    CChordBoxItem item(&r, 0, &c);
    EXPECT_EQ(item.GetDropZoneX(), 100 + zone) << width;
    EXPECT_EQ(item.OnButtonUp(100 + zone + 1, 60, FALSE), 1) << "the drop zone opens the rows";
    EXPECT_EQ(item.OnButtonUp(101, 60, FALSE), 0);
    EXPECT_TRUE(item.IsSelected());
    EXPECT_EQ(item.ItemHitTest(100 + width, 60), -1) << "the right edge lies outside";
  }
  // A chosen row of three chords in a box 100 pixels wide: cells 33 wide at +0, +33 and +67, as
  // the mouse finds them and as they are drawn (the same name centred in each).
  {
    const CRect wide(100, 55, 200, 71);
    CChordBoxItem item(&wide, 0, &c);
    item.AddRows(2);
    const BYTE roots[3] = {0x31, 0x41, 0x51};
    for (int k = 0; k < 3; ++k) {
      item.SetRowCode(0, k, roots[k]);
      item.SetRowType(0, k, 0);
      item.AddRowName(0, CString("CFG"[k]));
      item.SetRowCode(1, k, 0x31);
      item.SetRowType(1, k, 0);
      item.AddRowName(1, "C");
    }
    for (auto [x, text] : {std::pair{100, " C"}, {132, " C"}, {133, " F"}, {165, " F"}, {166, " "}, {167, " G"},
                           {199, " G"}, {200, " "}})
      EXPECT_EQ(item.GetTextAt(x, 60), CString(text)) << "x " << x;
    item.SetChosenRow(1);
    CClientDC screen(nullptr);
    CDC mem;
    CBitmap target;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    ASSERT_TRUE(target.CreateCompatibleBitmap(&screen, 300, 100));
    CBitmap* old = mem.SelectObject(&target);
    item.Draw(&mem, 0, CRect(0, 0, 300, 100));
    // The dark pixels of one cell, from the cell's left (short of the box's right edge).
    auto ink = [&](int left) {
      std::vector<std::pair<int, int>> out;
      for (int x = left; x < left + 31; ++x)
        for (int y = 57; y < 69; ++y) {
          const COLORREF p = mem.GetPixel(x, y);
          if ((GetRValue(p) + GetGValue(p) + GetBValue(p)) / 3 < 128) out.emplace_back(x - left, y);
        }
      return out;
    };
    const auto first = ink(100);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(ink(133), first);
    EXPECT_EQ(ink(167), first);
    mem.SelectObject(old);
  }
  // A box over measures 3 to 5 in 4/4 has eight beats a quarter apart.
  const CRect r(0, 55, 10, 71);
  CChordBoxItem box(&r, 0, &c);
  box.SetStartTime(At(3));
  box.SetEndTime(At(5));
  ASSERT_EQ(box.Beats().size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(box.Beats()[i].time, At(3) + 960 * i);
  // Marking the whole box deselects it and leaves no marks; so does marking it piece by piece.
  box.SetSelected(1);
  EXPECT_EQ(box.MarkRange(At(3), At(5)), 0);
  EXPECT_FALSE(box.IsSelected());
  box.SetSelected(1);
  EXPECT_EQ(box.MarkRange(At(3), At(4)), 1);
  EXPECT_TRUE(box.HasMarkedBeats());
  EXPECT_EQ(box.MarkRange(At(4), At(5) - 1), 1);
  EXPECT_FALSE(box.IsSelected());
  EXPECT_FALSE(box.HasMarkedBeats());
  // Runs over beats marked, marked, unmarked, marked with chords A, B, B, B.
  CChordBoxItem one(&r, 0, &c);
  one.SetStartTime(At(2));
  one.SetEndTime(At(3));
  one.AddRows(1);
  const BYTE codes[4] = {0x61, 0x71, 0x71, 0x71};
  for (int i = 0; i < 4; ++i) {
    one.SetRowCode(0, i, codes[i]);
    one.SetRowType(0, i, 8);
  }
  one.SetSelected(1);
  one.MarkRange(At(2), At(2, 3));
  one.MarkRange(At(2, 4), At(3));
  CChordBoxItem::Runs marked;
  one.CollectMarkedRuns(marked);
  const auto t = [&](int beat) { return static_cast<unsigned>(At(2, beat)); };
  EXPECT_EQ(marked.starts, (std::vector<unsigned>{t(1), t(2), t(4)}));
  EXPECT_EQ(marked.ends, (std::vector<unsigned>{t(2), t(3), static_cast<unsigned>(At(3))}));
  EXPECT_EQ(marked.codes, (std::vector<BYTE>{0x61, 0x71, 0x71}));
  CChordBoxItem::Runs unmarked;
  one.CollectUnmarkedRuns(unmarked);
  EXPECT_EQ(unmarked.starts, (std::vector<unsigned>{t(3)}));
  EXPECT_EQ(unmarked.ends, (std::vector<unsigned>{t(4)}));
}

TEST_F(Ui, RowsAreChosenByTheirChords) {
  CArrangeCanvas& c = Open(SongCsv(4));
  const CRect r(0, 55, 100, 71);
  CChordBoxItem box(&r, 0, &c);
  box.AddRows(3);
  box.SetRowCode(0, 0, 0x31);
  box.SetRowType(0, 0, 0);
  box.SetRowCode(1, 0, 0x31);
  box.SetRowType(1, 0, 10);
  box.SetRowCode(1, 1, 0x51);
  box.SetRowType(1, 1, 0);
  box.SelectRowMatching({0x31, 0x51}, {10, 0});
  EXPECT_EQ(box.GetChosenRow(), 1);
  box.SelectRowMatching({0x31, 0x51}, {0, 0});  // no row: the choice stays
  EXPECT_EQ(box.GetChosenRow(), 1);
  box.SelectRowMatching({}, {});  // the empty row
  EXPECT_EQ(box.GetChosenRow(), 2);
}

// The time fields' owner: every position 0x5AA reports.
class CTimeReports : public CWnd {
 public:
  std::vector<WPARAM> positions;

 protected:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message == arrange::WM_TIME_CHANGED) {
      positions.push_back(w);
      return 0;
    }
    return CWnd::WindowProc(message, w, l);
  }
};

// The arranger's time fields: bounds held at each redisplay, the measure stepped down to the song's
// start and not below, a typed measure past 9999 held at 9999 (the text left as typed), a beat kept
// only where the new measure has it, and the reports each step sends: one a measure or beat step,
// two a clock step, one a keystroke.
TEST_F(Ui, TheTimeFieldsKeepTheirBoundsAndReportEachChange) {
  Open(SongCsv(8, {{5, 3, 2}}));
  CTimeReports owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "time fields", WS_POPUP, CRect(0, 0, 300, 60), nullptr, 0));
  constexpr UINT kFirst = 3000;
  CEdit edits[3];
  CSpinButtonCtrl spins[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(edits[i].Create(WS_CHILD | WS_VISIBLE, CRect(i * 90, 0, i * 90 + 60, 20), &owner, kFirst + 2 * i));
    ASSERT_TRUE(spins[i].Create(WS_CHILD | WS_VISIBLE, CRect(i * 90 + 60, 0, i * 90 + 76, 20), &owner, kFirst + 2 * i + 1));
  }
  auto texts = [&] {
    std::vector<std::string> out;
    for (CEdit& e : edits) {
      CString t;
      e.GetWindowText(t);
      out.emplace_back(t);
    }
    return out;
  };
  using Texts = std::vector<std::string>;
  using Reports = std::vector<WPARAM>;
  auto at = [&](int m, int b = 1, int t = 0) { return static_cast<WPARAM>(At(m, b, t)); };
  {
    CArrangeTimeEdit ed(m_doc, 960, 1, &owner);
    ed.m_lower = 1440;
    ASSERT_TRUE(ed.Attach(&owner, kFirst));
    owner.positions.clear();
    ed.Redisplay();
    EXPECT_EQ(ed.GetPosition(), 1440);
    EXPECT_EQ(texts(), (Texts{"0001", "02", "480"}));
    EXPECT_EQ(owner.positions, Reports{1440});
  }
  CArrangeTimeEdit ed(m_doc, static_cast<int>(At(1, 3)), 1, &owner);
  ASSERT_TRUE(ed.Attach(&owner, kFirst));
  struct Step {
    const char* what;
    std::function<void()> act;
    WPARAM position;
    Reports reports;
    Texts shown;  // empty: not checked
  } steps[] = {
      {"measure down from 1:3", [&] { ed.OnSpin(1, 0); }, at(1), {at(1)}, {"0001", "01", "000"}},
      {"measure down at 0", [&] { ed.OnSpin(1, 0); }, 0, {0}, {}},
      {"measure up", [&] { ed.OnSpin(-1, 0); }, at(2), {at(2)}, {"0002", "01", "000"}},
      {"beat up", [&] { ed.OnSpin(-1, 1); }, at(2, 2), {at(2, 2)}, {"0002", "02", "000"}},
      {"clock up", [&] { ed.OnSpin(-1, 2); }, at(2, 2, 1), {at(2, 2, 1), at(2, 2, 1)}, {"0002", "02", "001"}},
      {"12000 typed", [&] { edits[0].SetWindowText("12000"); }, at(9999), {at(9999)}, {"12000", "02", "001"}},
      {"back to 3:4", [&] { ed.SetPosition(static_cast<int>(At(3, 4))); }, at(3, 4), {at(3, 4)}, {"0003", "04", "000"}},
      // Measure 5 is in 3/4: beat 4 is not there.
      {"5 typed", [&] { edits[0].SetWindowText("5"); }, at(5), {at(5)}, {"5", "04", "000"}},
  };
  for (Step& k : steps) {
    SCOPED_TRACE(k.what);
    owner.positions.clear();
    k.act();
    EXPECT_EQ(static_cast<WPARAM>(ed.GetPosition()), k.position);
    EXPECT_EQ(owner.positions, k.reports);
    if (!k.shown.empty()) {
      EXPECT_EQ(texts(), k.shown);
    }
  }
  ed.Redisplay();
  EXPECT_EQ(texts(), (Texts{"0005", "01", "000"}));
  owner.DestroyWindow();
}

TEST_F(Ui, TextsTooWideEndInDots) {
  CArrangeCanvas& c = Open(SongCsv(4));
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CFont* old = dc.SelectObject(c.BlockFont());
  const CString name("Main A Variation");
  const int full = dc.GetTextExtent(name).cx, dots = dc.GetTextExtent(CString("...")).cx;
  EXPECT_EQ(CChordBoxItem::FitTextToWidth(&dc, name, full + 1, 1), name);
  const CString cut = CChordBoxItem::FitTextToWidth(&dc, name, full / 2, 1);
  EXPECT_EQ(cut.Right(3), CString("..."));
  EXPECT_LT(cut.GetLength(), name.GetLength());
  EXPECT_LE(dc.GetTextExtent(cut).cx + 1, full / 2);
  EXPECT_EQ(CChordBoxItem::FitTextToWidth(&dc, CString("C"), 1, 1), CString("C..."));
  EXPECT_EQ(CArrangeCanvas::FitText(&dc, name, dots, 0), CString("..."));
  EXPECT_EQ(CArrangeCanvas::FitText(&dc, CString(), 0, 1), CString());
  dc.SelectObject(old);
}

// ---------------------------------------------------------------- chord lane

TEST_F(Ui, TheChordInForceComesFromTheCanvasCache) {
  LoadCsv(SongCsv(8));
  m_doc = Connect();
  m_canvas = std::make_unique<CArrangeCanvas>();
  m_canvas->AttachEditor(Ed());
  InsertChord(At(2), 0x31, 0);
  InsertChord(At(4), 0x51, 8);
  // The notifications reach the canvas through the view; here the cache is loaded again.
  m_canvas->LoadChordCache();
  ASSERT_EQ(m_canvas->Chords().size(), 2u);
  const DWORD c = arrange::ChordCodeOf(0x31, 0, 0x7F, 0x7F), am = arrange::ChordCodeOf(0x51, 8, 0x7F, 0x7F);
  struct Case {
    int64_t t, start;
    DWORD code;
    int64_t next;
    DWORD nextCode;
  } cases[] = {{At(1), 0, arrange::kNoChord, At(2), c},
               {At(2), At(2), c, At(4), am},
               {At(4) - 1, At(2), c, At(4), am},
               {At(6), At(4), am, Ed()->GetSongEnd(), am}};
  for (const Case& k : cases) {
    int64_t start = -1, next = -1;
    DWORD code = 0, nextCode = 0;
    ASSERT_TRUE(m_doc->ChordAt(k.t, &start, &code, &next, &nextCode));
    EXPECT_EQ(std::tuple(start, code, next, nextCode), std::tuple(k.start, k.code, k.next, k.nextCode)) << k.t;
  }
  // Without the canvas the document answers from its own table again.
  m_canvas.reset();
  m_doc->RebuildChordTable();
  int64_t start = -1, next = -1;
  DWORD code = 0, nextCode = 0;
  ASSERT_TRUE(m_doc->ChordAt(At(3), &start, &code, &next, &nextCode));
  EXPECT_EQ(std::tuple(start, code), std::tuple(At(2), c));
}

// ---------------------------------------------------------------- painting

class Paint : public Ui {
 protected:
  void Host() {
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "arranger test", WS_POPUP, CRect(0, 0, 700, 300), nullptr, 0));
    ASSERT_TRUE(m_canvas->CreateCanvas(&m_parent, CRect(0, 0, 600, 260), 2007));
    m_canvas->RecreateSurface();
  }
  void Draw() {
    ASSERT_TRUE(m_canvas->Render(CRect(0, 0, 600, 260)));
    if (const char* dump = std::getenv("ARRANGE_DUMP")) {
      CWindowImage image;
      image.width = 600;
      image.height = 260;
      for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 600; ++x) {
          const COLORREF c = Pixel(x, y);
          image.pixels.push_back(0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
        }
      image.SavePng(std::string(dump) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    }
  }
  void TearDown() override {
    m_canvas.reset();
    if (m_parent.GetSafeHwnd()) m_parent.DestroyWindow();
    Ui::TearDown();
  }
  CWnd m_parent;
};

TEST_F(Paint, ChordNamesShowWhileTheirStartIsWithinFiftyPixelsLeft) {
  Open(SongCsv(8));
  Host();
  // A long name: D-flat minor with major seventh and ninth; the song's last chord.
  InsertChord(At(3), 0x22, 16);
  m_canvas->LoadChordCache();
  const int x = m_canvas->TimeToX(At(3));
  struct Case {
    int left;
    bool shows;
  } cases[] = {{-40, true}, {-60, false}, {10, true}};
  for (int chords : {1, 2}) {
    if (chords == 2) {
      InsertChord(At(9), 0x31, 0);
      m_canvas->LoadChordCache();
    }
    for (const Case& k : cases) {
      m_canvas->SetScroll(x - k.left);
      Draw();
      EXPECT_EQ(ColouredColumns(0, 30, 0xFFFFFF) > 0, k.shows) << "chord at " << k.left << ", " << chords << " chords";
    }
  }
  // A selected chord is drawn in the selection colour.
  m_doc->AddSelectedEvent(m_canvas->Chords()[0].event);
  m_canvas->SetScroll(x - 10);
  Draw();
  EXPECT_EQ(Pixel(10, 10), 0xCFFF00u) << "the selected chord's line";
  EXPECT_GT(ColouredColumns(12, 60, CArrangeCanvas::kSelected), 0) << "and its name";
}

// A long name runs under the next chord: unselected it is hit only up to the next chord's line,
// selected over its whole width. Control adds a chord or takes a selected one out alone; a plain
// click on a selected chord keeps the whole selection for a drag.
TEST_F(Paint, ChordNamesAreHitUpToTheNextChordUnlessSelectedAndControlTogglesOneChord) {
  Open(SongCsv(8));
  Host();
  InsertChord(At(3), 0x22, 16);  // D-flat minor with major seventh and ninth: wider than a beat
  InsertChord(At(3, 2), 0x31, 0);
  InsertChord(At(5), 0x34, 0);
  m_canvas->LoadChordCache();
  ASSERT_EQ(m_canvas->Chords().size(), 3u);
  const int first = m_canvas->TimeToX(At(3)), second = m_canvas->TimeToX(At(3, 2)), third = m_canvas->TimeToX(At(5));
  auto selected = [&] {
    std::vector<int> out;
    for (int i = 0; i < 3; ++i)
      if (m_doc->IsEventSelected(m_canvas->Chords()[static_cast<size_t>(i)].event)) out.push_back(i);
    return out;
  };
  struct Case {
    const char* what;
    int x;
    bool control;
    DWORD code;
    int hit;
    std::vector<int> after;
  } cases[] = {
      {"the third chord alone", third + 4, false, 0xFFFF, 2, {2}},
      {"past the unselected first name's end at the next chord: the next chord", second + 4, false, 0xFFFF, 1, {1}},
      {"the first name left of the second chord", first + 4, false, 0xFFFF, 0, {0}},
      {"the selected first name covers the second chord", second + 4, false, 0xFFFF, 0, {0}},
      {"Control adds the third", third + 4, true, 0x1FFFF, 2, {0, 2}},
      {"a plain click on a selected chord keeps them all", third + 4, false, 0xFFFF, 2, {0, 2}},
      {"Control over the second chord takes the selected first out alone", second + 4, true, 0x2FFFF, 0, {2}},
      {"the first unselected gives the second its place: Control adds it", second + 4, true, 0x1FFFF, 1, {1, 2}},
      {"Control takes the second out alone", second + 4, true, 0x2FFFF, 1, {2}},
      {"below the names nothing", second + 4, false, 0, -1, {2}},
  };
  for (const Case& k : cases) {
    int index = -2;
    const int y = k.hit < 0 ? 30 : 10;
    EXPECT_EQ(m_canvas->HitTestChord(k.control ? MK_CONTROL : 0, k.x, y, TRUE, &index), k.code) << k.what;
    EXPECT_EQ(index, k.hit) << k.what;
    EXPECT_EQ(selected(), k.after) << k.what;
  }
}

TEST_F(Paint, BlocksStartingInsideOthersAndSelectedOnesLieOnTop) {
  Open(SongCsv(12));
  Host();
  m_canvas->SetSectionColour(1, 0x004200);   // Main
  m_canvas->SetSectionColour(2, 0x8484FF);   // Fill
  m_canvas->SetSectionColour(0, 0x797979);   // Intro
  // A over measures 1 to 5 and B inside it over 3 to 4; C from 6 and D from 7, overlapping.
  CStyleBlk* a = Place("Main A", At(1), At(5));
  Place("Fill In AA", At(3), At(4));
  Place("Main A", At(6), At(7, 3));
  Place("Intro A", At(7), At(8));
  Draw();
  const int y = 231, inB = m_canvas->TimeToX(At(4)) - 6, inA = m_canvas->TimeToX(At(5)) - 6;
  EXPECT_EQ(Pixel(inB, y), 0x8484FFu) << "B over A";
  EXPECT_EQ(Pixel(inA, y), 0x004200u);
  EXPECT_EQ(Pixel(m_canvas->TimeToX(At(7, 2)), y), 0x797979u) << "D, starting inside C, over it";
  EXPECT_EQ(Pixel(m_canvas->TimeToX(At(6, 3)), y), 0x004200u);
  m_canvas->SelectedBlocks().push_back(a);
  Draw();
  EXPECT_EQ(Pixel(inB, y), CArrangeCanvas::kSelected) << "the selected A over B";
}

// A click on a chord event item writes its chord back over the stretch it had when the window
// opened, in one "Insert Chord Event" step: chords put there since go, and the chord that sounded
// at the stretch's end stays there, unless it is the item's own.
TEST_F(Paint, AChordEventItemClickedPutsItsChordBackOverItsStretch) {
  // Chords as (measure, beat, root, type).
  using Chords = std::vector<std::tuple<int, int, int, int>>;
  struct Case {
    const char* what;
    Chords added;
    bool removeNext;
    Chords after;
  } cases[] = {
      {"a chord put inside the stretch goes, the next chord stands at its end", {{2, 1, 0x34, 0}}, false,
       {{1, 1, 0x31, 0}, {3, 1, 0x36, 8}}},
      {"the chord sounding at the end moves there", {{2, 3, 0x35, 0}}, true, {{1, 1, 0x31, 0}, {3, 1, 0x35, 0}}},
      {"unless it is the item's own chord", {{2, 1, 0x31, 0}}, true, {{1, 1, 0x31, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Open(SongCsv(8));
    Host();
    InsertChord(At(1), 0x31, 0);  // C over measures 1 and 2
    InsertChord(At(3), 0x36, 8);  // A minor
    m_canvas->BuildChordEventItems();
    ASSERT_EQ(m_canvas->EventItems().size(), 2u);
    ASSERT_TRUE(Ed()->OpenEdit("Insert Chord Event"));
    if (k.removeNext) m_canvas->DeleteChordsInRange(At(3), At(3) + 1);
    for (auto [measure, beat, root, type] : k.added)
      m_canvas->WriteChordEvent(At(measure, beat), static_cast<BYTE>(root), static_cast<BYTE>(type), 0x7F, 0x7F);
    Ed()->CloseEdit(FALSE);
    Settle();
    const auto before = SongChords();
    Click(m_canvas->TimeToX(At(2)), CArrangeCanvas::kEventRowTop + 8);
    std::vector<std::tuple<int64_t, int, int>> after;
    for (auto [measure, beat, root, type] : k.after) after.emplace_back(At(measure, beat), root, type);
    EXPECT_EQ(SongChords(), after);
    EXPECT_EQ(UndoName(), "Insert Chord Event");
    m_song->Undo();
    Settle();
    EXPECT_EQ(SongChords(), before) << "one step";
    TearDown();
    SetUp();
  }
}

// A block's name as drawn: the light pixels of its text, right of its icon and inside its edges,
// moved to the top left of their bounds; and the same of a text drawn alone in the block font,
// both white on black.
TEST_F(Paint, BlockNamesTooWideForTheirBlockEndInDots) {
  Open(SongCsv(12));
  Host();
  m_canvas->SetSectionColour(1, 0x000000);  // Main
  m_canvas->SetSectionColour(2, 0x000000);  // Fill
  using Ink = std::vector<std::pair<int, int>>;
  auto normalised = [](Ink ink) {
    if (ink.empty()) return ink;
    int left = ink[0].first, top = ink[0].second;
    for (auto [x, y] : ink) left = std::min(left, x), top = std::min(top, y);
    for (auto& [x, y] : ink) x -= left, y -= top;
    std::sort(ink.begin(), ink.end());
    return ink;
  };
  auto light = [](COLORREF c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3 >= 128; };
  auto drawn = [&](int64_t top, int64_t end) {
    Ink ink;
    for (int x = m_canvas->TimeToX(top) + 19; x < m_canvas->TimeToX(end) - 2; ++x)
      for (int y = CArrangeCanvas::kBlockTop + 2; y < CArrangeCanvas::kBlockBottom - 2; ++y)
        if (light(Pixel(x, y))) ink.emplace_back(x, y);
    return normalised(ink);
  };
  CClientDC screen(m_canvas.get());
  auto alone = [&](const CString& text) {
    CDC mem;
    CBitmap target;
    EXPECT_TRUE(mem.CreateCompatibleDC(&screen));
    EXPECT_TRUE(target.CreateCompatibleBitmap(&screen, 300, 30));
    CBitmap* oldBitmap = mem.SelectObject(&target);
    CFont* oldFont = mem.SelectObject(m_canvas->BlockFont());
    CRect r(0, 0, 300, 30);
    mem.FillSolidRect(&r, 0x000000);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(RGB(255, 255, 255));
    mem.DrawText(text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    Ink ink;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 300; ++x)
        if (light(mem.GetPixel(x, y))) ink.emplace_back(x, y);
    mem.SelectObject(oldFont);
    mem.SelectObject(oldBitmap);
    return normalised(ink);
  };
  struct Case {
    const char* section;
    int64_t top, end;
    bool whole, dots;
  } cases[] = {
      {"Main A", At(1), At(5), true, false},        // four measures: the whole name
      {"Fill In AA", At(6), At(6, 4), false, true},  // three beats: a head of the name and "..."
      {"Main A", At(8), At(8, 3), false, true},     // two beats: no character fits, "..." alone
  };
  for (const Case& k : cases) Place(k.section, k.top, k.end);
  Draw();
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.section << " at x " << m_canvas->TimeToX(k.top));
    const Ink ink = drawn(k.top, k.end);
    ASSERT_FALSE(ink.empty());
    const CString name(k.section);
    EXPECT_EQ(ink == alone(name), k.whole);
    bool shortened = false;
    for (int n = 0; n < name.GetLength() && !shortened; ++n) shortened = ink == alone(name.Left(n) + "...");
    EXPECT_EQ(shortened, k.dots);
  }
  EXPECT_EQ(drawn(At(8), At(8, 3)), alone("...")) << "a block too narrow for a character";
}

// Ten thousand blocks and one more: a paint sorts them all and the hit tests weigh them all,
// so the one at the end of the song's list is drawn on top and is the one a click takes.
TEST_F(Paint, TenThousandBlocksAndMoreAreAllDrawnAndHit) {
  Open(SongCsv(8));
  Host();
  m_canvas->SetSectionColour(1, 0x004200);  // Main
  m_canvas->SetSectionColour(2, 0x8484FF);  // Fill
  CStyleBlk* main = Place("Main A", At(1), At(4));
  for (int i = 0; i < 10000; ++i) {
    CStyleBlk* copy = nullptr;
    ASSERT_TRUE(Ed()->NewStyle(&copy, 0, 0, 0));
    copy->CopyFrom(*main, static_cast<DWORD>(At(1)), static_cast<DWORD>(At(4)));
    copy->m_visible = TRUE;
    ASSERT_TRUE(Ed()->AddHeadStyle(copy));
  }
  // Last in the list: it starts later than all the others.
  CStyleBlk* fill = Place("Fill In AA", At(2), At(3));
  ASSERT_EQ(Ed()->GetCountStyle(), 10002);
  Draw();
  const int y = 231, inFill = m_canvas->TimeToX(At(3)) - 6, x = m_canvas->TimeToX(At(2, 3));
  EXPECT_EQ(Pixel(inFill, y), 0x8484FFu) << "the last block drawn over the others";
  EXPECT_EQ(Pixel(m_canvas->TimeToX(At(4)) - 6, y), 0x004200u);
  EXPECT_EQ(m_canvas->HitTestBlock(x, y), fill);
  for (POSITION p = Ed()->GetHeadStylePos(); p;) {
    CStyleBlk* b = nullptr;
    if (!Ed()->GetNextStyle(p, &b)) break;
    m_canvas->SelectedBlocks().push_back(b);
  }
  EXPECT_EQ(m_canvas->HitTestSelectedBlock(x, y), fill) << "among the selected blocks too";
  m_canvas->SelectedBlocks().clear();
}

TEST_F(Paint, ALostSurfaceIsRebuiltAndTheCursorKeepsToTheMiddleWhilePlaying) {
  Open(SongCsv(8));
  Host();
  m_canvas->Surface()->Lose();
  Draw();
  EXPECT_NE(m_canvas->Surface()->GetSurfaceDC(), nullptr);
  // The ruler's second measure line is white from y 2.
  EXPECT_EQ(Pixel(80, 5), 0xFFFFFFu);
  m_canvas->SetViewState(FALSE, TRUE);
  m_canvas->SetScrollMode(2);
  CDC* dc = m_canvas->Surface()->GetSurfaceDC();
  m_canvas->DrawPlayCursor(dc, 500);
  EXPECT_EQ(m_canvas->GetLastCursorX(), 300);
  m_canvas->SetViewState(FALSE, FALSE);
  m_canvas->DrawPlayCursor(dc, 500);
  EXPECT_EQ(m_canvas->GetLastCursorX(), 500);
  EXPECT_EQ(Pixel(500, 100), 0x4BB4FFu);
  EXPECT_EQ(Pixel(501, 100), 0x918585u);
}

// While no surface can be made the canvas draws nothing, through paints and a new size; the
// first paint after the display has room again draws the whole canvas at its new size.
TEST_F(Paint, NothingIsDrawnWhileNoSurfaceCanBeMadeAndTheNextPaintThatCanDraws) {
  Open(SongCsv(8));
  Host();
  m_parent.ShowWindow(SW_SHOW);
  Draw();
  EXPECT_EQ(Pixel(80, 5), 0xFFFFFFu);
  struct Refusal {
    Refusal() { CDDBitmap::RefuseSurfaces(TRUE); }
    ~Refusal() { CDDBitmap::RefuseSurfaces(FALSE); }
  };
  {
    Refusal refusal;
    m_canvas->Surface()->Lose();
    EXPECT_FALSE(m_canvas->Render(CRect(0, 0, 600, 260)));
    EXPECT_EQ(m_canvas->Surface(), nullptr);
    m_canvas->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    m_canvas->MoveWindow(0, 0, 500, 240);
    m_canvas->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Settle();
    EXPECT_EQ(m_canvas->Surface(), nullptr) << "nothing to draw into, nothing drawn";
  }
  m_canvas->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Settle();
  ASSERT_NE(m_canvas->Surface(), nullptr) << "a paint rebuilds it";
  EXPECT_EQ(std::pair(m_canvas->Surface()->Width(), m_canvas->Surface()->Height()), std::pair(500, 240));
  EXPECT_EQ(Pixel(80, 5), 0xFFFFFFu);
}

// A canvas sized under 10 pixels either way still gets a surface of at least 10 by 10.
TEST_F(Paint, ASurfaceIsAtLeastTenByTen) {
  Open(SongCsv(4));
  Host();
  for (auto [width, height, surfaceWidth, surfaceHeight] : {std::tuple{4, 3, 10, 10}, {30, 6, 30, 10}, {7, 50, 10, 50}}) {
    m_canvas->MoveWindow(0, 0, width, height);
    Settle();
    ASSERT_NE(m_canvas->Surface(), nullptr);
    EXPECT_EQ(std::pair(m_canvas->Surface()->Width(), m_canvas->Surface()->Height()), std::pair(surfaceWidth, surfaceHeight))
        << width << " by " << height;
  }
}

// ---------------------------------------------------------------- commands on the selection

TEST_F(Paint, LineUpMovesOverlapsApartOrRemovesTwins) {
  Open(SongCsv(16));
  Host();
  struct Case {
    int aTop, aEnd, bTop, bEnd;
    std::vector<std::pair<int, int>> after;  // (start, end) in measures of what is left, in list order
  } cases[] = {
      {1, 5, 3, 7, {{1, 3}, {3, 7}}},  // the later start: the first ends where it begins
      {1, 5, 1, 5, {{1, 5}}},          // twins: one goes
      {1, 3, 1, 5, {{1, 3}, {3, 5}}},  // the same start: the longer starts where the shorter ends
  };
  for (const Case& k : cases) {
    CStyleBlk* a = Place("Main A", At(k.aTop), At(k.aEnd));
    CStyleBlk* b = Place("Main A", At(k.bTop), At(k.bEnd));
    ASSERT_TRUE(Ed()->OpenEdit("Line Up Style Blocks"));
    EXPECT_TRUE(m_canvas->LineUpBlocks());
    Ed()->CloseEdit(FALSE);
    Settle();
    std::vector<std::pair<int, int>> left;
    for (POSITION p = Ed()->GetHeadStylePos(); p;) {
      CStyleBlk* blk = nullptr;
      Ed()->GetNextStyle(p, &blk);
      if (!blk->m_visible) continue;
      _EDT_MEAS top{}, end{};
      Ed()->TimeToMeas(blk->GetTimeTop(), top);
      Ed()->TimeToMeas(blk->GetTimeEnd(), end);
      left.emplace_back(top.measure, end.measure);
    }
    EXPECT_EQ(left, k.after) << k.aTop << "-" << k.aEnd << " and " << k.bTop << "-" << k.bEnd;
    EXPECT_FALSE(m_canvas->LineUpBlocks()) << "nothing overlaps any more";
    ASSERT_TRUE(Ed()->OpenEdit("Delete StyleBlock"));
    for (CStyleBlk* blk : {a, b})
      if (blk->m_visible) Ed()->RemoveAtStyle(blk);
    Ed()->CloseEdit(FALSE);
    Settle();
  }
}

TEST_F(Paint, ClicksSelectBlocksAndChordsAndDeleteRemovesThemInOneStep) {
  Open(SongCsv(8));
  Host();
  CStyleBlk* a = Place("Main A", At(1), At(3));
  CStyleBlk* b = Place("Fill In AA", At(3), At(4));
  InsertChord(At(1), 0x31, 0);
  InsertChord(At(5), 0x34, 0);
  m_canvas->LoadChordCache();
  const int y = 238;
  auto click = [&](int x, int yy, bool control) {
    Click(x, yy, MK_LBUTTON | (control ? MK_CONTROL : 0));
  };
  click(m_canvas->TimeToX(At(2)), y, false);
  EXPECT_EQ(m_canvas->SelectedBlocks(), (std::vector<CStyleBlk*>{a}));
  click(m_canvas->TimeToX(At(3, 2)), y, true);
  EXPECT_EQ(m_canvas->SelectedBlocks(), (std::vector<CStyleBlk*>{a, b}));
  click(m_canvas->TimeToX(At(2)), y, true);
  EXPECT_EQ(m_canvas->SelectedBlocks(), (std::vector<CStyleBlk*>{b}));
  m_canvas->DeleteSelection();
  Settle();
  EXPECT_EQ(UndoName(), "Delete StyleBlock");
  EXPECT_FALSE(b->m_visible);
  EXPECT_TRUE(a->m_visible);
  // The second chord's name, then Select All with no block selected takes every chord.
  click(m_canvas->TimeToX(At(5)) + 4, 10, false);
  ASSERT_TRUE(m_canvas->AnyChordSelected());
  EXPECT_TRUE(m_doc->IsEventSelected(m_canvas->Chords()[1].event));
  EXPECT_FALSE(m_doc->IsEventSelected(m_canvas->Chords()[0].event));
  m_canvas->SelectAll();
  EXPECT_TRUE(m_doc->IsEventSelected(m_canvas->Chords()[0].event));
  m_canvas->DeleteSelection();
  Settle();
  EXPECT_EQ(UndoName(), "Delete Chord Event");
  EXPECT_TRUE(SongChords().empty());
  // With a block selected Select All takes the blocks.
  click(m_canvas->TimeToX(At(2)), y, false);
  m_canvas->SelectAll();
  EXPECT_EQ(m_canvas->SelectedBlocks(), (std::vector<CStyleBlk*>{a}));
}

// The visible blocks' (start, end) in measures, in list order.
std::vector<std::pair<int, int>> VisibleBlocks(CEditor* ed) {
  std::vector<std::pair<int, int>> out;
  for (POSITION p = ed->GetHeadStylePos(); p;) {
    CStyleBlk* blk = nullptr;
    ed->GetNextStyle(p, &blk);
    if (!blk->m_visible) continue;
    _EDT_MEAS top{}, end{};
    ed->TimeToMeas(blk->GetTimeTop(), top);
    ed->TimeToMeas(blk->GetTimeEnd(), end);
    out.emplace_back(top.measure, end.measure);
  }
  return out;
}

TEST_F(Paint, TheToolsEraseDivideAndGlueBlocksAndTheRulerLocates) {
  Open(SongCsv(12));
  Host();
  Place("Main A", At(1), At(5));
  Place("Main A", At(5), At(7));
  auto click = [&](int tool, int measure, int beat = 1, int y = 238) {
    m_canvas->SetTool(tool);
    Click(m_canvas->TimeToX(At(measure, beat)) + 2, y);
  };
  using Blocks = std::vector<std::pair<int, int>>;
  struct Step {
    int tool, measure, beat;
    Blocks after;
    const char* undo;
  } steps[] = {
      {3, 3, 1, {{1, 3}, {3, 5}, {5, 7}}, "Divide Style Block"},   // scissors at measure 3
      {3, 6, 4, {{1, 3}, {3, 5}, {5, 7}}, "Divide Style Block"},   // at the block's last measure: nothing
      {3, 3, 2, {{1, 3}, {3, 5}, {5, 7}}, "Divide Style Block"},   // in its first measure: nothing either
      {4, 1, 3, {{1, 3}, {3, 5}, {5, 7}}, "Divide Style Block"},   // glue on the one selected block: no step
      {4, 3, 2, {{1, 5}, {5, 7}}, "Connect Style Block"},          // glue: the selected 1-3 with 3-5
      {2, 5, 2, {{1, 5}}, "Delete StyleBlock"},                    // eraser
  };
  for (const Step& s : steps) {
    if (s.tool == 4) {
      // The glue joins the block pressed to the selection.
      m_canvas->SelectedBlocks().clear();
      click(0, 1, 2);
    }
    click(s.tool, s.measure, s.beat);
    EXPECT_EQ(VisibleBlocks(Ed()), s.after) << "tool " << s.tool << " at " << s.measure;
    EXPECT_EQ(UndoName(), s.undo) << "tool " << s.tool << " at " << s.measure;
  }
  // In the chord lane the scissors and the glue select the chord clicked, as the arrow does.
  InsertChord(At(2), 0x31, 0);
  m_canvas->LoadChordCache();
  for (int tool : {3, 4}) {
    m_canvas->ClearHostSelection();
    click(tool, 2, 1, 10);
    EXPECT_TRUE(m_canvas->AnyChordSelected()) << "tool " << tool;
    EXPECT_EQ(VisibleBlocks(Ed()), (Blocks{{1, 5}})) << "tool " << tool;
  }
  // A click in the ruler puts the song position on the nearest beat.
  click(0, 3, 2, 30);
  EXPECT_EQ(Ed()->GetCurPos(), At(3, 2));
  EXPECT_EQ(m_canvas->PositionText(m_canvas->TimeToX(At(3, 2, 480))), CString("0003: 2: 480"));
}

TEST_F(Paint, ExpandWritesTheSelectedBlocksIntoNewTracksInOneStep) {
  Open(SongCsv(8));
  Host();
  CStyleBlk* a = Place("Main A", At(1), At(3));
  EXPECT_TRUE(m_canvas->ExpandToMidiTrack().IsEmpty()) << "nothing selected";
  const size_t tracks = Tracks().size();
  m_canvas->SelectedBlocks().push_back(a);
  const CString made = m_canvas->ExpandToMidiTrack();
  Settle();
  EXPECT_FALSE(made.IsEmpty());
  EXPECT_GT(Tracks().size(), tracks);
  EXPECT_EQ(UndoName(), "Expand to MIDI Track");
}

// ---------------------------------------------------------------- the page

class Page : public Ui {
 protected:
  void TearDown() override {
    if (m_host.GetSafeHwnd()) {
      m_host.ReleasePage();
      m_host.DestroyWindow();
    }
    if (m_parent.GetSafeHwnd()) m_parent.DestroyWindow();
    Ui::TearDown();
  }
  CArrangeFrm* Show(const std::string& csv = SongCsv(8)) {
    LoadCsv(csv);
    m_doc = Connect();
    EXPECT_TRUE(m_parent.CreateEx(0, nullptr, "arranger page", WS_POPUP, CRect(0, 0, 800, 520), nullptr, 0));
    EXPECT_TRUE(m_host.Create(&m_parent, CRect(0, 0, 800, 520), 1));
    IPropertyPage* page = nullptr;
    EXPECT_EQ(CreateArrangePage(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&page)), S_OK);
    IUnknown* object = m_doc->GetIdentity();
    EXPECT_EQ(m_host.SetPage(page, 1, &object), S_OK);
    page->Release();
    Settle();
    HWND frame = ::GetWindow(m_host.GetSafeHwnd(), GW_CHILD);
    return dynamic_cast<CArrangeFrm*>(CWnd::FromHandlePermanent(frame));
  }
  // The view of a shown page: focus and open lists need a shown window.
  CArrangeView* ShowView() {
    CArrangeFrm* frame = Show();
    EXPECT_NE(frame, nullptr);
    CArrangeView* view = frame ? frame->ArrangeView() : nullptr;
    EXPECT_NE(view, nullptr);
    m_parent.ShowWindow(SW_SHOW);
    Settle();
    return view;
  }
  // A block without a section, in the song's list and marked there.
  CStyleBlk* EmptyBlock(int64_t top, int64_t end) {
    CStyleBlk* blk = nullptr;
    if (!Ed()->NewStyle(&blk, 0, 0, 0)) return nullptr;
    if (!Ed()->OpenEdit("Create Style Block")) {
      delete blk;
      return nullptr;
    }
    blk->SetTime(static_cast<unsigned long>(top), static_cast<unsigned long>(end));
    Ed()->AddStyle(static_cast<unsigned long>(top), blk, TRUE);
    Ed()->CloseEdit(FALSE);
    Settle();
    return blk;
  }
  CWnd m_parent;
  CPropertyPageHost m_host;
};

// The toolbar's tips: each button's text after its string's newline, none over a separator.
TEST_F(Page, TheToolbarTipsNameTheButtonsAndNotTheSeparators) {
  CArrangeFrm* frame = Show();
  ASSERT_NE(frame, nullptr);
  m_parent.ShowWindow(SW_SHOW);
  Settle();
  CToolTipToolBar& bar = frame->m_toolBar;
  bar.SendMessage(0x0084 /* WM_NCHITTEST */, 0, 0);
  ASSERT_TRUE(bar.m_bTipsMade);
  std::vector<CString> shown;
  for (int i = 0; i < bar.GetCount(); ++i) {
    if (bar.GetItemID(i) == static_cast<UINT>(arrange::IDC_PORT_DISPLAY)) continue;  // the port display's own
    CRect r;
    bar.GetItemRect(i, &r);
    bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
    shown.push_back(bar.m_tips.GetShownText());
  }
  EXPECT_EQ(shown, (std::vector<CString>{"Undo", "Redo", "", "Arrow", "Pencil", "Eraser", "Scissors", "Glue", "",
                                         "Add/Delete MIDI Blocks", "Link", "Scroll Lock", "", "Auto-Arrangement Setup"}));
}

// The page's answers to calls out of turn, and its measure before it has a window.
TEST_F(Page, ThePageRefusesCallsOutOfTurnAndMeasuresWithoutAWindow) {
  LoadCsv(SongCsv(8));
  m_doc = Connect();
  ASSERT_NE(m_doc, nullptr);
  IPropertyPage* page = nullptr;
  ASSERT_EQ(CreateArrangePage(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&page)), S_OK);
  CPageSite site;
  IStream* foreign = NewStream();
  IUnknown* doc = m_doc->GetIdentity();
  IUnknown* two[2] = {doc, doc};
  IUnknown* other[1] = {foreign};
  struct Case {
    const char* what;
    std::function<HRESULT()> call;
    HRESULT answer;
  } cases[] = {
      {"a site", [&] { return page->SetPageSite(&site); }, S_OK},
      {"a second site", [&] { return page->SetPageSite(&site); }, E_UNEXPECTED},
      {"two objects", [&] { return page->SetObjects(2, two); }, E_UNEXPECTED},
      {"an object that is no arranger", [&] { return page->SetObjects(1, other); }, E_NOINTERFACE},
      {"the arranger", [&] { return page->SetObjects(1, &doc); }, S_OK},
      {"minimised", [&] { return page->Show(SW_MINIMIZE); }, E_INVALIDARG},
      {"no site", [&] { return page->SetPageSite(nullptr); }, S_OK},
      {"no site again", [&] { return page->SetPageSite(nullptr); }, E_UNEXPECTED},
  };
  for (const Case& k : cases) EXPECT_EQ(k.call(), k.answer) << k.what;
  auto windows = [] {
    int count = 0;
    EnumWindows([](HWND, LPARAM n) -> BOOL { return ++*reinterpret_cast<int*>(n), TRUE; }, reinterpret_cast<LPARAM>(&count));
    return count;
  };
  const int windowsBefore = windows();
  const size_t tracksBefore = Tracks().size();
  // Settings of a length the view ignores: a view that set itself up would write its five.
  const BYTE four[4] = {1, 2, 3, 4};
  AfxGetApp()->WriteProfileBinary("Editor", "Prefarence", const_cast<BYTE*>(four), 4);
  // As in a module without a main window: the hidden frame must not become one, whose end
  // would end the program.
  CWnd* mainWindow = AfxGetApp()->m_pMainWnd;
  AfxGetApp()->m_pMainWnd = nullptr;
  PROPPAGEINFO info{};
  ASSERT_EQ(page->GetPageInfo(&info), S_OK);
  EXPECT_EQ(AfxGetApp()->m_pMainWnd, nullptr);
  AfxGetApp()->m_pMainWnd = mainWindow;
  MSG quit{};
  EXPECT_FALSE(::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "measuring ends the program";
  EXPECT_EQ(info.cb, 28u);
  EXPECT_GT(info.size.cx, 0);
  EXPECT_GT(info.size.cy, 0);
  EXPECT_EQ(info.dwHelpContext, 3u);
  CoTaskMemFree(info.pszTitle);
  CoTaskMemFree(info.pszDocString);
  CoTaskMemFree(info.pszHelpFile);
  // Measuring leaves no window behind and touches nothing of the song.
  EXPECT_EQ(windows(), windowsBefore);
  EXPECT_EQ(Tracks().size(), tracksBefore) << "a measuring view makes no part tracks";
  EXPECT_EQ(Ed()->GetPartTrk(10), nullptr);
  BYTE* stored = nullptr;
  UINT storedBytes = 0;
  EXPECT_TRUE(AfxGetApp()->GetProfileBinary("Editor", "Prefarence", &stored, &storedBytes));
  EXPECT_EQ(storedBytes, 4u) << "a measuring view leaves the settings unwritten";
  delete[] stored;
  // The measured size is the whole form (its picture and the scroll bar under it) with the bars
  // around it: a page activated at that size shows the form exactly.
  CBitmap form;
  ASSERT_TRUE(form.LoadBitmap(arrange::IDB_FORM));
  BITMAP picture{};
  form.GetBitmap(&picture);
  const CRect r(0, 0, info.size.cx, info.size.cy);
  ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "arranger page", WS_POPUP, r, nullptr, 0));
  EXPECT_EQ(page->Activate(m_parent.GetSafeHwnd(), &r, FALSE), S_OK);
  EXPECT_EQ(page->Activate(m_parent.GetSafeHwnd(), &r, FALSE), E_UNEXPECTED) << "a window exists now";
  HWND shown = ::GetWindow(m_parent.GetSafeHwnd(), GW_CHILD);
  auto* frame = dynamic_cast<CArrangeFrm*>(CWnd::FromHandlePermanent(shown));
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->ArrangeView(), nullptr);
  CRect client;
  frame->ArrangeView()->GetClientRect(&client);
  EXPECT_EQ(client.Width(), picture.bmWidth);
  EXPECT_EQ(client.Height(), picture.bmHeight + ::GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_GT(Tracks().size(), tracksBefore) << "the page's own view sets itself up";
  EXPECT_NE(frame->ArrangeView()->Engine(), nullptr);
  // With its window the page answers that window's size.
  PROPPAGEINFO again{};
  ASSERT_EQ(page->GetPageInfo(&again), S_OK);
  EXPECT_EQ(again.size.cx, info.size.cx);
  EXPECT_EQ(again.size.cy, info.size.cy);
  CoTaskMemFree(again.pszTitle);
  CoTaskMemFree(again.pszDocString);
  CoTaskMemFree(again.pszHelpFile);
  EXPECT_EQ(page->Deactivate(), S_OK);
  page->SetObjects(0, nullptr);
  page->Release();
  foreign->Release();
}

TEST_F(Page, TheHostShowsTheFrameWithItsViewCanvasAndEngine) {
  CArrangeFrm* frame = Show();
  ASSERT_NE(frame, nullptr);
  CArrangeView* view = frame->ArrangeView();
  ASSERT_NE(view, nullptr);
  EXPECT_NE(view->Canvas().GetSafeHwnd(), nullptr);
  EXPECT_NE(view->Engine(), nullptr);
  EXPECT_EQ(view->Info().constant, 2u);
  EXPECT_EQ(Ed()->GetCanvas(), &view->Canvas());
  EXPECT_NE(frame->m_menuBar.GetSafeHwnd(), nullptr);
  EXPECT_NE(frame->m_toolBar.GetSafeHwnd(), nullptr);
  // The canvas reaches to the zoom buttons at the right.
  CRect canvas, client;
  view->Canvas().GetWindowRect(&canvas);
  view->ScreenToClient(&canvas);
  view->GetClientRect(&client);
  EXPECT_EQ(canvas.left, 94);
  EXPECT_GT(canvas.right, client.right - 10);
}

// The form's controls come from its template; a window lower than the form scrolls it down,
// never sideways, and the scroll bar with its zoom buttons stays along the bottom; moving over it
// clears the top-level frame's status text.
TEST_F(Page, TheFormScrollsDownUnderItsBottomBar) {
  CArrangeFrm* frame = Show();
  ASSERT_NE(frame, nullptr);
  CArrangeView* view = frame->ArrangeView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetDlgItem(arrange::IDC_CANVAS), &view->Canvas());
  EXPECT_EQ(view->GetDlgItem(arrange::IDC_CHARACTERISTICS), &view->CharacteristicList());
  EXPECT_EQ(view->GetDlgItem(arrange::IDC_STYLES), &view->StyleList());
  EXPECT_FALSE(view->StyleList().GetStyle() & WS_VISIBLE) << "the list hides under its face";
  EXPECT_TRUE(view->StyleFace().GetStyle() & WS_VISIBLE);
  auto place = [&](CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    view->ScreenToClient(&r);
    return r;
  };
  const CRect canvasBefore = place(view->Canvas());
  view->SetWindowPos(nullptr, 0, 0, 500, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Settle();
  int lo = 0, hi = 0;
  view->GetScrollRange(SB_HORZ, &lo, &hi);
  EXPECT_LT(hi, 500) << "no sideways scrolling";
  view->GetScrollRange(SB_VERT, &lo, &hi);
  EXPECT_GT(hi, 200) << "the form is taller than the window";
  view->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  Settle();
  const int moved = canvasBefore.top - place(view->Canvas()).top;
  EXPECT_GT(moved, 0);
  EXPECT_EQ(moved, view->GetScrollPos(SB_VERT));
  CRect client;
  view->GetClientRect(&client);
  const CRect bar = place(view->ScrollBar());
  EXPECT_EQ(bar.bottom, client.bottom - ::GetSystemMetrics(SM_CYEDGE));
  EXPECT_TRUE(view->ScrollBar().GetStyle() & WS_VISIBLE);
  // Moving over the form clears the top-level frame's status text.
  CFrameWnd* top = view->GetTopLevelFrame();
  ASSERT_NE(top, nullptr);
  auto* status = dynamic_cast<CStatusBar*>(top->GetMessageBar());
  ASSERT_NE(status, nullptr);
  top->SetMessageText("Select Pencil");
  ASSERT_EQ(status->GetPaneText(0), CString("Select Pencil"));
  view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 30));
  EXPECT_EQ(status->GetPaneText(0), CString(""));
}

// The status bar over the chord items: over a box the chord of the cell under the mouse, over a
// chord event item its whole chord name, elsewhere nothing; and the items' cursors.
TEST_F(Page, TheStatusBarAndCursorFollowTheChordItemUnderTheMouse) {
  CArrangeFrm* frame = Show(SongCsv(12));
  ASSERT_NE(frame, nullptr);
  CArrangeCanvas& c = frame->ArrangeView()->Canvas();
  auto* status = dynamic_cast<CStatusBar*>(frame->GetDlgItem(AFX_IDW_STATUS_BAR));
  ASSERT_NE(status, nullptr);
  // A box over measures 2 to 5 of C, Am, F and G; a chord event item of D-flat minor seventh.
  CChordBoxItem* box = c.AddChordBox(2, 1, 4, 1, 1);
  ASSERT_NE(box, nullptr);
  const char* names[] = {"C", "Am", "F", "G"};
  const BYTE roots[] = {0x31, 0x36, 0x34, 0x35}, types[] = {0, 8, 0, 0};
  for (int i = 0; i < 4; ++i) {
    box->SetRowCode(0, i, roots[i]);
    box->SetRowType(0, i, types[i]);
    box->AddRowName(0, names[i]);
  }
  ASSERT_TRUE(Ed()->OpenEdit("Insert Chord Event"));
  c.WriteChordEvent(At(8), 0x22, 10, 0x7F, 0x7F);
  Ed()->CloseEdit(FALSE);
  Settle();
  c.LoadChordCache();
  c.BuildChordEventItems();
  ASSERT_FALSE(c.EventItems().empty());
  const CChordEvntItem& item = *c.EventItems().back();
  const int y = box->m_rect.CenterPoint().y, quarter = box->m_rect.Width() / 4;
  const BYTE record[8] = {0x7F, 0x43, 0x7B, 0x01, 0x22, 10, 0x7F, 0x7F};
  CString flatMinorSeventh;
  ASSERT_TRUE(chord::FormatChordName(flatMinorSeventh, record, 8));
  ASSERT_GT(flatMinorSeventh.GetLength(), 2);
  // The cursors: the hand, or the drop zone's arrow right of its start; pressed when the window
  // asks (0: the canvas's own).
  struct Case {
    int x, y;
    CString text;
    UINT hover, asked;
  } cases[] = {{box->m_rect.left + 2, y, " C", 22084, 22085},
               {box->m_rect.left + quarter + quarter / 2, y, " Am", 22084, 22085},
               {box->m_rect.left + 2 * quarter + quarter / 2, y, " F", 22084, 22085},
               {box->m_rect.right - 14, y, " G", 22084, 22085},
               {box->m_rect.right - 4, y, " G", 22086, 22087},
               {item.m_rect.left + 4, item.m_rect.CenterPoint().y, flatMinorSeventh, 22084, 22085},
               {box->m_rect.left + 2, 150, "", 0, 0}};
  for (const Case& k : cases) {
    const CPoint at(k.x - c.GetScroll(), k.y);
    c.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(status->GetPaneText(1), k.text) << k.x << ", " << k.y;
    if (!k.hover) continue;
    EXPECT_EQ(::GetCursor(), AfxGetApp()->LoadCursor(k.hover)) << k.x << ", " << k.y;
    CPoint screen = at;
    c.ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    c.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(c.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::GetCursor(), AfxGetApp()->LoadCursor(k.asked)) << k.x << ", " << k.y;
  }
}

TEST_F(Page, OpeningMakesTheMissingPartTracksInOneStep) {
  const size_t before = 2;  // the conductor and the melody
  CArrangeFrm* frame = Show();
  ASSERT_NE(frame, nullptr);
  const auto tracks = Tracks();
  ASSERT_EQ(tracks.size(), before + 9);
  const char* names[9] = {"Setup", "Rhythm1", "Rhythm2", "Bass", "Rhythmic Chord1", "Rhythmic Chord2", "Pad Chord", "Phrase1", "Phrase2"};
  const int slots[9] = {0, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(m_song->Tracks().GetAt(tracks[before + i])->m_data.name, std::string(names[i]));
    EXPECT_NE(Ed()->GetPartTrk(slots[i]), nullptr) << slots[i];
  }
  EXPECT_EQ(UndoName(), "Create StyleTrack");
  // With every slot filled a second window makes none.
  EXPECT_EQ(Ed()->CreateStyleTracks(), 0);
  EXPECT_EQ(Tracks().size(), before + 9);
}

// The toolbar's port display: "NONE" without a port; a click lists "NONE" and the song's ports
// and the port chosen becomes the part tracks' port; a long name shows as its head, "..." and
// its last four characters, the whole name in the tooltip; choosing the port set changes nothing.
TEST_F(Page, TheFacesAndThePortDisplayShowTheHand) {
  CArrangeFrm* frame = Show();
  ASSERT_NE(frame, nullptr);
  CArrangeView* view = frame->ArrangeView();
  ASSERT_NE(view, nullptr);
  const HCURSOR hand = AfxGetApp()->LoadCursor(22084);
  ASSERT_NE(hand, nullptr);
  struct Case {
    const char* what;
    CWnd* window;
  } cases[] = {{"characteristics face", &view->CharacteristicFace()},
               {"style face", &view->StyleFace()},
               {"port display", &frame->m_portDisplay}};
  for (const Case& k : cases) {
    ASSERT_NE(k.window->GetSafeHwnd(), nullptr) << k.what;
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    EXPECT_TRUE(k.window->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(k.window->GetSafeHwnd()),
                                      MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)))
        << k.what;
    EXPECT_EQ(::GetCursor(), hand) << k.what;
  }
}

TEST_F(Page, ThePortDisplayShowsTheArrangementPortAndChoosesAnother) {
  CArrangeFrm* frame = Show();
  ASSERT_NE(frame, nullptr);
  arrange::CPortDisplay& display = frame->m_portDisplay;
  ASSERT_NE(display.GetSafeHwnd(), nullptr);
  auto repaint = [&] {
    display.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Settle();
    return std::string(display.GetText());
  };
  auto items = [&] {
    std::vector<std::string> out;
    for (int i = 0; display.GetList() && i < display.GetList()->GetCount(); ++i) {
      CString text;
      display.GetList()->GetLBText(i, text);
      out.emplace_back(text);
    }
    return out;
  };
  auto choose = [&](int item) {
    display.GetList()->SetCurSel(item);
    display.GetList()->ShowDropDown(FALSE);
    Settle();
  };
  EXPECT_EQ(repaint(), "NONE");
  display.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
  Settle();
  ASSERT_NE(display.GetList(), nullptr);
  EXPECT_EQ(items(), (std::vector<std::string>{"NONE"}));
  choose(0);
  EXPECT_EQ(display.GetList(), nullptr);
  EXPECT_EQ(UndoName(), "Create StyleTrack");
  {
    // No read bracket to be had on the song: a click opens nothing.
    zep::testing::FaultyEventList refusing(m_doc->m_pEventList);
    refusing.m_refuse = [](zep::testing::FaultyEventList::Call call, int mode, const MPOBJECTID*) {
      return call == zep::testing::FaultyEventList::kBeginEdit && mode == 0;
    };
    IMPEventList* const songList = m_doc->m_pEventList;
    m_doc->m_pEventList = &refusing;
    display.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
    m_doc->m_pEventList = songList;
    Settle();
    EXPECT_EQ(display.GetList(), nullptr) << "no read bracket";
  }

  const std::string longName = "Extended Synthesizer Module With A Rather Long Port Name 1234";
  AddPorts();
  MidiPortData d;
  InitMidiPortData(d);
  d.name = longName;
  d.type = PORT_DEVICE;
  d.present = d.open = 1;
  const WORD longPort = m_song->GetOutputPortMap()->AddPort(new CMidiPort(d));
  display.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
  Settle();
  ASSERT_NE(display.GetList(), nullptr);
  EXPECT_EQ(items(), (std::vector<std::string>{"NONE", "Synth A", "Synth B", longName}));
  EXPECT_EQ(display.GetList()->GetCurSel(), 0);
  choose(3);
  EXPECT_EQ(*Ed()->GetPortRef(), longPort);
  EXPECT_EQ(m_song->Tracks().GetAt(Ed()->GetPartTrk(10))->m_data.port, longPort);
  EXPECT_EQ(repaint(), longName);
  {
    // The name in the display's own colour over its dark panel.
    m_parent.ShowWindow(SW_SHOW);
    Settle();
    CWindowImage shot;
    for (int i = 0; i < 100 && shot.IsNull(); ++i) {
      display.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      Settle();
      shot = AfxGrabWindow(display.GetSafeHwnd());
    }
    ASSERT_FALSE(shot.IsNull());
    int inColour = 0, exact = 0, outside = 0;
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x) {
        // 0xD5FF00 is blue D5, green FF, red 00; the glyphs' edges are blended into the panel.
        const uint32_t c = shot.Pixel(x, y) & 0xFFFFFF;
        const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
        exact += c == 0x00FFD5u;
        if (r > 40 || g < 0xFF - 40 || std::abs(b - 0xD5) > 40) continue;
        const int px = static_cast<int>(x / shot.scale), py = static_cast<int>(y / shot.scale);
        const bool inText = px >= arrange::kPortTextLeft && px < arrange::kPortTextRight &&
                            py >= arrange::kPortTextTop && py < arrange::kPortTextBottom;
        (inText ? inColour : outside)++;
      }
    EXPECT_GT(exact, 0);
    EXPECT_GT(inColour, 20) << "the name's pixels";
    EXPECT_EQ(outside, 0);
  }
  {
    CClientDC dc(&display);
    CFont* old = dc.SelectObject(frame->ArrangeView()->Canvas().BlockFont());
    const CString shown = arrange::CPortDisplay::FitText(dc, longName.c_str(), arrange::kPortTextWidth);
    const std::string text(shown);
    ASSERT_GT(text.size(), 7u);
    EXPECT_EQ(text.substr(text.size() - 7), "...1234");
    EXPECT_EQ(longName.compare(0, text.size() - 7, text, 0, text.size() - 7), 0);
    EXPECT_LE(dc.GetTextExtent(shown).cx, arrange::kPortTextWidth);
    // One more character of the head would not fit.
    const CString longer = CString(longName.substr(0, text.size() - 6).c_str()) + "...1234";
    EXPECT_GT(dc.GetTextExtent(longer).cx, arrange::kPortTextWidth);
    EXPECT_EQ(std::string(arrange::CPortDisplay::FitText(dc, "Synth A", arrange::kPortTextWidth)), "Synth A");
    dc.SelectObject(old);
  }
  display.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 10));
  EXPECT_EQ(std::string(display.ToolTip().GetShownText()), longName);
  // The port already set, chosen again: no step.
  const std::string before = UndoName();
  display.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
  Settle();
  ASSERT_NE(display.GetList(), nullptr);
  EXPECT_EQ(display.GetList()->GetCurSel(), 3);
  choose(3);
  EXPECT_EQ(UndoName(), before);
  EXPECT_EQ(*Ed()->GetPortRef(), longPort);
}

int g_styleSetups = 0;
// Counts the Style Setup dialogs that come up and cancels each.
void CountStyleSetups(void*, HWND modal, BOOL begin) {
  if (!begin || !modal || !dynamic_cast<CStyleSetupDlg*>(CWnd::FromHandlePermanent(modal))) return;
  ++g_styleSetups;
  ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
}

// Both lists, both faces and the frame's port display write in one label font, a roman face of
// the interface language's strings.
TEST_F(Page, TheListsFacesAndPortDisplayShareTheLabelFont) {
  CArrangeView* view = ShowView();
  ASSERT_NE(view, nullptr);
  auto* frame = dynamic_cast<CArrangeFrm*>(view->GetParentFrame());
  ASSERT_NE(frame, nullptr);
  CFont* label = view->LabelFont();
  ASSERT_NE(label->GetSafeHandle(), nullptr);
  LOGFONT lf{};
  label->GetLogFont(&lf);
  EXPECT_EQ(lf.lfHeight, -11);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(lf.lfCharSet, 0);
  EXPECT_EQ(lf.lfPitchAndFamily & 0xF0, FF_ROMAN);
  EXPECT_STREQ(lf.lfFaceName, "Times New Roman");
  const struct {
    const char* name;
    HGDIOBJ font;
  } users[] = {{"characteristics list", view->CharacteristicList().GetFont() ? view->CharacteristicList().GetFont()->GetSafeHandle() : nullptr},
               {"style list", view->StyleList().GetFont() ? view->StyleList().GetFont()->GetSafeHandle() : nullptr},
               {"characteristics face", view->CharacteristicFace().GetTextFont()->GetSafeHandle()},
               {"style face", view->StyleFace().GetTextFont()->GetSafeHandle()},
               {"port display", frame->m_portDisplay.GetTextFont()->GetSafeHandle()}};
  for (const auto& u : users) EXPECT_EQ(u.font, label->GetSafeHandle()) << u.name;
}

// The characteristics face: the list's text over its picture in the colour of its state, the
// mark while focused or disabled, nothing written without a selection; a click or an arrow opens
// the list in its place, the list's close-up brings the face back, the choice is the run's.
TEST_F(Page, TheCharacteristicsFaceShowsItsListAndOpensIt) {
  CArrangeView* view = ShowView();
  ASSERT_NE(view, nullptr);
  arrange::CComboFace& face = view->CharacteristicFace();
  CComboBox& list = view->CharacteristicList();
  ASSERT_NE(face.GetSafeHwnd(), nullptr);
  ASSERT_EQ(list.GetCount(), arrange::kCharacteristics);
  CString first;
  list.GetLBText(0, first);
  EXPECT_EQ(std::string(first), "Standard");
  EXPECT_EQ(list.GetCurSel(), 0);
  EXPECT_TRUE(face.IsWindowVisible());
  EXPECT_FALSE(list.IsWindowVisible());

  CRect client;
  face.GetClientRect(&client);
  // Pixels of each colour in the rendered face: the whole face, then the mark's corner.
  struct Seen {
    int text, focusText, greyText;
    COLORREF markCorner;
  };
  auto render = [&] {
    CClientDC screen(&face);
    CDC mem;
    CBitmap target;
    EXPECT_TRUE(mem.CreateCompatibleDC(&screen));
    EXPECT_TRUE(target.CreateCompatibleBitmap(&screen, client.Width(), client.Height()));
    CBitmap* old = mem.SelectObject(&target);
    face.Render(&mem);
    Seen seen{0, 0, 0, mem.GetPixel(client.Width() - 13, 1) & 0xFFFFFF};
    // The text's part, inside the border and left of the drop button.
    for (int y = 1; y < client.Height() - 1; ++y)
      for (int x = 1; x < client.Width() - 16; ++x) {
        // The smoothed text's nearly covered pixels count too (a narrow face covers few whole):
        // those between the panel and the text's colour, at least 0.7 of the way, alike in every
        // channel that differs.
        const COLORREF c = mem.GetPixel(x, y) & 0xFFFFFF;
        auto near = [c](COLORREF want) {
          const int got[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
          const int from[3] = {16, 28, 34};  // the panel's colour
          const int to[3] = {GetRValue(want), GetGValue(want), GetBValue(want)};
          double low = 2, high = -1;
          for (int i = 0; i < 3; ++i) {
            if (std::abs(to[i] - from[i]) < 40) {
              if (std::abs(got[i] - to[i]) > 12) return false;
              continue;
            }
            const double a = double(got[i] - from[i]) / (to[i] - from[i]);
            low = std::min(low, a);
            high = std::max(high, a);
          }
          return low >= 0.7 && high <= 1.02 && high - low <= 0.15;
        };
        seen.text += near(arrange::kFaceText);
        seen.focusText += near(arrange::kFaceFocusText);
        seen.greyText += near(arrange::kFaceDisabledText);
      }
    mem.SelectObject(old);
    return seen;
  };
  const COLORREF panel = RGB(16, 28, 34), mark = RGB(0, 106, 255), greyMark = RGB(128, 128, 128);
  struct Case {
    const char* what;
    int item;
    BOOL focus, enabled;
    bool text, focusText, greyText;
    COLORREF corner;
  } cases[] = {
      {"plain", 0, FALSE, TRUE, true, false, false, panel},
      {"focused", 0, TRUE, TRUE, false, true, false, mark},
      {"disabled", 0, FALSE, FALSE, false, false, true, greyMark},
      {"no selection", -1, FALSE, TRUE, false, false, false, panel},
      {"no selection, focused", -1, TRUE, TRUE, false, false, false, mark},
  };
  for (const Case& k : cases) {
    list.SetCurSel(k.item);
    face.EnableWindow(k.enabled);
    if (k.focus) face.SetFocus();
    else view->Canvas().SetFocus();
    Settle();
    const Seen seen = render();
    EXPECT_EQ(seen.text > 0, k.text) << k.what;
    EXPECT_EQ(seen.focusText > 0, k.focusText) << k.what;
    EXPECT_EQ(seen.greyText > 0, k.greyText) << k.what;
    EXPECT_EQ(seen.markCorner, k.corner) << k.what;
  }
  face.EnableWindow(TRUE);
  list.SetCurSel(0);

  // Down on the focused face is swallowed: the focus stays until the view opens the list.
  face.SetFocus();
  MSG down{face.GetSafeHwnd(), WM_KEYDOWN, VK_DOWN, 0};
  EXPECT_TRUE(face.PreTranslateMessage(&down));
  MSG letter{face.GetSafeHwnd(), WM_KEYDOWN, 'A', 0};
  EXPECT_FALSE(face.PreTranslateMessage(&letter));
  EXPECT_EQ(CWnd::GetFocus(), &face);
  auto closeUp = [&](const char* what) {
    list.SetCurSel(3);
    list.ShowDropDown(FALSE);
    Settle();
    EXPECT_TRUE(face.GetStyle() & WS_VISIBLE) << what;
    EXPECT_FALSE(list.GetStyle() & WS_VISIBLE) << what;
    EXPECT_EQ(CWnd::GetFocus(), &face) << what;
  };
  Settle();
  EXPECT_TRUE(list.GetDroppedState());
  closeUp("pre-translated Down");
  struct Open {
    const char* what;
    UINT message;
    WPARAM wParam;
  } opens[] = {{"click", WM_LBUTTONDOWN, MK_LBUTTON}, {"Down", WM_KEYDOWN, VK_DOWN}, {"Alt+Left", WM_SYSKEYDOWN, VK_LEFT}};
  for (const Open& o : opens) {
    face.SendMessage(o.message, o.wParam, MAKELPARAM(10, 10));
    Settle();
    EXPECT_TRUE(list.IsWindowVisible()) << o.what;
    EXPECT_TRUE(list.GetDroppedState()) << o.what;
    EXPECT_FALSE(face.IsWindowVisible()) << o.what;
    closeUp(o.what);
  }
  // A choice made in the list is the characteristic the next run prefers, and opens the style
  // library of that characteristic (cancelled here) unless the list was left without a choice
  // or the run keeps the blocks there are.
  AfxAddModalListener(CountStyleSetups, nullptr);
  g_styleSetups = 0;
  // The view remembers its settings in the profile: the ones it made blocks with are put back.
  BYTE make[5] = {};
  view->SetSettings(make);
  EXPECT_EQ(view->Info().characteristic, 0u);
  auto choose = [&](UINT code) {
    view->SendMessage(WM_COMMAND, MAKEWPARAM(arrange::IDC_CHARACTERISTICS, code), reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
  };
  choose(CBN_SELENDOK);
  EXPECT_EQ(view->Info().characteristic, 3u);
  EXPECT_EQ(g_styleSetups, 1);
  choose(CBN_SELENDCANCEL);
  choose(CBN_SELENDOK);
  EXPECT_EQ(g_styleSetups, 1) << "left without a choice";
  view->SendMessage(arrange::WM_COMBO_FACE, arrange::IDC_CHARACTERISTICS_FACE, 0);
  Settle();
  list.ShowDropDown(FALSE);
  Settle();
  choose(CBN_SELENDOK);
  EXPECT_EQ(g_styleSetups, 2) << "opened again";
  BYTE keep[5] = {0, 0, 1, 0, 0};
  view->SetSettings(keep);
  choose(CBN_SELENDOK);
  EXPECT_EQ(g_styleSetups, 2) << "blocks kept";
  view->SetSettings(make);
  // The menu bar's Characteristics popup chooses as the list does, and checks the list's choice.
  view->SendMessage(WM_COMMAND, arrange::ID_CHARACTERISTIC_FIRST + 5, 0);
  EXPECT_EQ(list.GetCurSel(), 5);
  EXPECT_EQ(view->Info().characteristic, 5u);
  EXPECT_EQ(g_styleSetups, 3) << "the popup's choice opens the style library too";
  for (int k = 0; k < arrange::kCharacteristics; ++k)
    EXPECT_EQ(view->IsCommandChecked(arrange::ID_CHARACTERISTIC_FIRST + k), k == 5) << k;
  AfxRemoveModalListener(CountStyleSetups, nullptr);
  ASSERT_NE(view->Engine(), nullptr);
}

TEST_F(Page, ZoomingReachesItsEndsAndDisablesTheWayFurther) {
  CArrangeFrm* frame = Show();
  ASSERT_NE(frame, nullptr);
  CArrangeView* view = frame->ArrangeView();
  ASSERT_NE(view, nullptr);
  view->Canvas().SetZoom(4);
  view->SendMessage(WM_COMMAND, arrange::ID_ZOOM_IN, 0);
  EXPECT_EQ(view->Canvas().GetZoom(), 5);
  EXPECT_FALSE(view->IsCommandEnabled(arrange::ID_ZOOM_IN));
  EXPECT_FALSE(view->GetDlgItem(arrange::IDC_ZOOM_IN_BUTTON)->IsWindowEnabled());
  // The button, held, goes on zooming out until its end.
  view->GetDlgItem(arrange::IDC_ZOOM_OUT_BUTTON)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  view->GetDlgItem(arrange::IDC_ZOOM_OUT_BUTTON)->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(view->Canvas().GetZoom(), 4);
  view->SendMessage(WM_COMMAND, arrange::ID_ZOOM_IN, 0);
  view->SendMessage(WM_COMMAND, arrange::ID_ZOOM_OUT, 0);
  EXPECT_EQ(view->Canvas().GetZoom(), 4);
  EXPECT_TRUE(view->GetDlgItem(arrange::IDC_ZOOM_IN_BUTTON)->IsWindowEnabled());
  for (int i = 0; i < 6; ++i) view->SendMessage(WM_COMMAND, arrange::IDC_ZOOM_OUT_BUTTON, 0);
  EXPECT_EQ(view->Canvas().GetZoom(), 0);
  EXPECT_FALSE(view->IsCommandEnabled(arrange::ID_ZOOM_OUT));
  // After a zoom command the focus rests on the Auto-Arrangement button.
  m_parent.ShowWindow(SW_SHOW);
  Settle();
  view->Canvas().SetFocus();
  Settle();
  ASSERT_EQ(CWnd::GetFocus(), &view->Canvas());
  view->SendMessage(WM_COMMAND, arrange::ID_ZOOM_IN, 0);
  EXPECT_EQ(CWnd::GetFocus(), view->GetDlgItem(arrange::IDC_RUN_BUTTON));
  // A face that has it keeps it.
  view->StyleFace().SetFocus();
  Settle();
  view->SendMessage(WM_COMMAND, arrange::ID_ZOOM_OUT, 0);
  EXPECT_EQ(CWnd::GetFocus(), &view->StyleFace());
}

// Line Up from the menu bar: offered once there is a block; with one block, or blocks that do not
// overlap, no step is left; overlapping ones are lined up in one "Line Up Style Blocks" step.
TEST_F(Page, LineUpLeavesAStepOnlyWhenBlocksOverlapped) {
  CArrangeFrm* frame = Show(SongCsv(12));
  ASSERT_NE(frame, nullptr);
  CArrangeView* view = frame->ArrangeView();
  EXPECT_FALSE(view->IsCommandEnabled(arrange::ID_LINE_UP)) << "no block";
  using Blocks = std::vector<std::pair<int, int>>;
  struct Case {
    const char* what;
    int top, end;
    Blocks after;
    const char* undo;
  } cases[] = {
      {"one block", 1, 5, {{1, 5}}, "Create Style Block"},
      {"two apart", 5, 7, {{1, 5}, {5, 7}}, "Create Style Block"},
      {"a third over the second's end", 6, 8, {{1, 5}, {5, 6}, {6, 8}}, "Line Up Style Blocks"},
  };
  for (const Case& k : cases) {
    ASSERT_NE(EmptyBlock(At(k.top), At(k.end)), nullptr) << k.what;
    EXPECT_TRUE(view->IsCommandEnabled(arrange::ID_LINE_UP)) << k.what;
    view->SendMessage(WM_COMMAND, arrange::ID_LINE_UP, 0);
    Settle();
    Blocks after = VisibleBlocks(Ed());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, k.after) << k.what;
    EXPECT_EQ(UndoName(), k.undo) << k.what;
  }
  m_song->Undo();
  Settle();
  Blocks back = VisibleBlocks(Ed());
  std::sort(back.begin(), back.end());
  EXPECT_EQ(back, (Blocks{{1, 5}, {5, 7}, {6, 8}}));
}

// The program's zoom keys reach the window as a notification whose value is the step: 0 in and
// 1 out along the time axis, the vertical steps 2 and 3 leave it; the focus stays where it is.
TEST_F(Page, TheProgramsZoomStepsZoomTheTimeAxis) {
  CArrangeView* view = ShowView();
  ASSERT_NE(view, nullptr);
  const int zoomBefore = view->Canvas().GetZoom();  // put back: the window keeps it for the next
  view->Canvas().SetZoom(2);
  view->Canvas().SetFocus();
  Settle();
  IMPNotifySink* sink = nullptr;
  ASSERT_EQ(m_doc->GetIdentity()->QueryInterface(IID_IMPNotifySink, reinterpret_cast<void**>(&sink)), S_OK);
  const struct {
    DWORD value;
    int zoom;
  } steps[] = {{1, 1}, {0, 2}, {0, 3}, {2, 3}, {3, 3}, {1, 2}};
  for (const auto& step : steps) {
    tagMPNOTIFY record{};
    record.kind = MPNOTIFY_ZOOM;
    record.value = step.value;
    EXPECT_EQ(sink->OnNotify(&record), S_OK);
    Settle();
    EXPECT_EQ(view->Canvas().GetZoom(), step.zoom) << "value " << step.value;
  }
  sink->Release();
  EXPECT_EQ(CWnd::GetFocus(), &view->Canvas());
  view->Canvas().SetZoom(zoomBefore);
}

// A box's drop zone opens its rows in a list over it ("C | Am"), grown to the left where an
// entry is wider than the box; the row chosen there becomes the box's, and a selected box's
// chords in the song are replaced by that row's in one step; an unselected box writes nothing;
// a zoom or a scroll closes the list.
TEST_F(Page, TheRowListOfABoxGrowsLeftAndItsChoiceBecomesTheBoxsRow) {
  CArrangeView* view = ShowView();
  ASSERT_NE(view, nullptr);
  CArrangeCanvas& c = view->Canvas();
  CRect client;
  c.GetClientRect(&client);
  auto box = [&](int measure) {
    CChordBoxItem* b = c.AddChordBox(measure, 1, 1, 1, 2);
    const BYTE codes[2][2] = {{0x31, 0x36}, {0x34, 0x35}}, types[2][2] = {{0, 8}, {0, 0}};
    const char* names[2][2] = {{"C", "Am"}, {"Fmaj7(9)", "G7(13)"}};
    for (int r = 0; r < 2; ++r)
      for (int k = 0; k < 2; ++k) {
        b->SetRowCode(r, k, codes[r][k]);
        b->SetRowType(r, k, types[r][k]);
        b->AddRowName(r, names[r][k]);
      }
    return b;
  };
  CChordBoxItem* selected = box(4);
  CChordBoxItem* other = box(5);
  selected->SetSelected(1);
  ASSERT_TRUE(c.ApplyChordBox(selected, FALSE));
  Settle();
  const auto before = SongChords();
  auto openOver = [&](CChordBoxItem* b) {
    const int x = b->m_rect.right - 3 - c.GetScroll(), y = b->m_rect.top + 8;
    ASSERT_GT(b->m_rect.right - 3, b->GetDropZoneX());
    c.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    c.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    Settle();
  };
  openOver(selected);
  CComboBox* list = c.RowList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 2);
  CString entry;
  list->GetLBText(1, entry);
  EXPECT_EQ(std::string(entry), "Fmaj7(9) | G7(13)");
  EXPECT_EQ(list->GetCurSel(), 0);
  CRect r;
  list->GetWindowRect(&r);
  c.ScreenToClient(&r);
  EXPECT_EQ(r.right, selected->m_rect.right - c.GetScroll()) << "the list keeps the box's right end";
  EXPECT_LT(r.left, selected->m_rect.left - c.GetScroll()) << "and grows to the left";
  list->SetCurSel(1);
  c.SendMessage(arrange::WM_LIST_CLOSED, arrange::WM_LIST_CLOSED, 0);
  Settle();
  EXPECT_EQ(c.RowList(), nullptr);
  EXPECT_EQ(selected->GetChosenRow(), 1);
  using Chords = std::vector<std::tuple<int64_t, int, int>>;
  Chords inBox;
  for (const auto& chord : SongChords())
    if (std::get<0>(chord) >= At(4) && std::get<0>(chord) < At(5)) inBox.push_back(chord);
  EXPECT_EQ(inBox, (Chords{{At(4), 0x34, 0}, {At(4, 3), 0x35, 0}}));
  EXPECT_EQ(UndoName(), "Insert Chord Event");
  // The unselected box takes its row and writes nothing; its list closes as lists do.
  const auto withSelected = SongChords();
  openOver(other);
  list = c.RowList();
  ASSERT_NE(list, nullptr);
  list->SetCurSel(1);
  list->ShowDropDown(FALSE);
  Settle();
  EXPECT_EQ(c.RowList(), nullptr);
  EXPECT_EQ(other->GetChosenRow(), 1);
  EXPECT_FALSE(other->IsSelected());
  EXPECT_EQ(SongChords(), withSelected);
  EXPECT_NE(withSelected, before);
  // A zoom or a scroll of the canvas closes an open list, which chooses nothing.
  for (const bool zoom : {true, false}) {
    SCOPED_TRACE(zoom ? "zoom" : "scroll");
    openOver(other);
    ASSERT_NE(c.RowList(), nullptr);
    c.RowList()->SetCurSel(0);
    if (zoom) c.SetZoom(c.GetZoom());
    else c.SetScroll(c.GetScroll());
    EXPECT_EQ(c.RowList(), nullptr);
    Settle();
    EXPECT_EQ(other->GetChosenRow(), 1);
    EXPECT_EQ(SongChords(), withSelected);
  }
}

// The menu bar's Undo and Redo items name the step they would take; with none they keep the
// menu's text and are disabled.
TEST_F(Page, UndoAndRedoItemsNameTheirStep) {
  CArrangeFrm* frame = Show();
  ASSERT_NE(frame, nullptr);
  CArrangeView* view = frame->ArrangeView();
  ASSERT_NE(view, nullptr);
  CMenu bar;
  ASSERT_TRUE(bar.LoadMenu(arrange::IDR_MENU));
  CMenu* edit = bar.GetSubMenu(0);
  ASSERT_NE(edit, nullptr);
  auto item = [&](UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    ui.m_pMenu = edit;
    ui.m_nIndexMax = edit->GetMenuItemCount();
    for (UINT i = 0; i < ui.m_nIndexMax; ++i)
      if (edit->GetMenuItemID(static_cast<int>(i)) == id) ui.m_nIndex = i;
    ui.DoUpdate(view, FALSE);
    CString text;
    edit->GetMenuString(id, text, MF_BYCOMMAND);
    const bool enabled = (edit->GetMenuState(id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
    return std::pair(std::string(text), enabled);
  };
  EXPECT_EQ(item(arrange::ID_REDO), std::pair(std::string("&Redo\tCtrl+Y"), false));
  ASSERT_TRUE(Ed()->OpenEdit("Insert Chord Event"));
  view->Canvas().WriteChordEvent(At(2), 0x31, 0, 0x7F, 0x7F);
  Ed()->CloseEdit(FALSE);
  Settle();
  EXPECT_EQ(item(arrange::ID_UNDO), std::pair(std::string("&Undo Insert Chord Event\tCtrl+Z"), true));
  EXPECT_EQ(item(arrange::ID_REDO), std::pair(std::string("&Redo\tCtrl+Y"), false));
  view->SendMessage(WM_COMMAND, arrange::ID_UNDO, 0);
  Settle();
  EXPECT_EQ(item(arrange::ID_REDO), std::pair(std::string("&Redo Insert Chord Event\tCtrl+Y"), true));
}

// Tab walks the form's controls from the Auto-Arrangement button through both faces and back to
// it; Shift+Tab steps back the same way.
TEST_F(Page, TabWalksTheFormsControls) {
  CArrangeView* view = ShowView();
  ASSERT_NE(view, nullptr);
  view->GetDlgItem(arrange::IDC_RUN_BUTTON)->SetFocus();
  Settle();
  const auto focused = [view] {
    for (HWND h = ::GetFocus(); h; h = ::GetParent(h))
      if (::GetParent(h) == view->m_hWnd) return ::GetDlgCtrlID(h);
    return 0;
  };
  const auto tab = [](bool shift) {
    zep::testing::Stroke(VK_TAB, shift);
    Settle();
  };
  ASSERT_EQ(focused(), static_cast<int>(arrange::IDC_RUN_BUTTON));
  std::vector<int> forward;
  for (int i = 0; i < 12 && (forward.empty() || forward.back() != static_cast<int>(arrange::IDC_RUN_BUTTON)); ++i) {
    tab(false);
    forward.push_back(focused());
  }
  ASSERT_FALSE(forward.empty());
  EXPECT_EQ(forward.back(), static_cast<int>(arrange::IDC_RUN_BUTTON)) << "Tab never came round";
  EXPECT_NE(std::find(forward.begin(), forward.end(), static_cast<int>(arrange::IDC_CHARACTERISTICS_FACE)), forward.end());
  EXPECT_NE(std::find(forward.begin(), forward.end(), static_cast<int>(arrange::IDC_STYLE_FACE)), forward.end());
  // Back from the button: the stops in the opposite order.
  for (auto it = forward.rbegin() + 1; it != forward.rend(); ++it) {
    tab(true);
    EXPECT_EQ(focused(), *it);
  }
  tab(true);
  EXPECT_EQ(focused(), static_cast<int>(arrange::IDC_RUN_BUTTON));
}

TEST_F(Page, DoubleClicksLeftOfTheLanesSelectEveryChordOrEveryBlock) {
  CArrangeFrm* frame = Show();
  ASSERT_NE(frame, nullptr);
  CArrangeView* view = frame->ArrangeView();
  ASSERT_NE(view, nullptr);
  CArrangeCanvas& c = view->Canvas();
  ASSERT_TRUE(Ed()->OpenEdit("Insert Chord Event"));
  c.WriteChordEvent(At(1), 0x31, 0, 0x7F, 0x7F);
  c.WriteChordEvent(At(2), 0x34, 0, 0x7F, 0x7F);
  Ed()->CloseEdit(FALSE);
  Settle();
  c.LoadChordCache();
  ASSERT_EQ(c.Chords().size(), 2u);
  view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 70));
  for (const auto& chord : c.Chords()) EXPECT_TRUE(m_doc->IsEventSelected(chord.event));
  arrange::StyleSpec spec = ArpeggioStyle();
  const std::string path = WriteFile("dbl.sty", arrange::WriteStyleFile(spec));
  arrange::CStyleFile file;
  ASSERT_TRUE(file.Read(path.c_str(), 960));
  CStyleBlk* blk = nullptr;
  ASSERT_TRUE(Ed()->NewStyle(&blk, 0, 0, 0));
  ASSERT_TRUE(blk->LoadSection(file, 0, 0, static_cast<DWORD>(At(3)), 960, Ed()->GetPartTrkArray(), *Ed()->GetPortRef()));
  ASSERT_TRUE(Ed()->OpenEdit("Create Style Block"));
  Ed()->AddStyle(0, blk, TRUE);
  Ed()->CloseEdit(0);
  Settle();
  view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 300));
  EXPECT_EQ(c.SelectedBlocks(), (std::vector<CStyleBlk*>{blk}));
}

// The scroll bar under the canvas counts in steps of the zoom's width (40 pixels at zoom 1): a
// thumb dragged past the end stops there, a line or page step past it makes the range longer,
// nothing goes below 0, and the wheel over the form scrolls nothing.
TEST_F(Page, TheScrollBarStopsTheThumbAtItsEndAndLetsStepsGoOn) {
  CArrangeFrm* frame = Show();
  ASSERT_NE(frame, nullptr);
  CArrangeView* view = frame->ArrangeView();
  ASSERT_NE(view, nullptr);
  CArrangeCanvas& canvas = view->Canvas();
  CScrollBar& bar = view->ScrollBar();
  const int zoomBefore = canvas.GetZoom();
  canvas.SetZoom(1);
  ASSERT_EQ(view->ScrollStep(), 40);
  const struct {
    const char* what;
    int from;
    UINT code;
    int thumb;
    int position, rangeEnd;
  } cases[] = {
      {"a thumb inside", 0, SB_THUMBTRACK, 7, 7, 20},
      {"a thumb past the end", 3, SB_THUMBTRACK, 25, 20, 20},
      {"a line past the end", 20, SB_LINERIGHT, 0, 21, 21},
      {"a page past the end", 20, SB_PAGERIGHT, 0, 21, 21},
      {"a line left", 5, SB_LINELEFT, 0, 4, 20},
      {"a page left at the start", 0, SB_PAGELEFT, 0, 0, 20},
      {"the end of a drag", 6, SB_ENDSCROLL, 0, 6, 20},
  };
  for (const auto& k : cases) {
    bar.SetScrollRange(0, 20);
    bar.SetScrollPos(k.from);
    canvas.SetScroll(k.from * 40);
    view->SendMessage(WM_HSCROLL, MAKEWPARAM(k.code, k.thumb), reinterpret_cast<LPARAM>(bar.GetSafeHwnd()));
    int lo = 0, hi = 0;
    bar.GetScrollRange(&lo, &hi);
    EXPECT_EQ(bar.GetScrollPos(), k.position) << k.what;
    EXPECT_EQ(hi, k.rangeEnd) << k.what;
    EXPECT_EQ(canvas.GetScroll(), k.position * 40) << k.what << ": the canvas follows the bar";
  }
  bar.SetScrollPos(4);
  canvas.SetScroll(160);
  EXPECT_EQ(view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0), 0);
  EXPECT_EQ(bar.GetScrollPos(), 4);
  EXPECT_EQ(canvas.GetScroll(), 160);
  canvas.SetZoom(zoomBefore);
}

// The page opens at the song position: the ruler's first measure is the position's measure and
// the scroll bar stands at as many steps; with the bar back at its left end the ruler starts at 1.
TEST_F(Page, TheRulerOpensAtTheSongPositionAndStartsAtTheFirstMeasureWithTheBarAtItsLeftEnd) {
  const struct {
    int measure;
  } cases[] = {{4}, {1}};  // the song ends back at its start
  for (const auto& k : cases) {
    {
      // The host keeps the position the song had when the page is shown again.
      CArrangeFrm* frame = Show();
      ASSERT_NE(frame, nullptr);
      Ed()->SetCurPos(static_cast<unsigned>(At(k.measure)), 1);
      m_host.ReleasePage();
      m_host.DestroyWindow();
      m_parent.DestroyWindow();
      Settle();
    }
    CArrangeFrm* frame = Show();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(Ed()->GetCurPos(), At(k.measure));
    CArrangeView* view = frame->ArrangeView();
    ASSERT_NE(view, nullptr);
    CArrangeCanvas& canvas = view->Canvas();
    CScrollBar& bar = view->ScrollBar();
    EXPECT_EQ(canvas.XToMeasPos(0).measure, k.measure);
    EXPECT_EQ(canvas.GetScroll(), canvas.TimeToX(At(k.measure)));
    EXPECT_EQ(bar.GetScrollPos(), canvas.GetScroll() / view->ScrollStep()) << "the bar shows where the ruler starts";
    view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), reinterpret_cast<LPARAM>(bar.GetSafeHwnd()));
    EXPECT_EQ(bar.GetScrollPos(), 0);
    EXPECT_EQ(canvas.GetScroll(), 0);
    const _EDT_MEAS first = canvas.XToMeasPos(0);
    EXPECT_EQ(std::tuple(first.measure, first.beat, first.tick), std::tuple(1, 1, 0)) << "from measure " << k.measure;
    m_host.ReleasePage();
    m_host.DestroyWindow();
    m_parent.DestroyWindow();
    Settle();
  }
}

TEST_F(Page, ScrollModesAndTheScrollLock) {
  CArrangeFrm* frame = Show();
  ASSERT_NE(frame, nullptr);
  CArrangeView* view = frame->ArrangeView();
  ASSERT_NE(view, nullptr);
  struct Step {
    UINT command;
    int effective;
    BOOL lock;
  } steps[] = {{arrange::ID_PLAY_SCROLL_ON, 2, FALSE}, {arrange::ID_SCROLL_OFF, 0, TRUE}, {arrange::ID_SCROLL_OFF, 2, FALSE},
               {arrange::ID_PLAY_SCROLL_OFF, 1, FALSE}, {arrange::ID_SCROLL_LOCK, 0, TRUE}, {arrange::ID_SCROLL_LOCK, 1, FALSE}};
  for (const Step& s : steps) {
    view->SendMessage(WM_COMMAND, s.command, 0);
    EXPECT_EQ(std::tuple(view->Canvas().GetEffectiveScrollMode(), view->GetScrollLock()), std::tuple(s.effective, s.lock))
        << s.command;
  }
  for (UINT tool = arrange::ID_TOOL_ARROW; tool <= arrange::ID_TOOL_GLUE; ++tool) {
    view->SendMessage(WM_COMMAND, tool, 0);
    EXPECT_TRUE(view->IsCommandChecked(tool));
  }
  // A play position beyond the canvas scrolls it there, but not under a drag the canvas runs.
  view->SendMessage(WM_COMMAND, arrange::ID_PLAY_SCROLL_ON, 0);
  CArrangeCanvas& canvas = view->Canvas();
  canvas.SetScroll(0);
  view->SendMessage(WM_ARRANGE_PLAY, 0, 0);
  canvas.SetOwnDrag(TRUE);
  view->SendMessage(WM_ARRANGE_PLAY, 1, static_cast<LPARAM>(At(60)));
  EXPECT_EQ(canvas.GetScroll(), 0) << "during a drag";
  canvas.SetOwnDrag(FALSE);
  view->SendMessage(WM_ARRANGE_PLAY, 1, static_cast<LPARAM>(At(60)));
  EXPECT_GT(canvas.GetScroll(), 0);
  view->SendMessage(WM_ARRANGE_PLAY, 2, 0);
}

// ---------------------------------------------------------------- auto-arrangement

std::vector<std::string> g_boxes;
int RecordBox(LPCTSTR text, LPCTSTR, UINT) {
  g_boxes.emplace_back(text);
  return IDOK;
}

// Quarter notes of each chord's tones, one chord a measure, at 960 ticks a quarter; a last
// note at `lastMeasure` when given.
std::string ChordMelody(const std::vector<std::vector<int>>& chords, int lastMeasure = 0) {
  std::string csv = "0, 0, Header, 1, 2, 960\n1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, Time_signature, 4, 2, 24, 8\n";
  csv += "1, 0, End_track\n2, 0, Start_track\n";
  int t = 0;
  for (const auto& tones : chords)
    for (int i = 0; i < 4; ++i, t += 960) {
      const int key = tones[i % tones.size()];
      csv += "2, " + std::to_string(t) + ", Note_on_c, 0, " + std::to_string(key) + ", 90\n";
      csv += "2, " + std::to_string(t + 900) + ", Note_off_c, 0, " + std::to_string(key) + ", 0\n";
    }
  if (lastMeasure) {
    t = (lastMeasure - 1) * 3840;
    csv += "2, " + std::to_string(t) + ", Note_on_c, 0, 60, 90\n2, " + std::to_string(t + 900) + ", Note_off_c, 0, 60, 0\n";
    t += 3840;
  }
  csv += "2, " + std::to_string(t) + ", End_track\n0, 0, End_of_file\n";
  return csv;
}

const std::vector<std::vector<int>> kCAmFG = {{60, 64, 67, 72}, {57, 60, 64, 69}, {53, 57, 60, 65}, {55, 59, 62, 67}};

// Runs on the modal window that comes up next: a dialog, or a property sheet (no dialog here).
std::function<void(CWnd&)> g_script;
void RunScript(void*, HWND modal, BOOL begin) {
  // Message boxes (hooked, without a window) leave the script for the next dialog.
  if (!begin || !modal) return;
  if (!g_script) {
    // A block choice nobody scripted is cancelled rather than left waiting.
    if (dynamic_cast<CSelectBlockDlg*>(CWnd::FromHandlePermanent(modal))) ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  auto script = std::move(g_script);
  g_script = nullptr;
  script(*CWnd::FromHandle(modal));
}

class Run : public Page {
 protected:
  void SetUp() override {
    Page::SetUp();
    g_boxes.clear();
    AfxSetMessageBoxHook(&RecordBox);
    AfxAddModalListener(RunScript, nullptr);
  }
  void TearDown() override {
    AfxRemoveModalListener(RunScript, nullptr);
    g_script = nullptr;
    AfxSetMessageBoxHook(nullptr);
    Page::TearDown();
  }
  CArrangeView* ShowMelody(const std::string& csv, bool select = true) {
    CArrangeFrm* frame = Show(csv);
    EXPECT_NE(frame, nullptr);
    if (!frame) return nullptr;
    // The shipped styles, as the program lists them beside the module.
    frame->ArrangeView()->Canvas().SetStyleFolder((std::string(std::getenv("ZEP_BIN_DIR")) + "/Style").c_str());
    frame->ArrangeView()->FillStyleLists();
    if (select) {
      const POSITION melody = Tracks()[1];
      Ed()->GetSelBlockList().RemoveAll();
      Ed()->GetSelBlockList().AddTail({melody, m_song->GetFirstBlockPosition(melody)});
    }
    return frame->ArrangeView();
  }
  std::string Text(UINT id) {
    CString s;
    s.LoadString(id);
    return static_cast<const char*>(s);
  }
};

TEST_F(Run, AMelodyGetsItsChordsInOneInsertStep) {
  CArrangeView* view = ShowMelody(ChordMelody(kCAmFG));
  ASSERT_NE(view, nullptr);
  m_parent.ShowWindow(SW_SHOW);
  Settle();
  view->Canvas().SetFocus();
  view->SendMessage(WM_COMMAND, arrange::ID_RUN, 0);
  Settle();
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_EQ(CWnd::GetFocus(), view->GetDlgItem(arrange::IDC_RUN_BUTTON)) << "the button has the focus after the run";
  using Chords = std::vector<std::tuple<int64_t, int, int>>;
  // C, A minor, F, G at the four measures; roots coded note 1..7 with the natural accidental.
  EXPECT_EQ(SongChords(), (Chords{{At(1), 0x31, 0}, {At(2), 0x36, 8}, {At(3), 0x34, 0}, {At(4), 0x35, 0}}));
  EXPECT_EQ(UndoName(), "Insert Chord Event");
  EXPECT_TRUE(view->IsCommandEnabled(arrange::ID_UNDO));
  EXPECT_FALSE(view->IsCommandEnabled(arrange::ID_REDO));
  EXPECT_FALSE(view->Canvas().Boxes().empty());
  int selected = 0;
  for (const auto& box : view->Canvas().Boxes()) selected += box->IsSelected();
  EXPECT_GT(selected, 0);
  // The chords now reach the style blocks from the canvas.
  m_song->Undo();
  Settle();
  EXPECT_TRUE(SongChords().empty());
}

// After a run the status bar names the style block under the mouse by its style's folder, style
// and section, and gives the position with the key the run found for its measure.
TEST_F(Run, TheStatusBarNamesTheBlockUnderTheMouseAndThePositionWithItsKey) {
  CArrangeView* view = ShowMelody(ChordMelody(kCAmFG));
  ASSERT_NE(view, nullptr);
  m_parent.ShowWindow(SW_SHOW);
  Settle();
  view->SendMessage(WM_COMMAND, arrange::ID_RUN, 0);
  Settle();
  ASSERT_TRUE(g_boxes.empty());
  CArrangeCanvas& c = view->Canvas();
  auto* status = dynamic_cast<CStatusBar*>(view->GetParentFrame()->GetDlgItem(AFX_IDW_STATUS_BAR));
  ASSERT_NE(status, nullptr);
  struct Case {
    int64_t time;
    int y;
    const char* block;
    const char* position;
  } cases[] = {
      {At(2), 238, "Basic : 8 Beat : Main A", "0002: 1: 000 : C major"},
      {At(3, 2), 238, "Basic : 8 Beat : Main A", "0003: 2: 000 : C major"},
      {At(2), 150, "", "0002: 1: 000 : C major"},
      {At(40), 238, "", "0040: 1: 000"},
  };
  for (const Case& k : cases) {
    const int x = c.TimeToX(k.time) - c.GetScroll();
    c.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, k.y));
    EXPECT_EQ(status->GetPaneText(0), CString(k.block)) << k.position << " y " << k.y;
    EXPECT_EQ(status->GetPaneText(2), CString(k.position)) << k.y;
  }
  // A selection rectangle keeps the panes in step while it is drawn.
  c.SetTool(0);
  const int from = c.TimeToX(At(3, 2)) - c.GetScroll(), to = c.TimeToX(At(2)) - c.GetScroll();
  c.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(from, 150));
  ASSERT_EQ(status->GetPaneText(0), CString(""));
  c.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, 238));
  c.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(to, 238));
  c.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, 170));
  Settle();
  EXPECT_EQ(status->GetPaneText(0), CString("Basic : 8 Beat : Main A"));
  EXPECT_EQ(status->GetPaneText(2), CString("0002: 1: 000 : C major"));
}

// The keys the host hands the page, by the window that holds the focus: the Auto-Arrangement
// button passes everything but Enter and Space on to the host, and offers those two to the host
// first, pressing itself (Enter as Space) when the host leaves them; the characteristics face
// keeps only its arrows, the style face and the canvas are the form's; Tab always moves on.
TEST_F(Run, TheFormsKeysGoToTheFocusedControlOrOnToTheHost) {
  CArrangeView* view = ShowView();
  ASSERT_NE(view, nullptr);
  CArrangeFrm* frame = dynamic_cast<CArrangeFrm*>(view->GetParentFrame());
  ASSERT_NE(frame, nullptr);
  // The host's side: which key-downs reach it, and those it takes itself.
  struct Site final : IPropertyPageSite {
    std::vector<UINT> offered;
    std::vector<UINT> takes;
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP OnStatusChange(DWORD) override { return S_OK; }
    STDMETHODIMP GetLocaleID(LCID*) override { return S_OK; }
    STDMETHODIMP GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG* m) override {
      if (m->message != WM_KEYDOWN) return S_FALSE;
      const UINT vk = static_cast<UINT>(m->wParam);
      offered.push_back(vk);
      return std::find(takes.begin(), takes.end(), vk) != takes.end() ? S_OK : S_FALSE;
    }
  } site;
  IPropertyPage* page = nullptr;
  ASSERT_EQ(frame->GetIdentity()->QueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&page)), S_OK);
  // The host's stand-in lives on this stack: the page lets it go before the test ends, however
  // it ends, so that the fixture's release of the page never calls into it.
  struct Detach {
    IPropertyPage* page;
    ~Detach() {
      page->SetPageSite(nullptr);
      page->Release();
    }
  } detach{page};
  ASSERT_EQ(page->SetPageSite(nullptr), S_OK);
  ASSERT_EQ(page->SetPageSite(&site), S_OK);
  const std::string noMelody = Text(arrange::IDS_NO_MELODY);
  CWnd* button = view->GetDlgItem(arrange::IDC_RUN_BUTTON);
  CWnd* charFace = &view->CharacteristicFace();
  CWnd* styleFace = &view->StyleFace();
  CWnd* canvas = &view->Canvas();
  struct Case {
    const char* what;
    CWnd* focus;
    UINT key;
    bool hostTakes;
    bool hostOffered;
    bool pressed;  // the button ran: no melody yet, so its warning came
  };
  const Case cases[] = {
      {"a letter on the button", button, 'A', false, true, false},
      {"Enter on the button, the host's", button, VK_RETURN, true, true, false},
      {"Enter on the button", button, VK_RETURN, false, true, true},
      {"Space on the button", button, VK_SPACE, false, true, true},
      {"a letter on the characteristics face", charFace, 'A', false, true, false},
      {"a letter on the style face", styleFace, 'A', false, false, false},
      {"Space on the style face", styleFace, VK_SPACE, false, false, false},
      {"a letter on the canvas", canvas, 'A', false, false, false},
      {"Space on the canvas", canvas, VK_SPACE, false, false, false},
      {"Space on the form itself, the host's", view, VK_SPACE, true, true, false},
      {"a letter on the form itself", view, 'A', false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.focus->SetFocus();
    Settle();
    ASSERT_EQ(::GetFocus(), c.focus->GetSafeHwnd());
    site.offered.clear();
    site.takes.assign(c.hostTakes ? 1 : 0, c.key);
    g_boxes.clear();
    zep::testing::Stroke(static_cast<BYTE>(c.key));
    Settle();
    EXPECT_EQ(std::count(site.offered.begin(), site.offered.end(), c.key), c.hostOffered ? 1 : 0);
    EXPECT_EQ(std::count(g_boxes.begin(), g_boxes.end(), noMelody), c.pressed ? 1 : 0);
  }
  // Down on the characteristics face drops its list; the open list keeps the keys it gets, and
  // Escape closes it alone.
  charFace->SetFocus();
  Settle();
  site.offered.clear();
  zep::testing::Stroke(VK_DOWN);
  Settle();
  ASSERT_TRUE(view->CharacteristicList().GetDroppedState());
  const int chosen = view->CharacteristicList().GetCurSel();
  zep::testing::Stroke(VK_SPACE);
  zep::testing::Stroke('A');
  Settle();
  EXPECT_TRUE(site.offered.empty());
  zep::testing::Stroke(VK_ESCAPE);
  Settle();
  EXPECT_FALSE(view->CharacteristicList().GetDroppedState());
  EXPECT_EQ(view->CharacteristicList().GetCurSel(), chosen);
  EXPECT_TRUE(site.offered.empty());
  // Tab from the canvas moves to one of the form's stops, the host never asked.
  canvas->SetFocus();
  Settle();
  zep::testing::Stroke(VK_TAB);
  Settle();
  EXPECT_NE(::GetFocus(), canvas->GetSafeHwnd());
  EXPECT_TRUE(site.offered.empty());
  // The port display's open list keeps its keys from the host too; once it is closed, the
  // canvas has the focus again and a letter on the button reaches the host as before.
  arrange::CPortDisplay& display = frame->m_portDisplay;
  display.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
  Settle();
  ASSERT_NE(display.GetList(), nullptr);
  site.offered.clear();
  for (UINT key : {UINT{'A'}, UINT{VK_SPACE}, UINT{VK_DOWN}}) {
    MSG key_down{::GetFocus(), WM_KEYDOWN, key, 0, 0, {0, 0}};
    EXPECT_EQ(page->TranslateAccelerator(&key_down), S_OK) << key;
  }
  zep::testing::Stroke(VK_SPACE);
  Settle();
  EXPECT_TRUE(site.offered.empty());
  ASSERT_NE(display.GetList(), nullptr);
  zep::testing::Stroke(VK_ESCAPE);
  Settle();
  EXPECT_EQ(display.GetList(), nullptr) << "Escape closes the list";
  EXPECT_TRUE(site.offered.empty());
  EXPECT_EQ(::GetFocus(), canvas->GetSafeHwnd());
  button->SetFocus();
  Settle();
  site.offered.clear();
  MSG letter{::GetFocus(), WM_KEYDOWN, 'A', 0, 0, {0, 0}};
  page->TranslateAccelerator(&letter);
  EXPECT_EQ(site.offered, std::vector<UINT>{'A'});
}

TEST_F(Run, TheIntroAndEndingFollowOnceTheSongHasReportedTheRunsChanges) {
  CArrangeView* view = ShowMelody(ChordMelody(kCAmFG));
  ASSERT_NE(view, nullptr);
  const BYTE settings[5] = {0, 0, 0, 0, 0};  // chords replaced, style blocks made, intro and ending
  view->SetSettings(settings);
  auto endings = [&] {
    int n = 0;
    for (POSITION p = Ed()->GetHeadStylePos(); p;) {
      CStyleBlk* b = nullptr;
      Ed()->GetNextStyle(p, &b);
      if (b->m_visible && b->GetSectionName().Find("Ending") == 0) ++n;
    }
    return n;
  };
  view->SendMessage(WM_COMMAND, arrange::ID_RUN, 0);
  // The style blocks and chords are written; their reports are still queued, so the last step
  // waits and the canvas does not repaint.
  EXPECT_TRUE(view->IsRunPending());
  EXPECT_TRUE(view->Canvas().GetRunFlag());
  EXPECT_EQ(endings(), 0);
  EXPECT_EQ(SongChords().size(), 4u);
  for (int i = 0; i < 100 && endings() == 0; ++i) {
    Settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(view->IsRunPending());
  EXPECT_FALSE(view->Canvas().GetRunFlag());
  EXPECT_EQ(endings(), 1);
  EXPECT_EQ(UndoName(), "Create Style Block");
  // A step of its own after the chords'.
  m_song->Undo();
  Settle();
  EXPECT_EQ(endings(), 0);
  EXPECT_EQ(SongChords().size(), 4u);
  EXPECT_EQ(UndoName(), "Insert Chord Event");
  // Asked again by its message, the step has no run to finish.
  view->SendMessage(WM_RUN_FINISH, 0, 0);
  Settle();
  EXPECT_EQ(endings(), 0);
}

TEST_F(Run, TheStyleListShowsTheStyleOfTheBlocksAlreadyThereAndRunsInItsChoice) {
  CArrangeView* view = ShowMelody(ChordMelody(kCAmFG));
  ASSERT_NE(view, nullptr);
  const std::string folder = std::string(std::getenv("ZEP_BIN_DIR")) + "/Style";
  CComboBox& list = view->StyleList();
  ASSERT_EQ(view->StyleEntries(), (std::vector<CString>{"Basic\\8Beat.sty", "Basic\\PopRock.stx", "Jazz\\Swing.sty",
                                                       "Latin\\Bossa.sty", "Slow\\Ballad.sty", "Slow\\Waltz.sty"}));
  ASSERT_EQ(list.GetCount(), 6);
  const int ballad = 4;
  EXPECT_EQ(list.GetCurSel(), 0);
  // A block of the first style after the melody, then one of the second inside it: with
  // blocks kept, the one in the melody's range decides the run's style.
  auto place = [&](const char* file, int64_t top, int64_t end) {
    arrange::CStyleFile style;
    ASSERT_TRUE(style.Read((folder + "/" + file).c_str(), 960));
    CStyleBlk* blk = nullptr;
    ASSERT_TRUE(Ed()->NewStyle(&blk, 0, 0, 0));
    ASSERT_TRUE(blk->LoadSection(style, 1, static_cast<DWORD>(top), static_cast<DWORD>(end), 960, Ed()->GetPartTrkArray(),
                                 *Ed()->GetPortRef()));
    ASSERT_TRUE(Ed()->OpenEdit("Create Style Block"));
    ASSERT_NE(Ed()->AddStyle(static_cast<DWORD>(top), blk, TRUE), nullptr);
    Ed()->CloseEdit(0);
    Settle();
  };
  place("Basic/8Beat.sty", At(7), At(8));
  place("Slow/Ballad.sty", At(1), At(3));
  const struct {
    BYTE keep;
    int selected;
    BOOL enabled;
  } cases[] = {{1, ballad, FALSE}, {0, 0, TRUE}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.keep);
    const BYTE settings[5] = {0, 0, k.keep, 1, 1};  // no intro or ending
    view->SetSettings(settings);
    list.SetCurSel(0);
    view->ShowRangeStyle();
    EXPECT_EQ(list.GetCurSel(), k.selected);
    if (k.keep) {
      // The melody's measures: those of its first note and of its block's end.
      EXPECT_EQ(view->RangeStart(), 1);
      EXPECT_EQ(view->RangeEnd(), 4);
    }
    EXPECT_EQ(list.IsWindowEnabled(), k.enabled);
    EXPECT_EQ(view->StyleFace().IsWindowEnabled(), k.enabled);
  }
  // The face opens the list in its place; closing it brings the face back.
  view->SendMessage(arrange::WM_COMBO_FACE, arrange::IDC_STYLE_FACE, 0);
  EXPECT_TRUE(list.GetStyle() & WS_VISIBLE);
  EXPECT_FALSE(view->StyleFace().GetStyle() & WS_VISIBLE);
  view->SendMessage(WM_COMMAND, MAKEWPARAM(arrange::IDC_STYLES, CBN_CLOSEUP), reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
  EXPECT_FALSE(list.GetStyle() & WS_VISIBLE);
  EXPECT_TRUE(view->StyleFace().GetStyle() & WS_VISIBLE);
  // A run lays its blocks out in the listed choice.
  list.SetCurSel(ballad);
  view->SendMessage(WM_COMMAND, arrange::ID_RUN, 0);
  Settle();
  int ballads = 0, others = 0;
  for (POSITION p = Ed()->GetHeadStylePos(); p;) {
    CStyleBlk* b = nullptr;
    Ed()->GetNextStyle(p, &b);
    if (b->m_visible) (b->GetFileName().Find("Ballad.sty") >= 0 ? ballads : others)++;
  }
  EXPECT_GE(ballads, 1);
  EXPECT_EQ(others, 1) << "the block after the melody stays";
  const BYTE defaults[5] = {};
  view->SetSettings(defaults);
}

TEST_F(Run, TheSongsSelectedBlockBecomesTheMelody) {
  CArrangeView* view = ShowMelody(ChordMelody(kCAmFG), false);
  ASSERT_NE(view, nullptr);
  Ed()->GetSelBlockList().RemoveAll();
  EXPECT_FALSE(view->IsCommandEnabled(arrange::ID_ADD_SELECTED));
  const POSITION melody = Tracks()[1];
  POSITION block = m_song->GetFirstBlockPosition(melody);
  ASSERT_TRUE(m_doc->BeginEdit(u""));
  ASSERT_TRUE(m_doc->MarkBlock(melody, &block));
  m_doc->EndEdit(TRUE);
  EXPECT_TRUE(view->IsCommandEnabled(arrange::ID_ADD_SELECTED));
  view->SendMessage(WM_COMMAND, arrange::ID_ADD_SELECTED, 0);
  ASSERT_EQ(Ed()->GetCountSelBlock(), 1);
  EXPECT_EQ(Ed()->GetSelBlockList().GetHead().track, melody);
  // And the run takes it.
  view->SendMessage(WM_COMMAND, arrange::ID_RUN, 0);
  Settle();
  EXPECT_EQ(SongChords().size(), 4u);
}

TEST_F(Run, WithoutMelodyOrNotesTheUserIsToldAndNothingRuns) {
  CArrangeView* view = ShowMelody(SongCsv(4), false);
  ASSERT_NE(view, nullptr);
  Ed()->GetSelBlockList().RemoveAll();
  view->SendMessage(WM_COMMAND, arrange::ID_RUN, 0);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], Text(arrange::IDS_NO_MELODY));
  // The conductor's block has no note.
  Ed()->GetSelBlockList().AddTail({Tracks()[0], m_song->GetFirstBlockPosition(Tracks()[0])});
  view->SendMessage(WM_COMMAND, arrange::ID_RUN, 0);
  ASSERT_EQ(g_boxes.size(), 2u);
  EXPECT_EQ(g_boxes[1], Text(arrange::IDS_NO_NOTES));
  EXPECT_TRUE(view->Canvas().Boxes().empty());
  EXPECT_TRUE(SongChords().empty());
}

TEST_F(Run, RangesOfThreeHundredFiftyMeasuresAreRefused) {
  // The range is the engine's end measure less its start measure: the melody from measure 1.
  for (auto [count, refused] : {std::pair{349u, false}, std::pair{350u, true}}) {
    SCOPED_TRACE(count);
    CArrangeView* view = ShowMelody(ChordMelody(kCAmFG, static_cast<int>(count) + 1));
    ASSERT_NE(view, nullptr);
    view->SendMessage(WM_COMMAND, arrange::ID_RUN, 0);
    Settle();
    EXPECT_EQ(view->Engine()->GetEndMeasure() - view->Engine()->GetStartMeasure(), count);
    EXPECT_EQ(!g_boxes.empty(), refused);
    if (refused) {
      EXPECT_EQ(g_boxes[0], Text(22044));
    }
    EXPECT_EQ(SongChords().empty(), refused);
    TearDown();
    SetUp();
  }
}

// The analysis engine held at its chord step (on the job's thread) until the test lets it go,
// with a check that can be told to fail. After its own choice it points one box of two rows
// outside its selection at its second row, and gives another a denominator of 0.
class CHeldEngine : public CSwEngine {
 public:
  using CSwEngine::CSwEngine;
  std::atomic<bool> reached{false}, release{false};
  int failDetect = 0;
  CSwChdBox* unselected = nullptr;
  CSwChdBox* broken = nullptr;

  void DoChdDetect() override {
    reached = true;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!release && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    CSwEngine::DoChdDetect();
  }
  int CheckChdDetectNG() override { return failDetect ? 1 : CSwEngine::CheckChdDetectNG(); }
  void DoAutoAssign() override {
    CSwEngine::DoAutoAssign();
    CObList *boxes = nullptr, *chosen = nullptr;
    if (!GetCurChdBoxList(&boxes) || !GetSelectBoxPtrList(&chosen)) return;
    for (POSITION p = boxes->GetHeadPosition(); p;) {
      auto* box = static_cast<CSwChdBox*>(boxes->GetNext(p));
      if (chosen->Find(box)) continue;
      if (!unselected && box->rows.size() >= 2 && box->start.GetDenominator() == 1) {
        box->chosen = 1;
        unselected = box;
      } else if (!broken) {
        broken = box;
      }
    }
    if (broken) broken->start.Set(broken->start.GetNumerator(), 0);
  }
};

// The run dialog over a job held at its chord step: the status texts, the step in the bar, the
// wait cursor's frames and the arrow over Cancel; Cancel twice (the second does nothing, the
// dialog waits for the job), a failed check, and a completed run handing its boxes to the canvas.
TEST_F(Run, TheRunDialogShowsTheStepAnimatesTheCursorAndClosesOnlyWhenTheJobHasEnded) {
  struct Case {
    const char* name;
    bool cancel;
    int failDetect;
    int stopped;
  } cases[] = {{"cancelled twice", true, 0, 1}, {"a failed check", false, 1, 1}, {"completed", false, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CArrangeView* view = ShowMelody(ChordMelody(kCAmFG));
    ASSERT_NE(view, nullptr);
    m_parent.ShowWindow(SW_SHOW);
    Settle();
    SW_INFO info{0, 0, 0, 0, 0, 0, 0, 2};
    CHeldEngine engine(Ed(), &info);
    engine.failDetect = k.failDetect;
    CArrangeProgressDlg dialog(view->GetTopLevelParent());
    ASSERT_TRUE(dialog.StartJob(view, &engine, &view->Canvas(), 1));
    std::string running, afterCancel;
    int step = -1, frames[5] = {}, stoppedWhileHeld = -1;
    bool arrowOverCancel = false, waitCursorElsewhere = true, openAfterCancels = false;
    g_script = [&](CWnd& d) {
      for (int i = 0; i < 20000 && !engine.reached; ++i) AfxProcessEvents(2);
      Settle();
      CString text;
      d.GetDlgItemText(CArrangeProgressDlg::IDC_STATUS, text);
      running = static_cast<const char*>(text);
      step = static_cast<CProgressCtrl*>(d.GetDlgItem(CArrangeProgressDlg::IDC_PROGRESS))->GetPos();
      stoppedWhileHeld = dialog.IsStopped();
      if (const char* dir = std::getenv("ZEP_SHOT_DIR"); dir && k.stopped == 0)
        AfxGrabWindow(d.GetSafeHwnd()).SavePng(std::string(dir) + "/arrange_run_dialog.png");
      // Four timer ticks step through the frames and back; the cursor follows the frame away
      // from Cancel and is the arrow over it.
      CRect cancel;
      d.GetDlgItem(CArrangeProgressDlg::IDC_STOP)->GetWindowRect(&cancel);
      CRect whole;
      d.GetWindowRect(&whole);
      for (int i = 0; i < 5; ++i) {
        frames[i] = dialog.CursorFrame();
        ::SetCursorPos(whole.left + 8, whole.top + 8);
        d.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(d.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        waitCursorElsewhere = waitCursorElsewhere && ::GetCursor() == AfxGetApp()->LoadCursor(22088 + frames[i]);
        d.SendMessage(WM_TIMER, CArrangeProgressDlg::kCursorTimer, 0);
      }
      ::SetCursorPos(cancel.CenterPoint().x, cancel.CenterPoint().y);
      d.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(d.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
      arrowOverCancel = ::GetCursor() == ::LoadCursor(nullptr, IDC_ARROW);
      if (k.cancel) {
        for (int i = 0; i < 2; ++i) d.SendMessage(WM_COMMAND, MAKEWPARAM(CArrangeProgressDlg::IDC_STOP, BN_CLICKED), 0);
        Settle();
        d.GetDlgItemText(CArrangeProgressDlg::IDC_STATUS, text);
        afterCancel = static_cast<const char*>(text);
        openAfterCancels = ::IsWindowVisible(d.GetSafeHwnd()) != FALSE;
      }
      engine.release = true;
    };
    dialog.DoModal();
    EXPECT_FALSE(g_script) << "the dialog never ran its modal loop";
    EXPECT_EQ(running, Text(22036));
    EXPECT_EQ(step, 10) << "the job's step before the chord step it is held in";
    EXPECT_EQ(stoppedWhileHeld, 0);
    EXPECT_EQ(std::vector<int>(frames, frames + 5), (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_TRUE(waitCursorElsewhere);
    EXPECT_TRUE(arrowOverCancel);
    if (k.cancel) {
      EXPECT_EQ(afterCancel, Text(22037));
      EXPECT_TRUE(openAfterCancels) << "a cancel only asks the job to stop";
    }
    EXPECT_EQ(dialog.IsStopped(), k.stopped);
    const auto& items = view->Canvas().Boxes();
    if (k.stopped) {
      EXPECT_TRUE(items.empty());
    } else {
      CObList* boxes = nullptr;
      ASSERT_TRUE(engine.GetCurChdBoxList(&boxes));
      ASSERT_NE(engine.unselected, nullptr);
      ASSERT_NE(engine.broken, nullptr);
      EXPECT_EQ(items.size(), static_cast<size_t>(boxes->GetCount() - 1)) << "the box with a denominator of 0 is skipped";
      int selected = 0;
      for (const auto& item : items) {
        const bool outside = static_cast<int64_t>(item->GetStartTime()) == At(engine.unselected->start.GetNumerator()) &&
                             item->GetMeasureCount() == engine.unselected->measures;
        if (outside) {
          EXPECT_EQ(item->GetChosenRow(), 0) << "a box outside the engine's selection keeps row 0";
          EXPECT_FALSE(item->IsSelected()) << "and stays unselected with Replace";
        }
        selected += item->IsSelected();
      }
      EXPECT_GT(selected, 0) << "the selected boxes are marked with Replace";
    }
    TearDown();
    SetUp();
  }
}

// The run the view starts is modal over the program's window: it stays disabled while the job
// works. Closing the run dialog then only cancels: the dialog waits for the job to end, and the
// run leaves the song and the canvas as they were.
TEST_F(Run, ClosingTheRunDialogDuringARunCancelsAndWaitsForTheJob) {
  CArrangeView* view = ShowMelody(ChordMelody(kCAmFG));
  ASSERT_NE(view, nullptr);
  m_parent.ShowWindow(SW_SHOW);
  Settle();
  static SW_INFO info{0, 0, 0, 0, 0, 0, 0, 2};
  auto held = std::make_unique<CHeldEngine>(Ed(), &info);
  CHeldEngine& engine = *held;
  view->ReplaceEngine(std::move(held));
  ASSERT_EQ(view->GetTopLevelParent(), &m_parent);
  bool ran = false, programEnabled = true, openAfterClose = false, openAtRelease = false;
  std::string afterClose;
  g_script = [&](CWnd& d) {
    auto* dialog = dynamic_cast<CArrangeProgressDlg*>(&d);
    if (!dialog) return;
    g_script = nullptr;
    ran = true;
    for (int i = 0; i < 20000 && !engine.reached; ++i) AfxProcessEvents(2);
    Settle();
    programEnabled = m_parent.IsWindowEnabled() != FALSE;
    d.SendMessage(WM_CLOSE, 0, 0);
    Settle();
    CString text;
    d.GetDlgItemText(CArrangeProgressDlg::IDC_STATUS, text);
    afterClose = static_cast<const char*>(text);
    openAfterClose = ::IsWindowVisible(d.GetSafeHwnd()) != FALSE;
    // Closed twice: still only the one cancel.
    d.SendMessage(WM_CLOSE, 0, 0);
    Settle();
    openAtRelease = ::IsWindow(d.GetSafeHwnd()) && dialog->IsStopped() == 1;
    engine.release = true;
  };
  view->SendMessage(WM_COMMAND, arrange::ID_RUN, 0);
  Settle();
  ASSERT_TRUE(ran) << "the run dialog never came up";
  EXPECT_TRUE(engine.reached);
  EXPECT_FALSE(programEnabled) << "the program's window takes no input during the run";
  EXPECT_EQ(afterClose, Text(22037));
  EXPECT_TRUE(openAfterClose) << "closing only asks the job to stop";
  EXPECT_TRUE(openAtRelease);
  EXPECT_TRUE(m_parent.IsWindowEnabled()) << "the program takes input again after the run";
  EXPECT_TRUE(view->Canvas().Boxes().empty());
  EXPECT_TRUE(SongChords().empty());
  EXPECT_FALSE(view->Canvas().GetRunFlag());
}

// ---------------------------------------------------------------- the repeat button

// Counts the commands its buttons send.
class CCommandCounter : public CWnd {
 public:
  int commands = 0;

 protected:
  BOOL OnCommand(WPARAM, LPARAM) override {
    ++commands;
    return TRUE;
  }
};

TEST(RepeatButton, HeldItRepeatsAfterTheLongerDelayThenTheShorterAndStopsOutsideOrDisabled) {
  CCommandCounter parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "repeat", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
  arrange::CRepeatButton button;
  ASSERT_TRUE(button.CreateButton(&parent, CRect(10, 10, 26, 26), 2002, arrange::IDB_ZOOM_IN, TRUE));
  // The clock is the timer messages: the press at 0, timer 100 at 400 ms, timer 200 every 100 ms.
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(parent.commands, 1) << "at the press";
  EXPECT_TRUE(button.IsCaptured());
  EXPECT_EQ(button.RunningTimer(), arrange::CRepeatButton::kFirstTimer);
  button.SendMessage(WM_TIMER, arrange::CRepeatButton::kFirstTimer, 0);
  EXPECT_EQ(parent.commands, 2) << "at 400 ms";
  EXPECT_EQ(button.RunningTimer(), arrange::CRepeatButton::kRepeatTimer);
  for (int i = 0; i < 6; ++i) button.SendMessage(WM_TIMER, arrange::CRepeatButton::kRepeatTimer, 0);
  EXPECT_EQ(parent.commands, 8) << "every 100 ms to one second";
  // Out of the button: no repeats, the capture stays; back in: a command at once and the delay again.
  button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 40));
  EXPECT_FALSE(button.IsPressed());
  EXPECT_TRUE(button.IsCaptured());
  EXPECT_EQ(button.RunningTimer(), 0u);
  button.SendMessage(WM_TIMER, arrange::CRepeatButton::kRepeatTimer, 0);
  EXPECT_EQ(parent.commands, 8);
  button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(parent.commands, 9);
  EXPECT_EQ(button.RunningTimer(), arrange::CRepeatButton::kFirstTimer);
  // Disabled while held: the capture goes and nothing more is sent.
  button.EnableButton(FALSE);
  EXPECT_FALSE(button.IsCaptured());
  EXPECT_FALSE(button.IsPressed());
  EXPECT_EQ(button.RunningTimer(), 0u);
  button.SendMessage(WM_TIMER, arrange::CRepeatButton::kFirstTimer, 0);
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(parent.commands, 9);
  button.DestroyWindow();
  parent.DestroyWindow();
}

// The flat look: the picture alone, the next one while pressed and the one after while focused;
// hand cursors; without repeat Space or Enter sends the command once per press, as a click does.
TEST(RepeatButton, TheFlatLookShowsItsStatesPicturesAndTakesSpaceAndEnter) {
  CCommandCounter parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "flat", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
  arrange::CRepeatButton other, button;
  ASSERT_TRUE(other.CreateButton(&parent, CRect(150, 10, 166, 26), 2002, arrange::IDB_ZOOM_IN, TRUE));
  button.SetLook(arrange::CRepeatButton::kFlatLook);
  ASSERT_TRUE(button.CreateButton(&parent, CRect(4, 15, 114, 56), arrange::IDC_RUN_BUTTON, arrange::IDB_RUN_BUTTON, FALSE));
  auto pictureCorner = [](UINT id) {
    CBitmap b;
    EXPECT_TRUE(b.LoadBitmap(id)) << id;
    CClientDC screen(nullptr);
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap* old = mem.SelectObject(&b);
    const COLORREF c = mem.GetPixel(0, 0);
    mem.SelectObject(old);
    return c;
  };
  auto shown = [&] {
    button.Invalidate(FALSE);
    button.UpdateWindow();
    CClientDC dc(&button);
    return dc.GetPixel(0, 0);
  };
  const COLORREF up = pictureCorner(arrange::IDB_RUN_BUTTON), down = pictureCorner(arrange::IDB_RUN_BUTTON + 1),
                 focus = pictureCorner(arrange::IDB_RUN_BUTTON + 2);
  ASSERT_NE(up, down);
  ASSERT_NE(up, focus);
  other.SetFocus();
  EXPECT_EQ(shown(), up);
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(parent.commands, 1) << "without repeat the press sends it";
  EXPECT_EQ(shown(), down);
  button.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(button.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(::GetCursor(), AfxGetApp()->LoadCursor(arrange::CRepeatButton::kPressedHandCursor));
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  button.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(button.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(::GetCursor(), AfxGetApp()->LoadCursor(arrange::CRepeatButton::kHandCursor));
  EXPECT_NE(::GetCursor(), nullptr);
  // The focus comes once the window is active.
  parent.SetActiveWindow();
  for (int i = 0; i < 100 && CWnd::GetFocus() != &button; ++i) {
    button.SetFocus();
    AfxProcessEvents(20);
  }
  ASSERT_EQ(CWnd::GetFocus(), &button);
  EXPECT_EQ(shown(), focus);
  // A held Space repeats its key-downs: one command per press.
  for (UINT key : {VK_SPACE, VK_RETURN}) {
    const int before = parent.commands;
    button.SendMessage(WM_KEYDOWN, key, 0);
    button.SendMessage(WM_KEYDOWN, key, 0x40000000);
    EXPECT_EQ(shown(), down) << key;
    button.SendMessage(WM_KEYUP, key, 0);
    EXPECT_EQ(parent.commands, before + 1) << key;
    EXPECT_EQ(shown(), focus) << key;
  }
  button.SendMessage(WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(parent.commands, 3);
  parent.DestroyWindow();
}

// ---------------------------------------------------------------- the setup dialog

class Setup : public Page {
 protected:
  void SetUp() override {
    Page::SetUp();
    AfxAddModalListener(RunScript, nullptr);
  }
  void TearDown() override {
    AfxRemoveModalListener(RunScript, nullptr);
    Page::TearDown();
  }
};

// The setup's choices come back as the settings; the key's choice names the program.
TEST_F(Setup, TheKeyCanFollowTheConductorOnlyWithAKeySignature) {
  const std::string withKey = [] {
    std::string csv = SongCsv(4);
    const std::string at = "1, 0, Tempo, 500000\n";
    return csv.replace(csv.find(at), at.size(), at + "1, 0, Key_signature, 0, \"major\"\n");
  }();
  struct Case {
    const std::string* csv;
    bool followEnabled;
    BYTE keyBack;
  };
  const std::string plain = SongCsv(4);
  const Case cases[] = {{&plain, false, 0}, {&withKey, true, 1}};
  for (const Case& k : cases) {
    CArrangeFrm* frame = Show(*k.csv);
    ASSERT_NE(frame, nullptr);
    CArrangeView* view = frame->ArrangeView();
    const BYTE start[5] = {1, 1, 1, 2, 0};
    view->SetSettings(start);
    bool enabled = !k.followEnabled;
    g_script = [&](CWnd& d) {
      enabled = d.GetDlgItem(CAutoSetupDlg::IDC_FOLLOW)->IsWindowEnabled();
      EXPECT_EQ(d.IsDlgButtonChecked(CAutoSetupDlg::IDC_LEAVE), static_cast<UINT>(BST_CHECKED));
      // "Rhythm Only" for the ending.
      auto* ending = static_cast<CComboBox*>(d.GetDlgItem(CAutoSetupDlg::IDC_ENDING));
      ending->SetCurSel(2);
      d.SendMessage(WM_COMMAND, MAKEWPARAM(CAutoSetupDlg::IDC_ENDING, CBN_SELCHANGE), reinterpret_cast<LPARAM>(ending->GetSafeHwnd()));
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_TRUE(view->RunSetup());
    EXPECT_EQ(enabled, k.followEnabled);
    const BYTE* got = view->Settings();
    EXPECT_EQ(std::vector<BYTE>(got, got + 5), (std::vector<BYTE>{1, k.keyBack, 1, 2, 2}));
    EXPECT_EQ(view->Info().keyFromConductor, k.keyBack);
    TearDown();
    SetUp();
  }
  // Cancel keeps the settings.
  CArrangeFrm* frame = Show();
  ASSERT_NE(frame, nullptr);
  CArrangeView* view = frame->ArrangeView();
  const BYTE start[5] = {0, 0, 1, 1, 1};
  view->SetSettings(start);
  CString follow;
  g_script = [&](CWnd& d) {
    d.GetDlgItem(CAutoSetupDlg::IDC_FOLLOW)->GetWindowText(follow);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CAutoSetupDlg::IDC_LEAVE, BN_CLICKED), 0);
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_FALSE(view->RunSetup());
  EXPECT_EQ(std::string(static_cast<LPCTSTR>(follow)), "Follow the key signature in Zep.") << "the program named as its main window names it";
  EXPECT_EQ(std::vector<BYTE>(view->Settings(), view->Settings() + 5), (std::vector<BYTE>{0, 0, 1, 1, 1}));
}

// Colour dialogs shown (they have no window of their own to script).
int g_colourDialogs = 0;
void CountColourDialogs(void*, HWND modal, BOOL begin) {
  if (begin && !modal) ++g_colourDialogs;
}

bool FieldShows(CComboBoxEx& list, COLORREF c) {
  const CWindowImage shot = AfxGrabWindow(list.GetSafeHwnd());
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if ((shot.Pixel(x, y) & 0xFFFFFF) == ((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c))) return true;
  return false;
}

// The colour setup edits a copy of the six section colours: Color Edit without a chosen kind
// does nothing, a chosen colour repaints that kind's sample and keeps it chosen, a cancelled
// colour dialog keeps the colour; after OK the canvas takes them and the profile keeps them,
// after Cancel nothing changes.
TEST_F(Setup, TheColourSetupEditsACopyThatTheViewTakesAfterOk) {
  CArrangeFrm* frame = Show();
  ASSERT_NE(frame, nullptr);
  CArrangeView* view = frame->ArrangeView();
  ASSERT_NE(view, nullptr);
  const COLORREF given[6] = {RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90), RGB(100, 110, 120),
                             RGB(130, 140, 150), RGB(160, 170, 180)};
  for (int i = 0; i < 6; ++i) view->Canvas().SetSectionColour(i, given[i]);
  AfxAddModalListener(CountColourDialogs, nullptr);
  g_colourDialogs = 0;

  // OK at once: the six colours as given.
  COLORREF untouched[6] = {};
  int items = 0, firstChosen = -1, sampleHeight = 0;
  bool firstShown = false;
  g_script = [&](CWnd& d) {
    auto* dlg = dynamic_cast<CStyleBlkColorDlg*>(&d);
    ASSERT_NE(dlg, nullptr);
    items = dlg->List().GetCount();
    firstChosen = dlg->List().GetCurSel();
    sampleHeight = dlg->List().GetItemHeight(0);
    d.ShowWindow(SW_SHOW);
    firstShown = FieldShows(dlg->List(), given[0]);
    std::copy(std::begin(dlg->m_colours), std::end(dlg->m_colours), untouched);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_TRUE(view->ColourSetup());
  EXPECT_EQ(items, 6);
  EXPECT_EQ(firstChosen, 0);
  EXPECT_EQ(sampleHeight, CArrangeCanvas::StyleBlockHeight() + 5);
  EXPECT_TRUE(firstShown) << "the field shows the first kind's sample";
  EXPECT_TRUE(std::equal(std::begin(untouched), std::end(untouched), std::begin(given)));
  EXPECT_EQ(g_colourDialogs, 0);

  // Color Edit with nothing chosen, then on kind 3 (answered), then again (cancelled).
  const COLORREF picked = RGB(20, 200, 180);
  bool pickedBefore = true, pickedAfter = false;
  int shownWithoutChoice = -1, chosenAfter = -1;
  COLORREF afterCancel = 0;
  g_script = [&](CWnd& d) {
    auto* dlg = dynamic_cast<CStyleBlkColorDlg*>(&d);
    ASSERT_NE(dlg, nullptr);
    d.ShowWindow(SW_SHOW);
    const WPARAM edit = MAKEWPARAM(CStyleBlkColorDlg::IDC_COLOR_EDIT, BN_CLICKED);
    const LPARAM button = reinterpret_cast<LPARAM>(d.GetDlgItem(CStyleBlkColorDlg::IDC_COLOR_EDIT)->GetSafeHwnd());
    AfxAnswerNextColorDialog(&picked);
    dlg->List().SetCurSel(-1);
    d.SendMessage(WM_COMMAND, edit, button);
    shownWithoutChoice = g_colourDialogs;
    dlg->List().SetCurSel(3);
    pickedBefore = FieldShows(dlg->List(), picked);
    d.SendMessage(WM_COMMAND, edit, button);
    chosenAfter = dlg->List().GetCurSel();
    pickedAfter = FieldShows(dlg->List(), picked);
    AfxAnswerNextColorDialog(nullptr);
    d.SendMessage(WM_COMMAND, edit, button);
    afterCancel = dlg->m_colours[3];
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_TRUE(view->ColourSetup());
  EXPECT_EQ(shownWithoutChoice, 0) << "no kind chosen: no colour dialog";
  EXPECT_EQ(g_colourDialogs, 2);
  EXPECT_FALSE(pickedBefore);
  EXPECT_TRUE(pickedAfter) << "kind 3's sample in the new colour";
  EXPECT_EQ(chosenAfter, 3);
  EXPECT_EQ(afterCancel, picked) << "a cancelled colour dialog keeps the colour";
  for (int i = 0; i < 6; ++i) EXPECT_EQ(view->Canvas().GetSectionColour(i), i == 3 ? picked : given[i]) << i;
  BYTE* data = nullptr;
  UINT bytes = 0;
  ASSERT_TRUE(AfxGetApp()->GetProfileBinary("Editor", "StyleBlk4", &data, &bytes));
  ASSERT_EQ(bytes, 4u);
  EXPECT_EQ(RGB(data[0], data[1], data[2]), picked);
  EXPECT_EQ(data[3], 0);
  delete[] data;

  // Cancel: the canvas keeps its colours whatever was chosen.
  g_script = [&](CWnd& d) {
    d.ShowWindow(SW_SHOW);
    const COLORREF other = RGB(1, 2, 3);
    AfxAnswerNextColorDialog(&other);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CStyleBlkColorDlg::IDC_COLOR_EDIT, BN_CLICKED),
                  reinterpret_cast<LPARAM>(d.GetDlgItem(CStyleBlkColorDlg::IDC_COLOR_EDIT)->GetSafeHwnd()));
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_FALSE(view->ColourSetup());
  EXPECT_EQ(view->Canvas().GetSectionColour(0), given[0]);
  EXPECT_EQ(view->Canvas().GetSectionColour(3), picked);
  AfxRemoveModalListener(CountColourDialogs, nullptr);
}


// ---------------------------------------------------------------- tools by the mouse

// A parent that keeps the commands its canvas sends it.
class CCommandRecorder : public CWnd {
 public:
  std::vector<UINT> ids;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    ids.push_back(LOWORD(wParam));
    return TRUE;
  }
};

class Tools : public Paint {
 protected:
  void SetUp() override {
    Paint::SetUp();
    AfxAddModalListener(RunScript, nullptr);
  }
  void TearDown() override {
    AfxRemoveModalListener(RunScript, nullptr);
    g_script = nullptr;
    m_canvas.reset();
    if (m_recorder.GetSafeHwnd()) m_recorder.DestroyWindow();
    Paint::TearDown();
  }
  void Host() {
    ASSERT_TRUE(m_recorder.CreateEx(0, nullptr, "arranger tools", WS_POPUP, CRect(0, 0, 700, 300), nullptr, 0));
    ASSERT_TRUE(m_canvas->CreateCanvas(&m_recorder, CRect(0, 0, 600, 260), 2007));
    m_canvas->RecreateSurface();
    // The tool is kept in the profile from canvas to canvas.
    m_canvas->SetTool(0);
  }
  CCommandRecorder m_recorder;
  int X(int measure, int beat = 1, int tick = 0) { return m_canvas->TimeToX(At(measure, beat, tick)); }
  // A press whose drag is already waiting: moves to the points, then the ending message.
  void Drag(UINT down, CPoint from, std::vector<CPoint> moves, UINT endMessage, WPARAM endParam = 0) {
    for (CPoint p : moves) m_canvas->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    const CPoint last = moves.empty() ? from : moves.back();
    m_canvas->PostMessage(endMessage, endParam, MAKELPARAM(last.x, last.y));
    m_canvas->SendMessage(WM_LBUTTONDOWN, down, MAKELPARAM(from.x, from.y));
    if (endMessage == WM_LBUTTONUP) m_canvas->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(last.x, last.y));
    Settle();
  }
  // A style folder of one category holding a style of the sections.
  CString StyleFolder(std::vector<std::string> sections, const std::string& category = "Pop",
                      const std::string& file = "ui.sty") {
    const std::filesystem::path folder = m_dir / "Style" / category;
    std::filesystem::create_directories(folder);
    WriteFile(("Style/" + category + "/" + file), arrange::WriteStyleFile(ArpeggioStyle(sections)));
    return CString((m_dir / "Style").string().c_str());
  }
  std::vector<POSITION> SelectedChords() {
    std::vector<POSITION> out;
    for (const auto& c : m_canvas->Chords())
      if (m_doc->IsEventSelected(c.event)) out.push_back(c.event);
    return out;
  }
};

TEST_F(Tools, OverlappingBlocksAnswerTheLatestStartThenTheShorter) {
  Open(SongCsv(8));
  Host();
  CStyleBlk* a = Place("Main A", At(1), At(6));
  CStyleBlk* b = Place("Main A", At(2), At(5));
  CStyleBlk* c = Place("Fill In AA", At(2), At(3));
  struct Case {
    int measure;
    int y;
    CStyleBlk* hit;
  } cases[] = {{1, 238, a}, {2, 238, c}, {3, 238, b}, {5, 238, a}, {7, 238, nullptr}, {2, 227, nullptr}, {2, 249, nullptr}};
  for (const Case& k : cases)
    EXPECT_EQ(m_canvas->HitTestBlock(X(k.measure, 2), k.y), k.hit) << "measure " << k.measure << " y " << k.y;
  m_canvas->SelectedBlocks().assign({a, b});
  EXPECT_EQ(m_canvas->HitTestSelectedBlock(X(2, 2), 238), b);
  b->m_visible = FALSE;
  EXPECT_EQ(m_canvas->HitTestSelectedBlock(X(3, 2), 238), a);
}

TEST_F(Tools, ARectangleSelectsBlocksOrChordsByWhereItStarts) {
  Open(SongCsv(8));
  Host();
  CStyleBlk* a = Place("Main A", At(1), At(3));
  CStyleBlk* b = Place("Main A", At(4), At(6));
  InsertChord(At(1), 0x31, 0);
  InsertChord(At(5), 0x34, 0);
  m_canvas->LoadChordCache();
  using Blocks = std::vector<CStyleBlk*>;
  struct Case {
    const char* what;
    CPoint from, to;
    UINT end;
    Blocks blocks;
    size_t chords;
  } cases[] = {
      {"style lane over one block", {X(3, 3), 238}, {X(5, 3), 240}, WM_LBUTTONUP, {b}, 0},
      {"above the blocks up into the chord lane", {X(3, 3), 220}, {X(5, 3), 10}, WM_LBUTTONUP, {}, 1},
      {"chord lane with no chord down to a block", {X(1, 3), 12}, {X(2, 3), 240}, WM_LBUTTONUP, {a}, 0},
      {"Escape selects as the button does", {X(3, 3), 238}, {X(5, 3), 240}, WM_KEYDOWN, {b}, 0},
      {"the right button breaks off", {X(3, 3), 238}, {X(5, 3), 240}, WM_RBUTTONDOWN, {}, 0},
  };
  for (const Case& k : cases) {
    m_canvas->SelectedBlocks().clear();
    m_canvas->ClearHostSelection();
    Drag(MK_LBUTTON, k.from, {k.to}, k.end, k.end == WM_KEYDOWN ? VK_ESCAPE : 0);
    EXPECT_EQ(m_canvas->SelectedBlocks(), k.blocks) << k.what;
    EXPECT_EQ(SelectedChords().size(), k.chords) << k.what;
    EXPECT_EQ(m_canvas->GetDragMode(), 0) << k.what;
    EXPECT_EQ(CWnd::GetCapture(), nullptr) << k.what;
  }
  // The band drawn while dragging is snapped to beats and gone at the next press.
  Drag(MK_LBUTTON, {X(3, 3), 238}, {{X(5, 2, 100), 200}}, WM_LBUTTONUP);
  EXPECT_EQ(m_canvas->GetRubberBand().from, At(3, 3));
  EXPECT_EQ(m_canvas->GetRubberBand().to, At(5, 2));
  // It is drawn over the lanes (not-XOR of its colour), and not once cleared.
  const CPoint inside(X(3, 3) + 5, 210);
  Draw();
  const COLORREF banded = Pixel(inside.x, inside.y);
  Click(X(1, 2), 238);
  EXPECT_EQ(m_canvas->GetRubberBand().from, m_canvas->GetRubberBand().to);
  m_canvas->SelectedBlocks().clear();
  Draw();
  EXPECT_NE(Pixel(inside.x, inside.y), banded);
}

TEST_F(Tools, ThePencilStretchesABlockAndEscapeEndsItAsTheButtonDoes) {
  Open(SongCsv(12));
  Host();
  CStyleBlk* a = Place("Main A", At(1), At(3));
  m_canvas->SetTool(1);
  struct Case {
    UINT end;
    int toMeasure;
    std::pair<int, int> after;
  } cases[] = {{WM_KEYDOWN, 5, {1, 5}}, {WM_LBUTTONUP, 4, {1, 4}}};
  for (const Case& k : cases) {
    // Grabbed a little left of the end: the end follows the mouse by that distance.
    const int right = m_canvas->TimeToX(a->GetTimeEnd());
    Drag(MK_LBUTTON, {right - 5, 238}, {{X(k.toMeasure) - 5, 238}}, k.end, k.end == WM_KEYDOWN ? VK_ESCAPE : 0);
    EXPECT_EQ(VisibleBlocks(Ed()), (std::vector<std::pair<int, int>>{k.after})) << k.end;
    EXPECT_EQ(UndoName(), "Resize Style Block");
  }
  // Pressed above the stretch rows nothing starts.
  m_canvas->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X(2), 200));
  EXPECT_EQ(m_canvas->GetDragMode(), 0);
  EXPECT_TRUE(m_canvas->SelectedBlocks().empty());
}

TEST_F(Tools, APencilStretchOverNothingOffersTheStylesSectionsForAtLeastAMeasure) {
  Open(SongCsv(12));
  Host();
  m_canvas->SetStyleFolder(StyleFolder({"Main A", "Fill In AA", "Intro A"}));
  m_canvas->SetTool(1);
  struct Case {
    int from, to;  // measures (with a beat of 2 the press lies inside)
    UINT choice;
    std::pair<int, int> made;
    const char* section;
  } cases[] = {
      {6, 6, arrange::ID_STYLE_SECTION_FIRST + 1, {6, 7}, "Fill In AA"},  // no width: one measure
      {8, 10, arrange::ID_STYLE_SECTION_FIRST, {8, 10}, "Main A"},
  };
  for (const Case& k : cases) {
    m_canvas->SelectedBlocks().clear();
    CMenu::SetAutoChoice(k.choice);
    Drag(MK_LBUTTON, {X(k.from), 240}, {{X(k.to), 240}}, WM_KEYDOWN, VK_ESCAPE);
    ASSERT_EQ(m_canvas->SelectedBlocks().size(), 1u) << k.section;
    CStyleBlk* made = m_canvas->SelectedBlocks().front();
    EXPECT_EQ(made->GetSectionName(), CString(k.section));
    EXPECT_EQ(std::pair(static_cast<int64_t>(made->GetTimeTop()), static_cast<int64_t>(made->GetTimeEnd())),
              std::pair(At(k.made.first), At(k.made.second)));
    EXPECT_TRUE(made->m_visible);
    EXPECT_EQ(UndoName(), "Create Style Block");
  }
  // The menu's sections with their lengths; an unreadable style makes no block.
  std::vector<CString> sections;
  CCreateStyleDlg chooser;
  chooser.SetEditor(Ed());
  chooser.SetStyleFolder(m_canvas->GetStyleFolder());
  ASSERT_EQ(chooser.ListSections(sections), 3);
  EXPECT_EQ(sections[0], CString("Main A (1)"));
  const int blocks = Ed()->GetCountStyle();
  m_canvas->GetStyleChoice().fileName = (m_dir / "missing.sty").string().c_str();
  EXPECT_FALSE(m_canvas->CreateBlockFromSection(0));
  EXPECT_EQ(Ed()->GetCountStyle(), blocks);
}

TEST_F(Tools, DoubleClicksOpenTheBlocksPropertiesOrTheChordDialog) {
  Open(SongCsv(8));
  Host();
  CStyleBlk* a = Place("Main A", At(1), At(3));
  CStyleBlk* b = Place("Main A", At(4), At(6));
  InsertChord(At(5), 0x34, 0);
  m_canvas->LoadChordCache();
  std::vector<std::pair<int64_t, POSITION>> opened;
  m_canvas->SetChordDialogOpener([&](int64_t t, POSITION e) { opened.emplace_back(t, e); });
  // With blocks selected a double click on one makes it the selection and asks for its properties.
  m_canvas->SelectedBlocks().assign({a, b});
  m_canvas->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(X(4, 2), 238));
  EXPECT_EQ(m_canvas->SelectedBlocks(), (std::vector<CStyleBlk*>{b}));
  EXPECT_EQ(m_recorder.ids, (std::vector<UINT>{arrange::ID_BLOCK_PROPERTIES}));
  // In the chord lane: a selected chord opens on itself, elsewhere a new chord on the beat.
  m_canvas->SelectedBlocks().clear();
  m_canvas->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(X(2, 3, 100), 10));
  m_canvas->HitTestChord(0, X(5) + 4, 10, TRUE);
  m_canvas->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(X(5) + 4, 10));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], std::pair(At(2, 3), static_cast<POSITION>(nullptr)));
  EXPECT_EQ(opened[1].first, At(5));
  EXPECT_EQ(opened[1].second, m_canvas->Chords()[0].event);
  // The pencil in the chord lane: a press on no chord opens a new one too.
  m_canvas->SetTool(1);
  m_canvas->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X(3, 2), 10));
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[2].first, At(3, 2));
}

TEST_F(Tools, ToolCursorsShowWhereTheToolWorks) {
  Open(SongCsv(8));
  Host();
  m_recorder.ShowWindow(SW_SHOW);
  CWinApp* app = AfxGetApp();
  const HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
  struct Case {
    int tool, y;
    HCURSOR cursor;
  } cases[] = {
      {0, 230, arrow},
      {1, 230, app->LoadCursor(6101)},
      {1, 10, app->LoadCursor(6101)},
      {2, 10, app->LoadCursor(6102)},
      {3, 10, arrow},
      {3, 230, app->LoadCursor(6103)},
      {4, 258, app->LoadCursor(6104)},
      {4, 100, arrow},
  };
  for (const Case& k : cases) {
    ASSERT_NE(k.cursor, nullptr);
    m_canvas->SetTool(k.tool);
    CPoint p(50, k.y);
    m_canvas->ClientToScreen(&p);
    ::SetCursorPos(p.x, p.y);
    m_canvas->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_canvas->GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::GetCursor(), k.cursor) << "tool " << k.tool << " y " << k.y;
  }
}

// ---------------------------------------------------------------- the context menu and Replace Style

TEST_F(Tools, TheContextMenuGraysWhatTheSelectionCannotTake) {
  Open(SongCsv(8));
  Host();
  CStyleBlk* a = Place("Main A", At(1), At(3));
  CStyleBlk* b = Place("Main A", At(4), At(6));
  m_canvas->SetPropertiesOpener([](CStyleBlk*) {});
  m_canvas->SetTool(2);
  auto grayed = [&](UINT id, bool byPosition = false) {
    CMenu menu;
    CMenu* popup = m_canvas->PrepareContextMenu(menu);
    EXPECT_NE(popup, nullptr);
    const bool result = popup && (popup->GetMenuState(id, byPosition ? MF_BYPOSITION : MF_BYCOMMAND) & MF_GRAYED) != 0;
    menu.DestroyMenu();
    return result;
  };
  const UINT blockItems[] = {arrange::ID_CONTEXT_EXPAND, arrange::ID_REPLACE_STYLE, arrange::ID_CONTEXT_PROPERTIES};
  // Nothing selected, nothing on the clipboard.
  OleSetClipboard(nullptr);
  for (UINT id : blockItems) EXPECT_TRUE(grayed(id)) << id;
  for (UINT id : {arrange::ID_DELETE, arrange::ID_CUT, arrange::ID_COPY, arrange::ID_PASTE}) EXPECT_TRUE(grayed(id)) << id;
  EXPECT_FALSE(grayed(arrange::ID_SELECT_ALL));
  {
    CMenu menu;
    CMenu* popup = m_canvas->PrepareContextMenu(menu);
    EXPECT_TRUE(popup->GetMenuState(arrange::ID_TOOL_ARROW + 2, MF_BYCOMMAND) & MF_CHECKED);
    menu.DestroyMenu();
  }
  // Right-click on an unselected block while another is selected.
  m_canvas->SelectedBlocks().assign({a});
  m_canvas->SetHoverBlock(b);
  for (UINT id : blockItems) EXPECT_TRUE(grayed(id)) << id;
  EXPECT_TRUE(grayed(arrange::kReplaceStylePopup, true));
  for (UINT id : {arrange::ID_DELETE, arrange::ID_CUT, arrange::ID_COPY}) EXPECT_FALSE(grayed(id)) << id;
  m_canvas->Copy();
  EXPECT_FALSE(grayed(arrange::ID_PASTE));
  // On the selected block.
  m_canvas->SetHoverBlock(a);
  for (UINT id : blockItems) EXPECT_FALSE(grayed(id)) << id;
}

TEST_F(Tools, ReplaceStyleMapsSectionNamesOntoTheNewStyle) {
  Open(SongCsv(8));
  Host();
  const std::string four = WriteFile("four.sty", arrange::WriteStyleFile(ArpeggioStyle(
      {"Main A", "Main B", "Main C", "Main D", "Fill In AA", "Fill In BB", "Fill In CC", "Fill In DD", "Intro A", "Intro C"})));
  const std::string two = WriteFile("two.sty", arrange::WriteStyleFile(ArpeggioStyle({"Main A", "Main B", "Fill In BA", "Intro A"})));
  arrange::CStyleFile fourStyle, twoStyle;
  ASSERT_TRUE(fourStyle.Read(four.c_str(), 960));
  ASSERT_TRUE(twoStyle.Read(two.c_str(), 960));
  auto blockOf = [&](const std::string& file, const std::string& section) {
    arrange::CStyleFile style;
    EXPECT_TRUE(style.Read(file.c_str(), 960));
    int index = 0;
    for (int i = 0; i < style.GetSectionCount(); ++i)
      if (style.GetSectionName(i) == section.c_str()) index = i;
    auto blk = std::make_unique<CStyleBlk>(m_doc);
    EXPECT_TRUE(blk->LoadSection(style, index, 0, 3840, 960, Ed()->GetPartTrkArray(), *Ed()->GetPortRef()));
    return blk;
  };
  struct Case {
    const std::string* oldFile;
    const char* oldSection;
    arrange::CStyleFile* to;
    const char* mapped;
  } cases[] = {
      {&four, "Main C", &twoStyle, "Main A"},       // the old style's four mains fold onto A
      {&four, "Intro C", &twoStyle, "Intro A"},
      {&four, "Fill In CC", &twoStyle, "Main A"},   // Fill In AA missing in the new style
      {&two, "Fill In BA", &fourStyle, "Fill In AA"},  // four mains in the new style
      {&two, "Main B", &fourStyle, "Main B"},
      {&four, "Break", &twoStyle, "Fill In BA"},    // a missing Break
      {&four, "Main D", &fourStyle, "Main D"},
  };
  for (const Case& k : cases) {
    auto old = blockOf(*k.oldFile, k.oldSection);
    EXPECT_EQ(m_canvas->MapSectionName(*k.to, old.get(), k.oldSection), CString(k.mapped)) << k.oldSection;
  }
  // Replacing for good: the new block in the old one's place, one "Replace Style" step.
  Place("Main A", At(1), At(3));
  CStyleBlk* old = m_canvas->HitTestBlock(X(2), 238);
  ASSERT_NE(old, nullptr);
  m_canvas->SelectedBlocks().assign({old});
  ASSERT_TRUE(m_canvas->ReplaceSelectedWithStyle(&twoStyle, FALSE));
  // A preview: the old block sounds no more, the new one plays from the playback set.
  EXPECT_TRUE(old->m_skipPlayback);
  ASSERT_EQ(m_canvas->PreviewBlocks().size(), 1u);
  EXPECT_EQ(Ed()->FindStylePos(m_canvas->PreviewBlocks()[0].get()), nullptr);
  ASSERT_TRUE(m_canvas->ReplaceSelectedWithStyle(nullptr, FALSE));
  EXPECT_FALSE(old->m_skipPlayback);
  EXPECT_TRUE(m_canvas->PreviewBlocks().empty());
  ASSERT_TRUE(m_canvas->ReplaceSelectedWithStyle(&twoStyle, TRUE));
  Settle();
  EXPECT_EQ(UndoName(), "Replace Style");
  EXPECT_TRUE(m_canvas->SelectedBlocks().empty());
  EXPECT_FALSE(old->m_visible);
  CStyleBlk* now = m_canvas->HitTestBlock(X(2), 238);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->GetFileName(), CString(two.c_str()));
  EXPECT_EQ(now->GetSectionName(), CString("Main A"));
}

// The editor's free block ids cut down to `left` for the scope: the ids taken are ones no block
// has, given back at the end.
class BlockIdsLeft {
  struct Access : CEditor {
    using CEditor::kBlockIds;
    using CEditor::m_ids;
  };

 public:
  BlockIdsLeft(CEditor* editor, size_t left) : m_ids(editor->*(&Access::m_ids)) {
    for (DWORD id = 0; id < Access::kBlockIds && m_ids.size() + left < Access::kBlockIds; ++id)
      if (m_ids.emplace(id, nullptr).second) m_taken.push_back(id);
  }
  ~BlockIdsLeft() {
    for (DWORD id : m_taken) m_ids.erase(id);
  }

 private:
  std::unordered_map<DWORD, POSITION>& m_ids;
  std::vector<DWORD> m_taken;
};

// A Replace that could not give each new block an id is refused before it changes anything (the
// old blocks stay, selected, and no step is taken), and says so once; with just the ids it needs
// it replaces every selected block.
TEST_F(Tools, AReplaceWithoutIdsForAllItsBlocksChangesNothing) {
  Open(SongCsv(8));
  Host();
  CStyleBlk* a = Place("Main A", At(1), At(3));
  CStyleBlk* b = Place("Main A", At(4), At(6));
  const std::string two = WriteFile("two.sty", arrange::WriteStyleFile(ArpeggioStyle({"Main A", "Main B", "Fill In BA", "Intro A"})));
  arrange::CStyleFile twoStyle;
  ASSERT_TRUE(twoStyle.Read(two.c_str(), 960));
  AfxSetMessageBoxHook(&RecordBox);
  for (const bool section : {true, false}) {
    SCOPED_TRACE(section ? "a section" : "a style");
    const auto replace = [&] {
      return section ? m_canvas->ReplaceSelectedWithSection(&twoStyle, 1) : m_canvas->ReplaceSelectedWithStyle(&twoStyle, TRUE);
    };
    m_canvas->SelectedBlocks().assign({a, b});
    const std::string undo = UndoName();
    g_boxes.clear();
    {
      BlockIdsLeft left(Ed(), 1);
      EXPECT_FALSE(replace());
    }
    Settle();
    EXPECT_EQ(g_boxes, std::vector<std::string>{"No more style blocks can be placed: every block number of the arrangement is in use."});
    EXPECT_EQ(Ed()->GetCountStyle(), 2);
    EXPECT_NE(Ed()->FindStylePos(a), nullptr);
    EXPECT_NE(Ed()->FindStylePos(b), nullptr);
    EXPECT_EQ(m_canvas->SelectedBlocks(), (std::vector<CStyleBlk*>{a, b}));
    EXPECT_EQ(UndoName(), undo);
  }
  g_boxes.clear();
  {
    BlockIdsLeft left(Ed(), 2);
    EXPECT_TRUE(m_canvas->ReplaceSelectedWithSection(&twoStyle, 1));
  }
  Settle();
  AfxSetMessageBoxHook(nullptr);
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_EQ(UndoName(), "Replace Style");
  ASSERT_EQ(Ed()->GetCountStyle(), 2);
  for (POSITION p = Ed()->GetHeadStylePos(); p;) {
    CStyleBlk* now = nullptr;
    Ed()->GetNextStyle(p, &now);
    EXPECT_EQ(now->GetSectionName(), CString("Main B"));
  }
}

// A state loaded into the song while its window is open replaces every block: the canvas lets
// go of the blocks it selected, previewed or had under the mouse first, and a second load does
// the same to the first load's blocks.
TEST_F(Tools, AStateLoadedTwiceIntoAnOpenWindowLeavesTheCanvasNoOldBlock) {
  Open(SongCsv(8));
  Host();
  Place("Main A", At(1), At(3));
  Place("Fill In AA", At(4), At(6));
  const std::vector<BYTE> state = Save(m_doc);
  const std::string two = WriteFile("two.sty", arrange::WriteStyleFile(ArpeggioStyle({"Main A", "Main B", "Fill In BA", "Intro A"})));
  arrange::CStyleFile twoStyle;
  ASSERT_TRUE(twoStyle.Read(two.c_str(), 960));
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    CStyleBlk* first = m_canvas->HitTestBlock(X(2), 238);
    ASSERT_NE(first, nullptr);
    m_canvas->SelectedBlocks().assign({first});
    m_canvas->SetHoverBlock(first);
    ASSERT_TRUE(m_canvas->ReplaceSelectedWithStyle(&twoStyle, FALSE));
    ASSERT_FALSE(m_canvas->PreviewBlocks().empty());
    ASSERT_EQ(Load(m_doc, state), S_OK);
    Settle();
    EXPECT_TRUE(m_canvas->SelectedBlocks().empty());
    EXPECT_EQ(m_canvas->GetHoverBlock(), nullptr);
    EXPECT_TRUE(m_canvas->PreviewBlocks().empty());
    EXPECT_EQ(Ed()->GetCountStyle(), 2);
    // The canvas draws and hits the loaded blocks.
    EXPECT_TRUE(m_canvas->Render(CRect(0, 0, 600, 260)));
    CStyleBlk* loaded = m_canvas->HitTestBlock(X(2), 238);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSectionName(), CString("Main A"));
  }
}

TEST_F(Tools, TheReplaceStylePopupListsAtMostThirtyTwoSections) {
  Open(SongCsv(8));
  Host();
  std::vector<std::string> many;
  for (int i = 0; i < 34; ++i) many.push_back("Main " + std::to_string(i));
  m_canvas->SetStyleFolder(StyleFolder(many));
  const std::string file = (m_dir / "Style" / "Pop" / "ui.sty").string();
  arrange::CStyleFile style;
  ASSERT_TRUE(style.Read(file.c_str(), 960));
  CStyleBlk* blk = nullptr;
  ASSERT_TRUE(Ed()->NewStyle(&blk, 0, 0, 0));
  ASSERT_TRUE(blk->LoadSection(style, 0, static_cast<DWORD>(At(1)), static_cast<DWORD>(At(3)), 960, Ed()->GetPartTrkArray(), *Ed()->GetPortRef()));
  ASSERT_TRUE(Ed()->OpenEdit("Create Style Block"));
  Ed()->AddStyle(static_cast<DWORD>(At(1)), blk, TRUE);
  Ed()->CloseEdit(0);
  blk->m_visible = TRUE;
  Settle();
  m_canvas->SelectedBlocks().assign({blk});
  CMenu popup;
  ASSERT_TRUE(popup.CreatePopupMenu());
  popup.AppendMenu(MF_STRING, arrange::ID_REPLACE_STYLE, "Select Style...");
  m_canvas->FillReplaceStyleMenu(&popup);
  ASSERT_EQ(popup.GetMenuItemCount(), 33);
  CString last;
  popup.GetMenuString(arrange::ID_REPLACE_SECTION_FIRST + 31, last, MF_BYCOMMAND);
  EXPECT_EQ(last, CString("Main 31 (1)"));
  popup.DestroyMenu();
  // A section of the block's own style taken from the popup.
  m_canvas->SendMessage(WM_COMMAND, arrange::ID_REPLACE_SECTION_FIRST + 2, 0);
  Settle();
  EXPECT_EQ(UndoName(), "Replace Style");
  CStyleBlk* now = m_canvas->HitTestBlock(X(2), 238);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->GetSectionName(), CString("Main 2"));
}

// ---------------------------------------------------------------- Create Style Block

TEST_F(Tools, TheStyleFolderGivesTabsForFoldersWithStylesStyFilesFirst) {
  Open(SongCsv(8));
  const CString folder = StyleFolder({"Main A"}, "Rock & Roll", "b.stx");
  StyleFolder({"Main A", "Fill In AA"}, "Rock & Roll", "z.sty");
  std::filesystem::create_directories(m_dir / "Style" / "Empty");
  WriteFile("Style/Empty/notes.txt", {'x'});
  std::filesystem::create_directories(m_dir / "Style" / ".hidden");
  WriteFile("Style/.hidden/h.sty", arrange::WriteStyleFile(ArpeggioStyle({"Main A"})));
  EXPECT_EQ(CCreateStyleDlg::CategoryFolders(folder), (std::vector<CString>{"Rock & Roll"}));
  EXPECT_EQ(CCreateStyleDlg::StyleFiles(folder + "/Rock & Roll"), (std::vector<CString>{"z.sty", "b.stx"}));
  EXPECT_EQ(CCreateStyleDlg::TabText("Rock & Roll"), CString("Rock && Roll"));
  EXPECT_EQ(CCreateStyleDlg::FolderOfTab("Rock && Roll"), CString("Rock & Roll"));
  // A block's file found again by its folder and name, whatever their case; else the first.
  CCreateStyleDlg dlg;
  dlg.SetStyleFolder(folder);
  int tab = -1, file = -1;
  EXPECT_TRUE(dlg.FindChoiceOf(folder + "/ROCK & ROLL/B.STX", &tab, &file));
  EXPECT_EQ(std::pair(tab, file), std::pair(0, 1));
  tab = file = -1;
  EXPECT_TRUE(dlg.FindChoiceOf("C:\\Zep\\Style\\Rock & Roll\\b.stx", &tab, &file));
  EXPECT_EQ(std::pair(tab, file), std::pair(0, 1));
  EXPECT_FALSE(dlg.FindChoiceOf(folder + "/Gone/b.stx", &tab, &file));
  EXPECT_EQ(std::pair(tab, file), std::pair(0, 0));
}

TEST_F(Tools, CreateStyleBlockKeepsTheEndAQuarterPastTheStartAndMakesTheBlock) {
  Open(SongCsv(12));
  Host();
  m_canvas->SetStyleFolder(StyleFolder({"Main A", "Fill In AA"}));
  CCreateStyleDlg dlg(&m_parent);
  dlg.SetEditor(Ed());
  dlg.SetStyleFolder(m_canvas->GetStyleFolder());
  dlg.SetRange(At(3), At(5));
  dlg.SetMode(1);
  dlg.SetDocument(m_doc);
  dlg.SetCanvas(m_canvas.get());
  bool stayedOpen = false;
  int64_t endAfterStart = 0, endFloor = 0;
  g_script = [&](CWnd& d) {
    auto* sections = static_cast<CListBox*>(d.GetDlgItem(CCreateStyleDlg::IDC_SECTIONS));
    EXPECT_EQ(sections->GetCount(), 2);
    EXPECT_EQ(sections->GetCurSel(), 0);
    CString name;
    d.GetDlgItemText(CCreateStyleDlg::IDC_NAME, name);
    EXPECT_EQ(name, CString("Test Style"));
    // The start a measure on: the end follows by a measure.
    d.SetDlgItemText(CCreateStyleDlg::IDC_START, "4");
    endAfterStart = dlg.GetEnd();
    // The end typed before the start: held a quarter after it once shown again (Enter).
    d.SetDlgItemText(CCreateStyleDlg::IDC_END, "2");
    MSG enter{d.GetDlgItem(CCreateStyleDlg::IDC_END)->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(d.PreTranslateMessage(&enter));
    endFloor = dlg.GetEnd();
    stayedOpen = d.GetSafeHwnd() != nullptr;
    // Without a section Create keeps the dialog open; with one it makes the block.
    sections->SetCurSel(-1);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CCreateStyleDlg::IDC_CREATE, BN_CLICKED), 0);
    EXPECT_NE(d.GetSafeHwnd(), nullptr);
    sections->SetCurSel(1);
    // The measure typed keeps the beat.
    d.SetDlgItemText(CCreateStyleDlg::IDC_END, "7");
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CCreateStyleDlg::IDC_CREATE, BN_CLICKED), 0);
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(endAfterStart, At(6));
  EXPECT_EQ(endFloor, At(4, 2));
  ASSERT_EQ(m_canvas->SelectedBlocks().size(), 1u);
  CStyleBlk* made = m_canvas->SelectedBlocks().front();
  EXPECT_EQ(made->GetSectionName(), CString("Fill In AA"));
  EXPECT_EQ(std::pair(static_cast<int64_t>(made->GetTimeTop()), static_cast<int64_t>(made->GetTimeEnd())), std::pair(At(4), At(7, 2)));
  EXPECT_EQ(UndoName(), "Create Style Block");
}

// Monitor plays the chosen section from the start point with Create and Cancel held off; after
// Stop the dialog closes as usual, the song keeps no block and its position is back.
TEST_F(Tools, CreateStyleBlockMonitorsFromTheStartAndPutsThePositionBack) {
  Open(SongCsv(12));
  Host();
  m_canvas->SetStyleFolder(StyleFolder({"Main A", "Fill In AA"}));
  Ed()->SetCurPos(static_cast<unsigned>(At(2)), 1);
  const int blocksBefore = Ed()->GetCountStyle();
  {
    CCreateStyleDlg dlg(&m_parent);
    dlg.SetEditor(Ed());
    dlg.SetStyleFolder(m_canvas->GetStyleFolder());
    dlg.SetRange(At(5), At(7));
    dlg.SetMode(1);
    dlg.SetDocument(m_doc);
    dlg.SetCanvas(m_canvas.get());
    struct Seen {
      bool monitoring = false, createOn = true, cancelOn = true, stillOpen = false;
      int64_t from = -1;
      CString button;
    } playing, stopped;
    auto look = [&](CWnd& d, Seen& s) {
      s.monitoring = dlg.IsMonitoring();
      s.createOn = d.GetDlgItem(CCreateStyleDlg::IDC_CREATE)->IsWindowEnabled();
      s.cancelOn = d.GetDlgItem(IDCANCEL)->IsWindowEnabled();
      d.GetDlgItemText(CCreateStyleDlg::IDC_MONITOR, s.button);
      s.from = Ed()->GetCurPos();
    };
    g_script = [&](CWnd& d) {
      d.SendMessage(WM_COMMAND, MAKEWPARAM(CCreateStyleDlg::IDC_MONITOR, BN_CLICKED), 0);
      look(d, playing);
      // Neither Cancel nor Create ends a running monitor.
      d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      d.SendMessage(WM_COMMAND, MAKEWPARAM(CCreateStyleDlg::IDC_CREATE, BN_CLICKED), 0);
      playing.stillOpen = d.GetSafeHwnd() != nullptr && dlg.IsMonitoring();
      d.SendMessage(WM_COMMAND, MAKEWPARAM(CCreateStyleDlg::IDC_MONITOR, BN_CLICKED), 0);
      look(d, stopped);
      d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(playing.monitoring);
    EXPECT_EQ(playing.from, At(5)) << "the monitor starts at the start point";
    EXPECT_FALSE(playing.createOn);
    EXPECT_FALSE(playing.cancelOn);
    EXPECT_EQ(playing.button, CString("Stop"));
    EXPECT_TRUE(playing.stillOpen);
    EXPECT_FALSE(stopped.monitoring);
    EXPECT_TRUE(stopped.createOn);
    EXPECT_TRUE(stopped.cancelOn);
    EXPECT_EQ(stopped.button, CString("Monitor"));
  }
  EXPECT_EQ(Ed()->GetCurPos(), At(2)) << "the position goes back when the dialog closes";
  EXPECT_EQ(Ed()->GetCountStyle(), blocksBefore) << "the preview never became a block of the song";
}

// ---------------------------------------------------------------- the style library

namespace {

// A library of three categories: "Pop" with four entries (the fourth names a file that is not in
// the style folder), "Rock" whose only entry is not there either, and "Jazz".
constexpr char kLibrary[] =
    "[Category]\nCategory1=Pop\nCategory2=Rock\nCategory3=Jazz\n\n"
    "[ChordType]\nChordType1=Standard:1-2:1-3\nChordType2=Bright:1-2:1-3:\nChordType3=Simple:2-1:3-1:1-4:9-1:\n"
    "ChordType7=Contemporary:1-1:3-1:\n\n"
    "[Category1]\nStyleFile1=Pop:Pop One:ui.sty:120:04/04:\nStyleFile2=Pop:Pop Two:two.sty:100:03/04:\n"
    "StyleFile3=Pop:Pop Three:three.sty:\nStyleFile4=Pop:Gone:gone.sty:090:04/04:\n\n"
    "[Category2]\nStyleFile1=Rock:Hard:gone.sty:140:04/04:\n\n"
    "[Category3]\nStyleFile1=Jazz:Swing:swing.sty:150:04/04:\n\n"
    "[ChordTypeDef3]\nStyleFile1=pop:Own Pop:two.sty:100:03/04:\nStyleFile2=Blues:Lost:ui.sty:100:04/04:\n";

}  // namespace

TEST(StyleLibrary, EntryFieldsNeedTheirColon) {
  struct Case {
    const char* entry;
    int field;
    const char* text;
  } cases[] = {{"Pop:Pop One:ui.sty:120:04/04:", 0, "Pop"}, {"Pop:Pop One:ui.sty:120:04/04:", 4, "04/04"},
               {"Pop:Pop One:ui.sty:120:04/04:", 5, ""},    {"Pop:Pop Three:three.sty:", 3, ""},
               {"Pop:Pop Three:three.sty", 2, ""},          {"", 0, ""}};
  for (const Case& k : cases) EXPECT_EQ(arrange::EntryField(k.entry, k.field), CString(k.text)) << k.entry << " " << k.field;
}

TEST(StyleLibrary, TempoTextIsBeatsAMinuteOfThreeBytes) {
  const struct {
    BYTE bytes[3];
    const char* text;
  } cases[] = {{{0x07, 0xA1, 0x20}, "120"}, {{0x0F, 0x42, 0x40}, "060"}, {{0x00, 0x00, 0x00}, "000"}, {{0x00, 0x00, 0x01}, "60000000"}};
  for (const auto& k : cases) EXPECT_EQ(arrange::TempoText(k.bytes), CString(k.text)) << k.text;
}

TEST_F(Tools, TheStyleListScanKeepsItsCacheOfTheStyleFolderInSortedOrder) {
  // Two category folders; one file name in both, one file that does not read.
  const std::filesystem::path folder = m_dir / "Styles";
  auto style = [&](const std::string& path, const std::string& name, DWORD tempo) {
    std::filesystem::create_directories((folder / path).parent_path());
    arrange::StyleSpec spec = ArpeggioStyle({"Main A"});
    spec.name = name;
    spec.tempo = tempo;
    WriteFile("Styles/" + path, arrange::WriteStyleFile(spec));
  };
  style("Pop/a.sty", "Pop Beat", 500000);
  style("Pop/zz.stx", "Zed", 1000000);
  style("Basic/a.sty", "Basic Beat", 600000);
  WriteFile("Styles/Basic/bad.sty", {'n', 'o'});
  const CString root = folder.string().c_str();
  using Items = std::vector<std::pair<std::string, std::string>>;
  using Values = std::vector<std::string>;
  struct Case {
    const char* what;
    Values before;  // the cache's values, "StyleFile1" on
    Items items;
    Values after;
  } cases[] = {
      {"no cache: every file read, the cache made in sorted order",
       {},
       {{"Basic / Basic Beat  (100)", "Basic\\a.sty"}, {"Pop / Pop Beat  (120)", "Pop\\a.sty"}, {"Pop / Zed  (060)", "Pop\\zz.stx"}},
       {"Basic:Basic Beat:a.sty:100:04/04:", "Pop:Pop Beat:a.sty:120:04/04:", "Pop:Zed:zz.stx:060:04/04:"}},
      {"an old cache without fields is rebuilt and kept sorted",
       {"old value"},
       {{"Basic / Basic Beat  (100)", "Basic\\a.sty"}, {"Pop / Pop Beat  (120)", "Pop\\a.sty"}, {"Pop / Zed  (060)", "Pop\\zz.stx"}},
       {"Basic:Basic Beat:a.sty:100:04/04:", "old value", "Pop:Pop Beat:a.sty:120:04/04:", "Pop:Zed:zz.stx:060:04/04:"}},
      {"a cached file name serves both folders; a new file is added",
       {"Any:Cached:a.sty:099:03/04:"},
       {{"Basic / Cached  (099)", "Basic\\a.sty"}, {"Pop / Cached  (099)", "Pop\\a.sty"}, {"Pop / Zed  (060)", "Pop\\zz.stx"}},
       {"Any:Cached:a.sty:099:03/04:", "Pop:Zed:zz.stx:060:04/04:"}},
      {"a cache that knows every file is not written",
       {"Z:Zed:zz.stx:060:04/04:", "A:Cached:a.sty:099:03/04:"},
       {{"Basic / Cached  (099)", "Basic\\a.sty"}, {"Pop / Cached  (099)", "Pop\\a.sty"}, {"Pop / Zed  (060)", "Pop\\zz.stx"}},
       {"Z:Zed:zz.stx:060:04/04:", "A:Cached:a.sty:099:03/04:"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::string text = "[StyleFileName]\n";
    for (size_t i = 0; i < k.before.size(); ++i) text += "StyleFile" + std::to_string(i + 1) + "=" + k.before[i] + "\n";
    const std::string ini = WriteFile("swSList.ini", std::vector<BYTE>(text.begin(), text.end()));
    Items items;
    for (const arrange::StyleListItem& item : arrange::ScanStyleList(ini.c_str(), root, 960))
      items.emplace_back(static_cast<const char*>(item.text), static_cast<const char*>(item.entry));
    EXPECT_EQ(items, k.items);
    Values after;
    for (int i = 1;; ++i) {
      char value[256] = {};
      ::GetPrivateProfileString("StyleFileName", ("StyleFile" + std::to_string(i)).c_str(), "", value, sizeof value, ini.c_str());
      if (!*value) break;
      after.emplace_back(value);
    }
    EXPECT_EQ(after, k.after);
  }
}

// Damaged library files give what they still hold and nothing else: the file cut anywhere,
// bytes of no text at all, references out of range or naming no entry, and overlong lines.
TEST_F(Tools, ADamagedLibraryGivesWhatItStillHoldsAndNothingElse) {
  auto listedAll = [](const CString&) { return TRUE; };
  const std::string whole(kLibrary, sizeof kLibrary - 1);
  std::vector<arrange::StyleLibrary> full;
  for (int k = 1; k <= 8; ++k) full.push_back(arrange::ReadStyleLibrary(WriteFile("whole.ini", {whole.begin(), whole.end()}).c_str(), k, listedAll));
  // Each entry one of the whole file's, or the start of one that the cut ends.
  auto within = [](const std::vector<CString>& part, const std::vector<CString>& all) {
    for (const CString& e : part)
      if (std::none_of(all.begin(), all.end(), [&](const CString& a) { return a.Find(e) == 0; })) return false;
    return true;
  };
  for (size_t cut = 0; cut < whole.size(); cut += 5) {
    const std::string ini = WriteFile("cut.ini", {whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)});
    for (int k = 1; k <= 8; ++k) {
      const arrange::StyleLibrary got = arrange::ReadStyleLibrary(ini.c_str(), k, listedAll);
      const arrange::StyleLibrary& all = full[static_cast<size_t>(k - 1)];
      ASSERT_EQ(got.entries.size(), got.names.size()) << cut;
      ASSERT_LE(got.names.size(), all.names.size()) << cut;
      for (size_t c = 0; c < got.names.size(); ++c) {
        // A name cut in the middle is a category of its own, which no entry joins.
        const bool same = got.names[c] == all.names[c];
        EXPECT_TRUE(same || all.names[c].Find(got.names[c]) == 0) << cut;
        EXPECT_TRUE(within(got.entries[c], same ? all.entries[c] : std::vector<CString>{})) << "cut " << cut << " k " << k;
      }
    }
  }
  std::string junk;
  for (unsigned i = 0, x = 12345; i < 4096; ++i) junk += static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
  struct Case {
    const char* what;
    std::string text;
    std::vector<CString> names;
    std::vector<std::vector<CString>> entries;
  } cases[] = {
      {"bytes of no text", junk, {}, {}},
      {"references out of range or to no entry",
       "[Category]\nCategory1=Pop\n[ChordType]\nChordType1=X:99999999999999999999-1:-1-1:1-:0-1:4-1:1-99999999999:"
       "2-1:1-2:\n[Category1]\nStyleFile1=Pop:One:a.sty:\n",
       {"Pop"}, {{}}},
      {"an empty reference between two",
       "[Category]\nCategory1=Pop\n[ChordType]\nChordType1=X::1-1:\n[Category1]\nStyleFile1=Pop:One:a.sty:\n",
       {"Pop"}, {{"Pop:One:a.sty:"}}},
      {"an overlong name and entry",
       "[Category]\nCategory1=" + std::string(200000, 'P') + "\n[ChordTypeDef1]\nStyleFile1=Pop:" + std::string(200000, 'x') + ":\n",
       {CString(std::string(999, 'P').c_str())}, {{}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const arrange::StyleLibrary got =
        arrange::ReadStyleLibrary(WriteFile("damaged.ini", {k.text.begin(), k.text.end()}).c_str(), 1, listedAll);
    EXPECT_EQ(got.names, k.names);
    EXPECT_EQ(got.entries, k.entries);
  }
  // The style list's cache of broken entries: every style file is read again and listed.
  const std::filesystem::path folder = m_dir / "Styles";
  std::filesystem::create_directories(folder / "Pop");
  WriteFile("Styles/Pop/a.sty", arrange::WriteStyleFile(ArpeggioStyle({"Main A"})));
  for (const std::string& cache : {"[StyleFileName]\nStyleFile1=\x01\xff:::\nStyleFile2=Pop:a.sty\n" + junk, junk}) {
    const std::string ini = WriteFile("swSList.ini", {cache.begin(), cache.end()});
    const auto items = arrange::ScanStyleList(ini.c_str(), folder.string().c_str(), 960);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].entry, CString("Pop\\a.sty"));
    EXPECT_EQ(items[0].text, CString("Pop / Test Style  (120)"));
  }
}

TEST_F(Tools, TheLibraryListsACharacteristicsFoundStylesByCategory) {
  const std::string ini = WriteFile("sw.ini", std::vector<BYTE>(kLibrary, kLibrary + sizeof kLibrary - 1));
  const std::vector<CString> found = {"Pop\\ui.sty", "Pop\\two.sty", "Pop\\three.sty", "Jazz\\swing.sty"};
  auto listed = [&](const CString& name) {
    for (const CString& f : found)
      if (f.Find(name) >= 0) return TRUE;
    return FALSE;
  };
  using Lists = std::vector<std::vector<CString>>;
  struct Case {
    int k;
    Lists entries;
  } cases[] = {
      // Without the closing colon the last reference is not read.
      {1, {{"Pop:Pop Two:two.sty:100:03/04:"}, {}, {}}},
      {2, {{"Pop:Pop Two:two.sty:100:03/04:", "Pop:Pop Three:three.sty:"}, {}, {}}},
      // Files not found and a category beyond the list are left out; the characteristic's own
      // entries join the category named in any case, or none.
      {3, {{"pop:Own Pop:two.sty:100:03/04:"}, {}, {"Jazz:Swing:swing.sty:150:04/04:"}}},
      {7, {{"Pop:Pop One:ui.sty:120:04/04:"}, {}, {"Jazz:Swing:swing.sty:150:04/04:"}}},
      {8, {{}, {}, {}}},
  };
  for (const Case& c : cases) {
    const arrange::StyleLibrary library = arrange::ReadStyleLibrary(ini.c_str(), c.k, listed);
    EXPECT_EQ(library.names, (std::vector<CString>{"Pop", "Rock", "Jazz"})) << c.k;
    EXPECT_EQ(library.entries, c.entries) << c.k;
  }
  const arrange::StyleLibrary none = arrange::ReadStyleLibrary((m_dir / "missing.ini").string().c_str(), 1, listed);
  EXPECT_TRUE(none.names.empty());
}

TEST_F(Tools, TheStyleSetupDialogShowsFoundStylesAndMonitorsOneOverTheChord) {
  Open(SongCsv(6));
  Host();
  const CString folder = StyleFolder({"Main A", "Fill In AA"});
  const std::string ini = WriteFile("sw.ini", std::vector<BYTE>(kLibrary, kLibrary + sizeof kLibrary - 1));
  auto listed = [](const CString& name) { return name == "ui.sty" || name == "three.sty" || name == "swing.sty"; };
  const int position = static_cast<int>(At(2));
  Ed()->SetCurPos(static_cast<unsigned>(position), 1);
  CStyleSetupDlg dlg(&m_parent);
  dlg.SetIniPath(ini.c_str());
  dlg.SetStyleFolder(folder);
  dlg.SetUp(Ed(), 6, listed);
  // The preview range: four measures from the first whole measure at or after the song's end.
  _EDT_MEAS start{};
  ASSERT_TRUE(Ed()->TimeToMeas(dlg.PreviewStart(), start));
  EXPECT_EQ(std::pair(start.beat, start.tick), std::pair(1, 0));
  EXPECT_GE(dlg.PreviewStart(), static_cast<int64_t>(Ed()->GetSongEnd()));
  EXPECT_LT(Ed()->MeasToTime({start.measure - 1, 1, 0}), static_cast<int64_t>(Ed()->GetSongEnd()));
  EXPECT_EQ(dlg.PreviewEnd(), Ed()->MeasToTime({start.measure + 4, 1, 0}));
  std::vector<CString> categories, styles, info, jazzInfo;
  CString playingText, stoppedText;
  bool okWhilePlaying = true, cancelWhilePlaying = true, playing = false, monitorWithoutStyle = true;
  CStyleBlk* preview = nullptr;
  int64_t playedFrom = -1;
  g_script = [&](CWnd& d) {
    auto* c = static_cast<CListBox*>(d.GetDlgItem(CStyleSetupDlg::IDC_CATEGORIES));
    auto* st = static_cast<CListBox*>(d.GetDlgItem(CStyleSetupDlg::IDC_STYLES));
    auto texts = [](CListBox* box) {
      std::vector<CString> out;
      for (int i = 0; i < box->GetCount(); ++i) {
        CString t;
        box->GetText(i, t);
        out.push_back(t);
      }
      return out;
    };
    auto shown = [&] {
      std::vector<CString> out;
      for (UINT id : {CStyleSetupDlg::IDC_FILE, CStyleSetupDlg::IDC_TEMPO, CStyleSetupDlg::IDC_METER}) {
        CString t;
        d.GetDlgItemText(id, t);
        out.push_back(t);
      }
      return out;
    };
    categories = texts(c);
    styles = texts(st);
    // No style selected: nothing shown and nothing to hear.
    st->SetCurSel(-1);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CStyleSetupDlg::IDC_STYLES, LBN_SELCHANGE), 0);
    info = shown();
    monitorWithoutStyle = d.GetDlgItem(CStyleSetupDlg::IDC_MONITOR)->IsWindowEnabled();
    c->SetCurSel(1);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CStyleSetupDlg::IDC_CATEGORIES, LBN_SELCHANGE), 0);
    jazzInfo = shown();
    c->SetCurSel(0);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CStyleSetupDlg::IDC_CATEGORIES, LBN_SELCHANGE), 0);
    // The first style heard: OK and Cancel wait for its end.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CStyleSetupDlg::IDC_MONITOR, BN_CLICKED), 0);
    playing = dlg.IsMonitoring();
    playedFrom = Ed()->GetCurPos();
    preview = dlg.Preview();
    d.GetDlgItemText(CStyleSetupDlg::IDC_MONITOR, playingText);
    okWhilePlaying = d.GetDlgItem(IDOK)->IsWindowEnabled();
    cancelWhilePlaying = d.GetDlgItem(IDCANCEL)->IsWindowEnabled();
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_NE(d.GetSafeHwnd(), nullptr) << "Cancel waits while the monitor plays";
    if (preview) {
      EXPECT_EQ(preview->GetSectionName(), CString("Main A"));
      EXPECT_EQ(static_cast<int64_t>(preview->GetTimeTop()), dlg.PreviewStart());
      EXPECT_EQ(preview->m_fixedChord, arrange::ChordCodeOf(0x31, 19, 0, 0)) << "C7 for the seventh characteristic";
    }
    // The section is one measure long: the monitor stops at its end.
    EXPECT_EQ(dlg.PreviewEnd(), Ed()->MeasToTime({start.measure + 1, 1, 0}));
    Ed()->SetCurPos(static_cast<unsigned>(dlg.PreviewEnd()), 1);
    d.SendMessage(WM_TIMER, CStyleSetupDlg::kMonitorTimer, 0);
    d.GetDlgItemText(CStyleSetupDlg::IDC_MONITOR, stoppedText);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // Rock names only a file that is not there: hidden.
  EXPECT_EQ(categories, (std::vector<CString>{"Pop", "Jazz"}));
  EXPECT_EQ(styles, (std::vector<CString>{"Pop One"}));
  EXPECT_EQ(info, (std::vector<CString>{" ", " ", " "}));
  EXPECT_FALSE(monitorWithoutStyle);
  EXPECT_EQ(jazzInfo, (std::vector<CString>{"swing.sty", "150", "04/04"}));
  EXPECT_TRUE(playing);
  EXPECT_EQ(playedFrom, dlg.PreviewStart());
  EXPECT_NE(preview, nullptr);
  EXPECT_EQ(playingText, CString("Stop"));
  EXPECT_FALSE(okWhilePlaying);
  EXPECT_FALSE(cancelWhilePlaying);
  EXPECT_EQ(stoppedText, CString("Monitor"));
  EXPECT_FALSE(dlg.IsMonitoring());
  EXPECT_EQ(dlg.GetStyleFileName(), CString("ui.sty"));
  EXPECT_EQ(dlg.GetStylePath(), CString("Pop\\ui.sty"));
}

TEST_F(Tools, TheStyleSetupDialogPutsThePositionBackAndTakesOkWithoutAStyleAsCancel) {
  Open(SongCsv(6));
  Host();
  const CString folder = StyleFolder({"Main A"});
  const std::string ini = WriteFile("sw.ini", std::vector<BYTE>(kLibrary, kLibrary + sizeof kLibrary - 1));
  auto listed = [](const CString& name) { return name == "three.sty"; };
  const int position = static_cast<int>(At(2));
  Ed()->SetCurPos(static_cast<unsigned>(position), 1);
  {
    CStyleSetupDlg dlg(&m_parent);
    dlg.SetIniPath(ini.c_str());
    dlg.SetStyleFolder(folder);
    dlg.SetUp(Ed(), 1, listed);
    CString shown;
    g_script = [&](CWnd& d) {
      // A style that does not read: the monitor plays silence, the position still moves.
      d.SendMessage(WM_COMMAND, MAKEWPARAM(CStyleSetupDlg::IDC_MONITOR, BN_CLICKED), 0);
      EXPECT_TRUE(dlg.IsMonitoring());
      EXPECT_EQ(Ed()->GetCurPos(), dlg.PreviewStart());
      d.SendMessage(WM_COMMAND, MAKEWPARAM(CStyleSetupDlg::IDC_MONITOR, BN_CLICKED), 0);
      d.GetDlgItemText(CStyleSetupDlg::IDC_TEMPO, shown);
      d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, CString("")) << "an entry of three fields has no tempo";
  }
  EXPECT_EQ(Ed()->GetCurPos(), position) << "the position goes back when the dialog closes";
  // A characteristic with no style found: OK is Cancel.
  CStyleSetupDlg dlg(&m_parent);
  dlg.SetIniPath(ini.c_str());
  dlg.SetStyleFolder(folder);
  dlg.SetUp(Ed(), 7, listed);
  bool monitorEnabled = true;
  int categories = -1;
  g_script = [&](CWnd& d) {
    monitorEnabled = d.GetDlgItem(CStyleSetupDlg::IDC_MONITOR)->IsWindowEnabled();
    categories = static_cast<CListBox*>(d.GetDlgItem(CStyleSetupDlg::IDC_CATEGORIES))->GetCount();
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(monitorEnabled);
  EXPECT_EQ(categories, 0);
  EXPECT_EQ(dlg.GetStyleFileName(), CString(""));
}

TEST_F(Tools, TheStyleSetupDialogLeavesTheMonitorOffWhileTheSongPlays) {
  Open(SongCsv(6));
  Host();
  const CString folder = StyleFolder({"Main A"});
  const std::string ini = WriteFile("sw.ini", std::vector<BYTE>(kLibrary, kLibrary + sizeof kLibrary - 1));
  auto listed = [](const CString& name) { return name == "ui.sty" || name == "swing.sty"; };
  const int position = static_cast<int>(At(2));
  Ed()->SetCurPos(static_cast<unsigned>(position), 1);
  struct Seen {
    bool atOpen = true, afterChoosing = true, monitoring = false;
    int64_t positionAfterClick = -1;
  };
  auto open = [&](Seen& seen) {
    CStyleSetupDlg dlg(&m_parent);
    dlg.SetIniPath(ini.c_str());
    dlg.SetStyleFolder(folder);
    dlg.SetUp(Ed(), 6, listed);
    g_script = [&](CWnd& d) {
      CWnd* monitor = d.GetDlgItem(CStyleSetupDlg::IDC_MONITOR);
      seen.atOpen = monitor->IsWindowEnabled();
      // Showing another category and coming back shows a style again: the rule still holds.
      auto* c = static_cast<CListBox*>(d.GetDlgItem(CStyleSetupDlg::IDC_CATEGORIES));
      for (int sel : {1, 0}) {
        c->SetCurSel(sel);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CStyleSetupDlg::IDC_CATEGORIES, LBN_SELCHANGE), 0);
      }
      seen.afterChoosing = monitor->IsWindowEnabled();
      if (seen.afterChoosing) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CStyleSetupDlg::IDC_MONITOR, BN_CLICKED), 0);
        seen.monitoring = dlg.IsMonitoring();
        seen.positionAfterClick = Ed()->GetCurPos();
        if (seen.monitoring) d.SendMessage(WM_COMMAND, MAKEWPARAM(CStyleSetupDlg::IDC_MONITOR, BN_CLICKED), 0);
      }
      d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    return dlg.PreviewStart();
  };
  // The song plays when the dialog opens: the song's transport is not the monitor's to stop.
  m_song->SetTransportFlags(MPTRANSPORT_PLAY);
  ASSERT_TRUE(Ed()->IsPlaying());
  Seen playing;
  open(playing);
  EXPECT_FALSE(playing.atOpen);
  EXPECT_FALSE(playing.afterChoosing);
  EXPECT_TRUE(Ed()->IsPlaying()) << "the song plays on";
  EXPECT_EQ(Ed()->GetCurPos(), position) << "and from where it was";
  // Stopped, the next dialog monitors again.
  m_song->SetTransportFlags(0);
  ASSERT_FALSE(Ed()->IsPlaying());
  Seen stopped;
  const int64_t previewStart = open(stopped);
  EXPECT_TRUE(stopped.atOpen);
  EXPECT_TRUE(stopped.afterChoosing);
  EXPECT_TRUE(stopped.monitoring);
  EXPECT_EQ(stopped.positionAfterClick, previewStart);
  EXPECT_EQ(Ed()->GetCurPos(), position) << "the position goes back when the dialog closes";
}

// The document played from a thread of its own, as the transport plays it: start, windows of
// an eighth over [from, to), stop, over and over, counting the notes it is handed.
class CPlaybackThread {
 public:
  CPlaybackThread(CArrangeDoc* doc, DWORD occasions, int64_t from, int64_t to) {
    doc->GetIdentity()->QueryInterface(IID_IMPClientMode, reinterpret_cast<void**>(&m_mode));
    m_target.mode = m_mode;
    m_target.occasions = occasions;
    m_thread = std::thread([this, from, to] {
      CHostEventList out(nullptr, 1);
      while (!m_stop) {
        HandSliceToPlugin(&out, m_target, from, from, MPTIME_TICKS, 0, MPOCCASION_START | MPOCCASION_PLAYBACK, 0, 0);
        for (int64_t t = from; t < to && !m_stop; t += 480)
          HandSliceToPlugin(&out, m_target, t, t + 480, MPTIME_TICKS, 0, MPOCCASION_PLAYBACK, 0, 0);
        HandSliceToPlugin(&out, m_target, to, to, MPTIME_TICKS, 0, MPOCCASION_STOP | MPOCCASION_PLAYBACK, 0, 0);
        {
          std::lock_guard<std::recursive_mutex> g(out.Lock());
          for (POSITION p = out.GetHeadPosition(); p; p = out.GetNextPosition(p))
            if (const HostEventEntry* e = out.EntryAt(p); e && e->event.kind == MPEVENT_NOTE) ++m_notes;
          out.FreePluginEventList();
        }
        ++m_cycles;
      }
    });
  }
  ~CPlaybackThread() {
    m_stop = true;
    m_thread.join();
    m_mode->Release();
  }
  int Notes() const { return m_notes; }
  // The notes of at least `cycles` whole cycles from now, the user interface served meanwhile.
  int NotesAfterCycles(int cycles) {
    const int until = m_cycles + cycles + 1;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m_cycles < until && std::chrono::steady_clock::now() < limit) AfxProcessEvents(2);
    return m_notes;
  }
  // Waits, serving the user interface, until more than `seen` notes have come; FALSE on giving up.
  bool NotesPast(int seen) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m_notes <= seen && std::chrono::steady_clock::now() < limit) AfxProcessEvents(2);
    return m_notes > seen;
  }

 private:
  IMPClientMode* m_mode = nullptr;
  PluginSliceTarget m_target;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_notes{0}, m_cycles{0};
  std::thread m_thread;
};

// Previews leave the playback set before they are freed, while playback is inside them: the
// style setup's and Create Style Block's monitor blocks, replaced at every new monitor and freed
// with their dialogs, and the canvas's Replace Style blocks, put back at every stop. Each is heard
// while it is listed and never after it went.
TEST_F(Tools, PreviewsLeaveThePlaybackSetBeforeTheyAreFreedWhilePlaybackRuns) {
  Open(SongCsv(6));
  Host();
  // Played notes need a track and a port.
  Ed()->SetPartTrk(10, Tracks()[1]);
  *Ed()->GetPortRef() = AddPorts();
  const CString folder = StyleFolder({"Main A", "Fill In AA"});
  const std::string ini = WriteFile("sw.ini", std::vector<BYTE>(kLibrary, kLibrary + sizeof kLibrary - 1));
  auto listed = [](const CString& name) { return name == "ui.sty"; };
  // A dialog's monitor four times in turn while playback runs from `from` to `to`, each heard
  // (a new monitor frees the last one's block first), then the dialog closed with `close` and
  // freed: its last block is heard no more.
  auto monitorFourTimes = [&](auto dlg, UINT monitor, int close, int64_t from, int64_t to) {
    CPlaybackThread playback(m_doc, m_flags, from, to);
    std::vector<bool> heard;
    g_script = [&](CWnd& d) {
      for (int round = 0; round < 4; ++round) {
        const int before = playback.Notes();
        d.SendMessage(WM_COMMAND, MAKEWPARAM(monitor, BN_CLICKED), 0);
        heard.push_back(dlg->IsMonitoring() && playback.NotesPast(before));
        d.SendMessage(WM_COMMAND, MAKEWPARAM(monitor, BN_CLICKED), 0);
      }
      d.SendMessage(WM_COMMAND, MAKEWPARAM(close, BN_CLICKED), 0);
    };
    EXPECT_EQ(dlg->DoModal(), close);
    EXPECT_EQ(heard, std::vector<bool>(4, true));
    dlg.reset();
    const int after = playback.NotesAfterCycles(1);
    EXPECT_EQ(playback.NotesAfterCycles(3), after) << "the dialog's last block is heard no more";
  };
  auto setup = std::make_unique<CStyleSetupDlg>(&m_parent);
  setup->SetIniPath(ini.c_str());
  setup->SetStyleFolder(folder);
  setup->SetUp(Ed(), 6, listed);
  const int64_t previewStart = setup->PreviewStart();
  monitorFourTimes(std::move(setup), CStyleSetupDlg::IDC_MONITOR, IDOK, previewStart, previewStart + 3840);
  // Create Style Block's monitor block over its range, which never becomes a block of the song.
  InsertChord(At(1), 0x31, 0);
  m_canvas->LoadChordCache();
  auto create = std::make_unique<CCreateStyleDlg>(&m_parent);
  create->SetEditor(Ed());
  create->SetStyleFolder(folder);
  create->SetRange(At(4), At(6));
  create->SetMode(1);
  create->SetDocument(m_doc);
  create->SetCanvas(m_canvas.get());
  monitorFourTimes(std::move(create), CCreateStyleDlg::IDC_MONITOR, IDCANCEL, At(4), At(6));
  EXPECT_EQ(Ed()->GetCountStyle(), 0);
  // A song block over the preview range, its bass muted: what is heard is the replacement.
  CStyleBlk* song = Place("Main A", At(2), At(3));
  song->SetMute(10, 1);
  m_canvas->SelectedBlocks().push_back(song);
  arrange::CStyleFile reader;
  ASSERT_TRUE(reader.Read(WriteFile("new.sty", arrange::WriteStyleFile(ArpeggioStyle({"Main A"}))).c_str(), 960));
  CPlaybackThread playback(m_doc, m_flags, At(2), At(3));
  EXPECT_EQ(playback.NotesAfterCycles(2), 0) << "the song's block is muted";
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    const int before = playback.Notes();
    ASSERT_TRUE(m_canvas->ReplaceSelectedWithStyle(&reader, FALSE));
    EXPECT_TRUE(playback.NotesPast(before)) << "the replacement is heard";
    ASSERT_TRUE(m_canvas->ReplaceSelectedWithStyle(nullptr, FALSE));
    const int after = playback.NotesAfterCycles(1);
    EXPECT_EQ(playback.NotesAfterCycles(2), after) << "and no more once it is put back";
  }
  EXPECT_EQ(Ed()->GetCountStyle(), 1);
}

// ---------------------------------------------------------------- the chord dialog

TEST_F(Tools, TheChordDialogWritesTheRecordOfItsPagesAndStepsOnAfterEachInsert) {
  Open(SongCsv(12));
  Host();
  // D flat minor seventh; E natural over "cc" as bass, then no bass type.
  struct Case {
    int root, accidental, type, bassRoot, bassAccidental, bassType;
    std::vector<BYTE> record;
  } cases[] = {
      {1, 2, 10, 7, 3, 35, {0x7F, 0x43, 0x7B, 0x01, 0x22, 10, 127, 127}},
      {0, 3, 0, 2, 3, 34, {0x7F, 0x43, 0x7B, 0x01, 0x31, 0, 0x33, 34}},
      {0, 3, 0, 2, 3, 35, {0x7F, 0x43, 0x7B, 0x01, 0x31, 0, 0x33, 127}},
  };
  for (const Case& k : cases) {
    CChordDlg dlg(m_doc, Ed(), At(1), nullptr, 0, CChordDlg::IDS_INSERT_CAPTION);
    CChordPropPage& a = dlg.Page(0);
    CChordPropPage& b = dlg.Page(1);
    std::tie(a.m_root, a.m_accidental, a.m_type) = std::tuple(k.root, k.accidental, k.type);
    std::tie(b.m_root, b.m_accidental, b.m_type) = std::tuple(k.bassRoot, k.bassAccidental, k.bassType);
    BYTE record[8];
    dlg.GetRecord(record);
    EXPECT_EQ(std::vector<BYTE>(record, record + 8), k.record);
  }
  // Insert mode with a step of one measure: three inserts at measures 5, 6 and 7, each its own step.
  CChordDlg dlg(m_doc, Ed(), At(5), nullptr, 0, CChordDlg::IDS_INSERT_CAPTION, &m_recorder);
  CString okText, cancelText;
  bool applyShown = true;
  g_script = [&](CWnd& d) {
    d.GetDlgItemText(IDOK, okText);
    d.GetDlgItemText(IDCANCEL, cancelText);
    applyShown = d.GetDlgItem(ID_APPLY_NOW)->IsWindowVisible();
    // A minor: the name follows the clicks.
    dlg.Page(0).SendMessage(WM_COMMAND, MAKEWPARAM(CChordPropPage::IDC_ROOT_FIRST + 5, BN_CLICKED), 0);
    dlg.Page(0).SendMessage(WM_COMMAND, MAKEWPARAM(CChordPropPage::IDC_TYPE_FIRST + 8, BN_CLICKED), 0);
    CString name;
    d.GetDlgItemText(CChordDlg::IDC_NAME, name);
    EXPECT_EQ(name, CString(" Am"));
    d.SetDlgItemInt(CChordDlg::IDC_STEP, 1, FALSE);
    for (int i = 0; i < 3; ++i) d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_NE(d.GetSafeHwnd(), nullptr) << "Insert keeps the dialog open";
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  };
  dlg.DoModal();
  Settle();
  EXPECT_EQ(okText, CString("Insert"));
  EXPECT_EQ(cancelText, CString("Finish"));
  EXPECT_FALSE(applyShown);
  using Chords = std::vector<std::tuple<int64_t, int, int>>;
  EXPECT_EQ(SongChords(), (Chords{{At(5), 0x36, 8}, {At(6), 0x36, 8}, {At(7), 0x36, 8}}));
  EXPECT_EQ(UndoName(), "Change Chord Event");
  m_song->Undo();
  Settle();
  EXPECT_EQ(SongChords().size(), 2u) << "each insert is its own step";
}

TEST_F(Tools, ChangingAChordReplacesItAndTheBassPageFollowsItsRoot) {
  Open(SongCsv(8));
  Host();
  ASSERT_TRUE(Ed()->OpenEdit("Insert Chord Event"));
  m_canvas->WriteChordEvent(At(3), 0x31, 0, 127, 127);
  Ed()->CloseEdit(FALSE);
  Settle();
  m_canvas->LoadChordCache();
  ASSERT_EQ(m_canvas->Chords().size(), 1u);
  const BYTE record[8] = {0x7F, 0x43, 0x7B, 0x01, 0x31, 0, 127, 127};
  CChordDlg dlg(m_doc, Ed(), At(3), record, 8, CChordDlg::IDS_CHANGE_CAPTION, &m_recorder, 1);
  dlg.SetEvent(m_canvas->Chords()[0].event);
  bool noneChecked = false, typesOff = false, typesBack = false, applyShown = false;
  g_script = [&](CWnd& d) {
    applyShown = d.GetDlgItem(ID_APPLY_NOW)->IsWindowVisible();
    CChordPropPage& bass = dlg.Page(1);
    noneChecked = bass.IsDlgButtonChecked(CChordPropPage::IDC_ROOT_NONE) == BST_CHECKED;
    typesOff = !bass.GetDlgItem(CChordPropPage::IDC_TYPE_FIRST)->IsWindowEnabled() &&
               !bass.GetDlgItem(CChordPropPage::IDC_ACCIDENTAL_FIRST)->IsWindowEnabled();
    // Bass B: the groups come back; the chord becomes C over B, changed in place.
    bass.SendMessage(WM_COMMAND, MAKEWPARAM(CChordPropPage::IDC_ROOT_FIRST + 6, BN_CLICKED), 0);
    typesBack = bass.GetDlgItem(CChordPropPage::IDC_TYPE_FIRST)->IsWindowEnabled();
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  Settle();
  EXPECT_TRUE(applyShown);
  EXPECT_TRUE(noneChecked);
  EXPECT_TRUE(typesOff);
  EXPECT_TRUE(typesBack);
  EXPECT_EQ(UndoName(), "Change Chord Event");
  m_canvas->LoadChordCache();
  ASSERT_EQ(m_canvas->Chords().size(), 1u);
  EXPECT_EQ(m_canvas->Chords()[0].time, At(3));
  EXPECT_EQ(m_canvas->Chords()[0].name, CString("C on B"));
}

// A change the song refuses to insert leaves the old chord where it was, and no step; once the
// song takes it, the new chord stands in the old one's place.
TEST_F(Tools, AChangedChordTheSongRefusesKeepsTheOldChord) {
  Open(SongCsv(8));
  Host();
  InsertChord(At(3), 0x31, 0);
  const std::string undoBefore = UndoName();
  using Chords = std::vector<std::tuple<int64_t, int, int>>;
  zep::testing::FaultyEventList refusing(m_doc->m_pEventList);
  refusing.m_refuse = [](zep::testing::FaultyEventList::Call call, int level, const MPOBJECTID*) {
    return call == zep::testing::FaultyEventList::kInsert && level == MPLEVEL_EVENT;
  };
  IMPEventList* const songList = m_doc->m_pEventList;
  for (bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "taken");
    m_canvas->LoadChordCache();
    ASSERT_EQ(m_canvas->Chords().size(), 1u);
    const BYTE record[8] = {0x7F, 0x43, 0x7B, 0x01, 0x31, 0, 127, 127};
    CChordDlg dlg(m_doc, Ed(), At(3), record, 8, CChordDlg::IDS_CHANGE_CAPTION, &m_recorder);
    dlg.SetEvent(m_canvas->Chords()[0].event);
    g_script = [&](CWnd& d) {
      // G: root button 4 of C D E F G A B.
      dlg.Page(0).SendMessage(WM_COMMAND, MAKEWPARAM(CChordPropPage::IDC_ROOT_FIRST + 4, BN_CLICKED), 0);
      if (refused) m_doc->m_pEventList = &refusing;
      d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      m_doc->m_pEventList = songList;
    };
    dlg.DoModal();
    Settle();
    if (refused) {
      EXPECT_EQ(SongChords(), (Chords{{At(3), 0x31, 0}}));
      EXPECT_EQ(UndoName(), undoBefore) << "a refused change leaves no step";
    } else {
      EXPECT_EQ(SongChords(), (Chords{{At(3), 0x35, 0}}));
      EXPECT_EQ(UndoName(), "Change Chord Event");
    }
  }
}

// ---------------------------------------------------------------- style block properties

TEST_F(Tools, TheBlockPageWritesMutesAndMovesTheBlockOnlyWhenItsTimesChanged) {
  Open(SongCsv(12));
  Host();
  CStyleBlk* a = Place("Main A", At(2), At(4));
  const std::string undoBefore = UndoName();
  struct Case {
    const char* what;
    const char* start;  // typed into the start's beat field, or null
    std::vector<int> mutes;
    std::pair<int64_t, int64_t> after;
    bool resized;
  } cases[] = {
      {"mutes only", nullptr, {0, 0, 1, 0, 0, 0, 0, 1}, {At(2), At(4)}, false},
      {"start two beats on moves the end as far", "3", {0, 0, 1, 0, 0, 0, 0, 1}, {At(2, 3), At(4, 3)}, true},
  };
  for (const Case& k : cases) {
    CArrangeSheet sheet("Style Block Properties", &m_recorder);
    CStyleTrkBlkPropPage page;
    page.SetBlock(Ed(), a, m_canvas.get());
    sheet.AddPage(&page);
    CString file, measures;
    g_script = [&](CWnd&) {
      page.GetDlgItemText(CStyleTrkBlkPropPage::IDC_FILE, file);
      page.GetDlgItemText(CStyleTrkBlkPropPage::IDC_MEASURES, measures);
      for (int i = 0; i < 8; ++i)
        page.CheckDlgButton(CStyleTrkBlkPropPage::IDC_MUTE_FIRST + static_cast<UINT>(i), k.mutes[static_cast<size_t>(i)]);
      if (k.start) page.SetDlgItemText(CStyleTrkBlkPropPage::IDC_START + 2, k.start);
      sheet.PressButton(IDOK);
    };
    sheet.DoModal();
    Settle();
    // The category folder and the file.
    EXPECT_EQ(file, CString((m_dir.filename().string() + "/ui.sty").c_str())) << k.what;
    EXPECT_EQ(measures, CString("1")) << k.what;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a->GetMute(8 + i), k.mutes[static_cast<size_t>(i)]) << k.what << " row " << i;
    EXPECT_EQ(std::pair(static_cast<int64_t>(a->GetTimeTop()), static_cast<int64_t>(a->GetTimeEnd())), k.after) << k.what;
    EXPECT_EQ(UndoName(), k.resized ? "Resize Style Block" : undoBefore) << k.what;
  }
  EXPECT_EQ(CStyleTrkBlkPropPage::ShortFileName("/opt/zep/Style/Pop/ui.sty"), CString("Pop/ui.sty"));
  EXPECT_EQ(CStyleTrkBlkPropPage::ShortFileName("C:\\Zep\\Style\\Pop\\ui.sty"), CString("Pop\\ui.sty"));
  EXPECT_EQ(CStyleTrkBlkPropPage::ShortFileName("ui.sty"), CString("ui.sty"));
}

TEST_F(Page, TheMenuBarOpensTheChordAndBlockDialogsForWhatIsSelected) {
  CArrangeFrm* frame = Show(SongCsv(8));
  ASSERT_NE(frame, nullptr);
  CArrangeView* view = frame->ArrangeView();
  CArrangeCanvas& canvas = view->Canvas();
  std::vector<std::pair<int64_t, POSITION>> opened;
  canvas.SetChordDialogOpener([&](int64_t t, POSITION e) { opened.emplace_back(t, e); });
  std::vector<CStyleBlk*> properties;
  canvas.SetPropertiesOpener([&](CStyleBlk* b) { properties.push_back(b); });
  EXPECT_FALSE(view->IsCommandEnabled(arrange::ID_CHORD_PROPERTIES));
  EXPECT_FALSE(view->IsCommandEnabled(arrange::ID_BLOCK_PROPERTIES));
  Ed()->SetCurPos(static_cast<unsigned>(At(3)), 1);
  view->SendMessage(WM_COMMAND, arrange::ID_INSERT_CHORD, 0);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], std::pair(At(3), static_cast<POSITION>(nullptr)));
  CStyleBlk* blk = EmptyBlock(At(1), At(2));
  ASSERT_NE(blk, nullptr);
  canvas.SelectedBlocks().assign({blk});
  EXPECT_TRUE(view->IsCommandEnabled(arrange::ID_BLOCK_PROPERTIES));
  EXPECT_TRUE(view->IsCommandEnabled(arrange::ID_REPLACE_STYLE));
  view->SendMessage(WM_COMMAND, arrange::ID_BLOCK_PROPERTIES, 0);
  EXPECT_EQ(properties, (std::vector<CStyleBlk*>{blk}));
}

// ---------------------------------------------------------------- Select Block

using MelodyBlocks = Run;

TEST_F(MelodyBlocks, TheTreeTicksTracksWholeOrPartlyAndOkGivesTheTickedBlocks) {
  CArrangeView* view = ShowMelody(kTwoTracks, false);
  ASSERT_NE(view, nullptr);
  const POSITION melody = Tracks()[1], other = Tracks()[2];
  const POSITION melodyBlock = m_song->GetFirstBlockPosition(melody), otherBlock = m_song->GetFirstBlockPosition(other);
  CSelectBlockDlg dlg(Ed(), view);
  // A stale pair is never matched and drops out.
  dlg.m_pairs = {{melody, melodyBlock}, {other, reinterpret_cast<POSITION>(0x1234)}};
  std::vector<std::string> labels;
  std::vector<int> ticks;
  g_script = [&](CWnd&) {
    CTreeCtrl& tree = dlg.Tree();
    for (HTREEITEM t = tree.GetRootItem(); t; t = tree.GetNextSiblingItem(t)) {
      labels.emplace_back(static_cast<const char*>(tree.GetItemText(t)));
      ticks.push_back(CSelectBlockDlg::TickOf(tree, t));
    }
    EXPECT_TRUE(dlg.m_pairs.size() == 1 && dlg.m_pairs[0].second == reinterpret_cast<POSITION>(0x1234));
    // Ticking the other track ticks its block; unticking the melody's block unticks its track.
    HTREEITEM first = tree.GetNextSiblingItem(tree.GetRootItem()), second = tree.GetNextSiblingItem(first);
    dlg.Toggle(second);
    EXPECT_EQ(CSelectBlockDlg::TickOf(tree, tree.GetChildItem(second)), CSelectBlockDlg::kTicked);
    dlg.Toggle(tree.GetChildItem(first));
    EXPECT_EQ(CSelectBlockDlg::TickOf(tree, first), CSelectBlockDlg::kUnticked);
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // The conductor without a name by its number; the part tracks, without blocks, are left out.
  EXPECT_EQ(labels, (std::vector<std::string>{"Track 0", "Melody", "Other"}));
  EXPECT_EQ(ticks, (std::vector<int>{CSelectBlockDlg::kUnticked, CSelectBlockDlg::kTicked, CSelectBlockDlg::kUnticked}));
  EXPECT_EQ(dlg.m_pairs, (CSelectBlockDlg::Pairs{{other, otherBlock}}));
  // Clear All and OK: nothing.
  CSelectBlockDlg none(Ed(), view);
  none.m_pairs = {{melody, melodyBlock}};
  g_script = [&](CWnd& d) {
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CSelectBlockDlg::IDC_CLEAR_ALL, BN_CLICKED), 0);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(none.DoModal(), IDOK);
  EXPECT_TRUE(none.m_pairs.empty());
}

// A track with two blocks: with one of them ticked the track shows partly ticked, with both
// ticked, and with neither unticked; OK gives the one ticked.
TEST_F(MelodyBlocks, ATrackWithSomeOfItsBlocksTickedShowsPartlyTicked) {
  CArrangeView* view = ShowMelody(kTwoTracks, false);
  ASSERT_NE(view, nullptr);
  const POSITION other = Tracks()[2];
  BlockData data;
  ASSERT_TRUE(m_song->GetBlockData(other, m_song->GetFirstBlockPosition(other), &data));
  const int length = data.end - data.start;
  data.start = data.end;
  data.end = data.start + length;
  ASSERT_TRUE(m_song->BeginUndo("Insert Block"));
  const POSITION second = m_song->InsertBlock(other, &data, TRUE, 0, nullptr);
  m_song->EndUndo(TRUE);
  ASSERT_NE(second, nullptr);
  Settle();
  CSelectBlockDlg dlg(Ed(), view);
  dlg.m_pairs.clear();
  std::vector<int> shown;
  g_script = [&](CWnd&) {
    CTreeCtrl& tree = dlg.Tree();
    HTREEITEM track = tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetRootItem()));
    HTREEITEM a = tree.GetChildItem(track);
    HTREEITEM b = a ? tree.GetNextSiblingItem(a) : nullptr;
    if (b) {
      for (HTREEITEM toggled : {HTREEITEM{}, a, b, a}) {
        if (toggled) dlg.Toggle(toggled);
        shown.push_back(CSelectBlockDlg::TickOf(tree, track));
      }
    }
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  using T = CSelectBlockDlg::Tick;
  EXPECT_EQ(shown, (std::vector<int>{T::kUnticked, T::kPartly, T::kTicked, T::kPartly}));
  EXPECT_EQ(dlg.m_pairs, (CSelectBlockDlg::Pairs{{other, second}}));
}

TEST_F(MelodyBlocks, ARunWithoutMelodyAsksForItThenTheSetupCommandKeepsTheChoice) {
  CArrangeView* view = ShowMelody(ChordMelody(kCAmFG), false);
  ASSERT_NE(view, nullptr);
  Ed()->GetSelBlockList().RemoveAll();
  bool asked = false;
  g_script = [&](CWnd& d) {
    auto* dlg = dynamic_cast<CSelectBlockDlg*>(&d);
    ASSERT_NE(dlg, nullptr);
    asked = true;
    // Every block but the conductor's.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CSelectBlockDlg::IDC_SELECT_ALL, BN_CLICKED), 0);
    dlg->Toggle(dlg->Tree().GetRootItem());
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  view->SendMessage(WM_COMMAND, arrange::ID_RUN, 0);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], Text(arrange::IDS_NO_MELODY));
  EXPECT_TRUE(asked);
  ASSERT_EQ(Ed()->GetCountSelBlock(), 1);
  EXPECT_EQ(Ed()->GetSelBlockList().GetHead().track, Tracks()[1]);
  // The run now has its melody.
  view->SendMessage(WM_COMMAND, arrange::ID_RUN, 0);
  Settle();
  EXPECT_EQ(SongChords().size(), 4u);
}

// The Create Style Block dialog's lists over the shipped library: its category folders, and in
// each the style files of both kinds, every one with the sections a placement needs.
TEST_F(Tools, TheShippedStylesListByCategoryWithEverySectionAPlacementNeeds) {
  Open(SongCsv(4));
  const CString folder = (std::string(std::getenv("ZEP_BIN_DIR")) + "/Style").c_str();
  ASSERT_EQ(CCreateStyleDlg::CategoryFolders(folder), (std::vector<CString>{"Basic", "Jazz", "Latin", "Slow"}));
  std::vector<CString> all;
  for (const CString& category : CCreateStyleDlg::CategoryFolders(folder))
    for (const CString& file : CCreateStyleDlg::StyleFiles(folder + "/" + category)) {
      all.push_back(category + "/" + file);
      arrange::CStyleFile style;
      ASSERT_TRUE(style.Read(folder + "/" + category + "/" + file, 960)) << static_cast<const char*>(file);
      std::set<std::string> names;
      for (int i = 0; i < style.GetSectionCount(); ++i) names.emplace(static_cast<const char*>(style.GetSectionName(i)));
      for (const char* needed : {"Intro A", "Main A", "Fill In AA", "Main B", "Fill In BB", "Ending A"})
        EXPECT_TRUE(names.count(needed)) << static_cast<const char*>(file) << ": " << needed;
      const int mains = style.CountMainSections();
      EXPECT_TRUE(mains == 2 || mains == 4) << static_cast<const char*>(file);
      if (mains == 2) EXPECT_TRUE(names.count("Fill In AB") && names.count("Fill In BA")) << static_cast<const char*>(file);
      if (mains == 4) EXPECT_TRUE(names.count("Fill In CC") && names.count("Fill In DD")) << static_cast<const char*>(file);
    }
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<CString>{"Basic/8Beat.sty", "Basic/PopRock.stx", "Jazz/Swing.sty", "Latin/Bossa.sty",
                                       "Slow/Ballad.sty", "Slow/Waltz.sty"}));
}

// ---------------------------------------------------------------- placement of a run's blocks

TEST_F(Tools, ARunsScenesBecomeMainsAndFillsWithAnIntroBeforeAndAnEndingAfter) {
  Open(SongCsv(20));
  Host();
  // Sections of one measure but the intro of three.
  arrange::StyleSpec spec = ArpeggioStyle({"Intro A", "Main A", "Fill In AA", "Fill In AB", "Main B", "Fill In BA", "Fill In BB", "Ending A"});
  spec.sections[0].length = 3 * 1920;
  const std::string file = WriteFile("run.sty", arrange::WriteStyleFile(spec));
  arrange::CStyleFile style;
  ASSERT_TRUE(style.Read(file.c_str(), 960));
  // A block over the whole range is cut in the middle and both halves leave it.
  CStyleBlk* cover = Place("Main A", At(1), At(16));
  (void)cover;
  arrange::CRunPlacement placement(Ed(), m_canvas.get());
  const std::vector<arrange::RunScene> scenes = {
      {4, 7, 0, TRUE},   // Main A 4-6, then its fill into the next scene's B
      {7, 8, 1, TRUE},   // one measure with a fill, not the last: only the fill
      {8, 10, -1, FALSE},  // no variation: Main A, rhythm only
      {10, 11, 5, TRUE},   // a variation past the Mains takes Main A; the last one-measure fill scene: the Main
  };
  ASSERT_TRUE(placement.PlaceScenes(style, scenes, At(4), At(11)));
  Settle();
  EXPECT_EQ(UndoName(), "Create Style Block");
  auto blocks = [&] {
    std::vector<std::tuple<int, int, std::string>> out;
    for (POSITION p = Ed()->GetHeadStylePos(); p;) {
      CStyleBlk* b = nullptr;
      Ed()->GetNextStyle(p, &b);
      if (!b->m_visible) continue;
      _EDT_MEAS top{}, end{};
      Ed()->TimeToMeas(b->GetTimeTop(), top);
      Ed()->TimeToMeas(b->GetTimeEnd(), end);
      out.emplace_back(top.measure, end.measure, static_cast<const char*>(b->GetSectionName()));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  using Blocks = std::vector<std::tuple<int, int, std::string>>;
  EXPECT_EQ(blocks(), (Blocks{{1, 4, "Main A"}, {4, 6, "Main A"}, {6, 7, "Fill In AB"}, {7, 8, "Fill In BA"},
                              {8, 10, "Main A"}, {10, 11, "Main A"}, {11, 16, "Main A"}}));
  CStyleBlk* rhythm = m_canvas->HitTestBlock(X(9), 238);
  ASSERT_NE(rhythm, nullptr);
  for (int part = 8; part < 16; ++part) EXPECT_EQ(rhythm->GetMute(part), part >= 10 ? 1 : 0) << part;
  // The intro of three before the first scene at measure 4 starts at measure 2 (not 1); the
  // ending follows the range; the song is located to the intro.
  for (CStyleBlk* b : {m_canvas->HitTestBlock(X(2), 238), m_canvas->HitTestBlock(X(12), 238)})
    if (b) Ed()->RemoveAtStyle(b);
  Settle();
  EXPECT_EQ(placement.AddIntroAndEnding(4, 4, 11, 0, 2), 2);
  Settle();
  const Blocks after = blocks();
  EXPECT_NE(std::find(after.begin(), after.end(), std::tuple(2, 4, std::string("Intro A"))), after.end());
  EXPECT_NE(std::find(after.begin(), after.end(), std::tuple(11, 12, std::string("Ending A"))), after.end());
  EXPECT_EQ(Ed()->GetCurPos(), At(2));
  CStyleBlk* ending = m_canvas->HitTestBlock(X(11, 2), 238);
  ASSERT_NE(ending, nullptr);
  EXPECT_EQ(ending->GetMute(12), 1) << "rhythm only";
  EXPECT_EQ(arrange::CRunPlacement::SectionLetter("Fill In AB", false), CString("A"));
  EXPECT_EQ(arrange::CRunPlacement::SectionLetter("Main C", true), CString("A"));
}

TEST_F(Tools, APreparedRangeKeepsItsBlocksCutToItAndFillsItsGapsWithMainBlocks) {
  Open(SongCsv(12));
  Host();
  const std::string file = WriteFile("prepare.sty", arrange::WriteStyleFile(ArpeggioStyle({"Intro A", "Main A", "Fill In AA"})));
  arrange::CStyleFile style;
  ASSERT_TRUE(style.Read(file.c_str(), 960));
  using Spans = std::vector<std::tuple<int64_t, int64_t, std::string>>;
  struct Case {
    const char* what;
    std::vector<std::pair<int64_t, int64_t>> blocks;
    BOOL whole;
    Spans after;
  } cases[] = {
      {"an empty range gets one Main block", {}, TRUE, {{At(3), At(7), "Main A"}}},
      {"a block outside the range stays; the range is still empty", {{At(8), At(10)}}, TRUE,
       {{At(3), At(7), "Main A"}, {At(8), At(10), "Main A"}}},
      {"blocks over both ends are cut back and the gap between filled", {{At(1), At(4)}, {At(6), At(9)}}, FALSE,
       {{At(3), At(4), "Main A"}, {At(4), At(6), "Main A"}, {At(6), At(7), "Main A"}}},
      {"a block over the whole range is cut to it", {{At(1), At(9)}}, FALSE, {{At(3), At(7), "Main A"}}},
      {"a gap of two ticks stays", {{At(3), At(5)}, {At(5) + 2, At(7)}}, FALSE,
       {{At(3), At(5), "Main A"}, {At(5) + 2, At(7), "Main A"}}},
      {"a gap before the first block and after the last", {{At(4), At(5)}}, FALSE,
       {{At(3), At(4), "Main A"}, {At(4), At(5), "Main A"}, {At(5), At(7), "Main A"}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (const auto& [top, end] : k.blocks) Place("Main A", top, end);
    Settle();
    arrange::CRunPlacement placement(Ed(), m_canvas.get());
    EXPECT_EQ(placement.PrepareRange(style, At(3), At(7)), k.whole);
    Settle();
    Spans after;
    for (POSITION p = Ed()->GetHeadStylePos(); p;) {
      CStyleBlk* b = nullptr;
      Ed()->GetNextStyle(p, &b);
      if (b->m_visible) after.emplace_back(b->GetTimeTop(), b->GetTimeEnd(), static_cast<const char*>(b->GetSectionName()));
    }
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, k.after);
    ASSERT_TRUE(Ed()->OpenEdit("Delete"));
    std::vector<CStyleBlk*> all;
    for (POSITION p = Ed()->GetHeadStylePos(); p;) {
      CStyleBlk* b = nullptr;
      Ed()->GetNextStyle(p, &b);
      if (b->m_visible) all.push_back(b);
    }
    for (CStyleBlk* b : all) Ed()->RemoveAtStyle(b);
    Ed()->CloseEdit(FALSE);
    Settle();
  }
}

TEST_F(Tools, AFillPastTheStylesSectionsIsLeftOut) {
  Open(SongCsv(8));
  Host();
  const std::string file = WriteFile("short.sty", arrange::WriteStyleFile(ArpeggioStyle({"Main A", "Fill In AA", "Fill In AB", "Main B"})));
  arrange::CStyleFile style;
  ASSERT_TRUE(style.Read(file.c_str(), 960));
  arrange::CRunPlacement placement(Ed(), m_canvas.get());
  // Main B's fill into B would be the sixth section of four.
  ASSERT_TRUE(placement.PlaceScenes(style, {{1, 3, 1, TRUE}, {3, 4, 1, FALSE}}, At(1), At(4)));
  Settle();
  EXPECT_EQ(VisibleBlocks(Ed()), (std::vector<std::pair<int, int>>{{1, 2}, {3, 4}}));
}

TEST_F(Page, ZoomingKeepsTheSelectedBlockOrTheSongPositionInView) {
  CArrangeFrm* frame = Show(SongCsv(40));
  ASSERT_NE(frame, nullptr);
  CArrangeView* view = frame->ArrangeView();
  CArrangeCanvas& canvas = view->Canvas();
  CStyleBlk* blk = EmptyBlock(At(6), At(8));
  ASSERT_NE(blk, nullptr);
  struct Case {
    const char* what;
    bool selectBlock;
    int64_t position;
    int64_t anchor;
  } cases[] = {
      {"a selected block in view", true, At(1), At(6)},
      {"else the song position", false, At(4), At(4)},
      {"else the left edge", false, At(39), 0},
  };
  for (const Case& k : cases) {
    canvas.SetScroll(0);
    canvas.SelectedBlocks().clear();
    if (k.selectBlock) canvas.SelectedBlocks().push_back(blk);
    Ed()->SetCurPos(static_cast<unsigned>(k.position), 1);
    view->SendMessage(WM_COMMAND, arrange::ID_ZOOM_IN, 0);
    const int step = canvas.GetScroll() > 0 ? canvas.TimeToX(k.anchor) - canvas.GetScroll() : canvas.TimeToX(k.anchor);
    EXPECT_GE(step, 0) << k.what;
    EXPECT_LT(step, 130) << k.what << ": the anchor lies at the left within one scroll step";
    view->SendMessage(WM_COMMAND, arrange::ID_ZOOM_OUT, 0);
  }
}
// ---------------------------------------------------------------- clipboard, drag and drop, repeat

class Transfer : public Tools {
 protected:
  void SetUp() override {
    Tools::SetUp();
    g_boxes.clear();
    AfxSetMessageBoxHook(&RecordBox);
    OleSetClipboard(nullptr);
  }
  void TearDown() override {
    AfxSetMessageBoxHook(nullptr);
    OleSetClipboard(nullptr);
    Tools::TearDown();
  }
  // What a drop target is handed of a source.
  static void Offer(COleDataSource* source, COleDataObject& data) { data.Attach(source->GetDataObject(), FALSE); }
  // A drag entering, moving over and dropped at the point; whether the drop pasted.
  BOOL DropAt(COleDataObject& data, CPoint p, DWORD keys = 0) {
    m_canvas->OnDragEnter(&data, keys, p);
    const DROPEFFECT effect = m_canvas->OnDragOver(&data, keys, p);
    return effect != DROPEFFECT_NONE && m_canvas->OnDrop(&data, effect, p);
  }
  // The mouse pressed at `from` and moved: the drag it starts is dropped at `to` with the keys.
  void DragTo(CPoint from, CPoint to, DWORD keys = 0) {
    m_canvas->SetDragStarter([this, to, keys](COleDataSource* source) {
      COleDataObject data;
      Offer(source, data);
      DropAt(data, to, keys);
    });
    for (int dx : {3, 6}) m_canvas->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + dx, from.y));
    m_canvas->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    m_canvas->SetDragStarter(nullptr);
    Settle();
  }
  // The visible blocks' (start, end) times, in list order.
  std::vector<std::pair<int64_t, int64_t>> BlockTimes() {
    std::vector<std::pair<int64_t, int64_t>> out;
    for (POSITION p = Ed()->GetHeadStylePos(); p;) {
      CStyleBlk* blk = nullptr;
      Ed()->GetNextStyle(p, &blk);
      if (blk->m_visible) out.emplace_back(blk->GetTimeTop(), blk->GetTimeEnd());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<int64_t> ChordTimes() {
    std::vector<int64_t> out;
    for (const auto& c : SongChords()) out.push_back(std::get<0>(c));
    std::sort(out.begin(), out.end());
    return out;
  }
  void SelectChordAt(int64_t t, bool add = false) { Click(m_canvas->TimeToX(t) + 4, 10, MK_LBUTTON | (add ? MK_CONTROL : 0)); }
};

TEST_F(Transfer, BlocksDropOnTheBlockLaneChordsOnTheChordLaneAndOnlyOwnDragsMove) {
  Open(SongCsv(8));
  Host();
  CStyleBlk* a = Place("Main A", At(1), At(2));
  InsertChord(At(1), 0x31, 0);
  m_canvas->LoadChordCache();
  m_canvas->SelectedBlocks().assign({a});
  std::unique_ptr<COleDataSource> blocks(m_canvas->CreateBlockDataSource(static_cast<DWORD>(At(1)), 0));
  m_canvas->SelectedBlocks().clear();
  m_canvas->SelectAll();
  std::unique_ptr<COleDataSource> chords(m_canvas->CreateChordDataSource(TRUE));
  ASSERT_TRUE(blocks && chords);
  COleDataObject blockData, chordData;
  Offer(blocks.get(), blockData);
  Offer(chords.get(), chordData);
  struct Case {
    COleDataObject* data;
    int y;
    bool accepted;
  } cases[] = {{&blockData, 218, true},  {&blockData, 258, true}, {&blockData, 217, false}, {&blockData, 100, false},
               {&blockData, 30, false},  {&chordData, 0, true},   {&chordData, 30, true},   {&chordData, 40, true},
               {&chordData, 41, false},  {&chordData, 238, false}};
  for (const Case& k : cases)
    EXPECT_EQ(m_canvas->CanAcceptDrop(k.data, 50, k.y), k.accepted) << (k.data == &blockData ? "blocks" : "chords") << " at " << k.y;
  const CPoint lane(X(3), 238);
  EXPECT_EQ(m_canvas->OnDragEnter(&blockData, 0, lane), DROPEFFECT_MOVE);
  EXPECT_EQ(m_canvas->OnDragOver(&blockData, 0, lane), DROPEFFECT_COPY) << "a drag from elsewhere copies";
  EXPECT_FALSE(m_canvas->Feedback().empty());
  m_canvas->SetOwnDrag(TRUE);
  EXPECT_EQ(m_canvas->OnDragOver(&blockData, 0, lane), DROPEFFECT_MOVE);
  EXPECT_EQ(m_canvas->OnDragOver(&blockData, MK_CONTROL, lane), DROPEFFECT_COPY);
  m_canvas->SetOwnDrag(FALSE);
  EXPECT_EQ(m_canvas->OnDragOver(&blockData, 0, CPoint(X(3), 100)), DROPEFFECT_NONE);
  m_canvas->OnDragLeave();
  EXPECT_TRUE(m_canvas->Feedback().empty());
  // Dropped where no outline was ever shown: nothing is pasted.
  m_canvas->OnDragEnter(&blockData, 0, lane);
  EXPECT_FALSE(m_canvas->OnDrop(&blockData, DROPEFFECT_COPY, lane));
  Settle();
  EXPECT_EQ(BlockTimes().size(), 1u);
}

TEST_F(Transfer, ABlockDraggedAMeasureOnLandsOnAMeasureStartAndControlCopiesIt) {
  Open(SongCsv(12));
  Host();
  Place("Main A", At(2, 3), At(5));
  const int64_t length = At(5) - At(2, 3);
  // Pressed in the first half of measure 3, dropped in the first half of measure 4.
  DragTo(CPoint(X(3) + 10, 238), CPoint(X(4) + 10, 238));
  EXPECT_EQ(BlockTimes(), (std::vector<std::pair<int64_t, int64_t>>{{At(3), At(3) + length}}));
  EXPECT_EQ(UndoName(), "Move StyleBlock");
  ASSERT_EQ(m_canvas->SelectedBlocks().size(), 1u);
  EXPECT_EQ(m_canvas->SelectedBlocks().front()->GetTimeTop(), At(3));
  DragTo(CPoint(X(3) + 10, 238), CPoint(X(7) + 10, 238), MK_CONTROL);
  EXPECT_EQ(BlockTimes(), (std::vector<std::pair<int64_t, int64_t>>{{At(3), At(3) + length}, {At(7), At(7) + length}}));
  EXPECT_EQ(UndoName(), "Copy Style Block");
  // Dropped on the chord lane the blocks stay where they are.
  DragTo(CPoint(X(7) + 10, 238), CPoint(X(9) + 10, 10));
  EXPECT_EQ(BlockTimes().size(), 2u);
  EXPECT_EQ(UndoName(), "Copy Style Block");
}

TEST_F(Transfer, OverlappingOutlinesAreCutIntoPiecesThatXorCannotCancel) {
  Open(SongCsv(4));
  struct Case {
    const char* what;
    std::vector<CRect> added;
    std::vector<CRect> kept;
  } cases[] = {
      {"twins", {{0, 228, 100, 249}, {0, 228, 100, 249}}, {{0, 228, 100, 249}}},
      {"apart", {{0, 228, 100, 249}, {120, 228, 150, 249}}, {{0, 228, 100, 249}, {120, 228, 150, 249}}},
      {"overlapping", {{0, 228, 100, 249}, {50, 228, 150, 249}}, {{0, 228, 50, 249}, {50, 228, 100, 249}, {100, 228, 150, 249}}},
      {"a sliver left", {{0, 228, 100, 249}, {2, 228, 150, 249}}, {{2, 228, 100, 249}, {100, 228, 150, 249}}},
  };
  for (const Case& k : cases) {
    m_canvas->OnDragLeave();
    for (const CRect& r : k.added) m_canvas->AddFeedbackRect(r);
    std::vector<CRect> got = m_canvas->Feedback(), want = k.kept;
    auto order = [](const CRect& a, const CRect& b) { return a.left != b.left ? a.left < b.left : a.right < b.right; };
    std::sort(got.begin(), got.end(), order);
    std::sort(want.begin(), want.end(), order);
    EXPECT_EQ(got, want) << k.what;
  }
}

TEST_F(Page, ChordsPasteAtTheSongPositionCutLeavesNoneAndADragMovesThem) {
  CArrangeFrm* frame = Show(SongCsv(12));
  ASSERT_NE(frame, nullptr);
  CArrangeView* view = frame->ArrangeView();
  CArrangeCanvas& canvas = view->Canvas();
  OleSetClipboard(nullptr);
  ASSERT_TRUE(Ed()->OpenEdit("Insert Chord Event"));
  for (auto [t, root] : {std::pair{At(1), 0x31}, {At(1, 3), 0x34}, {At(3), 0x35}})
    canvas.WriteChordEvent(t, static_cast<BYTE>(root), 0, 0x7F, 0x7F);
  Ed()->CloseEdit(FALSE);
  Settle();
  auto times = [&] {
    std::vector<int64_t> out;
    for (const auto& c : SongChords()) out.push_back(std::get<0>(c));
    std::sort(out.begin(), out.end());
    return out;
  };
  auto selected = [&] {
    std::vector<int64_t> out;
    for (const auto& c : canvas.Chords())
      if (m_doc->IsEventSelected(c.event)) out.push_back(c.time);
    return out;
  };
  auto press = [&](int64_t t, WPARAM keys, std::vector<CPoint> moves = {}) {
    const CPoint at(canvas.TimeToX(t) - canvas.GetScroll() + 4, 10);
    for (CPoint m : moves) canvas.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(m.x, m.y));
    if (moves.empty()) canvas.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    canvas.SendMessage(WM_LBUTTONDOWN, keys, MAKELPARAM(at.x, at.y));
    Settle();
  };
  EXPECT_FALSE(view->IsCommandEnabled(arrange::ID_COPY));
  EXPECT_FALSE(view->IsCommandEnabled(arrange::ID_PASTE));
  press(At(1), MK_LBUTTON);
  press(At(1, 3), MK_LBUTTON | MK_CONTROL);
  EXPECT_TRUE(view->IsCommandEnabled(arrange::ID_COPY));
  view->SendMessage(WM_COMMAND, arrange::ID_COPY, 0);
  EXPECT_TRUE(view->IsCommandEnabled(arrange::ID_PASTE));
  Ed()->SetCurPos(static_cast<unsigned>(At(5)), 1);
  view->SendMessage(WM_COMMAND, arrange::ID_PASTE, 0);
  Settle();
  EXPECT_EQ(UndoName(), "Paste");
  EXPECT_EQ(times(), (std::vector<int64_t>{At(1), At(1, 3), At(3), At(5), At(5, 3)}));
  EXPECT_EQ(selected(), (std::vector<int64_t>{At(5), At(5, 3)})) << "the pasted chords are the selection";
  view->SendMessage(WM_COMMAND, arrange::ID_CUT, 0);
  Settle();
  EXPECT_EQ(times(), (std::vector<int64_t>{At(1), At(1, 3), At(3)}));
  // The chord at measure 3 dragged along its lane to measure 6, beat 2: moved in one step.
  canvas.SetDragStarter([&](COleDataSource* source) {
    COleDataObject data;
    data.Attach(source->GetDataObject(), FALSE);
    const CPoint to(canvas.TimeToX(At(6, 2)) - canvas.GetScroll() + 2, 10);
    canvas.OnDragEnter(&data, 0, to);
    const DROPEFFECT effect = canvas.OnDragOver(&data, 0, to);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    EXPECT_TRUE(canvas.OnDrop(&data, effect, to));
  });
  const CPoint from(canvas.TimeToX(At(3)) - canvas.GetScroll() + 4, 10);
  press(At(3), MK_LBUTTON, {{from.x + 3, 10}, {from.x + 6, 10}});
  canvas.SetDragStarter(nullptr);
  EXPECT_EQ(UndoName(), "Move Chord Event");
  EXPECT_EQ(times(), (std::vector<int64_t>{At(1), At(1, 3), At(6, 2)}));
  OleSetClipboard(nullptr);
}

// Paste from the context menu: opened with the mouse, at the beat nearest the click; opened from
// the keyboard, as the Paste command, at the song position.
TEST_F(Transfer, ContextMenuPasteGoesWhereTheMouseOpenedItOrToTheSongPosition) {
  Open(SongCsv(12));
  Host();
  InsertChord(At(1), 0x31, 0);
  m_canvas->LoadChordCache();
  m_canvas->SelectAll();
  m_canvas->Copy();
  Ed()->SetCurPos(static_cast<unsigned>(At(7)), 1);
  struct Case {
    const char* what;
    bool keyboard;
    int measure, beat;
  } cases[] = {{"with the mouse", false, 4, 2}, {"from the keyboard", true, 7, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CPoint at(m_canvas->TimeToX(At(4, 2)) + 3, 10);
    m_canvas->ClientToScreen(&at);
    m_canvas->SetKeyboardMenu(k.keyboard);
    CMenu::SetAutoChoice(arrange::ID_PASTE);
    m_canvas->ShowContextMenu(at.x, at.y);
    CMenu::SetAutoChoice(0);
    Settle();
    EXPECT_EQ(ChordTimes(), (std::vector<int64_t>{At(1), At(k.measure, k.beat)}));
    EXPECT_EQ(UndoName(), "Paste");
    m_song->Undo();
    Settle();
  }
  OleSetClipboard(nullptr);
}

TEST_F(Transfer, TheRepeatDialogKeepsTheStretchWhileFromMovesAndInsertFollowsTo) {
  Open(SongCsv(12));
  Host();
  using zep::arranger::CRepeatDlg;
  CRepeatDlg dlg(m_canvas.get());
  dlg.Init(Ed(), static_cast<int>(At(2)), static_cast<int>(At(3)), static_cast<int>(At(9)), 1);
  CString caption;
  int64_t insertAtStart = 0, toForward = 0, insertForward = 0, toBack = 0, toFloor = 0;
  bool stayedOpen = false;
  size_t refusals = 0;
  g_script = [&](CWnd& d) {
    d.GetWindowText(caption);
    insertAtStart = dlg.GetInsert();
    d.SetDlgItemText(CRepeatDlg::IDC_FROM, "3");
    toForward = dlg.GetTo();
    insertForward = dlg.GetInsert();
    d.SetDlgItemText(CRepeatDlg::IDC_FROM, "1");
    toBack = dlg.GetTo();
    // To typed before From: Enter shows it a quarter after From and leaves the dialog open.
    d.SetDlgItemText(CRepeatDlg::IDC_TO, "1");
    MSG enter{d.GetDlgItem(CRepeatDlg::IDC_TO)->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(d.PreTranslateMessage(&enter));
    toFloor = dlg.GetTo();
    stayedOpen = d.GetSafeHwnd() != nullptr;
    // Repeats outside 1 to 100 are refused with the dialog left open.
    for (const char* n : {"0", "101"}) {
      d.SetDlgItemText(CRepeatDlg::IDC_REPEATS, n);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    }
    refusals = g_boxes.size();
    d.SetDlgItemText(CRepeatDlg::IDC_REPEATS, "3");
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(caption, CString("Repeat Style Block"));
  EXPECT_EQ(insertAtStart, At(3)) << "the insert position starts at To";
  EXPECT_EQ(toForward, At(4));
  EXPECT_EQ(insertForward, At(4));
  EXPECT_EQ(toBack, At(2)) << "moved back two measures the stretch keeps its measure";
  EXPECT_EQ(toFloor, At(1, 2));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(refusals, 2u);
  EXPECT_EQ(dlg.GetFrom(), At(1));
  EXPECT_EQ(dlg.GetTo(), At(1, 2));
  EXPECT_EQ(dlg.GetInsert(), At(1, 2));
  EXPECT_EQ(dlg.GetRepeats(), 3);
}

TEST_F(Transfer, RepeatRangesComeFromTheBandOrTheSelectionOrTheSongPosition) {
  Open(SongCsv(12));
  Host();
  CStyleBlk* a = Place("Main A", At(2, 3), At(4, 2));
  CStyleBlk* b = Place("Main A", At(5), At(6));
  InsertChord(At(1, 2), 0x31, 0);
  InsertChord(At(3, 3), 0x34, 0);
  InsertChord(At(7, 2, 100), 0x35, 0);
  m_canvas->LoadChordCache();
  Ed()->SetCurPos(static_cast<unsigned>(At(8, 3)), 1);
  struct Case {
    const char* what;
    int kind;
    std::vector<CStyleBlk*> blocks;
    std::vector<int64_t> chords;
    std::pair<int64_t, int64_t> range;
  } cases[] = {
      {"no block: the song position's measure", 1, {}, {}, {At(8), At(9)}},
      {"blocks: their first measure to the measure after the end", 1, {a}, {}, {At(2), At(5)}},
      {"an end on a measure start is kept", 1, {b}, {}, {At(5), At(6)}},
      {"in any order the least start's measure", 1, {b, a}, {}, {At(2), At(6)}},
      {"no chord: the song position's measure", 0, {}, {}, {At(8), At(9)}},
      {"a last chord on a beat is inside", 0, {}, {At(1, 2), At(3, 3)}, {At(1), At(3, 4)}},
      {"a last chord inside a beat", 0, {}, {At(3, 3), At(7, 2, 100)}, {At(3), At(7, 3)}},
  };
  for (const Case& k : cases) {
    m_canvas->ClearSelections();
    m_canvas->SelectedBlocks() = k.blocks;
    for (size_t i = 0; i < k.chords.size(); ++i) SelectChordAt(k.chords[i], i > 0);
    int64_t from = -1, to = -1;
    m_canvas->GetRepeatRange(k.kind, &from, &to);
    EXPECT_EQ(std::pair(from, to), k.range) << k.what;
  }
  // A rubber band sets the range whatever is selected.
  m_canvas->SelectedBlocks() = {a};
  Drag(MK_LBUTTON, {X(9, 2), 238}, {{X(10, 3), 238}}, WM_LBUTTONUP);
  m_canvas->SelectedBlocks() = {a};
  int64_t from = -1, to = -1;
  m_canvas->GetRepeatRange(1, &from, &to);
  EXPECT_EQ(std::pair(from, to), std::pair(At(9, 2), At(10, 3)));
}

TEST_F(Transfer, RepeatChordEventPastesEveryCopyInOneRepeatStep) {
  Open(SongCsv(12));
  Host();
  InsertChord(At(1, 2), 0x31, 0);
  InsertChord(At(2, 1), 0x34, 0);
  m_canvas->LoadChordCache();
  const std::vector<int64_t> song = {At(1, 2), At(2, 1)};
  // The stretch is measure 1 to beat 2 of measure 2 (the last chord, on a beat, stays in it);
  // the copies go in at its end, five beats on, each keeping the first chord's beat.
  struct Case {
    int repeats;
    std::vector<int64_t> added;
  } cases[] = {{1, {At(2, 3), At(3, 2)}}, {2, {At(2, 3), At(3, 2), At(3, 4), At(4, 3)}}};
  for (const Case& k : cases) {
    m_canvas->SelectAll();
    CString caption;
    g_script = [&](CWnd& d) {
      d.GetWindowText(caption);
      d.SetDlgItemText(zep::arranger::CRepeatDlg::IDC_REPEATS, std::to_string(k.repeats).c_str());
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    m_canvas->RepeatChordEvent();
    Settle();
    EXPECT_EQ(caption, CString("Repeat Chord Event"));
    std::vector<int64_t> want = song;
    want.insert(want.end(), k.added.begin(), k.added.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ChordTimes(), want) << k.repeats;
    EXPECT_EQ(UndoName(), "Repeat");
    m_song->Undo();
    Settle();
    EXPECT_EQ(ChordTimes(), song) << k.repeats << ": one undo takes every copy back";
  }
  // A stretch without chords: the user is told, nothing is pasted.
  m_canvas->ClearSelections();
  g_script = [&](CWnd& d) {
    d.SetDlgItemText(zep::arranger::CRepeatDlg::IDC_FROM, "6");
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  m_canvas->RepeatChordEvent();
  Settle();
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Unable to find a Chord Event in the selected range.");
  EXPECT_EQ(ChordTimes(), song);
}

TEST_F(Transfer, RepeatStyleBlockCopiesTheBlocksOfTheStretchOrWarns) {
  Open(SongCsv(16));
  Host();
  Place("Main A", At(1), At(3));
  Place("Fill In AA", At(3), At(4));
  Place("Intro A", At(8), At(10));
  // Nothing selected: the song position's measure; the blocks within it or holding its end.
  Ed()->SetCurPos(static_cast<unsigned>(At(2)), 1);
  CString caption;
  g_script = [&](CWnd& d) {
    d.GetWindowText(caption);
    d.SetDlgItemText(zep::arranger::CRepeatDlg::IDC_FROM, "1");
    d.SetDlgItemText(zep::arranger::CRepeatDlg::IDC_TO, "4");
    d.SetDlgItemText(zep::arranger::CRepeatDlg::IDC_INSERT, "11");
    d.SetDlgItemText(zep::arranger::CRepeatDlg::IDC_REPEATS, "2");
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  m_canvas->RepeatStyleBlock();
  Settle();
  EXPECT_EQ(caption, CString("Repeat Style Block"));
  using Times = std::vector<std::pair<int64_t, int64_t>>;
  EXPECT_EQ(BlockTimes(), (Times{{At(1), At(3)}, {At(3), At(4)}, {At(8), At(10)}, {At(11), At(13)}, {At(13), At(14)},
                                 {At(14), At(16)}, {At(16), At(17)}}));
  EXPECT_EQ(UndoName(), "Repeat");
  EXPECT_EQ(m_canvas->SelectedBlocks().size(), 4u) << "the copies are the selection";
  m_song->Undo();
  Settle();
  EXPECT_EQ(BlockTimes().size(), 3u);
  // A block that only holds the stretch's start is not picked up unselected: the warning.
  m_canvas->SelectedBlocks().clear();
  g_script = [&](CWnd& d) {
    d.SetDlgItemText(zep::arranger::CRepeatDlg::IDC_FROM, "9");
    d.SetDlgItemText(zep::arranger::CRepeatDlg::IDC_TO, "11");
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  m_canvas->RepeatStyleBlock();
  Settle();
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Unable to find a Style Block in the selected range.");
  EXPECT_EQ(BlockTimes().size(), 3u);
}
TEST(PlaybackPage, TranspositionSpinsStepWithinTheRangeAndThroughOff) {
  struct Case {
    const char* text;
    int delta;  // below 0: up
    const char* out;
    BOOL changed;
  } cases[] = {{"0", -1, "1", TRUE},     {"000", 1, "-1", TRUE},  {"Off", -1, "-36", TRUE}, {"off", 1, "off", FALSE},
               {"x", -1, "0", FALSE},    {"x", 1, "0", FALSE},    {"-36", 1, "Off", TRUE},  {"35", -1, "36", TRUE},
               {"36", -1, "36", FALSE},  {"36", 1, "35", TRUE},   {"-5", -1, "-4", TRUE}};
  for (const Case& k : cases) {
    CString out;
    EXPECT_EQ(CStyleTrkPropPage::StepTranspose(k.text, k.delta, &out), k.changed) << k.text << " " << k.delta;
    EXPECT_EQ(out, CString(k.out)) << k.text << " " << k.delta;
  }
}

TEST_F(Tools, PlaybackSetupOffersEachPartTheTracksOfItsChannelAndLimitsTranspositions) {
  Open(SongCsv(8));
  Host();
  ASSERT_GT(Ed()->CreateStyleTracks(), 0);
  Settle();
  const long bass = Ed()->GetTrkNo(Ed()->GetPartTrk(10)), setup = Ed()->GetTrkNo(Ed()->GetPartTrk(0));
  CArrangeSheet sheet("Style Playback Setup", &m_recorder);
  CStyleTrkPropPage page;
  page.SetDocument(m_doc);
  sheet.AddPage(&page);
  auto texts = [&](UINT id) {
    std::vector<std::string> out;
    auto* list = static_cast<CComboBox*>(page.GetDlgItem(id));
    for (int i = 0; list && i < list->GetCount(); ++i) {
      CString text;
      list->GetLBText(i, text);
      out.emplace_back(static_cast<const char*>(text));
    }
    return out;
  };
  std::vector<std::string> bassList, setupList;
  CString bassShown;
  g_script = [&](CWnd&) {
    bassList = texts(CStyleTrkPropPage::IDC_TRACK_FIRST + 2);
    setupList = texts(CStyleTrkPropPage::IDC_TRACK_FIRST + 8);
    page.SetDlgItemText(CStyleTrkPropPage::IDC_TRANSPOSE_FIRST + 2, "50");
    page.SetDlgItemText(CStyleTrkPropPage::IDC_TRANSPOSE_FIRST + 3, "-7");
    page.CheckDlgButton(CStyleTrkPropPage::IDC_MUTE_FIRST + 2, BST_CHECKED);
    page.CheckDlgButton(CStyleTrkPropPage::IDC_SOLO_FIRST + 7, BST_CHECKED);
    page.CheckDlgButton(CStyleTrkPropPage::IDC_SETUP_ON, BST_UNCHECKED);
    page.CheckDlgButton(CStyleTrkPropPage::IDC_SETUP_OFF, BST_CHECKED);
    page.OnApply();
    page.GetDlgItemText(CStyleTrkPropPage::IDC_TRANSPOSE_FIRST + 2, bassShown);
    sheet.PressButton(IDCANCEL);
  };
  sheet.DoModal();
  Settle();
  // The bass part's list holds only the track on its channel; the melody on channel 1 is the setup's.
  EXPECT_EQ(bassList, (std::vector<std::string>{std::to_string(bass), "----"}));
  EXPECT_NE(std::find(setupList.begin(), setupList.end(), std::to_string(setup)), setupList.end());
  EXPECT_NE(std::find(setupList.begin(), setupList.end(), "1"), setupList.end());
  EXPECT_EQ(std::find(bassList.begin(), bassList.end(), "1"), bassList.end());
  EXPECT_EQ(Ed()->GetPartTranspose(10), 36);
  EXPECT_EQ(bassShown, CString("36"));
  EXPECT_EQ(Ed()->GetPartTranspose(11), -7);
  EXPECT_TRUE(Ed()->IsPartMute(10));
  EXPECT_FALSE(Ed()->IsPartMute(11));
  EXPECT_TRUE(Ed()->IsPartSolo(15));
  EXPECT_EQ(Ed()->GetSetupChannel(), 0u);
  EXPECT_EQ(Ed()->GetTrkNo(Ed()->GetPartTrk(10)), bass) << "the part keeps its track";
}

TEST_F(Tools, PlaybackSetupShowsAndSetsEachPartsTranspositionSwitch) {
  Open(SongCsv(8));
  Host();
  ASSERT_GT(Ed()->CreateStyleTracks(), 0);
  Settle();
  CArrangeSheet sheet("Style Playback Setup", &m_recorder);
  CStyleTrkPropPage page;
  page.SetDocument(m_doc);
  sheet.AddPage(&page);
  // Rows 1-4 are parts 8-11: the rhythm parts were made untransposed.
  const char* typed[] = {"0", "5", "OFF", "x"};
  std::vector<std::string> opened, applied;
  auto shown = [&](std::vector<std::string>* out) {
    for (UINT row = 0; row < 4; ++row) {
      CString text;
      page.GetDlgItemText(CStyleTrkPropPage::IDC_TRANSPOSE_FIRST + row, text);
      out->emplace_back(static_cast<const char*>(text));
    }
  };
  g_script = [&](CWnd&) {
    shown(&opened);
    for (UINT row = 0; row < 4; ++row) page.SetDlgItemText(CStyleTrkPropPage::IDC_TRANSPOSE_FIRST + row, typed[row]);
    page.OnApply();
    shown(&applied);
    sheet.PressButton(IDCANCEL);
  };
  sheet.DoModal();
  Settle();
  EXPECT_EQ(opened, (std::vector<std::string>{"Off", "Off", "0", "0"}));
  EXPECT_EQ(applied, (std::vector<std::string>{"0", "5", "Off", "0"}));
  const struct {
    int part, info, transpose;
  } want[] = {{8, 1, 0}, {9, 1, 5}, {10, 0, 0}, {11, 1, 0}};
  for (const auto& w : want) {
    SCOPED_TRACE(w.part);
    EXPECT_EQ(Ed()->GetPartInfo(w.part), w.info);
    EXPECT_EQ(Ed()->GetPartTranspose(w.part), w.transpose);
  }
}
}  // namespace
}  // namespace arrangetest

