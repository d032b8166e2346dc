// Private message loops, the call-window-procedure hook, key names, the critical section and
// the drag tracker of dockable bars.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/CriticalSection.h"
#include "platform/afx/ui/Frame.h"

namespace {

// Checks the toolkit's message handling by posting messages into the thread's queue and then
// reading, pumping or dispatching them by hand. Recording window classes note what reaches their
// window procedure, so a test can tell a message that was merely queued from one that was
// delivered. The docking tests queue a whole mouse or key script first and then start the drag,
// whose own loop reads the script and returns when it ends. The queue, the capture, the hooks and
// this application object are shared by the tests in the process, so tests drain, release, unhook
// or restore what they touched.
CWinApp theApp("ZepLoopTest");

// As offsets from WM_USER these are 1, 2 and 3, the numbers that show up in the hook log.
constexpr UINT WM_ONE = WM_USER + 1, WM_TWO = WM_USER + 2, WM_THREE = WM_USER + 3;

// Notes a message before handing it to CWnd, so default handling still takes place. Sent and
// dispatched messages are recorded alike, in order of arrival.
class Recorder : public CWnd {
 public:
  std::vector<UINT> seen;
  // Holds the lParam of key-down and key-up messages alike; back() is the latest one.
  std::vector<LPARAM> keyParams;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    // The range keeps creation, paint and other system messages out, so tests can compare the
    // whole vector exactly.
    if (m >= WM_USER && m < WM_USER + 100) seen.push_back(m);
    if (m == WM_KEYDOWN || m == WM_KEYUP) keyParams.push_back(l);
    return CWnd::WindowProc(m, w, l);
  }
};

