// Where top-level windows lie. As on the system, a top-level window's rectangle is its outer
// one: the frame a window manager draws around the client (title bar, borders) belongs to it,
// so that windows placed side by side or one above the other meet frame to frame. A window
// made without a position of its own (CW_USEDEFAULT) is placed when it is first shown: inside
// the work area, below the menu and bars of the window that owns it (or of the program's main
// window), each next one a step further down and to the right, back at the start when the next
// would not fit.
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <unordered_map>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/internal/Internal.h"

namespace zep::ui {

namespace {
// The frame a window manager gave the last decorated window seen, by kind (tool windows get a
// smaller one from some managers): a window not shown yet is placed with it.
QMargins g_seenFrame[2];

// How many windows were placed by default below each owner (none: the desktop).
std::unordered_map<HWND, int>& DefaultPlaces() {
  static std::unordered_map<HWND, int> places;
  return places;
}

bool IsTool(const QWidget* w) { return (w->windowFlags() & Qt::WindowType_Mask) == Qt::Tool; }

// The work area of the screen at a point, of the primary screen without one.
QRect WorkAreaAt(const QPoint* p) {
  QScreen* screen = p ? QGuiApplication::screenAt(*p) : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Where the client area of a window's pane begins on the screen: below its menu bar and the bars
// its frame lays out around the pane; the client area's top left when it has no pane.
QPoint ContentOrigin(WndRecord* owner) {
  if (HWND pane = ChildWithId(owner->hwnd, static_cast<int>(AFX_IDW_PANE_FIRST)))
    if (WndRecord* p = Find(pane); p && p->widget && p->widget->isVisible()) return p->widget->mapToGlobal(QPoint(0, 0));
  return owner->widget ? owner->widget->mapToGlobal(QPoint(0, 0)) : Outer(owner)->geometry().topLeft();
}
}  // namespace

QMargins FrameMargins(WndRecord* r) {
  QWidget* w = r ? r->outer.data() : nullptr;
  if (!w || !w->isWindow() || (w->windowFlags() & Qt::FramelessWindowHint)) return {};
  // The offscreen platform makes up a frame of its own that no window manager draws.
  static const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
  if (offscreen) return {};
  QMargins& seen = g_seenFrame[IsTool(w) ? 1 : 0];
  if (QWindow* handle = w->windowHandle(); handle && w->isVisible()) {
    const QMargins m = handle->frameMargins();
    if (!m.isNull()) seen = m;
    return m.isNull() ? seen : m;
  }
  return seen;
}

QRect OuterRect(WndRecord* r) {
  QWidget* w = Outer(r);
  return r->outer ? w->geometry().marginsAdded(FrameMargins(r)) : w->geometry();
}

void SetOuterRect(WndRecord* r, const QRect& outer) {
  QWidget* w = Outer(r);
  QRect client = r->outer ? outer.marginsRemoved(FrameMargins(r)) : outer;
  client.setSize(client.size().expandedTo(QSize(0, 0)));
  if (client != w->geometry()) w->setGeometry(client);
}

void GrowToClientSize(WndRecord* r, const QSize& client) {
  if (!r || !r->outer) return;
  const QMargins m = FrameMargins(r);
  const QRect outer = OuterRect(r);
  SetOuterRect(r, QRect(outer.topLeft(), client.grownBy(m)));
  LayoutShell(r);
}

void PlaceByDefault(WndRecord* r) {
  if (!r->placeByDefault || !r->outer) return;
  r->placeByDefault = false;
  // Below its owner's menu and bars, or those of the program's main window, the window the
  // program works in.
  WndRecord* owner = r->owner ? Find(r->owner) : nullptr;
  if (!owner)
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd != r->hwnd) owner = Find(main->m_hWnd);
  if (owner && !(owner->outer && owner->outer->isVisible())) owner = nullptr;
  if (owner) FrameMargins(owner);  // the frame the manager gives a window, before this one has its own
  const QRect outer = OuterRect(r);
  QRect work;
  QPoint origin;
  if (owner) {
    const QPoint centre = Outer(owner)->geometry().center();
    work = WorkAreaAt(&centre);
    origin = ContentOrigin(owner);
  } else {
    work = WorkAreaAt(nullptr);
    origin = work.topLeft();
  }
  const QSize size = outer.size().boundedTo(work.size());
  const int right = work.left() + work.width(), bottom = work.top() + work.height();
  const auto fits = [&](const QPoint& p) { return p.x() + size.width() <= right && p.y() + size.height() <= bottom; };
  const int step = ::GetSystemMetrics(SM_CYCAPTION) + ::GetSystemMetrics(SM_CYFRAME);
  int& placed = DefaultPlaces()[owner ? owner->hwnd : nullptr];
  QPoint at = origin + QPoint(placed * step, placed * step);
  if (!fits(at)) {
    placed = 0;
    at = origin;
  }
  ++placed;
  // Where the room below the bars is too small: further left, and up only as far as it must,
  // which keeps it below the menu bar wherever the work area leaves room there.
  at.setX(std::max(work.left(), std::min(at.x(), right - size.width())));
  at.setY(std::max(work.top(), std::min(at.y(), bottom - size.height())));
  SetOuterRect(r, QRect(at, size));
}

void ForgetDefaultPlaces(HWND owner) { DefaultPlaces().erase(owner); }

}  // namespace zep::ui
