// Numeric mode of the effect processing: the SSE unit rounds toward zero and flushes
// denormal results and inputs to zero for the span of one processing call.
#pragma once

#include "platform/rt/FpMode.h"

namespace zep::fx {

class FpModeScope : zep::rt::FpModeGuard {
 public:
  // Rounding toward zero (bits 13-14), flush-to-zero (15), denormals-are-zero (6).
  static constexpr unsigned kBits = 0x6000u | 0x8000u | 0x0040u;
  FpModeScope() : FpModeGuard(~0u, kBits) {}
};

}  // namespace zep::fx
