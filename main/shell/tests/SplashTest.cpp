// The start-up picture offscreen: its size and text line, off when disabled, and gone before
// any message box is shown.
#include <gtest/gtest.h>

#include "main/shell/Splash.h"
#include "main/shell/tests/ShellFixture.h"

// Shows, retitles and hides the splash window through its static calls, then checks that both
// message paths take it down. Current() is the state the tests share: null means that no splash
// exists. Each test sets the enable switch itself before its first show.
void ShowFileMessage(const char* text);  // FileMessageBox.cpp

namespace {
using zep::shell::test::ShellTest;

using SplashTest = ShellTest;

TEST_F(SplashTest, ShownWithItsPictureAndTextLine) {
  CSplashWnd::EnableSplashScreen(TRUE);
  CSplashWnd::ShowSplashScreen(nullptr);
  CSplashWnd* splash = CSplashWnd::Current();
  ASSERT_NE(splash, nullptr);
  CRect client;
  splash->GetClientRect(&client);
  EXPECT_EQ(client.Width(), 460);
  EXPECT_EQ(client.Height(), 288);
  EXPECT_TRUE(splash->IsWindowVisible());
  CSplashWnd::ShowSplashScreen(nullptr);  // one at a time
  EXPECT_EQ(CSplashWnd::Current(), splash);

  CSplashWnd::SetStatusText("Initializing Plugins");
  const CRect longer = splash->TextRect();
  // The text sits one pixel in from the left and bottom edges: a client height of 288 gives a
  // bottom of 287.
  EXPECT_EQ(longer.left, 1);
  EXPECT_EQ(longer.bottom, 287);
  EXPECT_GT(longer.Width(), 0);
  // A shorter text must narrow the rectangle without moving its bottom edge.
  CSplashWnd::SetStatusText("Init");
  EXPECT_LT(splash->TextRect().Width(), longer.Width());
  EXPECT_EQ(splash->TextRect().bottom, 287);

  EXPECT_TRUE(CSplashWnd::HideSplashScreen());
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  EXPECT_FALSE(CSplashWnd::HideSplashScreen());
}

TEST_F(SplashTest, DisabledShowsNothing) {
  CSplashWnd::EnableSplashScreen(FALSE);
  CSplashWnd::ShowSplashScreen(nullptr);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  CSplashWnd::SetStatusText("Initializing");
  EXPECT_FALSE(CSplashWnd::HideSplashScreen());
}

// Starts true, so a hook that never runs fails the check just as a visible splash does.
bool g_splashDuringBox = true;
int NoteSplash(LPCTSTR, LPCTSTR, UINT) {
  g_splashDuringBox = CSplashWnd::Current() != nullptr;
  return IDOK;
}

TEST_F(SplashTest, GoneBeforeTheFirstMessageBox) {
  CSplashWnd::EnableSplashScreen(TRUE);
  CSplashWnd::ShowSplashScreen(nullptr);
  ASSERT_NE(CSplashWnd::Current(), nullptr);
  AfxSetMessageBoxHook(&NoteSplash);
  ShowAppMessage(IDS_SAVE_FAILED, MB_OK);
  EXPECT_FALSE(g_splashDuringBox);
  // Set back to true, or the second check could pass on the first box's result.
  g_splashDuringBox = true;
  CSplashWnd::ShowSplashScreen(nullptr);
  ShowFileMessage("The file is damaged.");
  EXPECT_FALSE(g_splashDuringBox);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  CSplashWnd::EnableSplashScreen(FALSE);
}

}  // namespace
