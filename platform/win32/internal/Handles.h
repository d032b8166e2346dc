// Kernel objects behind HANDLE values, and the wait machinery they share. Internal to the layer.
#pragma once

#include "platform/win32/Kernel.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_win32)

namespace zep::win32 {

struct Waiter;

// A waiter's place in one object's list of waiters. A wait carries one for each object it waits
// on, so filing it allocates nothing under waitLock(), which the transport's timer takes.
struct WaiterLink {
  Waiter* waiter = nullptr;
  WaiterLink* prev = nullptr;
  WaiterLink* next = nullptr;
  bool filed = false;
};

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // The calls below run with waitLock() held.
  virtual bool waitable() const { return false; }
  // True when a wait by thread tid could take the object now.
  virtual bool probe(DWORD tid) { return false; }
  // Takes the object after a successful probe; true when it was abandoned by its last owner.
  virtual bool take(DWORD tid) { return false; }
  // Gives back what a successful probe reserved, when the wait does not go on to take it.
  virtual void unprobe() {}
  // True when the object changes state outside this process, so waits must poll it.
  virtual bool polled() const { return false; }
  // True for objects a thread owns (mutexes), which its exit abandons.
  virtual bool ownable() const { return false; }

  // The waiters in the order they came (waitLock() held).
  void FileWaiter(WaiterLink* link);
  void DropWaiter(WaiterLink* link);
  WaiterLink* firstWaiter = nullptr;
  WaiterLink* lastWaiter = nullptr;
  size_t waiterCount = 0;
};

std::mutex& waitLock();
// Makes the calling thread's exit abandon the mutexes it owns then.
void watchThreadExit();
// Completes the waits that the object's new state satisfies; call with waitLock() held.
void wakeWaiters(KernelObject* object);

HANDLE insertHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> lookupHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> lookupAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(lookupHandle(handle));
}

}  // namespace zep::win32

ZEP_PUBLIC_END(zep_win32)
