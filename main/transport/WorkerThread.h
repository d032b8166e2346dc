// Worker threads of the audio side: the wake-up the device callback gives them, and their end.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/rt/Wake.h"
#include "platform/win32/Kernel.h"

namespace zep::transport {

// The wake-up of a worker that the device callback serves. Giving it is an atomic count, and a
// futex wake only while the worker has said it waits (zep::rt::WakeWord): no lock, no allocation
// and no kernel handle, so the callback may give it. One thread waits; a wake-up given while it
// works is not lost, several given at once wake it once.
class WorkerWake {
 public:
  void Wake() { m_word.Wake(); }
  // The waiting thread's next Wait answers FALSE.
  void Stop() {
    m_stopped.store(true);
    Wake();
  }
  // Made ready again for a new waiting thread.
  void Rearm() {
    m_stopped.store(false);
    m_seen = m_word.Seen();
  }
  // Waits for a wake-up given since the last return; FALSE once stopped.
  bool Wait() {
    while (m_word.Seen() == m_seen) m_word.WaitUntil(m_seen, 0);
    m_seen = m_word.Seen();
    return !m_stopped.load();
  }

 private:
  zep::rt::WakeWord m_word;
  std::atomic<bool> m_stopped{false};
  uint32_t m_seen = 0;  // the waiting thread's
};

// Waits until the thread has ended (its exit code polled every 10 ms); the handle is closed
// and cleared.
inline void JoinWorkerThread(HANDLE* thread) {
  if (!*thread) return;
  DWORD code = STILL_ACTIVE;
  do {
    WaitForSingleObject(*thread, 10);
    if (!GetExitCodeThread(*thread, &code)) break;
  } while (code == STILL_ACTIVE);
  CloseHandle(*thread);
  *thread = nullptr;
}

// Ends a worker thread the program's way: the stop event is set and the thread joined.
inline void StopWorkerThread(HANDLE* thread, HANDLE stop) {
  if (!*thread) return;
  SetEvent(stop);
  JoinWorkerThread(thread);
}

inline void StopWorkerThread(HANDLE* thread, WorkerWake& wake) {
  if (!*thread) return;
  wake.Stop();
  JoinWorkerThread(thread);
}

}  // namespace zep::transport
