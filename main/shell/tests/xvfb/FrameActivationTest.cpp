// Plug-in frames on real windows (a private X server): what activating one does to its song's
// main frame, the floating bars and a dialog that waits for its answer, the window list
// bringing a frame forward, and the main frame's keys typed in a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/host/tests/TestPluginClasses.h"
#include "main/shell/PluginFrameWnd.h"
#include "main/shell/WindowListDlg.h"
#include "main/shell/WindowListWnd.h"
#include "main/shell/tests/PluginWindowsFixture.h"
#include "platform/afx/ui/Keyboard.h"
#include "platform/win32/Kernel.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::ShellTest;

class FrameActivationTest : public zep::shell::test::PluginWindowsTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    RegisterWindows({{&zep::host::test::CLSID_TestWindowPlugin, "Piano Roll"}});
  }
  // A song with its plug-in window open, then a second song (the main window now); the
  // plug-in window of the first, or null.
  CPluginFrame* TwoSongs(CMainFrame** first, CMainFrame** second) {
    *first = NewSong();
    if (!*first) return nullptr;
    (*first)->SendMessage(WM_COMMAND, 500 + Base(), 0);
    Settle();
    *second = NewSong();
    Settle();
    return *second ? FrameOf(*first, 0) : nullptr;
  }
  // Lets the window system and the posted messages run for a while.
  static void Settle(int ms = 150) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    while (GetTickCount() < end) {
      AfxPumpPending();
      Sleep(10);
    }
  }
};

TEST_F(FrameActivationTest, AWindowOfAMinimisedSongRestoresItsFrameOrPassesToAnotherSong) {
  CMainFrame *first = nullptr, *second = nullptr;
  CPluginFrame* window = TwoSongs(&first, &second);
  ASSERT_NE(window, nullptr);
  // The owner is not the main window: it comes back from the task bar (and its song then
  // becomes the active one, as its own activation does).
  first->ShowWindow(SW_MINIMIZE);
  Settle();
  ASSERT_TRUE(first->IsIconic());
  App().m_pMainWnd = second;
  window->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  Settle();
  EXPECT_FALSE(first->IsIconic());
  // The owner is the main window and minimised: the activation goes to a song frame in sight.
  App().m_pMainWnd = first;
  first->ShowWindow(SW_MINIMIZE);
  Settle();
  ASSERT_TRUE(first->IsIconic());
  window->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  Settle();
  EXPECT_EQ(App().m_pMainWnd, second);
  EXPECT_EQ(App().GetActiveSong(), second->GetSong());
  EXPECT_TRUE(first->IsIconic());
}

TEST_F(FrameActivationTest, ActivatingAPluginWindowShowsTheOwnersFloatingBars) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->SendMessage(WM_COMMAND, 500 + Base(), 0);
  Settle();
  CPluginFrame* window = FrameOf(f, 0);
  ASSERT_NE(window, nullptr);
  CWndBar& bar = f->WindowBar();
  f->FloatControlBar(&bar, CPoint(600, 400));
  f->ShowBar(&bar, TRUE);  // in the shown-bar set
  Settle();
  CFrameWnd* floating = bar.GetParentFrame();
  ASSERT_NE(floating, nullptr);
  ASSERT_NE(floating, static_cast<CFrameWnd*>(f));
  f->ShowFloatingBars(FALSE);
  EXPECT_FALSE(floating->IsWindowVisible());
  window->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  Settle();
  EXPECT_TRUE(floating->IsWindowVisible());
  // Docked bars are not the floating ones: hiding floating bars leaves the main tool bar alone.
  f->ShowFloatingBars(FALSE);
  EXPECT_TRUE(f->MainToolBar().IsWindowVisible());
}

// A dialog whose modal loop activates the plug-in window and notes what followed.
class ProbeDialog : public CWindowListDlg {
 public:
  ProbeDialog(CWnd* parent, HWND window) : CWindowListDlg({"one"}, 0, parent), m_window(window) {}
  BOOL OnInitDialog() override {
    CWindowListDlg::OnInitDialog();
    PostMessage(WM_USER + 500);
    return TRUE;
  }
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message != WM_USER + 500) return CWindowListDlg::OnWndMsg(message, wParam, lParam, result);
    modalSeen = App().IsModalDialogActive();
    songBefore = App().GetActiveSong();
    ::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
    // The X server hands the focus over when it gets round to it: wait for it to settle.
    const DWORD end = GetTickCount() + 2000;
    do {
      AfxPumpPending();
      dialogForward = ::GetForegroundWindow() == m_hWnd || ::GetActiveWindow() == m_hWnd;
      if (dialogForward) break;
      Sleep(10);
    } while (GetTickCount() < end);
    windowActive = ::GetActiveWindow() == m_window;
    songAfter = App().GetActiveSong();
    if (other) otherIndex = other->GetReactivateIndex();
    EndDialog(IDOK);
    return TRUE;
  }
  HWND m_window;
  BOOL modalSeen = FALSE;
  CBrevanoDoc* songBefore = nullptr;
  CBrevanoDoc* songAfter = nullptr;
  bool dialogForward = false;
  bool windowActive = false;
  // Another song's frame, and the window it would give the activation back to afterwards.
  CMainFrame* other = nullptr;
  int otherIndex = -2;
};

