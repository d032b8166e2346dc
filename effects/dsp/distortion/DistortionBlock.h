// The distortion engine (program 2): DISTORTION (5), OVERDRIVE (6) and AMP SIMULATOR (7).
// Mono sum, two first-order pre-filters, a six-stage clipping waveshaper, a low-pass, a
// second-order and a first-order post-filter, then a dry/wet mix back to two channels.
#pragma once

#include "effects/core/EffectDspCore.h"

namespace zep::fx {

class DistortionBlock : public EffectDspCore {
 public:
  void Run(const float* in, float* out, int frames, int channels) override;
  static float Sensitivity(int p12);

 protected:
  int DefaultTypeWord() const override { return 0x0205; }
  bool Range(int n, int* lo, int* hi) const override;
  const int16_t* Defaults() const override;
  void LoadTypeRegisters() override;
  void Handle(int n) override;
  void HandleAll() override;
  void ClearProcessingState() override;

 private:
  int P(int number) const { return params_[number - 1]; }
  void DriveAndLevel();
  void Edge();
  void DryWet();
  void AmpType();
  void LowPass();
  // Filter memories: pre 1 in/out, pre 2 out, post A in/out, post B in x2/out x2, post C out.
  float pre1x_ = 0, pre1y_ = 0, pre2y_ = 0, ax_ = 0, ay_ = 0, bx1_ = 0, bx2_ = 0, by1_ = 0, by2_ = 0, cy_ = 0;
};

}  // namespace zep::fx
