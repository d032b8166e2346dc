// Window records, the handle map, message dispatch, the posted-message queue and timers.
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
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

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/internal/Internal.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Kernel.h"

namespace zep::ui {

// ---------------------------------------------------------------- text

QString FromAnsi(const char* s, int len) {
  // A negative len means s is nul-terminated, otherwise exactly len bytes are converted, embedded
  // zeros included. Null gives a null QString. The text passes through UTF-8 because the code page
  // converter works between ANSI and UTF-8.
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
// Both are set once by EnsureApp. Until then g_uiThread is null and OnUiThread answers true for
// every caller.
QThread* g_uiThread = nullptr;
DWORD g_uiThreadId = 0;
}  // namespace

// May be called any number of times. If the host has already built a QCoreApplication, its thread
// is taken over; the id stored is the caller's, so the first such call has to come from that
// thread.
void EnsureApp() {
  if (QCoreApplication::instance()) {
    if (!g_uiThread) {
      g_uiThread = QCoreApplication::instance()->thread();
      g_uiThreadId = ::GetCurrentThreadId();
    }
    return;
  }
  // QApplication keeps a reference to argc and the argv pointers for its whole life, so these must
  // be static and not locals of the call.
  static int argc = 1;
  static char name[] = "zep";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  // Closing the last window must not end the event loop by itself. The loop is left through
  // WM_QUIT in DispatchPosted.
  QApplication::setQuitOnLastWindowClosed(false);
  g_uiThread = QThread::currentThread();
  g_uiThreadId = ::GetCurrentThreadId();
}

bool OnUiThread() { return !g_uiThread || QThread::currentThread() == g_uiThread; }
DWORD UiThreadId() { return g_uiThreadId; }

// ---------------------------------------------------------------- handle map

namespace {
// Guards g_handles, g_topLevels and g_nextHandle, but not the records. A pointer from Find is good
// only until its window is destroyed, so code that dispatches a message keeps the HWND and looks
// it up again afterwards.
std::mutex g_mapLock;
std::unordered_map<uintptr_t, WndRecord*> g_handles;
std::vector<HWND> g_topLevels;  // creation order
// Handles run 0x10, 0x14, 0x18 and so on. Starting at 0x10 keeps null and the small insert-after
// values such as HWND_BOTTOM (1) free, which Find relies on.
uintptr_t g_nextHandle = 0x10;
QHash<const QWidget*, WndRecord*> g_widgets;  // user-interface thread only
}  // namespace

// The record's style must be set before this call, because WS_CHILD decides whether the window
// enters the top-level list. The handle also goes into rec->hwnd.
HWND NewHandle(WndRecord* rec) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  // Handles are never reused, so a message posted to a window that has gone cannot reach
  // a newer window.
  uintptr_t h = g_nextHandle;
  g_nextHandle += 4;
  g_handles[h] = rec;
  rec->hwnd = reinterpret_cast<HWND>(h);
  if (!(rec->style & WS_CHILD)) g_topLevels.push_back(rec->hwnd);
  return rec->hwnd;
}

// After this Find no longer knows the handle, but the record itself stays allocated; DestroyRecord
// deletes it later.
static void RemoveHandle(WndRecord* rec) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  g_handles.erase(reinterpret_cast<uintptr_t>(rec->hwnd));
  for (auto it = g_topLevels.begin(); it != g_topLevels.end(); ++it)
    if (*it == rec->hwnd) { g_topLevels.erase(it); break; }
}

WndRecord* Find(HWND hwnd) {
  // Below the first handle, and the special insert-after values, name no window.
  uintptr_t h = reinterpret_cast<uintptr_t>(hwnd);
  // The upper bound catches HWND_TOPMOST (-1) and HWND_NOTOPMOST (-2), which are very large
  // numbers when read as uintptr_t.
  if (h < 0x10 || h > UINTPTR_MAX - 0x10) return nullptr;
  std::lock_guard<std::mutex> lock(g_mapLock);
  auto it = g_handles.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == g_handles.end() ? nullptr : it->second;
}

// Calls fn for the top-level windows in creation order until it returns false. It walks a copy
// with the lock released, so fn may create or destroy windows and may call Find, which takes the
// same non-recursive lock. A window destroyed by an earlier call is skipped.
void ForEachTopLevel(const std::function<bool(HWND)>& fn) {
  std::vector<HWND> copy;
  {
    std::lock_guard<std::mutex> lock(g_mapLock);
    copy = g_topLevels;
  }
  for (HWND h : copy)
    if (Find(h) && !fn(h)) break;
}

// Direct children only, found by scanning the whole handle map. The map has no order, but handles
// only grow, so sorting by handle value gives the order of creation.
std::vector<HWND> Children(HWND parent) {
  std::vector<std::pair<uintptr_t, HWND>> v;
  {
    std::lock_guard<std::mutex> lock(g_mapLock);
    for (auto& [h, rec] : g_handles)
      if (rec->parent == parent && (rec->style & WS_CHILD)) v.push_back({h, rec->hwnd});
  }
  // Creation order, as the z-order of siblings that never moved.
  std::sort(v.begin(), v.end());
  std::vector<HWND> out;
  out.reserve(v.size());
  for (auto& p : v) out.push_back(p.second);
  return out;
}

// Climbs from the widget to the nearest ancestor that is bound to a record. A widget nested inside
// a control, such as a scroll area's viewport, thus leads to the control's own record.
WndRecord* FromWidget(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    auto it = g_widgets.find(w);
    if (it != g_widgets.end()) return it.value();
  }
  return nullptr;
}

void BindWidget(WndRecord* rec, QWidget* w) {
  rec->widget = w;
  g_widgets.insert(w, rec);
  // Drops the entry when Qt deletes the widget; otherwise a later widget allocated at the same
  // address would be taken for this window.
  QObject::connect(w, &QObject::destroyed, [w]() { g_widgets.remove(w); });
}

QWidget* ParentWidget(HWND parent) {
  WndRecord* p = Find(parent);
  return p ? p->widget.data() : nullptr;
}

// ---------------------------------------------------------------- control classes

namespace {
// What a registered control class supplies: the factory that builds its Qt widget, and the
// procedure DefaultProc asks before its own handling.
struct ControlClass {
  ControlFactory factory;
  DefProc proc;
};
// A static inside the function is built on first use, so a registration made during static
// initialisation still finds a constructed map.
std::map<std::string, ControlClass>& ControlClasses() {
  static std::map<std::string, ControlClass> m;
  return m;
}
struct WindowClass {
  UINT style = 0;
  HCURSOR cursor = nullptr;
  HBRUSH brush = nullptr;
};
std::map<std::string, WindowClass>& WindowClasses() {
  static std::map<std::string, WindowClass> m;
  return m;
}
// Class names are stored and looked up in upper case, which makes them case-insensitive. Null
// becomes an empty string.
std::string Upper(const char* s) {
  std::string r(s ? s : "");
  for (char& c : r) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return r;
}
}  // namespace

// Registering a name a second time replaces the earlier factory and procedure.
void RegisterControlClass(const char* name, ControlFactory factory, DefProc proc) {
  ControlClasses()[Upper(name)] = {factory, proc};
}

// ---------------------------------------------------------------- dispatch

namespace {
// A stack, because handling one message may send another. CurrentMessage reads the innermost
// entry; every push needs its matching pop on the same thread.
thread_local std::vector<MSG> t_current;  // messages being handled, innermost last
std::mutex g_payloadLock;
std::map<UINT, void (*)(WPARAM, LPARAM)> g_payloadFree;
DWORD NowMs() { return ::GetTickCount(); }
}  // namespace

// Runs the window's procedure directly on the calling thread; it neither switches threads nor
// records the message in t_current. The handler may destroy the window, so callers must not use
// rec afterwards without a new Find.
LRESULT Dispatch(WndRecord* rec, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!rec) return 0;
  // A window without its own object (a template's control) runs its default procedure.
  if (!rec->wnd) return DefaultProc(rec, msg, wParam, lParam);
  return AfxCallWndProc(rec->wnd, rec->hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------- input helpers

WPARAM MouseKeyFlags(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
  WPARAM f = 0;
  if (b & Qt::LeftButton) f |= MK_LBUTTON;
  if (b & Qt::RightButton) f |= MK_RBUTTON;
  if (b & Qt::MiddleButton) f |= MK_MBUTTON;
  if (m & Qt::ShiftModifier) f |= MK_SHIFT;
  if (m & Qt::ControlModifier) f |= MK_CONTROL;
  return f;
}

// Returns 0 for a key without a virtual key code, and the callers then send no key message.
// Letters and digits become their ASCII codes: Key_C gives 'A' + 2 = 'C'. The keypad modifier
// selects the numpad codes, so Key_5 gives '5' on the main row and VK_NUMPAD0 + 5 on the keypad.
UINT VirtualKeyFromQt(int key, Qt::KeyboardModifiers mods) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return (mods & Qt::KeypadModifier) ? VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0)
                                       : static_cast<UINT>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    // A plus from the main keyboard gives the same code as Key_Equal, since both characters sit on
    // one key there.
    case Qt::Key_Plus: return (mods & Qt::KeypadModifier) ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return (mods & Qt::KeypadModifier) ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Period: return (mods & Qt::KeypadModifier) ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Slash: return (mods & Qt::KeypadModifier) ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Semicolon: return VK_OEM_1;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_BracketLeft: return VK_OEM_4;
    case Qt::Key_Backslash: return VK_OEM_5;
    case Qt::Key_BracketRight: return VK_OEM_6;
    case Qt::Key_Apostrophe: return VK_OEM_7;
    case Qt::Key_QuoteLeft: return VK_OEM_3;
    default: return 0;
  }
}

