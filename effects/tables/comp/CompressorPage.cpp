#include "effects/tables/comp/CompressorPage.h"

#include "effects/layout/PageRows.h"

namespace zep::fx {

namespace {

using namespace rows;

const char* const kAttackTexts[] = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                    "12", "14", "16", "18", "20", "23", "26", "30", "35", "40"};
const char* const kReleaseTexts[] = {"10", "15", "25", "35", "45", "55", "65", "75",
                                     "85", "100", "115", "140", "170", "230", "340", "680"};
const char* const kRatioTexts[] = {"1.0", "1.5", "2.0", "3.0", "5.0", "7.0", "10.0", "20.0"};

const char* const kCompressorTypes[] = {"COMPRESSOR"};
const char* const kCompressorLabels[] = {"Attack(ms)", "Release(ms)", "Threshold(dB)", "Ratio", "Output Level"};
const TableControlDesc kCompressorRows[] = {SliderOnly(Texts(1, 1001, 1061, kAttackTexts, 20)),
                                            SliderOnly(Texts(2, 1002, 1062, kReleaseTexts, 16)),
                                            SliderOnly(Texts(4, 1004, 1064, kRatioTexts, 8)),
                                            SliderOnly(Plain(5, 1005, 1065))};
// Threshold 79..121 in dB below full scale: the value - 127.
const FloatControlDesc kCompressorFloats[] = {SliderOnly(Scaled(3, 1003, 1063, 79, 121, "%.0f", 1.0, -127.0))};

}  // namespace

const EffectPageLayout kCompressorPage =
    TypedLayout(106, kCompressorLabels, kCompressorRows, kCompressorFloats, kCompressorTypes);

}  // namespace zep::fx
