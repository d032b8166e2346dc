// The event pane base and its mouse tools against the small host: the time axis and grid, the
// bands and the play line drawn in XOR (twice leaves the pane as it was), play-scroll, selection
// and deletion through the host, drag auto-scroll, and each tool driven by posted messages
// through a pane that records what the tools asked of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/tests/support/HostedDoc.h"
#include "framework/view/EditTools.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/MessageLoop.h"

using zep::fwtest::FakeHost;

namespace {

// Drives CEventRollWnd and its mouse tools with real windows and a fake host. For the tools,
// RecordingPane overrides the operations they call and writes a line to its log, so a test
// compares the order of calls with an expected list. A tool that tracks the mouse reads the
// message queue inside its press, so the tests queue the messages first and press afterwards. The
// tests of the time axis, the bands and the drawing set the pane's members directly and read back
// members or pixels. Selection and deletion run on a plain CEventRollWnd, because the recording
// overrides would not reach the host.
CWinApp theApp("ZepFrameworkEventPaneTest");

// A pane that logs the operations the tools call and answers HitTest with a prepared record.
class RecordingPane : public CEventRollWnd {
 public:
  using CEventRollWnd::CEventRollWnd;
  std::vector<std::string> log;
  std::vector<UINT> hitFlags;  // mouse flags each HitTest saw
  DWORD hit = 0;               // flags of the record HitTest makes; 0: no hit
  BOOL clickHandled = FALSE;
  int sources = 0;
  std::vector<BYTE> scrolls;
  std::vector<CPoint> painted;
  int joins = 0;

  // The record is new on each call and not kept here. Its event handle is a made-up number, shown
  // in the log as 64, so it must not be followed.
  CRollHit* HitTest(UINT flags, int, int) override {
    hitFlags.push_back(flags);
    if (!hit) return nullptr;
    auto* r = new CRollHit;
    r->flags = hit;
    r->id.event = reinterpret_cast<POSITION>(0x40);
    return r;
  }
  void DeselectAll() override { log.push_back("deselect"); }
  void ClickEmpty(int x, int y) override { log.push_back("empty " + std::to_string(x) + "," + std::to_string(y)); }
  BOOL ClickHit(CRollHit*) override {
    log.push_back("clickhit");
    return clickHandled;
  }
  void SelectEvent(const MPOBJECTID* id, UINT flags) override {
    log.push_back(std::string((flags & MK_CONTROL) ? "unselect " : "select ") +
                  std::to_string(reinterpret_cast<uintptr_t>(id->event)));
  }
  void DeleteSelection() override { log.push_back("delete"); }
  void OnRangeSelected() override { log.push_back("range"); }
  // Logs and still runs the base, so the pane's band state is really reset, where DeselectAll and
  // DeleteSelection only record.
  void ClearRange() override {
    log.push_back("clear");
    CEventRollWnd::ClearRange();
  }
  // With no source no OLE drag can start, and the tools go on to the selecting that a plain click
  // does.
  COleDataSource* CreateDragSource(CRollHit*) override {
    ++sources;
    log.push_back("source");
    return nullptr;
  }
  // Only records, so the origin stays where the test put it. The bits are 1 left, 2 right, 4 top
  // and 8 bottom.
  void OnAutoScroll(BYTE edges) override { scrolls.push_back(edges); }
  void ShowDragFeedback(COleDataObject*, int x, int y) override { log.push_back("feedback " + std::to_string(x)); }
  int Join() {
    ++joins;
    log.push_back("join");
    return 7;
  }
  void Cut(int x, int y) { log.push_back("cut " + std::to_string(x) + "," + std::to_string(y)); }
  void Paint(int x, int y) { painted.emplace_back(x, y); }
  void Phase(int phase) { log.push_back("phase " + std::to_string(phase)); }
};

class EventPane : public ::testing::Test, protected zep::fwtest::HostedDoc {
 protected:
  // The pane's client area is 200 by 100 pixels; the edges, the middle at x 100 and the clipped
  // height in the tests rest on it.
  void SetUp() override {
    ASSERT_TRUE(Open(new CPlugSysDoc));
    ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, 100, 100, 400, 200, nullptr, nullptr));
    pane = new RecordingPane(doc);
    ASSERT_TRUE(pane->CreatePane(&view, 0, 0, 200, 100, WS_CHILD | WS_VISIBLE));
  }
  void TearDown() override {
    pane->DestroyWindow();
    delete pane;
    view.DestroyWindow();
    Close();
  }
  // Finishes any pending painting first, so that a late repaint is not taken for a difference.
  // Every third row is sampled: 34 rows of 200 pixels.
  std::vector<COLORREF> Pixels() {
    pane->UpdateWindow();
    CClientDC dc(pane);
    std::vector<COLORREF> out;
    for (int y = 0; y < 100; y += 3)
      for (int x = 0; x < 200; ++x) out.push_back(dc.GetPixel(x, y));
    return out;
  }
  COLORREF PixelAt(int x, int y) {
    CClientDC dc(pane);
    return dc.GetPixel(x, y);
  }
  // Only queues the message. A tracking tool waits inside its press, so whatever ends the tracking
  // must be queued before the press.
  void Post(UINT message, WPARAM w = 0, int x = 0, int y = 0) { pane->PostMessage(message, w, MAKELPARAM(x, y)); }
  // Moves the real cursor, because tracking goes by it: the brush paints at 30,120 although the
  // posted move says 0,0.
  void CursorAt(int x, int y) {
    CPoint p(x, y);
    pane->ClientToScreen(&p);
    ::SetCursorPos(p.x, p.y);
  }

  CWnd view;
  RecordingPane* pane = nullptr;
};

