// Window timers: toolkit timers keyed by window and id that post WM_TIMER.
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

// ---------------------------------------------------------------- timers

namespace {
// One running timer. While pending is set, a WM_TIMER from this record has been posted and not yet
// reported back, so further ticks post nothing.
struct TimerRec {
  QTimer* timer = nullptr;
  bool pending = false;
  void (*proc)(HWND, UINT, UINT_PTR, DWORD) = nullptr;
};
// Keyed by window and id together, so two windows may use the same id without sharing a timer.
std::map<std::pair<HWND, UINT_PTR>, TimerRec> g_timers;  // user-interface thread only
}  // namespace

// Returns true only if the timer still exists and has no callback. A message that outlives
// StopTimer finds no record and yields false. A callback is run right here, and false then says
// that nothing is left to deliver.
bool TimerStillPending(HWND h, WPARAM id) {
  auto it = g_timers.find({h, static_cast<UINT_PTR>(id)});
  if (it == g_timers.end()) return false;
  // Cleared before the callback, which may stop this very timer and erase the record that it
  // points to.
  it->second.pending = false;
  if (it->second.proc) {
    it->second.proc(h, WM_TIMER, static_cast<UINT_PTR>(id), NowMs());
    return false;
  }
  return true;
}

void TimerTaken(HWND h, WPARAM id) {
  auto it = g_timers.find({h, static_cast<UINT_PTR>(id)});
  if (it != g_timers.end()) it->second.pending = false;
}

// Starting an existing window and id pair again changes its interval and callback instead of
// adding a second timer. Without a window the passed id is ignored and a fresh one is returned,
// the first being 0x7F01; the caller needs that value, with a null window, to stop the timer.
UINT_PTR StartTimer(HWND h, UINT_PTR id, UINT ms, void (*proc)(HWND, UINT, UINT_PTR, DWORD)) {
  if (h && !Find(h)) return 0;
  TheDispatcher();
  if (!h) {
    static UINT_PTR nextId = 0x7F00;
    id = ++nextId;
  }
  TimerRec& t = g_timers[{h, id}];
  // Connected only when the record is new; connecting on each restart would run the handler
  // several times per tick.
  if (!t.timer) {
    t.timer = new QTimer(TheDispatcher());
    // The key is captured rather than the record, and looked up on each tick, so a tick after the
    // erase finds nothing and returns.
    QObject::connect(t.timer, &QTimer::timeout, [h, id]() {
      auto it = g_timers.find({h, id});
      if (it == g_timers.end() || it->second.pending) return;  // WM_TIMER coalesces
      it->second.pending = true;
      PostToQueue(MSG{h, WM_TIMER, id, reinterpret_cast<LPARAM>(it->second.proc), NowMs(), {}});
    });
  }
  t.proc = proc;
  // An interval of 0 would make QTimer fire on every pass of the event loop, so it is raised to 1
  // ms.
  t.timer->start(static_cast<int>(ms ? ms : 1));
  return id;
}

BOOL StopTimer(HWND h, UINT_PTR id) {
  auto it = g_timers.find({h, id});
  if (it == g_timers.end()) return FALSE;
  it->second.timer->stop();
  it->second.timer->deleteLater();
  g_timers.erase(it);
  return TRUE;
}

void StopTimersOf(HWND h) {
  for (auto it = g_timers.begin(); it != g_timers.end();) {
    if (it->first.first == h) {
      it->second.timer->stop();
      it->second.timer->deleteLater();
      // erase returns the next iterator; advancing the erased one would be invalid.
      it = g_timers.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace zep::ui

// ================================================================ public functions

using namespace zep::ui;

UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT ms, void (*fn)(HWND, UINT, UINT_PTR, DWORD)) {
  return StartTimer(hWnd, id, ms, fn);
}
BOOL KillTimer(HWND hWnd, UINT_PTR id) { return StopTimer(hWnd, id); }

