// The window functions by handle: showing, placing, relations, focus, text and enumeration.
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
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

using namespace zep::ui;

void zep::ui::RaiseWindow(QWidget* w) {
  w->raise();
  if (!w->isWindow()) return;
  for (QObject* o : w->children())
    if (auto* owned = qobject_cast<QWidget*>(o); owned && owned->isWindow() && owned->isVisible()) RaiseWindow(owned);
}

BOOL IsWindow(HWND hWnd) { return Find(hWnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hWnd) {
  WndRecord* r = Find(hWnd);
  return r && Outer(r) && Outer(r)->isVisible() ? TRUE : FALSE;
}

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
  if (QWidget* o = Outer(r)) {
    // The toolkit passes a disabled window's state on to the windows it owns; a window is
    // disabled only by its own flag, so that a dialog over its disabled owner takes input.
    auto apply = [](QWidget* w, bool enable) {
      w->setEnabled(enable);
      if (enable) return;
      for (QObject* child : w->children())
        if (auto* shell = dynamic_cast<Shell*>(child); shell && shell->isWindow() && shell->rec && !(shell->rec->style & WS_DISABLED))
          shell->setEnabled(true);
    };
    if (OnUiThread()) apply(o, bEnable != 0);
    else QMetaObject::invokeMethod(o, [w = QPointer<QWidget>(o), bEnable, apply]() { if (w) apply(w, bEnable != 0); });
  }
  if (wasDisabled == (bEnable ? TRUE : FALSE) && OnUiThread()) Dispatch(r, WM_ENABLE, bEnable, 0);
  return wasDisabled;
}

bool zep::ui::ActivatingShow(int cmd) {
  return cmd != SW_HIDE && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_MINIMIZE && cmd != SW_SHOWMINIMIZED &&
         cmd != SW_SHOWMINNOACTIVE;
}

namespace {
// Before a top-level window shows: a caption-less pop-up shown without activation (a menu, a
// tip) never takes the focus, from the window manager neither, so that a click on it leaves the
// window it belongs to active.
void BeforeTopLevelShow(WndRecord* r, QWidget* w, int cmd) {
  if (!r->outer || !w->isWindow() || w->isVisible() || ActivatingShow(cmd)) return;
  if ((r->style & WS_POPUP) && !(r->style & WS_CAPTION)) w->setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
}

// After it showed: a captioned window that an activating show brought up from hidden (one
// opened from a menu) is the active window on top, as the window manager is asked to make it.
void AfterTopLevelShow(WndRecord* r, QWidget* w, int cmd, bool wasShown) {
  if (!r->outer || !w->isWindow() || wasShown || !ActivatingShow(cmd)) return;
  if (!(r->style & WS_CAPTION) || (r->style & WS_DISABLED) || (r->exStyle & WS_EX_TOOLWINDOW)) return;
  w->setAttribute(Qt::WA_ShowWithoutActivating, false);
  RaiseWindow(w);
  w->activateWindow();
}
}  // namespace

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  WndRecord* r = Find(hWnd);
  if (!r || !Outer(r)) return FALSE;
  QWidget* w = Outer(r);
  BOOL was = w->isVisible() || (r->style & WS_VISIBLE) ? TRUE : FALSE;
  const bool shownBefore = w->isVisible();
  BeforeTopLevelShow(r, w, nCmdShow);
  if (nCmdShow != SW_HIDE) PlaceByDefault(r);
  switch (nCmdShow) {
    case SW_HIDE:
      r->style &= ~WS_VISIBLE;
      w->hide();
      break;
    case SW_SHOWMAXIMIZED:
      r->style |= WS_VISIBLE | WS_MAXIMIZE;
      if (w->isWindow()) w->showMaximized(); else w->show();
      break;
    case SW_MINIMIZE: case SW_SHOWMINIMIZED: case SW_SHOWMINNOACTIVE:
      r->style |= WS_VISIBLE | WS_MINIMIZE;
      if (w->isWindow()) w->showMinimized(); else w->show();
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:  // shows a minimised or maximised window at its normal place, as restoring does
      r->style |= WS_VISIBLE;
      r->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
      if (w->isWindow()) w->showNormal(); else w->show();
      if (nCmdShow == SW_SHOWNORMAL && w->isWindow()) RaiseWindow(w);
      break;
    default:
      r->style |= WS_VISIBLE;
      if (nCmdShow == SW_SHOWNA || nCmdShow == SW_SHOWNOACTIVATE) w->setAttribute(Qt::WA_ShowWithoutActivating);
      w->show();
      if (w->isWindow() && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE) RaiseWindow(w);
      break;
  }
  AfterTopLevelShow(r, w, nCmdShow, shownBefore);
  return was;
}

