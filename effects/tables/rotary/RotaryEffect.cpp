#include "effects/tables/rotary/RotaryEffect.h"

#include "effects/dsp/rotary/RotaryBlock.h"

namespace zep::fx {

namespace {

EffectDspBlock* CreateRotary() { return new (std::nothrow) RotaryBlock(); }

const zep::dmo::ParamDescription kParams[] = {
    IntParam("LFO Frequency", 0, 127),   IntParam("LFO Depth", 0, 127),         IntParam("EQ Low Frequency", 8, 40),
    IntParam("EQ Low Gain", 52, 76),     IntParam("EQ High Frequency", 28, 58), IntParam("EQ High Gain", 52, 76),
    IntParam("Dry/Wet Balance", 1, 127)};
const DmoParamMap kMap[] = {{0, 1, 0}, {1, 2, 0}, {2, 6, 0}, {3, 7, 0}, {4, 8, 0}, {5, 9, 0}, {6, 10, 0}};
const EffectParamBlock kPresets[] = {{{11, 81, 35, 0, 0, 0, 24, 60, 45, 54, 127, 33, 52, 30, 0, 0, 0}}};

}  // namespace

const EffectInfo kRotaryInfo = {
    "fxrotary", "ROTARY SPEAKER", "rtsp",
    {0x6580C119, 0x769D, 0x44E9, {0xA1, 0xA2, 0xD6, 0x28, 0xA4, 0xF8, 0x03, 0x53}},
    {0x2F9F9643, 0x31A5, 0x45FF, {0x9D, 0xCC, 0xEB, 0x2C, 0x68, 0x01, 0x2A, 0xAD}},
    {0x30D9403E, 0x8BB8, 0x493B, {0xA3, 0x8D, 0xB5, 0x0B, 0x93, 0x06, 0x5A, 0xD3}},
    false, 0, kParams, 7, kMap, kPresets, 1, CreateRotary};

}  // namespace zep::fx
