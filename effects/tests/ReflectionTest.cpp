// The reflection engine: tap patterns, allpass sets, clamped taps and the delay network.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/core/FpMode.h"
#include "effects/dsp/reflection/ReflectionBlock.h"

using zep::fx::ReflectionBlock;

namespace {

void Load(ReflectionBlock& b, const std::vector<int>& block) {
  b.MuteOutput(true);
  b.SetParam(255, 0x0200 | block[0]);
  for (int i = 0; i < 16; ++i) b.SetParam(i, block[i + 1]);
  b.MuteOutput(false);
}

const std::vector<int> kEarly1 = {1, 0, 19, 8, 16, 64, 0, 42, 0, 0, 39, 6, 0, 6, 0, 0, 0};

}  // namespace

TEST(Reflection, TapGainsAndMixRegisters) {
  ReflectionBlock b;
  ASSERT_EQ(b.Reset(), 0);
  EXPECT_EQ(b.TypeCode(), 1);
  EXPECT_EQ(ReflectionBlock::Shape(95), 219);
  EXPECT_EQ(ReflectionBlock::Shape(300), 255);
  EXPECT_EQ(ReflectionBlock::Shape(170), 254);
  std::vector<int> p = kEarly1;
  p[11] = 5;  // liveness offset 0
  Load(b, p);
  EXPECT_EQ(b.RawCoef(184), 805);  // pattern gain -95 on left tap 3
  EXPECT_EQ(b.RawCoef(186), 255);
  ASSERT_EQ(b.SetParam(4, 1), 0);
  EXPECT_FLOAT_EQ(b.C(134), -493.0f / 512);
  ASSERT_EQ(b.SetParam(4, 64), 0);
  EXPECT_FLOAT_EQ(b.C(134), 0.0f);
  struct Mix {
    int w;
    float dry, wet;
  };
  for (Mix m : {Mix{1, 1.0f, 0.0f}, Mix{127, 0.0f, 1.0f}, Mix{64, 1.0f, 1.0f}}) {
    ASSERT_EQ(b.SetParam(9, m.w), 0);
    EXPECT_FLOAT_EQ(b.C(173), m.dry);
    EXPECT_FLOAT_EQ(b.C(178), m.wet);
  }
  EXPECT_EQ(b.SetParam(0, 6), 1);
  b.SetParam(255, 0x0203);
  EXPECT_EQ(b.SetParam(0, 2), 1);  // gate types have two patterns
  EXPECT_EQ(b.SetParam(7, 0), 1);
}

// The reversed pattern (type 3) rises to its loudest tap, the last one: gain 255 at 76.97 ms
// (3394 frames at 44.1 kHz) after the initial delay, with a room size that scales nothing.
TEST(Reflection, TheReversedPatternsLastTapIsItsLoudest) {
  ReflectionBlock b;
  ASSERT_EQ(b.Reset(), 0);
  std::vector<int> p = kEarly1;
  p[1] = 3;   // Rvs
  p[2] = 6;   // room size 10: the pattern's own delays
  p[11] = 5;  // liveness offset 0
  Load(b, p);
  // The taps alternate left and right: the last one is the right channel's seventh.
  const int leftGains[7] = {186, 185, 184, 183, 182, 181, 180}, rightGains[7] = {159, 158, 157, 156, 155, 154, 153};
  auto loudness = [&](int reg) {
    const int raw = b.RawCoef(reg);
    return raw >= 512 ? 1024 - raw : raw;  // ten-bit two's complement
  };
  EXPECT_EQ(b.RawCoef(153), 255);
  for (int j = 0; j < 7; ++j) {
    EXPECT_LT(loudness(leftGains[j]), 255) << "left tap " << j;
    if (j < 6) EXPECT_LT(loudness(rightGains[j]), 255) << "right tap " << j;
  }
  const int initial = b.SamplesFromTenthsMs(253);  // P4 16: 25.3 ms
  EXPECT_EQ(b.A(37) - b.A(45) - initial, static_cast<int>(76.97 * 44100 / 1000));
}

TEST(Reflection, AllpassSetFollowsDensityAndDiffusion) {
  ReflectionBlock b;
  ASSERT_EQ(b.Reset(), 0);
  std::vector<int> p = kEarly1;
  p[12] = 0;  // density 0: every allpass passes
  p[3] = 0;   // diffusion 0
  Load(b, p);
  for (int a : {127, 133, 140, 152}) EXPECT_FLOAT_EQ(b.C(a), 1.0f) << a;
  EXPECT_EQ(b.A(60) - b.A(61), 1);  // one-frame cross lines
  EXPECT_EQ(b.A(41) - b.A(46), b.A(43) - b.A(52));  // both output allpasses share a delay
  ASSERT_EQ(b.SetParam(11, 3), 0);
  EXPECT_FLOAT_EQ(b.C(127), ((-290) >> 2) / 128.0f);  // row 6, stage 1: gain 290, about -290/512
  EXPECT_FLOAT_EQ(b.C(123), 290.0f / 512);
}

TEST(Reflection, LongestTapsClampAt96k) {
  ReflectionBlock b;
  ASSERT_EQ(b.Reset(), 0);
  ASSERT_EQ(b.SetSampleRate(96000), 0);
  Load(b, {3, 1, 127, 6, 127, 64, 0, 44, 0, 0, 43, 5, 3, 9, 0, 0, 0});
  EXPECT_EQ(b.A(37), 131071);
  EXPECT_EQ(b.RawCoef(153), 0);
  ASSERT_EQ(b.SetParam(1, 44), 0);
  ASSERT_EQ(b.SetParam(3, 63), 0);
  EXPECT_LT(b.A(37), 131071);
}

TEST(Reflection, BypassedAllpassesSoundTheFirstTapOneFrameLate) {
  ReflectionBlock b;
  ASSERT_EQ(b.Reset(), 0);
  std::vector<int> p = {1, 0, 0, 8, 0, 64, 0, 60, 0, 0, 127, 5, 0, 10, 0, 0, 0};
  Load(b, p);
  std::vector<float> in(2 * 64, 0.0f), out(2 * 64);
  in[0] = in[1] = 1.0f;
  {
    zep::fx::FpModeScope mode;
    b.Run(in.data(), out.data(), 64, 2);
  }
  const int initial = b.SamplesFromTenthsMs(1);  // initial delay 0.1 ms
  for (int n = 0; n <= initial; ++n) ASSERT_EQ(out[2 * n], 0.0f) << n;
  EXPECT_GT(std::fabs(out[2 * (initial + 1)]), 0.1f);
  std::vector<float> silence(2 * 4096, 0.0f), quiet(2 * 4096);
  ReflectionBlock fresh;
  ASSERT_EQ(fresh.Reset(), 0);
  zep::fx::FpModeScope mode;
  fresh.Run(silence.data(), quiet.data(), 4096, 2);
  for (float v : quiet) ASSERT_EQ(v, 0.0f);
}
