/*
 * Turns running frame counts into sleeps on the monotonic clock; the first transfer after a Drop
 * begins a new timeline.
 */
#include "platform/media/wave/null/NullPcm.h"

#include <time.h>

#include <cstring>

#include "platform/rt/Clock.h"

namespace media {

bool NullPcm::Transfer(void* data, int frames) {
  if (!started_) {
    started_ = true;
    startNs_ = zep::rt::MonotonicNs();
    frames_ = 0;
  }
  // Input is silence: 0x80 in unsigned 8-bit samples, zero in the others.
  if (!output_) std::memset(data, bytes_ == 1 ? 0x80 : 0, static_cast<size_t>(frames) * channels_ * bytes_);
  frames_ += frames;
  if (frames_ <= queue_) return true;
  // Measured from the start, so rounding does not add up: 1024 frames beyond the queue at 48000 Hz
  // are due after 21333333 ns.
  const int64_t deadline = startNs_ + (frames_ - queue_) * 1000000000 / rate_;
  timespec ts{static_cast<time_t>(deadline / 1000000000), static_cast<long>(deadline % 1000000000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
  }
  return true;
}

}  // namespace media