// ---------------------------------------------------------------- painting

QRect ClientRectOf(WndRecord* rec) {
  return rec && rec->widget ? QRect(QPoint(0, 0), rec->widget->size()) : QRect();
}

// Brings the off-screen image to the client size. The old picture is kept at the top left and any
// new area starts white; a zero or negative size drops the image, and an unchanged size costs
// nothing.
void ResizeBacking(WndRecord* rec, int w, int h) {
  if (rec->paintPainter || rec->clientPainter) return;  // a painter is drawing into it
  if (w <= 0 || h <= 0) { rec->backing = QImage(); return; }
  if (rec->backing.width() == w && rec->backing.height() == h) return;
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  if (!rec->backing.isNull()) {
    QPainter p(&img);
    p.drawImage(0, 0, rec->backing);
  }
  rec->backing = img;
}

// Sends WM_ERASEBKGND, if due, and WM_PAINT so that the window draws its invalid area into the
// backing image. Nothing reaches the screen here: the closing update asks Qt for a paint event,
// and Widget::paintEvent copies the image. It returns at once when nothing is invalid or when a
// paint of this window is already running.
void PaintNow(WndRecord* rec) {
  if (!rec || !rec->widget || rec->invalid.isEmpty() || rec->paintPainter) return;
  QSize sz = rec->widget->size();
  ResizeBacking(rec, sz.width(), sz.height());
  if (rec->backing.isNull()) { rec->invalid = QRegion(); return; }
  // The part outside the widget is dropped, since the image has no pixels there.
  QRegion region = rec->invalid & QRect(QPoint(0, 0), sz);
  // Cleared before the handlers run, so that an area they invalidate while painting is kept for
  // the next pass and not wiped at the end.
  rec->invalid = QRegion();
  // With client DCs out, their painter is the window's one painter.
  QPainter own;
  QPainter& p = rec->clientPainter ? *rec->clientPainter : own;
  // The shared painter belongs to the open client DCs, so its clip and other state are saved here
  // and restored afterwards. Only the painter made here is begun and ended.
  if (rec->clientPainter) p.save();
  else p.begin(&rec->backing);
  p.setClipRegion(region);
  rec->paintPainter = &p;
  rec->paintRegion = region;
  HWND h = rec->hwnd;
  if (rec->eraseNeeded) {
    // Reset before the dispatch, so that a new erase request made by the handler survives.
    rec->eraseNeeded = false;
    HDC hdc = zep::ui::PaintDC(rec);
    Dispatch(rec, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
  }
  Dispatch(rec, WM_PAINT, 0, 0);
  if (Find(h) != rec) return;  // destroyed while painting
  zep::ui::ReleasePaintDC(rec);
  rec->paintPainter = nullptr;
  rec->paintRegion = QRegion();
  if (&p == &own) p.end();
  else p.restore();
  // The paint event that follows normally finds invalid empty, so PaintNow returns early and the
  // two do not chase each other.
  if (rec->widget) rec->widget->update(region);
}

// For pixels already drawn into the backing image: it schedules the copy to the screen only. The
// invalid region is untouched, so no WM_PAINT results from it.
void BlitChanged(WndRecord* rec, const QRect& r) {
  if (rec && rec->widget) rec->widget->update(r);
}

// ---------------------------------------------------------------- the widget

namespace {
// Packs x into the low word and y into the high word as signed 16-bit values. (-5, 10) becomes
// 0x000AFFFB, and GET_X_LPARAM reads -5 back.
LPARAM PackPoint(QPoint p) { return MAKELPARAM(static_cast<SHORT>(p.x()), static_cast<SHORT>(p.y())); }
QPoint LocalPos(const QMouseEvent* e) { return e->position().toPoint(); }
// Picks the left, right or middle message. Other buttons give 0, which the callers treat as no
// message.
UINT ButtonMessage(Qt::MouseButton b, UINT l, UINT r, UINT m) {
  return b == Qt::LeftButton ? l : b == Qt::RightButton ? r : b == Qt::MiddleButton ? m : 0;
}
// The window that receives mouse input wherever the pointer is, or null. InputFilter::eventFilter
// does the redirecting.
HWND g_capture = nullptr;
HCURSOR g_cursor = nullptr;
}  // namespace

static void ApplyCursor(WndRecord* rec);

bool Widget::event(QEvent* e) {
  return QWidget::event(e);
}

// Lets the window draw what is invalid, then copies just the exposed rectangles from the backing
// image. An area that was merely uncovered is therefore restored without a WM_PAINT.
void Widget::paintEvent(QPaintEvent* e) {
  if (!rec) return;
  PaintNow(rec);
  if (rec->backing.isNull()) return;
  QPainter p(this);
  for (const QRect& r : e->region()) p.drawImage(r, rec->backing, r);
}

// The geometry is already in force here; the call is for the lastSize test in ApplyGeometry, which
// decides whether WM_SIZE is due.
void Widget::resizeEvent(QResizeEvent*) {
  if (rec) ApplyGeometry(rec, geometry());
}

// For a top-level window this widget only moves inside its shell, so Shell::moveEvent reports the
// move instead.
void Widget::moveEvent(QMoveEvent*) {
  if (rec && !rec->outer) Dispatch(rec, WM_MOVE, 0, PackPoint(pos()));
}

void Widget::mousePressEvent(QMouseEvent* e) {
  if (!rec) return;
  UINT msg = ButtonMessage(e->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
  if (!msg) return;
  HWND h = rec->hwnd;
  // WM_MOUSEACTIVATE goes first and its answer is not used. Its handler may destroy the window,
  // hence the new lookup before the button message is sent.
  Dispatch(rec, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(::GetAncestor(h, GA_ROOT)),
           MAKELPARAM(HTCLIENT, msg));
  if (WndRecord* r = Find(h))
    Dispatch(r, msg, MouseKeyFlags(e->buttons(), e->modifiers()), PackPoint(LocalPos(e)));
}

void Widget::mouseReleaseEvent(QMouseEvent* e) {
  if (!rec) return;
  UINT msg = ButtonMessage(e->button(), WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP);
  if (msg) Dispatch(rec, msg, MouseKeyFlags(e->buttons(), e->modifiers()), PackPoint(LocalPos(e)));
}

void Widget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!rec) return;
  // Only a class with CS_DBLCLKS gets double-click messages; the others see the second press as
  // another ordinary button-down.
  bool dbl = rec->classStyle & CS_DBLCLKS;
  UINT msg = dbl ? ButtonMessage(e->button(), WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK)
                 : ButtonMessage(e->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
  if (msg) Dispatch(rec, msg, MouseKeyFlags(e->buttons(), e->modifiers()), PackPoint(LocalPos(e)));
}

void Widget::mouseMoveEvent(QMouseEvent* e) {
  if (!rec) return;
  HWND h = rec->hwnd;
  // While the mouse is captured no WM_SETCURSOR is sent, so the capturing window keeps the cursor
  // it chose. Otherwise a zero answer means no handler set a cursor, and the class cursor is
  // applied.
  if (!g_capture) {
    LRESULT handled = Dispatch(rec, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    if (!handled && Find(h)) ApplyCursor(rec);
  }
  if (WndRecord* r = Find(h))
    Dispatch(r, WM_MOUSEMOVE, MouseKeyFlags(e->buttons(), e->modifiers()), PackPoint(LocalPos(e)));
}

// Unlike the other mouse messages, the wheel carries screen coordinates. Qt reports 120 per notch,
// the same unit as WHEEL_DELTA, so the delta passes unscaled; one notch back is -120, or 0xFF88 in
// the high word.
void Widget::wheelEvent(QWheelEvent* e) {
  if (!rec) return;
  int delta = e->angleDelta().y();
  QPoint g = e->globalPosition().toPoint();
  WPARAM keys = MouseKeyFlags(e->buttons(), e->modifiers());
  Dispatch(rec, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(static_cast<SHORT>(delta))), PackPoint(g));
  // Keeps Qt from offering the event to the parent widget as well; DefaultProc already forwards an
  // unhandled WM_MOUSEWHEEL to the parent.
  e->accept();
}

// Sends the key message and, on a press that yields text, the character messages after it. Here
// both come from one Qt event, so no separate translate step is needed.
static void SendKey(WndRecord* rec, QKeyEvent* e, bool down) {
  UINT vk = VirtualKeyFromQt(e->key(), e->modifiers());
  bool alt = e->modifiers() & Qt::AltModifier;
  // Bit 0 is a repeat count of one, bit 29 means Alt is held, bit 30 that the key was already
  // down, and bit 31 that it is being released. A plain press gives 1, its release 0xC0000001, and
  // a press with Alt 0x20000001.
  LPARAM lp = 1 | (e->isAutoRepeat() ? (1 << 30) : 0) | (down ? 0 : (3u << 30)) | (alt ? (1 << 29) : 0);
  HWND h = rec->hwnd;
  if (vk) Dispatch(rec, down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP), vk, lp);
  if (down && !e->text().isEmpty()) {
    std::string a = ToAnsi(e->text());
    // One message is sent per byte of the ANSI text, so a character that takes two bytes in the
    // code page arrives as two WM_CHARs. The window is looked up for each byte, as a handler may
    // have destroyed it.
    for (unsigned char c : a)
      if (WndRecord* r = Find(h)) Dispatch(r, alt ? WM_SYSCHAR : WM_CHAR, c, lp);
  }
}

