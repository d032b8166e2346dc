// Multimedia timers: periodic and one-shot callbacks on one timer thread with 1 ms resolution,
// paced by absolute deadlines so a periodic timer does not drift. timeGetTime is the millisecond
// clock of Kernel.h's GetTickCount.
#pragma once

#include "platform/win32/Kernel.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_win32)

using MMRESULT = UINT;
using LPTIMECALLBACK = void (*)(UINT timerId, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);

inline constexpr UINT TIME_ONESHOT = 0x0000;
inline constexpr UINT TIME_PERIODIC = 0x0001;
inline constexpr UINT TIME_CALLBACK_FUNCTION = 0x0000;
// With these two the callback argument is an event handle, set or pulsed on each expiry.
inline constexpr UINT TIME_CALLBACK_EVENT_SET = 0x0010;
inline constexpr UINT TIME_CALLBACK_EVENT_PULSE = 0x0020;
inline constexpr UINT TIME_KILL_SYNCHRONOUS = 0x0100;

inline constexpr MMRESULT TIMERR_NOERROR = 0;
inline constexpr MMRESULT TIMERR_NOCANDO = 97;
inline constexpr MMRESULT TIMERR_STRUCT = 129;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

struct TIMECAPS {
  UINT wPeriodMin;
  UINT wPeriodMax;
};
using LPTIMECAPS = TIMECAPS*;

// Returns the timer's identifier, 0 when the arguments are invalid. A callback runs on the
// timer thread; it may kill its own or another timer.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// Once this returns, the timer's callback is not running and will not run again (unless called
// from that callback itself, which then finishes normally).
MMRESULT timeKillEvent(UINT timerId);
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size);
DWORD timeGetTime();

ZEP_PUBLIC_END(zep_win32)
