// The main frame's own bars: their dock context, drags and double clicks on the background,
// presses on buttons, clicks that leave another window active, and the bar layout that the
// next frame finds where the last one left it.
#include <gtest/gtest.h>

#include "framework/ui/DockingBars.h"
#include "main/shell/tests/ShellFixture.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::ShellTest;

class MainBarsTest : public ShellTest {
 protected:
  // A point of the bar's own background: left of its first button, on the gripper.
  static CPoint Background(CToolBar& bar) {
    CRect first;
    bar.GetItemRect(0, &first);
    EXPECT_GE(first.left, 4);
    return CPoint(first.left / 2, first.top + first.Height() / 2);
  }
  // A new song's frame, active, its own activation messages run.
  static CMainFrame* ActiveSong() {
    CMainFrame* f = NewSong();
    if (f) f->ActivateFrame();
    AfxPumpPending();
    return f;
  }
  static LPARAM At(CPoint client) { return MAKELPARAM(client.x, client.y); }
  // The moves and the release that a drag's loop will find waiting, in screen points.
  static void QueueDragTo(CWnd& bar, CPoint screen) {
    CPoint p = screen;
    bar.ScreenToClient(&p);
    ::PostMessage(bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At(p));
    ::PostMessage(bar.m_hWnd, WM_LBUTTONUP, 0, At(p));
  }
  static CPoint Below(CMainFrame* f) {
    CRect r;
    f->GetWindowRect(&r);
    return CPoint(r.left + 200, r.bottom + 150);
  }
  static CTbMiniDockFrameWnd* FloatingFrameOf(CControlBar& bar) {
    return bar.IsFloating() ? dynamic_cast<CTbMiniDockFrameWnd*>(bar.m_pDockBar->GetParent()) : nullptr;
  }
};

TEST_F(MainBarsTest, TheFramesOwnBarsDragThroughTheMainDockContext) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CToolBar* own[] = {&f->MainToolBar(), &f->DrawEditBar(), &f->WindowBar()};
  for (CToolBar* bar : own) {
    SCOPED_TRACE(bar->GetDlgCtrlID());
    auto* context = dynamic_cast<CMainDockContext*>(bar->m_pDockContext);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->m_cxBorder, 2);
    EXPECT_EQ(context->m_cyBorder, 2);
    EXPECT_EQ(context->m_pDockSite, f);
    EXPECT_EQ(bar->m_pDockSite, f);
  }
  // A second call keeps the context it has and gives the same dock site back.
  CDockContext* before = f->MainToolBar().m_pDockContext;
  EXPECT_EQ(f->MainToolBar().EnableDocking(CBRS_ALIGN_ANY), f);
  EXPECT_EQ(f->MainToolBar().m_pDockContext, before);
}

TEST_F(MainBarsTest, APressOnTheBackgroundDragsTheBarIntoTheOpenAndTheFrameStaysActive) {
  CMainFrame* f = ActiveSong();
  ASSERT_NE(f, nullptr);
  CMainToolBar& bar = f->MainToolBar();
  const CPoint to = Below(f);
  QueueDragTo(bar, to);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(Background(bar)));
  ASSERT_TRUE(bar.IsFloating());
  EXPECT_EQ(::GetActiveWindow(), f->m_hWnd);
  EXPECT_TRUE(::IsWindowVisible(bar.m_pDockBar->GetParent()->m_hWnd));
  CRect floating;
  bar.m_pDockBar->GetParent()->GetWindowRect(&floating);
  EXPECT_GT(floating.top, to.y - 80);  // near where it was dropped, not on the frame
  // The grid bar kept its row.
  EXPECT_EQ(f->GridBar().m_pDockBar, f->GetControlBar(AFX_IDW_DOCKBAR_TOP));
}

TEST_F(MainBarsTest, APressOnAButtonStartsNoDrag) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CDrawEditBar& bar = f->DrawEditBar();
  CRect button;
  bar.GetItemRect(0, &button);
  const int outlines = bar.m_pDockContext->m_nOutlineDraws;
  QueueDragTo(bar, Below(f));
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(button.CenterPoint()));
  EXPECT_EQ(bar.m_pDockContext->m_nOutlineDraws, outlines);
  EXPECT_FALSE(bar.m_pDockContext->m_bDragging);
  // The release lands off the button: no command, the bar stays docked.
  AfxPumpPending();
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(MainBarsTest, ADoubleClickFloatsADockedBarAndAnotherDocksItAgain) {
  CMainFrame* f = ActiveSong();
  ASSERT_NE(f, nullptr);
  CMainToolBar& bar = f->MainToolBar();
  bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(Background(bar)));
  ASSERT_TRUE(bar.IsFloating());
  EXPECT_EQ(::GetActiveWindow(), f->m_hWnd);
  bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(Background(bar)));
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_EQ(bar.m_pDockBar, f->GetControlBar(AFX_IDW_DOCKBAR_TOP));
}

