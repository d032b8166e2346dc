// The widget bridge: toolkit events of a window's widget and shell become messages, and the
// backing image that painting draws into.
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Keyboard.h"
#include "platform/afx/ui/internal/Internal.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Kernel.h"

namespace zep::ui {

// How long after a click on a window that takes no activation the toolkit's late activation of
// it is still taken back.
constexpr int kActivationWatchMs = 1500;

// ---------------------------------------------------------------- input helpers

WPARAM MouseKeyFlags(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
  // On a release the toolkit's held buttons no longer include the one that went up, so neither do
  // these flags.
  WPARAM f = 0;
  if (b & Qt::LeftButton) f |= MK_LBUTTON;
  if (b & Qt::RightButton) f |= MK_RBUTTON;
  if (b & Qt::MiddleButton) f |= MK_MBUTTON;
  if (m & Qt::ShiftModifier) f |= MK_SHIFT;
  if (m & Qt::ControlModifier) f |= MK_CONTROL;
  return f;
}

// Zero means no virtual key: SendKey then sends no key message, though text the event carries
// still goes out as characters. QtKeyOf runs this mapping backwards, so a new case here can also
// change which toolkit key a synthesized key becomes.
UINT VirtualKeyFromQt(int key, Qt::KeyboardModifiers mods) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
  // The toolkit gives keypad and main-row digits the same key code, so the modifier alone
  // separates them: Key_7 becomes VK_NUMPAD0 + 7 with it and '7' without.
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return (mods & Qt::KeypadModifier) ? VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0)
                                       : static_cast<UINT>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    // The toolkit reports Tab with Shift held as Backtab; the message side expects the same VK_TAB
    // for both.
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
    case Qt::Key_Plus: return (mods & Qt::KeypadModifier) ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return (mods & Qt::KeypadModifier) ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Period: return (mods & Qt::KeypadModifier) ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Slash: return (mods & Qt::KeypadModifier) ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Semicolon: return VK_OEM_1;
    // Shares its result with an unmodified Key_Plus. QtKeyOf searches upward and meets Key_Plus
    // first, so a synthesized VK_OEM_PLUS turns into Key_Plus.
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

void ResizeBacking(WndRecord* rec, int w, int h) {
  if (rec->paintPainter || rec->clientPainter) return;  // a painter is drawing into it
  // An empty size leaves a null image, which PaintNow and paintEvent test for before drawing.
  if (w <= 0 || h <= 0) { rec->backing = QImage(); return; }
  if (rec->backing.width() == w && rec->backing.height() == h) return;
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  // The old pixels stay at the top left. Growing from 100x50 to 120x50 leaves a white strip 20
  // pixels wide on the right, and shrinking crops.
  if (!rec->backing.isNull()) {
    QPainter p(&img);
    p.drawImage(0, 0, rec->backing);
  }
  rec->backing = img;
}

