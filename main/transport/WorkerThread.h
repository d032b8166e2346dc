// Ends a worker thread the program's way: the stop event is set and the thread's exit code is
// polled every 10 ms until it has ended; the handle is closed and cleared.
#pragma once

#include "platform/win32/Kernel.h"

namespace zep::transport {

inline void StopWorkerThread(HANDLE* thread, HANDLE stop) {
  if (!*thread) return;
  SetEvent(stop);
  DWORD code = STILL_ACTIVE;
  do {
    WaitForSingleObject(*thread, 10);
    if (!GetExitCodeThread(*thread, &code)) break;
  } while (code == STILL_ACTIVE);
  CloseHandle(*thread);
  *thread = nullptr;
}

}  // namespace zep::transport
