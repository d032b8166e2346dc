// What a test asks the real-time guard (libzep_rtguard.so, loaded with LD_PRELOAD) about the
// findings it made: found by name in the running program, null when the guard is not loaded.
#pragma once

#include <dlfcn.h>

#include <cstddef>

extern "C" {

// One finding: what was done, in which lock's name when it was a named lock, whether the list of
// allowed locks holds that name, and the return addresses of the stack, the doer's first.
struct ZepRtGuardFinding {
  char kind[24];
  char lock[48];
  int listed;
  int frameCount;
  void* frames[24];
};

}  // extern "C"

namespace zep::rtguard {

struct Guard {
  // Findings since the last reset: faults (everything not on the list), listed locks, and what
  // libraries from outside the program's folder did.
  long (*faults)();
  long (*listed)();
  long (*outside)();
  // Try-locks made in marked scopes in every-lock mode: counted apart, never faults.
  long (*tries)();
  // Futex wakes to threads that said they wait, made in marked scopes: counted apart.
  long (*wakes)();
  // The last finding of either sort; false when there was none since the last reset.
  int (*last)(ZepRtGuardFinding* out);
  void (*reset)();
};

// The loaded guard, or null.
inline const Guard* Find() {
  static const Guard guard = {
      reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "zep_rtguard_faults")),
      reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "zep_rtguard_listed")),
      reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "zep_rtguard_outside")),
      reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "zep_rtguard_tries")),
      reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "zep_rtguard_wakes")),
      reinterpret_cast<int (*)(ZepRtGuardFinding*)>(dlsym(RTLD_DEFAULT, "zep_rtguard_last")),
      reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "zep_rtguard_reset")),
  };
  return guard.faults && guard.listed && guard.outside && guard.tries && guard.wakes && guard.last && guard.reset ? &guard : nullptr;
}

// True when one of the finding's frames lies in the `size` bytes of code from `function` on.
inline bool HasFrameIn(const ZepRtGuardFinding& f, const void* function, size_t size = 2048) {
  const auto* begin = static_cast<const char*>(function);
  for (int i = 0; i < f.frameCount && i < 24; ++i) {
    const auto* at = static_cast<const char*>(f.frames[i]);
    if (at >= begin && at < begin + size) return true;
  }
  return false;
}

}  // namespace zep::rtguard
