// The engine base: register decoding, delay conversion, filter design, rates and gates.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/core/EffectDspCore.h"
#include "effects/dsp/echo/EchoDelayBlock.h"

using zep::fx::EchoDelayBlock;
using zep::fx::EffectDspCore;

TEST(DspCore, DecodesTheThreeCoefficientFormats) {
  struct Case {
    int format, raw;
    float value;
  };
  // Formats 0 and 1 read ten bits as signed, except that 512 itself stays positive: 512 gives 1.0
  // but 513 gives -511/512. Bit 10 is dropped, so 0x400 | 5 equals 5. Format 2 scales the low
  // seven bits by a power of two chosen by the upper three: 2^-22 for 0, 2^-19 for 3 and 2^-7 for
  // 7.
  const Case cases[] = {
      {0, 512, 1.0f},          {0, 513, -511.0f / 512},   {0, 0x3FF, -1.0f / 512},      {0, 256, 0.5f},
      {0, 0x400 | 5, 5.0f / 512}, {1, 128, 1.0f},         {1, 512, 4.0f},               {1, 960, -0.5f},
      {2, 0x3FF, 0.9921875f},  {2, 0x07F, std::ldexp(127.0f, -22)}, {2, (3 << 7) | 64, std::ldexp(64.0f, 3 - 22)},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(EffectDspCore::DecodeCoefficient(c.format, c.raw), c.value) << c.format << " " << c.raw;
}

TEST(DspCore, ConvertsTenthsOfMillisecondsPerRate) {
  struct Case {
    int rateIndex;
    unsigned tenths;
    int samples;
  };
  // At 44100 Hz (index 0) the results land one below the exact product: 360 ms is 15876 samples
  // but gives 15875. At index 5, 96000 Hz, they are exact. Echo positions in other tests depend on
  // this rounding.
  const Case cases[] = {{0, 3600, 15875}, {4, 3600, 17280}, {5, 3600, 34560}, {2, 1, 1},
                        {1, 3600, 7937},  {0, 1700, 7496},  {0, 500, 2204},   {5, 500, 4800}};
  for (const Case& c : cases) EXPECT_EQ(EffectDspCore::SamplesFromTenthsMs(c.rateIndex, c.tenths), c.samples);
}

TEST(DspCore, FeedbackRawCentresOn64) {
  EXPECT_EQ(EffectDspCore::FeedbackRaw(64), 0);
  // The ends are not symmetric: 63 steps down give -493, 63 steps up give 492.
  EXPECT_EQ(EffectDspCore::FeedbackRaw(1), (-493) & 0x3FF);
  EXPECT_EQ(EffectDspCore::FeedbackRaw(127), 492);
  EXPECT_NEAR(EffectDspCore::DecodeCoefficient(0, EffectDspCore::FeedbackRaw(1)), -0.963f, 0.001f);
}

// GoogleTest builds a new fixture for each test, so a rate or gate changed in one test doesn't
// reach the next.
class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(block.Reset(), 0); }
  EchoDelayBlock block;
};

TEST_F(CoreFixture, FlatShelfAtUnityGain) {
  block.DesignFilter(1, 2, 28, 64, 0, {127, 126, 128});
  const float w = block.Prewarp(28);
  EXPECT_NEAR(w, std::tan(3.14159265f * 500 / 44100), 1e-6f);
  EXPECT_FLOAT_EQ(block.C(127), 1.0f);
  EXPECT_FLOAT_EQ(block.C(126), (w - 1) / (w + 1));
  // The feedback term is the negated feedforward term, so at unity gain the pole cancels the zero
  // and the filter passes everything unchanged.
  EXPECT_FLOAT_EQ(block.C(128), (1 - w) / (1 + w));
}

TEST_F(CoreFixture, ShelfBoostAndCutAreInverse) {
  // A boost by g and a cut by the mirrored index multiply to unity gain at DC and Nyquist.
  block.DesignFilter(1, 3, 46, 70, 0, {168, 167, 169});
  const float b0 = block.C(168), b1 = block.C(167), a1 = block.C(169);
  // The recursive term is added, not subtracted, so the gain is (b0 + b1) / (1 - a1) at DC and (b0
  // - b1) / (1 + a1) at Nyquist. A high shelf must leave the first at 1.
  const float nyquistGain = (b0 - b1) / (1 + a1);
  EXPECT_NEAR(nyquistGain, EffectDspCore::GainOf(70), 1e-3f);
  EXPECT_NEAR((b0 + b1) / (1 - a1), 1.0f, 1e-4f);
}

TEST_F(CoreFixture, DampingIsPlainGainAwayFrom44100) {
  ASSERT_EQ(block.SetSampleRate(48000), 0);
  for (int a : {1, 5, 9, 10}) {
    block.DesignDamping(0, a, 64, 159, 158);
    EXPECT_FLOAT_EQ(block.C(159), 1.0f);
    EXPECT_FLOAT_EQ(block.C(158), 0.0f);
  }
  ASSERT_EQ(block.SetSampleRate(44100), 0);
  // Designed again after the rate change, since the registers still hold the 48000 Hz result
  // checked above.
  block.DesignDamping(0, 1, 64, 159, 158);
  EXPECT_FLOAT_EQ(block.C(159), 0.5f);
  EXPECT_FLOAT_EQ(block.C(158), 0.5f);
}

TEST_F(CoreFixture, RefusesUnsupportedRates) {
  ASSERT_EQ(block.SetSampleRate(96000), 0);
  EXPECT_EQ(block.RateIndex(), 5);
  EXPECT_FLOAT_EQ(block.Q(), 0.459375f);
  EXPECT_EQ(block.SetSampleRate(32000), 1);
  // A refused rate leaves the index of the last accepted one.
  EXPECT_EQ(block.RateIndex(), 5);
}

TEST_F(CoreFixture, GateMutesAndOpensTheOutput) {
  EXPECT_FLOAT_EQ(block.C(188), 1.0f);
  block.Gate(2, true);
  EXPECT_FLOAT_EQ(block.C(188), 0.0f);
  block.Gate(2, false);
  EXPECT_FLOAT_EQ(block.C(188), 1.0f);
}

TEST_F(CoreFixture, ProgramZeroIgnoresMissingRegisters) {
  block.WriteCoefficient(16, 512);  // format 255 in program 0
  EXPECT_FLOAT_EQ(block.C(16), 0.0f);
  block.WriteAddress(62, 999);  // not an address of program 0
  EXPECT_EQ(block.A(62), 0);
  // An accepted write shows that the zero above comes from the register choice, not from all
  // writes being dropped.
  block.WriteAddress(58, 7);
  EXPECT_EQ(block.A(58), 7);
}

TEST_F(CoreFixture, DepthPostProcessingScalesByRate) {
  block.WriteCoefficient(117, 256);  // 0.5 nominal, times P samples
  // 0.5 times 2048 samples. At 22050 Hz the scale halves to 1024, so the same raw value, written
  // again, gives 512.
  EXPECT_FLOAT_EQ(block.C(117), 1024.0f);
  ASSERT_EQ(block.SetSampleRate(22050), 0);
  block.WriteCoefficient(117, 256);
  EXPECT_FLOAT_EQ(block.C(117), 512.0f);
}
