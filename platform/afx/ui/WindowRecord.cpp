// Window records: the application, window and control classes, creation and destruction, and
// the default procedure.
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QHash>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/afx/ui/WindowFromPoint.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/internal/Internal.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Kernel.h"

namespace zep::ui {

// ---------------------------------------------------------------- text

QString FromAnsi(const char* s, int len) {
  // A negative len means s ends at its NUL; otherwise exactly len bytes are taken, embedded NULs
  // included.
  if (!s) return QString();
  std::string_view v = len < 0 ? std::string_view(s) : std::string_view(s, static_cast<size_t>(len));
  std::string u = zep::AnsiToUtf8(v);
  return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}

std::string ToAnsi(const QString& s) {
  QByteArray u = s.toUtf8();
  return zep::Utf8ToAnsi(std::string_view(u.constData(), static_cast<size_t>(u.size())));
}

// ---------------------------------------------------------------- application

namespace {
QThread* g_uiThread = nullptr;
DWORD g_uiThreadId = 0;
}  // namespace

void EnsureApp() {
  // An application object that exists already is kept, and only its thread is noted, once. Later
  // calls return at once, so functions that need Qt can call this freely.
  if (QCoreApplication::instance()) {
    if (!g_uiThread) {
      g_uiThread = QCoreApplication::instance()->thread();
      g_uiThreadId = ::GetCurrentThreadId();
    }
    return;
  }
  // QApplication keeps a reference to argc and the argv pointer for its whole life, so they must
  // not be locals of this call.
  static int argc = 1;
  static char name[] = "zep";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  // Otherwise Qt would quit when the last visible window closes, even if the program is about to
  // open another.
  QApplication::setQuitOnLastWindowClosed(false);
  g_uiThread = QThread::currentThread();
  g_uiThreadId = ::GetCurrentThreadId();
}

// Before EnsureApp has noted a thread there is nothing to compare with, and the answer is true.
bool OnUiThread() { return !g_uiThread || QThread::currentThread() == g_uiThread; }
DWORD UiThreadId() { return g_uiThreadId; }

// ---------------------------------------------------------------- control classes

namespace {
// What a control class supplies: the factory makes its widget, proc sees a message before the
// cases of DefaultProc, and newObject makes the CWnd that stands in for the control in FromHandle.
// The last may be null, which gives a plain CWnd.
struct ControlClass {
  ControlFactory factory;
  DefProc proc;
  ControlObjectFactory newObject;
};
// A static inside the function is built on first use, so a registration that runs during static
// initialisation finds the map ready.
std::map<std::string, ControlClass>& ControlClasses() {
  static std::map<std::string, ControlClass> m;
  return m;
}
// Values copied into the record when a window is created; windows that exist already do not look
// here again.
struct WindowClass {
  UINT style = 0;
  HCURSOR cursor = nullptr;
  HBRUSH brush = nullptr;
};
std::map<std::string, WindowClass>& WindowClasses() {
  static std::map<std::string, WindowClass> m;
  return m;
}
// Class names are compared without regard to case, so both registration and lookup go through
// here. The cast matters: toupper is undefined for negative char values, which bytes above 127 can
// be.
std::string Upper(const char* s) {
  std::string r(s ? s : "");
  for (char& c : r) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return r;
}
}  // namespace

void RegisterControlClass(const char* name, ControlFactory factory, DefProc proc,
                          ControlObjectFactory newObject) {
  // Registering a name again replaces the entry, unlike RegisterWindowClass, where the first one
  // stands.
  ControlClasses()[Upper(name)] = {factory, proc, newObject};
}

CWnd* NewObjectForClass(const std::string& className) {
  auto& m = ControlClasses();
  auto it = m.find(Upper(className.c_str()));
  if (it != m.end() && it->second.newObject) return it->second.newObject();
  return new CWnd;
}

// ---------------------------------------------------------------- default procedure

LRESULT DefaultProc(WndRecord* rec, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The control class's procedure goes first. Unless it sets handled, its result is dropped and
  // the message falls through to the cases below.
  if (rec->defProc) {
    BOOL handled = FALSE;
    LRESULT r = rec->defProc(rec, msg, wParam, lParam, &handled);
    if (handled) return r;
  }
  switch (msg) {
    case WM_CLOSE:
      ::DestroyWindow(rec->hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The system menu's commands; moving and sizing are the window manager's.
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: ::ShowWindow(rec->hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ::ShowWindow(rec->hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ::ShowWindow(rec->hwnd, SW_RESTORE); break;
        case SC_CLOSE: ::SendMessage(rec->hwnd, WM_CLOSE, 0, 0); break;
        default: break;
      }
      return 0;
    case WM_NCHITTEST: {
      // The two halves are signed 16-bit screen coordinates: 0xFFF6 must become -10, not 65526, on
      // a screen left of or above the primary one.
      POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      RECT client{};
      ::ScreenToClient(rec->hwnd, &p);
      ::GetClientRect(rec->hwnd, &client);
      return p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom ? HTCLIENT : HTNOWHERE;
    }
    // The record keeps the ANSI bytes, which WM_GETTEXT hands back unchanged; only the shell's
    // title is converted to Unicode.
    case WM_SETTEXT: {
      const char* s = reinterpret_cast<const char*>(lParam);
      rec->text = s ? s : "";
      if (rec->outer) rec->outer->setWindowTitle(FromAnsi(rec->text.c_str()));
      return TRUE;
    }
    case WM_GETTEXT: {
      char* buf = reinterpret_cast<char*>(lParam);
      int n = static_cast<int>(wParam);
      if (!buf || n <= 0) return 0;
      // wParam counts the terminator: a 5-byte buffer for "Window" receives "Wind" and the NUL,
      // and 4 is returned.
      int len = std::min(n - 1, static_cast<int>(rec->text.size()));
      memcpy(buf, rec->text.data(), static_cast<size_t>(len));
      buf[len] = 0;
      return len;
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(rec->text.size());
    case WM_SETREDRAW:
      // As CWnd::SetRedraw: a window switched off paints nothing until switched on again.
      rec->redraw = wParam != 0;
      if (rec->widget) rec->widget->setUpdatesEnabled(wParam != 0);
      return 0;
    case WM_SETICON: {
      // Slot 1 is the big icon, slot 0 the small one, and the title bar shows the big one when
      // there is one. The replaced handle is returned, not destroyed: it stays the caller's.
      HICON& slot = rec->icons[wParam ? 1 : 0];
      HICON previous = slot;
      slot = reinterpret_cast<HICON>(lParam);
      HICON shown = rec->icons[1] ? rec->icons[1] : rec->icons[0];
      if (rec->outer) rec->outer->setWindowIcon(shown ? QIcon(QPixmap::fromImage(IconImage(shown))) : QIcon());
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(rec->icons[wParam ? 1 : 0]);
    case WM_SETFONT:
      rec->font = reinterpret_cast<HFONT>(wParam);
      ApplyFontToWidget(rec);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(rec->font);
    case WM_ERASEBKGND: {
      // There is something to erase on only while a paint is under way. Zero tells the sender that
      // the background was not filled.
      if (!rec->paintPainter) return 0;
      QColor c = rec->classBrush ? BrushColor(rec->classBrush)
                                 : rec->widget ? rec->widget->palette().color(QPalette::Window) : QColor(Qt::white);
      rec->paintPainter->fillRect(QRect(QPoint(0, 0), rec->backing.size()), c);
      return 1;
    }
    case WM_RBUTTONUP: {
      if (!rec->widget) return 0;
      // The button message carries client coordinates and WM_CONTEXTMENU screen ones: the point
      // goes from client to widget, then from widget to screen.
      QPoint g = rec->widget->mapToGlobal(ClientToWidget(rec->widget, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));
      Dispatch(rec, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(rec->hwnd), PackPoint(g));
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Shift+F10 asks for the focused window's context menu from the keyboard; the point
      // -1, -1 says there is no mouse position. Accelerators have had the key by now.
      if (wParam == VK_F10 && ::GetKeyState(VK_SHIFT) < 0)
        Dispatch(rec, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(rec->hwnd), MAKELPARAM(-1, -1));
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // The context-menu key asks for it when released.
      if (wParam == VK_APPS)
        Dispatch(rec, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(rec->hwnd), MAKELPARAM(-1, -1));
      return 0;
    // A child that leaves these unhandled passes them to its parent, whose own default does the
    // same, so they climb until a window handles them or a top-level window is reached.
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
      if ((rec->style & WS_CHILD) && rec->parent)
        return ::SendMessage(rec->parent, msg, wParam, lParam);
      return 0;
    case WM_SETCURSOR:
      // The parent is asked before the child settles for its own cursor: a nonzero answer means
      // the parent has set one, and it is passed down as TRUE.
      if ((rec->style & WS_CHILD) && rec->parent && ::SendMessage(rec->parent, msg, wParam, lParam))
        return TRUE;
      return FALSE;
    case WM_MOUSEACTIVATE:
      if ((rec->style & WS_CHILD) && rec->parent) {
        // A parent can refuse activation for its children: its nonzero answer wins, and zero
        // leaves MA_ACTIVATE.
        LRESULT r = ::SendMessage(rec->parent, msg, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_SHOWWINDOW:
      return 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------- creation and destruction

HWND CreateRecord(CWnd* wnd, DWORD exStyle, LPCTSTR className, LPCTSTR name, DWORD style,
                  int x, int y, int cx, int cy, HWND parent, UINT id, LPVOID param) {
  // The order counts: the record and widget come first, then the handle, then the geometry, and
  // only then the creation messages, whose handlers may use all of these. Null is returned when a
  // child has no parent widget, the factory gives none, or a handler refuses or destroys the
  // window.
  EnsureApp();
  TheDispatcher();
  InstallInputFilter();
  auto* rec = new WndRecord;
  rec->wnd = wnd;
  // Remembered so that AfxCallWndProc can switch to this module's state for the window's messages,
  // whichever state is current by then.
  rec->moduleState = AfxGetSwitchedModuleState();
  rec->style = style;
  rec->exStyle = exStyle;
  rec->id = static_cast<int>(id);
  rec->threadId = ::GetCurrentThreadId();
  rec->text = name ? name : "";
  // For a window without WS_CHILD the parent argument names an owner: it is not in the parent
  // chain that messages climb, but DestroyRecord takes the window along with it.
  if (!(style & WS_CHILD)) {
    rec->owner = parent;
    rec->parent = nullptr;
  } else {
    rec->parent = parent;
  }
  // An integer atom in place of a name must not be read as a string; it counts as an empty class
  // name.
  std::string cls = IS_INTRESOURCE(className) ? std::string() : Upper(className);
  rec->className = cls;
  QWidget* parentWidget = (style & WS_CHILD) ? ParentWidget(parent) : nullptr;
  // No handle or widget is bound yet, so deleting the record is all the cleaning up there is.
  if ((style & WS_CHILD) && !parentWidget) { delete rec; return nullptr; }
  QWidget* w = nullptr;
  auto cc = ControlClasses().find(cls);
  // A control class brings its own widget and procedure. Any other name gets the general Widget,
  // with the style, cursor and brush of its registration if there is one.
  if (cc != ControlClasses().end()) {
    rec->defProc = cc->second.proc;
    w = cc->second.factory(rec, parentWidget, rec->text.c_str());
  } else {
    auto wc = WindowClasses().find(cls);
    if (wc != WindowClasses().end()) {
      rec->classStyle = wc->second.style;
      rec->classCursor = wc->second.cursor;
      rec->classBrush = wc->second.brush;
    } else {
      rec->classStyle = CS_DBLCLKS;  // the class library's default classes take double clicks
    }
    auto* zw = new Widget(parentWidget);
    zw->rec = rec;
    // The widget promises Qt to fill all its pixels, so Qt does not clear it before a paint. Mouse
    // tracking makes Qt report moves with no button down as well.
    zw->setAttribute(Qt::WA_OpaquePaintEvent);
    zw->setMouseTracking(true);
    zw->setFocusPolicy(Qt::ClickFocus);
    w = zw;
  }
  if (!w) { delete rec; return nullptr; }
  Shell* shell = nullptr;
  if (!(style & WS_CHILD)) {
    Qt::WindowFlags f = Qt::Window;
    // Qt::Tool is assigned, not added, so this must stay ahead of the lines that add flags.
    if (exStyle & WS_EX_TOOLWINDOW) f = Qt::Tool;
    if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
    // One bit of either style is enough to keep the window manager's frame.
    if (!(style & (WS_CAPTION | WS_THICKFRAME))) f |= Qt::FramelessWindowHint;
    QWidget* ownerWidget = ParentWidget(parent);
    shell = new Shell(ownerWidget ? ownerWidget->window() : nullptr, f);
    shell->rec = rec;
    shell->setWindowTitle(FromAnsi(rec->text.c_str()));
    w->setParent(shell);
    rec->outer = shell;
    MapShell(rec, shell);
  }
  BindWidget(rec, w);
  NewHandle(rec);
  // Set before the first message, so that handlers of WM_NCCREATE and WM_CREATE can already use
  // m_hWnd.
  if (wnd) wnd->m_hWnd = rec->hwnd;
  if (x == static_cast<int>(0x80000000)) {
    // The default place: worked out when the window is first shown, once its size is known.
    x = y = 0;
    if (shell) rec->placeByDefault = true;
  }
  // A top-level window without a positive width becomes 640 by 480, and the given height is
  // replaced too. A child may be created empty and sized later.
  if (cx == static_cast<int>(0x80000000) || (cx <= 0 && !(style & WS_CHILD))) { cx = 640; cy = 480; }
  if (shell) {
    // The rectangle is the outer one: the client lies inside the window manager's frame.
    SetOuterRect(rec, QRect(x, y, std::max(cx, 0), std::max(cy, 0)));
    // Giving the widget a new parent hid it. Shown here, it is still invisible until the shell
    // itself is shown.
    w->setGeometry(QRect(QPoint(0, 0), shell->size()));
    w->show();
  } else {
    // A child's place is given in its parent's client coordinates.
    const QPoint at = parentWidget ? ClientToWidget(parentWidget, QPoint(x, y)) : QPoint(x, y);
    w->setGeometry(at.x(), at.y(), std::max(cx, 0), std::max(cy, 0));
  }
  if (style & WS_DISABLED) Outer(rec)->setEnabled(false);
  CREATESTRUCT cs{param, nullptr, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), parent, cy, cx,
                  y, x, static_cast<LONG>(style), name, className && !IS_INTRESOURCE(className) ? className : nullptr,
                  exStyle};
  // Kept apart from rec: a handler may destroy the window, which frees the record, and Find(h)
  // tells so without touching it.
  HWND h = rec->hwnd;
  Dispatch(rec, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs));
  // A result of -1 refuses the window: it goes through the full destruction, WM_DESTROY included,
  // and the caller gets null.
  if (Dispatch(rec, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    ::DestroyWindow(h);
    return nullptr;
  }
  if (!Find(h)) return nullptr;
  // The first WM_SIZE, as the system sends it after creation.
  rec->lastSize = w->size();
  // The buffer and the invalid region are ready before WM_SIZE goes out, so a handler that scrolls
  // or paints at once finds a buffer of the right size.
  ResizeBacking(rec, w->width(), w->height());
  rec->invalid = QRegion(QRect(QPoint(0, 0), w->size()));
  rec->eraseNeeded = true;
  // The message gives the client area, without the window's own scroll bars, while the backing
  // covers the whole widget.
  const QSize client = ClientArea(w).size();
  Dispatch(rec, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.width(), client.height()));
  if (!Find(h)) return nullptr;
  if ((style & WS_CHILD) && rec->parent)
    if (WndRecord* p = Find(rec->parent))
      Dispatch(p, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, id), reinterpret_cast<LPARAM>(h));
  // Shown last, once size and place are settled. The record is looked up again because the
  // parent's handler of WM_PARENTNOTIFY may have destroyed the window.
  if (style & WS_VISIBLE) {
    if (WndRecord* r = Find(h)) if (Outer(r)) {
      PlaceByDefault(r);
      Outer(r)->show();
    }
  } else if (style & WS_CHILD) {
    // Qt shows children together with their parent unless they were hidden explicitly.
    w->hide();
  }
  return h;
}

// WM_DESTROY reaches a window before its children go, WM_NCDESTROY after its children and owned
// popups are gone. The handle still resolves during both messages; after them it is removed and
// the record freed.
BOOL DestroyRecord(HWND hwnd) {
  WndRecord* rec = Find(hwnd);
  // The flag ends recursion: a WM_DESTROY handler that destroys its own window again gets FALSE
  // here.
  if (!rec || rec->destroying) return FALSE;
  rec->destroying = true;
  ForgetCapture(hwnd);
  if (Outer(rec)) Outer(rec)->hide();
  Dispatch(rec, WM_DESTROY, 0, 0);
  for (HWND c : Children(hwnd)) DestroyRecord(c);
  // Owned popups go with their owner.
  std::vector<HWND> owned;
  // The handles are collected first and destroyed afterwards, so the walk over the top-level
  // windows is not disturbed by windows leaving it.
  ForEachTopLevel([&](HWND h) {
    WndRecord* r = Find(h);
    if (r && r->owner == hwnd) owned.push_back(h);
    return true;
  });
  for (HWND o : owned) DestroyRecord(o);
  StopTimersOf(hwnd);
  ForgetDefaultPlaces(hwnd);
  Dispatch(rec, WM_NCDESTROY, 0, 0);
  // From here Find no longer knows the handle. Messages still waiting for it are dropped next, so
  // none is delivered to a window that has gone.
  RemoveHandle(rec);
  DropPostedFor(hwnd);
  if (rec->widget) {
    auto* zw = dynamic_cast<Widget*>(rec->widget.data());
    if (zw) zw->rec = nullptr;
    // The shell lives on until deleteLater runs: it must not reach the freed record.
    if (auto* sh = dynamic_cast<Shell*>(rec->outer.data())) {
      sh->rec = nullptr;
      UnbindWidget(sh);  // nor may FromWidget find it through the shell
    }
    UnbindWidget(rec->widget.data());
    // Deleted later, not now: this call may come from an event handler of that very widget, which
    // must be able to return.
    Outer(rec)->deleteLater();
  }
  // Read only after WM_NCDESTROY: CWnd::OnNcDestroy clears rec->wnd for an object of the
  // program's, which may have deleted itself by now. Both values must also be taken before the
  // record is freed.
  CWnd* wnd = rec->wnd;
  bool owns = rec->ownsWnd;
  if (rec->freeExtra) rec->freeExtra(rec->extra);
  if (rec->systemMenu) ::DestroyMenu(rec->systemMenu);
  FreeWindowDCs(rec);
  delete rec;
  if (wnd) {
    if (wnd->m_hWnd == hwnd) wnd->m_hWnd = nullptr;
    if (owns) delete wnd;
  }
  return TRUE;
}


LPCTSTR RegisterWindowClass(UINT style, HCURSOR cursor, HBRUSH brush, const char* name) {
  static std::mutex lock;
  std::lock_guard<std::mutex> g(lock);
  // Without a name one is built from the values, so equal requests share a class: style 3 without
  // cursor and brush gives "ZEP:3:0:0".
  std::string n = name ? Upper(name) : "ZEP:" + std::to_string(style) + ":" +
                                      std::to_string(reinterpret_cast<uintptr_t>(cursor)) + ":" +
                                      std::to_string(reinterpret_cast<uintptr_t>(brush));
  auto& m = WindowClasses();
  auto it = m.find(n);
  // A name registered before keeps its first style, cursor and brush.
  if (it == m.end()) it = m.emplace(n, WindowClass{style, cursor, brush}).first;
  // The pointer is into the map's key. std::map does not move its nodes on insertion, so it stays
  // good while the entry exists.
  return it->first.c_str();
}

// The three results are written only when the class is found, and their pointers must not be null.
bool FindWindowClass(const char* name, UINT* style, HCURSOR* cursor, HBRUSH* brush) {
  auto& m = WindowClasses();
  auto it = m.find(Upper(name));
  if (it == m.end()) return false;
  *style = it->second.style;
  *cursor = it->second.cursor;
  *brush = it->second.brush;
  return true;
}

}  // namespace zep::ui

// ================================================================ public functions

using namespace zep::ui;

// The icon is not kept; an icon is set per window, with WM_SETICON.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON) {
  return RegisterWindowClass(nClassStyle, hCursor, hbrBackground, nullptr);
}
ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName) return 0;
  RegisterWindowClass(wc->style, wc->hCursor, wc->hbrBackground, wc->lpszClassName);
  // One stands for success and is the same for all classes: it cannot serve to tell them apart, so
  // they are looked up by name.
  return 1;
}
BOOL AfxRegisterClass(WNDCLASS* wc) { return RegisterClass(wc) ? TRUE : FALSE; }
BOOL GetClassInfo(HINSTANCE, LPCSTR name, WNDCLASS* wc) {
  UINT style = 0;
  HCURSOR cur = nullptr;
  HBRUSH br = nullptr;
  // Only the table of window classes is searched: a name known just as a control class gives
  // FALSE. With wc null this merely tests whether the class exists.
  if (!name || !FindWindowClass(name, &style, &cur, &br)) return FALSE;
  if (wc) {
    *wc = WNDCLASS{};
    wc->style = style;
    wc->hCursor = cur;
    wc->hbrBackground = br;
    wc->lpszClassName = name;
  }
  return TRUE;
}
int GetClassName(HWND hWnd, LPSTR buf, int n) {
  WndRecord* r = Find(hWnd);
  if (!r || !buf || n <= 0) return 0;
  // The name comes back as the record holds it, in capitals: a window created with "MyView"
  // reports "MYVIEW".
  int len = std::min(n - 1, static_cast<int>(r->className.size()));
  memcpy(buf, r->className.data(), static_cast<size_t>(len));
  buf[len] = 0;
  return len;
}
