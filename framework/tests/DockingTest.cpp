// The editors' docking toolbars: floating frames by kind, notifications after floating and
// docking, moving a lone floating bar, drags while another window is active, and timers
// held back while a bar is dragged.
#include <gtest/gtest.h>

#include <vector>

#include "framework/ui/DockingBars.h"
#include "platform/afx/ui/App.h"

namespace {

CWinApp theApp("ZepFrameworkDockingTest");

class Bar : public CTbToolBar {
 public:
  explicit Bar(int kind) : CTbToolBar(kind) {}
  int floated = 0, docked = 0;
  void OnBarFloated() override { ++floated; }
  void OnBarDocked() override { ++docked; }
  CSize CalcFixedLayout(BOOL, BOOL horz) override { return horz ? CSize(120, 24) : CSize(24, 120); }
};

class TimerWnd : public CWnd {
 public:
  int timers = 0;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_TIMER) ++timers;
    return CWnd::WindowProc(m, w, l);
  }
};

class Docking : public ::testing::Test {
 protected:
  void SetUp() override {
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    frame = new CTbBarFrm;
    ASSERT_TRUE(frame->Create(nullptr, "editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 600, 500)));
    frame->EnableDocking(CBRS_ALIGN_ANY);
  }
  void TearDown() override {
    for (Bar* b : bars) {
      b->DestroyWindow();
      delete b;
    }
    frame->DestroyWindow();
    AfxPumpPending();
  }
  Bar* MakeBar(int kind, DWORD extraStyle = 0) {
    auto* b = new Bar(kind);
    bars.push_back(b);
    EXPECT_TRUE(b->Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | extraStyle, AFX_IDW_TOOLBAR + static_cast<UINT>(bars.size())));
    b->SetBarStyle(b->GetBarStyle() | extraStyle);
    b->EnableDockingEx(CBRS_ALIGN_ANY);
    frame->DockControlBar(b, AFX_IDW_DOCKBAR_TOP);
    frame->RecalcLayout();
    return b;
  }
  CTbMiniDockFrameWnd* FloatingFrameOf(Bar* b) {
    return b->m_pDockBar ? dynamic_cast<CTbMiniDockFrameWnd*>(b->m_pDockBar->GetParent()) : nullptr;
  }
  void QueueMouse(Bar* b, UINT msg, CPoint screen) {
    CPoint p = screen;
    b->ScreenToClient(&p);
    ::PostMessage(b->m_hWnd, msg, 0, MAKELPARAM(p.x, p.y));
  }
  CTbBarFrm* frame = nullptr;
  std::vector<Bar*> bars;
};

TEST_F(Docking, FloatingFramesTakeTheirBarsKind) {
  const struct {
    int kind;
    DWORD barStyle;
    bool caption, moveFrame;
  } rows[] = {{0, CBRS_SIZE_DYNAMIC, false, false}, {0, 0, false, true}, {1, 0, true, false}, {3, CBRS_SIZE_DYNAMIC, true, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    Bar* b = MakeBar(r.kind, r.barStyle);
    frame->FloatBar(b, CPoint(700, 700), CBRS_ALIGN_TOP);
    CTbMiniDockFrameWnd* mini = FloatingFrameOf(b);
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ((mini->m_dwFrameStyle & WS_CAPTION) == WS_CAPTION, r.caption);
    EXPECT_EQ((mini->m_dwFrameStyle & MFS_MOVEFRAME) != 0, r.moveFrame);
    EXPECT_NE(mini->m_dwFrameStyle & MFS_BLOCKSYSMENU, 0u);
    EXPECT_EQ(b->floated, 1);
  }
}

TEST_F(Docking, DoubleClicksDockAndFloatWithTheirNotifications) {
  Bar* b = MakeBar(1);
  ASSERT_NE(b->m_pDockContext, nullptr);
  ASSERT_NE(dynamic_cast<CTbDockContext*>(b->m_pDockContext), nullptr);
  b->m_pDockContext->ToggleDocking();
  EXPECT_TRUE(b->IsFloating());
  EXPECT_EQ(b->floated, 1);
  b->m_pDockContext->ToggleDocking();
  EXPECT_FALSE(b->IsFloating());
  EXPECT_EQ(b->docked, 1);
  EXPECT_EQ(b->m_pDockBar->GetDlgCtrlID(), static_cast<int>(AFX_IDW_DOCKBAR_TOP));
}

TEST_F(Docking, MovingALoneFloatingBarOnlyMovesItsFrame) {
  Bar* b = MakeBar(1);
  frame->FloatBar(b, CPoint(650, 650), CBRS_ALIGN_TOP);
  ASSERT_EQ(b->floated, 1);
  CWnd* mini = b->m_pDockBar->GetParent();
  frame->FloatBar(b, CPoint(660, 670), CBRS_ALIGN_TOP);
  EXPECT_EQ(b->floated, 1);
  EXPECT_EQ(b->docked, 0);
  EXPECT_EQ(b->m_pDockBar->GetParent(), mini);
  CRect r;
  mini->GetWindowRect(&r);
  EXPECT_EQ(r.TopLeft(), CPoint(660, 670));
}

TEST_F(Docking, ADragWhileAnotherWindowIsActiveNeverDocks) {
  Bar* b = MakeBar(1);
  frame->FloatBar(b, CPoint(700, 700), CBRS_ALIGN_TOP);
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
  other.SetActiveWindow();
  AfxPumpPending();
  ASSERT_EQ(::GetActiveWindow(), other.m_hWnd);
  CRect top;
  frame->GetControlBar(AFX_IDW_DOCKBAR_TOP)->GetWindowRect(&top);
  CRect bar;
  b->GetWindowRect(&bar);
  const CPoint start = bar.TopLeft() + CPoint(4, 4);
  const CPoint over(top.left + 20, top.top + 2);
  QueueMouse(b, WM_MOUSEMOVE, over);
  QueueMouse(b, WM_LBUTTONUP, over);
  const int floated = b->floated;
  b->m_pDockContext->StartDrag(start);
  EXPECT_TRUE(b->IsFloating());
  EXPECT_EQ(b->docked, 0);
  EXPECT_EQ(b->m_pDockContext->m_dwMRUFloatStyle & CBRS_ALIGN_ANY, CBRS_ALIGN_TOP);
  EXPECT_EQ(b->floated, floated);  // still alone in its frame: moved only
  // With the editor active the same drag docks.
  frame->SetActiveWindow();
  AfxPumpPending();
  ASSERT_EQ(::GetActiveWindow(), frame->m_hWnd);
  b->GetWindowRect(&bar);
  QueueMouse(b, WM_MOUSEMOVE, over);
  QueueMouse(b, WM_LBUTTONUP, over);
  b->m_pDockContext->StartDrag(bar.TopLeft() + CPoint(4, 4));
  EXPECT_FALSE(b->IsFloating());
  EXPECT_EQ(b->docked, 1);
  other.DestroyWindow();
}

TEST_F(Docking, TimersAreHeldBackWhileABarIsDragged) {
  Bar* b = MakeBar(1);
  TimerWnd timed;
  ASSERT_TRUE(timed.CreateEx(0, nullptr, "t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  CRect bar;
  b->GetWindowRect(&bar);
  const CPoint start = bar.TopLeft() + CPoint(4, 4);
  ::PostMessage(timed.m_hWnd, WM_TIMER, 1, 0);
  QueueMouse(b, WM_LBUTTONUP, start);
  b->m_pDockContext->StartDrag(start);
  AfxPumpPending();
  EXPECT_EQ(timed.timers, 0);
  timed.DestroyWindow();
}

}  // namespace