void PaintNow(WndRecord* rec) {
  // A set paintPainter means a paint is already running, so an UpdateWindow called from a paint
  // handler returns here instead of nesting.
  if (!rec || !rec->widget || rec->invalid.isEmpty() || rec->paintPainter) return;
  QSize sz = rec->widget->size();
  // Must come before paintPainter is set, since ResizeBacking does nothing while a painter is
  // registered.
  ResizeBacking(rec, sz.width(), sz.height());
  if (rec->backing.isNull()) { rec->invalid = QRegion(); return; }
  QRegion region = rec->invalid & QRect(QPoint(0, 0), sz);
  // Cleared before any handler runs, so that what a handler invalidates is kept for the next pass
  // and not wiped at the end of this one.
  rec->invalid = QRegion();
  // With client DCs out, their painter is the window's one painter.
  QPainter own;
  QPainter& p = rec->clientPainter ? *rec->clientPainter : own;
  // The client painter outlives this call; saving its state here and restoring it below keeps the
  // paint clip from staying on it.
  if (rec->clientPainter) p.save();
  else p.begin(&rec->backing);
  p.setClipRegion(region);
  rec->paintPainter = &p;
  rec->paintRegion = region;
  HWND h = rec->hwnd;
  if (rec->eraseNeeded) {
    // Reset before the dispatch, so a handler that asks for another erase is not overruled.
    rec->eraseNeeded = false;
    HDC hdc = zep::ui::PaintDC(rec);
    Dispatch(rec, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
  }
  Dispatch(rec, WM_PAINT, 0, 0);
  // Looked up by the saved handle, because a handler may have destroyed the window and rec can
  // then no longer be relied on.
  if (Find(h) != rec) return;  // destroyed while painting
  zep::ui::ReleasePaintDC(rec);
  rec->paintPainter = nullptr;
  rec->paintRegion = QRegion();
  if (&p == &own) p.end();
  else p.restore();
  // Brings the new pixels to the screen. The paintEvent this leads to finds invalid empty unless
  // more was invalidated meanwhile, so PaintNow returns at once and the image is only copied.
  if (rec->widget) rec->widget->update(region);
}

void BlitChanged(WndRecord* rec, const QRect& r) {
  // Shows pixels already in the backing image; invalid is left alone, so this adds no WM_PAINT of
  // its own.
  if (rec && rec->widget) rec->widget->update(r);
}

// ---------------------------------------------------------------- the widget

bool Widget::event(QEvent* e) {
  // A window's tip covers its own area: asked for over a child window that has none (the
  // toolkit hands the request on to the parent), it is not shown.
  if (e->type() == QEvent::ToolTip && childAt(static_cast<QHelpEvent*>(e)->pos())) {
    QToolTip::hideText();
    e->ignore();
    return true;
  }
  return QWidget::event(e);
}

void Widget::paintEvent(QPaintEvent* e) {
  if (!rec) return;
  PaintNow(rec);
  if (rec->backing.isNull()) return;
  QPainter p(this);
  for (const QRect& r : e->region()) p.drawImage(r, rec->backing, r);
  // This painter is on the widget and not on the backing image, so the caret lies over the copied
  // pixels without becoming part of them.
  PaintCaret(rec, p);
}

void Widget::resizeEvent(QResizeEvent*) {
  if (rec) ApplyGeometry(rec, geometry());
}

void Widget::moveEvent(QMoveEvent*) {
  // A window with a shell reports its moves from Shell::moveEvent instead. Here the position is
  // given in the parent's client coordinates.
  if (rec && !rec->outer) Dispatch(rec, WM_MOVE, 0, PackPoint(parentWidget() ? WidgetToClient(parentWidget(), pos()) : pos()));
}

void Widget::mousePressEvent(QMouseEvent* e) {
  if (!rec) return;
  UINT msg = ButtonMessage(e->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
  if (!msg) return;
  HWND h = rec->hwnd;
  // Taken before the dispatches, since a handler may itself change the active window.
  QPointer<QWidget> before = QApplication::activeWindow();
  const LRESULT activation = Dispatch(rec, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(::GetAncestor(h, GA_ROOT)),
                                      MAKELPARAM(HTCLIENT, msg));
  if (WndRecord* r = Find(h))
    Dispatch(r, msg, MouseKeyFlags(e->buttons(), e->modifiers()), PackPoint(LocalPos(e)));
  // A window that answers "no activation" leaves it where it was: the toolkit's activation of
  // the clicked window is undone once it has happened. The window system may report that
  // activation well after the click (a busy machine), so it is watched for a while.
  if ((activation == MA_NOACTIVATE || activation == MA_NOACTIVATEANDEAT) && before && before != window()) {
    QPointer<QWidget> clicked = window();
    // Owned by the window that was active before, so the timers and the connection end with it if
    // it is destroyed early.
    auto* watch = new QObject(before);
    auto undo = [before, clicked] {
      // Acts only while the clicked window is the active one. Once the activation is taken back,
      // or the user has gone to a third window, further calls do nothing.
      if (before && clicked && QApplication::activeWindow() == clicked) before->activateWindow();
    };
    // Three steps: a check as soon as the event loop comes round, one at each focus change after
    // that, and the end of the watch. An activation reported 400 ms after the click is still
    // undone, one after 2000 ms is not.
    QTimer::singleShot(0, watch, undo);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, watch, [undo](QWindow*) { undo(); });
    QTimer::singleShot(kActivationWatchMs, watch, [watch] { watch->deleteLater(); });
  }
}

void Widget::mouseReleaseEvent(QMouseEvent* e) {
  if (!rec) return;
  UINT msg = ButtonMessage(e->button(), WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP);
  if (msg) Dispatch(rec, msg, MouseKeyFlags(e->buttons(), e->modifiers()), PackPoint(LocalPos(e)));
}

void Widget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!rec) return;
  // The toolkit sends a double-click event in place of the second press. A class without
  // CS_DBLCLKS gets a plain button-down for it, so two quick clicks reach it as down, up, down,
  // up.
  bool dbl = rec->classStyle & CS_DBLCLKS;
  UINT msg = dbl ? ButtonMessage(e->button(), WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK)
                 : ButtonMessage(e->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
  if (msg) Dispatch(rec, msg, MouseKeyFlags(e->buttons(), e->modifiers()), PackPoint(LocalPos(e)));
}

