// The auto wah block: sweep range, resonance and the swept band-pass.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/dsp/autowah/AutoWahBlock.h"
#include "effects/core/FpMode.h"

using zep::fx::AutoWahBlock;

namespace {
void Load(AutoWahBlock& b, const std::vector<int>& block) {
  b.MuteOutput(true);
  b.SetParam(255, 0x0300 | block[0]);
  for (int i = 0; i < 16; ++i) b.SetParam(i, block[i + 1]);
  b.MuteOutput(false);
}
// LFO, depth, cutoff offset, resonance; flat EQ, fully wet.
std::vector<int> Preset(int lfo, int depth, int offset, int resonance) {
  return {9, lfo, depth, offset, resonance, 0, 28, 64, 46, 64, 127, 0, 0, 0, 0, 0, 0};
}
}  // namespace

TEST(AutoWah, SweepRangeAndResonance) {
  AutoWahBlock b;
  ASSERT_EQ(b.Reset(), 0);
  EXPECT_EQ(b.TypeCode(), 9);
  EXPECT_EQ(b.Program(), 3);
  Load(b, Preset(0, 0, 0, 10));
  EXPECT_EQ(b.RawCoef(137), 513);
  EXPECT_FLOAT_EQ(b.Sweep(0), 1.0f / 256);  // offset 0: floor at m = 0
  EXPECT_FLOAT_EQ(b.Sweep(0x3FFFFF), 1.0f / 256);  // depth 0: constant
  ASSERT_EQ(b.SetParam(1, 127), 0);
  EXPECT_NEAR(b.Sweep(0x3FFFFF), 1.0f, 0.02f);  // full depth: 8 octaves up
  ASSERT_EQ(b.SetSampleRate(22050), 0);
  EXPECT_FLOAT_EQ(b.Sweep(0), 2.0f / 256);  // Q = 2 doubles e
  ASSERT_EQ(b.SetParam(3, 25), 0);
  EXPECT_EQ(b.RawCoef(137), (-5120 / 25) & 0x3FF);
  EXPECT_EQ(b.SetParam(4, 0), 1);
  EXPECT_EQ(b.SetParam(3, 121), 1);
}

TEST(AutoWah, SweptBandPassModulatesASteadyTone) {
  AutoWahBlock b;
  ASSERT_EQ(b.Reset(), 0);
  Load(b, Preset(64, 100, 39, 60));
  const int frames = 32768;
  std::vector<float> in(2 * frames), out(2 * frames);
  for (int n = 0; n < frames; ++n) in[2 * n] = in[2 * n + 1] = 0.3f * std::sin(2 * 3.14159265f * 800 * n / 44100);
  {
    zep::fx::FpModeScope mode;
    b.Run(in.data(), out.data(), frames, 2);
  }
  float lo = 1e9f, hi = 0;
  for (int w = 4096; w + 1024 <= frames; w += 1024) {
    double sum = 0;
    for (int n = w; n < w + 1024; ++n) sum += out[2 * n] * out[2 * n];
    const float rms = static_cast<float>(std::sqrt(sum / 1024));
    lo = std::min(lo, rms);
    hi = std::max(hi, rms);
  }
  EXPECT_GT(hi / lo, 3.0f);
  EXPECT_TRUE(std::isfinite(hi));
  // LFO 0: the sweep stands, so the level does too.
  Load(b, Preset(0, 100, 39, 60));
  {
    zep::fx::FpModeScope mode;
    b.Run(in.data(), out.data(), frames, 2);
  }
  EXPECT_NEAR(out[2 * 20000], out[2 * (20000 + 11025)], 0.02f);  // 200 whole cycles later
}