// Drops whatever a test left queued (a quit above all) before the next one.
void DrainQueue() {
  MSG m;
  // Takes messages without dispatching them, so no window reacts to what is dropped; ends when the
  // queue is empty.
  while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST(PrivateLoop, TakesPostedMessagesByWindowAndRangeAndDispatchesThem) {
  Recorder a, b, child;
  ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  ASSERT_TRUE(b.CreateEx(0, nullptr, "b", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &a, 3));
  // Done after the windows are made, so that anything their creation queued is gone and the four
  // posts below are what the filters see.
  DrainQueue();
  ::PostMessage(b.m_hWnd, WM_ONE, 1, 0);
  ::PostMessage(child.m_hWnd, WM_TWO, 2, 0);
  ::PostMessage(a.m_hWnd, WM_THREE, 3, 0);
  ::PostMessage(a.m_hWnd, WM_ONE, 4, 0);

  // The queue now holds, in order: b ONE (1), child TWO (2), a THREE (3), a ONE (4), the numbers
  // being the wParams.
  MSG m;
  // A window filter takes that window and its children, in posting order.
  ASSERT_TRUE(::GetMessage(&m, a.m_hWnd, 0, 0));
  // b's message is older but belongs to another window; the child's comes before a's own.
  EXPECT_EQ(m.hwnd, child.m_hWnd);
  EXPECT_EQ(m.message, WM_TWO);
  // A range filter passes over the messages outside it; PM_NOREMOVE leaves the message queued.
  ASSERT_TRUE(::PeekMessage(&m, nullptr, WM_ONE, WM_ONE, PM_NOREMOVE));
  // A null window filter accepts every window, so the oldest WM_ONE is found, which is b's.
  EXPECT_EQ(m.wParam, 1u);
  // Passes over b's WM_ONE by window and a's WM_THREE by range, leaving both queued.
  ASSERT_TRUE(::PeekMessage(&m, a.m_hWnd, WM_ONE, WM_ONE, PM_REMOVE));
  EXPECT_EQ(m.wParam, 4u);
  // b's WM_ONE is still queued but is not a's. The failed call has to leave m alone, since the
  // dispatch below still uses the message with wParam 4.
  EXPECT_FALSE(::PeekMessage(&m, a.m_hWnd, WM_ONE, WM_ONE, PM_REMOVE));
  // Nothing reached a window yet: the loop owns what it takes.
  EXPECT_TRUE(a.seen.empty() && b.seen.empty() && child.seen.empty());
  ::DispatchMessage(&m);
  EXPECT_EQ(a.seen, std::vector<UINT>{WM_ONE});

  // What the loop left behind reaches the windows through the normal dispatch.
  AfxPumpPending();
  EXPECT_EQ(b.seen, std::vector<UINT>{WM_ONE});
  // WM_THREE was posted before WM_ONE but arrives after it, because the loop picked WM_ONE out of
  // turn and dispatched it first.
  EXPECT_EQ(a.seen, (std::vector<UINT>{WM_ONE, WM_THREE}));
  // The child's message was removed by GetMessage and not dispatched, so it is gone for good.
  EXPECT_TRUE(child.seen.empty());
  a.DestroyWindow();
  b.DestroyWindow();
}

// A drag's loop takes its timer's ticks off the queue and acts on them itself: the timer goes
// on firing although none of them is dispatched.
TEST(PrivateLoop, ATimerTakenWithoutDispatchKeepsFiring) {
  Recorder w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "t", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  DrainQueue();
  ASSERT_NE(w.SetTimer(7, 20, nullptr), 0u);
  int ticks = 0;
  // Four ticks of 20 ms need about 80 ms; the 300 ms limit stops the test from hanging if the
  // timer falls silent.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  MSG m;
  // PeekMessage returns at once when there is no tick, which lets the loop check the deadline;
  // GetMessage would block.
  while (ticks < 4 && std::chrono::steady_clock::now() < end)
    if (::PeekMessage(&m, w.m_hWnd, WM_TIMER, WM_TIMER, PM_REMOVE) && m.wParam == 7) ++ticks;
  w.KillTimer(7);
  // Counting stops at 4, so a smaller number means that the deadline ran out first.
  EXPECT_EQ(ticks, 4);
  w.DestroyWindow();
}

TEST(PrivateLoop, QuitEndsTheLoopWhateverTheFilter) {
  Recorder a;
  ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  DrainQueue();
  ::PostQuitMessage(7);
  MSG m{};
  // The filter admits nothing but WM_ONE for a, yet the quit comes through and makes GetMessage
  // return FALSE.
  EXPECT_FALSE(::GetMessage(&m, a.m_hWnd, WM_ONE, WM_ONE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 7u);
  // A dispatched quit does nothing.
  EXPECT_EQ(::DispatchMessage(&m), 0);
  a.DestroyWindow();
}

// A quit reaching the normal dispatch ends the application's loop; with no such loop running
// (a test, a tool) it leaves the toolkit's nested loops working: a drag or a message box later
// still runs until it is done.
TEST(ApplicationLoop, AQuitEndsItsLoopAndLeavesLaterNestedLoopsRunning) {
  DrainQueue();
  ::PostQuitMessage(5);
  // The quit is queued before the loop starts; Run takes it and returns its code.
  EXPECT_EQ(theApp.Run(), 5);
  // The first pass follows a loop that a quit has ended, the second a quit that was pumped while
  // no application loop was running.
  for (const bool quitAgain : {false, true}) {
    if (quitAgain) {
      ::PostQuitMessage(0);
      AfxPumpPending();
    }
    QEventLoop nested;
    // The nested loop should last these 60 ms. If a leftover quit ended it, exec would return
    // early and miss the 50 ms floor below.
    QTimer::singleShot(60, &nested, &QEventLoop::quit);
    const auto start = std::chrono::steady_clock::now();
    nested.exec();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50))
        << (quitAgain ? "after a quit outside the application's loop" : "after the application's loop ended");
  }
  DrainQueue();
}

