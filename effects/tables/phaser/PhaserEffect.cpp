#include "effects/tables/phaser/PhaserEffect.h"

#include "effects/dsp/phaser/PhaserBlock.h"

namespace zep::fx {

namespace {

EffectDspBlock* CreatePhaser() { return new (std::nothrow) PhaserBlock(); }

const zep::dmo::ParamDescription kParams[] = {
    EnumParam("Filter Type", 0, 1, "PHASER1,PHASER2"), IntParam("LFO Frequency", 0, 127),
    IntParam("LFO Depth", 0, 127),       IntParam("Phase Shift Offset", 0, 127), IntParam("Feedback Level", 1, 127),
    IntParam("EQ Low Frequency", 8, 40), IntParam("EQ Low Gain", 52, 76),        IntParam("EQ High Frequency", 28, 58),
    IntParam("EQ High Gain", 52, 76),    IntParam("Stage", 3, 10),               IntParam("Dry/Wet Balance", 1, 127)};
const DmoParamMap kMap[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0},  {4, 4, 0},  {5, 6, 0},
                            {6, 7, 0}, {7, 8, 0}, {8, 9, 0}, {9, 11, 0}, {10, 10, 0}};
const EffectParamBlock kPresets[] = {{{1, 2, 102, 60, 106, 0, 28, 64, 46, 64, 50, 6, 1, 64, 0, 0, 0}},
                                     {{2, 5, 111, 68, 104, 0, 28, 64, 46, 64, 64, 5, 1, 4, 0, 0, 0}}};

}  // namespace

const EffectInfo kPhaserInfo = {
    "fxphaser", "PHASER", "phaser",
    {0x6FBE6BBF, 0x71FD, 0x468C, {0x95, 0xD1, 0x87, 0x81, 0xCB, 0x22, 0x42, 0xD1}},
    {0x5A652D04, 0x53AC, 0x4340, {0xBA, 0x89, 0x35, 0x15, 0x36, 0x38, 0x1C, 0x8B}},
    {0x243B1787, 0xEE93, 0x4448, {0xA6, 0x5B, 0x5E, 0x72, 0xBA, 0x2C, 0x6B, 0x36}},
    true, 1, kParams, 11, kMap, kPresets, 2, CreatePhaser};

}  // namespace zep::fx