TEST_F(MainBarsTest, ClickingTheBarsLeavesAPluginWindowActive) {
  CMainFrame* f = ActiveSong();
  ASSERT_NE(f, nullptr);
  auto* plugin = new CFrameWnd;
  ASSERT_TRUE(plugin->Create(nullptr, "plug-in", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(600, 100, 900, 300)));
  plugin->SetActiveWindow();
  AfxPumpPending();
  ASSERT_EQ(::GetActiveWindow(), plugin->m_hWnd);
  const LPARAM click = MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN);
  CToolBar* own[] = {&f->MainToolBar(), &f->DrawEditBar(), &f->WindowBar()};
  for (CToolBar* bar : own) {
    SCOPED_TRACE(bar->GetDlgCtrlID());
    EXPECT_EQ(bar->SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(f->m_hWnd), click), MA_NOACTIVATE);
    EXPECT_EQ(::GetActiveWindow(), plugin->m_hWnd);
  }
  // Floating, too.
  f->FloatControlBar(&f->MainToolBar(), CPoint(300, 500));
  EXPECT_EQ(f->MainToolBar().SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(f->m_hWnd), click), MA_NOACTIVATE);
  EXPECT_EQ(::GetActiveWindow(), plugin->m_hWnd);
  plugin->DestroyWindow();
  AfxPumpPending();
}

TEST_F(MainBarsTest, TheNextFrameFindsTheBarsWhereTheLastOneLeftThem) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->FloatControlBar(&f->MainToolBar(), CPoint(420, 380));
  f->FloatControlBar(&f->WindowBar(), CPoint(380, 520), CBRS_ALIGN_LEFT);
  f->ShowBar(&f->DrawEditBar(), FALSE);
  f->ShowWindow(SW_HIDE);  // as Exit does before the frames close
  CloseAllSongs();  // the frame saves its layout as it closes
  EXPECT_GE(AfxGetApp()->GetProfileInt("ToolBar\\-Summary", "Bars", 0), 8u);

  f = NewSong();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->MainToolBar().IsFloating());
  CRect r;
  f->MainToolBar().m_pDockBar->GetParent()->GetWindowRect(&r);
  EXPECT_EQ(r.TopLeft(), CPoint(420, 380));
  EXPECT_TRUE(::IsWindowVisible(f->MainToolBar().m_pDockBar->GetParent()->m_hWnd));
  ASSERT_TRUE(f->WindowBar().IsFloating());
  EXPECT_TRUE(::IsWindowVisible(f->WindowBar().m_pDockBar->GetParent()->m_hWnd));
  EXPECT_NE(f->WindowBar().GetBarStyle() & CBRS_ALIGN_LEFT, 0u);
  EXPECT_FALSE(f->DrawEditBar().IsVisible());
  EXPECT_TRUE(f->GridBar().IsVisible());
  EXPECT_EQ(f->GridBar().m_pDockBar, f->GetControlBar(AFX_IDW_DOCKBAR_TOP));
  // The View menu's switch shows the hidden bar again.
  f->SendMessage(WM_COMMAND, 33322, 0);
  EXPECT_TRUE(f->DrawEditBar().IsVisible());
}

TEST_F(MainBarsTest, ADamagedLayoutGivesTheDefaultOne) {
  CWinApp* app = AfxGetApp();
  app->WriteProfileInt("ToolBar\\-Summary", "Bars", 3);
  app->WriteProfileInt("ToolBar\\-Bar0", "BarID", static_cast<int>(IDW_MAIN_TOOLBAR));
  app->WriteProfileInt("ToolBar\\-Bar0", "Floating", 1);
  app->WriteProfileInt("ToolBar\\-Bar1", "BarID", static_cast<int>(AFX_IDW_DOCKBAR_TOP));
  app->WriteProfileInt("ToolBar\\-Bar1", "Bars", 2);
  app->WriteProfileInt("ToolBar\\-Bar1", "Bar#0", static_cast<int>(IDW_MAIN_TOOLBAR));  // floating and docked
  app->WriteProfileInt("ToolBar\\-Bar1", "Bar#1", static_cast<int>(IDW_STATUS_BAR));
  app->WriteProfileInt("ToolBar\\-Bar2", "BarID", 0);
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->MainToolBar().IsFloating());
  EXPECT_EQ(f->MainToolBar().m_pDockBar, f->GetControlBar(AFX_IDW_DOCKBAR_TOP));
  EXPECT_EQ(f->StatusBar().m_pDockBar, nullptr);
  const CRect main = ClientRectOf(f, &f->MainToolBar()), grid = ClientRectOf(f, &f->GridBar());
  EXPECT_EQ(main.top, grid.top);
}

}  // namespace
