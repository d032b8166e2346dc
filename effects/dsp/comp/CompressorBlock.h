// The compressor block: input gain, a 20 Hz high-pass per channel, a linked peak detector,
// a two-stage envelope, a piecewise-linear gain curve, an attack smoother on the gain and
// make-up gain. It keeps a register file of its own: 47 signed 16-bit words, each read as
// word x 2^shift / 32768.
#pragma once

#include <atomic>
#include <cstdint>

#include "effects/core/EffectDspBlock.h"

namespace zep::fx {

class CompressorBlock : public EffectDspBlock {
 public:
  static constexpr int kRegisters = 47;

  int Reset() override;
  int OnParam(int n) override;
  int SetParam(int n, int value) override;
  void ApplyAll() override;
  int SetSampleRate(uint32_t rate) override;
  void Run(const float* in, float* out, int frames, int channels) override;
  int Param(int i) const override { return i >= 0 && i < 16 ? params_[i] : 0; }
  int TypeCode() const override { return 0; }
  bool ParamRange(int i, int* lo, int* hi) const override;
  void MuteOutput(bool) override {}
  bool TakesType() const override { return false; }
  // Input peak squared L, R, output peak squared L, R, lowest gain of the last chunk.
  int Meters(float* values, int max) const override;

  int Word(int n) const { return words_[n]; }
  float Reg(int n) const { return regs_[n].load(std::memory_order_relaxed); }
  int RateRow() const;

 private:
  void SetWord(int n, int word);
  void LoadRegisterSet();
  void HighPass();
  void Recompute();
  void Handle(int n);

  int16_t params_[16] = {};
  int16_t words_[kRegisters] = {};
  // Read whole by the processing thread while parameters change on another.
  std::atomic<float> regs_[kRegisters] = {};
  int rateIndex_ = 0;
  // State: high-pass x1/y1 per channel, envelope stages, smoothed gain and its input.
  float hpx_[2] = {}, hpy_[2] = {};
  float c_ = 0, d_ = 0, h_ = 1, gPrev_ = 0;
  float meters_[5] = {};
};

}  // namespace zep::fx
