// The editors' splitter: its own bars placed beside the panes, one bar's scroll message handed to
// every pane of the column from the same position, and the zoom buttons at the bars' ends.
#include <gtest/gtest.h>

#include <vector>

#include "framework/view/SplitWnd.h"
#include "platform/afx/ui/App.h"

namespace {

CWinApp theApp("ZepFrameworkSplitterTest");

// A pane that notes the bar position each scroll message finds and then moves the bar on.
class StepPane : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_HSCROLL || message == WM_VSCROLL) {
      auto* bar = dynamic_cast<CScrlBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));
      if (bar) {
        seen.push_back(bar->GetPos());
        bar->SetPos(bar->GetPos() + 3, TRUE);
      }
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<int> seen;
};

class Splitter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "editor", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  }
  void MakePanes(CSplitterWnd& splitter) {
    for (int r = 0; r < splitter.GetRowCount(); ++r)
      for (int c = 0; c < splitter.GetColumnCount(); ++c)
        ASSERT_TRUE(panes[r][c].Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &splitter,
                                       splitter.IdFromRowCol(r, c)));
  }
  static CRect RectIn(CWnd& child, CWnd& parent) {
    CRect r;
    child.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
  }
  CWnd frame;
  StepPane panes[2][2];
};

TEST_F(Splitter, ColumnBarScrollsEveryPaneFromOnePosition) {
  CSplitWnd splitter;
  ASSERT_TRUE(splitter.CreateStatic(&frame, 2, 1, WS_CHILD | WS_VISIBLE | WS_HSCROLL));
  MakePanes(splitter);
  splitter.MoveWindow(0, 0, 400, 300);
  auto* bar = dynamic_cast<CHorzScrlBar*>(splitter.GetDlgItem(AFX_IDW_HSCROLL_FIRST));
  ASSERT_NE(bar, nullptr) << "the splitter's own bar, not a system one";
  EXPECT_TRUE(bar->IsWindowVisible());
  EXPECT_EQ(splitter.GetDlgItem(AFX_IDW_SIZE_BOX), nullptr) << "no size box with one kind of bar";
  auto* vbar = dynamic_cast<CVertScrlBar*>(splitter.GetDlgItem(AFX_IDW_VSCROLL_FIRST));
  ASSERT_NE(vbar, nullptr);
  EXPECT_FALSE(vbar->IsWindowVisible()) << "made but hidden without WS_VSCROLL";

  bar->SetRange(0, 100);
  bar->SetPos(10, TRUE);
  splitter.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), reinterpret_cast<LPARAM>(bar->GetSafeHwnd()));
  EXPECT_EQ(panes[0][0].seen, (std::vector<int>{10}));
  EXPECT_EQ(panes[1][0].seen, (std::vector<int>{10})) << "the second pane starts where the first did";
  EXPECT_EQ(bar->GetPos(), 13) << "the last pane's move stays";
  EXPECT_TRUE(splitter.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0)) << "the wheel is consumed";

  // The bar lies below the panes along the column, the bar's height high.
  const CRect barRect = RectIn(*bar, splitter);
  EXPECT_EQ(barRect.bottom, 300);
  EXPECT_EQ(barRect.Height(), ::GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_EQ(barRect.left, 0);
  EXPECT_EQ(barRect.Width(), 400);
  EXPECT_LE(RectIn(panes[1][0], splitter).bottom, barRect.top);
}

TEST_F(Splitter, BothBarsGetASizeBoxInTheCorner) {
  CSplitWnd splitter;
  ASSERT_TRUE(splitter.CreateStatic(&frame, 1, 2, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL));
  MakePanes(splitter);
  splitter.MoveWindow(0, 0, 400, 300);
  CWnd* box = splitter.GetDlgItem(AFX_IDW_SIZE_BOX);
  ASSERT_NE(box, nullptr);
  const int w = ::GetSystemMetrics(SM_CXVSCROLL), h = ::GetSystemMetrics(SM_CYHSCROLL);
  EXPECT_EQ(RectIn(*box, splitter), CRect(400 - w, 300 - h, 400, 300));
  CRect inside;
  splitter.GetInsideRect(inside);
  EXPECT_EQ(inside, CRect(0, 0, 400 - w, 300 - h));
  // Two columns: two horizontal bars side by side, the splitter gap between them.
  CWnd* left = splitter.GetDlgItem(AFX_IDW_HSCROLL_FIRST);
  CWnd* right = splitter.GetDlgItem(AFX_IDW_HSCROLL_FIRST + 1);
  ASSERT_TRUE(left && right);
  int width0 = 0, minimum = 0;
  splitter.GetColumnInfo(0, width0, minimum);
  EXPECT_EQ(RectIn(*left, splitter).Width(), width0);
  EXPECT_EQ(RectIn(*right, splitter).left, width0 + splitter.m_cxSplitter);
}

int g_zoomCalls = 0;
CWnd* g_zoomParent = nullptr;
UINT g_zoomId = 0;

