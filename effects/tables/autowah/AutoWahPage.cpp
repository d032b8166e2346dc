#include "effects/tables/autowah/AutoWahPage.h"

#include "effects/layout/PageRows.h"

namespace zep::fx {

namespace {

using namespace rows;

const char* const kAutoWahTypes[] = {"AUTO WAH"};
const char* const kAutoWahLabels[] = {"LFO Frequency(Hz)",      "LFO Depth",        "Cutoff Frequency Offset",
                                      "Resonance",              "EQ Low Frequency(kHz)", "EQ Low Gain(dB)",
                                      "EQ High Frequency(kHz)", "EQ High Gain(dB)", "Dry/Wet Balance"};
const TableControlDesc kAutoWahRows[] = {
    SliderOnly(Lfo(1, 1001, 1061)),          SliderOnly(Plain(2, 1002, 1062)),
    SliderOnly(Plain(3, 1003, 1063)),        SliderOnly(Frequency(6, 1005, 1065, 8, 40)),
    SliderOnly(Gain(7, 1006, 1066)),         SliderOnly(Frequency(8, 1007, 1067, 28, 58)),
    SliderOnly(Gain(9, 1008, 1068)),         SliderOnly(Signed(10, 1009, 1069))};
const FloatControlDesc kAutoWahFloats[] = {SliderOnly(Scaled(4, 1004, 1064, 10, 120, "%.1f", 0.1, 0.0))};

}  // namespace

const EffectPageLayout kAutoWahPage = TypedLayout(106, kAutoWahLabels, kAutoWahRows, kAutoWahFloats, kAutoWahTypes);

}  // namespace zep::fx