TEST_F(FrameActivationTest, WhileADialogWaitsAPluginWindowOnlyComesUpBehindIt) {
  CMainFrame *first = nullptr, *second = nullptr;
  CPluginFrame* window = TwoSongs(&first, &second);
  ASSERT_NE(window, nullptr);
  ProbeDialog dialog(second, window->m_hWnd);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(dialog.modalSeen);
  // Not even its song's turn: the song that was active stays so, the dialog stays in front.
  EXPECT_EQ(dialog.songBefore, second->GetSong());
  EXPECT_EQ(dialog.songAfter, second->GetSong());
  EXPECT_TRUE(dialog.dialogForward);
  EXPECT_FALSE(dialog.windowActive);
  // With the dialog gone, the same activation makes the window's song the active one.
  Settle();
  window->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  Settle();
  EXPECT_EQ(App().GetActiveSong(), first->GetSong());
}

// A song's main frame activated while a dialog waits: its song becomes the active one, but the
// frame neither takes the activation nor reactivates its windows, and the dialog stays in front.
TEST_F(FrameActivationTest, WhileADialogWaitsAMainFrameTakesTheSongButStaysBehindIt) {
  CMainFrame *first = nullptr, *second = nullptr;
  ASSERT_NE(TwoSongs(&first, &second), nullptr);
  ProbeDialog dialog(second, first->m_hWnd);
  dialog.other = second;
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(dialog.modalSeen);
  EXPECT_EQ(dialog.songBefore, second->GetSong());
  EXPECT_EQ(dialog.songAfter, first->GetSong());
  EXPECT_TRUE(dialog.dialogForward);
  EXPECT_FALSE(dialog.windowActive);
  // The other song noted no window to give back: the activation went no further.
  EXPECT_EQ(dialog.otherIndex, -1);
}

TEST_F(FrameActivationTest, TheWindowListBringsAFrameForward) {
  CMainFrame *first = nullptr, *second = nullptr;
  CPluginFrame* window = TwoSongs(&first, &second);
  ASSERT_NE(window, nullptr);
  CWindowListWnd* list = App().GetWindowList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->IsWindowVisible());
  HTREEITEM entry = list->FindEntry(window->m_hWnd);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(list->Tree().GetParentItem(entry), list->FindEntry(first->m_hWnd));
  // Selected alone, nothing comes forward; a click on it brings the other song's main frame up
  // first, then the window.
  list->Tree().SelectItem(entry);
  AfxPumpPending();
  EXPECT_EQ(App().GetActiveSong(), second->GetSong());
  ToldByTree(list, NM_CLICK);
  Settle(500);
  EXPECT_TRUE(window->IsWindowVisible());
  EXPECT_EQ(::GetActiveWindow(), window->m_hWnd);
  EXPECT_EQ(App().GetActiveSong(), first->GetSong());
  EXPECT_EQ(AfxGetMainWnd(), first);
}

// Every half second the list selects the active window's entry, unless the user is choosing in
// it; while every window it lists is minimised it is out of sight, and a window restored and
// activated brings it back.
TEST_F(FrameActivationTest, TheWindowListFollowsTheActiveWindowAndHidesWhileAllAreMinimised) {
  CMainFrame* first = NewSong();
  CMainFrame* second = NewSong();
  ASSERT_TRUE(first && second);
  Settle();
  CWindowListWnd* list = App().GetWindowList();
  ASSERT_NE(list, nullptr);
  CTreeCtrl& tree = list->Tree();
  const auto activate = [&](CWnd* w) {
    ::SetForegroundWindow(w->m_hWnd);
    for (int i = 0; i < 200 && ::GetActiveWindow() != w->m_hWnd; ++i) Settle(10);
    ASSERT_EQ(::GetActiveWindow(), w->m_hWnd);
  };
  for (CMainFrame* active : {first, second, first}) {
    activate(active);
    Settle(700);
    EXPECT_EQ(tree.GetSelectedItem(), list->FindEntry(active->m_hWnd));
  }
  // A click marks the user's choosing: a tick before the click's request runs leaves the
  // selection where the click put it.
  tree.SelectItem(list->FindEntry(second->m_hWnd));
  ToldByTree(list, NM_CLICK);
  list->SendMessage(WM_TIMER, kWindowListTimer, 0);
  EXPECT_EQ(tree.GetSelectedItem(), list->FindEntry(second->m_hWnd));
  Settle(700);
  EXPECT_EQ(::GetActiveWindow(), second->m_hWnd);
  EXPECT_EQ(tree.GetSelectedItem(), list->FindEntry(second->m_hWnd));

  ASSERT_TRUE(list->IsWindowVisible());
  first->ShowWindow(SW_MINIMIZE);
  Settle(700);
  EXPECT_TRUE(list->IsWindowVisible()) << "one window is not minimised";
  second->ShowWindow(SW_MINIMIZE);
  Settle(700);
  EXPECT_FALSE(list->IsWindowVisible());
  first->ShowWindow(SW_RESTORE);
  activate(first);
  Settle(300);
  EXPECT_TRUE(list->IsWindowVisible());
}

