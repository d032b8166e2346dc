// The compressor block: register words from parameters, the static gain curve, the
// envelope and the meters.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/dsp/comp/CompressorBlock.h"
#include "effects/core/FpMode.h"

using zep::fx::CompressorBlock;

namespace {

// Steady output peak of a sine at `amplitude` (after the envelope settles).
float OutputPeak(CompressorBlock& b, float amplitude) {
  const int frames = 44100;
  std::vector<float> in(2 * frames), out(2 * frames);
  for (int n = 0; n < frames; ++n) in[2 * n] = in[2 * n + 1] = amplitude * std::sin(n * 2 * 3.14159265f * 1000 / 44100);
  zep::fx::FpModeScope mode;
  b.Run(in.data(), out.data(), frames, 2);
  float peak = 0;
  for (int n = frames / 2; n < frames; ++n) peak = std::max(peak, std::fabs(out[2 * n]));
  return peak;
}

}  // namespace

TEST(Compressor, WordsFromParameters) {
  CompressorBlock b;
  ASSERT_EQ(b.Reset(), 0);
  EXPECT_EQ(b.Param(0), 16);
  EXPECT_EQ(b.Word(15), 7240);
  EXPECT_NEAR(b.Reg(15) * 0.06309573f, 0.22305f, 1e-4f);
  struct Case {
    int threshold, word;
  };
  for (Case c : {Case{79, 32767}, Case{80, 29193}, Case{85, 16384}, Case{91, 8192}, Case{121, 256}}) {
    ASSERT_EQ(b.SetParam(2, c.threshold), 0);
    EXPECT_EQ(b.Word(21), c.word) << c.threshold;
  }
  EXPECT_EQ(b.SetParam(2, 78), 1);
  EXPECT_EQ(b.SetParam(5, 0), 1);
  ASSERT_EQ(b.SetParam(0, 0), 0);
  EXPECT_EQ(b.Word(41), 32033);
  EXPECT_EQ(b.Word(39), (32768 - 32033) >> 1);
  ASSERT_EQ(b.SetSampleRate(96000), 0);
  ASSERT_EQ(b.SetParam(1, 15), 0);
  EXPECT_EQ(b.Word(17), 32767);
  EXPECT_EQ(b.Word(18), 1);
  ASSERT_EQ(b.SetParam(4, 127), 0);
  EXPECT_FLOAT_EQ(b.Reg(44) * b.Reg(42), 8.0f);
  EXPECT_EQ(b.Word(3), -b.Word(4));  // high-pass numerator words balance
  EXPECT_EQ(b.SetSampleRate(32000), 1);
}

TEST(Compressor, RatioOneOnlyAppliesTheLevel) {
  CompressorBlock b;
  ASSERT_EQ(b.Reset(), 0);
  b.SetParam(3, 0);
  b.SetParam(4, 127);
  const float g = 32767.0f / 32768;
  // The attack smoother's steady gain: its two input words were halved with truncation.
  const float smoother = static_cast<float>(b.Word(39) + b.Word(40)) / static_cast<float>(32768 - b.Word(41));
  EXPECT_NEAR(smoother, 28.0f / 29, 1e-6f);
  for (float a : {0.01f, 0.1f, 0.5f}) EXPECT_NEAR(OutputPeak(b, a), a * 8.0f * g * smoother, a * 0.002f) << a;
  float meters[5];
  ASSERT_EQ(b.Meters(meters, 5), 5);
  EXPECT_FLOAT_EQ(meters[4], g);
  b.SetParam(4, 0);
  EXPECT_EQ(OutputPeak(b, 0.5f), 0.0f);
}

// Above the threshold a 6 dB louder input comes out less than 6 dB louder; below it, 6 dB.
TEST(Compressor, GainReductionGrowsAboveTheThreshold) {
  CompressorBlock b;
  ASSERT_EQ(b.Reset(), 0);
  b.SetParam(2, 103);  // -24 dB
  b.SetParam(3, 7);    // 20:1
  b.SetParam(4, 64);
  struct Step {
    float from, to;
    float minDb, maxDb;
  };
  const Step steps[] = {{0.002f, 0.004f, 5.5f, 6.5f}, {0.25f, 0.5f, 0.0f, 2.5f}, {0.5f, 1.0f, 0.0f, 2.5f}};
  for (const Step& s : steps) {
    const float quiet = OutputPeak(b, s.from);
    const float loud = OutputPeak(b, s.to);
    const float db = 20 * std::log10(loud / quiet);
    EXPECT_GT(db, s.minDb) << s.from;
    EXPECT_LT(db, s.maxDb) << s.from;
  }
  float meters[5];
  b.Meters(meters, 5);
  EXPECT_LT(meters[4], 0.5f);  // loud input: strong reduction
  EXPECT_NEAR(meters[0], 1.0f, 0.01f);
}

TEST(Compressor, SilenceAndShortMeterReads) {
  CompressorBlock b;
  ASSERT_EQ(b.Reset(), 0);
  EXPECT_EQ(OutputPeak(b, 0.0f), 0.0f);
  float meters[5] = {9, 9, 9, 9, 9};
  EXPECT_EQ(b.Meters(meters, 3), 3);
  EXPECT_EQ(meters[3], 9.0f);
}
