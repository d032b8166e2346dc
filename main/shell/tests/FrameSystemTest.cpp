// What the desktop and the plug-in windows ask of the main frame offscreen: the program's
// activation, the end of the session, power and settings notices, the plug-in windows' keys, the
// pane boundary, the draw/edit bar's interval and the zoom buttons at the block area's bars.
#include <gtest/gtest.h>

#include "framework/view/ScrlBtn.h"
#include "framework/view/SplitWnd.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/song/BrevanoDoc.h"
#include "main/trackwin/TrkBlkView.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::MessageBoxes;
using zep::shell::test::ShellTest;

using FrameSystemTest = ShellTest;

CWnd* FloatingFrameOf(CControlBar& bar) { return bar.m_pDockBar ? bar.m_pDockBar->GetParent() : nullptr; }

// The frame's song made the active one and its main toolbar floated; the bar's floating frame.
CWnd* FloatTheMainToolBar(CMainFrame* f) {
  f->MakeSongActive();
  f->FloatControlBar(&f->MainToolBar(), CPoint(300, 500));
  return FloatingFrameOf(f->MainToolBar());
}

TEST_F(FrameSystemTest, TheDrawEditIntervalComesFromTheProfileAndGoesBackAtClose) {
  struct Case {
    int saved;  // -1: nothing saved
    int shown;
  };
  for (const Case c : {Case{-1, 120}, Case{240, 240}, Case{15, 15}}) {
    SCOPED_TRACE(c.saved);
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE");
    if (c.saved >= 0) App().WriteProfileInt("Track View Setup", "DE Interval", c.saved);
    CMainFrame* f = NewSong();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->DrawEditBar().GetInterval(), c.shown);
    // The pen's step is the interval the bar shows.
    EXPECT_EQ(f->GetEditInterval(), c.shown);
    f->DrawEditBar().SetInterval(c.shown + 1);
    CloseAllSongs();
    EXPECT_EQ(App().GetProfileInt("Track View Setup", "DE Interval", 0), UINT(c.shown + 1));
  }
}

TEST_F(FrameSystemTest, LosingTheActivationHidesTheFloatingBarsAndGainingItShowsThem) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CWnd* floating = FloatTheMainToolBar(f);
  ASSERT_NE(floating, nullptr);
  ASSERT_TRUE(::IsWindowVisible(floating->m_hWnd));
  f->SendMessage(WM_ACTIVATEAPP, 0, 0);
  EXPECT_FALSE(::IsWindowVisible(floating->m_hWnd));
  f->SendMessage(WM_ACTIVATEAPP, 1, 0);
  EXPECT_TRUE(::IsWindowVisible(floating->m_hWnd));

  // A floating bar the user closed stays closed.
  floating->SendMessage(WM_CLOSE);
  ASSERT_FALSE(::IsWindowVisible(floating->m_hWnd));
  f->SendMessage(WM_ACTIVATEAPP, 1, 0);
  f->SendMessage(WM_FRAME_REACTIVATE, 0, 0);
  EXPECT_FALSE(::IsWindowVisible(floating->m_hWnd));
  f->ShowBar(&f->MainToolBar(), TRUE);
  ASSERT_TRUE(::IsWindowVisible(floating->m_hWnd));

  // Another song's frame does nothing to these bars while it is not the active song.
  CMainFrame* other = NewSong();
  ASSERT_NE(other, nullptr);
  f->MakeSongActive();
  other->SendMessage(WM_ACTIVATEAPP, 0, 0);
  EXPECT_TRUE(::IsWindowVisible(floating->m_hWnd));
}

