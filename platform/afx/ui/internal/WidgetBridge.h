// Private to the window layer: the widgets that turn toolkit events into messages, and the
// backing image of every window.
#pragma once

#include <QMouseEvent>
#include <QWidget>

#include "platform/afx/ui/internal/WndRecord.h"

namespace zep::ui {

// Painting into the backing image of a window.
void PaintNow(WndRecord* rec);
void ResizeBacking(WndRecord* rec, int w, int h);
void BlitChanged(WndRecord* rec, const QRect& r);
QRect ClientRectOf(WndRecord* rec);
// The system caret over a window's painting on screen, when the window owns it and it shows.
void PaintCaret(WndRecord* rec, QPainter& painter);

// Input state for GetKeyState and the MK_ flags.
WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
UINT VirtualKeyFromQt(int key, Qt::KeyboardModifiers mods);
inline LPARAM PackPoint(QPoint p) { return MAKELPARAM(static_cast<SHORT>(p.x()), static_cast<SHORT>(p.y())); }
inline QPoint LocalPos(const QMouseEvent* e) { return e->position().toPoint(); }
inline UINT ButtonMessage(Qt::MouseButton b, UINT l, UINT r, UINT m) {
  return b == Qt::LeftButton ? l : b == Qt::RightButton ? r : b == Qt::MiddleButton ? m : 0;
}

// Places the menu bar and the client inside a top-level window's shell.
void LayoutShell(WndRecord* rec);
// Sets a client widget's geometry and reports a size change as WM_SIZE at once (hidden widgets
// get no resize event from the toolkit until they are shown).
void ApplyGeometry(WndRecord* rec, const QRect& g);

// The toolkit window of a top-level window.
class Shell : public QWidget {
 public:
  explicit Shell(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f) {}
  WndRecord* rec = nullptr;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
};

// The widget behind every plain window: it owns no state but forwards events.
class Widget : public QWidget {
 public:
  explicit Widget(QWidget* parent) : QWidget(parent) {}
  WndRecord* rec = nullptr;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void leaveEvent(QEvent* e) override;
};

}  // namespace zep::ui
