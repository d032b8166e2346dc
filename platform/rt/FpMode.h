// The one guard of the processor's numeric mode (the SSE control and status register): set for a
// span of processing, restored when the span ends.
#pragma once

#include <xmmintrin.h>

namespace zep::rt {

class FpModeGuard {
 public:
  // The register becomes (saved & keep) | set.
  FpModeGuard(unsigned keep, unsigned set) : m_saved(_mm_getcsr()) {
    _mm_setcsr((m_saved & keep) | set);
  }
  ~FpModeGuard() { _mm_setcsr(m_saved); }
  FpModeGuard(const FpModeGuard&) = delete;
  FpModeGuard& operator=(const FpModeGuard&) = delete;

 private:
  unsigned m_saved;
};

}  // namespace zep::rt