// A message box can always be answered: the window it sits over (whichever is active, if any)
// stays usable while the others wait, and the window list's window too when the box is over it.
TEST_F(FrameActivationTest, AMessageBoxNeverDisablesTheWindowItSitsOver) {
  App().ModalWatcher().Start();
  CMainFrame* frame = NewSong();
  CMainFrame* other = NewSong();
  ASSERT_TRUE(frame && other);
  CWindowListWnd* list = App().GetWindowList();
  ASSERT_NE(list, nullptr);
  Settle(300);
  static HWND s_over;
  static std::vector<HWND> s_waiting;
  static bool s_overEnabled;
  static std::vector<bool> s_waitingEnabled;
  AfxSetMessageBoxHook([](LPCTSTR, LPCTSTR, UINT) {
    s_overEnabled = ::IsWindowEnabled(s_over);
    s_waitingEnabled.clear();
    for (HWND w : s_waiting) s_waitingEnabled.push_back(::IsWindowEnabled(w) != FALSE);
    return IDOK;
  });
  const struct {
    const char* name;
    HWND over;
    std::vector<HWND> waiting;
  } cases[] = {{"a frame that is not the active window", frame->m_hWnd, {other->m_hWnd, list->m_hWnd}},
               {"the window list", list->m_hWnd, {frame->m_hWnd, other->m_hWnd}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s_over = c.over;
    s_waiting = c.waiting;
    ::MessageBox(c.over, "text", "caption", MB_OK);
    EXPECT_TRUE(s_overEnabled);
    EXPECT_EQ(s_waitingEnabled, std::vector<bool>(c.waiting.size(), false));
    for (HWND w : c.waiting) EXPECT_TRUE(::IsWindowEnabled(w));
  }
  AfxSetMessageBoxHook(&zep::shell::test::MessageBoxes::Hook);
}

// A key typed in a plug-in frame that its page does not take runs the main frame's shortcut,
// whichever window of the frame holds the focus: the frame itself (a click on its title bar),
// its Pin button, or the page's window, whose page hands the key to its site from within its
// own module (another application object current) or takes no key at all.
TEST_F(FrameActivationTest, AKeyOnAnyWindowOfAPluginFrameRunsTheMainFramesShortcut) {
  zep::host::test::TestPluginControl* control = ControlBeforeAnyPlugin();
  ASSERT_NE(control, nullptr);
  zep::shell::test::ScopedSystemStore store(Path("system2.stg"));
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->SendMessage(WM_COMMAND, 500 + Base(), 0);
  CPluginFrame* frame = FrameOf(f, 0);
  ASSERT_NE(frame, nullptr);
  CWnd* page = frame->View().GetDlgItem(1);
  ASSERT_NE(page, nullptr);
  ::SetForegroundWindow(frame->m_hWnd);
  for (int i = 0; i < 200 && ::GetActiveWindow() != frame->m_hWnd; ++i) Settle(10);
  ASSERT_EQ(::GetActiveWindow(), frame->m_hWnd);
  const struct {
    const char* name;
    CWnd* focus;
    int forward;
  } rows[] = {{"the frame", frame, 1}, {"the Pin button", &frame->PinButton(), 1},
              {"a page handing keys to its site", page, 1}, {"a page taking no key", page, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    control->pagesForwardKeys = r.forward;
    f->SendMessage(WM_COMMAND, 32809, 0);  // the arrow tool
    ASSERT_EQ(f->BlockArea().GetTool(), 0);
    r.focus->SetFocus();
    Settle(30);
    ASSERT_EQ(::GetFocus(), r.focus->m_hWnd);
    keybd_event('E', 0, 0, 0);  // the eraser
    keybd_event('E', 0, KEYEVENTF_KEYUP, 0);
    AfxPumpPending();
    EXPECT_EQ(f->BlockArea().GetTool(), 32811 - 32809);
  }
  control->pagesForwardKeys = 0;
}

}  // namespace
