// The echo and delay block: two EQ stages per channel, four delay taps, two damping filters,
// two line writes and an output mix, whose registers make echo (16), delay L,R (15),
// delay L,C,R (14) or cross delay (17). Program 0.
#pragma once

#include "effects/core/EffectDspCore.h"

namespace zep::fx {

class EchoDelayBlock : public EffectDspCore {
 public:
  void Run(const float* in, float* out, int frames, int channels) override;

 protected:
  int DefaultTypeWord() const override { return 14; }
  bool Range(int n, int* lo, int* hi) const override;
  const int16_t* Defaults() const override;
  void LoadTypeRegisters() override { LoadRegisterSet(ProgramZeroSet(type_)); }
  void Handle(int n) override;
  void HandleAll() override;
  void ClearProcessingState() override;

 private:
  int D(int v) const { return SamplesFromTenthsMs(static_cast<unsigned>(v)); }
  int P(int number) const { return params_[number - 1]; }
  void Eq(int number);
  void Mix();
  float eq_[6] = {};  // input EQ memories, left then right
  float ta_ = 0, tb_ = 0;  // damping memories
};

}  // namespace zep::fx
