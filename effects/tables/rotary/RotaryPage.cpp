/*
 * Pairs seven labels with seven control descriptors by position and passes both tables to Layout,
 * which yields the constant page object the header declares.
 */
#include "effects/tables/rotary/RotaryPage.h"

#include "effects/layout/PageRows.h"

namespace zep::fx {

namespace {

using namespace rows;

const char* const kRotaryLabels[] = {"LFO Frequency(Hz)",      "LFO Depth",        "EQ Low Frequency(kHz)",
                                     "EQ Low Gain(dB)",        "EQ High Frequency(kHz)", "EQ High Gain(dB)",
                                     "Dry/Wet Balance"};
// Keep the order of kRotaryLabels: the fourth entry, Gain(7, ...), belongs to "EQ Low Gain(dB)".
const TableControlDesc kRotaryTables[] = {Lfo(1, 1001, 1061),  Plain(2, 1002, 1062), Frequency(6, 1003, 1063, 8, 40),
                                          Gain(7, 1004, 1064), Frequency(8, 1005, 1065, 28, 58), Gain(9, 1006, 1066),
                                          Signed(10, 1007, 1067)};

}  // namespace

const EffectPageLayout kRotaryPage = Layout(106, kRotaryLabels, kRotaryTables);

}  // namespace zep::fx
