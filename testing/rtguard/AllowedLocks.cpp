/*
 * Holds a constant table of lock names with the reason each may be waited on in real-time code,
 * and looks names up in it. The guard's Report passes in the name the program gave a lock: a
 * reason back makes the finding a listed one, null leaves it a fault or an outside finding.
 */
#include "testing/rtguard/AllowedLocks.h"

#include <cstring>

namespace zep::rtguard {

namespace {

// Names are compared byte for byte, so an entry must change together with the name the program
// registers. ReportWake appends the kWakeToWaiter reason without a null check, so that row has to
// stay. The null row must stay last: the lookup knows no count.
const AllowedLock kAllowed[] = {
    // plugins/waveblend/effects/VstTime.h
    {"VST time map", "a plug-in's time request fills its own record under it from the song's tempo map; the other "
                     "holders add or remove a record (made and freed outside it) or set the rate or the transport, "
                     "and none allocates or calls a plug-in under it"},
    // platform/win32/Kernel.cpp
    {"kernel objects", "the transport's timer sets its event under it; every holder only files or takes a waiter "
                       "or a handle, or flips an object's state, none allocates under it (a wait files itself "
                       "through links it carries) and none waits under it (a wait leaves it while it sleeps); "
                       "only a named mutex's wait, take and release touch its shared-memory file under it, and "
                       "the program's one named mutex (the single instance's) is made unowned and never waited "
                       "on, so that its release at the exit is refused before any file work"},
    {"handle table", "the transport's timer and the streaming thread set their events under it (taking "
                     "\"kernel objects\" for the set); every other holder only copies, files or frees one "
                     "slot's entry, the table grows outside it, and an entry's object is destroyed outside it"},
    // platform/rt/Wake.h, and the C++ library's notify and release, which call the kernel
    {kWakeToWaiter, "a thread sleeps on the word, or has said it will, and only the kernel can wake "
                    "it: the call makes no wait of the waker's, and wakers ask first whether anybody "
                    "waits, so it is made only for a waiter"},
    {"guard test lock", "the guard's own test: held by another thread for a few milliseconds on purpose"},
    {nullptr, nullptr},
};

}  // namespace

const AllowedLock* AllowedLocks() { return kAllowed; }

// "handle table" fails against two rows and returns the third's reason, a string literal the
// caller must not free.
const char* WhyAllowed(const char* name) {
  // Findings such as an allocation carry no lock, and strcmp must not see null.
  if (!name) return nullptr;
  for (const AllowedLock* a = kAllowed; a->name; ++a)
    if (std::strcmp(a->name, name) == 0) return a->whyShort;
  return nullptr;
}

}  // namespace zep::rtguard
