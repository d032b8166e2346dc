/*
 * Finds the widget behind the handle and marks it native before asking for winId, so the id
 * belongs to that very widget.
 */
#include "platform/afx/ui/NativeWindow.h"

#include <QGuiApplication>
#include <QWidget>

#include "platform/afx/ui/internal/Internal.h"

uintptr_t AfxGetNativeWindow(HWND hWnd) {
  zep::ui::WndRecord* rec = zep::ui::Find(hWnd);
  if (!rec || !rec->widget || QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
  QWidget* w = rec->widget.data();
  w->setAttribute(Qt::WA_NativeWindow);
  return static_cast<uintptr_t>(w->winId());
}
