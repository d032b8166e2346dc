// The chorus-family block: chorus and celeste (types 2-7, 20, 21), flanger (8, 9, 22) and
// symphonic (10). Per channel a shelving EQ, then taps into the delay memory modulated by a
// fixed-point triangle LFO with linear interpolation, feedback into the lines and a dry/wet
// sum. Program 0.
#pragma once

#include "effects/core/EffectDspCore.h"

namespace zep::fx {

// Delay offset table (tenths of a millisecond) for a parameter value 0..127.
int ChorusDelayTenths(int v);

class ChorusFamilyBlock : public EffectDspCore {
 public:
  enum class Group { None, ChorusCeleste, Flanger, Symphonic };
  Group GroupOf() const;
  void Run(const float* in, float* out, int frames, int channels) override;

 protected:
  int DefaultTypeWord() const override { return 2; }
  bool Range(int n, int* lo, int* hi) const override;
  const int16_t* Defaults() const override;
  void LoadTypeRegisters() override { LoadRegisterSet(ProgramZeroSet(type_)); }
  void Handle(int n) override;
  void HandleAll() override;
  void ClearProcessingState() override;

 private:
  bool Stereo() const { return params_[14] != 0; }
  void DelayOffset();
  void Eq(int n);
  void DryWet();
  void RunTaps(const float* in, float* out, int frames, int channels, bool threePhase);
  void RunSymphonic(const float* in, float* out, int frames, int channels);

  // EQ memories: x', e', y' per channel.
  float eq_[6] = {};
  uint32_t phase_ = 0, phase2_ = 0;
  int32_t whole_[3] = {};
  float frac_[3] = {};
  float smooth_[3] = {};
};

}  // namespace zep::fx