void Widget::keyPressEvent(QKeyEvent* e) { if (rec) SendKey(rec, e, true); }
void Widget::keyReleaseEvent(QKeyEvent* e) { if (rec) SendKey(rec, e, false); }

void Widget::focusInEvent(QFocusEvent*) {
  if (rec) Dispatch(rec, WM_SETFOCUS, 0, 0);
}
void Widget::focusOutEvent(QFocusEvent*) {
  if (rec) Dispatch(rec, WM_KILLFOCUS, 0, 0);
}

void Widget::showEvent(QShowEvent*) {
  if (rec && !rec->outer) Dispatch(rec, WM_SHOWWINDOW, TRUE, 0);
}
void Widget::hideEvent(QHideEvent*) {
  // DestroyRecord hides the window before it sends WM_DESTROY; the destroying test keeps that hide
  // from being reported.
  if (rec && !rec->outer && !rec->destroying) Dispatch(rec, WM_SHOWWINDOW, FALSE, 0);
}

void Shell::resizeEvent(QResizeEvent*) { if (rec) LayoutShell(rec); }
void Shell::moveEvent(QMoveEvent*) {
  if (rec) Dispatch(rec, WM_MOVE, 0, PackPoint(geometry().topLeft()));
}
void Shell::closeEvent(QCloseEvent* e) {
  // Qt must not close the window by itself. WM_CLOSE decides: DefaultProc destroys the window,
  // while a handler that does nothing leaves it open.
  e->ignore();
  if (rec) Dispatch(rec, WM_CLOSE, 0, 0);
}
void Shell::changeEvent(QEvent* e) {
  if (rec && e->type() == QEvent::ActivationChange)
    Dispatch(rec, WM_ACTIVATE, isActiveWindow() ? WA_ACTIVE : WA_INACTIVE, 0);
  QWidget::changeEvent(e);
}

// Sets the client widget's geometry and, if the size is new, refits the backing image, invalidates
// the whole client area and sends WM_SIZE. A pure move sends no WM_SIZE and keeps the picture.
void ApplyGeometry(WndRecord* r, const QRect& g) {
  if (!r->widget) return;
  if (r->widget->geometry() != g) r->widget->setGeometry(g);
  // setGeometry above can re-enter this function through Widget::resizeEvent. The inner call
  // stores lastSize first, so the outer one finds it equal and WM_SIZE is sent once.
  if (r->lastSize != g.size()) {
    r->lastSize = g.size();
    ResizeBacking(r, g.width(), g.height());
    r->invalid = QRegion(QRect(QPoint(0, 0), g.size()));
    r->eraseNeeded = true;
    Dispatch(r, WM_SIZE, SIZE_RESTORED, MAKELPARAM(g.width(), g.height()));
  }
}

// Places the menu bar across the top of the shell and gives the rest to the client widget. In a
// 640 x 480 shell with a menu bar 22 high, the client is at (0, 22) and measures 640 x 458. Child
// windows have no shell and return at once.
void LayoutShell(WndRecord* rec) {
  if (!rec->outer || !rec->widget) return;
  QSize s = rec->outer->size();
  int top = 0;
  // isHidden is used and not isVisible, since a menu bar in a shell that is not shown yet must
  // still get its height.
  if (rec->menuBar && !rec->menuBar->isHidden()) {
    top = rec->menuBar->sizeHint().height();
    rec->menuBar->setGeometry(0, 0, s.width(), top);
  }
  ApplyGeometry(rec, QRect(0, top, s.width(), std::max(0, s.height() - top)));
}

void Widget::leaveEvent(QEvent*) {
  if (rec) Dispatch(rec, WM_MOUSELEAVE, 0, 0);
}

// ---------------------------------------------------------------- posted messages

namespace {
struct Posted {
  MSG msg;
};

// Lives on the application's thread and so brings work there: wake events drain the posted queue,
// and SendMessage uses it as the target for calls from other threads. The timers are its children.
class Dispatcher : public QObject {
 public:
  bool event(QEvent* e) override;
};

std::mutex g_queueLock;
std::deque<MSG> g_queue;
// True while a wake event is on its way, so a burst of posts costs one Qt event and not one each.
// Guarded by g_queueLock, like g_queue.
bool g_wakeQueued = false;
Dispatcher* g_dispatcher = nullptr;
constexpr QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 0x5A);
constexpr QEvent::Type kSendEvent = static_cast<QEvent::Type>(QEvent::User + 0x5B);
std::atomic<int> g_quitCode{0};

Dispatcher* TheDispatcher() {
  if (!g_dispatcher) {
    EnsureApp();
    g_dispatcher = new Dispatcher;
    // The first caller may be on another thread, and Qt delivers events on the thread an object
    // belongs to.
    g_dispatcher->moveToThread(QCoreApplication::instance()->thread());
  }
  return g_dispatcher;
}

// Frees what a message carries when it will not reach its window, using the function registered
// for that message number, if there is one. The function is called after the lock is released, so
// it may itself use SetPayloadFree.
void FreePayload(const MSG& m) {
  void (*fn)(WPARAM, LPARAM) = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_payloadLock);
    auto it = g_payloadFree.find(m.message);
    if (it != g_payloadFree.end()) fn = it->second;
  }
  if (fn) fn(m.wParam, m.lParam);
}
}  // namespace

// Asks for another pass if messages are left and no wake event is under way. It does nothing
// before the dispatcher exists.
void KickQueue() {
  std::lock_guard<std::mutex> lock(g_queueLock);
  if (!g_queue.empty() && !g_wakeQueued && g_dispatcher) {
    g_wakeQueued = true;
    QCoreApplication::postEvent(g_dispatcher, new QEvent(kWakeEvent));
  }
}

// May be called from any thread. The dispatcher is fetched before the queue lock is taken, because
// creating it can start the whole application object.
static bool PostToQueue(const MSG& m) {
  Dispatcher* d = TheDispatcher();
  std::lock_guard<std::mutex> lock(g_queueLock);
  g_queue.push_back(m);
  if (!g_wakeQueued) {
    g_wakeQueued = true;
    QCoreApplication::postEvent(d, new QEvent(kWakeEvent));
  }
  return true;
}

// Takes the next posted message; false when there is none.
bool TakePosted(MSG* out) {
  std::lock_guard<std::mutex> lock(g_queueLock);
  if (g_queue.empty()) return false;
  *out = g_queue.front();
  g_queue.pop_front();
  return true;
}

// Runs one posted message the way the class library's pump does.
void DispatchPosted(MSG& m) {
  if (m.message == WM_QUIT) {
    g_quitCode = static_cast<int>(m.wParam);
    QCoreApplication::exit(static_cast<int>(m.wParam));
    return;
  }
  if (m.hwnd) {
    WndRecord* rec = Find(m.hwnd);
    // The window has gone, or is going, since the message was posted. The message is dropped and
    // its payload released.
    if (!rec || rec->destroying) { FreePayload(m); return; }
    // False means that the timer was stopped meanwhile or that its callback has just been run; in
    // both cases no WM_TIMER goes to the window.
    if (m.message == WM_TIMER && !TimerStillPending(m.hwnd, m.wParam)) return;
  }
  CWinThread* thread = AfxGetThread();
  // A message eaten here ends its way without FreePayload being called, so a PreTranslateMessage
  // that returns TRUE for one with a payload has to deal with the payload too.
  if (thread && thread->PreTranslateMessage(&m)) return;
  if (!m.hwnd) {
    if (thread) thread->DispatchThreadMessage(&m);
    return;
  }
  // Looked up again because PreTranslateMessage may have destroyed the window.
  if (WndRecord* rec = Find(m.hwnd)) {
    t_current.push_back(m);
    Dispatch(rec, m.message, m.wParam, m.lParam);
    t_current.pop_back();
  } else {
    FreePayload(m);
  }
}

