// The auto wah block (type 9, program 3): a shelving EQ on both channels, then per channel
// a resonant state-variable filter whose frequency a triangle LFO sweeps on an exponential
// scale, and a dry/wet mix of the equalised input and the band output.
#pragma once

#include "effects/core/EffectDspCore.h"

namespace zep::fx {

class AutoWahBlock : public EffectDspCore {
 public:
  void Run(const float* in, float* out, int frames, int channels) override;
  // The sweep value e for a phase triangle t (0 .. 2^22 - 1) with the current registers.
  float Sweep(uint32_t triangle) const;

 protected:
  int DefaultTypeWord() const override { return 0x0309; }
  bool Range(int n, int* lo, int* hi) const override;
  const int16_t* Defaults() const override;
  void LoadTypeRegisters() override;
  void Handle(int n) override;
  void HandleAll() override;
  void ClearProcessingState() override;

 private:
  int P(int number) const { return params_[number - 1]; }
  float eq_[12] = {};  // per channel: low shelf x1, y1, high shelf y1 (x1 is the low shelf's y1)
  float band_[2] = {}, low_[2] = {};
  uint32_t phase_ = 0;
  uint32_t counter_ = 0;
  float sweep_ = 0;
};

}  // namespace zep::fx
