// The splitter's overridable parts: who makes the shared bars, the inside rectangle, the split
// bar painting and the tracker of a dragged split bar.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Frame.h"

namespace {

CWinApp theApp("ZepSplitterTest");

// Each override notes its arguments and then calls the base class, so the splitter behaves as
// usual while the tests watch it.
struct Recording : CSplitterWnd {
  BOOL CreateScrollBarCtrl(DWORD style, UINT id) override {
    made.emplace_back(style, id);
    return CSplitterWnd::CreateScrollBarCtrl(style, id);
  }
  void DrawAllSplitBars(CDC* dc, int cx, int cy) override {
    painted = {cx, cy};
    CSplitterWnd::DrawAllSplitBars(dc, cx, cy);
  }
  void OnInvertTracker(const CRect& rect) override {
    trackers.push_back(rect);
    CSplitterWnd::OnInvertTracker(rect);
  }
  std::vector<std::pair<DWORD, UINT>> made;
  // A size of -1 means that no painting has happened yet; later paints overwrite the earlier
  // value.
  std::pair<int, int> painted{-1, -1};
  std::vector<CRect> trackers;
};

class SplitterParts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "split", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  }
  CWnd parent;
};

TEST_F(SplitterParts, BarsComeFromTheOverridableMaker) {
  Recording splitter;
  ASSERT_TRUE(splitter.CreateStatic(&parent, 1, 2, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL));
  // One row and two columns need a horizontal bar for each column and one vertical bar for the
  // row, made in this order.
  const std::vector<std::pair<DWORD, UINT>> want = {
      {SBS_HORZ, AFX_IDW_HSCROLL_FIRST}, {SBS_HORZ, AFX_IDW_HSCROLL_FIRST + 1}, {SBS_VERT, AFX_IDW_VSCROLL_FIRST}};
  EXPECT_EQ(splitter.made, want);
  splitter.MoveWindow(0, 0, 300, 200);
  CRect inside;
  splitter.GetInsideRect(inside);
  // The shared bars take their thickness off the right and bottom edges: if both metrics were 17,
  // the inside would be 283 by 183.
  EXPECT_EQ(inside, CRect(0, 0, 300 - ::GetSystemMetrics(SM_CYVSCROLL), 200 - ::GetSystemMetrics(SM_CXHSCROLL)));
  CWnd pane;
  // The id encodes row 0 and column 1, which is how the splitter finds the second horizontal bar
  // for this pane.
  ASSERT_TRUE(pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &splitter, splitter.IdFromRowCol(0, 1)));
  EXPECT_EQ(splitter.GetScrollBarCtrl(&pane, SB_HORZ), splitter.GetDlgItem(AFX_IDW_HSCROLL_FIRST + 1));
  EXPECT_EQ(splitter.GetScrollBarCtrl(&pane, SB_VERT), splitter.GetDlgItem(AFX_IDW_VSCROLL_FIRST));
  splitter.Invalidate();
  // Forces the paint to happen now, so that the recorded size is there to compare.
  splitter.UpdateWindow();
  EXPECT_EQ(splitter.painted, std::make_pair(inside.Width(), inside.Height()));
}

TEST_F(SplitterParts, DraggedSplitBarInvertsEachTrackerTwice) {
  Recording splitter;
  ASSERT_TRUE(splitter.CreateStatic(&parent, 1, 2, WS_CHILD | WS_VISIBLE));
  splitter.MoveWindow(0, 0, 300, 200);
  int width = 0, minimum = 0;
  splitter.GetColumnInfo(0, width, minimum);
  // One pixel past the first column's width lies on the split bar, so the press starts a drag.
  splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(width + 1, 20));
  ASSERT_EQ(splitter.trackers.size(), 1u);
  EXPECT_EQ(splitter.trackers[0], CRect(width, 0, width + splitter.m_cxSplitter, 200));
  splitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(width + 31, 20));
  splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(width + 31, 20));
  // The press draws one tracker, the move takes it off and draws another, and the release takes
  // that off: 1 + 2 + 1 = 4 calls.
  ASSERT_EQ(splitter.trackers.size(), 4u);
  EXPECT_EQ(splitter.trackers[1], splitter.trackers[0]) << "the old place taken off";
  EXPECT_EQ(splitter.trackers[2], splitter.trackers[3]) << "the new one drawn, then taken off";
  // The pointer went from width + 1 to width + 31, so the tracker moved by the same 30 pixels from
  // its start at width.
  EXPECT_EQ(splitter.trackers[2].left, width + 30);
}

}  // namespace
