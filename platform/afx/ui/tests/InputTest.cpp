// Toolkit input becomes window messages: buttons with key states and client coordinates,
// double clicks by class style, capture, the context menu after a right click, the wheel
// passed up to the parent, clicks on statics, and keys with their characters.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Cursors.h"
#include "platform/afx/ui/Keyboard.h"
#include "platform/afx/ui/Resource.h"

namespace {

// Records the key-downs its pre-translation sees; a shortcut key takes Q.
class InputTestApp : public CWinApp {
 public:
  using CWinApp::CWinApp;
  std::vector<WPARAM>* keysSeen = nullptr;
  HWND accelTarget = nullptr;
  HACCEL accel = nullptr;
  BOOL PreTranslateMessage(MSG* m) override {
    if (accel && ::TranslateAccelerator(accelTarget, accel, m)) return TRUE;
    if (!keysSeen || m->message != WM_KEYDOWN) return CWinApp::PreTranslateMessage(m);
    keysSeen->push_back(m->wParam);
    return m->wParam == 'Q';
  }
};
InputTestApp theApp("ZepInputTest");

struct Seen {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};

class Recorder : public CWnd {
 public:
  std::vector<Seen> seen;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    switch (m) {
      case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_RBUTTONUP:
      case WM_CONTEXTMENU: case WM_MOUSEWHEEL: case WM_MOUSEMOVE: case WM_KEYDOWN: case WM_CHAR:
      case WM_KEYUP:
        seen.push_back({m, w, l});
        break;
      default:
        break;
    }
    return CWnd::WindowProc(m, w, l);
  }
  int Count(UINT m) const {
    return static_cast<int>(std::count_if(seen.begin(), seen.end(), [m](const Seen& s) { return s.msg == m; }));
  }
  const Seen* Last(UINT m) const {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
      if (it->msg == m) return &*it;
    return nullptr;
  }
};

QWidget* WidgetOf(CWnd& w) {
  // The window's own widget is the one at its client origin.
  CPoint p(1, 1);
  w.ClientToScreen(&p);
  return QApplication::widgetAt(p.x, p.y);
}

void Mouse(QWidget* w, QEvent::Type t, QPoint at, Qt::MouseButton b, Qt::MouseButtons bs, Qt::KeyboardModifiers m = Qt::NoModifier) {
  QMouseEvent e(t, QPointF(at), QPointF(w->mapToGlobal(at)), b, bs, m);
  QApplication::sendEvent(w, &e);
}