TEST_F(EventPane, TimeAxisAndZoom) {
  pane->m_startTime = 100;
  EXPECT_EQ(pane->TimeToX(50), 0) << "before the start time";
  // 187 - 100 is 87, and 87 / 8 is 10; going back, 10 * 8 + 100 gives 180, not 187.
  EXPECT_EQ(pane->TimeToX(100 + 8 * 10 + 7), 10);
  EXPECT_EQ(pane->XToTime(pane->TimeToX(100 + 8 * 10 + 7)), 180) << "the remainder of the division is lost";
  pane->m_startTime = 0;
  pane->m_originX = 100;  // tick 800 at the left edge
  pane->m_playTime = 960;
  // The origin is kept in pixels, so it is rescaled: 800 ticks were 100 pixels at 8 ticks each and
  // are 200 at 4. The play line is 960 / 4 = 240, counted from the start time and not from the
  // left edge.
  pane->SetZoom(4);
  EXPECT_EQ(pane->m_originX, 200) << "the time at the left edge stays";
  EXPECT_EQ(pane->m_playLineX, 240);
}

TEST_F(EventPane, GridLengths) {
  // A grid value is 7 * tuplet + length. Each length step halves the whole note of 3840, so 2 is a
  // quarter of 960; 16 is 7 * 2 + 2, a quarter at two thirds, 640, and 30 is 7 * 4 + 2, at four
  // fifths, 768.
  const struct {
    WORD grid;
    int ticks;
  } rows[] = {{0, 3840}, {1, 1920}, {2, 960}, {3, 480}, {4, 240}, {5, 120}, {6, 60},
              {9, 1440},  // dotted quarter
              {16, 640},  // quarter triplet
              {14, 2560}, // whole-note triplet
              {23, 960},  // quarters in fours: four in the time of four
              {30, 768}}; // quarter quintuplet: five in the time of four
  for (const auto& row : rows) {
    pane->m_grid = row.grid;
    EXPECT_EQ(pane->GetGridTicks(0), row.ticks) << "grid " << row.grid;
  }
  host->failGetData = true;
  EXPECT_EQ(pane->GetGridTicks(0), 0) << "no meter, no grid";
}

