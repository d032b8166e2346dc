// SIGTERM and SIGINT as a request to end the program. Both are blocked in every thread (the
// mask is set before the first thread starts and threads inherit it, so none of them, the
// toolkit's and the sound server's among them, is ever interrupted by one) and read from a
// signalfd by a thread of its own, which hands each on to the user-interface loop. Programs the
// window layer starts begin with an empty mask again.
#pragma once

namespace zep::shell {

// Blocks the two signals in the calling thread (the first thing main does) and starts the
// reader, which calls `deliver` with the signal's number for each one that comes. False when
// the signals cannot be read so (they are unblocked again then and keep their default action).
bool WatchEndSignals(void (*deliver)(int signal));

}  // namespace zep::shell
