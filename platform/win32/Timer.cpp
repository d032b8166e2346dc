// Multimedia timers on one timer thread. Deadlines are absolute (start + n * period), so the
// callbacks' own running time never shifts later ticks, and ticks delayed by a busy machine are
// delivered at once, so callers that count ticks keep time. Only after a stall of more than a
// second are the lost ticks dropped.
#include "platform/win32/Timer.h"

#include <sys/prctl.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMaxCatchUp = std::chrono::seconds(1);

struct Timer {
  Clock::time_point deadline;
  Clock::duration period;  // zero for a one-shot timer
  LPTIMECALLBACK callback;
  DWORD_PTR user;
  UINT flags;
};

class TimerThread {
 public:
  static TimerThread& instance() {
    static auto* t = new TimerThread;  // never destroyed: callbacks may run during exit
    return *t;
  }

  UINT add(UINT delay, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
    std::lock_guard g(lock_);
    if (!started_) {
      std::thread([this] { run(); }).detach();
      started_ = true;
    }
    UINT id;
    do {
      id = nextId_++;
    } while (id == 0 || timers_.count(id));
    auto ms = std::chrono::milliseconds(delay);
    Timer t{Clock::now() + ms, (flags & TIME_PERIODIC) ? Clock::duration(ms) : Clock::duration::zero(), callback,
            user, flags};
    timers_[id] = t;
    queue_.emplace(t.deadline, id);
    wake_.notify_one();
    return id;
  }

  bool kill(UINT id) {
    std::unique_lock g(lock_);
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    unqueue(id, it->second.deadline);
    timers_.erase(it);
    // Wait for a running callback of this timer to finish, unless we are that callback.
    if (std::this_thread::get_id() != threadId_) done_.wait(g, [&] { return running_ != id; });
    return true;
  }

 private:
  void unqueue(UINT id, Clock::time_point deadline) {
    auto range = queue_.equal_range(deadline);
    for (auto q = range.first; q != range.second; ++q)
      if (q->second == id) {
        queue_.erase(q);
        return;
      }
  }

  void run() {
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    std::unique_lock g(lock_);
    threadId_ = std::this_thread::get_id();
    for (;;) {
      if (queue_.empty()) {
        wake_.wait(g);
        continue;
      }
      auto next = queue_.begin();
      if (Clock::now() < next->first) {
        // Wait on a copy: kill() may erase the queue entry while the lock is released.
        const auto due = next->first;
        wake_.wait_until(g, due);
        continue;
      }
      UINT id = next->second;
      queue_.erase(next);
      Timer t = timers_.at(id);
      running_ = id;
      g.unlock();
      fire(id, t);
      g.lock();
      running_ = 0;
      done_.notify_all();
      auto it = timers_.find(id);
      if (it == timers_.end()) continue;  // killed meanwhile
      if (t.period == Clock::duration::zero()) {
        timers_.erase(it);
        continue;
      }
      auto deadline = it->second.deadline + t.period;
      auto now = Clock::now();
      if (now - deadline > kMaxCatchUp) {
        // The machine stalled: drop the lost ticks but keep the phase.
        deadline += ((now - deadline) / t.period) * t.period;
      }
      it->second.deadline = deadline;
      queue_.emplace(deadline, id);
    }
  }

  static void fire(UINT id, const Timer& t) {
    if (t.flags & TIME_CALLBACK_EVENT_SET)
      SetEvent(reinterpret_cast<HANDLE>(t.callback));
    else if (t.flags & TIME_CALLBACK_EVENT_PULSE)
      PulseEvent(reinterpret_cast<HANDLE>(t.callback));
    else
      t.callback(id, 0, t.user, 0, 0);
  }

  std::mutex lock_;
  std::condition_variable wake_, done_;
  std::map<UINT, Timer> timers_;
  std::multimap<Clock::time_point, UINT> queue_;
  UINT nextId_ = 1;
  UINT running_ = 0;
  bool started_ = false;
  std::thread::id threadId_;
};

constexpr UINT kMaxPeriod = 1000000;

}  // namespace

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
  if (delay < 1 || delay > kMaxPeriod || !callback) return 0;
  return TimerThread::instance().add(delay, callback, user, flags);
}

MMRESULT timeKillEvent(UINT timerId) {
  return TimerThread::instance().kill(timerId) ? TIMERR_NOERROR : MMSYSERR_INVALPARAM;
}

MMRESULT timeBeginPeriod(UINT period) { return period >= 1 ? TIMERR_NOERROR : TIMERR_NOCANDO; }
MMRESULT timeEndPeriod(UINT period) { return period >= 1 ? TIMERR_NOERROR : TIMERR_NOCANDO; }

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size) {
  if (!caps || size < sizeof(TIMECAPS)) return TIMERR_STRUCT;
  caps->wPeriodMin = 1;
  caps->wPeriodMax = kMaxPeriod;
  return TIMERR_NOERROR;
}

DWORD timeGetTime() { return GetTickCount(); }
