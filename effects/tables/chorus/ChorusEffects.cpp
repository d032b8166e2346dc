#include "effects/tables/chorus/ChorusEffects.h"

#include "effects/dsp/chorus/ChorusFamilyBlock.h"

namespace zep::fx {

namespace {

EffectDspBlock* CreateChorusFamily() { return new (std::nothrow) ChorusFamilyBlock(); }

const zep::dmo::ParamDescription kChorusParams[] = {
    EnumParam("Filter Type", 0, 7, "CHORUS1,CHORUS2,CHORUS3,CHORUS4,CELESTE1,CELESTE2,CELESTE3,CELESTE4"),
    IntParam("LFO Frequency", 0, 127),    IntParam("LFO Depth", 0, 127),      IntParam("Feedback Level", 1, 127),
    IntParam("Delay Offset", 0, 127),     IntParam("EQ Low Frequency", 8, 40), IntParam("EQ Low Gain", 52, 76),
    IntParam("EQ High Frequnecy", 28, 58), IntParam("EQ High Gain", 52, 76),
    NamedIntParam("Input Mode", 0, 1, "mono,stereo"), IntParam("Dry/Wet Balance", 1, 127)};
const DmoParamMap kChorusMap[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0},  {4, 4, 0},  {5, 6, 0},
                                  {6, 7, 0}, {7, 8, 0}, {8, 9, 0}, {9, 15, 0}, {10, 10, 0}};
const EffectParamBlock kChorusPresets[] = {
    {{2, 6, 54, 72, 106, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 0, 0}},
    {{3, 8, 55, 64, 30, 0, 28, 62, 42, 58, 64, 46, 64, 10, 0, 0, 0}},
    {{4, 4, 80, 64, 97, 0, 28, 64, 46, 66, 64, 46, 64, 10, 0, 0, 0}},
    {{20, 9, 35, 69, 75, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 1, 0}},
    {{5, 12, 24, 64, 0, 0, 28, 64, 46, 64, 64, 40, 68, 10, 0, 0, 0}},
    {{6, 28, 14, 88, 6, 0, 28, 62, 42, 60, 64, 40, 68, 10, 0, 0, 0}},
    {{7, 5, 65, 44, 16, 0, 28, 64, 46, 68, 74, 40, 68, 10, 0, 0, 0}},
    {{21, 8, 35, 64, 18, 0, 28, 64, 51, 68, 84, 40, 68, 10, 0, 1, 0}},
};

const zep::dmo::ParamDescription kFlangerParams[] = {
    EnumParam("Filter Type", 0, 2, "FLANGER1,FLANGER2,FLANGER3"),
    IntParam("LFO Frequency", 0, 127),    IntParam("LFO Depth", 0, 127),      IntParam("Feedback Level", 1, 127),
    IntParam("Delay Offset", 0, 63),      IntParam("EQ Low Frequency", 8, 40), IntParam("EQ Low Gain", 52, 76),
    IntParam("EQ High Frequnecy", 28, 58), IntParam("EQ High Gain", 52, 76),
    IntParam("LFO Phase Difference", 4, 124), IntParam("Dry/Wet Balance", 1, 127)};
const DmoParamMap kFlangerMap[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0},  {4, 4, 0},  {5, 6, 0},
                                   {6, 7, 0}, {7, 8, 0}, {8, 9, 0}, {9, 14, 0}, {10, 10, 0}};
const EffectParamBlock kFlangerPresets[] = {
    {{8, 6, 12, 104, 3, 0, 28, 64, 56, 62, 69, 40, 64, 10, 64, 0, 0}},
    {{9, 8, 20, 9, 1, 0, 28, 64, 54, 62, 74, 40, 64, 10, 64, 0, 0}},
    {{22, 4, 65, 115, 1, 0, 14, 61, 54, 63, 64, 40, 64, 10, 4, 1, 0}},
};

const zep::dmo::ParamDescription kSymphonicParams[] = {
    IntParam("LFO Frequency", 0, 127),    IntParam("LFO Depth", 0, 127),      IntParam("Delay Offset", 0, 127),
    IntParam("EQ Low Frequency", 8, 40),  IntParam("EQ Low Gain", 52, 76),    IntParam("EQ High Frequnecy", 28, 58),
    IntParam("EQ High Gain", 52, 76),     IntParam("Dry/Wet Balance", 1, 127)};
const DmoParamMap kSymphonicMap[] = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 6, 0},
                                     {4, 7, 0}, {5, 8, 0}, {6, 9, 0}, {7, 10, 0}};
const EffectParamBlock kSymphonicPresets[] = {{{10, 12, 40, 16, 0, 0, 28, 64, 46, 64, 59, 46, 64, 10, 0, 0, 0}}};

}  // namespace

const EffectInfo kChorusInfo = {
    "fxchorus", "CHORUS", "chorus",
    {0x02EB3565, 0x7EEB, 0x4AD6, {0x9C, 0x77, 0xF9, 0xFF, 0xA5, 0xF4, 0x9B, 0x35}},
    {0x76C47298, 0xC1AC, 0x4A6C, {0xB8, 0xDC, 0x9B, 0x33, 0xE9, 0xF5, 0x29, 0x76}},
    {0x327E12AA, 0x0AAE, 0x487B, {0xBE, 0xBD, 0xC4, 0xAE, 0x5F, 0xC0, 0x23, 0x54}},
    true, 0, kChorusParams, 11, kChorusMap, kChorusPresets, 8, CreateChorusFamily};

const EffectInfo kFlangerInfo = {
    "fxflange", "FLANGER", "flange",
    {0x6045274B, 0xC65B, 0x43AD, {0xB5, 0x30, 0x03, 0x0E, 0x0B, 0x59, 0x29, 0x76}},
    {0xEF88311B, 0x6068, 0x4B4A, {0x9A, 0xAF, 0x66, 0x37, 0xF7, 0x98, 0x34, 0x82}},
    {0x3F5B0F8A, 0xE87D, 0x42F7, {0x86, 0xA6, 0x60, 0x24, 0x6F, 0xAB, 0xAC, 0xD3}},
    true, 0, kFlangerParams, 11, kFlangerMap, kFlangerPresets, 3, CreateChorusFamily};

const EffectInfo kSymphonicInfo = {
    "fxsymph", "SYMPHONIC", "symphonic",
    {0x1F42C384, 0xCB8E, 0x4789, {0x91, 0x91, 0x94, 0xC1, 0xE1, 0x12, 0xA7, 0x90}},
    {0x28E91F44, 0xB30B, 0x41B0, {0xAF, 0x10, 0x7F, 0x4F, 0xF0, 0x75, 0x8D, 0xFC}},
    {0xC634F87D, 0x2A46, 0x4B92, {0x8C, 0x1B, 0x7F, 0x2A, 0x8F, 0x45, 0x9E, 0xB6}},
    true, 0, kSymphonicParams, 8, kSymphonicMap, kSymphonicPresets, 1, CreateChorusFamily};

}  // namespace zep::fx