TEST(PrivateLoop, MessageForAWindowThatWentIsNotDispatched) {
  auto* gone = new Recorder;
  ASSERT_TRUE(gone->CreateEx(0, nullptr, "g", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  // The handle is copied into the message while the window still exists, as a message left in a
  // queue would hold it.
  MSG m{gone->m_hWnd, WM_ONE, 0, 0, 0, {}};
  gone->DestroyWindow();
  delete gone;
  // The C++ object is deleted by now, so the dispatch has to find that the handle names no window
  // and return 0 without calling anything.
  EXPECT_EQ(::DispatchMessage(&m), 0);
}

// ---- call-window-procedure hooks ----

std::vector<std::string> g_hookLog;
// CallNextHookEx needs the handle of the hook that calls it, so each procedure has its own, set
// before the first message is sent.
HHOOK g_first = nullptr, g_second = nullptr;

// Logs the message and passes it down the chain; without that call, hooks installed earlier would
// not see it. lp points to a CWPSTRUCT describing the sent message, and WM_ONE is logged as "first
// 1".
LRESULT FirstHook(int code, WPARAM wp, LPARAM lp) {
  auto* cwp = reinterpret_cast<CWPSTRUCT*>(lp);
  if (cwp->message >= WM_USER) g_hookLog.push_back("first " + std::to_string(cwp->message - WM_USER));
  return ::CallNextHookEx(g_first, code, wp, lp);
}
// Works like FirstHook but continues from g_second; being installed later, it runs before
// FirstHook.
LRESULT SecondHook(int code, WPARAM wp, LPARAM lp) {
  auto* cwp = reinterpret_cast<CWPSTRUCT*>(lp);
  if (cwp->message >= WM_USER) g_hookLog.push_back("second " + std::to_string(cwp->message - WM_USER));
  return ::CallNextHookEx(g_second, code, wp, lp);
}

// Writes to the same log as the hooks, so one vector shows the order between hooks and window.
class HookedWnd : public CWnd {
 public:
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m >= WM_USER && m < WM_USER + 100) g_hookLog.push_back("window " + std::to_string(m - WM_USER));
    return CWnd::WindowProc(m, w, l);
  }
};

TEST(CallWndProcHook, SeesSentMessagesNewestFirstBeforeTheWindow) {
  HookedWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "h", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  g_first = ::SetWindowsHookEx(WH_CALLWNDPROC, FirstHook, nullptr, ::GetCurrentThreadId());
  // Thread 0 is accepted just as the current thread's id is. This hook goes to the head of the
  // chain.
  g_second = ::SetWindowsHookEx(WH_CALLWNDPROC, SecondHook, nullptr, 0);
  ASSERT_NE(g_first, nullptr);
  ASSERT_NE(g_second, nullptr);
  g_hookLog.clear();
  ::SendMessage(w.m_hWnd, WM_ONE, 0, 0);
  EXPECT_EQ(g_hookLog, (std::vector<std::string>{"second 1", "first 1", "window 1"}));

  // Posted messages pass the hooks by.
  g_hookLog.clear();
  ::PostMessage(w.m_hWnd, WM_TWO, 0, 0);
  AfxPumpPending();
  EXPECT_EQ(g_hookLog, (std::vector<std::string>{"window 2"}));

  EXPECT_TRUE(::UnhookWindowsHookEx(g_second));
  // A handle that was already removed is refused, and the first hook stays in place, as the next
  // send shows.
  EXPECT_FALSE(::UnhookWindowsHookEx(g_second));
  g_hookLog.clear();
  ::SendMessage(w.m_hWnd, WM_THREE, 0, 0);
  EXPECT_EQ(g_hookLog, (std::vector<std::string>{"first 3", "window 3"}));
  // Both hooks have to be off before the test ends, or they would go on logging messages sent by
  // later tests.
  EXPECT_TRUE(::UnhookWindowsHookEx(g_first));
  g_hookLog.clear();
  ::SendMessage(w.m_hWnd, WM_ONE, 0, 0);
  EXPECT_EQ(g_hookLog, (std::vector<std::string>{"window 1"}));
  w.DestroyWindow();
}

// Each call differs from an accepted one in a single argument: the kind, the module or the thread.
// All return null, so there is nothing to unhook.
TEST(CallWndProcHook, RefusesOtherKindsModulesAndThreads) {
  EXPECT_EQ(::SetWindowsHookEx(3, FirstHook, nullptr, 0), nullptr);
  EXPECT_EQ(::SetWindowsHookEx(WH_CALLWNDPROC, FirstHook, reinterpret_cast<HINSTANCE>(1), 0), nullptr);
  EXPECT_EQ(::SetWindowsHookEx(WH_CALLWNDPROC, FirstHook, nullptr, ::GetCurrentThreadId() + 1), nullptr);
}

// ---- key names ----

std::string NameOf(LONG lParam, int size = 30) {
  // The filler text exposes a call that returns 0 without writing: its length of 9 would not
  // match. A size passed in must not exceed these 64 bytes.
  char buf[64] = "unchanged";
  int n = ::GetKeyNameText(lParam, buf, size);
  // The returned length leaves out the terminator and counts what was really copied, also when the
  // name was cut.
  EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
  return buf;
}

