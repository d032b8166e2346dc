/*
 * Describes the chorus property page as constant data: labels, control rows and type names, which
 * TypedLayout joins into one layout.
 */
#include "effects/chorus/ChorusPages.h"

#include "effects/page/PageRows.h"

namespace zep::fx {

namespace {

using namespace rows;

// The row using these texts passes their count, 2, as a literal; change both together.
const char* const kInputModeTexts[] = {"Mono", "Stereo"};

const char* const kChorusTypes[] = {"CHORUS1",  "CHORUS2",  "CHORUS3",  "CHORUS4",
                                    "CELESTE1", "CELESTE2", "CELESTE3", "CELESTE4"};
const char* const kChorusLabels[] = {"LFO Frequency(Hz)", "LFO Depth",       "Feedback Level",
                                     "Delay Offset",      "EQ Low Frequency(kHz)", "EQ Low Gain(dB)",
                                     "EQ High Frequency(kHz)", "EQ High Gain(dB)", "Input Mode",
                                     "Dry/Wet Balance"};
// Rows pair with kChorusLabels by position, not by first argument: 4 is followed by 6, and 15
// comes before 10.
const TableControlDesc kChorusRows[] = {
    SliderOnly(Lfo(1, 1001, 1061)),
    SliderOnly(Plain(2, 1002, 1062)),
    SliderOnly(Signed(3, 1003, 1063)),
    SliderOnly(Plain(4, 1004, 1064)),
    SliderOnly(Frequency(6, 1005, 1065, 8, 40)),
    SliderOnly(Gain(7, 1006, 1066)),
    SliderOnly(Frequency(8, 1007, 1067, 28, 58)),
    SliderOnly(Gain(9, 1008, 1068)),
    SliderOnly(Texts(15, 1009, 1069, kInputModeTexts, 2)),
    SliderOnly(Signed(10, 1010, 1070))};

}  // namespace

// The header's extern declaration gives this const object external linkage.
const EffectPageLayout kChorusPage = TypedLayout(106, kChorusLabels, kChorusRows, kChorusTypes);

}  // namespace zep::fx
