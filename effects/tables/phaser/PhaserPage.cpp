#include "effects/tables/phaser/PhaserPage.h"

#include "effects/layout/PageRows.h"

namespace zep::fx {

namespace {

using namespace rows;

const char* const kPhaserTypes[] = {"PHASER1", "PHASER2"};
const char* const kPhaserLabels[] = {"LFO Frequency(Hz)",     "LFO Depth",        "Phase Shift Offset",
                                     "Feedback Level",        "EQ Low Frequency(kHz)", "EQ Low Gain(dB)",
                                     "EQ High Frequency(kHz)", "EQ High Gain(dB)", "Stage",
                                     "Dry/Wet Balance"};
const TableControlDesc kPhaserRows[] = {
    SliderOnly(Lfo(1, 1001, 1061)),
    SliderOnly(Plain(2, 1002, 1062)),
    SliderOnly(Plain(3, 1003, 1063)),
    SliderOnly(Signed(4, 1004, 1064)),
    SliderOnly(Frequency(6, 1005, 1065, 8, 40)),
    SliderOnly(Gain(7, 1006, 1066)),
    SliderOnly(Frequency(8, 1007, 1067, 28, 58)),
    SliderOnly(Gain(9, 1008, 1068)),
    SliderOnly(TableControlDesc{10, 1009, 3, 10, 1069, kPlainTexts, 128, false, true}),
    SliderOnly(Signed(10, 1010, 1070))};

}  // namespace

const EffectPageLayout kPhaserPage = TypedLayout(106, kPhaserLabels, kPhaserRows, kPhaserTypes);

}  // namespace zep::fx
