#include "effects/tables/echo/EchoPages.h"

#include "effects/layout/PageRows.h"

namespace zep::fx {

namespace {

using namespace rows;

const char* const kInputTexts[] = {"L", "R", "L/R"};


const char* const kEchoLabels[] = {
    "Lch Delay1(ms)",  "Lch Feedback Level",    "Rch Delay1(ms)",   "Rch Feedback Level",     "High Damp",
    "Lch Delay2(ms)",  "Rch Delay2(ms)",        "Delay2 Level",     "EQ Low Frequency(kHz)",  "EQ Low Gain(dB)",
    "EQ High Frequency(kHz)", "EQ High Gain(dB)", "Dry/Wet Balance"};
const TableControlDesc kEchoTables[] = {Signed(2, 1002, 1062),         Signed(4, 1004, 1064),
                                        Plain(8, 1008, 1068),          Frequency(13, 1009, 1069, 8, 40),
                                        Gain(14, 1010, 1070),          Frequency(15, 1011, 1071, 28, 58),
                                        Gain(16, 1012, 1072),          Signed(10, 1013, 1073)};
const FloatControlDesc kEchoFloats[] = {Tenths(1, 1001, 1061, 3550), Tenths(3, 1003, 1063, 3550),
                                        Tenths(5, 1005, 1065, 10),   Tenths(6, 1006, 1066, 3550),
                                        Tenths(7, 1007, 1067, 3550)};

const char* const kDelayLrLabels[] = {
    "Lch Delay(ms)",   "Rch Delay(ms)",         "Feedback Delay 1(ms)", "Feedback Delay 2(ms)", "Feedback Level",
    "High Damp",       "EQ Low Frequency(kHz)", "EQ Low Gain(dB)",      "EQ High Frequency(kHz)", "EQ High Gain(dB)",
    "Dry/Wet Balance"};
const TableControlDesc kDelayLrTables[] = {Signed(5, 1005, 1065), Frequency(13, 1007, 1067, 8, 40),
                                           Gain(14, 1008, 1068),   Frequency(15, 1009, 1069, 28, 58),
                                           Gain(16, 1010, 1070),   Signed(10, 1011, 1071)};
const FloatControlDesc kDelayLrFloats[] = {Tenths(1, 1001, 1061, 7150), Tenths(2, 1002, 1062, 7150),
                                           Tenths(3, 1003, 1063, 7150), Tenths(4, 1004, 1064, 7150),
                                           Tenths(6, 1006, 1066, 10)};

const char* const kDelayLcrLabels[] = {
    "Lch Delay(ms)",   "Rch Delay(ms)",  "Cch Delay(ms)",         "Feedback Delay(ms)", "Feedback Level",
    "Cch Level",       "High Damp",      "EQ Low Frequency(kHz)", "EQ Low Gain(dB)",    "EQ High Frequency(kHz)",
    "EQ High Gain(dB)", "Dry/Wet Balance"};
const TableControlDesc kDelayLcrTables[] = {Signed(5, 1005, 1065),  Plain(6, 1006, 1066),
                                            Frequency(13, 1008, 1068, 8, 40), Gain(14, 1009, 1069),
                                            Frequency(15, 1010, 1070, 28, 58), Gain(16, 1011, 1071),
                                            Signed(10, 1012, 1072)};
const FloatControlDesc kDelayLcrFloats[] = {Tenths(1, 1001, 1061, 7150), Tenths(2, 1002, 1062, 7150),
                                            Tenths(3, 1003, 1063, 7150), Tenths(4, 1004, 1064, 7150),
                                            Tenths(7, 1007, 1067, 10)};

const char* const kCrossLabels[] = {"L->R Delay(ms)",   "R->L Delay(ms)",         "Feedback Level",
                                    "Input Select",     "High Damp",              "EQ Low Frequency(kHz)",
                                    "EQ Low Gain(dB)",  "EQ High Frequency(kHz)", "EQ High Gain(dB)",
                                    "Dry/Wet Balance"};
const TableControlDesc kCrossTables[] = {Signed(3, 1003, 1063),  Texts(4, 1004, 1064, kInputTexts, 3),
                                         Frequency(13, 1006, 1066, 8, 40), Gain(14, 1007, 1067),
                                         Frequency(15, 1008, 1068, 28, 58), Gain(16, 1009, 1069),
                                         Signed(10, 1010, 1070)};
const FloatControlDesc kCrossFloats[] = {Tenths(1, 1001, 1061, 3550), Tenths(2, 1002, 1062, 3550),
                                         Tenths(5, 1005, 1065, 10)};

}  // namespace

const EffectPageLayout kEchoPage = Layout(101, kEchoLabels, kEchoTables, kEchoFloats);
const EffectPageLayout kDelayLrPage = Layout(106, kDelayLrLabels, kDelayLrTables, kDelayLrFloats);
const EffectPageLayout kDelayLcrPage = Layout(106, kDelayLcrLabels, kDelayLcrTables, kDelayLcrFloats);
const EffectPageLayout kCrossDelayPage = Layout(106, kCrossLabels, kCrossTables, kCrossFloats);

}  // namespace zep::fx
