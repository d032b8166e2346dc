// The phaser block (program 1): two chains of five first-order all-pass stages whose
// coefficient a triangle LFO sweeps exponentially. PHASER1 (type 1) cascades the chains,
// PHASER2 (type 2) runs them side by side with an LFO phase difference.
#pragma once

#include "effects/core/EffectDspCore.h"

namespace zep::fx {

class PhaserBlock : public EffectDspCore {
 public:
  void Run(const float* in, float* out, int frames, int channels) override;
  // The all-pass coefficient for a sweep position x (0..8).
  static float AllPassCoefficient(float x);

 protected:
  int DefaultTypeWord() const override { return 0x0101; }
  bool Range(int n, int* lo, int* hi) const override;
  const int16_t* Defaults() const override;
  void LoadTypeRegisters() override;
  void Handle(int n) override;
  void HandleAll() override;
  void ClearProcessingState() override;

 private:
  void Stage();
  float eq_[6] = {};
  uint32_t phase_ = 0;
  float left_[6] = {}, right_[6] = {};  // chain input and stage outputs 1..5 of the last frame
};

}  // namespace zep::fx