TEST_F(EventPane, SnapsToTheNearerGridPointTheEarlierAtHalfway) {
  // With grid 2 the points lie 960 apart: 5280 is halfway between 4800 and 5760 and goes to 4800,
  // while 5281 goes to 5760. In 0x8003 bit 15 switches snapping off, whatever the length below it
  // says.
  const struct {
    WORD grid;
    int in, out;
  } rows[] = {{2, 960 * 5 + 480, 960 * 5},      // halfway goes back
              {2, 960 * 5 + 481, 960 * 6},      // past halfway goes forward
              {2, 3840 * 2 + 10, 3840 * 2},     // from the measure's start
              {0x8003, 1234, 1234},             // grid off
              {3, 0, 0}};
  for (const auto& row : rows) {
    pane->m_grid = row.grid;
    EXPECT_EQ(pane->SnapToGrid(row.in), row.out) << row.grid << " " << row.in;
  }
  pane->m_grid = 2;
  host->failTime = true;
  EXPECT_EQ(pane->SnapToGrid(1234), 1234) << "unconvertible times stay";
}

TEST_F(EventPane, SelectToolFallsBackToTheFirst) {
  EXPECT_EQ(pane->SelectTool(0), nullptr) << "no tools";
  auto* pen = new CPenTool(pane, 300);
  auto* arrow = new CArrowTool(pane, IDC_ARROW);
  pane->m_tools = {pen, arrow};
  EXPECT_EQ(pane->SelectTool(1), arrow);
  EXPECT_TRUE(pane->IsCurrentTool(1));
  EXPECT_FALSE(pane->IsCurrentTool(0));
  EXPECT_FALSE(pane->IsCurrentTool(5));
  // Both -1 and 2 lie just outside the two tools and give the first one; null is the answer for an
  // empty list.
  EXPECT_EQ(pane->SelectTool(-1), pen);
  EXPECT_EQ(pane->SelectTool(2), pen);
  EXPECT_TRUE(pen->IsKindOf(RUNTIME_CLASS(CTool)));
}

TEST_F(EventPane, TimeBandIsReportedOnlyWithAWidth) {
  pane->m_grid = 0x8000;  // off: one pixel per 8 ticks exactly
  // The last argument is the phase: 0 sets the anchor, 1 moves the free end, 2 finishes the band.
  // The bottom of 0xFFFF means full height until GetRangeRect clips it.
  pane->TrackTimeRange(10, 0, 0);
  EXPECT_EQ(pane->m_range, CRect(10, 0, 10, 0xFFFF));
  pane->TrackTimeRange(4, 0, 1);
  EXPECT_EQ(pane->m_range, CRect(4, 0, 10, 0xFFFF)) << "spans both ways from the anchor";
  pane->TrackTimeRange(40, 0, 1);
  EXPECT_EQ(pane->m_range, CRect(10, 0, 40, 0xFFFF));
  EXPECT_EQ(pane->GetRangeRect(), CRect(10, 0, 40, 100)) << "clipped to the client area";
  pane->TrackTimeRange(40, 0, 2);
  EXPECT_EQ(pane->log, (std::vector<std::string>{"range"}));

  pane->log.clear();
  pane->TrackTimeRange(20, 0, 0);
  pane->TrackTimeRange(20, 0, 2);
  EXPECT_TRUE(pane->log.empty()) << "an empty band is cleared, not reported";
  EXPECT_EQ(pane->m_range, CRect(-1, -1, -1, -1));
  EXPECT_EQ(pane->m_anchor, CPoint(-1, -1));
}

TEST_F(EventPane, RubberBandSnapsAndClampsAtZero) {
  pane->m_grid = 3;  // eighths: 480 ticks, 60 pixels
  pane->m_originY = 5;
  // 62 pixels are 496 ticks, which snap to 480 and so to x 60. The y does not snap and only gains
  // m_originY: 20 + 5 = 25.
  pane->TrackRubberBand(62, 20);
  EXPECT_EQ(pane->m_range, CRect(60, 25, 60, 25));
  // The y is clamped to 0 before the origin is added, so -4 gives 5 and not 1.
  pane->TrackRubberBand(-30, -4);
  EXPECT_EQ(pane->m_range, CRect(0, 5, 60, 25));
  pane->TrackRubberBand(100, 50);
  EXPECT_EQ(pane->m_range, CRect(60, 25, 120, 55));
}

