// The chorus-family block: tables, registers per group and the modulated taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/core/DryWet.h"
#include "effects/dsp/chorus/ChorusFamilyBlock.h"
#include "effects/core/FpMode.h"

using zep::fx::ChorusFamilyBlock;

namespace {

void Load(ChorusFamilyBlock& b, const std::vector<int>& block) {
  b.MuteOutput(true);
  b.SetParam(255, block[0]);
  for (int i = 0; i < 16; ++i) b.SetParam(i, block[i + 1]);
  b.MuteOutput(false);
}

std::vector<float> Process(ChorusFamilyBlock& b, const std::vector<float>& in) {
  std::vector<float> out(in.size());
  zep::fx::FpModeScope mode;
  b.Run(in.data(), out.data(), static_cast<int>(in.size() / 2), 2);
  return out;
}

const std::vector<int> kChorus1 = {2, 6, 54, 72, 106, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 0, 0};

}  // namespace

TEST(ChorusFamily, LevelAndDelayTables) {
  EXPECT_EQ(zep::fx::ChorusWet(0), 0);
  EXPECT_EQ(zep::fx::ChorusWet(1), 0);
  EXPECT_EQ(zep::fx::ChorusWet(63), 358);
  EXPECT_EQ(zep::fx::ChorusWet(64), 362);
  EXPECT_EQ(zep::fx::ChorusWet(127), 512);
  EXPECT_EQ(zep::fx::ChorusDry(127), 0);
  EXPECT_EQ(zep::fx::ChorusDelayTenths(100), 100);
  EXPECT_EQ(zep::fx::ChorusDelayTenths(101), 111);
  EXPECT_EQ(zep::fx::ChorusDelayTenths(127), 500);
}

TEST(ChorusFamily, RegistersPerGroup) {
  ChorusFamilyBlock b;
  ASSERT_EQ(b.Reset(), 0);
  EXPECT_EQ(b.TypeCode(), 2);
  Load(b, kChorus1);
  EXPECT_EQ(b.A(59), 0);  // mono input: lines one cell apart
  EXPECT_EQ(b.A(58), 1);
  EXPECT_FLOAT_EQ(b.C(170), 1.0f);
  EXPECT_FLOAT_EQ(b.C(181), 0.0f);
  EXPECT_FLOAT_EQ(b.C(121), 1.0f);  // right tap half a cycle away
  const int f = (((72 - 64) * 94) >> 4) & 0x3FF;
  EXPECT_FLOAT_EQ(b.C(171), f / 512.0f);

  std::vector<int> chorus4 = {20, 9, 35, 69, 75, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 1, 0};
  Load(b, chorus4);
  EXPECT_EQ(b.A(59), 65536);
  EXPECT_FLOAT_EQ(b.C(170), 0.0f);
  EXPECT_GT(b.C(181), 0.0f);  // CHORUS4 sets the second taps

  std::vector<int> flanger = {8, 6, 12, 104, 3, 0, 28, 64, 56, 62, 69, 40, 64, 10, 64, 0, 0};
  Load(b, flanger);
  EXPECT_FLOAT_EQ(b.C(121), 0.0f);
  for (int phase : {4, 124}) {
    ASSERT_EQ(b.SetParam(13, phase), 0);
    EXPECT_FLOAT_EQ(b.C(121), 1.0f) << phase;
  }
  EXPECT_EQ(b.A(59), 65536);
  EXPECT_EQ(b.A(45), 65536 + b.SamplesFromTenthsMs(3) + 1);
  for (int type : {2, 8, 10}) {
    b.SetParam(255, type);
    for (int x : {0, 1, 64})
      EXPECT_EQ(b.SetParam(4, x), 1) << type;
  }
}

TEST(ChorusFamily, ResetAndRateChangeClearTheLines) {
  ChorusFamilyBlock b;
  ASSERT_EQ(b.Reset(), 0);
  Load(b, kChorus1);
  std::vector<float> in(2 * 3000, 0.0f);
  in[0] = in[1] = 1.0f;
  Process(b, in);
  ASSERT_EQ(b.SetSampleRate(96000), 0);
  auto out = Process(b, std::vector<float>(2 * 6000, 0.0f));
  for (float v : out) ASSERT_EQ(v, 0.0f);
  EXPECT_EQ(b.SetSampleRate(32000), 1);
}

TEST(ChorusFamily, DeepestDelayOffsetTapsAtItsWholeDelay) {
  ChorusFamilyBlock b;
  ASSERT_EQ(b.Reset(), 0);
  std::vector<int> p = {2, 6, 0, 64, 127, 0, 28, 64, 46, 64, 127, 46, 64, 10, 0, 1, 0};  // depth 0, stereo, wet
  Load(b, p);
  std::vector<float> in(2 * 5000, 0.0f);
  in[0] = 1.0f;
  auto out = Process(b, in);
  const int s = b.SamplesFromTenthsMs(500);
  EXPECT_EQ(s + 1, 2205);
  // Stereo input mode: the low shelf carries its 1.4142 gain.
  EXPECT_NEAR(out[2 * (s + 1)], 504.0f / 512 * 1.4142f, 1e-4f);
  EXPECT_NEAR(out[2 * s], 0.0f, 1e-6f);
  EXPECT_NEAR(out[0], 0.0f, 1e-6f);  // dry/wet 127: no dry
}