bool Dispatcher::event(QEvent* e) {
  if (e->type() == kWakeEvent) {
    {
      std::lock_guard<std::mutex> lock(g_queueLock);
      // Cleared before draining: a message posted during the drain can then ask for its own wake
      // event. At worst that event finds the queue empty.
      g_wakeQueued = false;
    }
    MSG m;
    int n = 0;
    while (TakePosted(&m)) {
      // After 4096 messages in a row the loop stops and KickQueue posts a fresh wake event, which
      // puts the rest behind other pending Qt events. Without the limit, handlers that keep
      // posting would starve the user interface.
      DispatchPosted(m);
      // Let input and paint events in now and then.
      if (++n == 4096) { KickQueue(); break; }
    }
    KickIdle();
    return true;
  }
  return QObject::event(e);
}

size_t PendingPosted() {
  std::lock_guard<std::mutex> lock(g_queueLock);
  return g_queue.size();
}

// Removes the messages queued for one window. They are collected first and freed after the lock is
// released, so a free function may post messages. DestroyRecord calls this once the handle is
// unmapped, when PostMessage already refuses it.
void DropPostedFor(HWND hwnd) {
  std::vector<MSG> dropped;
  {
    std::lock_guard<std::mutex> lock(g_queueLock);
    for (auto it = g_queue.begin(); it != g_queue.end();) {
      if (it->hwnd == hwnd) { dropped.push_back(*it); it = g_queue.erase(it); }
      else ++it;
    }
  }
  for (const MSG& m : dropped) FreePayload(m);
}

// ---------------------------------------------------------------- timers

namespace {
// One running timer, keyed by window and id. pending is true while its WM_TIMER waits in the
// queue, and proc, if set, is called in place of sending the message.
struct TimerRec {
  QTimer* timer = nullptr;
  bool pending = false;
  void (*proc)(HWND, UINT, UINT_PTR, DWORD) = nullptr;
};
std::map<std::pair<HWND, UINT_PTR>, TimerRec> g_timers;  // user-interface thread only
}  // namespace

// Does more than test: it clears pending, so the next tick can be queued, and runs the timer's
// callback if it has one. The map entry is not touched after the callback, which is therefore free
// to stop its own timer.
bool TimerStillPending(HWND h, WPARAM id) {
  auto it = g_timers.find({h, static_cast<UINT_PTR>(id)});
  if (it == g_timers.end()) return false;
  it->second.pending = false;
  if (it->second.proc) {
    it->second.proc(h, WM_TIMER, static_cast<UINT_PTR>(id), ::GetTickCount());
    return false;
  }
  return true;
}

// Starts a timer, or restarts the existing one with the same window and id using the new period
// and callback. It returns the id, or 0 when the window does not exist.
UINT_PTR StartTimer(HWND h, UINT_PTR id, UINT ms, void (*proc)(HWND, UINT, UINT_PTR, DWORD)) {
  if (h && !Find(h)) return 0;
  TheDispatcher();
  // Without a window the caller's id is ignored and a new one is given out, the first being
  // 0x7F01. The caller needs the returned value to stop the timer.
  if (!h) {
    static UINT_PTR nextId = 0x7F00;
    id = ++nextId;
  }
  TimerRec& t = g_timers[{h, id}];
  if (!t.timer) {
    t.timer = new QTimer(g_dispatcher);
    // The handler captures only the key and looks the entry up at each tick, so it never holds a
    // reference to a map entry that has been erased.
    QObject::connect(t.timer, &QTimer::timeout, [h, id]() {
      auto it = g_timers.find({h, id});
      if (it == g_timers.end() || it->second.pending) return;  // WM_TIMER coalesces
      it->second.pending = true;
      PostToQueue(MSG{h, WM_TIMER, id, reinterpret_cast<LPARAM>(it->second.proc), ::GetTickCount(), {}});
    });
  }
  t.proc = proc;
  // A period of 0 becomes 1 ms, because a QTimer with interval 0 fires on every pass of the event
  // loop.
  t.timer->start(static_cast<int>(ms ? ms : 1));
  return id;
}

// A WM_TIMER already queued needs no removal: its entry is gone, so TimerStillPending rejects it
// when its turn comes.
BOOL StopTimer(HWND h, UINT_PTR id) {
  auto it = g_timers.find({h, id});
  if (it == g_timers.end()) return FALSE;
  it->second.timer->stop();
  it->second.timer->deleteLater();
  g_timers.erase(it);
  return TRUE;
}

static void StopTimersOf(HWND h) {
  for (auto it = g_timers.begin(); it != g_timers.end();) {
    if (it->first.first == h) {
      it->second.timer->stop();
      it->second.timer->deleteLater();
      it = g_timers.erase(it);
    } else {
      ++it;
    }
  }
}

// ---------------------------------------------------------------- idle and input filter

namespace {
QTimer* g_idleTimer = nullptr;
// How many idle passes have run since the program last became idle; it is handed to OnIdle, which
// sees 0, 1, 2 and so on.
LONG g_idleCount = 0;

class InputFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override;
};
InputFilter* g_filter = nullptr;
}  // namespace

// Begins a new round of idle work with the count back at 0, unless a pass is already scheduled. It
// has no effect before StartIdle or away from the user-interface thread. Input events and each
// drained batch of messages call it.
void KickIdle() {
  if (!g_idleTimer || !OnUiThread()) return;
  if (!g_idleTimer->isActive()) {
    g_idleCount = 0;
    g_idleTimer->start(0);
  }
}

void StartIdle() {
  EnsureApp();
  if (!g_idleTimer) {
    g_idleTimer = new QTimer(TheDispatcher());
    g_idleTimer->setSingleShot(true);
    QObject::connect(g_idleTimer, &QTimer::timeout, []() {
      CWinThread* t = AfxGetThread();
      if (!t) return;
      // Posted messages come before idle work. Dispatcher::event calls KickIdle when it has
      // drained them, so the idle round starts again afterwards.
      if (PendingPosted()) { KickQueue(); return; }
      // A nonzero answer means OnIdle has more to do, so one more pass is scheduled. With zero the
      // timer rests until the next KickIdle.
      if (t->OnIdle(g_idleCount++)) g_idleTimer->start(0);
    });
  }
  KickIdle();
}

// A filter on the application object sees events before the widgets they are meant for. It is
// installed once, however many windows are made.
void InstallInputFilter() {
  EnsureApp();
  if (g_filter) return;
  g_filter = new InputFilter;
  qApp->installEventFilter(g_filter);
}

static bool IsInputEvent(QEvent::Type t) {
  switch (t) {
    case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick: case QEvent::MouseMove:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

// Returning true stops the event before it reaches its widget. Three things happen here in order:
// idle work is woken, captured mouse input is redirected, and key and button messages are offered
// to PreTranslateMessage.
bool InputFilter::eventFilter(QObject* obj, QEvent* e) {
  if (!obj->isWidgetType() || !IsInputEvent(e->type())) return false;
  QWidget* w = static_cast<QWidget*>(obj);
  KickIdle();
  // Mouse capture: every mouse message goes to the capturing window, in its coordinates.
  if (g_capture && e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease &&
      e->type() != QEvent::Wheel) {
    WndRecord* cap = Find(g_capture);
    // The capturing window no longer exists, so the capture ends and the event takes its normal
    // course.
    if (!cap) { g_capture = nullptr; return false; }
    WndRecord* target = FromWidget(w);
    // Events that already belong to the capturing window pass on as usual. Others are translated
    // into its client coordinates, sent to it and withheld from the widget under the pointer.
    if (target != cap && cap->widget) {
      auto* me = static_cast<QMouseEvent*>(e);
      QPoint p = cap->widget->mapFromGlobal(me->globalPosition().toPoint());
      UINT msg = 0;
      if (e->type() == QEvent::MouseMove) msg = WM_MOUSEMOVE;
      else if (e->type() == QEvent::MouseButtonRelease)
        msg = ButtonMessage(me->button(), WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP);
      else
        msg = ButtonMessage(me->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
      if (msg) Dispatch(cap, msg, MouseKeyFlags(me->buttons(), me->modifiers()), PackPoint(p));
      return true;
    }
  }
  // PreTranslateMessage sees key and button messages before the window does.
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
    WndRecord* target = FromWidget(w);
    CWinThread* t = AfxGetThread();
    if (!target || !t) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    UINT vk = VirtualKeyFromQt(ke->key(), ke->modifiers());
    // A key without a virtual key code is not offered to PreTranslateMessage; the widget still
    // receives it and SendKey can produce its characters.
    if (!vk) return false;
    bool alt = ke->modifiers() & Qt::AltModifier;
    bool down = e->type() == QEvent::KeyPress;
    MSG m{target->hwnd, down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP),
          vk, static_cast<LPARAM>(1 | (down ? 0 : (3u << 30))), NowMs(), {}};
    t_current.push_back(m);
    BOOL eaten = t->PreTranslateMessage(&m);
    t_current.pop_back();
    // If the message was not eaten, Qt goes on to deliver the key event, and SendKey then builds
    // the message for the window itself.
    return eaten;
  }
  if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
    WndRecord* target = FromWidget(w);
    CWinThread* t = AfxGetThread();
    // Only a press on the window's own widget is offered, not one on a widget nested in it,
    // because the position in the event is relative to the widget that was hit.
    if (!target || !t || target->widget != w) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    UINT msg = ButtonMessage(me->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
    if (!msg) return false;
    MSG m{target->hwnd, msg, MouseKeyFlags(me->buttons(), me->modifiers()), PackPoint(LocalPos(me)), NowMs(), {}};
    return t->PreTranslateMessage(&m);
  }
  return false;
}

// ---------------------------------------------------------------- cursors

namespace {
// LoadCursor returns the resource number itself as the handle, so the handle's value can be
// switched on directly. Null and numbers not listed give the arrow.
Qt::CursorShape CursorShapeOf(HCURSOR h) {
  switch (reinterpret_cast<uintptr_t>(h)) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
  }
}
}  // namespace