TEST_F(EventPane, XorOverlaysDrawnTwiceLeaveThePaneUnchanged) {
  const std::vector<COLORREF> before = Pixels();
  pane->m_grid = 0x8000;
  pane->m_range.SetRect(20, 10, 60, 40);
  CRect client(0, 0, 200, 100);
  {
    CClientDC dc(pane);
    pane->DrawRange(&dc, client);
  }
  EXPECT_EQ(PixelAt(30, 20), static_cast<COLORREF>(0xD5FF00)) << "the band's colour over the background";
  {
    CClientDC dc(pane);
    pane->DrawRange(&dc, client);
  }
  EXPECT_EQ(Pixels(), before);

  pane->m_playLineX = 50;
  pane->XorPlayLine(50, client, FALSE);
  EXPECT_EQ(PixelAt(50, 30), static_cast<COLORREF>(0x4BB4FF));
  // The line is more than one pixel wide, and its second column has a colour of its own.
  EXPECT_EQ(PixelAt(51, 30), static_cast<COLORREF>(0x918585));
  pane->XorPlayLine(50, client, FALSE);
  EXPECT_EQ(Pixels(), before);
}

TEST_F(EventPane, PlayScroll) {
  pane->m_grid = 0x8000;
  pane->m_playScroll = TRUE;
  host->transport = 1;
  // At 130 pixels the origin becomes 130 - 100 = 30, which keeps the line in the middle. The last
  // step jumps back behind a view starting at 700, and the origin goes to the position itself,
  // 100, so the line lands on the left edge; centring it would give 0.
  struct Step {
    int ticks;
    int origin;  // after the step
  };
  // 200 pixels wide, 8 ticks a pixel: the line moves alone up to x 100, then stays in the middle.
  const Step steps[] = {{8 * 40, 0}, {8 * 99, 0}, {8 * 130, 30}, {8 * 160, 60}, {8 * 800, 700}, {8 * 100, 100}};
  for (const Step& s : steps) {
    pane->SetPlayPosition(s.ticks);
    EXPECT_EQ(pane->m_originX, s.origin) << s.ticks;
  }
  pane->m_playScroll = FALSE;
  pane->SetPlayPosition(8 * 150);
  EXPECT_EQ(pane->m_originX, 100) << "inside the view without play-scroll nothing scrolls";
  pane->SetPlayPosition(8 * 500);
  EXPECT_EQ(pane->m_originX, 500) << "a position beyond the view brings it in";
}

TEST_F(EventPane, SelectionAndDeletionGoThroughTheHost) {
  auto& track = host->AddTrack("t");
  auto& plain = host->AddBlock(track, 0, 3840);
  auto& link = host->AddBlock(track, 3840, 7680);
  link.type = 4;
  for (int i = 0; i < 3; ++i) host->AddEvent(plain, i * 100).selected = true;
  host->AddEvent(plain, 900);
  host->AddEvent(link, 0).selected = true;
  // A plain pane, since RecordingPane would log these calls in place of doing them. It has no
  // window, so selecting and deleting must work without one.
  CEventRollWnd base(doc);

  MPOBJECTID id{FakeHost::Handle(&track), FakeHost::Handle(&plain), FakeHost::Handle(&plain.events[3])};
  base.SelectEvent(&id, 0);
  EXPECT_TRUE(plain.events[3].selected);
  EXPECT_FALSE(plain.events[0].selected) << "a click selects the event alone";
  EXPECT_FALSE(link.events[0].selected);
  base.SelectEvent(&id, MK_CONTROL);
  EXPECT_FALSE(plain.events[3].selected);
  EXPECT_EQ(host->openBrackets, 0);

  for (auto* e : {&plain.events[0], &plain.events[1], &link.events[0]}) e->selected = true;
  base.DeleteSelection();
  EXPECT_FALSE(plain.events[0].alive);
  EXPECT_FALSE(plain.events[1].alive);
  EXPECT_TRUE(plain.events[2].alive);
  EXPECT_TRUE(link.events[0].alive) << "link blocks are left alone";
  EXPECT_EQ(host->openBrackets, 0);

  // Two events are selected but one delete is tried, which shows that the loop stops at the
  // refusal. Both stay selected, which gives DeselectAll below something to do.
  plain.events[2].selected = true;
  plain.events[3].selected = true;
  host->failDelete = true;
  host->deletes = 0;
  base.DeleteSelection();
  EXPECT_EQ(host->deletes, 1) << "the first refusal ends the block";
  EXPECT_EQ(host->openBrackets, 0) << "the edit is closed";

  base.DeselectAll();
  EXPECT_FALSE(plain.events[2].selected);
  EXPECT_FALSE(plain.events[3].selected);

  CEventRollWnd orphan(nullptr);
  orphan.DeselectAll();
  orphan.SelectEvent(&id, 0);
  orphan.DeleteSelection();
}

