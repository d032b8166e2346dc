/*
 * Checks events, waits, threads, critical sections, interlocked operations, clocks and the
 * per-thread last error, all within one process. The basic wait tests put events into a known
 * state, wait with a zero or short timeout and compare the result code. Where a thread must
 * already be blocked before a signal is sent, blockedOn polls the waiter count inside the event
 * object, so the order does not hang on a guessed sleep. Thread tests use a gate event in the same
 * spirit, to keep a thread alive while its state is inspected.
 */
#include "platform/win32/Kernel.h"

#include <gtest/gtest.h>

#include "platform/win32/internal/Handles.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Fractions of a millisecond are cut off, so 49.9 ms counts as 49. Lower bounds on the result have
// to allow for that.
long elapsedMs(Clock::time_point since) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// ---- waits ----

struct WaitCase {
  const char* name;
  std::vector<int> signalled;  // indexes set before the wait
  bool waitAll;
  DWORD expected;
};

TEST(Wait, ResultFollowsSignalledObjects) {
  // Each case uses eleven events, indexes 0 to 10. A wait for any returns WAIT_OBJECT_0 plus the
  // lowest signalled index, whatever order they were set in: {7, 2, 9} gives 2. A wait for all
  // with 0 to 9 set still times out, because index 10 is missing.
  const WaitCase cases[] = {
      {"none signalled times out", {}, false, WAIT_TIMEOUT},
      {"single", {4}, false, WAIT_OBJECT_0 + 4},
      {"lowest index wins", {7, 2, 9}, false, WAIT_OBJECT_0 + 2},
      {"first and last", {10, 0}, false, WAIT_OBJECT_0},
      {"all needs every object", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true, WAIT_TIMEOUT},
      {"all signalled", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true, WAIT_OBJECT_0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE events[11];
    // Fresh events for each case keep a signal from one case out of the next; manual reset means
    // that the wait does not clear them.
    for (auto& e : events) e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    for (int i : c.signalled) SetEvent(events[i]);
    EXPECT_EQ(WaitForMultipleObjects(11, events, c.waitAll, 20), c.expected);
    for (auto& e : events) EXPECT_TRUE(CloseHandle(e));
  }
}

TEST(Wait, AutoResetTakenByOneWaitOnly) {
  HANDLE events[2] = {CreateEventA(nullptr, FALSE, TRUE, nullptr), CreateEventA(nullptr, FALSE, TRUE, nullptr)};
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_OBJECT_0);
  // The first event was consumed, the second was not touched.
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  // Each of the two successful waits used up one auto-reset event, so nothing is left for a third.
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_TIMEOUT);
  CloseHandle(events[0]);
  CloseHandle(events[1]);
}

TEST(Wait, TimeoutIsHonoured) {
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  auto start = Clock::now();
  EXPECT_EQ(WaitForSingleObject(e, 50), WAIT_TIMEOUT);
  long ms = elapsedMs(start);
  // One millisecond below the requested 50, because elapsedMs rounds down. The upper bound is wide
  // so that a busy machine does not fail the test.
  EXPECT_GE(ms, 49);
  EXPECT_LT(ms, 1000);
  CloseHandle(e);
}

TEST(Wait, BadArgumentsFail) {
  HANDLE e = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  HANDLE twice[2] = {e, e};
  SetLastError(0);
  // The same handle twice is refused when waiting for all but accepted when waiting for any, where
  // the signalled event is reported at index 0.
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(0, twice, FALSE, 0), WAIT_FAILED);
  CloseHandle(e);
  // Once closed, the handle value must be rejected by a wait and by a second CloseHandle alike.
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(CloseHandle(e));
  EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(12345), 0), WAIT_FAILED);
}

