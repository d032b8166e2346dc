// The reflection engine (program 2): EARLY REF1 (1), EARLY REF2 (2), GATE REVERB (3) and
// REVERSE GATE (4). A mono line fed through two diffusion allpasses and a damped feedback
// path is read by 14 pattern taps; the tap sums are cross-fed between the channels and
// pass one output allpass per channel.
#pragma once

#include "effects/core/EffectDspCore.h"

namespace zep::fx {

class ReflectionBlock : public EffectDspCore {
 public:
  void Run(const float* in, float* out, int frames, int channels) override;
  // Frames of a delay in 10-microsecond units at the current rate.
  int FramesFromHundredthsMs(int w) const;
  static int Shape(int k);

 protected:
  int DefaultTypeWord() const override { return 0x0201; }
  bool Range(int n, int* lo, int* hi) const override;
  const int16_t* Defaults() const override;
  void LoadTypeRegisters() override;
  void Handle(int n) override;
  void HandleAll() override;
  void ClearProcessingState() override;

 private:
  int P(int number) const { return params_[number - 1]; }
  void Taps();
  void Allpasses();
  void CrossLines();
  float pre1x_ = 0, pre1y_ = 0, pre2y_ = 0, dampx_ = 0, dampy_ = 0, fl_ = 0, fr_ = 0;
};

}  // namespace zep::fx
