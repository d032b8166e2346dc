#include "effects/tables/reflection/ReflectionPages.h"

#include "effects/layout/PageRows.h"

namespace zep::fx {

namespace {

using namespace rows;

// Room sizes 0..44: the room factor round(1 + size x 199 / 127) over 10.
const char* const kRoomTexts[45] = {
    "0.1", "0.3", "0.4", "0.6", "0.7", "0.9", "1.0", "1.2", "1.4", "1.5", "1.7", "1.8", "2.0", "2.1", "2.3",
    "2.5", "2.6", "2.8", "2.9", "3.1", "3.2", "3.4", "3.5", "3.7", "3.9", "4.0", "4.2", "4.3", "4.5", "4.6",
    "4.8", "5.0", "5.1", "5.3", "5.4", "5.6", "5.7", "5.9", "6.1", "6.2", "6.4", "6.5", "6.7", "6.8", "7.0",
};

const char* const kGateTypes[] = {"GATE REVERB", "REVERSE GATE"};
const char* const kEarlyTypes[] = {"EARLY REF1", "EARLY REF2"};
const char* const kGatePatterns[] = {"TypeA", "TypeB"};
const char* const kEarlyPatterns[] = {"S-H", "L-H", "Rdm", "Rvs", "Plt", "Spr"};
const char* const kReflectionLabels[] = {"Type",          "Room Size",       "Diffusion", "Initial Delay",
                                         "Feedback Level", "HPF Cutoff(kHz)", "LPF Cutoff(kHz)", "Liveness",
                                         "Density",       "High Damp",       "Dry/Wet Balance"};

// The rows after the pattern row, the same in both effects.
#define ZEP_REFLECTION_ROWS                                                    \
  SliderOnly(TableControlDesc{1, 1002, 0, 44, 1062, kRoomTexts, 45, false, true}), \
      SliderOnly(Plain(3, 1003, 1063, 0, 10)), SliderOnly(Plain(4, 1004, 1064, 0, 63)),      \
      SliderOnly(Signed(5, 1005, 1065)), SliderOnly(Frequency(6, 1006, 1066, 0, 52)), \
      SliderOnly(Frequency(7, 1007, 1067, 34, 60)), SliderOnly(Plain(11, 1008, 1068, 0, 10)), \
      SliderOnly(Plain(12, 1009, 1069, 0, 3)), SliderOnly(Signed(10, 1011, 1071))

const TableControlDesc kGateRows[] = {SliderOnly(Texts(1, 1001, 1061, kGatePatterns, 2)), ZEP_REFLECTION_ROWS};
const TableControlDesc kEarlyRows[] = {SliderOnly(Texts(1, 1001, 1061, kEarlyPatterns, 6)), ZEP_REFLECTION_ROWS};
const FloatControlDesc kReflectionFloats[] = {SliderOnly(Scaled(13, 1010, 1070, 1, 10, "%.1f", 0.1, 0.0))};

}  // namespace

const EffectPageLayout kGateReverbPage =
    TypedLayout(106, kReflectionLabels, kGateRows, kReflectionFloats, kGateTypes);
const EffectPageLayout kEarlyReflectionPage =
    TypedLayout(106, kReflectionLabels, kEarlyRows, kReflectionFloats, kEarlyTypes);

}  // namespace zep::fx