TEST(KeyNames, VirtualKeysMapToScanCodesAndEnglishNames) {
  struct Row {
    UINT vk;
    UINT scan;
    bool extended;  // the key as the navigation block sends it
    const char* name;
  };
  // Several rows share a scan code and differ in the extended flag alone: 0x47 is "Num 7" or
  // "Home", 0x53 "Num Del" or "Delete", 0x1D "Ctrl" or "Right Ctrl".
  const Row rows[] = {
      {'A', 0x1E, false, "A"},       {'0', 0x0B, false, "0"},           {VK_OEM_2, 0x35, false, "/"},
      {VK_OEM_1, 0x27, false, ";"},   {VK_OEM_7, 0x28, false, "'"},      {VK_RETURN, 0x1C, false, "Enter"},
      {VK_ESCAPE, 0x01, false, "Esc"}, {VK_SPACE, 0x39, false, "Space"}, {VK_F1, 0x3B, false, "F1"},
      {VK_F12, 0x58, false, "F12"},   {VK_NUMPAD0 + 7, 0x47, false, "Num 7"}, {VK_MULTIPLY, 0x37, false, "Num *"},
      {VK_DECIMAL, 0x53, false, "Num Del"}, {VK_HOME, 0x47, true, "Home"}, {VK_PRIOR, 0x49, true, "Page Up"},
      {VK_NEXT, 0x51, true, "Page Down"}, {VK_DELETE, 0x53, true, "Delete"}, {VK_INSERT, 0x52, true, "Insert"},
      {VK_LEFT, 0x4B, true, "Left"},   {VK_DIVIDE, 0x35, true, "Num /"},  {VK_NUMLOCK, 0x45, true, "Num Lock"},
      {VK_CONTROL, 0x1D, false, "Ctrl"}, {VK_SHIFT, 0x2A, false, "Shift"}, {VK_RSHIFT, 0x36, false, "Right Shift"},
      {VK_RCONTROL, 0x1D, true, "Right Ctrl"}, {VK_CAPITAL, 0x3A, false, "Caps Lock"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The mapping gives the bare scan code; VK_HOME yields 0x47 with no sign of the extended bit.
    EXPECT_EQ(::MapVirtualKey(r.vk, MAPVK_VK_TO_VSC), r.scan);
    // Laid out as in a key message: scan code from bit 16, extended flag in bit 24. Home becomes
    // 0x00470000 | 0x01000000 = 0x01470000.
    LONG lp = static_cast<LONG>((r.scan << 16) | (r.extended ? 1u << 24 : 0));
    EXPECT_EQ(NameOf(lp), r.name);
    // KeyMessageScanBits gets no flag and has to know from the virtual key whether it is extended.
    EXPECT_EQ(KeyMessageScanBits(r.vk), static_cast<LPARAM>(static_cast<ULONG>(lp)));
  }
  // The same scan code names the keypad's key without the extended bit.
  EXPECT_EQ(NameOf(0x47 << 16), "Num 7");
  // With the extended bit, the same code is "Num Lock" in the table above.
  EXPECT_EQ(NameOf(0x45 << 16), "Pause");
  // "Left and right alike" gives the right-hand modifiers the plain names.
  EXPECT_EQ(NameOf((0x36 << 16) | (1 << 25)), "Shift");
  EXPECT_EQ(NameOf((0x1D << 16) | (1 << 24) | (1 << 25)), "Ctrl");
  // Scan codes without a key have no name; a short buffer cuts the name.
  EXPECT_EQ(NameOf(0x7F << 16), "");
  // The size includes the terminator, so 5 leaves room for four characters of "Page Up".
  EXPECT_EQ(NameOf(0x49 << 16 | 1 << 24, 5), "Page");
  char one[1] = {'x'};
  // Room for the terminator alone: the length is 0, but the buffer must still be ended.
  EXPECT_EQ(::GetKeyNameText(0x1E << 16, one, 1), 0);
  EXPECT_EQ(one[0], 0);
  // Keys without a scan code.
  EXPECT_EQ(::MapVirtualKey(VK_LBUTTON, MAPVK_VK_TO_VSC), 0u);
}

TEST(KeyNames, ScanCodesMapBackToVirtualKeysAndCharacters) {
  EXPECT_EQ(::MapVirtualKey(0x1E, MAPVK_VSC_TO_VK), static_cast<UINT>('A'));
  EXPECT_EQ(::MapVirtualKey(0x2A, MAPVK_VSC_TO_VK), VK_SHIFT);
  // The plain mapping gives the side-neutral key; the EX one tells left from right.
  EXPECT_EQ(::MapVirtualKey(0x2A, MAPVK_VSC_TO_VK_EX), VK_LSHIFT);
  EXPECT_EQ(::MapVirtualKey(0x36, MAPVK_VSC_TO_VK_EX), VK_RSHIFT);
  // A bare scan code carries no extended flag, so 0x47 comes back as the keypad's 7 and not as
  // VK_HOME.
  EXPECT_EQ(::MapVirtualKey(0x47, MAPVK_VSC_TO_VK), static_cast<UINT>(VK_NUMPAD0 + 7));
  EXPECT_EQ(::MapVirtualKey(0x7F, MAPVK_VSC_TO_VK), 0u);
  EXPECT_EQ(::MapVirtualKey('Q', MAPVK_VK_TO_CHAR), static_cast<UINT>('Q'));
  EXPECT_EQ(::MapVirtualKey(VK_OEM_4, MAPVK_VK_TO_CHAR), static_cast<UINT>('['));
  EXPECT_EQ(::MapVirtualKey(VK_DIVIDE, MAPVK_VK_TO_CHAR), static_cast<UINT>('/'));
  EXPECT_EQ(::MapVirtualKey(VK_F5, MAPVK_VK_TO_CHAR), 0u);
}

// Finds the Qt widget behind a window by hit-testing a point just inside its client area. The
// window has to be shown and uncovered there, otherwise the result is null or another widget.
QWidget* WidgetOf(CWnd& w) {
  CPoint p(1, 1);
  w.ClientToScreen(&p);
  return QApplication::widgetAt(p.x, p.y);
}

TEST(KeyNames, KeyMessagesCarryTheScanCodeTheirNamesComeFrom) {
  Recorder w;
  // Must be visible, because WidgetOf looks it up by screen position.
  ASSERT_TRUE(w.CreateEx(0, nullptr, "k", WS_POPUP | WS_VISIBLE, 300, 300, 80, 60, nullptr, nullptr));
  AfxPumpPending();
  QWidget* qw = WidgetOf(w);
  ASSERT_NE(qw, nullptr);
  const struct {
    int key;
    // Qt uses Key_Slash for both slash keys; the keypad modifier is what makes this one "Num /".
    Qt::KeyboardModifiers mods;
    const char* name;
  } keys[] = {{Qt::Key_PageUp, Qt::NoModifier, "Page Up"},
              {Qt::Key_Slash, Qt::KeypadModifier, "Num /"},
              {Qt::Key_B, Qt::NoModifier, "B"}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    w.keyParams.clear();
    QKeyEvent down(QEvent::KeyPress, k.key, k.mods);
    // sendEvent delivers before it returns, so keyParams can be read without pumping.
    QApplication::sendEvent(qw, &down);
    ASSERT_FALSE(w.keyParams.empty());
    EXPECT_EQ(NameOf(static_cast<LONG>(w.keyParams.back())), k.name);
  }
  w.DestroyWindow();
}

// ---- critical section ----

TEST(CriticalSectionObject, ReentersOnItsThreadAndExcludesOthers) {
  CCriticalSection cs;
  ASSERT_TRUE(cs.Lock());
  // Each Lock needs its own Unlock, so the section is free after the second Unlock below.
  ASSERT_TRUE(cs.Lock());  // the owner enters again
  std::atomic<bool> entered{false};
  std::thread other([&]() {
    cs.Lock();
    entered = true;
    cs.Unlock();
  });
  // Gives the other thread time to reach Lock; if it were let in, entered would be true by the
  // check.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(entered);
  cs.Unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(entered);  // still held once
  // Has to come before join, since the other thread cannot finish until it gets the section.
  cs.Unlock();
  other.join();
  EXPECT_TRUE(entered);
}

// ---- docking ----

class DockFrame : public CFrameWnd {};

class TestBar : public CControlBar {
 public:
  // A fixed size that depends on the orientation alone: 120 by 24 lying, 24 by 120 standing.
  CSize CalcFixedLayout(BOOL, BOOL horz) override { return horz ? CSize(120, 24) : CSize(24, 120); }
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
};

// A floating frame class of the frame's own choosing.
class CountedMiniFrame : public CMiniDockFrameWnd {
  // Gives the class the runtime information by which a frame can create it from
  // m_pFloatingFrameClass.
  DECLARE_DYNCREATE(CountedMiniFrame)
 public:
  // Runs on across tests without a reset, so compare it with a value read beforehand.
  static int made;
  BOOL Create(CWnd* parent, DWORD style) override {
    ++made;
    return CMiniDockFrameWnd::Create(parent, style);
  }
};
int CountedMiniFrame::made = 0;
IMPLEMENT_DYNCREATE(CountedMiniFrame, CMiniDockFrameWnd)

class Docking : public ::testing::Test {
 protected:
  void SetUp() override {
    DrainQueue();
    // Made with new because a CFrameWnd deletes itself when its window is destroyed; TearDown
    // therefore calls DestroyWindow and no delete.
    frame = new DockFrame;
    ASSERT_TRUE(frame->Create(nullptr, "dock", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 600, 500)));
    // Creates the dock bars at the frame's sides, which must exist before DockControlBar can name
    // one.
    frame->EnableDocking(CBRS_ALIGN_ANY);
    ASSERT_TRUE(bar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 24), frame, AFX_IDW_TOOLBAR + 5));
    bar.SetBarStyle(CBRS_ALIGN_TOP);
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame->AddControlBar(&bar);
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    // Places the docked bar, so that BarCorner reads its real position from here on.
    frame->RecalcLayout();
    AfxPumpPending();
  }
  void TearDown() override {
    // The bar is a member of the fixture and outlives the frame object, so its window is taken
    // down first, while its parent still exists.
    bar.DestroyWindow();
    frame->DestroyWindow();
    AfxPumpPending();
    DrainQueue();
  }
  // Queues a mouse message for the bar at a screen point, as the drag loop will read it.
  void QueueMouse(UINT msg, CPoint screen) {
    // Mouse messages carry client coordinates. They are worked out from where the bar is now, so
    // queue them before the drag and while the bar stays put.
    CPoint p = screen;
    bar.ScreenToClient(&p);
    ::PostMessage(bar.m_hWnd, msg, 0, MAKELPARAM(p.x, p.y));
  }
  CPoint BarCorner() {
    CRect r;
    bar.GetWindowRect(&r);
    return r.TopLeft();
  }
  // 0 means that the bar has no dock bar. A floating bar does have one, inside its floating frame,
  // so use IsFloating to tell the two apart.
  UINT DockedOn() { return bar.m_pDockBar ? static_cast<UINT>(bar.m_pDockBar->GetDlgCtrlID()) : 0; }

  DockFrame* frame = nullptr;
  TestBar bar;
};