// A ramp through a fully wet stereo chorus reads back its own delay: n - out(n).
TEST(ChorusFamily, TriangleModulationRateAndDepth) {
  ChorusFamilyBlock b;
  ASSERT_EQ(b.Reset(), 0);
  std::vector<int> p = {2, 64, 64, 64, 0, 0, 28, 64, 46, 64, 127, 46, 64, 10, 0, 1, 0};
  Load(b, p);
  const int frames = 40000;
  std::vector<float> in(2 * frames);
  for (int n = 0; n < frames; ++n) in[2 * n] = in[2 * n + 1] = static_cast<float>(n) / 65536.0f;
  auto out = Process(b, in);
  const float gain = 504.0f / 512 * 1.4142f;
  std::vector<double> delay(frames);
  for (int n = 0; n < frames; ++n) delay[n] = n - out[2 * n] * 65536.0 / gain;
  const int depth = static_cast<int>(b.C(117));
  EXPECT_EQ(depth, 516);
  double lo = 1e9, hi = -1e9;
  for (int n = 2000; n < frames; ++n) {
    lo = std::min(lo, delay[n]);
    hi = std::max(hi, delay[n]);
  }
  EXPECT_NEAR(lo, 1.0, 0.2);
  EXPECT_NEAR(hi, 1.0 + depth, 0.5);
  // LFO value 64: 2^23 / 2048 updates of 4 frames per cycle = 16384 frames (2.69 Hz).
  for (int n = 4000; n < 20000; n += 997) EXPECT_NEAR(delay[n], delay[n + 16384], 0.05) << n;
  // Half a cycle after the deepest point the tap is at its shortest.
  const int deepest = static_cast<int>(std::max_element(delay.begin() + 2000, delay.begin() + 2000 + 16384) - delay.begin());
  EXPECT_NEAR(delay[deepest + 8192], lo, 1.0);
}

TEST(ChorusFamily, SymphonicSmoothingFollowsTheRate) {
  ChorusFamilyBlock b;
  ASSERT_EQ(b.Reset(), 0);
  std::vector<int> p = {10, 0, 40, 16, 0, 0, 28, 64, 46, 64, 59, 46, 64, 10, 0, 0, 0};
  Load(b, p);
  EXPECT_FLOAT_EQ(b.C(113), 1.0f);  // LFO 0: the smoothed LFOs hold
  EXPECT_FLOAT_EQ(b.C(114), 0.0f);
  EXPECT_FLOAT_EQ(b.C(111), 0.5f);
  EXPECT_FLOAT_EQ(b.C(115), -0.125f);
  EXPECT_EQ(b.A(45) - b.A(40), 128);
  ASSERT_EQ(b.SetParam(0, 64), 0);
  EXPECT_NEAR(b.C(191), 8.0f * b.C(119), 1e-9f);  // second LFO at eight times the rate
  EXPECT_LT(b.C(113), 1.0f);
  auto silent = Process(b, std::vector<float>(2 * 4096, 0.0f));
  for (float v : silent) ASSERT_EQ(v, 0.0f);
}

// The input mode is the last value a block load sets, after the delay offset, the EQ and the
// mix it decides: a mode other than the type's default must still reach the lines. A left-only
// impulse reaches the right output through the shared line in mono mode and never in stereo.
TEST(ChorusFamily, AnInputModeSetAfterTheOtherValuesDecidesTheLines) {
  struct Case {
    int type, mode;
    bool rightHearsLeft;
  };
  for (const Case& c : {Case{2, 1, false}, Case{20, 0, true}, Case{5, 1, false}, Case{21, 0, true}}) {
    ChorusFamilyBlock b;
    ASSERT_EQ(b.Reset(), 0);
    // Depth 0, no feedback, delay offset 10 (44 samples), fully wet.
    Load(b, {c.type, 6, 0, 64, 10, 0, 28, 64, 46, 64, 127, 46, 64, 10, 0, c.mode, 0});
    std::vector<float> in(2 * 400, 0.0f);
    in[0] = 1.0f;
    const auto out = Process(b, in);
    double left = 0, right = 0;
    for (size_t n = 0; n < out.size(); n += 2) {
      left += std::fabs(out[n]);
      right += std::fabs(out[n + 1]);
    }
    EXPECT_GT(left, 0.1) << c.type;
    if (c.rightHearsLeft)
      EXPECT_GT(right, 0.1) << c.type;
    else
      EXPECT_EQ(right, 0.0) << c.type;
  }
}

// Only the celeste types read the second taps, 64 samples behind the first: CHORUS4 sets their
// mix gains as the celeste types do but still runs with one tap per side.
TEST(ChorusFamily, OnlyTheCelesteTypesSoundTheSecondTaps) {
  struct Case {
    int type;
    bool secondTap;
  };
  for (const Case& c : {Case{2, false}, Case{4, false}, Case{20, false}, Case{5, true}, Case{7, true}, Case{21, true}}) {
    ChorusFamilyBlock b;
    ASSERT_EQ(b.Reset(), 0);
    // Depth 0, no feedback, delay offset 10 (44 samples), stereo, fully wet.
    Load(b, {c.type, 6, 0, 64, 10, 0, 28, 64, 46, 64, 127, 46, 64, 10, 0, 1, 0});
    std::vector<float> in(2 * 300, 0.0f);
    in[0] = in[1] = 1.0f;
    const auto out = Process(b, in);
    const int s = b.SamplesFromTenthsMs(10);
    for (int ch : {0, 1}) {
      EXPECT_GT(std::fabs(out[2 * (s + 1) + ch]), 0.5f) << c.type;
      if (c.secondTap)
        EXPECT_GT(std::fabs(out[2 * (s + 65) + ch]), 0.5f) << c.type << " " << ch;
      else
        EXPECT_NEAR(out[2 * (s + 65) + ch], 0.0f, 1e-6f) << c.type << " " << ch;  // only the EQ's tail
    }
  }
}
