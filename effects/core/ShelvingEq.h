// The input EQ most blocks run on each channel: two first-order stages in series,
// y = b0 x + b1 x' + a1 y' then z = c0 y + c1 y' + c2 z', with the stage memories kept by
// the block between calls.
#pragma once

#include <array>

#include "effects/core/EffectDspCore.h"

namespace zep::fx {

// Coefficient registers b0, b1, a1, c0, c1, c2 of the program-0 left and right channels.
inline constexpr std::array<int, 6> kLeftInputEq = {127, 126, 128, 168, 167, 169};
inline constexpr std::array<int, 6> kRightInputEq = {153, 152, 154, 156, 155, 157};

class ShelvingEq {
 public:
  // memory: x', y', z' of this channel, read now and written back by Store.
  ShelvingEq(const EffectDspCore& core, const std::array<int, 6>& regs, float* memory)
      : b0_(core.C(regs[0])), b1_(core.C(regs[1])), a1_(core.C(regs[2])), c0_(core.C(regs[3])),
        c1_(core.C(regs[4])), c2_(core.C(regs[5])), memory_(memory), x_(memory[0]), y_(memory[1]), z_(memory[2]) {}
  float operator()(float in) {
    const float y = b0_ * in + b1_ * x_ + a1_ * y_;
    const float z = c0_ * y + c1_ * y_ + c2_ * z_;
    x_ = in;
    y_ = y;
    z_ = z;
    return z;
  }
  void Store() const {
    memory_[0] = x_;
    memory_[1] = y_;
    memory_[2] = z_;
  }

 private:
  float b0_, b1_, a1_, c0_, c1_, c2_;
  float* memory_;
  float x_, y_, z_;
};

}  // namespace zep::fx
