// Numeric mode of the effect processing: the SSE unit rounds toward zero and flushes
// denormal results and inputs to zero for the span of one processing call.
#pragma once

#include <xmmintrin.h>

namespace zep::fx {

class FpModeScope {
 public:
  // Rounding toward zero (bits 13-14), flush-to-zero (15), denormals-are-zero (6).
  static constexpr unsigned kBits = 0x6000u | 0x8000u | 0x0040u;
  FpModeScope() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kBits); }
  ~FpModeScope() { _mm_setcsr(saved_); }
  FpModeScope(const FpModeScope&) = delete;
  FpModeScope& operator=(const FpModeScope&) = delete;

 private:
  unsigned saved_;
};

}  // namespace zep::fx