TEST_F(Docking, EnableDockingGivesTheBarADockContext) {
  ASSERT_NE(bar.m_pDockContext, nullptr);
  EXPECT_EQ(bar.m_pDockContext->m_pBar, &bar);
  TestBar plain;
  ASSERT_TRUE(plain.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), frame, 77));
  // With no side allowed there is nothing to dock to, and no context is made.
  plain.EnableDocking(0);
  EXPECT_EQ(plain.m_pDockContext, nullptr);
  plain.DestroyWindow();
}

TEST_F(Docking, DoubleClickTogglesBetweenDockedAndFloatingPlaces) {
  ASSERT_EQ(DockedOn(), AFX_IDW_DOCKBAR_TOP);
  CPoint docked = BarCorner();
  ::SendMessage(bar.m_hWnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
  ASSERT_TRUE(bar.IsFloating());
  // Never floated before: it floats where it was docked.
  CRect floatFrame;
  // The bar sits in a dock bar, and that dock bar's parent is the floating frame.
  bar.m_pDockBar->GetParent()->GetWindowRect(&floatFrame);
  EXPECT_EQ(floatFrame.TopLeft(), docked);
  ::SendMessage(bar.m_hWnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_EQ(DockedOn(), AFX_IDW_DOCKBAR_TOP);
}

TEST_F(Docking, DragReleasedOutsideTheDockBarsFloatsAtTheOutline) {
  CPoint start = BarCorner() + CPoint(4, 4);
  CPoint end = start + CPoint(150, 200);
  // The script goes in before StartDrag, which keeps control until the drag ends; without a queued
  // button-up it would have nothing to finish on.
  QueueMouse(WM_MOUSEMOVE, start + CPoint(50, 90));
  QueueMouse(WM_MOUSEMOVE, end);
  QueueMouse(WM_LBUTTONUP, end);
  bar.m_pDockContext->StartDrag(start);
  ASSERT_TRUE(bar.IsFloating());
  // The drag takes the capture for its duration and has to give it back.
  EXPECT_NE(::GetCapture(), bar.m_hWnd);
  EXPECT_EQ(bar.m_pDockContext->m_ptMRUFloatPos, bar.m_pDockContext->m_rectFrameDragHorz.TopLeft());
  CRect floatFrame;
  bar.m_pDockBar->GetParent()->GetWindowRect(&floatFrame);
  EXPECT_EQ(floatFrame.TopLeft(), bar.m_pDockContext->m_ptMRUFloatPos);
  // Released as a horizontal outline, the bar is remembered as floating with the top alignment.
  EXPECT_EQ(bar.m_pDockContext->m_dwMRUFloatStyle & CBRS_ALIGN_ANY, CBRS_ALIGN_TOP);
}

TEST_F(Docking, DragOntoASideDocksThereAndIsRememberedForTheToggle) {
  // (700, 700) lies outside the frame, which spans 100 to 600 by 100 to 500, so the drag starts
  // from a floating bar.
  frame->FloatControlBar(&bar, CPoint(700, 700));
  ASSERT_TRUE(bar.IsFloating());
  CRect left;
  frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT)->GetWindowRect(&left);
  CPoint start = BarCorner() + CPoint(4, 4);
  CPoint over(left.left + 2, left.top + 40);
  QueueMouse(WM_MOUSEMOVE, over);
  QueueMouse(WM_LBUTTONUP, over);
  bar.m_pDockContext->StartDrag(start);
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_EQ(DockedOn(), AFX_IDW_DOCKBAR_LEFT);
  // The drop also updates the side that ToggleDocking returns to, replacing the top side from
  // SetUp.
  EXPECT_EQ(bar.m_pDockContext->m_uMRUDockID, AFX_IDW_DOCKBAR_LEFT);
  // Floated by the toggle and toggled back, it returns to the left side.
  bar.m_pDockContext->ToggleDocking();
  ASSERT_TRUE(bar.IsFloating());
  bar.m_pDockContext->ToggleDocking();
  EXPECT_EQ(DockedOn(), AFX_IDW_DOCKBAR_LEFT);
}

TEST_F(Docking, ControlHeldForcesAFloatingFrame) {
  CRect top;
  frame->GetControlBar(AFX_IDW_DOCKBAR_TOP)->GetWindowRect(&top);
  CPoint start = BarCorner() + CPoint(4, 4);
  ::PostMessage(bar.m_hWnd, WM_KEYDOWN, VK_CONTROL, 0);
  // Three pixels keep the pointer over the top side, where a release would dock; the Ctrl key-down
  // queued ahead of it is what makes the bar float.
  QueueMouse(WM_MOUSEMOVE, start + CPoint(3, 0));
  QueueMouse(WM_LBUTTONUP, start + CPoint(3, 0));
  bar.m_pDockContext->StartDrag(start);
  EXPECT_TRUE(bar.IsFloating());
}

TEST_F(Docking, EscapeOrRightButtonCancelsAndKeepsTheBarWhereItWas) {
  // The second pass reuses the bar, so it depends on the first having left it docked at the top.
  for (bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "escape" : "right button");
    CPoint start = BarCorner() + CPoint(4, 4);
    QueueMouse(WM_MOUSEMOVE, start + CPoint(200, 250));
    if (escape) ::PostMessage(bar.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    else QueueMouse(WM_RBUTTONDOWN, start + CPoint(200, 250));
    // Queued behind the cancel: a loop that missed the cancel would end here with the bar
    // floating, and the test would fail instead of hanging.
    QueueMouse(WM_LBUTTONUP, start + CPoint(200, 250));
    bar.m_pDockContext->StartDrag(start);
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(DockedOn(), AFX_IDW_DOCKBAR_TOP);
    EXPECT_NE(::GetCapture(), bar.m_hWnd);
    DrainQueue();  // the button-up after the cancel
  }
}

TEST_F(Docking, QuitDuringADragEndsItAndIsPostedAgain) {
  CPoint start = BarCorner() + CPoint(4, 4);
  QueueMouse(WM_MOUSEMOVE, start + CPoint(200, 250));
  ::PostQuitMessage(3);
  // The drag must stop at the quit and leave this message unread; had it been read, the bar would
  // float.
  QueueMouse(WM_LBUTTONUP, start + CPoint(200, 250));
  bar.m_pDockContext->StartDrag(start);
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_NE(::GetCapture(), bar.m_hWnd);
  // The quit waits behind the button-up for the loop outside.
  MSG m;
  ASSERT_TRUE(::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_LBUTTONUP));
  ASSERT_TRUE(::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  // The exit code survives the quit being taken and posted again.
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(Docking, NoDragWhileAnotherWindowHasTheCapture) {
  Recorder other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "o", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr));
  other.SetCapture();
  CPoint start = BarCorner() + CPoint(4, 4);
  // Stays unread when the drag is refused; TearDown clears it.
  QueueMouse(WM_LBUTTONUP, start + CPoint(200, 250));
  bar.m_pDockContext->StartDrag(start);
  EXPECT_FALSE(bar.m_pDockContext->m_bDragging);
  // A refused drag must leave the other window's capture alone.
  EXPECT_EQ(::GetCapture(), other.m_hWnd);
  EXPECT_FALSE(bar.IsFloating());
  ::ReleaseCapture();
  other.DestroyWindow();
}

