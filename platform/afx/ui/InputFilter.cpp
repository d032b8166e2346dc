// The input filter (PreTranslateMessage and mouse capture before the toolkit delivers input),
// idle processing, cursors and the keyboard and mouse state.
#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Cursors.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Keyboard.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/internal/Internal.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Kernel.h"

namespace zep::ui {

// ---------------------------------------------------------------- idle and input filter

namespace {
HWND g_capture = nullptr;
HCURSOR g_cursor = nullptr;
QTimer* g_idleTimer = nullptr;
LONG g_idleCount = 0;

class InputFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override;
};
InputFilter* g_filter = nullptr;

// A key its widget leaves is offered by the toolkit to the widget's parents as the same event
// again; it was pre-translated at its first receiver and is not a second key.
struct OfferedKey {
  const QEvent* event = nullptr;
  QEvent::Type type = QEvent::None;
  quint64 stamp = 0;
  int key = 0;
  QPointer<QWidget> first;
};
OfferedKey g_offered;

bool SameOffer(const QKeyEvent* ke) {
  return g_offered.event == ke && g_offered.type == ke->type() && g_offered.stamp == ke->timestamp() &&
         g_offered.key == ke->key();
}

bool OfferedAgain(QWidget* w, const QKeyEvent* ke) {
  if (SameOffer(ke) && g_offered.first && w->isAncestorOf(g_offered.first)) return true;
  g_offered = {ke, ke->type(), ke->timestamp(), ke->key(), w};
  return false;
}
}  // namespace

bool KeyOfAnotherWindow(const QKeyEvent* e, const WndRecord* rec) {
  return SameOffer(e) && g_offered.first && FromWidget(g_offered.first) != rec;
}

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
      if (PendingPosted()) { KickQueue(); return; }
      if (t->OnIdle(g_idleCount++)) g_idleTimer->start(0);
    });
  }
  KickIdle();
}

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

// While a private loop (a drag, a menu) runs, input is queued for it as the posted mouse and
// key messages of the window that has the capture (or is under the mouse, or has the focus).
static bool QueueForPrivateLoop(QWidget* w, QEvent* e) {
  WndRecord* target = g_capture ? Find(g_capture) : nullptr;
  if (!target) target = FromWidget(w);
  if (!target) return false;
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
    auto* ke = static_cast<QKeyEvent*>(e);
    UINT vk = VirtualKeyFromQt(ke->key(), ke->modifiers());
    if (!vk) return true;
    bool down = e->type() == QEvent::KeyPress;
    PostToQueue(MSG{target->hwnd, down ? WM_KEYDOWN : WM_KEYUP, vk,
                    static_cast<LPARAM>(1 | (down ? 0 : (3u << 30))) | KeyMessageScanBits(vk), NowMs(), {}});
    return true;
  }
  if (e->type() == QEvent::Wheel) return true;
  auto* me = static_cast<QMouseEvent*>(e);
  QPoint global = me->globalPosition().toPoint();
  QPoint local = target->widget ? WidgetToClient(target->widget, target->widget->mapFromGlobal(global)) : global;
  UINT msg = 0;
  if (e->type() == QEvent::MouseMove) msg = WM_MOUSEMOVE;
  else if (e->type() == QEvent::MouseButtonRelease) msg = ButtonMessage(me->button(), WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP);
  else if (e->type() == QEvent::MouseButtonDblClick) msg = ButtonMessage(me->button(), WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK);
  else msg = ButtonMessage(me->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
  if (msg) {
    MSG m{target->hwnd, msg, MouseKeyFlags(me->buttons(), me->modifiers()), PackPoint(local), NowMs(), {global.x(), global.y()}};
    PostToQueue(m);
  }
  return true;
}

namespace {
// The key being pre-translated, and whether a copy of it is on its way to a widget.
const QKeyEvent* g_keyInFilter = nullptr;
UINT g_keyInFilterVk = 0;
bool g_deliveringKey = false;
}  // namespace

bool DeliverFilteredKey(WndRecord* rec, const MSG* m) {
  if (!g_keyInFilter || g_deliveringKey || !rec || !rec->widget || !m || m->hwnd != rec->hwnd ||
      static_cast<UINT>(m->wParam) != g_keyInFilterVk)
    return false;
  QKeyEvent copy(g_keyInFilter->type(), g_keyInFilter->key(), g_keyInFilter->modifiers(), g_keyInFilter->text(),
                 g_keyInFilter->isAutoRepeat(), static_cast<ushort>(g_keyInFilter->count()));
  g_deliveringKey = true;
  QCoreApplication::sendEvent(rec->widget.data(), &copy);
  g_deliveringKey = false;
  return true;
}

