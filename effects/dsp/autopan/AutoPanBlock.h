// The auto pan block (type 13, program 0): the mono sum of the EQ outputs moves between the
// outputs with a smoothed triangle LFO, optionally with a front/rear movement made of a
// small modulated delay.
#pragma once

#include "effects/core/EffectDspCore.h"

namespace zep::fx {

class AutoPanBlock : public EffectDspCore {
 public:
  void Run(const float* in, float* out, int frames, int channels) override;

 protected:
  int DefaultTypeWord() const override { return 13; }
  bool Range(int n, int* lo, int* hi) const override;
  const int16_t* Defaults() const override;
  void LoadTypeRegisters() override { LoadRegisterSet(ProgramZeroSet(type_)); }
  void Handle(int n) override;
  void HandleAll() override;
  void ClearProcessingState() override;

 private:
  int P(int number) const { return params_[number - 1]; }
  void Shaping();
  float eq_[6] = {};
  uint32_t phase_ = 0;
  float s1_ = 0, s2_ = 0;
  int32_t whole_[2] = {};
  float frac_[2] = {};
  float gain_[2] = {1, 1};
};

}  // namespace zep::fx