void Widget::mouseMoveEvent(QMouseEvent* e) {
  if (!rec) return;
  HWND h = rec->hwnd;
  // While a window holds the capture, the cursor is left as it is and only the move is sent.
  if (!CaptureWindow()) {
    LRESULT handled = Dispatch(rec, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // A nonzero answer means the handler has dealt with the cursor; the handle is checked again
    // because the handler may have destroyed the window.
    if (!handled && Find(h)) ApplyCursor(rec);
  }
  if (WndRecord* r = Find(h))
    Dispatch(r, WM_MOUSEMOVE, MouseKeyFlags(e->buttons(), e->modifiers()), PackPoint(LocalPos(e)));
}

void Widget::wheelEvent(QWheelEvent* e) {
  if (!rec) return;
  int delta = e->angleDelta().y();
  QPoint g = e->globalPosition().toPoint();
  WPARAM keys = MouseKeyFlags(e->buttons(), e->modifiers());
  // Unlike the other mouse messages this one carries screen coordinates. The delta keeps its sign
  // in the high word: -120 is packed as 0xFF88.
  Dispatch(rec, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(static_cast<SHORT>(delta))), PackPoint(g));
  e->accept();
}

static void SendKey(WndRecord* rec, QKeyEvent* e, bool down) {
  UINT vk = VirtualKeyFromQt(e->key(), e->modifiers());
  bool alt = e->modifiers() & Qt::AltModifier;
  // The low word is a repeat count of 1. Bit 30 says the key was down before, so it is set for
  // auto-repeat and releases; bit 31 marks a release and bit 29 Alt. A release thus adds
  // 0xC0000000.
  LPARAM lp = 1 | KeyMessageScanBits(vk) | (e->isAutoRepeat() ? (1 << 30) : 0) | (down ? 0 : (3u << 30)) | (alt ? (1 << 29) : 0);
  HWND h = rec->hwnd;
  if (vk) Dispatch(rec, down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP), vk, lp);
  // Characters follow the key-down, one message per byte: a character that ToAnsi turns into two
  // bytes arrives as two messages. The window is looked up before each, since the previous one may
  // have destroyed it.
  if (down && !e->text().isEmpty()) {
    std::string a = ToAnsi(e->text());
    for (unsigned char c : a)
      if (WndRecord* r = Find(h)) Dispatch(r, alt ? WM_SYSCHAR : WM_CHAR, c, lp);
  }
}

void Widget::keyPressEvent(QKeyEvent* e) {
  if (rec && !KeyOfAnotherWindow(e, rec)) SendKey(rec, e, true);
}
void Widget::keyReleaseEvent(QKeyEvent* e) {
  if (rec && !KeyOfAnotherWindow(e, rec)) SendKey(rec, e, false);
}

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
  // Once destroying is set, the hide is no longer reported to the window.
  if (rec && !rec->outer && !rec->destroying) Dispatch(rec, WM_SHOWWINDOW, FALSE, 0);
}

void Shell::resizeEvent(QResizeEvent*) { if (rec) LayoutShell(rec); }
void Shell::moveEvent(QMoveEvent*) {
  if (rec) Dispatch(rec, WM_MOVE, 0, PackPoint(geometry().topLeft()));
}
void Shell::closeEvent(QCloseEvent* e) {
  // Keeps the toolkit from closing the shell itself; what happens to the window is up to the
  // handling of WM_CLOSE.
  e->ignore();
  if (rec) Dispatch(rec, WM_CLOSE, 0, 0);
}
void Shell::changeEvent(QEvent* e) {
  if (rec && e->type() == QEvent::ActivationChange)
    Dispatch(rec, WM_ACTIVATE, isActiveWindow() ? WA_ACTIVE : WA_INACTIVE, 0);
  QWidget::changeEvent(e);
}

void ApplyGeometry(WndRecord* r, const QRect& g) {
  if (!r->widget) return;
  if (r->widget->geometry() != g) r->widget->setGeometry(g);
  // Setting the geometry of a visible widget re-enters here through resizeEvent, and the inner
  // call sends WM_SIZE. Since lastSize is stored before the dispatch, the outer call then finds it
  // equal and sends nothing. A hidden widget gets its resize event later, so there the outer call
  // sends the message.
  if (r->lastSize != g.size()) {
    r->lastSize = g.size();
    ResizeBacking(r, g.width(), g.height());
    r->invalid = QRegion(QRect(QPoint(0, 0), g.size()));
    r->eraseNeeded = true;
    // The backing image covers the whole widget, but WM_SIZE reports only the client area, without
    // frame and scroll bars.
    const QSize client = ClientArea(r->widget).size();
    Dispatch(r, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.width(), client.height()));
  }
}

