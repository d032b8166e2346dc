// The rotary speaker block (type 11, program 0): both channels summed into one line read by
// four taps; taps 1-3 follow one smoothed triangle LFO a third of a cycle apart in delay and
// gain, tap 4 a second LFO at twice the rate in delay only.
#pragma once

#include "effects/core/EffectDspCore.h"

namespace zep::fx {

class RotaryBlock : public EffectDspCore {
 public:
  void Run(const float* in, float* out, int frames, int channels) override;

 protected:
  int DefaultTypeWord() const override { return 11; }
  bool Range(int n, int* lo, int* hi) const override;
  const int16_t* Defaults() const override;
  void LoadTypeRegisters() override { LoadRegisterSet(ProgramZeroSet(type_)); }
  void Handle(int n) override;
  void HandleAll() override;
  void ClearProcessingState() override;

 private:
  float eq_[6] = {};
  uint32_t phase1_ = 0, phase2_ = 0;
  float smooth_[4] = {};
  float frac_[4] = {};
  float gain_[3] = {1, 1, 1};
  int32_t whole_[4] = {};
};

}  // namespace zep::fx
