// The pane tracker's capture loop, driven by posted messages: a release ends it, a right button
// or a quit cancels it, the cursor beyond an edge scrolls only where the pane can scroll.
#include <gtest/gtest.h>

#include <vector>

#include "framework/view/PaneTracker.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/MessageLoop.h"

namespace {

// Each test queues a whole gesture on the pane first and then calls Track, so the loop finds its
// input waiting and returns without a user. Track reports back through the two free callbacks,
// which append to file-level vectors that the tests compare afterwards. The posted moves carry 0,0
// while the results follow the cursor, so CursorAt has to run before Track. The fixture empties
// both vectors before each test because they outlive it.
CWinApp theApp("ZepFrameworkPaneTrackerTest");

std::vector<CPoint> g_moves;
std::vector<int> g_scrolls;

int Move(CRollWnd*, int x, int y) {
  g_moves.emplace_back(x, y);
  return 0;
}
// Edges without kLeft move the origin right by 10, vertical ones included, so the amount is
// meaningful for left and right scrolls alone.
int Scroll(CRollWnd* pane, BYTE edges) {
  g_scrolls.push_back(edges);
  pane->ScrollBy((edges & CPaneTracker::kLeft) ? -10 : 10, 0);
  return edges;
}

class Tracker : public ::testing::Test {
 protected:
  void SetUp() override {
    g_moves.clear();
    g_scrolls.clear();
    ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(pane.CreatePane(&view, 0, 0, 300, 200, WS_CHILD | WS_VISIBLE));
  }
  void CursorAt(int x, int y) {
    CPoint p(x, y);
    pane.ClientToScreen(&p);
    ::SetCursorPos(p.x, p.y);
  }
  void Post(UINT message, int x = 0, int y = 0) { pane.PostMessage(message, 0, MAKELPARAM(x, y)); }
  CWnd view;
  CRollWnd pane;
};

TEST_F(Tracker, EdgeFlagsOfTheCursor) {
  CPaneTracker tracker(&pane, CRect(10, 10, 290, 190), 0xF, Scroll, Move);
  // The flags are bits: 1 left, 2 right, 4 above, 8 below. A corner sets two of them, so (5,5)
  // gives 1 + 4 = 5 and (295,195) gives 2 + 8 = 10.
  const struct {
    int x, y;
    BYTE flags;
  } rows[] = {{50, 50, 0}, {5, 50, 1}, {295, 50, 2}, {50, 5, 4}, {50, 195, 8}, {5, 5, 5}, {295, 195, 10}};
  for (const auto& row : rows) {
    CursorAt(row.x, row.y);
    EXPECT_EQ(tracker.GetEdgeFlags(), row.flags) << row.x << "," << row.y;
  }
}

TEST_F(Tracker, ReleaseEndsAndReportsMovesAfterTheFirst) {
  CPaneTracker tracker(&pane, CRect(0, 0, 300, 200), 0xF, Scroll, Move);
  CursorAt(40, 30);
  Post(WM_MOUSEMOVE);  // the first move only starts the drag
  Post(WM_MOUSEMOVE);
  // A key press inside the drag must neither end the loop nor count as a move.
  Post(WM_KEYDOWN);
  Post(WM_LBUTTONUP);
  POINT end{};
  EXPECT_TRUE(tracker.Track(25, 30, &end));
  EXPECT_EQ(CPoint(end), CPoint(40, 30));
  // The cursor is at x 40 and the drag started at 25, so the callback gets 40 - 25 = 15. The y
  // stays the plain 30, and the end point above is not offset at all.
  EXPECT_EQ(g_moves, (std::vector<CPoint>{CPoint(15, 30)})) << "x as an offset from the start";
  EXPECT_EQ(tracker.m_timer, 0u);
  EXPECT_NE(CWnd::GetCapture(), &pane);
}

TEST_F(Tracker, CancelsByRightButtonAndQuit) {
  {
    CPaneTracker tracker(&pane, CRect(0, 0, 300, 200), 0xF, Scroll, Move);
    Post(WM_RBUTTONDOWN);
    EXPECT_FALSE(tracker.Track(0, 0, nullptr));
    EXPECT_EQ(tracker.m_timer, 0u);
    EXPECT_NE(CWnd::GetCapture(), &pane);
  }
  {
    CPaneTracker tracker(&pane, CRect(0, 0, 300, 200), 0xF, Scroll, Move);
    ::PostQuitMessage(3);
    EXPECT_FALSE(tracker.Track(0, 0, nullptr));
    MSG msg{};
    // PM_REMOVE also takes the quit out of the queue, so that it cannot end the loop of a later
    // test.
    ASSERT_TRUE(::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << "the quit is posted again";
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_NE(CWnd::GetCapture(), &pane);
  }
}

TEST_F(Tracker, BeyondAnEdgeScrollsOnlyWhereThePaneCan) {
  {
    // Origin x 0: left of the area the move is reported and no scroll is asked for.
    CPaneTracker tracker(&pane, CRect(20, 0, 300, 200), CPaneTracker::kLeft | CPaneTracker::kRight, Scroll, Move);
    CursorAt(5, 50);
    Post(WM_MOUSEMOVE);
    Post(WM_MOUSEMOVE);
    Post(WM_TIMER);
    Post(WM_LBUTTONUP);
    EXPECT_TRUE(tracker.Track(20, 50, nullptr));
    EXPECT_EQ(g_moves.size(), 1u);
    EXPECT_TRUE(g_scrolls.empty());
  }
  // The first block left one move behind; the scroll list was just shown to be empty and needs no
  // reset.
  g_moves.clear();
  {
    pane.SetScrollOrigin(100, 0);
    CPaneTracker tracker(&pane, CRect(20, 0, 300, 200), CPaneTracker::kLeft | CPaneTracker::kRight, Scroll, Move);
    CursorAt(5, 50);
    Post(WM_MOUSEMOVE);
    Post(WM_MOUSEMOVE);
    Post(WM_TIMER);
    Post(WM_TIMER);
    Post(WM_LBUTTONUP);
    EXPECT_TRUE(tracker.Track(20, 50, nullptr));
    EXPECT_TRUE(g_moves.empty()) << "beyond a scrollable edge the pane scrolls instead";
    EXPECT_EQ(g_scrolls, (std::vector<int>{1, 1}));
    // Two timer ticks scroll 10 pixels left each: 100 - 20 = 80.
    EXPECT_EQ(pane.GetScrollOrigin().x, 80);
  }
}

TEST_F(Tracker, ToolTrackerReportsEveryPositionAndAfterEachScroll) {
  pane.SetScrollOrigin(100, 0);
  CToolTracker tracker(&pane, CRect(20, 0, 300, 200), 0xF, Scroll, Move);
  CursorAt(5, 50);
  Post(WM_MOUSEMOVE);
  Post(WM_MOUSEMOVE);
  Post(WM_TIMER);
  Post(WM_LBUTTONUP);
  EXPECT_TRUE(tracker.Track(20, 50, nullptr));
  // The x is the cursor's own 5 and not the offset 5 - 20 = -15 that CPaneTracker would report.
  EXPECT_EQ(g_moves, (std::vector<CPoint>{CPoint(5, 50), CPoint(5, 50)}));
  EXPECT_EQ(g_scrolls, (std::vector<int>{1}));
}

}  // namespace