// True once `n` threads are blocked in a wait on `e` (within a few seconds).
bool blockedOn(HANDLE e, size_t n) {
  // Reads the layer's internal object, because the waiter count is not available through the calls
  // under test. An unknown handle gives false at once.
  auto object = zep::win32::lookupHandle(e);
  if (!object) return false;
  for (int i = 0; i < 5000; ++i) {
    {
      // The inner block ends before the sleep, so the wait lock is held just for reading the count
      // and not between polls.
      std::lock_guard g(zep::win32::waitLock());
      if (object->waiterCount >= n) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Starts `n` threads that each wait on `e` for up to `ms`; returns how many were released.
int releasedWaiters(HANDLE e, int n, DWORD ms, void (*signal)(HANDLE)) {
  std::atomic<int> released{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i)
    threads.emplace_back([&] {
      if (WaitForSingleObject(e, ms) == WAIT_OBJECT_0) ++released;
    });
  EXPECT_TRUE(blockedOn(e, static_cast<size_t>(n)));  // a pulse only reaches blocked threads
  signal(e);
  // Threads that the signal did not release run into their own timeout first. With an auto-reset
  // event and several waiters, this join therefore takes about `ms`.
  for (auto& t : threads) t.join();
  return released;
}

TEST(Wait, SetAndPulseReleaseOneOrAll) {
  struct Case {
    const char* name;
    BOOL manual;
    void (*signal)(HANDLE);
    int released;
    bool signalledAfter;
  };
  // Four threads wait in each case. Setting a manual-reset event frees all four and leaves it
  // signalled, while an auto-reset event is used up by the one thread it frees. A pulse leaves
  // either kind reset.
  const Case cases[] = {
      {"auto set releases one", FALSE, [](HANDLE e) { SetEvent(e); }, 1, false},
      {"manual set releases all", TRUE, [](HANDLE e) { SetEvent(e); }, 4, true},
      {"auto pulse releases one", FALSE, [](HANDLE e) { PulseEvent(e); }, 1, false},
      {"manual pulse releases all", TRUE, [](HANDLE e) { PulseEvent(e); }, 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE e = CreateEventA(nullptr, c.manual, FALSE, nullptr);
    EXPECT_EQ(releasedWaiters(e, 4, 1000, c.signal), c.released);
    // A zero timeout just samples the state that the signal left behind.
    EXPECT_EQ(WaitForSingleObject(e, 0), c.signalledAfter ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
    CloseHandle(e);
  }
}

TEST(Wait, PulseWithoutWaitersLeavesEventReset) {
  HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  PulseEvent(e);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  SetEvent(e);
  ResetEvent(e);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  CloseHandle(e);
}

TEST(Wait, WaitAllTakesObjectsTogether) {
  HANDLE a = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE b = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE both[2] = {a, b};
  std::atomic<DWORD> result{WAIT_FAILED};
  std::thread t([&] { result = WaitForMultipleObjects(2, both, TRUE, 2000); });
  SetEvent(a);
  // The wait-all registers on both events, so a waiter on `b` proves that the thread is blocked
  // with `a` already signalled. Without this check, the next wait could take `a` before the thread
  // had looked at it.
  EXPECT_TRUE(blockedOn(b, 1));
  // An auto-reset event that is part of an unfinished wait-all is still free for others.
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
  // The wait above consumed `a`, so it has to be set again before the wait-all can finish.
  SetEvent(a);
  SetEvent(b);
  t.join();
  EXPECT_EQ(result, WAIT_OBJECT_0);
  // Finishing the wait-all must have reset both auto-reset events, not just one.
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
  CloseHandle(a);
  CloseHandle(b);
}

TEST(Wait, NamedEventsShareOneObject) {
  HANDLE a = CreateEventA(nullptr, TRUE, FALSE, "zep-test-event");
  // CreateEventA returns a handle either way; only the last error tells a new event from an
  // existing one.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE b = CreateEventA(nullptr, TRUE, FALSE, "zep-test-event");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  HANDLE c = OpenEventA(EVENT_ALL_ACCESS, FALSE, "zep-test-event");
  ASSERT_NE(c, nullptr);
  // Set through one handle and seen through the other two. Manual reset lets both waits succeed on
  // a single SetEvent.
  SetEvent(b);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_OBJECT_0);
  for (HANDLE h : {a, b, c}) CloseHandle(h);
  EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "zep-test-event"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// ---- threads ----

DWORD returnParam(LPVOID p) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p)); }

TEST(Thread, ExitCodeAndWaitableHandle) {
  // The gate keeps the thread from finishing early, so the STILL_ACTIVE and timeout checks below
  // do not race with its exit.
  HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD tid = 0;
  // A lambda converts to a plain thread function only if it captures nothing, so the gate travels
  // through the thread parameter.
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID g) -> DWORD {
    WaitForSingleObject(static_cast<HANDLE>(g), INFINITE);
    return 42;
  }, gate, 0, &tid);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(tid, 0u);
  EXPECT_NE(tid, GetCurrentThreadId());
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(t, 20), WAIT_TIMEOUT);
  SetEvent(gate);
  EXPECT_EQ(WaitForSingleObject(t, 2000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  CloseHandle(t);
  CloseHandle(gate);
}

TEST(Thread, SuspendedThreadRunsAfterResume) {
  std::atomic<bool> ran{false};
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
    static_cast<std::atomic<bool>*>(p)->store(true);
    return 7;
  }, &ran, CREATE_SUSPENDED, nullptr);
  // Gives a thread that wrongly started at once the time to set the flag.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(ran);
  // ResumeThread returns the suspend count from before the call: 1 here, so it drops to 0 and the
  // thread runs.
  EXPECT_EQ(ResumeThread(t), 1u);
  EXPECT_EQ(WaitForSingleObject(t, 2000), WAIT_OBJECT_0);
  EXPECT_TRUE(ran);
  CloseHandle(t);
}

