// The locks real-time code takes by design, by the names the program gives them
// (zep::rt::NameRealTimeLock): a wait on one of them is reported as listed, not as a fault. A
// futex wake to a thread that waits is counted apart, with the reason kept here under its name.
#pragma once

namespace zep::rtguard {

struct AllowedLock {
  const char* name;
  const char* whyShort;  // why no holder keeps the real-time thread waiting long
};

// The name a futex wake to a waiting thread is allowed by.
inline constexpr char kWakeToWaiter[] = "futex wake to a waiting thread";

// The reason a lock of this name is allowed, or null.
const char* WhyAllowed(const char* name);
// The whole list, ending with a null name.
const AllowedLock* AllowedLocks();

}  // namespace zep::rtguard
