#include "platform/rt/RealTime.h"

#include <atomic>

// The real-time guard, when one is loaded into the program (testing/rtguard).
extern "C" void zep_rtguard_attach() __attribute__((weak));
extern "C" void zep_rtguard_scope() __attribute__((weak));

constinit thread_local int zep_rt_depth __attribute__((tls_model("initial-exec"))) = 0;
constinit thread_local unsigned zep_rt_cycles __attribute__((tls_model("initial-exec"))) = 0;

namespace zep::rt {
namespace {

// A few dozen locks are named in a whole program; a slot is claimed by its lock's address.
constexpr int kNamedLocks = 128;
struct NamedLock {
  std::atomic<const void*> lock{nullptr};
  std::atomic<const char*> name{nullptr};
};

}  // namespace

NamedLock g_named[kNamedLocks];

// A guard started before this library was loaded learns where the mark is.
__attribute__((constructor)) static void AttachGuard() {
  if (zep_rtguard_attach) zep_rtguard_attach();
}

void NameRealTimeLock(const void* lock, const char* name) {
  if (!lock || !name) return;
  for (NamedLock& slot : g_named) {
    const void* empty = nullptr;
    if (slot.lock.compare_exchange_strong(empty, lock)) {
      slot.name.store(name);
      return;
    }
  }
}

void ForgetRealTimeLock(const void* lock) {
  if (!lock) return;
  for (NamedLock& slot : g_named) {
    if (slot.lock.load() != lock) continue;
    slot.name.store(nullptr);
    slot.lock.store(nullptr);
    return;
  }
}

}  // namespace zep::rt

void zep_rt_first_scope() {
  if (zep_rtguard_scope) zep_rtguard_scope();
}

const char* zep_rt_lock_name(const void* lock) {
  if (!lock) return nullptr;
  for (const auto& slot : zep::rt::g_named)
    if (slot.lock.load(std::memory_order_acquire) == lock) return slot.name.load(std::memory_order_acquire);
  return nullptr;
}
