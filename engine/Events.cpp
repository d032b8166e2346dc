/*
 * Implements an auto-reset event with a mutex, a condition variable and a flag: a signal sent
 * before anyone waits is kept, and one successful wait consumes it.
 */
#include "engine/Events.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace engine {
namespace {
struct AutoEvent {
  std::mutex mutex;
  std::condition_variable cv;
  bool signalled = false;
};
}  // namespace

HANDLE CreateAutoEvent() { return new AutoEvent; }

void SignalEvent(HANDLE event) {
  auto e = static_cast<AutoEvent*>(event);
  {
    std::lock_guard<std::mutex> lock(e->mutex);
    e->signalled = true;
  }
  e->cv.notify_one();
}

bool WaitEvent(HANDLE event, int timeoutMs) {
  auto e = static_cast<AutoEvent*>(event);
  std::unique_lock<std::mutex> lock(e->mutex);
  if (timeoutMs < 0)
    e->cv.wait(lock, [e] { return e->signalled; });
  else if (!e->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [e] { return e->signalled; }))
    return false;
  // Cleared under the lock, so one signal frees one waiter; two signals before a wait count as
  // one.
  e->signalled = false;
  return true;
}

void CloseEvent(HANDLE event) { delete static_cast<AutoEvent*>(event); }

}  // namespace engine
