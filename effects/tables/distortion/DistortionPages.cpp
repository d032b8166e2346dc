#include "effects/tables/distortion/DistortionPages.h"

#include "effects/layout/PageRows.h"

namespace zep::fx {

namespace {

using namespace rows;

// Sensitivity 0..24 is shown as -12..12 dB.
constexpr FloatControlDesc Sensitivity(UINT slider, UINT edit) {
  return SliderOnly(Scaled(12, slider, edit, 0, 24, "%.0f", 1.0, -12.0));
}

const char* const kDistortionTypes[] = {"DISTORTION", "OVERDRIVE"};
const char* const kDistortionLabels[] = {
    "Drive",           "LPF Cutoff(kHz)",       "Output Level", "EQ Low Frequency(kHz)", "EQ Low Gain(dB)",
    "EQ Mid Frequency(kHz)", "EQ Mid Gain(dB)", "EQ Mid Width", "Edge(Clip Curve)",     "Sensitivity(dB)",
    "Dry/Wet Balance"};
const TableControlDesc kDistortionRows[] = {
    SliderOnly(Plain(1, 1001, 1061)),
    SliderOnly(Frequency(4, 1002, 1062, 34, 60)),
    SliderOnly(Plain(5, 1003, 1063)),
    SliderOnly(Frequency(2, 1004, 1064, 8, 40)),
    SliderOnly(Gain(3, 1005, 1065)),
    SliderOnly(Frequency(7, 1006, 1066, 28, 54)),
    SliderOnly(Gain(8, 1007, 1067)),
    SliderOnly(Plain(11, 1009, 1069)),
    SliderOnly(Signed(10, 1011, 1071))};
const FloatControlDesc kDistortionFloats[] = {SliderOnly(Scaled(9, 1008, 1068, 10, 120, "%.1f", 0.1, 0.0)),
                                              Sensitivity(1010, 1070)};

const char* const kAmpTypes[] = {"AMP SIMULATOR"};
const char* const kAmpVoicings[] = {"Off", "Stack", "Combo", "Tube"};
const char* const kAmpLabels[] = {"Drive",           "AMP Type",        "LPF Cutoff(kHz)", "Output Level",
                                  "Edge(Clip Curve)", "Sensitivity(dB)", "Dry/Wet Balance"};
const TableControlDesc kAmpRows[] = {SliderOnly(Plain(1, 1001, 1061)),
                                     SliderOnly(Texts(2, 1002, 1062, kAmpVoicings, 4)),
                                     SliderOnly(Frequency(3, 1003, 1063, 34, 60)),
                                     SliderOnly(Plain(4, 1004, 1064)),
                                     SliderOnly(Plain(11, 1005, 1065)),
                                     SliderOnly(Signed(10, 1007, 1067))};
const FloatControlDesc kAmpFloats[] = {Sensitivity(1006, 1066)};

}  // namespace

const EffectPageLayout kDistortionPage =
    TypedLayout(106, kDistortionLabels, kDistortionRows, kDistortionFloats, kDistortionTypes);
const EffectPageLayout kAmpSimPage = TypedLayout(106, kAmpLabels, kAmpRows, kAmpFloats, kAmpTypes);

}  // namespace zep::fx
