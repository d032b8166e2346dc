// The phaser block: sweep coefficients, stage selection and the all-pass chains.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/core/DryWet.h"
#include "effects/core/FpMode.h"
#include "effects/dsp/phaser/PhaserBlock.h"

using zep::fx::PhaserBlock;

namespace {

void Load(PhaserBlock& b, const std::vector<int>& block) {
  b.MuteOutput(true);
  b.SetParam(255, 0x0100 | block[0]);
  for (int i = 0; i < 16; ++i) b.SetParam(i, block[i + 1]);
  b.MuteOutput(false);
}

// RMS of the right output for a sine of `hz` through the block.
float RightRms(PhaserBlock& b, float hz) {
  const int frames = 16384;
  std::vector<float> in(2 * frames), out(2 * frames);
  for (int n = 0; n < frames; ++n) in[2 * n] = in[2 * n + 1] = 0.5f * std::sin(2 * 3.14159265f * hz * n / 44100);
  zep::fx::FpModeScope mode;
  b.Run(in.data(), out.data(), frames, 2);
  double sum = 0;
  for (int n = frames / 2; n < frames; ++n) sum += out[2 * n + 1] * out[2 * n + 1];
  return static_cast<float>(std::sqrt(sum / (frames / 2)));
}

}  // namespace

TEST(Phaser, SweepCoefficient) {
  EXPECT_FLOAT_EQ(PhaserBlock::AllPassCoefficient(0.0f), 255.0f / 256);
  EXPECT_FLOAT_EQ(PhaserBlock::AllPassCoefficient(8.0f), 0.0f);
  EXPECT_FLOAT_EQ(PhaserBlock::AllPassCoefficient(4.5f), 1.0f - 1.5f * 16 / 256);
}

TEST(Phaser, RegistersFromParameters) {
  PhaserBlock b;
  ASSERT_EQ(b.Reset(), 0);
  EXPECT_EQ(b.TypeCode(), 1);
  EXPECT_EQ(b.Program(), 1);
  Load(b, {1, 2, 0, 0, 106, 0, 28, 64, 46, 64, 50, 6, 1, 64, 0, 0, 0});
  EXPECT_FLOAT_EQ(b.C(130), 0.0f);  // depth 0 and offset 0: x stays 0
  EXPECT_FLOAT_EQ(b.C(131), 0.0f);
  ASSERT_EQ(b.SetParam(2, 127), 0);
  EXPECT_FLOAT_EQ(b.C(130), 8.0f);  // the sweep pinned at x = 8 whatever the depth
  ASSERT_EQ(b.SetParam(1, 127), 0);
  EXPECT_FLOAT_EQ(b.C(131), 0.0f);
  for (int s = 3; s <= 6; ++s) {
    ASSERT_EQ(b.SetParam(10, s), 0);
    EXPECT_FLOAT_EQ(b.C(123), 1.0f);
    EXPECT_FLOAT_EQ(b.C(126), 1.0f);
    EXPECT_GT(b.C(164), 0.0f);
  }
  ASSERT_EQ(b.SetParam(10, 10), 0);
  EXPECT_FLOAT_EQ(b.C(125), 1.0f);
  EXPECT_FLOAT_EQ(b.C(128), 1.0f);
  EXPECT_FLOAT_EQ(b.C(164), 0.0f);
  EXPECT_EQ(b.SetParam(12, 4), 1);  // no phase difference in PHASER1
  Load(b, {2, 5, 111, 68, 104, 0, 28, 64, 46, 64, 64, 3, 1, 4, 0, 0, 0});
  EXPECT_FLOAT_EQ(b.C(156), 1.0f);  // half a cycle between the chains
  EXPECT_FLOAT_EQ(b.C(123), 1.0f);
  EXPECT_EQ(b.SetParam(10, 11), 1);
}

TEST(Phaser, AllPassChainKeepsLevelAndTheMixNotches) {
  PhaserBlock b;
  ASSERT_EQ(b.Reset(), 0);
  // PHASER2, LFO still, no feedback, fully wet: the right output is a pure all-pass.
  Load(b, {2, 0, 0, 64, 64, 0, 28, 64, 46, 64, 127, 5, 1, 64, 0, 0, 0});
  for (float hz : {100.0f, 1000.0f, 5000.0f}) EXPECT_NEAR(RightRms(b, hz), 0.5f / std::sqrt(2.0f), 0.01f) << hz;
  // Half dry, half wet: phase cancellation somewhere in the band.
  Load(b, {2, 0, 0, 64, 64, 0, 28, 64, 46, 64, 64, 5, 1, 64, 0, 0, 0});
  float lo = 1e9f, hi = 0;
  for (float hz = 100; hz < 15000; hz *= 1.12f) {
    const float r = RightRms(b, hz);
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  EXPECT_GT(hi / lo, 5.0f);
}

// With the sweep pinned at x = 8 every all-pass stage is a one-frame delay, so an impulse
// counts the stages: PHASER1's left chain feeds its right chain, the right output takes the
// right chain's tap (at least six stages in all) and the left output one stage fewer. Each tap
// is read from the previous frame, two frames more.
TEST(Phaser, CascadeStagesDelayAnImpulseByTheirCount) {
  struct Case {
    int stage, rightDelay;
  };
  for (const Case& c : {Case{3, 8}, Case{5, 8}, Case{6, 8}, Case{7, 9}, Case{8, 10}, Case{9, 11}, Case{10, 12}}) {
    PhaserBlock b;
    ASSERT_EQ(b.Reset(), 0);
    // LFO still, offset 127, no feedback (64), fully wet.
    Load(b, {1, 0, 64, 127, 64, 0, 28, 64, 46, 64, 127, c.stage, 1, 64, 0, 0, 0});
    std::vector<float> in(2 * 32, 0.0f), out(2 * 32);
    in[0] = in[1] = 1.0f;
    {
      zep::fx::FpModeScope mode;
      b.Run(in.data(), out.data(), 32, 2);
    }
    for (int n = 0; n < 32; ++n) {
      EXPECT_NEAR(out[2 * n + 1], n == c.rightDelay ? 1.0f : 0.0f, 1e-4f) << c.stage << " right " << n;
      EXPECT_NEAR(out[2 * n], n == c.rightDelay - 1 ? 1.0f : 0.0f, 1e-4f) << c.stage << " left " << n;
    }
  }
}

// The output gate silences the phaser's dry signal only: with it closed the chains still sound.
TEST(Phaser, TheClosedGateSilencesTheDrySignalOnly) {
  for (int dryWet : {1, 64, 127}) {
    PhaserBlock b;
    ASSERT_EQ(b.Reset(), 0);
    // Sweep pinned at x = 8 (one-frame stages), no feedback.
    Load(b, {1, 0, 64, 127, 64, 0, 28, 64, 46, 64, dryWet, 6, 1, 64, 0, 0, 0});
    b.MuteOutput(true);
    std::vector<float> in(2 * 32, 0.0f), out(2 * 32);
    in[0] = in[1] = 1.0f;
    {
      zep::fx::FpModeScope mode;
      b.Run(in.data(), out.data(), 32, 2);
    }
    EXPECT_NEAR(out[0], 0.0f, 1e-6f) << dryWet;  // no dry
    EXPECT_NEAR(out[1], 0.0f, 1e-6f) << dryWet;
    const float wet = zep::fx::ChorusWet(dryWet) / 512.0f;  // 0 at 1
    EXPECT_NEAR(out[2 * 7], wet, 1e-4f) << dryWet;  // after the left output's stages
    EXPECT_NEAR(out[2 * 8 + 1], wet, 1e-4f) << dryWet;
  }
}