void LayoutShell(WndRecord* rec) {
  if (!rec->outer || !rec->widget) return;
  QSize s = rec->outer->size();
  int top = 0;
  // Asks for isHidden, not isVisible: in a shell not yet shown the menu bar is not visible either,
  // yet needs its space.
  if (rec->menuBar && !rec->menuBar->isHidden()) {
    top = rec->menuBar->sizeHint().height();
    rec->menuBar->setGeometry(0, 0, s.width(), top);
  }
  // An 800x600 shell with a menu bar 24 high gives the widget 800x576 at (0, 24). A shell lower
  // than its menu bar gives height 0, not a negative one.
  ApplyGeometry(rec, QRect(0, top, s.width(), std::max(0, s.height() - top)));
}

void Widget::leaveEvent(QEvent*) {
  if (rec) Dispatch(rec, WM_MOUSELEAVE, 0, 0);
}

}  // namespace zep::ui

// ---------------------------------------------------------------- synthesized keys

namespace {
// Outlasts a single keybd_event call, because a modifier and the key it applies to are synthesized
// by separate calls.
Qt::KeyboardModifiers g_synthesizedModifiers;

// The toolkit's key of a virtual key, as a keyboard would send it; 0 for none.
int QtKeyOf(BYTE vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + (vk - VK_F1);
  // The first match wins, so where two toolkit keys share a virtual key the lower code is taken:
  // VK_RETURN gives Key_Return, not Key_Enter, and VK_TAB gives Key_Tab, not Key_Backtab.
  for (int key = Qt::Key_Escape; key <= Qt::Key_ScrollLock; ++key)
    if (zep::ui::VirtualKeyFromQt(key, Qt::NoModifier) == vk) return key;
  for (int key = Qt::Key_Space; key <= Qt::Key_AsciiTilde; ++key)
    if (zep::ui::VirtualKeyFromQt(key, Qt::NoModifier) == vk) return key;
  return 0;
}

QString TextOf(BYTE vk, Qt::KeyboardModifiers mods) {
  // Without text SendKey sends no character message, so a synthesized Ctrl+C arrives as key
  // messages alone.
  if (mods & (Qt::ControlModifier | Qt::AltModifier)) return {};
  if (vk >= 'A' && vk <= 'Z') return QString(QChar((mods & Qt::ShiftModifier) ? vk : vk - 'A' + 'a'));
  if ((vk >= '0' && vk <= '9') || vk == VK_SPACE) return QString(QChar(vk));
  if (vk == VK_RETURN) return QStringLiteral("\r");
  if (vk == VK_BACK) return QStringLiteral("\b");
  return {};
}
}  // namespace

int zep::ui::SynthesizedModifiers() { return static_cast<int>(g_synthesizedModifiers); }

void keybd_event(BYTE bVk, BYTE, DWORD dwFlags, ULONG_PTR) {
  const bool up = dwFlags & KEYEVENTF_KEYUP;
  const auto modifier = [&](Qt::KeyboardModifier m) {
    if (up) g_synthesizedModifiers &= ~m;
    else g_synthesizedModifiers |= m;
  };
  // Updated before the event is built, so pressing Ctrl already carries ControlModifier and
  // releasing it no longer does. The state changes even if no window takes the event, and lasts
  // until the matching key-up call.
  if (bVk == VK_SHIFT) modifier(Qt::ShiftModifier);
  else if (bVk == VK_CONTROL) modifier(Qt::ControlModifier);
  else if (bVk == VK_MENU) modifier(Qt::AltModifier);
  const int key = QtKeyOf(bVk);
  QWidget* target = QApplication::focusWidget();
  if (!target) target = QApplication::activeWindow();
  if (!key || !target) return;
  QKeyEvent event(up ? QEvent::KeyRelease : QEvent::KeyPress, key, g_synthesizedModifiers,
                  TextOf(bVk, g_synthesizedModifiers));
  // Delivered synchronously: the handlers have run when this returns, which is why the event can
  // live on the stack.
  QCoreApplication::sendEvent(target, &event);
}