// Activated from a floating bar of its own, the frame lets that bar go its own way: it is no longer
// hidden and shown with the frame. Activated minimised, the frame hides its floating bars.
TEST_F(FrameSystemTest, ABarWhoseFloatingFrameGaveTheActivationNoLongerFollowsTheFrame) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CWnd* floating = FloatTheMainToolBar(f);
  ASSERT_NE(floating, nullptr);
  f->SendMessage(WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(floating->m_hWnd));
  f->SendMessage(WM_ACTIVATEAPP, 0, 0);
  EXPECT_TRUE(::IsWindowVisible(floating->m_hWnd));

  f->FloatControlBar(&f->GridBar(), CPoint(300, 600));
  CWnd* grid = FloatingFrameOf(f->GridBar());
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(::IsWindowVisible(grid->m_hWnd));
  f->SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, TRUE), 0);
  EXPECT_FALSE(::IsWindowVisible(grid->m_hWnd));
}

TEST_F(FrameSystemTest, ReactivationHidesTheOtherSongsFloatingBarsAndForgetsTheIndex) {
  CMainFrame* first = NewSong();
  ASSERT_NE(first, nullptr);
  first->FloatControlBar(&first->MainToolBar(), CPoint(300, 500));
  CWnd* floating = FloatingFrameOf(first->MainToolBar());
  ASSERT_NE(floating, nullptr);
  CMainFrame* second = NewSong();
  ASSERT_NE(second, nullptr);
  second->SendMessage(WM_FRAME_REACTIVATE, 0, 0);
  EXPECT_FALSE(::IsWindowVisible(floating->m_hWnd));
  EXPECT_EQ(second->GetReactivateIndex(), -1);
}

TEST_F(FrameSystemTest, TheSessionEndsOnlyWhenEverySongLetsGo) {
  struct Case {
    const char* name;
    std::vector<int> answers;  // to the save questions of the modified song
    LRESULT ends;
  };
  const Case cases[] = {
      {"unmodified", {}, TRUE},
      {"not saved", {IDNO}, TRUE},
      {"cancelled", {IDCANCEL}, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMainFrame* f = NewSong();
    ASSERT_NE(f, nullptr);
    CMainFrame* modified = NewSong();
    ASSERT_NE(modified, nullptr);
    if (!c.answers.empty()) modified->GetSongDocument()->SetModifiedFlag(TRUE);
    MessageBoxes::Shown().clear();
    MessageBoxes::Answers().assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(f->SendMessage(WM_QUERYENDSESSION, 0, 0), c.ends);
    EXPECT_EQ(MessageBoxes::Shown().size(), c.answers.size());
    EXPECT_EQ(App().GetSongCount(), 2);
    CloseAllSongs();
  }
}

TEST_F(FrameSystemTest, ASuspendRequestSwitchesAudioOffAndIsGranted) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  App().Profile().audioMode = 1;
  EXPECT_EQ(f->SendMessage(WM_POWER, 7, 0), 0);  // another power notice: nothing
  EXPECT_EQ(App().GetAudioMode() & 1, 1);
  EXPECT_EQ(f->SendMessage(WM_POWER, kPowerSuspendRequest, 0), kPowerGranted);
  EXPECT_EQ(App().GetAudioMode() & 1, 0);
}

TEST_F(FrameSystemTest, ASettingChangeKeepsTheFrameSize) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CRect before, after;
  f->GetWindowRect(&before);
  f->SendMessage(WM_SETTINGCHANGE, 0, 0);
  f->GetWindowRect(&after);
  EXPECT_EQ(after, before);
}