TEST(Input, MouseKeyboardAndWheelAsMessages) {
  Recorder parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "in", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr));
  Recorder child;
  ASSERT_TRUE(child.Create(AfxRegisterWndClass(CS_DBLCLKS), nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 20, 110, 120), &parent, 5));
  Recorder plain;  // no CS_DBLCLKS: a second click is a second button-down
  ASSERT_TRUE(plain.Create(AfxRegisterWndClass(0), nullptr, WS_CHILD | WS_VISIBLE, CRect(120, 20, 190, 120), &parent, 6));
  AfxPumpPending();
  QWidget* cw = WidgetOf(child);
  QWidget* pw = WidgetOf(plain);
  ASSERT_NE(cw, nullptr);
  ASSERT_NE(pw, nullptr);

  Mouse(cw, QEvent::MouseButtonPress, QPoint(7, 9), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  const Seen* down = child.Last(WM_LBUTTONDOWN);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->wp, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(CPoint(down->lp), CPoint(7, 9));
  Mouse(cw, QEvent::MouseButtonRelease, QPoint(7, 9), Qt::LeftButton, Qt::NoButton);
  Mouse(cw, QEvent::MouseButtonDblClick, QPoint(7, 9), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(child.Count(WM_LBUTTONDBLCLK), 1);
  Mouse(pw, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
  Mouse(pw, QEvent::MouseButtonDblClick, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(plain.Count(WM_LBUTTONDBLCLK), 0);
  EXPECT_EQ(plain.Count(WM_LBUTTONDOWN), 2);

  // Capture: moves over another window go to the capturing one, in its coordinates.
  child.SetCapture();
  Mouse(pw, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::LeftButton);
  const Seen* move = child.Last(WM_MOUSEMOVE);
  ASSERT_NE(move, nullptr);
  CPoint expect(5, 5);
  plain.ClientToScreen(&expect);
  child.ScreenToClient(&expect);
  EXPECT_EQ(CPoint(move->lp), expect);
  ReleaseCapture();

  // A right click ends in WM_CONTEXTMENU with screen coordinates, passed up to the parent.
  Mouse(cw, QEvent::MouseButtonRelease, QPoint(4, 4), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(child.Count(WM_RBUTTONUP), 1);
  const Seen* ctx = parent.Last(WM_CONTEXTMENU);
  ASSERT_NE(ctx, nullptr);
  CPoint at(4, 4);
  child.ClientToScreen(&at);
  EXPECT_EQ(CPoint(ctx->lp), at);
  EXPECT_EQ(reinterpret_cast<HWND>(ctx->wp), child.m_hWnd);

  // The wheel: delta in the high word, then up to the parent when unhandled.
  QWheelEvent wheel(QPointF(3, 3), QPointF(cw->mapToGlobal(QPoint(3, 3))), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(cw, &wheel);
  const Seen* w = parent.Last(WM_MOUSEWHEEL);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(w->wp), -120);
  EXPECT_EQ(GET_KEYSTATE_WPARAM(w->wp), MK_CONTROL);

  // Keys: the virtual key, then its character.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(cw, &key);
  const Seen* kd = child.Last(WM_KEYDOWN);
  ASSERT_NE(kd, nullptr);
  EXPECT_EQ(kd->wp, static_cast<WPARAM>('A'));
  const Seen* ch = child.Last(WM_CHAR);
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->wp, static_cast<WPARAM>('a'));
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(cw, &up);
  EXPECT_EQ(child.Last(WM_KEYUP)->wp, static_cast<WPARAM>(VK_DELETE));
  parent.DestroyWindow();
}

// A static with SS_NOTIFY hears the click itself and tells its parent; another static lets it
// through to the parent.
class ClickParent : public Recorder {
 public:
  std::vector<WPARAM> commands;
  BOOL OnCommand(WPARAM w, LPARAM l) override {
    commands.push_back(w);
    return CWnd::OnCommand(w, l);
  }
};
class ClickStatic : public CStatic {
 public:
  int downs = 0;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_LBUTTONDOWN) ++downs;
    return CStatic::WindowProc(m, w, l);
  }
};

TEST(Input, ANotifyingStaticTakesItsClicksAndTellsItsParent) {
  ClickParent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "statics", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr));
  ClickStatic notify, plain;
  ASSERT_TRUE(notify.Create("notify", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 10, 90, 40), &parent, 7));
  ASSERT_TRUE(plain.Create("plain", WS_CHILD | WS_VISIBLE, CRect(100, 10, 180, 40), &parent, 8));
  AfxPumpPending();
  QWidget* nw = WidgetOf(notify);
  QWidget* pw = WidgetOf(plain);
  ASSERT_NE(nw, nullptr);
  ASSERT_NE(pw, nullptr);
  Mouse(nw, QEvent::MouseButtonPress, QPoint(4, 5), Qt::LeftButton, Qt::LeftButton);
  Mouse(nw, QEvent::MouseButtonRelease, QPoint(4, 5), Qt::LeftButton, Qt::NoButton);
  Mouse(nw, QEvent::MouseButtonDblClick, QPoint(4, 5), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(notify.downs, 1);
  EXPECT_EQ(parent.commands, (std::vector<WPARAM>{MAKEWPARAM(7, STN_CLICKED), MAKEWPARAM(7, STN_DBLCLK)}));
  EXPECT_EQ(parent.Count(WM_LBUTTONDOWN), 0);
  // The plain static's click reaches the parent at the parent's point.
  parent.commands.clear();
  Mouse(pw, QEvent::MouseButtonPress, QPoint(4, 5), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(plain.downs, 0);
  EXPECT_TRUE(parent.commands.empty());
  const Seen* down = parent.Last(WM_LBUTTONDOWN);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(CPoint(down->lp), CPoint(104, 15));
  parent.DestroyWindow();
}

}  // namespace

namespace {

// Keys as the keyboard would send them: the thread's pre-translation sees each key first, and
// what it leaves reaches the focused edit as text, Shift held between calls.
class KeyLogWnd : public CWnd {
 public:
  std::vector<UINT> keys;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR) keys.push_back(m);
    return CWnd::WindowProc(m, w, l);
  }
};