TEST_F(EventPane, DragNearAnEdgeScrollsOnlyWhereThePaneScrolls) {
  COleDataObject data;
  pane->m_scrollBars = 0;
  pane->DragAutoScroll(&data, 5, 50);
  EXPECT_TRUE(pane->scrolls.empty());
  EXPECT_EQ(pane->log, (std::vector<std::string>{"feedback 5"}));
  pane->m_scrollBars = WS_HSCROLL | WS_VSCROLL;
  pane->m_feedback.AddTail(CRect(10, 10, 30, 30));
  // The edges add up: 5,95 is near the left and the bottom, 1 + 8 = 9.
  const struct {
    int x, y;
    BYTE edges;
  } rows[] = {{5, 50, 1}, {195, 50, 2}, {100, 5, 4}, {100, 95, 8}, {5, 95, 9}};
  for (const auto& row : rows) {
    pane->scrolls.clear();
    pane->DragAutoScroll(&data, row.x, row.y);
    EXPECT_EQ(pane->scrolls, std::vector<BYTE>{row.edges}) << row.x << "," << row.y;
    EXPECT_TRUE(pane->m_feedback.IsEmpty()) << "outlines go before the scroll";
  }
}

TEST_F(EventPane, DropTargetForwardsToThePane) {
  COleDataObject data;
  pane->m_feedback.AddTail(CRect(1, 1, 5, 5));
  EXPECT_EQ(pane->m_dropTarget.OnDragEnter(pane, &data, 0, CPoint(3, 3)), DROPEFFECT_NONE);
  EXPECT_FALSE(pane->m_dropTarget.OnDrop(pane, &data, DROPEFFECT_COPY, CPoint(3, 3)));
  EXPECT_TRUE(pane->m_feedback.IsEmpty()) << "a drop the base refuses ends the drag's outlines";
}

// ---- tools, fed by posted messages

TEST_F(EventPane, PenOnEmptySpaceDeselectsBeforeTheClick) {
  CPenTool pen(pane, 300);
  pen.OnLButtonDown(0, 30, 40);
  EXPECT_EQ(pane->log, (std::vector<std::string>{"clear", "deselect", "empty 30,40"}));
  EXPECT_EQ(pane->hitFlags, std::vector<UINT>{kHitPress});
}

TEST_F(EventPane, PenOnAHit) {
  // A draggable hit goes to the drag source and, as there is none, on to the selecting. Otherwise
  // ClickHit is asked first, and the event is selected only if that returns FALSE and the record
  // is selectable.
  const struct {
    DWORD hit;
    BOOL handled;
    std::vector<std::string> log;
  } rows[] = {
      {CRollHit::kDraggable | CRollHit::kSelectable, FALSE, {"clear", "source", "select 64"}},
      {0x1 | CRollHit::kSelectable, FALSE, {"clear", "clickhit", "select 64"}},
      {0x1 | CRollHit::kSelectable, TRUE, {"clear", "clickhit"}},
      {0x1, FALSE, {"clear", "clickhit"}},
  };
  for (const auto& row : rows) {
    pane->log.clear();
    pane->hit = row.hit;
    pane->clickHandled = row.handled;
    CPenTool pen(pane, 300);
    pen.OnLButtonDown(0, 30, 40);
    EXPECT_EQ(pane->log, row.log) << std::hex << row.hit;
  }
}

