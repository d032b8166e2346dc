// Private to the window layer: window timers.
#pragma once

#include "platform/afx/ui/Wnd.h"

namespace zep::ui {

UINT_PTR StartTimer(HWND h, UINT_PTR id, UINT ms, void (*proc)(HWND, UINT, UINT_PTR, DWORD));
BOOL StopTimer(HWND h, UINT_PTR id);
void StopTimersOf(HWND h);
// A posted WM_TIMER is due: false when its timer is gone or a timer procedure took it.
bool TimerStillPending(HWND h, WPARAM id);
// A private loop took a WM_TIMER off the queue: the timer fires again whether or not the loop
// dispatches it.
void TimerTaken(HWND h, WPARAM id);

}  // namespace zep::ui