TEST(Input, SynthesizedKeysGoThroughPreTranslationToTheFocus) {
  KeyLogWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "keys", WS_POPUP | WS_VISIBLE, 0, 0, 200, 60, nullptr, nullptr));
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 180, 20), &top, 21));
  top.SetActiveWindow();
  edit.SetFocus();
  AfxPumpPending();
  std::vector<WPARAM> seen;
  theApp.keysSeen = &seen;
  const auto press = [](BYTE vk) {
    keybd_event(vk, 0, 0, 0);
    keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
  };
  keybd_event(VK_SHIFT, 0, 0, 0);
  press('B');
  keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
  // Up is no key of a one-line edit: the toolkit offers it to the edit's parents, yet it is
  // pre-translated once only and the parent window never gets it.
  const BYTE rest[] = {'A', 'Q', 'S', 'S', static_cast<BYTE>(VK_SPACE), '2', static_cast<BYTE>(VK_UP)};
  for (BYTE vk : rest) press(vk);
  theApp.keysSeen = nullptr;
  CString text;
  edit.GetWindowText(text);
  EXPECT_STREQ(text, "Bass 2");
  EXPECT_EQ(seen, (std::vector<WPARAM>{VK_SHIFT, 'B', 'A', 'Q', 'S', 'S', VK_SPACE, '2', VK_UP}));
  EXPECT_TRUE(top.keys.empty()) << "the edit's parent got " << top.keys.size() << " key messages";
  top.DestroyWindow();
}

// The keyboard's context menu: Shift+F10 on its key-down, the context-menu key on its release,
// both at the point -1, -1 and passed up like a mouse-made one, with both keys reported down
// while Shift+F10 is handled; an accelerator that binds Shift+F10 keeps it.
class MenuKeyWnd : public Recorder {
 public:
  bool f10Down = false, shiftDown = false;
  std::vector<WPARAM> commands;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_CONTEXTMENU) {
      f10Down = ::GetKeyState(VK_F10) < 0;
      shiftDown = ::GetKeyState(VK_SHIFT) < 0;
    }
    if (m == WM_COMMAND) commands.push_back(w);
    return Recorder::WindowProc(m, w, l);
  }
};

TEST(Input, KeyboardContextMenuComesAfterTheAccelerators) {
  MenuKeyWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "menu keys", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  Recorder child;
  ASSERT_TRUE(child.Create(AfxRegisterWndClass(0), nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 100, 60), &parent, 9));
  parent.SetActiveWindow();
  child.SetFocus();
  AfxPumpPending();
  const auto key = [](BYTE vk, bool down) { keybd_event(vk, 0, down ? 0 : KEYEVENTF_KEYUP, 0); };
  const auto menuKey = [&](bool down) {
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Menu, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &e);
  };
  struct Case {
    const char* name;
    bool bindShiftF10;
    std::function<void()> down, up;
    int menusAfterDown, menusAfterUp, commands;
  };
  const Case cases[] = {
      {"Shift+F10", false, [&] { key(VK_SHIFT, true); key(VK_F10, true); },
       [&] { key(VK_F10, false); key(VK_SHIFT, false); }, 1, 1, 0},
      {"F10 alone", false, [&] { key(VK_F10, true); }, [&] { key(VK_F10, false); }, 0, 0, 0},
      {"Shift+F9", false, [&] { key(VK_SHIFT, true); key(VK_F9, true); },
       [&] { key(VK_F9, false); key(VK_SHIFT, false); }, 0, 0, 0},
      {"context-menu key", false, [&] { menuKey(true); }, [&] { menuKey(false); }, 0, 1, 0},
      {"Shift+F10 bound", true, [&] { key(VK_SHIFT, true); key(VK_F10, true); },
       [&] { key(VK_F10, false); key(VK_SHIFT, false); }, 0, 0, 1},
  };
  const ACCEL bound{FVIRTKEY | FSHIFT, VK_F10, 41000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parent.seen.clear();
    child.seen.clear();
    parent.commands.clear();
    parent.f10Down = parent.shiftDown = false;
    if (c.bindShiftF10) {
      theApp.accel = CreateAcceleratorTable(&bound, 1);
      theApp.accelTarget = parent.m_hWnd;
    }
    c.down();
    EXPECT_EQ(parent.Count(WM_CONTEXTMENU), c.menusAfterDown);
    c.up();
    EXPECT_EQ(parent.Count(WM_CONTEXTMENU), c.menusAfterUp);
    EXPECT_EQ(child.Count(WM_CONTEXTMENU), c.menusAfterUp);
    EXPECT_EQ(parent.commands.size(), static_cast<size_t>(c.commands));
    if (const Seen* ctx = parent.Last(WM_CONTEXTMENU)) {
      EXPECT_EQ(ctx->lp, MAKELPARAM(-1, -1));
      EXPECT_EQ(reinterpret_cast<HWND>(ctx->wp), child.m_hWnd);
      if (c.menusAfterDown) {
        EXPECT_TRUE(parent.f10Down);
        EXPECT_TRUE(parent.shiftDown);
      }
    }
    if (c.bindShiftF10) {
      DestroyAcceleratorTable(theApp.accel);
      theApp.accel = nullptr;
    }
    EXPECT_GE(::GetKeyState(VK_F10), 0) << "F10 is reported down after its release";
  }
  parent.DestroyWindow();
}