BOOL DestroyWindow(HWND hWnd) {
  if (!OnUiThread()) return FALSE;
  return DestroyRecord(hWnd);
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags) {
  WndRecord* r = Find(hWnd);
  if (!r || !r->widget) return FALSE;
  QWidget* w = Outer(r);
  QRect g = r->outer ? OuterRect(r) : w->geometry();
  if (!(uFlags & SWP_NOMOVE)) {
    g.moveTo(!r->outer && w->parentWidget() ? ClientToWidget(w->parentWidget(), QPoint(x, y)) : QPoint(x, y));
    r->placeByDefault = false;  // placed by the program
  }
  if (!(uFlags & SWP_NOSIZE)) g.setSize(QSize(std::max(cx, 0), std::max(cy, 0)));
  if (r->outer) {
    SetOuterRect(r, g);
    LayoutShell(r);
  } else {
    ApplyGeometry(r, g);
  }
  if (!(uFlags & SWP_NOZORDER)) {
    if (hWndInsertAfter == HWND_TOP) {
      RaiseWindow(w);
    } else if (hWndInsertAfter == HWND_BOTTOM) {
      w->lower();
    } else if (hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_NOTOPMOST) {
      // Only top-level windows stay above others; a child just goes to the top.
      bool top = hWndInsertAfter == HWND_TOPMOST;
      if (r->outer) {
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

namespace {
// An item view lays its items out, and sets its scroll bars by them, only when the event loop
// comes round; the system's lists have both ready as soon as their items are in.
struct ItemViewLayout : QAbstractItemView {
  static void Now(QAbstractItemView* v) { (v->*&ItemViewLayout::executeDelayedItemsLayout)(); }
};
}  // namespace

namespace {
// The inside of a control's frame, the whole widget for one without. A static's etched or black
// frame is its picture, drawn inside its client area (a plain QFrame).
QRect FrameInside(const QWidget* w) {
  if (auto* frame = qobject_cast<const QFrame*>(w); frame && frame->metaObject() != &QFrame::staticMetaObject)
    return frame->contentsRect();
  if (auto* edit = qobject_cast<const QLineEdit*>(w); edit && edit->hasFrame()) {
    const int edge = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    return edit->rect().adjusted(edge, edge, -edge, -edge);
  }
  return w->rect();
}
}  // namespace

QPoint zep::ui::ClientOrigin(const QWidget* w) { return w ? FrameInside(w).topLeft() : QPoint(); }

QRect zep::ui::ClientArea(const QWidget* shown) {
  auto* w = const_cast<QWidget*>(shown);
  if (!w) return {};
  QRect client = FrameInside(w);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
    // A hidden scroll area lays out its viewport and scroll bars only when told of its size.
    if (area->testAttribute(Qt::WA_PendingResizeEvent)) {
      area->setAttribute(Qt::WA_PendingResizeEvent, false);
      QResizeEvent e(area->size(), QSize());
      QCoreApplication::sendEvent(area, &e);
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(area)) ItemViewLayout::Now(view);
    // Inside the frame, less the scroll bars shown; a header above the viewport stays in. A bar
    // is shown by its range, as the area itself decides once the event loop comes round.
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
      const bool vertical = bar->orientation() == Qt::Vertical;
      const Qt::ScrollBarPolicy policy = vertical ? area->verticalScrollBarPolicy() : area->horizontalScrollBarPolicy();
      if (policy == Qt::ScrollBarAlwaysOff || (policy == Qt::ScrollBarAsNeeded && bar->minimum() >= bar->maximum()))
        continue;
      if (vertical) client.setRight(client.right() - bar->sizeHint().width());
      else client.setBottom(client.bottom() - bar->sizeHint().height());
    }
    return client;
  }
  // A window's own scroll bars (WS_HSCROLL, WS_VSCROLL) lie outside its client area while shown.
  if (WndRecord* r = BoundRecord(w)) {
    if (QScrollBar* bar = r->scrollBars[SB_VERT]; bar && bar->isVisibleTo(w)) client.setRight(client.right() - bar->width());
    if (QScrollBar* bar = r->scrollBars[SB_HORZ]; bar && bar->isVisibleTo(w)) client.setBottom(client.bottom() - bar->height());
  }
  return client;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  WndRecord* r = Find(hWnd);
  if (!r || !r->widget || !lpRect) return FALSE;
  const QRect client = ClientArea(r->widget);
  *lpRect = RECT{0, 0, std::max(client.width(), 0), std::max(client.height(), 0)};
  return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  WndRecord* r = Find(hWnd);
  if (!r || !r->widget || !lpRect) return FALSE;
  QWidget* w = Outer(r);
  if (r->outer) {
    const QRect outer = OuterRect(r);
    *lpRect = RECT{outer.left(), outer.top(), outer.left() + outer.width(), outer.top() + outer.height()};
    return TRUE;
  }
  QPoint tl = w->mapToGlobal(QPoint(0, 0));
  QSize s = w->size();
  *lpRect = RECT{tl.x(), tl.y(), tl.x() + s.width(), tl.y() + s.height()};
  return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  WndRecord* r = Find(hWnd);
  if (!r || !r->widget) return FALSE;
  QRect q = lpRect ? QRect(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1))
                   : QRect(QPoint(0, 0), r->widget->size());
  r->invalid += q;
  if (bErase) r->eraseNeeded = true;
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

HWND GetDlgItem(HWND hDlg, int nID) { return ChildWithId(hDlg, nID); }

int GetDlgCtrlID(HWND hWnd) {
  WndRecord* r = Find(hWnd);
  return r ? r->id : 0;
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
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
      // A window is visible by its own flag: one hidden only with its parent keeps it.
      if (r->widget && OnUiThread()) {
        if (r->widget->isVisible()) s |= WS_VISIBLE;
        else if (r->widget->isHidden()) s &= ~WS_VISIBLE;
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
  RaiseWindow(Outer(r)->window());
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
  QPoint g = r->widget->mapToGlobal(ClientToWidget(r->widget, QPoint(p->x, p->y)));
  *p = POINT{g.x(), g.y()};
  return TRUE;
}
BOOL ScreenToClient(HWND hWnd, LPPOINT p) {
  WndRecord* r = Find(hWnd);
  if (!r || !r->widget || !p) return FALSE;
  QPoint l = WidgetToClient(r->widget, r->widget->mapFromGlobal(QPoint(p->x, p->y)));
  *p = POINT{l.x(), l.y()};
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC fn, LPARAM lParam) {
  ForEachTopLevel([&](HWND h) { return fn(h, lParam) != FALSE; });
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lParam) {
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

