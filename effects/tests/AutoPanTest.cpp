// The auto pan block: LFO shaping, opposed gains and the centre delay.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/dsp/autopan/AutoPanBlock.h"
#include "effects/core/FpMode.h"

using zep::fx::AutoPanBlock;

namespace {

void Load(AutoPanBlock& b, const std::vector<int>& block) {
  b.MuteOutput(true);
  b.SetParam(255, block[0]);
  for (int i = 0; i < 16; ++i) b.SetParam(i, block[i + 1]);
  b.MuteOutput(false);
}

std::vector<float> Process(AutoPanBlock& b, const std::vector<float>& in) {
  std::vector<float> out(in.size());
  zep::fx::FpModeScope mode;
  b.Run(in.data(), out.data(), static_cast<int>(in.size() / 2), 2);
  return out;
}

// direction, LFO, L/R depth, F/R depth; EQ flat.
std::vector<int> Preset(int lfo, int lr, int fr, int direction) {
  return {13, lfo, lr, fr, direction, 0, 28, 64, 46, 64, 127, 40, 64, 10, 0, 0, 0};
}

}  // namespace

TEST(AutoPan, OpposedGainsWhenPanningLeftRight) {
  AutoPanBlock b;
  ASSERT_EQ(b.Reset(), 0);
  Load(b, Preset(64, 127, 0, 0));
  EXPECT_FLOAT_EQ(b.C(121), 1.0f);  // the right LFO half a cycle away
  const int frames = 3 * 16384;
  auto out = Process(b, std::vector<float>(2 * frames, 0.5f));
  double sl = 0, sr = 0, sll = 0, srr = 0, slr = 0;
  const int from = 16384, count = frames - from;
  for (int n = from; n < frames; ++n) {
    const double l = out[2 * n], r = out[2 * n + 1];
    sl += l; sr += r; sll += l * l; srr += r * r; slr += l * r;
  }
  const double cov = slr / count - (sl / count) * (sr / count);
  const double corr = cov / std::sqrt((sll / count - std::pow(sl / count, 2)) * (srr / count - std::pow(sr / count, 2)));
  EXPECT_LT(corr, -0.9);
  double lo = 1e9, hi = -1e9;
  for (int n = from; n < frames; ++n) {
    lo = std::min<double>(lo, out[2 * n]);
    hi = std::max<double>(hi, out[2 * n]);
  }
  EXPECT_LT(lo, 0.05);  // deep enough to silence one side
  EXPECT_GT(hi, 0.4);
}

TEST(AutoPan, StillLfoHoldsThePan) {
  AutoPanBlock b;
  ASSERT_EQ(b.Reset(), 0);
  Load(b, Preset(0, 90, 0, 0));
  auto out = Process(b, std::vector<float>(2 * 20000, 0.5f));
  for (int n = 1000; n < 20000; n += 500) {
    ASSERT_FLOAT_EQ(out[2 * n], out[2000]);
    ASSERT_FLOAT_EQ(out[2 * n + 1], out[2001]);
  }
}

TEST(AutoPan, FrontRearDepthOnlyTurnsAndTheCentreDelay) {
  AutoPanBlock b;
  ASSERT_EQ(b.Reset(), 0);
  Load(b, Preset(0, 0, 127, 0));
  EXPECT_FLOAT_EQ(b.C(117), 0.0f);  // no delay modulation for L<->R
  std::vector<float> in(2 * 200, 0.0f);
  in[0] = in[1] = 0.5f;
  auto out = Process(b, in);
  // Tap base 2 plus the centre P / 32 = 64 frames, behind the write base 1.
  const float scale = 254.0f / 512;
  EXPECT_NEAR(out[2 * 65], 2 * 0.5f * scale, 1e-4f);  // the mono sum
  EXPECT_NEAR(out[2 * 64], 0.0f, 1e-6f);
  Load(b, Preset(0, 0, 127, 3));
  EXPECT_GT(b.C(117), 0.0f);  // Lturn moves the delay
  EXPECT_EQ(b.SetParam(3, 6), 1);
  EXPECT_EQ(b.SetParam(3, 5), 0);
}