TEST_F(Splitter, ZoomButtonsAtTheBarsEnd) {
  CZoomSplitWnd splitter;
  ASSERT_TRUE(splitter.CreateStatic(&frame, 1, 1, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL));
  MakePanes(splitter);
  splitter.m_callback = [](CWnd* parent, UINT id) {
    ++g_zoomCalls;
    g_zoomParent = parent;
    g_zoomId = id;
    return 0;
  };
  ASSERT_TRUE(splitter.AddZoomButton(0, 0, 0, 901, 160, 161, 162));
  ASSERT_TRUE(splitter.AddZoomButton(0, 0, 0, 902, 160, 161, 162));
  ASSERT_TRUE(splitter.AddZoomButton(0, 0, 1, 903, 160, 161, 162));
  EXPECT_FALSE(splitter.AddZoomButton(0, 0, 2, 904, 160, 161, 162)) << "no such orientation";
  EXPECT_FALSE(splitter.AddZoomButton(0, 0, 0, 905, 999, 161, 162)) << "no normal bitmap";
  EXPECT_EQ(splitter.GetDlgItem(904), nullptr);
  EXPECT_EQ(splitter.GetDlgItem(905), nullptr) << "a failed button leaves nothing behind";
  splitter.MoveWindow(0, 0, 400, 300);

  const int bw = ::GetSystemMetrics(SM_CXHSCROLL), vw = ::GetSystemMetrics(SM_CXVSCROLL);
  CWnd* bar = splitter.GetDlgItem(AFX_IDW_HSCROLL_FIRST);
  const CRect barRect = RectIn(*bar, splitter);
  const CRect first = RectIn(*splitter.m_columnButtons[0][0], splitter);
  const CRect second = RectIn(*splitter.m_columnButtons[0][1], splitter);
  EXPECT_EQ(second.right, 400 - vw) << "the buttons end where the column ends";
  EXPECT_EQ(first.right, second.left);
  EXPECT_EQ(first.Width(), bw);
  EXPECT_EQ(barRect.right, first.left) << "the bar keeps the rest";
  const CRect vbutton = RectIn(*splitter.m_rowButtons[0][0], splitter);
  EXPECT_EQ(vbutton.bottom, 300 - ::GetSystemMetrics(SM_CYHSCROLL));

  // Clicked: the callback gets the splitter's parent and the id.
  splitter.m_columnButtons[0][1]->Fire();
  EXPECT_EQ(g_zoomCalls, 1);
  EXPECT_EQ(g_zoomParent, &frame);
  EXPECT_EQ(g_zoomId, 902u);

  // A column shorter than its buttons at full width halves them until they fit.
  splitter.MoveWindow(0, 0, vw + bw + 5, 300);
  const CRect small = RectIn(*splitter.m_columnButtons[0][0], splitter);
  EXPECT_EQ(small.Width(), bw / 2);
  EXPECT_EQ(RectIn(*bar, splitter).Width(), bw + 5 - 2 * (bw / 2));
  // A window of no width at all ends the halving at a pixel.
  splitter.MoveWindow(0, 0, 0, 0);
  splitter.RecalcLayout();
  EXPECT_EQ(RectIn(*splitter.m_columnButtons[0][0], splitter).Width(), 1);

  // EnableButton: the first button with the id; an unknown id changes nothing.
  splitter.EnableButton(999, FALSE);
  for (CZoomBtn* b : {splitter.m_columnButtons[0][0], splitter.m_columnButtons[0][1], splitter.m_rowButtons[0][0]})
    EXPECT_TRUE(b->IsWindowEnabled());
  splitter.EnableButton(903, FALSE);
  EXPECT_FALSE(splitter.m_rowButtons[0][0]->IsWindowEnabled());
  EXPECT_TRUE(splitter.m_columnButtons[0][0]->IsWindowEnabled());
}

TEST_F(Splitter, NoTrackerFlagDrawsNone) {
  struct Counting : CSplitWnd {
    void OnInvertTracker(const CRect& rect) override {
      ++asked;
      CSplitWnd::OnInvertTracker(rect);
    }
    int asked = 0;
  } splitter;
  ASSERT_TRUE(splitter.CreateStatic(&frame, 1, 2, WS_CHILD | WS_VISIBLE));
  MakePanes(splitter);
  splitter.MoveWindow(0, 0, 400, 300);
  int width0 = 0, minimum = 0;
  splitter.GetColumnInfo(0, width0, minimum);
  const LPARAM onBar = MAKELPARAM(width0 + 1, 50);
  splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, onBar);
  splitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(width0 + 21, 50));
  splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(width0 + 21, 50));
  EXPECT_EQ(splitter.asked % 2, 0) << "every tracker drawn is taken off again";
  EXPECT_GT(splitter.asked, 0);
  splitter.GetColumnInfo(0, width0, minimum);
  EXPECT_GT(width0, 0);
}

}  // namespace