namespace {
// Keys other than the modifiers held down now, as the key events arrive; the toolkit only
// tells the modifiers. Forgotten when the program loses the keyboard (no release reaches it).
std::atomic<bool> g_keysDown[256];
// Shift, Ctrl and Alt as the last key or mouse event delivered had them: GetKeyState's answer
// while that input is handled, whatever the keyboard holds by then.
std::atomic<int> g_inputModifiers{0};

// The modifiers an input event was sent with. A modifier key's own press or release counts as
// the state after it (a window system may give the state before).
Qt::KeyboardModifiers ModifiersOf(QEvent* e) {
  Qt::KeyboardModifiers m = static_cast<QInputEvent*>(e)->QInputEvent::modifiers();
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return m;
  Qt::KeyboardModifier own = Qt::NoModifier;
  switch (static_cast<QKeyEvent*>(e)->key()) {
    case Qt::Key_Shift: own = Qt::ShiftModifier; break;
    case Qt::Key_Control: own = Qt::ControlModifier; break;
    case Qt::Key_Alt: own = Qt::AltModifier; break;
    default: return m;
  }
  return e->type() == QEvent::KeyPress ? m | own : m & ~Qt::KeyboardModifiers(own);
}

void NoteKey(QObject* obj, QEvent* e) {
  if (e->type() == QEvent::ApplicationDeactivate) {
    for (auto& k : g_keysDown) k.store(false, std::memory_order_relaxed);
    g_inputModifiers.store(0, std::memory_order_relaxed);
    return;
  }
  if (!obj->isWidgetType() || !IsInputEvent(e->type())) return;
  g_inputModifiers.store(static_cast<int>(ModifiersOf(e)), std::memory_order_relaxed);
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return;
  auto* ke = static_cast<QKeyEvent*>(e);
  UINT vk = VirtualKeyFromQt(ke->key(), ke->modifiers());
  if (!vk || vk > 0xFF) return;
  if (e->type() == QEvent::KeyPress) g_keysDown[vk].store(true, std::memory_order_relaxed);
  else if (!ke->isAutoRepeat()) g_keysDown[vk].store(false, std::memory_order_relaxed);
}
}  // namespace

bool InputFilter::eventFilter(QObject* obj, QEvent* e) {
  NoteKey(obj, e);
  if (!obj->isWidgetType() || !IsInputEvent(e->type())) return false;
  QWidget* w = static_cast<QWidget*>(obj);
  if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) &&
      OfferedAgain(w, static_cast<QKeyEvent*>(e)))
    return false;
  if (g_deliveringKey && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) return false;
  KickIdle();
  // An open popup menu takes every key first: its highlight moves and its mnemonics choose,
  // whatever shortcut the key also is.
  if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && QApplication::activePopupWidget())
    return false;
  // Keys typed in a window of the toolkit's own (the file, colour and font dialogs) are that
  // window's: no frame's shortcut keys see them.
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
    const QWidget* top = w->window();
    const WndRecord* owner = FromWidget(w);
    if (top && !BoundRecord(top) && (!owner || !owner->widget || owner->widget->window() != top)) return false;
  }
  if (PrivateLoopOwnsQueue()) return QueueForPrivateLoop(w, e);
  // Mouse capture: every mouse message goes to the capturing window, in its coordinates.
  if (g_capture && e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease &&
      e->type() != QEvent::Wheel) {
    WndRecord* cap = Find(g_capture);
    if (!cap) { g_capture = nullptr; return false; }
    WndRecord* target = FromWidget(w);
    if (target != cap && cap->widget) {
      auto* me = static_cast<QMouseEvent*>(e);
      QPoint p = WidgetToClient(cap->widget, cap->widget->mapFromGlobal(me->globalPosition().toPoint()));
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
    // The layer's own dialogs (the file dialog) keep their keys: typed names are no shortcuts
    // of the window that opened them.
    if (qobject_cast<QDialog*>(w->window()) && !BoundRecord(w->window())) return false;
    WndRecord* target = FromWidget(w);
    CWinThread* t = AfxGetThread();
    if (!target || !t) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    UINT vk = VirtualKeyFromQt(ke->key(), ke->modifiers());
    if (!vk) return false;
    bool alt = ke->modifiers() & Qt::AltModifier;
    bool down = e->type() == QEvent::KeyPress;
    MSG m{target->hwnd, down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP),
          vk, static_cast<LPARAM>(1 | (down ? 0 : (3u << 30))) | KeyMessageScanBits(vk), NowMs(), {}};
    PushCurrent(m);
    const QKeyEvent* outer = g_keyInFilter;
    const UINT outerVk = g_keyInFilterVk;
    g_keyInFilter = ke;
    g_keyInFilterVk = vk;
    BOOL eaten = t->PreTranslateMessage(&m);
    g_keyInFilter = outer;
    g_keyInFilterVk = outerVk;
    PopCurrent();
    return eaten;
  }
  if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
    WndRecord* target = FromWidget(w);
    CWinThread* t = AfxGetThread();
    if (!target || !t || target->widget != w) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    UINT msg = ButtonMessage(me->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
    if (!msg) return false;
    MSG m{target->hwnd, msg, MouseKeyFlags(me->buttons(), me->modifiers()), PackPoint(WidgetToClient(w, LocalPos(me))), NowMs(), {}};
    return t->PreTranslateMessage(&m);
  }
  return false;
}