TEST_F(Docking, OtherMessagesAreDispatchedDuringTheDrag) {
  Recorder other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "o", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr));
  CPoint start = BarCorner() + CPoint(4, 4);
  ::PostMessage(other.m_hWnd, WM_TWO, 0, 0);
  QueueMouse(WM_LBUTTONUP, start);
  bar.m_pDockContext->StartDrag(start);
  // Checked without pumping, so the message can only have been dispatched by the drag's own loop
  // before it read the button-up.
  EXPECT_EQ(other.seen, std::vector<UINT>{WM_TWO});
  other.DestroyWindow();
}

TEST_F(Docking, FloatingFramesComeFromTheFramesFloatingFrameClass) {
  // Set before the bar is floated, since the frame is created from this class at that moment.
  frame->m_pFloatingFrameClass = RUNTIME_CLASS(CountedMiniFrame);
  int before = CountedMiniFrame::made;
  frame->FloatControlBar(&bar, CPoint(650, 650));
  ASSERT_TRUE(bar.IsFloating());
  EXPECT_EQ(CountedMiniFrame::made, before + 1);
  EXPECT_TRUE(bar.m_pDockBar->GetParent()->IsKindOf(RUNTIME_CLASS(CountedMiniFrame)));
  // Re-docking with no dock bar named takes the first side the bar allows.
  frame->ReDockControlBar(&bar, nullptr);
  EXPECT_EQ(DockedOn(), AFX_IDW_DOCKBAR_TOP);
}

}  // namespace