static void ApplyCursor(WndRecord* rec) {
  if (rec->widget) rec->widget->setCursor(CursorShapeOf(rec->classCursor));
}

HCURSOR CurrentCursor() { return g_cursor; }
// The shape is set on the widget under the pointer or, if the pointer is over none of this
// program's widgets, on the capturing window. The previous handle is returned so that the caller
// can put it back.
HCURSOR ChangeCursor(HCURSOR h) {
  HCURSOR old = g_cursor;
  g_cursor = h;
  if (QWidget* w = QApplication::widgetAt(QCursor::pos())) w->setCursor(CursorShapeOf(h));
  else if (g_capture) if (WndRecord* r = Find(g_capture)) if (r->widget) r->widget->setCursor(CursorShapeOf(h));
  return old;
}

HWND CaptureWindow() { return g_capture; }
void SetCaptureWindow(HWND h) {
  HWND old = g_capture;
  // Stored before the old window is told, so a WM_CAPTURECHANGED handler that asks for the capture
  // already sees the new owner. Setting the same window again sends nothing.
  g_capture = h;
  if (old && old != h)
    if (WndRecord* r = Find(old)) Dispatch(r, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
}

// ---------------------------------------------------------------- default procedure

LRESULT DefaultProc(WndRecord* rec, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A control's own procedure comes first. Only if it leaves handled FALSE does the common
  // handling below apply, with the result in r discarded.
  if (rec->defProc) {
    BOOL handled = FALSE;
    LRESULT r = rec->defProc(rec, msg, wParam, lParam, &handled);
    if (handled) return r;
  }
  switch (msg) {
    case WM_CLOSE:
      ::DestroyWindow(rec->hwnd);
      return 0;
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
      // Copies at most n - 1 bytes and always ends them with a zero. With the text "Hello" and a
      // buffer of 4, the buffer holds "Hel" and the result is 3.
      int len = std::min(n - 1, static_cast<int>(rec->text.size()));
      memcpy(buf, rec->text.data(), static_cast<size_t>(len));
      buf[len] = 0;
      return len;
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(rec->text.size());
    case WM_SETFONT:
      rec->font = reinterpret_cast<HFONT>(wParam);
      ApplyFontToWidget(rec);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(rec->font);
    case WM_ERASEBKGND: {
      // Erasing draws with the painter that PaintNow has set up, so outside a paint there is
      // nothing to draw into and 0 is returned.
      if (!rec->paintPainter) return 0;
      QColor c = rec->classBrush ? BrushColor(rec->classBrush)
                                 : rec->widget ? rec->widget->palette().color(QPalette::Window) : QColor(Qt::white);
      rec->paintPainter->fillRect(QRect(QPoint(0, 0), rec->backing.size()), c);
      return 1;
    }
    // The context menu request arises when the right button goes up. The client position is
    // converted to screen coordinates, as WM_CONTEXTMENU expects.
    case WM_RBUTTONUP: {
      if (!rec->widget) return 0;
      QPoint g = rec->widget->mapToGlobal(QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      Dispatch(rec, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(rec->hwnd), PackPoint(g));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
      // An unhandled message climbs from child to parent, since each parent's default handling
      // repeats this step. It ends at a top-level window.
      if ((rec->style & WS_CHILD) && rec->parent)
        return ::SendMessage(rec->parent, msg, wParam, lParam);
      return 0;
    case WM_SETCURSOR:
      // The parent is asked first; a nonzero answer means it has set the cursor, and the child's
      // class cursor is then not used.
      if ((rec->style & WS_CHILD) && rec->parent && ::SendMessage(rec->parent, msg, wParam, lParam))
        return TRUE;
      return FALSE;
    case WM_MOUSEACTIVATE:
      if ((rec->style & WS_CHILD) && rec->parent) {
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
  // Builds the record, its Qt widget and, for a top-level window, the surrounding shell, then
  // sends the creation messages. It returns null if a child's parent has no widget, if the factory
  // yields none, if WM_CREATE answers -1, or if a handler destroys the window on the way.
  EnsureApp();
  TheDispatcher();
  InstallInputFilter();
  auto* rec = new WndRecord;
  rec->wnd = wnd;
  rec->style = style;
  rec->exStyle = exStyle;
  rec->id = static_cast<int>(id);
  rec->threadId = ::GetCurrentThreadId();
  rec->text = name ? name : "";
  // The same argument has two meanings: a child's parent, inside which it is placed, or the owner
  // of a top-level window, with which it is destroyed.
  if (!(style & WS_CHILD)) {
    rec->owner = parent;
    rec->parent = nullptr;
  } else {
    rec->parent = parent;
  }
  // A class given as a number and not as a string counts as an unnamed class.
  std::string cls = IS_INTRESOURCE(className) ? std::string() : Upper(className);
  rec->className = cls;
  QWidget* parentWidget = (style & WS_CHILD) ? ParentWidget(parent) : nullptr;
  if ((style & WS_CHILD) && !parentWidget) { delete rec; return nullptr; }
  QWidget* w = nullptr;
  // A registered control class builds its own Qt widget. Any other name gets a plain Widget, which
  // turns Qt events into messages, with style, cursor and brush taken from the window class if one
  // is registered.
  auto cc = ControlClasses().find(cls);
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
    // The widget covers its exposed area from the backing image, so Qt need not clear the
    // background first, which would flicker.
    zw->setAttribute(Qt::WA_OpaquePaintEvent);
    zw->setMouseTracking(true);
    zw->setFocusPolicy(Qt::ClickFocus);
    w = zw;
  }
  if (!w) { delete rec; return nullptr; }
  Shell* shell = nullptr;
  // A top-level window consists of two widgets: the shell, which is the Qt window and holds any
  // menu bar, and the client widget inside it. Outer stands for the window as a whole, rec->widget
  // for its client area.
  if (!(style & WS_CHILD)) {
    Qt::WindowFlags f = Qt::Window;
    if (exStyle & WS_EX_TOOLWINDOW) f = Qt::Tool;
    if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
    if (!(style & (WS_CAPTION | WS_THICKFRAME))) f |= Qt::FramelessWindowHint;
    QWidget* ownerWidget = ParentWidget(parent);
    shell = new Shell(ownerWidget ? ownerWidget->window() : nullptr, f);
    shell->rec = rec;
    shell->setWindowTitle(FromAnsi(rec->text.c_str()));
    w->setParent(shell);
    rec->outer = shell;
    // The shell maps to the same record, so FromWidget also works for the shell and for the
    // widgets placed directly in it.
    g_widgets.insert(shell, rec);
    QObject::connect(shell, &QObject::destroyed, [shell]() { g_widgets.remove(shell); });
  }
  BindWidget(rec, w);
  NewHandle(rec);
  // Must come before the first message, so that the handlers of WM_NCCREATE and WM_CREATE can
  // already use the window through m_hWnd.
  if (wnd) wnd->m_hWnd = rec->hwnd;
  // 0x80000000 is CW_USEDEFAULT: as x it selects the position (40, 40), as cx the size 640 x 480.
  // A top-level window with no width gets that size too, while a child may be empty.
  if (x == static_cast<int>(0x80000000)) { x = 40; y = 40; }
  if (cx == static_cast<int>(0x80000000) || (cx <= 0 && !(style & WS_CHILD))) { cx = 640; cy = 480; }
  if (shell) {
    shell->setGeometry(x, y, std::max(cx, 0), std::max(cy, 0));
    w->setGeometry(0, 0, std::max(cx, 0), std::max(cy, 0));
    w->show();
  } else {
    w->setGeometry(x, y, std::max(cx, 0), std::max(cy, 0));
  }
  if (style & WS_DISABLED) Outer(rec)->setEnabled(false);
  CREATESTRUCT cs{param, nullptr, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), parent, cy, cx,
                  y, x, static_cast<LONG>(style), name, className && !IS_INTRESOURCE(className) ? className : nullptr,
                  exStyle};
  HWND h = rec->hwnd;
  Dispatch(rec, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs));
  // An answer of -1 from WM_CREATE refuses the window, which is then destroyed again.
  if (Dispatch(rec, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    ::DestroyWindow(h);
    return nullptr;
  }
  if (!Find(h)) return nullptr;
  // The first WM_SIZE, as the system sends it after creation.
  rec->lastSize = w->size();
  // lastSize is stored and the image made before WM_SIZE is sent, so a handler can draw at once
  // and a resize event of the same size does not send the message twice.
  ResizeBacking(rec, w->width(), w->height());
  rec->invalid = QRegion(QRect(QPoint(0, 0), w->size()));
  rec->eraseNeeded = true;
  Dispatch(rec, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->width(), w->height()));
  if (!Find(h)) return nullptr;
  if ((style & WS_CHILD) && rec->parent)
    if (WndRecord* p = Find(rec->parent))
      Dispatch(p, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, id), reinterpret_cast<LPARAM>(h));
  // The window is shown last, when it has been created and sized, so its first paint already finds
  // the finished layout.
  if (style & WS_VISIBLE) {
    if (WndRecord* r = Find(h)) if (Outer(r)) Outer(r)->show();
  } else if (style & WS_CHILD) {
    w->hide();
  }
  return h;
}

// Takes the window down in a fixed order: WM_DESTROY while the children still exist, then the
// children, the owned windows and the timers, then WM_NCDESTROY as the last message, and only then
// the handle, queue, widgets and record. It returns FALSE for an unknown window or one already
// being destroyed.
BOOL DestroyRecord(HWND hwnd) {
  WndRecord* rec = Find(hwnd);
  if (!rec || rec->destroying) return FALSE;
  // Stops a second destruction started by one of the handlers below, and makes DispatchPosted drop
  // messages for this window.
  rec->destroying = true;
  if (g_capture == hwnd) g_capture = nullptr;
  if (Outer(rec)) Outer(rec)->hide();
  Dispatch(rec, WM_DESTROY, 0, 0);
  for (HWND c : Children(hwnd)) DestroyRecord(c);
  // Owned popups go with their owner.
  std::vector<HWND> owned;
  // The handles are gathered first and destroyed afterwards; DestroyRecord can take further
  // windows with it, and returns FALSE for any that are already gone.
  ForEachTopLevel([&](HWND h) {
    WndRecord* r = Find(h);
    if (r && r->owner == hwnd) owned.push_back(h);
    return true;
  });
  for (HWND o : owned) DestroyRecord(o);
  StopTimersOf(hwnd);
  Dispatch(rec, WM_NCDESTROY, 0, 0);
  RemoveHandle(rec);
  DropPostedFor(hwnd);
  if (rec->widget) {
    auto* zw = dynamic_cast<Widget*>(rec->widget.data());
    // The widget is deleted later by the event loop and may still get events until then. With rec
    // null its handlers return at once and do not reach the deleted record.
    if (zw) zw->rec = nullptr;
    // The shell lives on until deleteLater runs: it must not reach the freed record.
    if (auto* sh = dynamic_cast<Shell*>(rec->outer.data())) {
      sh->rec = nullptr;
      g_widgets.remove(sh);  // nor may FromWidget find it through the shell
    }
    // The destroyed signal would remove the entry too, but only when Qt deletes the widget, and
    // the record is freed before that.
    g_widgets.remove(rec->widget.data());
    Outer(rec)->deleteLater();
  }
  // Copied out because the record is deleted before the window object is dealt with.
  CWnd* wnd = rec->wnd;
  bool owns = rec->ownsWnd;
  if (rec->freeExtra) rec->freeExtra(rec->extra);
  FreePaintDC(rec);
  delete rec;
  if (wnd) {
    // Cleared only if the object still refers to this window, since a handler may have attached it
    // to another one.
    if (wnd->m_hWnd == hwnd) wnd->m_hWnd = nullptr;
    if (owns) delete wnd;
  }
  return TRUE;
}

void SetPayloadFree(UINT message, void (*fn)(WPARAM, LPARAM)) {
  std::lock_guard<std::mutex> lock(g_payloadLock);
  if (fn) g_payloadFree[message] = fn;
  else g_payloadFree.erase(message);
}

// The pointer refers into the stack and is valid only until the next message is pushed or popped.
const MSG* CurrentMessage() { return t_current.empty() ? nullptr : &t_current.back(); }
void PushCurrent(const MSG& m) { t_current.push_back(m); }
void PopCurrent() { t_current.pop_back(); }

// Without a name, one is built from the values, so equal values share a class: style 8 with a null
// cursor and brush gives "ZEP:8:0:0". The first registration of a name wins. The returned pointer
// is the map's own key, which stays in place when more classes are added.
LPCTSTR RegisterWindowClass(UINT style, HCURSOR cursor, HBRUSH brush, const char* name) {
  static std::mutex lock;
  std::lock_guard<std::mutex> g(lock);
  std::string n = name ? Upper(name) : "ZEP:" + std::to_string(style) + ":" +
                                      std::to_string(reinterpret_cast<uintptr_t>(cursor)) + ":" +
                                      std::to_string(reinterpret_cast<uintptr_t>(brush));
  auto& m = WindowClasses();
  auto it = m.find(n);
  if (it == m.end()) it = m.emplace(n, WindowClass{style, cursor, brush}).first;
  return it->first.c_str();
}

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

void AfxSetPostedPayloadFree(UINT message, void (*freePayload)(WPARAM, LPARAM)) {
  SetPayloadFree(message, freePayload);
}

// Runs the handler and returns its result, or 0 when the window does not exist. On the
// user-interface thread it is a direct call that overtakes all posted messages.
LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Find(hWnd)) return 0;
  if (OnUiThread()) {
    WndRecord* rec = Find(hWnd);
    MSG m{hWnd, msg, wParam, lParam, ::GetTickCount(), {}};
    PushCurrent(m);
    LRESULT r = Dispatch(rec, msg, wParam, lParam);
    PopCurrent();
    return r;
  }
  // From another thread: the call runs on the user-interface thread while this one waits.
  LRESULT result = 0;
  // The lambda may capture locals by reference because this thread is blocked until it has run.
  // The user-interface thread must be processing events meanwhile: if it is waiting for this
  // thread, neither goes on. The window is looked up there again, as it may have gone in between.
  QMetaObject::invokeMethod(
      TheDispatcher(),
      [&]() {
        if (WndRecord* rec = Find(hWnd)) {
          MSG m{hWnd, msg, wParam, lParam, ::GetTickCount(), {}};
          PushCurrent(m);
          result = Dispatch(rec, msg, wParam, lParam);
          PopCurrent();
        }
      },
      Qt::BlockingQueuedConnection);
  return result;
}

BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null window is allowed: the message goes into the same queue and DispatchPosted hands it to
  // DispatchThreadMessage.
  if (hWnd && !Find(hWnd)) return FALSE;
  return PostToQueue(MSG{hWnd, msg, wParam, lParam, ::GetTickCount(), {}}) ? TRUE : FALSE;
}

BOOL PostThreadMessage(DWORD idThread, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (idThread == UiThreadId() || idThread == 0) return PostToQueue(MSG{nullptr, msg, wParam, lParam, ::GetTickCount(), {}});
  return PostToWorkerThread(idThread, MSG{nullptr, msg, wParam, lParam, ::GetTickCount(), {}});
}

void PostQuitMessage(int nExitCode) {
  // A worker thread ends its own loop, so its WM_QUIT goes to its own queue and not to the user
  // interface's.
  if (!OnUiThread()) { PostToWorkerThread(::GetCurrentThreadId(), MSG{nullptr, WM_QUIT, static_cast<WPARAM>(nExitCode), 0, 0, {}}); return; }
  PostToQueue(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(nExitCode), 0, ::GetTickCount(), {}});
}

// Gives the same number for the same name throughout the process, ignoring case. The first name
// gets 0xC000, the second 0xC001.
UINT RegisterWindowMessage(LPCSTR lpString) {
  static std::mutex lock;
  static std::map<std::string, UINT> names;
  std::lock_guard<std::mutex> g(lock);
  std::string key = lpString ? lpString : "";
  for (char& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  auto it = names.find(key);
  if (it != names.end()) return it->second;
  UINT id = 0xC000 + static_cast<UINT>(names.size());
  names[key] = id;
  return id;
}

BOOL IsWindow(HWND hWnd) { return Find(hWnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hWnd) {
  WndRecord* r = Find(hWnd);
  return r && Outer(r) && Outer(r)->isVisible() ? TRUE : FALSE;
}

// Reads the window's own style bit and not Qt's state, which would also be disabled when only the
// parent is.
BOOL IsWindowEnabled(HWND hWnd) {
  WndRecord* r = Find(hWnd);
  return r && !(r->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  WndRecord* r = Find(hWnd);
  if (!r) return FALSE;
  BOOL wasDisabled = (r->style & WS_DISABLED) ? TRUE : FALSE;
  if (bEnable) r->style &= ~WS_DISABLED;
  else r->style |= WS_DISABLED;
  // Widgets may be touched only on the user-interface thread, so another thread queues the change;
  // the QPointer turns it into nothing if the widget is deleted before it runs.
  if (QWidget* o = Outer(r)) {
    if (OnUiThread()) o->setEnabled(bEnable != 0);
    else QMetaObject::invokeMethod(o, [w = QPointer<QWidget>(o), bEnable]() { if (w) w->setEnabled(bEnable != 0); });
  }
  // wasDisabled equals bEnable exactly when the state changes: a disabled window being enabled
  // gives TRUE and TRUE, an enabled one being disabled FALSE and FALSE. Otherwise no WM_ENABLE is
  // sent.
  if (wasDisabled == (bEnable ? TRUE : FALSE) && OnUiThread()) Dispatch(r, WM_ENABLE, bEnable, 0);
  return wasDisabled;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  WndRecord* r = Find(hWnd);
  if (!r || !Outer(r)) return FALSE;
  QWidget* w = Outer(r);
  // The style bit counts as well, so a child marked visible under a hidden parent is reported as
  // having been visible.
  BOOL was = w->isVisible() || (r->style & WS_VISIBLE) ? TRUE : FALSE;
  switch (nCmdShow) {
    case SW_HIDE:
      r->style &= ~WS_VISIBLE;
      w->hide();
      break;
    case SW_SHOWMAXIMIZED:
      r->style |= WS_VISIBLE | WS_MAXIMIZE;
      // Only a top-level widget can be maximised or minimised in Qt; a child is simply shown.
      if (w->isWindow()) w->showMaximized(); else w->show();
      break;
    case SW_MINIMIZE: case SW_SHOWMINIMIZED: case SW_SHOWMINNOACTIVE:
      r->style |= WS_VISIBLE | WS_MINIMIZE;
      if (w->isWindow()) w->showMinimized(); else w->show();
      break;
    case SW_RESTORE:
      r->style |= WS_VISIBLE;
      r->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
      if (w->isWindow()) w->showNormal(); else w->show();
      break;
    default:
      r->style |= WS_VISIBLE;
      if (nCmdShow == SW_SHOWNA || nCmdShow == SW_SHOWNOACTIVATE) w->setAttribute(Qt::WA_ShowWithoutActivating);
      w->show();
      if (w->isWindow() && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE) w->raise();
      break;
  }
  return was;
}

BOOL DestroyWindow(HWND hWnd) {
  // The widgets belong to the user-interface thread, so a call from another thread is refused.
  if (!OnUiThread()) return FALSE;
  return DestroyRecord(hWnd);
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags) {
  WndRecord* r = Find(hWnd);
  if (!r || !r->widget) return FALSE;
  QWidget* w = Outer(r);
  QRect g = w->geometry();
  if (!(uFlags & SWP_NOMOVE)) g.moveTo(x, y);
  if (!(uFlags & SWP_NOSIZE)) g.setSize(QSize(std::max(cx, 0), std::max(cy, 0)));
  // For a top-level window the rectangle applies to the shell, and LayoutShell then fits the
  // client below the menu bar. For a child it applies to the client widget directly.
  if (r->outer) {
    if (g != w->geometry()) w->setGeometry(g);
    LayoutShell(r);
  } else {
    ApplyGeometry(r, g);
  }
  if (!(uFlags & SWP_NOZORDER)) {
    if (hWndInsertAfter == HWND_TOP) {
      w->raise();
    } else if (hWndInsertAfter == HWND_BOTTOM) {
      w->lower();
    } else if (hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_NOTOPMOST) {
      // Only top-level windows stay above others; a child just goes to the top.
      bool top = hWndInsertAfter == HWND_TOPMOST;
      if (r->outer) {
        // Changing a window flag makes Qt hide the window, so one that was visible has to be shown
        // again.
        bool vis = w->isVisible();
        w->setWindowFlag(Qt::WindowStaysOnTopHint, top);
        if (vis) w->show();
      }
      if (top) r->exStyle |= WS_EX_TOPMOST;
      else r->exStyle &= ~WS_EX_TOPMOST;
      w->raise();
    } else if (WndRecord* a = Find(hWndInsertAfter)) {
      // Goes just below the given sibling.
      QWidget* aw = Outer(a);
      // stackUnder works only between widgets of the same parent, so any other window is ignored.
      if (aw && aw != w && aw->parentWidget() == w->parentWidget()) w->stackUnder(aw);
    }
  }
  if (uFlags & SWP_SHOWWINDOW) ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (uFlags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
  return TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int cx, int cy, BOOL) {
  return SetWindowPos(hWnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  WndRecord* r = Find(hWnd);
  if (!r || !r->widget || !lpRect) return FALSE;
  *lpRect = RECT{0, 0, r->widget->width(), r->widget->height()};
  return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  WndRecord* r = Find(hWnd);
  if (!r || !r->widget || !lpRect) return FALSE;
  QWidget* w = Outer(r);
  // QWidget's geometry leaves out the frame drawn by the window system, so the rectangle covers
  // the client area and the menu bar but not the title bar.
  QPoint tl = r->outer ? w->geometry().topLeft() : w->mapToGlobal(QPoint(0, 0));
  QSize s = w->size();
  *lpRect = RECT{tl.x(), tl.y(), tl.x() + s.width(), tl.y() + s.height()};
  return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  WndRecord* r = Find(hWnd);
  if (!r || !r->widget) return FALSE;
  // A RECT excludes its right and bottom edges, while a QRect built from two points includes the
  // second. (0, 0, 10, 10) therefore becomes the points (0, 0) and (9, 9), which is 10 x 10
  // pixels.
  QRect q = lpRect ? QRect(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1))
                   : QRect(QPoint(0, 0), r->widget->size());
  r->invalid += q;
  if (bErase) r->eraseNeeded = true;
  // With redraw switched off the area is still recorded as invalid, but no paint event is
  // requested.
  if (r->redraw) r->widget->update(q);
  return TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
  WndRecord* r = Find(hWnd);
  if (!r) return FALSE;
  PaintNow(r);
  return TRUE;
}

HWND GetParent(HWND hWnd) {
  WndRecord* r = Find(hWnd);
  if (!r) return nullptr;
  return (r->style & WS_CHILD) ? r->parent : r->owner;
}

HWND GetAncestor(HWND hWnd, UINT flags) {
  WndRecord* r = Find(hWnd);
  if (!r) return nullptr;
  if (flags == GA_PARENT) return (r->style & WS_CHILD) ? r->parent : nullptr;
  HWND h = hWnd;
  while (WndRecord* x = Find(h)) {
    // Children lead to their parents. GA_ROOT stops at the first window that is not a child, while
    // GA_ROOTOWNER goes on through the owners.
    if ((x->style & WS_CHILD) && x->parent) h = x->parent;
    else if (flags == GA_ROOTOWNER && x->owner) h = x->owner;
    else break;
  }
  return h;
}

HWND GetWindow(HWND hWnd, UINT cmd) {
  WndRecord* r = Find(hWnd);
  if (!r) return nullptr;
  if (cmd == GW_OWNER) return r->owner;
  if (cmd == GW_CHILD) {
    auto c = Children(hWnd);
    return c.empty() ? nullptr : c.front();
  }
  std::vector<HWND> sib;
  // Siblings are the children of the same parent or, for a top-level window, all top-level
  // windows. First, last, next and previous follow the order of creation.
  if (r->style & WS_CHILD) sib = Children(r->parent);
  else ForEachTopLevel([&](HWND h) { sib.push_back(h); return true; });
  auto it = std::find(sib.begin(), sib.end(), hWnd);
  if (it == sib.end()) return nullptr;
  switch (cmd) {
    case GW_HWNDFIRST: return sib.front();
    case GW_HWNDLAST: return sib.back();
    case GW_HWNDNEXT: return it + 1 == sib.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == sib.begin() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

HWND GetDlgItem(HWND hDlg, int nID) {
  // Searches direct children only. If two share an id, the one created first is returned.
  for (HWND c : Children(hDlg))
    if (WndRecord* r = Find(c); r && r->id == nID) return c;
  return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
  WndRecord* r = Find(hWnd);
  return r ? r->id : 0;
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
  // Climbs the chain of parents, so grandchildren count too. It stops at the first window that is
  // not a child, so ownership does not count.
  for (WndRecord* r = Find(hWnd); r && (r->style & WS_CHILD); r = Find(r->parent))
    if (r->parent == hWndParent) return TRUE;
  return FALSE;
}

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex) {
  WndRecord* r = Find(hWnd);
  if (!r) return 0;
  switch (nIndex) {
    case GWL_STYLE: {
      DWORD s = r->style;
      // WS_VISIBLE is taken from the widget's real state. Off the user-interface thread the widget
      // must not be touched, so the stored bit is returned.
      if (r->widget && OnUiThread()) {
        if (r->widget->isVisible()) s |= WS_VISIBLE; else s &= ~WS_VISIBLE;
      }
      return static_cast<LONG_PTR>(static_cast<LONG>(s));
    }
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(r->exStyle));
    case GWL_ID: return r->id;
    case GWLP_USERDATA: return r->userData;
    default: return 0;
  }
}

LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR value) {
  WndRecord* r = Find(hWnd);
  if (!r) return 0;
  LONG_PTR old = GetWindowLongPtr(hWnd, nIndex);
  switch (nIndex) {
    // Only the stored bits change. The widget is not shown, hidden, enabled or disabled by this;
    // ShowWindow and EnableWindow do that.
    case GWL_STYLE: r->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: r->exStyle = static_cast<DWORD>(value); break;
    case GWL_ID: r->id = static_cast<int>(value); break;
    case GWLP_USERDATA: r->userData = value; break;
    default: break;
  }
  return old;
}

LONG GetWindowLong(HWND hWnd, int nIndex) { return static_cast<LONG>(GetWindowLongPtr(hWnd, nIndex)); }
LONG SetWindowLong(HWND hWnd, int nIndex, LONG value) { return static_cast<LONG>(SetWindowLongPtr(hWnd, nIndex, value)); }

HWND GetFocus() {
  QWidget* w = QApplication::focusWidget();
  // The focus may be on a widget inside a control, and FromWidget finds the control it belongs to.
  WndRecord* r = w ? FromWidget(w) : nullptr;
  return r ? r->hwnd : nullptr;
}

HWND SetFocus(HWND hWnd) {
  HWND old = ::GetFocus();
  WndRecord* r = Find(hWnd);
  if (r && r->widget) {
    if (r->widget->window()->isVisible()) r->widget->window()->activateWindow();
    r->widget->setFocus(Qt::OtherFocusReason);
  }
  return old;
}

HWND GetCapture() { return CaptureWindow(); }
HWND SetCapture(HWND hWnd) {
  HWND old = CaptureWindow();
  // An unknown or null handle leaves the capture as it is; ReleaseCapture is the way to end it.
  if (Find(hWnd)) SetCaptureWindow(hWnd);
  return old;
}
BOOL ReleaseCapture() {
  SetCaptureWindow(nullptr);
  return TRUE;
}

HWND GetActiveWindow() {
  QWidget* w = QApplication::activeWindow();
  WndRecord* r = w ? FromWidget(w) : nullptr;
  return r ? ::GetAncestor(r->hwnd, GA_ROOT) : nullptr;
}
HWND GetForegroundWindow() { return GetActiveWindow(); }
BOOL SetForegroundWindow(HWND hWnd) {
  WndRecord* r = Find(hWnd);
  if (!r || !Outer(r)) return FALSE;
  Outer(r)->window()->raise();
  Outer(r)->window()->activateWindow();
  return TRUE;
}
HWND GetDesktopWindow() { return nullptr; }

BOOL SetWindowText(HWND hWnd, LPCSTR text) {
  return ::SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}
int GetWindowText(HWND hWnd, LPSTR buf, int n) {
  return static_cast<int>(::SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(buf)));
}
int GetWindowTextLength(HWND hWnd) { return static_cast<int>(::SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL ClientToScreen(HWND hWnd, LPPOINT p) {
  WndRecord* r = Find(hWnd);
  if (!r || !r->widget || !p) return FALSE;
  QPoint g = r->widget->mapToGlobal(QPoint(p->x, p->y));
  *p = POINT{g.x(), g.y()};
  return TRUE;
}
BOOL ScreenToClient(HWND hWnd, LPPOINT p) {
  WndRecord* r = Find(hWnd);
  if (!r || !r->widget || !p) return FALSE;
  QPoint l = r->widget->mapFromGlobal(QPoint(p->x, p->y));
  *p = POINT{l.x(), l.y()};
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC fn, LPARAM lParam) {
  ForEachTopLevel([&](HWND h) { return fn(h, lParam) != FALSE; });
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lParam) {
  // Goes depth first, each window before its own children. A false from the callback is passed up
  // through all levels and ends the whole walk.
  std::function<bool(HWND)> walk = [&](HWND p) {
    for (HWND c : Children(p)) {
      if (!fn(c, lParam)) return false;
      if (!walk(c)) return false;
    }
    return true;
  };
  walk(parent);
  return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD pid) {
  WndRecord* r = Find(hWnd);
  if (pid) *pid = r ? ::GetCurrentProcessId() : 0;
  return r ? r->threadId : 0;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT ms, void (*fn)(HWND, UINT, UINT_PTR, DWORD)) {
  return StartTimer(hWnd, id, ms, fn);
}
BOOL KillTimer(HWND hWnd, UINT_PTR id) { return StopTimer(hWnd, id); }

// Reports the present state, with 0x8000 for down, which makes the SHORT negative. Left and right
// variants of a modifier give the same answer, and keys other than the modifiers and mouse buttons
// listed read as up.
SHORT GetKeyState(int vk) {
  EnsureApp();
  Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
  Qt::MouseButtons b = QGuiApplication::mouseButtons();
  bool down = false;
  switch (vk) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: down = m & Qt::ShiftModifier; break;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: down = m & Qt::ControlModifier; break;
    case VK_MENU: case VK_LMENU: case VK_RMENU: down = m & Qt::AltModifier; break;
    case VK_LBUTTON: down = b & Qt::LeftButton; break;
    case VK_RBUTTON: down = b & Qt::RightButton; break;
    case VK_MBUTTON: down = b & Qt::MiddleButton; break;
    default: down = false; break;
  }
  return down ? static_cast<SHORT>(0x8000) : 0;
}
SHORT GetAsyncKeyState(int vk) { return GetKeyState(vk); }

BOOL GetCursorPos(LPPOINT p) {
  QPoint q = QCursor::pos();
  if (p) *p = POINT{q.x(), q.y()};
  return TRUE;
}
BOOL SetCursorPos(int x, int y) { QCursor::setPos(x, y); return TRUE; }
HCURSOR SetCursor(HCURSOR h) { return ChangeCursor(h); }
HCURSOR LoadCursor(HINSTANCE, LPCSTR name) {
  // The resource number itself serves as the handle, as CursorShapeOf expects. A cursor named by a
  // string gives null.
  return IS_INTRESOURCE(name) ? reinterpret_cast<HCURSOR>(const_cast<char*>(name)) : nullptr;
}
UINT GetDoubleClickTime() {
  EnsureApp();
  return static_cast<UINT>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}
DWORD GetMessageTime() {
  // While a message is being handled this is the time stored in it; otherwise the current tick
  // count stands in.
  const MSG* m = CurrentMessage();
  return m ? m->time : ::GetTickCount();
}
DWORD GetMessagePos() {
  QPoint q = QCursor::pos();
  return static_cast<DWORD>(MAKELONG(q.x(), q.y()));
}
BOOL MessageBeep(UINT) {
  QApplication::beep();
  return TRUE;
}

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON) {
  return RegisterWindowClass(nClassStyle, hCursor, hbrBackground, nullptr);
}
ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName) return 0;
  RegisterWindowClass(wc->style, wc->hCursor, wc->hbrBackground, wc->lpszClassName);
  return 1;
}
BOOL AfxRegisterClass(WNDCLASS* wc) { return RegisterClass(wc) ? TRUE : FALSE; }
BOOL GetClassInfo(HINSTANCE, LPCSTR name, WNDCLASS* wc) {
  UINT style = 0;
  HCURSOR cur = nullptr;
  HBRUSH br = nullptr;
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
  // Cuts the name to fit and ends it with a zero. The name comes back in upper case, as
  // CreateRecord stored it.
  int len = std::min(n - 1, static_cast<int>(r->className.size()));
  memcpy(buf, r->className.data(), static_cast<size_t>(len));
  buf[len] = 0;
  return len;
}