// ---------------------------------------------------------------- cursors

namespace {
// A cursor of a CURSOR resource: the handle points at one (standard cursors are their ids).
struct CursorRec {
  QCursor cursor;
};
bool IsResourceCursor(HCURSOR h) { return reinterpret_cast<uintptr_t>(h) > 0xFFFF; }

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

// The cursors made from bitmaps; their handles are the addresses of their records.
std::mutex g_cursorLock;
std::unordered_map<HCURSOR, QCursor*> g_madeCursors;

}  // namespace

QCursor CursorOf(HCURSOR h) {
  {
    std::lock_guard<std::mutex> g(g_cursorLock);
    auto it = g_madeCursors.find(h);
    if (it != g_madeCursors.end()) return *it->second;
  }
  if (IsResourceCursor(h)) return reinterpret_cast<CursorRec*>(h)->cursor;
  return QCursor(CursorShapeOf(h));
}

void ApplyCursor(WndRecord* rec) {
  if (rec->widget) rec->widget->setCursor(CursorOf(rec->classCursor));
}

HCURSOR CurrentCursor() { return g_cursor; }
HCURSOR ChangeCursor(HCURSOR h) {
  HCURSOR old = g_cursor;
  g_cursor = h;
  if (QWidget* w = QApplication::widgetAt(QCursor::pos())) w->setCursor(CursorOf(h));
  else if (g_capture) if (WndRecord* r = Find(g_capture)) if (r->widget) r->widget->setCursor(CursorOf(h));
  return old;
}

HWND CaptureWindow() { return g_capture; }
void ForgetCapture(HWND h) {
  if (g_capture == h) g_capture = nullptr;
}
void SetCaptureWindow(HWND h) {
  HWND old = g_capture;
  g_capture = h;
  if (old && old != h)
    if (WndRecord* r = Find(old)) Dispatch(r, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
}

}  // namespace zep::ui

// ================================================================ public functions

using namespace zep::ui;

namespace {

// The state of a key or button. `modifiers` is the shift, control and alt state to go by: as the
// input being handled left it, or as the keyboard holds them now.
SHORT KeyStateOf(int vk, Qt::KeyboardModifiers modifiers) {
  Qt::KeyboardModifiers m = modifiers | Qt::KeyboardModifiers(zep::ui::SynthesizedModifiers());
  Qt::MouseButtons b = QGuiApplication::mouseButtons();
  bool down = false;
  switch (vk) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: down = m & Qt::ShiftModifier; break;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: down = m & Qt::ControlModifier; break;
    case VK_MENU: case VK_LMENU: case VK_RMENU: down = m & Qt::AltModifier; break;
    case VK_LBUTTON: down = b & Qt::LeftButton; break;
    case VK_RBUTTON: down = b & Qt::RightButton; break;
    case VK_MBUTTON: down = b & Qt::MiddleButton; break;
    default: down = vk > 0 && vk <= 0xFF && g_keysDown[vk].load(std::memory_order_relaxed); break;
  }
  return down ? static_cast<SHORT>(0x8000) : 0;
}

}  // namespace

// A key's state as of the input the program is handling, so a Ctrl+Up handled late on a busy
// machine still has its Ctrl though the key was let go since. The keyboard's state now is
// GetAsyncKeyState's.
SHORT GetKeyState(int vk) {
  EnsureApp();
  return KeyStateOf(vk, Qt::KeyboardModifiers(g_inputModifiers.load(std::memory_order_relaxed)));
}
SHORT GetAsyncKeyState(int vk) {
  EnsureApp();
  return KeyStateOf(vk, QGuiApplication::queryKeyboardModifiers());
}

