#include "effects/tables/autopan/AutoPanPage.h"

#include "effects/layout/PageRows.h"

namespace zep::fx {

namespace {

using namespace rows;

const char* const kDirectionTexts[] = {"L<->R", "L->R", "L<-R", "Lturn", "Rturn", "L/R"};
const char* const kAutoPanLabels[] = {"LFO Frequency(Hz)",     "L/R Depth",       "F/R Depth",
                                      "PAN Direction",         "EQ Low Frequency(kHz)", "EQ Low Gain(dB)",
                                      "EQ High Frequency(kHz)", "EQ High Gain(dB)"};
const TableControlDesc kAutoPanTables[] = {
    Lfo(1, 1001, 1061),       Plain(2, 1002, 1062),
    Plain(3, 1003, 1063),     SliderOnly(Texts(4, 1004, 1064, kDirectionTexts, 6)),
    Frequency(6, 1005, 1065, 8, 40), Gain(7, 1006, 1066),
    Frequency(8, 1007, 1067, 28, 58), Gain(9, 1008, 1068)};

}  // namespace

const EffectPageLayout kAutoPanPage = Layout(106, kAutoPanLabels, kAutoPanTables);

}  // namespace zep::fx