TEST(Thread, ManyThreadsWaitOnAllHandles) {
  HANDLE threads[8];
  // Each thread returns its index plus one, 1 to 8, so the exit codes show that every handle
  // belongs to its own thread.
  for (int i = 0; i < 8; ++i)
    threads[i] = CreateThread(nullptr, 64 * 1024, returnParam, reinterpret_cast<LPVOID>(uintptr_t(i + 1)), 0, nullptr);
  // A thread handle becomes signalled when the thread ends, so after this wait the exit codes are
  // final.
  EXPECT_EQ(WaitForMultipleObjects(8, threads, TRUE, 5000), WAIT_OBJECT_0);
  for (int i = 0; i < 8; ++i) {
    DWORD code;
    GetExitCodeThread(threads[i], &code);
    EXPECT_EQ(code, DWORD(i + 1));
    CloseHandle(threads[i]);
  }
}

TEST(Thread, PriorityIsRecorded) {
  const int priorities[] = {THREAD_PRIORITY_TIME_CRITICAL, THREAD_PRIORITY_HIGHEST,
                            THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_NORMAL};
  // Holds the thread in its wait so that the priority calls act on a running thread.
  HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID g) -> DWORD {
    return WaitForSingleObject(static_cast<HANDLE>(g), INFINITE);
  }, gate, 0, nullptr);
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_NORMAL);
  for (int p : priorities) {
    EXPECT_TRUE(SetThreadPriority(t, p));
    EXPECT_EQ(GetThreadPriority(t), p);
  }
  // A value that is not a known priority level must be refused.
  EXPECT_FALSE(SetThreadPriority(t, 7));
  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));
  SetEvent(gate);
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  CloseHandle(gate);
}

// ---- critical sections, interlocked, clocks ----

TEST(CriticalSection, ReentrantAndExclusive) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));  // same thread enters again
  std::atomic<int> otherGotIt{-1};
  // The attempt has to come from another thread, since the owner would simply enter again.
  std::thread([&] { otherGotIt = TryEnterCriticalSection(&cs); }).join();
  EXPECT_EQ(otherGotIt, FALSE);
  LeaveCriticalSection(&cs);
  std::thread([&] { otherGotIt = TryEnterCriticalSection(&cs); }).join();
  EXPECT_EQ(otherGotIt, FALSE);  // still held once
  LeaveCriticalSection(&cs);
  std::thread([&] {
    otherGotIt = TryEnterCriticalSection(&cs);
    // A thread that got in must leave before it ends, or the section would stay locked for the
    // counting threads below.
    if (otherGotIt) LeaveCriticalSection(&cs);
  }).join();
  EXPECT_EQ(otherGotIt, TRUE);

  // A plain long on purpose: if two threads were ever inside together, increments could be lost
  // and the total could fall short of 4 * 10000.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 10000; ++k) {
        zep::CriticalSectionLock lock(cs);
        ++counter;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 40000);
  DeleteCriticalSection(&cs);
}

TEST(Interlocked, ReturnsTheDocumentedValues) {
  LONG v = 5;
  // Increment and decrement return the new value, while the exchange calls return the old one. The
  // variable goes 5, 6, 5, 9, 12, stays at 12 when the comparison fails, and ends at 1.
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
  // The new value comes before the comparand: 1 is stored only if the variable holds 0.
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 0), 12);  // no match: unchanged
  EXPECT_EQ(v, 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
  EXPECT_EQ(v, 1);
  void* p = nullptr;
  int x;
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &x, nullptr), nullptr);
  EXPECT_EQ(p, &x);
}

TEST(Clock, CountersAdvanceWithSleep) {
  LARGE_INTEGER f, a, b;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  QueryPerformanceCounter(&a);
  DWORD t0 = GetTickCount();
  Sleep(30);
  QueryPerformanceCounter(&b);
  DWORD t1 = GetTickCount();
  // The unsigned difference stays right even if the tick counter wraps between the readings. The
  // bound of 29 leaves one millisecond for rounding.
  EXPECT_GE(t1 - t0, 29u);
  EXPECT_LT(t1 - t0, 1000u);
  // Counts divided by counts per second, scaled to milliseconds: 300000 counts at 10000000 per
  // second make 30 ms.
  double ms = double(b.QuadPart - a.QuadPart) * 1000.0 / double(f.QuadPart);
  EXPECT_GE(ms, 29.0);
  EXPECT_LT(ms, 1000.0);
}

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  std::thread([] {
    // The new thread starts with 0 and not with its creator's error, and what it sets must not
    // show up in the creating thread afterwards.
    EXPECT_EQ(GetLastError(), 0u);
    SetLastError(ERROR_FILE_NOT_FOUND);
  }).join();
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