BOOL GetCursorPos(LPPOINT p) {
  QPoint q = QCursor::pos();
  if (p) *p = POINT{q.x(), q.y()};
  return TRUE;
}
BOOL SetCursorPos(int x, int y) { QCursor::setPos(x, y); return TRUE; }
HCURSOR SetCursor(HCURSOR h) { return ChangeCursor(h); }
HCURSOR GetCursor() { return CurrentCursor(); }
HCURSOR CreateCursor(HINSTANCE, int xHotSpot, int yHotSpot, int width, int height, const void* andPlane,
                     const void* xorPlane) {
  if (width <= 0 || height <= 0 || !andPlane || !xorPlane) return nullptr;
  EnsureApp();
  // Rows of one bit per pixel, padded to 16 bits. A clear AND bit is an opaque pixel, black or
  // (XOR set) white; a set AND bit shows the screen, inverted where XOR is set.
  const int stride = (width + 15) / 16 * 2;
  const auto* a = static_cast<const BYTE*>(andPlane);
  const auto* x = static_cast<const BYTE*>(xorPlane);
  QImage bits(width, height, QImage::Format_Mono), mask(width, height, QImage::Format_Mono);
  bits.setColor(0, qRgb(255, 255, 255));
  bits.setColor(1, qRgb(0, 0, 0));
  mask.setColor(0, qRgb(255, 255, 255));
  mask.setColor(1, qRgb(0, 0, 0));
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      const int byte = row * stride + col / 8, bit = 7 - col % 8;
      const bool andBit = (a[byte] >> bit) & 1, xorBit = (x[byte] >> bit) & 1;
      mask.setPixel(col, row, andBit ? 0 : 1);
      bits.setPixel(col, row, andBit ? (xorBit ? 1 : 0) : (xorBit ? 0 : 1));
    }
  auto* cursor = new QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), xHotSpot, yHotSpot);
  const auto h = reinterpret_cast<HCURSOR>(cursor);
  std::lock_guard<std::mutex> g(g_cursorLock);
  g_madeCursors[h] = cursor;
  return h;
}
BOOL DestroyCursor(HCURSOR h) {
  QCursor* cursor = nullptr;
  {
    std::lock_guard<std::mutex> g(g_cursorLock);
    auto it = g_madeCursors.find(h);
    if (it == g_madeCursors.end()) return FALSE;
    cursor = it->second;
    g_madeCursors.erase(it);
  }
  if (g_cursor == h) ChangeCursor(nullptr);
  delete cursor;
  return TRUE;
}
HCURSOR LoadCursor(HINSTANCE, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  const unsigned char* data = nullptr;
  size_t size = 0;
  if (!AfxFindCursor(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)), &data, &size))
    return reinterpret_cast<HCURSOR>(const_cast<char*>(name));
  // A .cur file: an icon directory of type 2 whose entries hold the hot spot.
  if (size < 22) return nullptr;
  static std::mutex lock;
  // Loaded cursors are shared for the process: the table is never destroyed, so they stay
  // reachable to the end (a static table would go before the exit, leaving them unowned).
  static auto* cursors = new std::map<const unsigned char*, CursorRec*>;
  std::lock_guard<std::mutex> g(lock);
  auto& rec = (*cursors)[data];
  if (!rec) {
    EnsureApp();
    QByteArray icon(reinterpret_cast<const char*>(data), static_cast<int>(size));
    icon[2] = 1;  // read as an icon
    const int hotX = data[10] | (data[11] << 8), hotY = data[12] | (data[13] << 8);
    icon[10] = 1;  // planes and bit count as an icon has them
    icon[11] = 0;
    icon[12] = 32;
    icon[13] = 0;
    QImage image = QImage::fromData(icon, "ICO");
    if (image.isNull()) return nullptr;
    rec = new CursorRec{QCursor(QPixmap::fromImage(image), hotX, hotY)};
  }
  return reinterpret_cast<HCURSOR>(rec);
}

// The hot spot and image of a cursor of a CURSOR resource; FALSE for the standard cursors.
BOOL GetResourceCursorInfo(HCURSOR h, POINT* hotSpot, SIZE* size) {
  if (!IsResourceCursor(h)) return FALSE;
  const QCursor& c = reinterpret_cast<CursorRec*>(h)->cursor;
  if (hotSpot) *hotSpot = POINT{c.hotSpot().x(), c.hotSpot().y()};
  if (size) *size = SIZE{c.pixmap().width(), c.pixmap().height()};
  return TRUE;
}
UINT GetDoubleClickTime() {
  EnsureApp();
  return static_cast<UINT>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}
DWORD GetMessagePos() {
  QPoint q = QCursor::pos();
  return static_cast<DWORD>(MAKELONG(q.x(), q.y()));
}
BOOL MessageBeep(UINT) {
  QApplication::beep();
  return TRUE;
}