TEST_F(EventPane, ArrowClickWithoutMovingSelects) {
  pane->hit = 0x1 | CRollHit::kSelectable;
  const struct {
    UINT flags;
    std::vector<std::string> posted;
    std::vector<std::string> log;
  } rows[] = {{0, {"up"}, {"clear", "select 64"}},
              {MK_CONTROL, {"up"}, {"clear", "unselect 64"}},
              {0, {"move", "up"}, {"clear", "select 64"}},  // one move is no drag
              {0, {"move", "esc"}, {"clear", "select 64"}},
              // the second move asks for a drag; without a source the click selects
              {0, {"move", "move"}, {"clear", "source", "select 64"}}};
  for (const auto& row : rows) {
    pane->log.clear();
    for (const std::string& p : row.posted) {
      if (p == "up") Post(WM_LBUTTONUP);
      else if (p == "esc") Post(WM_KEYDOWN, VK_ESCAPE);
      else Post(WM_MOUSEMOVE, 0, 10, 10);
    }
    CArrowTool arrow(pane, IDC_ARROW);
    arrow.OnLButtonDown(row.flags, 30, 40);
    EXPECT_EQ(pane->log, row.log);
    EXPECT_NE(CWnd::GetCapture(), pane);
    MSG left{};
    // Clears what the tool left unread, so it cannot disturb the tracking of the next row.
    while (::PeekMessage(&left, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
}

TEST_F(EventPane, TrackDragDirectionAndQuit) {
  CArrowTool arrow(pane, IDC_ARROW);
  // The first move sets the starting point, 10,10, and the second decides: 20 across and 2 down is
  // direction 1, 2 across and 20 down is 2, and a tie of 10 and 10 is 1.
  const struct {
    CPoint second;
    int direction;
  } rows[] = {{CPoint(30, 12), 1}, {CPoint(12, 30), 2}, {CPoint(20, 20), 1}};
  for (const auto& row : rows) {
    Post(WM_MOUSEMOVE, 0, 10, 10);
    Post(WM_KEYDOWN, 'A');  // other keys are swallowed
    Post(WM_MOUSEMOVE, 0, row.second.x, row.second.y);
    int direction = 0;
    EXPECT_TRUE(arrow.TrackDrag(&direction));
    EXPECT_EQ(direction, row.direction);
  }
  ::PostQuitMessage(4);
  int direction = 0;
  EXPECT_FALSE(arrow.TrackDrag(&direction));
  MSG msg{};
  // Takes the quit out of the queue as well, where it would otherwise end the tracking in a later
  // test.
  ASSERT_TRUE(::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << "the quit is posted again";
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 4u);
  EXPECT_NE(CWnd::GetCapture(), pane);
}

TEST_F(EventPane, BandToolsOnEmptySpace) {
  CArrowTool arrow(pane, IDC_ARROW);
  CEraserTool eraser(pane, 301);
  // The cast turns a member of RecordingPane into one of its base, which is valid only because the
  // tool is given a RecordingPane to call it on.
  CScissorsTool scissors(pane, 302, static_cast<CScissorsTool::CutOp>(&RecordingPane::Cut));
  CGlueTool glue(pane, 303, static_cast<CGlueTool::JoinOp>(&RecordingPane::Join));
  // The hit test finds nothing, so each tool starts a band. Only the arrow leaves the selection
  // alone at the press, and the glue joins even after a cancelled band.
  const struct {
    CTool* tool;
    const char* posted;
    std::vector<std::string> log;
  } rows[] = {
      {&arrow, "up", {"clear", "range", "clear"}},
      {&arrow, "right", {"clear", "clear"}},  // a cancelled band reports nothing
      {&eraser, "up", {"clear", "deselect", "range", "clear"}},
      {&scissors, "up", {"clear", "deselect", "range", "clear"}},
      {&glue, "up", {"clear", "deselect", "range", "clear", "join"}},  // joins what the band took
      {&glue, "right", {"clear", "deselect", "clear", "join"}},
  };
  CursorAt(50, 50);
  for (const auto& row : rows) {
    pane->log.clear();
    Post(std::string(row.posted) == "up" ? WM_LBUTTONUP : WM_RBUTTONDOWN);
    row.tool->OnLButtonDown(0, 50, 50);
    EXPECT_EQ(pane->log, row.log) << row.tool->GetRuntimeClass()->m_lpszClassName << " " << row.posted;
  }
}

TEST_F(EventPane, ToolsOnAHit) {
  pane->hit = 0x1;
  CEraserTool eraser(pane, 301);
  eraser.OnLButtonDown(0, 10, 10);
  EXPECT_EQ(pane->log, (std::vector<std::string>{"clear", "delete"})) << "the whole selection goes";

  pane->log.clear();
  CScissorsTool scissors(pane, 302, static_cast<CScissorsTool::CutOp>(&RecordingPane::Cut));
  scissors.OnLButtonDown(0, 12, 14);
  EXPECT_EQ(pane->log, (std::vector<std::string>{"clear", "cut 12,14"}));
  // Without an operation the press has nothing to call and must simply return.
  CScissorsTool blunt(pane, 302, nullptr);
  blunt.OnLButtonDown(0, 12, 14);

  pane->hitFlags.clear();
  pane->log.clear();
  CGlueTool glue(pane, 303, static_cast<CGlueTool::JoinOp>(&RecordingPane::Join));
  // Press hands back what the join returned, 7 here, or 0 when there is no join.
  EXPECT_EQ(glue.Press(0, 5, 5), 7);
  EXPECT_EQ(pane->log, (std::vector<std::string>{"clear", "join"})) << "the hit note joins the selection, nothing cleared";
  EXPECT_EQ(pane->joins, 1);
  EXPECT_EQ(pane->hitFlags, std::vector<UINT>{kHitPress | MK_CONTROL}) << "the glue adds to the selection";
  CGlueTool dry(pane, 303, nullptr);
  EXPECT_EQ(dry.Press(0, 5, 5), 0);
}

TEST_F(EventPane, BrushPaintsWithoutHitTestingAndScrollsOnlySideways) {
  CBrushTool brush(pane, 304, static_cast<CBrushTool::PhaseOp>(&RecordingPane::Phase),
                   static_cast<CBrushTool::PaintOp>(&RecordingPane::Paint));
  // With an origin of 50, the client x of 30 and its scrolled offset of 80 differ, so a mix-up
  // would show in the painted points.
  pane->m_originX = 50;
  pane->m_originY = 50;
  CursorAt(30, 120);  // below the pane: a band would scroll down, the brush must not
  Post(WM_MOUSEMOVE);
  Post(WM_MOUSEMOVE);
  Post(WM_TIMER, 20);
  Post(WM_LBUTTONUP);
  brush.OnLButtonDown(0, 30, 40);
  EXPECT_TRUE(pane->hitFlags.empty());
  EXPECT_TRUE(pane->scrolls.empty());
  ASSERT_FALSE(pane->painted.empty());
  EXPECT_EQ(pane->painted.front(), CPoint(30, 120)) << "client points, not offsets";
  EXPECT_EQ(pane->log, (std::vector<std::string>{"clear", "phase 1", "clear", "phase 2"}))
      << "the stroke ends any band first and last, and selects nothing by a band of its own";

  pane->log.clear();
  // Ten pixels left of the pane, so the same messages now scroll once, to the left.
  CursorAt(-10, 40);
  Post(WM_MOUSEMOVE);
  Post(WM_MOUSEMOVE);
  Post(WM_TIMER, 20);
  Post(WM_LBUTTONUP);
  brush.OnLButtonDown(0, 30, 40);
  EXPECT_EQ(pane->scrolls, std::vector<BYTE>{1});
}

TEST_F(EventPane, MessagesReachTheCurrentTool) {
  auto* pen = new CPenTool(pane, 300);
  pane->m_tools = {pen};
  pane->SelectTool(0);
  // SendMessage runs the pane's handler at once, and the pen's press on empty space tracks
  // nothing, so no message has to be queued first.
  pane->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(11, 12));
  EXPECT_EQ(pane->log, (std::vector<std::string>{"clear", "deselect", "empty 11,12"}));
  pane->hitFlags.clear();
  EXPECT_TRUE(pane->SendMessage(WM_SETCURSOR, 0, 0));
  EXPECT_EQ(pane->hitFlags.size(), 1u) << "the pen's cursor follows what lies under it";
}

}  // namespace
