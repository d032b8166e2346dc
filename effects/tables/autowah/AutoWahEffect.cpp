#include "effects/tables/autowah/AutoWahEffect.h"

#include "effects/dsp/autowah/AutoWahBlock.h"

namespace zep::fx {

namespace {

EffectDspBlock* CreateAutoWah() { return new (std::nothrow) AutoWahBlock(); }

const zep::dmo::ParamDescription kParams[] = {
    IntParam("LFO Frequency", 0, 127),         IntParam("LFO Depth", 0, 127),
    IntParam("Cutoff Frequence Offset", 0, 127), IntParam("Resonance", 10, 120),
    IntParam("EQ Low Frequency", 8, 40),       IntParam("EQ Low Gain", 52, 76),
    IntParam("EQ High Frequency", 28, 58),     IntParam("EQ High Gain", 52, 76),
    IntParam("Dry/Wet Balance", 1, 127)};
const DmoParamMap kMap[] = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 0}, {4, 6, 0},
                            {5, 7, 0}, {6, 8, 0}, {7, 9, 0}, {8, 10, 0}};
const EffectParamBlock kPresets[] = {{{9, 61, 68, 39, 25, 0, 28, 66, 46, 64, 127, 0, 0, 0, 0, 0, 0}}};

}  // namespace

const EffectInfo kAutoWahInfo = {
    "fxautowah", "AUTO WAH", "awah",
    {0x6646D841, 0xF105, 0x4AEA, {0xB6, 0x70, 0xC4, 0x16, 0x31, 0x9B, 0xF9, 0xF5}},
    {0x48B7CFA7, 0xE454, 0x4A07, {0xB2, 0x44, 0x88, 0x47, 0x7B, 0xB6, 0x06, 0x9A}},
    {0xC0AD971E, 0x75AA, 0x4ADD, {0xB7, 0x03, 0xA2, 0xBE, 0xC5, 0xCB, 0xDB, 0x2A}},
    true, 3, kParams, 9, kMap, kPresets, 1, CreateAutoWah, "FXAUTOWAH"};

}  // namespace zep::fx
