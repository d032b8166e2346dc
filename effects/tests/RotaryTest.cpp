// The rotary speaker block: registers from parameters and the tap positions and gains.
#include <gtest/gtest.h>

#include <vector>

#include "effects/core/FpMode.h"
#include "effects/dsp/rotary/RotaryBlock.h"

using zep::fx::RotaryBlock;

namespace {
void Load(RotaryBlock& b, const std::vector<int>& block) {
  b.MuteOutput(true);
  b.SetParam(255, block[0]);
  for (int i = 0; i < 16; ++i) b.SetParam(i, block[i + 1]);
  b.MuteOutput(false);
}
}  // namespace

TEST(Rotary, DepthAndMixRegisters) {
  RotaryBlock b;
  ASSERT_EQ(b.Reset(), 0);
  EXPECT_EQ(b.TypeCode(), 11);
  struct Case {
    int depth;
    float gainDepth;
  };
  for (Case c : {Case{31, -499.0f / 512}, Case{32, -511.0f / 512}, Case{127, -511.0f / 512}, Case{0, 0.0f}}) {
    ASSERT_EQ(b.SetParam(1, c.depth), 0);
    EXPECT_NEAR(b.C(131), c.gainDepth, 1.0f / 512) << c.depth;
  }
  ASSERT_EQ(b.SetParam(1, 1), 0);
  EXPECT_FLOAT_EQ(b.C(117), 0.0f);  // h = 0: no delay modulation
  ASSERT_EQ(b.SetParam(9, 127), 0);
  EXPECT_FLOAT_EQ(b.C(178), 0.0f);
  EXPECT_FLOAT_EQ(b.C(180), 313.0f / 512);
  ASSERT_EQ(b.SetParam(9, 1), 0);
  EXPECT_FLOAT_EQ(b.C(178), 1.0f);
  EXPECT_FLOAT_EQ(b.C(180), 0.0f);
  ASSERT_EQ(b.SetParam(0, 120), 0);  // exponent 6 cannot be raised: 0x37F
  EXPECT_FLOAT_EQ(b.Nominal(143), 127.0f * 64 / 4194304);
  EXPECT_FLOAT_EQ(b.C(191), 2.0f * b.C(119));  // the second LFO at twice the rate
  EXPECT_EQ(b.SetParam(2, 0), 1);
  b.SetParam(255, 2);
  EXPECT_EQ(b.SetParam(0, 5), 1);  // another type refuses every value
}

// With the LFO still, each tap sits at 1 + depth/2 frames with gain 1 + gaindepth/2.
TEST(Rotary, StillLfoPlacesTheTaps) {
  RotaryBlock b;
  ASSERT_EQ(b.Reset(), 0);
  Load(b, {11, 0, 20, 0, 0, 0, 24, 64, 45, 64, 127, 0, 0, 0, 0, 0, 0});
  const int delay = 1 + static_cast<int>(4 * b.C(117) * 0.125f);
  EXPECT_EQ(delay, 21);
  const float gain = 1 + 4 * b.C(131) * 0.125f;
  std::vector<float> in(2 * 64, 0.0f), out(2 * 64);
  in[0] = 1.0f;
  {
    zep::fx::FpModeScope mode;
    b.Run(in.data(), out.data(), 64, 2);
  }
  const float w = 313.0f / 512;
  EXPECT_NEAR(out[2 * delay], w * (gain + gain + 1), 1e-3f);      // taps 1, 3 and 4
  EXPECT_NEAR(out[2 * delay + 1], w * (gain + gain + 1), 1e-3f);  // taps 2, 3 and 4
  EXPECT_NEAR(out[0], 0.0f, 1e-6f);
  EXPECT_NEAR(out[2 * (delay - 2)], 0.0f, 1e-6f);
}
