// The echo and delay block: parameter handlers, register values and impulse responses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/core/FpMode.h"
#include "effects/core/DryWet.h"
#include "effects/dsp/echo/EchoDelayBlock.h"

using zep::fx::EchoDelayBlock;

namespace {

// Loads a type and its parameters the way the effect object does.
void Load(EchoDelayBlock& b, const std::vector<int>& block) {
  b.MuteOutput(true);
  b.SetParam(255, block[0]);
  // Parameter i sits at entry i + 1, so a block needs 17 entries. Results are not checked, so a
  // refused value would keep the earlier one unnoticed.
  for (int i = 0; i < 16; ++i) b.SetParam(i, block[i + 1]);
  b.MuteOutput(false);
}

// Runs an impulse (left, right) through the block and returns the interleaved output.
std::vector<float> Impulse(EchoDelayBlock& b, int frames, float left, float right) {
  // Only frame 0 is non-zero, so out[2 * n] is the left response after n frames and out[2 * n + 1]
  // the right. Delay lines keep their content between calls.
  std::vector<float> in(2 * frames, 0.0f), out(2 * frames, 0.0f);
  in[0] = left;
  in[1] = right;
  zep::fx::FpModeScope mode;
  b.Run(in.data(), out.data(), frames, 2);
  return out;
}

// Delays are in tenths of a millisecond: 1700 is 170 ms, or 7496 samples at 44100 Hz.
const std::vector<int> kEcho = {16, 1700, 85, 1780, 85, 10, 1700, 1780, 0, 0, 40, 0, 60, 28, 64, 46, 64};

}  // namespace

TEST(EchoDelay, WetCurveAndLevelFactor) {
  EXPECT_EQ(zep::fx::WetCurve(0), 0);
  EXPECT_EQ(zep::fx::WetCurve(40), 196);
  EXPECT_EQ(zep::fx::WetCurve(64), 512);
  // The curve is already full at 64 and stays there.
  EXPECT_EQ(zep::fx::WetCurve(88), 512);
  EXPECT_FLOAT_EQ(zep::fx::LevelFactor(0), 0.0f);
  // The smallest step is 1/512, not 1/127, so the factor isn't simply the value over 127.
  EXPECT_FLOAT_EQ(zep::fx::LevelFactor(1), 1.0f / 512);
  EXPECT_FLOAT_EQ(zep::fx::LevelFactor(127), 1.0f);
}

TEST(EchoDelay, ResetRunsDelayLcrDefaults) {
  EchoDelayBlock b;
  ASSERT_EQ(b.Reset(), 0);
  EXPECT_EQ(b.TypeCode(), 14);
  EXPECT_EQ(b.Param(0), 3333);
  EXPECT_EQ(b.A(51), 1 + b.SamplesFromTenthsMs(3333));
}

TEST(EchoDelay, EchoRegistersFromParameters) {
  EchoDelayBlock b;
  ASSERT_EQ(b.Reset(), 0);
  Load(b, kEcho);
  // The tap sits one cell beyond the delay because writing starts at cell 1. The right line's
  // addresses are offset by 65536.
  EXPECT_EQ(b.A(40), 1 + 7496);
  EXPECT_EQ(b.A(45), 65536 + b.SamplesFromTenthsMs(1780));
  // Feedback 85 lies 21 steps above the centre 64, which gives raw 164.
  EXPECT_FLOAT_EQ(b.C(171), 164.0f / 512);
  EXPECT_FLOAT_EQ(b.C(178), 1.0f);
  EXPECT_FLOAT_EQ(b.C(180), 196.0f / 512);
  EXPECT_FLOAT_EQ(b.C(181), 0.0f);  // Delay 2 Level 0
  EXPECT_FLOAT_EQ(b.C(159), 1.0f);  // High Damp 10: no filtering
  EXPECT_FLOAT_EQ(b.C(158), 0.0f);
}

TEST(EchoDelay, RefusedValuesKeepThePreviousOne) {
  EchoDelayBlock b;
  ASSERT_EQ(b.Reset(), 0);
  Load(b, kEcho);
  struct Case {
    int index, value;
  };
  // Parameter 0 is probed on both sides of its range, 0 and 3601; the accepted 3600 below shows
  // that the upper limit itself is allowed.
  const Case refused[] = {{0, 3601}, {0, 0}, {1, 128}, {8, 1}, {12, 7}, {12, 41}, {13, 77}, {4, 11}};
  for (const Case& c : refused) {
    const int before = b.Param(c.index);
    EXPECT_EQ(b.SetParam(c.index, c.value), 1) << c.index << "=" << c.value;
    EXPECT_EQ(b.Param(c.index), before);
  }
  EXPECT_EQ(b.SetParam(0, 3600), 0);
}

TEST(EchoDelay, EchoSeriesDecaysByTheFeedback) {
  EchoDelayBlock b;
  ASSERT_EQ(b.Reset(), 0);
  Load(b, kEcho);
  const int dl = 7496, dr = b.SamplesFromTenthsMs(1780);
  // Unequal impulses expose swapped channels, and the length leaves room for the third echo at 3 *
  // dl.
  auto out = Impulse(b, 3 * dl + 10, 0.5f, 0.25f);
  const float wet = 196.0f / 512, fb = 164.0f / 512;
  EXPECT_NEAR(out[0], 0.5f, 1e-4f);
  EXPECT_NEAR(out[1], 0.25f, 1e-4f);
  EXPECT_NEAR(out[2 * dl], 0.5f * wet, 1e-4f);
  // Feedback acts from the second echo on: 0.5 * 0.383 = 0.191 at dl, then times 0.320 = 0.061 at
  // 2 * dl.
  EXPECT_NEAR(out[2 * 2 * dl], 0.5f * wet * fb, 1e-4f);
  EXPECT_NEAR(out[2 * 3 * dl], 0.5f * wet * fb * fb, 1e-4f);
  EXPECT_NEAR(out[2 * dr + 1], 0.25f * wet, 1e-4f);
  // The frame just before the echo must be quiet, which pins the delay to the exact sample.
  EXPECT_NEAR(out[2 * (dl - 1)], 0.0f, 1e-4f);
}

