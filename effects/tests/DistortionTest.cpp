// The distortion engine: drive, level and edge registers (with their wrapped raw values),
// amp voicings and the clipping curve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/core/FpMode.h"
#include "effects/dsp/distortion/DistortionBlock.h"

using zep::fx::DistortionBlock;

namespace {

// Entry 0 of the block is the type, sent with 2 in the high byte, and parameter n sits at entry n
// + 1, so 17 entries are needed. Results are ignored: kDistortion carries zeros for parameters 5
// and 12 to 15, which the block refuses.
void Load(DistortionBlock& b, const std::vector<int>& block) {
  b.MuteOutput(true);
  b.SetParam(255, 0x0200 | block[0]);
  for (int i = 0; i < 16; ++i) b.SetParam(i, block[i + 1]);
  b.MuteOutput(false);
}

const std::vector<int> kDistortion = {5, 18, 21, 67, 53, 70, 0, 43, 69, 15, 127, 38, 12, 0, 0, 0, 0};

float Peak(DistortionBlock& b, float amplitude, int channels = 2) {
  const int frames = 8192;
  std::vector<float> in(channels * frames), out(2 * frames);
  for (int n = 0; n < frames; ++n)
    for (int c = 0; c < channels; ++c) in[channels * n + c] = amplitude * std::sin(2 * 3.14159265f * 500 * n / 44100);
  zep::fx::FpModeScope mode;
  b.Run(in.data(), out.data(), frames, channels);
  float peak = 0;
  // The first 4096 frames are skipped so that start-up transients don't count. Only the left
  // output is measured.
  for (int n = frames / 2; n < frames; ++n) peak = std::max(peak, std::fabs(out[2 * n]));
  return peak;
}

}  // namespace

TEST(Distortion, DriveAndLevelRegisters) {
  DistortionBlock b;
  ASSERT_EQ(b.Reset(), 0);
  EXPECT_EQ(b.TypeCode(), 5);
  EXPECT_EQ(b.Program(), 2);
  Load(b, kDistortion);
  struct Case {
    int drive, level, sensitivity;
    int r118, r122, r161;
  };
  // Register 122 follows the drive here: 137 at drive 127 for sensitivity 12 and 24 alike, while
  // 118 moves from 137 to 545. The drives 43 and 44 straddle a step where 161 rises from 121 to
  // 128.
  const Case cases[] = {
      {0, 127, 12, 13, 13, 512},    {127, 127, 12, 137, 137, 128}, {43, 127, 12, 55, 55, 121},
      {44, 127, 12, 56, 56, 128},   {0, 127, 0, 3, 13, 2038},      {127, 127, 24, 545, 137, 32},
      {60, 0, 12, 71, 71, 0},       {127, 1, 12, 137, 137, 1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(b.SetParam(0, c.drive), 0);
    ASSERT_EQ(b.SetParam(4, c.level), 0);
    ASSERT_EQ(b.SetParam(11, c.sensitivity), 0);
    EXPECT_EQ(b.RawCoef(118), c.r118) << c.drive << " " << c.level << " " << c.sensitivity;
    EXPECT_EQ(b.RawCoef(122), c.r122);
    EXPECT_EQ(b.RawCoef(161), c.r161);
  }
  // The wrapped raws read as signed 10-bit values.
  ASSERT_EQ(b.SetParam(4, 127), 0);
  ASSERT_EQ(b.SetParam(0, 127), 0);
  ASSERT_EQ(b.SetParam(11, 24), 0);
  // Raw 545 reads as 545 - 1024 = -479, and this register divides by 128.
  EXPECT_FLOAT_EQ(b.Nominal(118), -479.0f / 128);
  ASSERT_EQ(b.SetParam(0, 0), 0);
  ASSERT_EQ(b.SetParam(11, 0), 0);
  // Raw 2038 keeps its low ten bits, 1014, which read as 1014 - 1024 = -10.
  EXPECT_FLOAT_EQ(b.C(161), -10.0f / 512);
}

TEST(Distortion, EdgeAndRefusedParameters) {
  DistortionBlock b;
  ASSERT_EQ(b.Reset(), 0);
  ASSERT_EQ(b.SetParam(10, 127), 0);
  EXPECT_FLOAT_EQ(b.C(135), 1.0f);
  EXPECT_FLOAT_EQ(b.C(131), 4.0f);
  ASSERT_EQ(b.SetParam(10, 0), 0);
  EXPECT_FLOAT_EQ(b.C(144), 1.9921875f);
  EXPECT_FLOAT_EQ(b.C(150), 102.0f / 512);
  for (int n : {5, 12, 13, 14, 15}) EXPECT_EQ(b.SetParam(n, 0), 1) << n;
  // Another type under the same program refuses a different set: parameter 4 took values in the
  // test above but is refused here.
  b.SetParam(255, 0x0207);
  for (int n : {4, 5, 6, 7, 8}) EXPECT_EQ(b.SetParam(n, 50), 1) << n;
  EXPECT_EQ(b.SetParam(1, 4), 1);
  ASSERT_EQ(b.SetParam(1, 0), 0);  // amp Off: plain gains
  EXPECT_NEAR(b.C(112), 1.9953f, 1e-3f);
  EXPECT_FLOAT_EQ(b.C(111), 0.0f);
  EXPECT_FLOAT_EQ(b.C(171), 1.0f);
  EXPECT_FLOAT_EQ(b.C(169), 1.0f);
}

TEST(Distortion, HighDriveSaturatesLowDriveDoesNot) {
  DistortionBlock b;
  ASSERT_EQ(b.Reset(), 0);
  std::vector<int> p = kDistortion;
  // Index 1 is parameter 0, the drive, and index 11 is parameter 10, the edge.
  p[1] = 127;
  p[11] = 127;  // hard clip curve
  Load(b, p);
  const float soft = Peak(b, 0.25f), loud = Peak(b, 0.5f);
  EXPECT_LT(loud / soft, 1.2f);
  // Without this floor a silent or nearly silent output could meet the ratio check.
  EXPECT_GT(soft, 0.01f);
  p[1] = 0;
  p[11] = 0;
  Load(b, p);
  // Tiny inputs stay on the straight part of the curve, so doubling the input doubles the peak.
  const float a = Peak(b, 0.0005f), c = Peak(b, 0.001f);
  EXPECT_NEAR(c / a, 2.0f, 0.1f);
}

TEST(Distortion, MonoInputMatchesIdenticalStereo) {
  // Two blocks, because filter state left by one run would colour the next.
  DistortionBlock mono, stereo;
  ASSERT_EQ(mono.Reset(), 0);
  ASSERT_EQ(stereo.Reset(), 0);
  Load(mono, kDistortion);
  Load(stereo, kDistortion);
  EXPECT_FLOAT_EQ(Peak(mono, 0.3f, 1), Peak(stereo, 0.3f, 2));
  DistortionBlock fresh;
  ASSERT_EQ(fresh.Reset(), 0);
  EXPECT_EQ(Peak(fresh, 0.0f, 1), 0.0f);
}