// Ctrl and Alt pressed by keybd_event are down for GetKeyState until their release, also when no
// window has the focus to take the key (a drag's Ctrl read at the release).
TEST(Input, HeldModifiersAreDownWithoutAFocusedWindow) {
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  ASSERT_EQ(QApplication::focusWidget(), nullptr);
  for (BYTE vk : {static_cast<BYTE>(VK_CONTROL), static_cast<BYTE>(VK_MENU)}) {
    SCOPED_TRACE(static_cast<int>(vk));
    ASSERT_GE(::GetKeyState(vk), 0);
    keybd_event(vk, 0, 0, 0);
    EXPECT_LT(::GetKeyState(vk), 0);
    keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_GE(::GetKeyState(vk), 0);
  }
}

// While a key or mouse message is handled, GetKeyState tells the modifiers that input came with,
// not the keyboard's state when the program comes round to it: a Ctrl+Up handled after Ctrl was
// let go still has its Ctrl. A modifier key's own press counts it down, its release up.
class ModifierWnd : public Recorder {
 public:
  std::vector<std::pair<UINT, bool>> ctrlAt, shiftAt;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_LBUTTONDOWN) {
      ctrlAt.push_back({m, ::GetKeyState(VK_CONTROL) < 0});
      shiftAt.push_back({m, ::GetKeyState(VK_SHIFT) < 0});
    }
    return Recorder::WindowProc(m, w, l);
  }
};

TEST(Input, KeyStateIsThatOfTheInputBeingHandled) {
  ModifierWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "modifiers", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  wnd.SetActiveWindow();
  wnd.SetFocus();
  AfxPumpPending();
  QWidget* widget = QApplication::focusWidget();
  ASSERT_NE(widget, nullptr);
  const auto key = [&](QEvent::Type type, int k, Qt::KeyboardModifiers m) {
    QKeyEvent e(type, k, m);
    QApplication::sendEvent(widget, &e);
  };
  struct Case {
    const char* name;
    std::function<void()> send;
    UINT msg;
    bool ctrl, shift;
  };
  const Case cases[] = {
      {"Ctrl+Up", [&] { key(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier); }, WM_KEYDOWN, true, false},
      {"Up", [&] { key(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier); }, WM_KEYDOWN, false, false},
      {"Ctrl's press, state before it", [&] { key(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier); },
       WM_KEYDOWN, true, false},
      {"Ctrl's release, state before it", [&] { key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier); },
       WM_KEYUP, false, false},
      {"Shift+click",
       [&] {
         QMouseEvent e(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton, Qt::LeftButton,
                       Qt::ShiftModifier);
         QApplication::sendEvent(widget, &e);
         QMouseEvent r(QEvent::MouseButtonRelease, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton, Qt::NoButton,
                       Qt::ShiftModifier);
         QApplication::sendEvent(widget, &r);
       },
       WM_LBUTTONDOWN, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wnd.ctrlAt.clear();
    wnd.shiftAt.clear();
    c.send();
    ASSERT_FALSE(wnd.ctrlAt.empty());
    EXPECT_EQ(wnd.ctrlAt.front(), std::make_pair(c.msg, c.ctrl));
    EXPECT_EQ(wnd.shiftAt.front(), std::make_pair(c.msg, c.shift));
  }
  key(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
  wnd.DestroyWindow();
}

}  // namespace

// ---- focus notifications of edit and combo controls ----

