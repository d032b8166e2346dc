#include "platform/win32/Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Ticks {
  std::mutex lock;
  std::vector<Clock::time_point> at;
  std::vector<Clock::time_point> returned;  // when each slow callback was about to return
  std::atomic<int> count{0};
  std::atomic<DWORD> threadId{0};
  int killAfter = 0;  // the callback kills its own timer at this tick
};

void CALLBACK record(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* t = reinterpret_cast<Ticks*>(user);
  {
    std::lock_guard g(t->lock);
    t->at.push_back(Clock::now());
  }
  t->threadId = GetCurrentThreadId();
  if (++t->count == t->killAfter) {
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  }
}

// Kills a timer when the test leaves its scope, so a test that fails early cannot leave a timer
// calling into its freed state.
struct KillOnExit {
  UINT id;
  ~KillOnExit() {
    if (id) timeKillEvent(id);
  }
};

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

void CALLBACK recordSlowly(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR a, DWORD_PTR b) {
  record(id, msg, user, a, b);
  Sleep(3);  // a callback's own time must not push later ticks back
  auto* t = reinterpret_cast<Ticks*>(user);
  std::lock_guard g(t->lock);
  t->returned.push_back(Clock::now());
}

TEST(Timer, PeriodicTicksKeepTheirPhase) {
  Ticks t;
  auto start = Clock::now();
  UINT id = timeSetEvent(10, 1, recordSlowly, reinterpret_cast<DWORD_PTR>(&t), TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
  ASSERT_NE(id, 0u);
  KillOnExit guard{id};
  for (int i = 0; i < 2000 && t.count < 30; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GE(t.count, 30);
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  guard.id = 0;
  std::lock_guard g(t.lock);
  // Tick k is due at start + 10 ms * k: never early, and it arrives at all within a generous
  // bound (the precise lateness is measured by the timer benchmark).
  std::vector<double> late;
  for (size_t k = 0; k < 30; ++k) {
    late.push_back(msBetween(start, t.at[k]) - 10.0 * double(k + 1));
    EXPECT_GT(late.back(), -1.0) << "tick " << k;
  }
  std::sort(late.begin() + 20, late.end());
  EXPECT_LT(late[25], 500.0);  // the median of the last ten
  // Lateness does not add up: pacing each tick a period after the previous callback returned
  // would never start one sooner than 10 ms after that return. With fixed deadlines the 3 ms a
  // callback takes come out of the next wait, which only a machine whose delays grow by more
  // than 3 ms on every single tick could hide.
  double shortestGap = 1e9;
  for (size_t k = 0; k + 1 < 30; ++k) shortestGap = std::min(shortestGap, msBetween(t.returned[k], t.at[k + 1]));
  EXPECT_LT(shortestGap, 9.0);
  EXPECT_NE(t.threadId.load(), GetCurrentThreadId());
}

TEST(Timer, OneShotFiresOnce) {
  Ticks t;
  auto start = Clock::now();
  UINT id = timeSetEvent(20, 1, record, reinterpret_cast<DWORD_PTR>(&t), TIME_ONESHOT);
  ASSERT_NE(id, 0u);
  KillOnExit guard{id};  // in case it never fired
  for (int i = 0; i < 400 && t.count == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  ASSERT_EQ(t.count, 1);
  std::lock_guard g(t.lock);
  EXPECT_GE(msBetween(start, t.at[0]), 19.0);
  // A one-shot timer is gone after it fired.
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(Timer, KillStopsCallbacks) {
  struct Case {
    const char* name;
    int killAfter;  // 0: killed by the test thread
  };
  for (const Case& c : {Case{"from its own callback", 5}, Case{"from another thread", 0}}) {
    SCOPED_TRACE(c.name);
    Ticks t;
    t.killAfter = c.killAfter;
    UINT id = timeSetEvent(1, 1, record, reinterpret_cast<DWORD_PTR>(&t), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    KillOnExit guard{id};  // in case a kill below failed
    while (t.count < 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (c.killAfter == 0) {
      EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    }
    int seen = t.count;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(t.count, seen);
    if (c.killAfter) {
      EXPECT_EQ(seen, c.killAfter);
    }
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
  }
}

TEST(Timer, EventCallbackSetsTheEvent) {
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  UINT id = timeSetEvent(2, 1, reinterpret_cast<LPTIMECALLBACK>(e), 0, TIME_PERIODIC | TIME_CALLBACK_EVENT_SET);
  ASSERT_NE(id, 0u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(WaitForSingleObject(e, 1000), WAIT_OBJECT_0);
  timeKillEvent(id);
  CloseHandle(e);
}

TEST(Timer, ArgumentsAndCaps) {
  Ticks t;
  struct Case {
    UINT delay;
    LPTIMECALLBACK callback;
  };
  for (const Case& c : {Case{0, record}, Case{1000001, record}, Case{10, nullptr}})
    EXPECT_EQ(timeSetEvent(c.delay, 1, c.callback, reinterpret_cast<DWORD_PTR>(&t), TIME_PERIODIC), 0u);
  TIMECAPS caps;
  ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 1u);
  EXPECT_EQ(timeGetDevCaps(&caps, 2), TIMERR_STRUCT);
  EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
  DWORD a = timeGetTime();
  Sleep(20);
  EXPECT_GE(timeGetTime() - a, 19u);
}

}  // namespace
