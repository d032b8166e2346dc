/*
 * Reads the monotonic clock as a single nanosecond count and requests FIFO real-time scheduling
 * for the calling thread.
 */
#include "platform/media/Clock.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

namespace media {

int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Widened before multiplying to avoid 32-bit overflow.
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void RaiseThreadToRealTime() {
  sched_param param{};
  param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

}  // namespace media
