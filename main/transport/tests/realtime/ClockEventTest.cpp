// The cycle sets the clock's event after each clock update while the clock's worker may be
// closing that event (its stop): run with the real-time guard preloaded, which sees every free.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/rt/RealTime.h"
#include "platform/win32/Kernel.h"
#include "testing/rtguard/Guard.h"

namespace {

// A real-time thread sets events that another thread makes and closes over and over: a set that
// finds the event before its close holds the last copy of it when the close comes, and lets it go
// without freeing it.
TEST(ClockEvent, AnEventClosedWhileTheCycleSetsItIsNotFreedOnTheCycle) {
  const zep::rtguard::Guard* guard = zep::rtguard::Find();
  ASSERT_NE(guard, nullptr) << "the real-time guard is not loaded (LD_PRELOAD=libzep_rtguard.so)";
  std::atomic<HANDLE> current{nullptr};
  std::atomic<bool> stop{false};
  std::atomic<long> sets{0};
  // Made before the watch starts: the table's first growth.
  CloseHandle(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  guard->reset();
  std::thread cycle([&] {
    while (!stop) {
      const HANDLE event = current.load();
      if (!event) continue;
      const zep::rt::RealTimeScope update;
      if (SetEvent(event)) ++sets;
    }
  });
  for (int i = 0; i < 20000; ++i) {
    const HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    current = event;
    for (int spin = 0; spin < 50; ++spin) std::this_thread::yield();
    current = nullptr;
    CloseHandle(event);
  }
  stop = true;
  cycle.join();
  // What the closes kept goes with the next close, on its own thread.
  CloseHandle(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  EXPECT_GT(sets.load(), 0);
  ZepRtGuardFinding last{};
  EXPECT_EQ(guard->faults(), 0) << (guard->last(&last) ? last.kind : "");
}

}  // namespace
