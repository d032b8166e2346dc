// The parameter manager: descriptions, texts, ranges and envelope playback.
#include <gtest/gtest.h>

#include <vector>

#include "platform/com/Com.h"
#include "platform/dmo/ParamManager.h"

using zep::dmo::ParamDescription;

namespace {

const MP_CAPS kAll = MP_CAPS_CURVE_JUMP | MP_CAPS_CURVE_LINEAR | MP_CAPS_CURVE_SQUARE | MP_CAPS_CURVE_INVSQUARE |
                     MP_CAPS_CURVE_SINE;
// One continuous parameter that takes every curve and one enumeration limited to jumps, so both
// sides of the capability check and of the rounding rule in Update can be reached.
const ParamDescription kParams[] = {
    {MPT_FLOAT, kAll, 0, 100, 10, "Level", "dB", ""},
    {MPT_ENUM, MP_CAPS_CURVE_JUMP, 0, 2, 1, "Mode", "", "A,B,C"},
};

// Logs what Update reports; SetParam does not go through OnEnvelopeValue and leaves no entry.
class Recorder : public zep::dmo::ParamManager {
 public:
  std::vector<std::pair<DWORD, float>> seen;

 protected:
  void OnEnvelopeValue(DWORD index, MP_DATA value) override { seen.emplace_back(index, value); }
};

class ParamManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { pm.Init(kParams, 2, &GUID_TIME_REFERENCE, 1); }
  Recorder pm;
};

}  // namespace

TEST_F(ParamManagerTest, StartsNeutralAndChecksRanges) {
  MP_DATA v;
  ASSERT_EQ(pm.GetParam(0, &v), S_OK);
  EXPECT_FLOAT_EQ(v, 10);
  // 101 is just above the maximum of Level, and index 2 is the first one past the table.
  EXPECT_EQ(pm.SetParam(0, 101), E_INVALIDARG);
  EXPECT_EQ(pm.SetParam(2, 1), E_INVALIDARG);
  EXPECT_EQ(pm.SetParam(0, 55), S_OK);
  pm.GetParam(0, &v);
  EXPECT_FLOAT_EQ(v, 55);
  EXPECT_EQ(pm.GetParam(0, nullptr), E_POINTER);
  // SetUp offers GUID_TIME_REFERENCE alone, so any other format is refused.
  EXPECT_EQ(pm.SetTimeFormat(GUID_TIME_MUSIC, 0), E_INVALIDARG);
  EXPECT_EQ(pm.SetTimeFormat(GUID_TIME_REFERENCE, 0), S_OK);
}

TEST_F(ParamManagerTest, TextHoldsLabelUnitAndNames) {
  WCHAR* text = nullptr;
  ASSERT_EQ(pm.GetParamText(1, &text), S_OK);
  // The length is given because the literal contains zeros and would otherwise end after "Mode".
  const std::u16string expected(u"Mode\0\0A\0B\0C\0\0", 13);
  EXPECT_EQ(std::u16string(text, text + 13), expected);
  CoTaskMemFree(text);
  MP_PARAMINFO info;
  ASSERT_EQ(pm.GetParamInfo(0, &info), S_OK);
  EXPECT_EQ(std::u16string(info.szUnitText), u"dB");
  EXPECT_EQ(pm.GetParamInfo(5, &info), E_INVALIDARG);
}

TEST_F(ParamManagerTest, PlaysCurvesAndHoldsTheLastValue) {
  struct Case {
    MP_CURVE_TYPE curve;
    float atQuarter;
  };
  // Time 1250 is a quarter of the way from 1000 to 2000. Inverse square, for example, gives 1 -
  // 0.75 * 0.75 = 0.4375 of the range, and a jump is at its end value from the start.
  const Case cases[] = {{MP_CURVE_LINEAR, 25}, {MP_CURVE_SQUARE, 6.25f}, {MP_CURVE_INVSQUARE, 43.75f},
                        {MP_CURVE_SINE, 14.6447f}, {MP_CURVE_JUMP, 100}};
  for (const Case& c : cases) {
    // Clears the segment of the previous case so that each curve plays alone.
    pm.FlushEnvelope(DWORD_ALLPARAMS, 0, 1000000);
    MP_ENVELOPE_SEGMENT seg{1000, 2000, 0, 100, c.curve, 0};
    ASSERT_EQ(pm.AddEnvelope(0, 1, &seg), S_OK);
    pm.Update(1250);
    MP_DATA v;
    pm.GetParam(0, &v);
    EXPECT_NEAR(v, c.atQuarter, 1e-3f) << c.curve;
    // Far past the end at 2000, where the segment still supplies its end value.
    pm.Update(9000);
    pm.GetParam(0, &v);
    EXPECT_FLOAT_EQ(v, 100);
  }
}

TEST_F(ParamManagerTest, ReportsOnlyChangesAndRespectsCaps) {
  MP_ENVELOPE_SEGMENT linear{0, 100, 0, 2, MP_CURVE_LINEAR, 0};
  EXPECT_EQ(pm.AddEnvelope(1, 1, &linear), E_INVALIDARG);  // enum: jump only
  MP_ENVELOPE_SEGMENT jump{0, 100, 0, 2, MP_CURVE_JUMP, 0};
  ASSERT_EQ(pm.AddEnvelope(1, 1, &jump), S_OK);
  pm.Update(50);
  // The jump already gave 2 at time 50, so this update finds the value unchanged and reports
  // nothing.
  pm.Update(60);
  ASSERT_EQ(pm.seen.size(), 1u);
  EXPECT_EQ(pm.seen[0].first, 1u);
  EXPECT_FLOAT_EQ(pm.seen[0].second, 2);
  MP_ENVELOPE_SEGMENT outOfRange{0, 100, 0, 5, MP_CURVE_JUMP, 0};
  EXPECT_EQ(pm.AddEnvelope(1, 1, &outOfRange), E_INVALIDARG);
  EXPECT_EQ(pm.AddEnvelope(0, 1, nullptr), E_POINTER);
}

TEST_F(ParamManagerTest, CurrentValueStartAndFlush) {
  pm.SetParam(0, 40);
  // The flag replaces the start value 0 with the current 40, so halfway through the result is 40 +
  // 40 * 0.5 = 60.
  MP_ENVELOPE_SEGMENT seg{1000, 2000, 0, 80, MP_CURVE_LINEAR, MPF_ENVLP_BEGIN_CURRENTVAL};
  pm.AddEnvelope(0, 1, &seg);
  pm.Update(1500);
  MP_DATA v;
  pm.GetParam(0, &v);
  EXPECT_FLOAT_EQ(v, 60);
  ASSERT_EQ(pm.FlushEnvelope(0, 0, 5000), S_OK);
  pm.seen.clear();
  // Had the segment survived the flush, this would report 40 + 40 * 0.9 = 76.
  pm.Update(1900);
  EXPECT_TRUE(pm.seen.empty());
  // Starts at the neutral 10, so reading 60 afterwards shows that the value was copied.
  Recorder copy;
  copy.Init(kParams, 2, &GUID_TIME_REFERENCE, 1);
  copy.CopyStateFrom(pm);
  copy.GetParam(0, &v);
  EXPECT_FLOAT_EQ(v, 60);
}
