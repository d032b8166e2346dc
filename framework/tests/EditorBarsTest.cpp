// The interval bar and the tool-tip toolbar with its channel box.
#include <gtest/gtest.h>

#include "framework/ui/EditorBars.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Resource.h"

namespace {

CWinApp theApp("ZepFrameworkEditorBarsTest");

class EditorBars : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 300)));
  }
  void TearDown() override { frame->DestroyWindow(); }
  CFrameWnd* frame = nullptr;
};

TEST_F(EditorBars, TheIntervalBoxStepsAndNeverReachesZero) {
  CIntervalBar bar;
  ASSERT_TRUE(bar.Create(frame));
  // Before the controls exist there is no box to read, and the bar answers with its default of
  // 480.
  EXPECT_EQ(bar.GetInterval(), 480);  // no controls yet
  const UINT buttons[] = {101, 102};
  bar.SetButtons(buttons, 2);
  ASSERT_TRUE(bar.CreateControls(200, 201));
  // The two buttons plus one slot for the box. That slot, at index 2, is a separator carrying the
  // id of the box, which keeps room for it in the bar.
  EXPECT_EQ(bar.GetCount(), 3);
  EXPECT_EQ(bar.GetItemID(2), 200u);
  EXPECT_EQ(bar.GetButtonStyle(2) & TBBS_SEPARATOR, static_cast<UINT>(TBBS_SEPARATOR));
  bar.SetInterval(1);
  EXPECT_EQ(bar.GetInterval(), 1);
  // Sends the notification an up-down control would send. A positive delta steps the interval
  // down.
  auto spin = [&](int delta) {
    NMUPDOWN nm{};
    nm.hdr.hwndFrom = bar.m_spin.m_hWnd;
    nm.hdr.idFrom = 201;
    nm.hdr.code = UDN_DELTAPOS;
    nm.iDelta = delta;
    bar.SendMessage(WM_NOTIFY, 201, reinterpret_cast<LPARAM>(&nm));
  };
  spin(1);  // down from 1
  EXPECT_EQ(bar.GetInterval(), 1);
  // This step raises 1 to 2, and the next one raises it to 3, since a delta of 0 also counts as
  // up.
  spin(-1);
  spin(0);
  EXPECT_EQ(bar.GetInterval(), 3);
  // Leaving the box with no number in it puts 1 there.
  bar.m_edit.SetWindowText("");
  bar.m_edit.SendMessage(WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(bar.GetInterval(), 1);
  bar.DestroyWindow();
}

TEST_F(EditorBars, TheChannelBoxOffersSixteenChannelsFromTheFirst) {
  CToolTipToolBar bar;
  ASSERT_TRUE(bar.Create(frame));
  EXPECT_EQ(GetComboCurSel(&bar), -1);  // no box yet
  EXPECT_FALSE(SetComboCurSel(&bar, 0));
  const UINT buttons[] = {101};
  bar.SetButtons(buttons, 1);
  CFont font;
  CreateLocalizedFont(&font, 8, &bar, 400, "Japanese Face", "Arial");
  LOGFONT lf{};
  font.GetLogFont(&lf);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  EXPECT_LT(lf.lfHeight, 0);
  ASSERT_TRUE(bar.CreateChannelCombo(300, &font));
  ASSERT_EQ(bar.m_channels.GetCount(), 16);
  CString first, last;
  bar.m_channels.GetLBText(0, first);
  bar.m_channels.GetLBText(15, last);
  EXPECT_STREQ(first, "1 ch");
  EXPECT_STREQ(last, "16 ch");
  EXPECT_EQ(GetComboCurSel(&bar), 0);
  EXPECT_TRUE(SetComboCurSel(&bar, 9));
  EXPECT_EQ(GetComboCurSel(&bar), 9);
  // The indexes run from 0 to 15, so 16 is just past the end and is refused.
  EXPECT_FALSE(SetComboCurSel(&bar, 16));
  EXPECT_EQ(bar.GetItemID(1), 300u);
  // The font is declared after the bar and so is destructed before it. Destroying the window here
  // makes the box go while its font still exists.
  bar.DestroyWindow();
}

TEST(LocalizedFont, JapaneseUsersGetTheJapaneseFace) {
  CWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // The language outlives this test, so it is put back at the end for the tests that follow.
  const LANGID before = AfxGetUILanguage();
  AfxSetUILanguage(1041);
  CFont font;
  CreateLocalizedFont(&font, 9, &w, 700, "Gothic", "Arial");
  LOGFONT lf{};
  font.GetLogFont(&lf);
  EXPECT_STREQ(lf.lfFaceName, "Gothic");
  EXPECT_EQ(lf.lfCharSet, 128);
  EXPECT_EQ(lf.lfWeight, 700);
  AfxSetUILanguage(before);
  w.DestroyWindow();
}

}  // namespace
