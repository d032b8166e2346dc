/*
 * Checks the sample converters in both directions against fixed expected values, with each test
 * run twice: the parameter picks the vector or the scalar paths in SetUp before the body calls a
 * converter. Both runs share the same expected numbers, so the two implementations must agree to
 * the last integer step. The remaining tests cover refused sample types and the processor's
 * floating-point control register.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/Conversion.h"

namespace {

using namespace engine;

// Runs a test body once with the vector paths and once with the scalar paths.
class ConversionTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { SetVectorPaths(GetParam()); }
  // The path switch lives outside the fixture object, so a scalar run would leave later tests on
  // the scalar paths if it were not set back here.
  void TearDown() override { SetVectorPaths(true); }
};

// Eight values so the vector loops run and the scalar tail handles the rest.
const std::vector<float> kInputs = {1.0f, -1.0f, 1.5f, -1.5f, 0.3f, -0.3f, 0.0f, 0.5f, -0.25f};

TEST_P(ConversionTest, StereoPcm16ClampsAndTruncates) {
  // Full scale is 32768, so 1.0 has to clamp to 32767 while -1.0 fits exactly. 0.3 scales to about
  // 9830.4 and gives 9830, and -0.3 gives -9830: truncation goes toward zero, not down.
  const std::vector<int16_t> expected = {32767, -32768, 32767, -32768, 9830, -9830, 0, 16384, -8192};
  // The right channel is the left one reversed, so swapped or duplicated channels give wrong
  // values.
  std::vector<float> right(kInputs.rbegin(), kInputs.rend());
  const float* src[2] = {kInputs.data(), right.data()};
  std::vector<int16_t> out(2 * kInputs.size());
  FloatToStereoPcm16(src, out.data(), static_cast<int>(kInputs.size()));
  for (size_t i = 0; i < kInputs.size(); ++i) {
    EXPECT_EQ(out[2 * i], expected[i]) << "left " << kInputs[i];
    EXPECT_EQ(out[2 * i + 1], expected[kInputs.size() - 1 - i]) << "right " << right[i];
  }
}

TEST_P(ConversionTest, DriverOutputTypes) {
  struct Case {
    int type;
    float x;
    int64_t expected;
  };
  // The narrower types in 32-bit containers sit in the low bits, so their full scale follows the
  // bit count: 18 bits at -1.0 give -131072 (-2^17), and 20 bits at 1.5 clamp to 524287 (2^19 -
  // 1).
  const Case cases[] = {
      {kAsioInt16LSB, 1.0f, 32767},          {kAsioInt16LSB, -1.0f, -32768},
      {kAsioInt16LSB, 0.3f, 9830},           {kAsioInt24LSB, 1.0f, 8388607},
      {kAsioInt24LSB, -1.0f, -8388608},      {kAsioInt24LSB, 2.0f, 8388607},
      {kAsioInt32LSB, 1.0f, 2147483647},     {kAsioInt32LSB, -1.0f, -2147483648LL},
      {kAsioInt32LSB, -0.5f, -1073741824},   {kAsioInt32LSB16, 1.0f, 32767},
      {kAsioInt32LSB18, -1.0f, -131072},     {kAsioInt32LSB20, 1.5f, 524287},
      {kAsioInt32LSB24, 0.5f, 4194304},
  };
  for (const Case& c : cases) {
    // Fill a 9-frame buffer with the value so both vector and tail paths see it.
    std::vector<float> src(9, c.x);
    std::vector<uint8_t> dst(9 * 8, 0);
    ASSERT_TRUE(FloatToDriver(c.type, src.data(), dst.data(), 9));
    const int bytes = DriverSampleBytes(c.type);
    for (int f = 0; f < 9; ++f) {
      int64_t v = 0;
      if (bytes == 2) { int16_t s; std::memcpy(&s, &dst[f * 2], 2); v = s; }
      // Three bytes carry no sign into the wider integer, so it is added by hand: 00 00 80 reads
      // as 0x800000, and subtracting 0x1000000 gives -8388608.
      if (bytes == 3) { v = dst[f * 3] | (dst[f * 3 + 1] << 8) | (dst[f * 3 + 2] << 16); if (v & 0x800000) v -= 0x1000000; }
      if (bytes == 4) { int32_t s; std::memcpy(&s, &dst[f * 4], 4); v = s; }
      EXPECT_EQ(v, c.expected) << "type " << c.type << " x " << c.x << " frame " << f;
    }
  }
}

TEST_P(ConversionTest, DriverInputTypes) {
  // Low byte first, these are 0x800000, 0x7FFFFF and 0x400000. The middle one is 8388607 /
  // 8388608, just short of 1, hence the tolerance.
  const uint8_t int24[] = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x40};
  float out[3];
  AsioInt24ToFloat(int24, out, 3);
  EXPECT_FLOAT_EQ(out[0], -1.0f);
  EXPECT_NEAR(out[1], 1.0f, 1e-6);
  EXPECT_FLOAT_EQ(out[2], 0.5f);

  // The divisor depends on the bit count passed in: 1 << 16 is half of 2^17, so as an 18-bit
  // sample it reads 0.5.
  const int32_t containers[] = {-32768, 1 << 16, 1 << 18, 1 << 22};
  const int bits[] = {16, 18, 20, 24};
  const float expected[] = {-1.0f, 0.5f, 0.5f, 0.5f};
  for (int i = 0; i < 4; ++i) {
    float f;
    AsioInt32ContainerToFloat(&containers[i], &f, 1, bits[i]);
    EXPECT_FLOAT_EQ(f, expected[i]) << bits[i];
  }
  const int16_t stereo[] = {-32768, 16384, 0, -16384};
  float l[2], r[2];
  float* ch[2] = {l, r};
  StereoPcm16ToFloat(stereo, ch, 2);
  EXPECT_FLOAT_EQ(l[0], -1.0f);
  EXPECT_FLOAT_EQ(r[0], 0.5f);
  EXPECT_FLOAT_EQ(r[1], -0.5f);
  // -2.0 must come through unchanged: this conversion does not clamp to full scale.
  const double d[] = {0.25, -2.0};
  AsioFloat64ToFloat(d, out, 2);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[1], -2.0f);
}

TEST_P(ConversionTest, BigEndianTypesLeaveBuffersUntouched) {
  // A refused type must return false before writing anything; 0.7 and 0xAB are marks that would
  // show a write in either direction.
  for (int type : {0, 1, 2, 3, 4, 8, 9, 10, 11}) {
    float f[2] = {0.7f, 0.7f};
    uint8_t raw[16];
    std::memset(raw, 0xAB, sizeof raw);
    EXPECT_FALSE(DriverToFloat(type, raw, f, 2));
    EXPECT_FLOAT_EQ(f[0], 0.7f);
    EXPECT_FALSE(FloatToDriver(type, f, raw, 2));
    EXPECT_EQ(raw[0], 0xAB);
  }
}

TEST_P(ConversionTest, ControlRegisterIsRestored) {
  // The register holds sticky exception flags as well as the rounding mode. 0.1 scales to about
  // 3276.8, whose truncation can raise the inexact flag, so equality needs the whole register put
  // back.
  const unsigned before = __builtin_ia32_stmxcsr();
  std::vector<float> src(16, 0.1f);
  std::vector<int16_t> dst(32);
  const float* ch[2] = {src.data(), src.data()};
  FloatToStereoPcm16(ch, dst.data(), 16);
  EXPECT_EQ(__builtin_ia32_stmxcsr(), before);
}

INSTANTIATE_TEST_SUITE_P(Paths, ConversionTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Vector" : "Scalar"; });

}  // namespace
