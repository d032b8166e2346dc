#include "effects/tables/chorus/ChorusPages.h"

#include "effects/layout/PageRows.h"

namespace zep::fx {

namespace {

using namespace rows;

const char* const kInputModeTexts[] = {"Mono", "Stereo"};

// Values 4..124: the phase difference in degrees, (value - 64) x 3.
const char* const kPhaseTexts[125] = {
    "", "", "", "", "-180", "-177", "-174", "-171", "-168", "-165", "-162", "-159", "-156", "-153", "-150",
    "-147", "-144", "-141", "-138", "-135", "-132", "-129", "-126", "-123", "-120", "-117", "-114", "-111",
    "-108", "-105", "-102", "-99", "-96", "-93", "-90", "-87", "-84", "-81", "-78", "-75", "-72", "-69",
    "-66", "-63", "-60", "-57", "-54", "-51", "-48", "-45", "-42", "-39", "-36", "-33", "-30", "-27", "-24",
    "-21", "-18", "-15", "-12", "-9", "-6", "-3", " 0", "3", "6", "9", "12", "15", "18", "21", "24", "27",
    "30", "33", "36", "39", "42", "45", "48", "51", "54", "57", "60", "63", "66", "69", "72", "75", "78",
    "81", "84", "87", "90", "93", "96", "99", "102", "105", "108", "111", "114", "117", "120", "123", "126",
    "129", "132", "135", "138", "141", "144", "147", "150", "153", "156", "159", "162", "165", "168", "171",
    "174", "177", "180",
};

const char* const kChorusTypes[] = {"CHORUS1",  "CHORUS2",  "CHORUS3",  "CHORUS4",
                                    "CELESTE1", "CELESTE2", "CELESTE3", "CELESTE4"};
const char* const kChorusLabels[] = {"LFO Frequency(Hz)", "LFO Depth",       "Feedback Level",
                                     "Delay Offset",      "EQ Low Frequency(kHz)", "EQ Low Gain(dB)",
                                     "EQ High Frequency(kHz)", "EQ High Gain(dB)", "Input Mode",
                                     "Dry/Wet Balance"};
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

const char* const kFlangerTypes[] = {"FLANGER1", "FLANGER2", "FLANGER3"};
const char* const kFlangerLabels[] = {"LFO Frequency(Hz)", "LFO Depth",       "Feedback Level",
                                      "Delay Offset",      "EQ Low Frequency(kHz)", "EQ Low Gain(dB)",
                                      "EQ High Frequency(kHz)", "EQ High Gain(dB)", "LFO Phase Difference(deg)",
                                      "Dry/Wet Balance"};
const TableControlDesc kFlangerRows[] = {
    SliderOnly(Lfo(1, 1001, 1061)),
    SliderOnly(Plain(2, 1002, 1062)),
    SliderOnly(Signed(3, 1003, 1063)),
    SliderOnly(TableControlDesc{3, 1004, 0, 63, 1064, kPlainTexts, 128, false, true}),
    SliderOnly(Frequency(6, 1005, 1065, 8, 40)),
    SliderOnly(Gain(7, 1006, 1066)),
    SliderOnly(Frequency(8, 1007, 1067, 28, 58)),
    SliderOnly(Gain(9, 1008, 1068)),
    SliderOnly(TableControlDesc{13, 1009, 4, 124, 1069, kPhaseTexts, 125, false, true}),
    SliderOnly(Signed(10, 1010, 1070))};

const char* const kSymphonicTypes[] = {"SYMPHONIC"};
const char* const kSymphonicLabels[] = {"LFO Frequency(Hz)",      "LFO Depth",        "Delay Offset",
                                        "EQ Low Frequency(kHz)",  "EQ Low Gain(dB)",  "EQ High Frequency(kHz)",
                                        "EQ High Gain(dB)",       "Dry/Wet Balance"};
const TableControlDesc kSymphonicRows[] = {
    SliderOnly(Lfo(1, 1001, 1061)),
    SliderOnly(Plain(2, 1002, 1062)),
    SliderOnly(Plain(3, 1003, 1063)),
    SliderOnly(Frequency(6, 1004, 1064, 8, 40)),
    SliderOnly(Gain(7, 1005, 1065)),
    SliderOnly(Frequency(8, 1006, 1066, 28, 58)),
    SliderOnly(Gain(9, 1007, 1067)),
    SliderOnly(Signed(10, 1008, 1068))};

}  // namespace

const EffectPageLayout kChorusPage = TypedLayout(106, kChorusLabels, kChorusRows, kChorusTypes);
const EffectPageLayout kFlangerPage = TypedLayout(106, kFlangerLabels, kFlangerRows, kFlangerTypes);
const EffectPageLayout kSymphonicPage = TypedLayout(106, kSymphonicLabels, kSymphonicRows, kSymphonicTypes);

}  // namespace zep::fx