TEST_F(FrameSystemTest, APluginWindowsKeyRunsTheFramesShortcut) {
  zep::shell::test::ScopedSystemStore store(Path("system2.stg"));
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, "Static", "plug-in", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
  f->SendMessage(WM_COMMAND, 32809, 0);  // the arrow tool
  MSG key{other.m_hWnd, WM_KEYDOWN, 'E', 0, 0, {}};
  EXPECT_EQ(f->TranslatePluginKey(&key), S_OK);
  EXPECT_EQ(f->BlockArea().GetTool(), 32811 - 32809);
  EXPECT_EQ(key.hwnd, other.m_hWnd);  // the caller's message is left as it was

  MSG mouse{other.m_hWnd, WM_LBUTTONDOWN, 0, 0, 0, {}};
  EXPECT_EQ(f->TranslatePluginKey(&mouse), E_FAIL);
  MSG unassigned{other.m_hWnd, WM_KEYDOWN, 'J', 0, 0, {}};
  EXPECT_EQ(f->TranslatePluginKey(&unassigned), E_FAIL);
  other.SetCapture();
  f->SendMessage(WM_COMMAND, 32809, 0);
  EXPECT_EQ(f->TranslatePluginKey(&key), E_FAIL);
  EXPECT_EQ(f->BlockArea().GetTool(), 0);
  ::ReleaseCapture();
  other.DestroyWindow();
}

TEST_F(FrameSystemTest, ThePaneBoundaryMovesByTheAmountBothWays) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  int left = 0, minimum = 0;
  f->Splitter().GetColumnInfo(0, left, minimum);
  for (const int pixels : {10, -10, -25}) {
    SCOPED_TRACE(pixels);
    int before = 0, after = 0;
    f->Splitter().GetColumnInfo(0, before, minimum);
    f->ResizeParamPane(pixels);
    f->Splitter().GetColumnInfo(0, after, minimum);
    EXPECT_EQ(after, before + pixels);
  }
}
}  // namespace

namespace {

// The zoom buttons at the ends of the block area's bars zoom it, and are greyed at the limits.
TEST_F(FrameSystemTest, TheSplittersZoomButtonsZoomTheBlockAreaAndGreyAtTheLimits) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  auto* splitter = dynamic_cast<CZoomSplitWnd*>(&f->Splitter());
  ASSERT_NE(splitter, nullptr);
  auto* view = dynamic_cast<CTrkBlkView*>(splitter->GetPane(0, 1));
  ASSERT_NE(view, nullptr);
  // Two at the block area's horizontal bar, zoom out first; two at its vertical bar.
  ASSERT_EQ(splitter->m_columnButtons.at(1).size(), 2u);
  ASSERT_EQ(splitter->m_rowButtons.at(0).size(), 2u);
  CZoomBtn* across[] = {splitter->m_columnButtons[1][0], splitter->m_columnButtons[1][1]};
  CZoomBtn* down[] = {splitter->m_rowButtons[0][0], splitter->m_rowButtons[0][1]};
  EXPECT_EQ(across[0]->GetDlgCtrlID(), static_cast<int>(ID_ZOOM_X_LARGER));
  EXPECT_EQ(across[1]->GetDlgCtrlID(), static_cast<int>(ID_ZOOM_X_SMALLER));
  EXPECT_EQ(down[0]->GetDlgCtrlID(), static_cast<int>(ID_ZOOM_Y_SMALLER));
  EXPECT_EQ(down[1]->GetDlgCtrlID(), static_cast<int>(ID_ZOOM_Y_LARGER));

  // Zoomed in across until it can go no further: the zoom-in button greys, zoom out stays.
  const int start = view->GetZoomX();
  int presses = 0;
  while (across[1]->IsWindowEnabled() && presses < 64) {
    across[1]->Fire();
    ++presses;
  }
  EXPECT_GT(presses, 0);
  EXPECT_LT(view->GetZoomX(), start);
  EXPECT_FALSE(across[1]->IsWindowEnabled());
  EXPECT_TRUE(across[0]->IsWindowEnabled());
  // One press out enables zoom in again.
  across[0]->Fire();
  EXPECT_TRUE(across[1]->IsWindowEnabled());

  // Rows made as tall as they go: the taller-rows button greys.
  presses = 0;
  while (down[1]->IsWindowEnabled() && presses < 64) {
    down[1]->Fire();
    ++presses;
  }
  EXPECT_FALSE(down[1]->IsWindowEnabled());
  EXPECT_TRUE(down[0]->IsWindowEnabled());
}

}  // namespace
