/*
 * Finds the window under a screen point by asking the toolkit for the widget there and returning
 * its record's handle.
 */
#include "platform/afx/ui/WindowFromPoint.h"

#include <QApplication>
#include <QWidget>

#include "platform/afx/ui/internal/WndRecord.h"

HWND WindowFromPoint(POINT point) {
  zep::ui::EnsureApp();
  QWidget* widget = QApplication::widgetAt(QPoint(point.x, point.y));
  zep::ui::WndRecord* rec = widget ? zep::ui::FromWidget(widget) : nullptr;
  return rec ? rec->hwnd : nullptr;
}
