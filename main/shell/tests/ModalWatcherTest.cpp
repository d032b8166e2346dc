// The modal-dialog watcher with real modal loops of the window layer: the other song frames are
// disabled while a dialog is up and only what the watcher disabled comes back; a dialog opened
// from a dialog changes nothing until the first ends; the window list's window goes with them.
#include <gtest/gtest.h>

#include <functional>

#include "main/shell/ModalWatcher.h"
#include "main/shell/tests/ShellFixture.h"
#include "platform/afx/ui/Dialog.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::ShellTest;

constexpr UINT kNoticeDialog = 202, kRun = WM_USER + 1;

// A modal dialog that runs `body` inside its modal loop, then ends.
class BodyDialog : public CDialog {
 public:
  BodyDialog(CWnd* parent, std::function<void()> body) : CDialog(kNoticeDialog, parent), m_body(std::move(body)) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    PostMessage(kRun);
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kRun) return CDialog::WindowProc(message, wParam, lParam);
    m_body();
    EndDialog(IDOK);
    return 0;
  }

 private:
  std::function<void()> m_body;
};

using ModalWatcherTest = ShellTest;

TEST_F(ModalWatcherTest, OtherFramesWaitAndOnlyItsOwnComeBackAfterNestedDialogs) {
  CModalDlgCheck& watcher = App().ModalWatcher();
  watcher.Start();
  CMainFrame* other = NewSong();
  CMainFrame* disabledBefore = NewSong();
  CMainFrame* owner = NewSong();
  ASSERT_TRUE(other && disabledBefore && owner);
  EXPECT_TRUE(CModalDlgCheck::IsFrameWindow(owner->m_hWnd));
  disabledBefore->EnableWindow(FALSE);
  CWnd list;
  ASSERT_TRUE(list.CreateEx(0, AfxRegisterWndClass(0), "Window List", WS_POPUP | WS_CAPTION, CRect(0, 0, 100, 100), nullptr, 0));
  watcher.SetExtraWindow(list.m_hWnd);

  int ran = 0;
  BodyDialog outer(owner, [&] {
    ++ran;
    EXPECT_TRUE(watcher.IsDialogHandled());
    EXPECT_TRUE(App().IsModalDialogActive());
    EXPECT_FALSE(other->IsWindowEnabled());
    EXPECT_FALSE(disabledBefore->IsWindowEnabled());
    EXPECT_FALSE(list.IsWindowEnabled());
    BodyDialog inner(owner, [&] {
      ++ran;
      EXPECT_FALSE(other->IsWindowEnabled());
    });
    inner.DoModal();
    // The inner dialog's end is not the outer one's.
    EXPECT_TRUE(watcher.IsDialogHandled());
    EXPECT_FALSE(other->IsWindowEnabled());
    EXPECT_FALSE(list.IsWindowEnabled());
  });
  outer.DoModal();
  EXPECT_EQ(ran, 2);
  EXPECT_FALSE(watcher.IsDialogHandled());
  EXPECT_TRUE(other->IsWindowEnabled());
  EXPECT_FALSE(disabledBefore->IsWindowEnabled());  // not the watcher's to give back
  EXPECT_TRUE(owner->IsWindowEnabled());            // the dialog's own owner, which it gave back itself
  EXPECT_TRUE(list.IsWindowEnabled());

  // The window list closed during a dialog: nothing is given back to it.
  BodyDialog again(owner, [&] { watcher.SetExtraWindow(nullptr); });
  again.DoModal();
  EXPECT_TRUE(other->IsWindowEnabled());
  disabledBefore->EnableWindow(TRUE);
  list.DestroyWindow();
  watcher.Stop();
}

TEST_F(ModalWatcherTest, ToolWindowsAndDialogsWithoutAModalFrameAreNotModal) {
  struct Case {
    DWORD style, exStyle;
    bool modal;
  } cases[] = {
      {WS_POPUP | WS_CAPTION | 0x80, 0, true},
      {WS_POPUP | WS_CAPTION | 0x80, 0x80, false},  // a tool window
      {WS_POPUP | WS_CAPTION, 0, false},            // no modal frame
  };
  for (const Case& c : cases) {
    CWnd w;
    ASSERT_TRUE(w.CreateEx(c.exStyle, AfxRegisterWndClass(0), "w", c.style, CRect(0, 0, 50, 50), nullptr, 0));
    EXPECT_EQ(CModalDlgCheck::IsModalDialog(w.m_hWnd), c.modal) << std::hex << c.style << " " << c.exStyle;
    w.DestroyWindow();
  }
  EXPECT_FALSE(CModalDlgCheck::IsModalDialog(nullptr));
}

// A floating bar that leaves the watcher's list while it is being hidden, and comes back while it
// is shown again, as a bar that reregisters from its show handler does.
class ReregisteringBar : public CToolBar {
 public:
  explicit ReregisteringBar(CModalDlgCheck& watcher) : m_watcher(watcher) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SHOWWINDOW) {
      if (wParam) m_watcher.AddBar(this);
      else m_watcher.RemoveBar(this);
      ++m_changes;
    }
    return CToolBar::WindowProc(message, wParam, lParam);
  }
  CModalDlgCheck& m_watcher;
  int m_changes = 0;
};

TEST_F(ModalWatcherTest, ABarThatRemovesItselfWhileHiddenDoesNotDeadlock) {
  CModalDlgCheck& watcher = App().ModalWatcher();
  watcher.Start();
  CMainFrame* owner = NewSong();
  ASSERT_NE(owner, nullptr);
  owner->ShowWindow(SW_SHOW);
  ReregisteringBar bar(watcher);
  ASSERT_TRUE(bar.CreateEx(owner, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC, CRect(0, 0, 0, 0), 0x7001));
  bar.EnableDocking(CBRS_ALIGN_ANY);
  owner->FloatControlBar(&bar, CPoint(200, 200));
  ASSERT_TRUE(bar.IsFloating());
  CWnd* mini = bar.m_pDockBar->GetParent();
  ASSERT_TRUE(mini->IsWindowVisible());
  watcher.AddBar(&bar);
  const int before = bar.m_changes;

  BodyDialog dialog(owner, [&] { EXPECT_FALSE(mini->IsWindowVisible()); });
  dialog.DoModal();
  EXPECT_GT(bar.m_changes, before);  // its handler ran while the watcher hid it
  EXPECT_FALSE(watcher.IsDialogHandled());
  watcher.RemoveBar(&bar);
  bar.DestroyWindow();
  watcher.Stop();
}

}  // namespace