namespace {

class FocusParent : public CWnd {
 public:
  std::vector<std::string> log;
  afx_msg void OnEditSet() { log.push_back("en-set"); }
  afx_msg void OnEditKill() { log.push_back("en-kill"); }
  afx_msg void OnComboSet() { log.push_back("cbn-set"); }
  afx_msg void OnComboKill() { log.push_back("cbn-kill"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(FocusParent, CWnd)
  ON_EN_SETFOCUS(21, &FocusParent::OnEditSet)
  ON_EN_KILLFOCUS(21, &FocusParent::OnEditKill)
  ON_CONTROL(CBN_SETFOCUS, 22, &FocusParent::OnComboSet)
  ON_CBN_KILLFOCUS(22, &FocusParent::OnComboKill)
END_MESSAGE_MAP()

// An edit of the program's own class: it logs the focus messages it gets as a window.
class FocusEdit : public CEdit {
 public:
  std::vector<std::string>* log = nullptr;
  HWND next = nullptr;
  afx_msg void OnSetFocus(CWnd* old) {
    log->push_back("wm-set");
    CEdit::OnSetFocus(old);
  }
  afx_msg void OnKillFocus(CWnd* taker) {
    log->push_back("wm-kill");
    next = taker ? taker->GetSafeHwnd() : nullptr;
    CEdit::OnKillFocus(taker);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(FocusEdit, CEdit)
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

// The parent hears its controls gain and lose the focus, after the control itself has heard it as
// a window's message (naming the window that took the focus). A window destroyed while one of its
// controls holds the focus takes the controls' toolkit halves with it, and the focus leaving
// them afterwards (here when their top-level window goes) reaches no freed window.
TEST(Input, FocusNotificationsEndWithTheirControls) {
  for (bool comboLast : {false, true}) {
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, 0, 0, 240, 120, nullptr, nullptr));
    FocusParent p;
    ASSERT_TRUE(p.Create(nullptr, "p", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &top, 30));
    FocusEdit edit;
    edit.log = &p.log;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 100, 20), &p, 21));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 30, 100, 50), &p, 22));
    top.SetActiveWindow();
    edit.SetFocus();
    AfxPumpPending();
    combo.SetFocus();
    AfxPumpPending();
    EXPECT_EQ(edit.next, combo.GetSafeHwnd());
    std::vector<std::string> want = {"wm-set", "en-set", "wm-kill", "en-kill", "cbn-set"};
    if (!comboLast) {
      edit.SetFocus();
      AfxPumpPending();
      want.insert(want.end(), {"cbn-kill", "wm-set", "en-set"});
    }
    EXPECT_EQ(p.log, want);
    QPointer<QWidget> editWidget = WidgetOf(edit);
    ASSERT_FALSE(editWidget.isNull());
    p.DestroyWindow();
    top.DestroyWindow();
    AfxPumpPending();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editWidget.isNull()) << "the edit's widget outlives its window";
  }
}

}  // namespace
namespace {
// Sets the made cursor whenever the pointer is over its client area.
class CursorWnd : public CWnd {
 public:
  HCURSOR cursor = nullptr;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_SETCURSOR && LOWORD(l) == HTCLIENT) {
      SetCursor(cursor);
      return TRUE;
    }
    return CWnd::WindowProc(m, w, l);
  }
};
}  // namespace

// A cursor made from its planes: black, white and clear pixels where the planes put them, its
// hot spot, shown by the window that sets it; destroying it leaves no current cursor.
TEST(Input, CursorsMadeFromPlanes) {
  // 16 x 2: row 0 black, white, clear, inverted, then clear; row 1 clear.
  const BYTE andPlane[4] = {0x3F, 0xFF, 0xFF, 0xFF}, xorPlane[4] = {0x50, 0x00, 0x00, 0x00};
  EXPECT_EQ(CreateCursor(nullptr, 0, 0, 0, 2, andPlane, xorPlane), nullptr);
  EXPECT_EQ(CreateCursor(nullptr, 0, 0, 16, 2, nullptr, xorPlane), nullptr);
  const HCURSOR made = CreateCursor(nullptr, 3, 1, 16, 2, andPlane, xorPlane);
  ASSERT_NE(made, nullptr);

  CursorWnd wnd;
  wnd.cursor = made;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "cursor", WS_POPUP | WS_VISIBLE, 300, 300, 80, 60, nullptr, nullptr));
  AfxPumpPending();
  QWidget* w = WidgetOf(wnd);
  ASSERT_NE(w, nullptr);
  QCursor::setPos(w->mapToGlobal(QPoint(10, 10)));
  Mouse(w, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(GetCursor(), made);
  const QCursor shown = w->cursor();
  ASSERT_EQ(shown.shape(), Qt::BitmapCursor);
  EXPECT_EQ(shown.hotSpot(), QPoint(3, 1));
  const QImage bits = shown.bitmap().toImage(), mask = shown.mask().toImage();
  ASSERT_EQ(bits.size(), QSize(16, 2));
  const struct {
    int x;
    bool opaque, dark;
  } pixels[] = {{0, true, true}, {1, true, false}, {2, false, false}, {4, false, false}};
  for (const auto& p : pixels) {
    EXPECT_EQ(qGray(mask.pixel(p.x, 0)) < 128, p.opaque) << p.x;
    if (p.opaque) {
      EXPECT_EQ(qGray(bits.pixel(p.x, 0)) < 128, p.dark) << p.x;
    }
  }
  EXPECT_TRUE(DestroyCursor(made));
  EXPECT_EQ(GetCursor(), nullptr);
  EXPECT_FALSE(DestroyCursor(made));
  wnd.DestroyWindow();
}
