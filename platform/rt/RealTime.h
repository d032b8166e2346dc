// The mark of code that runs on a real-time thread: an audio or MIDI device's process callback,
// the mixing engine's buffer, the soft-synth feed, a plug-in's process call, the transport's
// timer. Marking costs an increment and a decrement of a thread-local counter in every build;
// the real-time guard (testing/rtguard), loaded into a program, reads the counter and reports
// what a marked scope must never do: allocate, free, wait on a lock, a condition or a semaphore,
// sleep, or call the file system or the network.
#pragma once

// How deep the calling thread is in marked scopes, and how many outermost scopes it has entered
// (its cycles). In the initial-exec model: reached with one instruction from every module, and
// at one offset from every thread's pointer, which is how the guard finds them by name.
extern "C" {
extern constinit thread_local int zep_rt_depth __attribute__((tls_model("initial-exec")));
extern constinit thread_local unsigned zep_rt_cycles __attribute__((tls_model("initial-exec")));
// The name given to `lock` (NameRealTimeLock), or null; lock-free.
const char* zep_rt_lock_name(const void* lock);
// Called as a thread enters its first marked scope: tells a loaded guard it has one to watch.
void zep_rt_first_scope();
}

namespace zep::rt {

inline void EnterRealTime() {
  if (zep_rt_depth++ == 0 && ++zep_rt_cycles == 1) zep_rt_first_scope();
}
inline void LeaveRealTime() { --zep_rt_depth; }
inline bool InRealTime() { return zep_rt_depth > 0; }

// Marks the scope it lives in.
class RealTimeScope {
 public:
  RealTimeScope() { EnterRealTime(); }
  ~RealTimeScope() { LeaveRealTime(); }
  RealTimeScope(const RealTimeScope&) = delete;
  RealTimeScope& operator=(const RealTimeScope&) = delete;
};

// A lock that real-time code takes by design, under a name the guard's list of allowed locks
// knows (testing/rtguard/AllowedLocks.cpp). Named once when the lock is made, forgotten before
// it goes; a full table leaves the lock unnamed. Not for the real-time thread itself.
void NameRealTimeLock(const void* lock, const char* name);
void ForgetRealTimeLock(const void* lock);
inline const char* RealTimeLockName(const void* lock) { return zep_rt_lock_name(lock); }

// Names a lock for the lifetime of this object (a member declared after the lock).
class NamedRealTimeLock {
 public:
  NamedRealTimeLock(const void* lock, const char* name) : m_lock(lock) { NameRealTimeLock(lock, name); }
  ~NamedRealTimeLock() { ForgetRealTimeLock(m_lock); }
  NamedRealTimeLock(const NamedRealTimeLock&) = delete;
  NamedRealTimeLock& operator=(const NamedRealTimeLock&) = delete;

 private:
  const void* m_lock;
};

}  // namespace zep::rt
