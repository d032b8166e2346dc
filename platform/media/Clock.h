// Time and scheduling shared by the media layers: the monotonic clock every device and the MIDI
// bridge keep time by, and the priority of the threads that keep a device's clock.
#pragma once

#include <cstdint>

namespace media {

// CLOCK_MONOTONIC in nanoseconds.
int64_t MonotonicNs();
// Moves the calling thread to real-time scheduling where the system grants it; otherwise the
// thread keeps its ordinary scheduling.
void RaiseThreadToRealTime();

}  // namespace media
