// The one real-time priority routine of the tree.
#pragma once

#include <sched.h>
#include <sys/types.h>

namespace zep::rt {

// Puts thread `tid` (0: the calling thread) under first-in first-out real-time scheduling at
// `priority`. False when the system refuses (no rights, limits): the thread then keeps its
// ordinary scheduling, which is not an error for a caller.
inline bool RaiseToRealTime(pid_t tid, int priority) {
  sched_param param{};
  param.sched_priority = priority;
  return sched_setscheduler(tid, SCHED_FIFO, &param) == 0;
}

// The priority a device's clock thread asks for: just above the lowest real-time level.
inline int DeviceThreadPriority() { return sched_get_priority_min(SCHED_FIFO) + 10; }

}  // namespace zep::rt
