// What the desktop tells the whole program, turned into messages to its top-level windows: the
// program gaining or losing the activation (WM_ACTIVATEAPP) and the session about to end
// (WM_QUERYENDSESSION, where any window may refuse); the sleep notice is SleepNotices.cpp's.
#include <QGuiApplication>
#include <QSessionManager>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Wnd.h"

namespace {
struct Broadcast {
  UINT message;
  WPARAM wParam;
  bool refused = false;
};

BOOL CALLBACK SendToTopLevel(HWND window, LPARAM data) {
  auto* b = reinterpret_cast<Broadcast*>(data);
  if (::GetWindowLong(window, GWL_STYLE) & WS_CHILD) return TRUE;
  const LRESULT answer = ::SendMessage(window, b->message, b->wParam, 0);
  if (b->message == WM_QUERYENDSESSION && !answer) {
    b->refused = true;
    return FALSE;
  }
  return TRUE;
}

bool SendToTopLevels(UINT message, WPARAM wParam) {
  Broadcast b{message, wParam};
  ::EnumWindows(&SendToTopLevel, reinterpret_cast<LPARAM>(&b));
  return !b.refused;
}
}  // namespace

namespace zep::afxui {
void ConnectSleepNotices(QObject* owner);
}

BOOL AfxBroadcastToTopLevels(UINT message, WPARAM wParam) { return SendToTopLevels(message, wParam) ? TRUE : FALSE; }

void AfxConnectAppEvents() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return;
  static bool connected = false;
  if (connected) return;
  connected = true;
  zep::afxui::ConnectSleepNotices(app);
  QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [](Qt::ApplicationState state) {
    static int last = -1;
    const int active = state == Qt::ApplicationActive ? 1 : 0;
    if (active == last) return;
    last = active;
    SendToTopLevels(WM_ACTIVATEAPP, static_cast<WPARAM>(active));
  });
#if QT_CONFIG(sessionmanager)
  QObject::connect(app, &QGuiApplication::commitDataRequest, app, [](QSessionManager& manager) {
    if (!SendToTopLevels(WM_QUERYENDSESSION, 0)) manager.cancel();
  });
#endif
}
