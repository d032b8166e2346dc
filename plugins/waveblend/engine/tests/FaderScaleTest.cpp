// The fader scale at its knees, between them, and outside 0..127.
#include <gtest/gtest.h>

#include "plugins/waveblend/engine/FaderScale.h"

using zep::mix::FaderGain;
using zep::mix::FaderToDecibel;

// Positions between knees check slope and rounding: 102 is 6/26 = 0.230769, kept as 0.2308, and 46
// lies halfway from 35 to 57, hence -15.
TEST(FaderScale, DecibelsAtKneesBetweenAndOutside) {
  const struct {
    int position;
    float db;
  } cases[] = {{0, -99.9999f}, {1, -72.0f},     {6, -60.0f},  {14, -40.0f},    {24, -30.0f}, {25, -29.0909f},
               {35, -20.0f},   {57, -10.0f},    {101, 0.0f},  {102, 0.2308f},  {127, 6.0f},  {128, -99.9999f},
               {200, -99.9999f}, {-1, -99.9999f}, {3, -67.2f}, {46, -15.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(FaderToDecibel(c.position), c.db) << c.position;
}

TEST(FaderScale, GainsAreSilentAtZeroAndUnityAt101) {
  // Compared exactly: silence has to be a true zero, not a very small gain.
  EXPECT_EQ(FaderGain(0), 0.0f);
  EXPECT_EQ(FaderGain(-5), 0.0f);
  EXPECT_FLOAT_EQ(FaderGain(101), 1.0f);
  EXPECT_NEAR(FaderGain(57), 0.316228f, 1e-6);
  EXPECT_NEAR(FaderGain(127), 1.995262f, 1e-6);
  // Strictly rising across the knees too, so no fader step is without effect.
  for (int p = 1; p < 127; ++p) EXPECT_LT(FaderGain(p), FaderGain(p + 1)) << p;
}