TEST(EchoDelay, CentredFeedbackGivesExactlyTwoEchoes) {
  EchoDelayBlock b;
  ASSERT_EQ(b.Reset(), 0);
  std::vector<int> p = kEcho;
  p[2] = p[4] = 64;  // feedback raw 0
  p[8] = 127;        // Delay 2 Level
  p[6] = 1000;       // Lch Delay 2
  Load(b, p);
  const int d1 = 7496, d2 = b.SamplesFromTenthsMs(1000);
  auto out = Impulse(b, 4 * d1, 1.0f, 0.0f);
  int echoes = 0;
  // Starts at 1 to leave out the dry impulse. With no feedback each of the two taps sounds once,
  // at 100 ms and 170 ms.
  for (int n = 1; n < 4 * d1; ++n)
    if (std::fabs(out[2 * n]) > 1e-3f) ++echoes;
  EXPECT_EQ(echoes, 2);
  EXPECT_GT(std::fabs(out[2 * d1]), 0.3f);
  EXPECT_GT(std::fabs(out[2 * d2]), 0.3f);
}

TEST(EchoDelay, DelayLrFullyWetGivesHalfLevelTaps) {
  EchoDelayBlock b;
  ASSERT_EQ(b.Reset(), 0);
  std::vector<int> p = {15, 100, 200, 3752, 3750, 64, 10, 0, 0, 0, 127, 0, 60, 28, 64, 46, 64};
  Load(b, p);
  EXPECT_FLOAT_EQ(b.C(178), 0.0f);
  EXPECT_FLOAT_EQ(b.C(181), 0.5f);
  auto out = Impulse(b, 2000, 1.0f, 0.0f);
  EXPECT_NEAR(out[0], 0.0f, 1e-5f);  // no dry
  EXPECT_NEAR(out[2 * b.SamplesFromTenthsMs(100)], 0.5f, 1e-4f);
  // The impulse is on the left only, yet the right tap answers at 0.5, so the taps read a mix of
  // both inputs.
  EXPECT_NEAR(out[2 * b.SamplesFromTenthsMs(200) + 1], 0.5f, 1e-4f);
}

TEST(EchoDelay, DelayLcrCentreLevelZeroSilencesTheCentreTap) {
  EchoDelayBlock b;
  ASSERT_EQ(b.Reset(), 0);
  std::vector<int> p = {14, 100, 200, 300, 5000, 64, 0, 10, 0, 0, 127, 0, 60, 28, 64, 46, 64};
  Load(b, p);
  EXPECT_FLOAT_EQ(b.C(182), 0.0f);
  EXPECT_FLOAT_EQ(b.C(187), 0.0f);
  auto out = Impulse(b, 2000, 1.0f, 0.0f);
  const int c = b.SamplesFromTenthsMs(300);
  EXPECT_NEAR(out[2 * c], 0.0f, 1e-6f);
  EXPECT_NEAR(out[2 * c + 1], 0.0f, 1e-6f);
  // The left tap still sounds, so the silence at the centre tap isn't due to a dead wet path.
  EXPECT_NEAR(out[2 * b.SamplesFromTenthsMs(100)], 0.5f, 1e-4f);
}

TEST(EchoDelay, CrossDelayPingPongsFromLeft) {
  EchoDelayBlock b;
  ASSERT_EQ(b.Reset(), 0);
  std::vector<int> p = {17, 100, 150, 111, 0, 10, 0, 0, 0, 0, 127, 0, 60, 28, 64, 46, 64};
  Load(b, p);
  const int lr = b.SamplesFromTenthsMs(100), rl = b.SamplesFromTenthsMs(150);
  // Long enough for one full trip from left to right and back, plus a margin.
  auto out = Impulse(b, lr + rl + 10, 1.0f, 0.0f);
  const float wet = 0.5f, fb = b.C(171);
  EXPECT_NEAR(out[2 * lr + 1], wet, 1e-4f);       // right, after L->R
  EXPECT_NEAR(out[2 * lr], 0.0f, 1e-6f);
  EXPECT_NEAR(out[2 * (lr + rl)], wet * fb, 1e-4f);  // left, after a further R->L
  // Guards the check above, which a feedback of zero would pass with silence.
  EXPECT_GT(fb, 0.3f);
}

TEST(EchoDelay, SilenceStaysSilentAndTailsReachZero) {
  EchoDelayBlock b;
  ASSERT_EQ(b.Reset(), 0);
  std::vector<int> p = kEcho;
  // The shortest loop with the strongest feedback makes about 15000 trips in 60000 frames.
  p[1] = p[3] = 1;    // 4-frame loops
  p[2] = p[4] = 127;  // strongest feedback
  Load(b, p);
  auto quiet = Impulse(b, 4096, 0.0f, 0.0f);
  for (float v : quiet) ASSERT_EQ(v, 0.0f);
  auto tail = Impulse(b, 60000, 1.0f, 1.0f);
  // Exact zero needs the floating-point mode set in Impulse: with denormals kept, rounding can
  // hold the smallest value in place, since 0.96 times it rounds back to itself.
  for (int n = 59000; n < 60000; ++n) ASSERT_EQ(tail[2 * n], 0.0f) << n;  // flushed, never denormal
}