namespace {

// The first top-level frame made becomes the main window, whose end ends the message loop; a
// frame inside another window never does, so closing a page leaves the program running.
TEST(MainWindow, OnlyATopLevelFrameBecomesTheMainWindow) {
  DrainQueue();
  CWnd* before = theApp.m_pMainWnd;
  // Cleared because a frame takes this role only while no main window is set; the old value is put
  // back at the end.
  theApp.m_pMainWnd = nullptr;
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
  auto* page = new CFrameWnd;
  ASSERT_TRUE(page->Create(nullptr, "page", WS_CHILD, CRect(0, 0, 100, 100), &owner));
  page->InitialUpdateFrame(nullptr, TRUE);
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
  page->DestroyWindow();
  MSG m;
  // The filter looks for a quit alone, so other messages left by the closing page do not matter.
  // The drain at the start rules out an older quit.
  EXPECT_FALSE(::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "closing a page ended the loop";

  auto* top = new CFrameWnd;
  ASSERT_TRUE(top->Create(nullptr, "top", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100)));
  top->InitialUpdateFrame(nullptr, FALSE);
  EXPECT_EQ(theApp.m_pMainWnd, top);
  top->DestroyWindow();
  // Destroying the main window posts the quit; it is removed here so that it cannot end a later
  // loop.
  EXPECT_TRUE(::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  owner.DestroyWindow();
  theApp.m_pMainWnd = before;
  DrainQueue();
}

}  // namespace
