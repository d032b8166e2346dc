// The one monotonic clock of the tree: every device, the MIDI bridge, the kernel objects and the
// engine keep time by it, so their stamps compare.
#pragma once

#include <time.h>

#include <cstdint>

#include <x86intrin.h>

namespace zep::rt {

// CLOCK_MONOTONIC in nanoseconds.
inline int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Whole milliseconds of the same clock, wrapping at 2^32.
inline uint32_t MonotonicMs() { return static_cast<uint32_t>(MonotonicNs() / 1000000); }

// The processor's cycle counter: cheap stamps for measuring spans on one thread.
inline uint64_t CycleStamp() { return __rdtsc(); }

}  // namespace zep::rt
