#include "effects/tables/distortion/DistortionEffects.h"

#include "effects/dsp/distortion/DistortionBlock.h"

namespace zep::fx {

namespace {

EffectDspBlock* CreateDistortion() { return new (std::nothrow) DistortionBlock(); }

const zep::dmo::ParamDescription kDistParams[] = {
    EnumParam("Filter Type", 0, 1, "DISTORTION,OVERDRIVE"), IntParam("Drive", 0, 127),
    IntParam("LPF Cutoff", 34, 60),       IntParam("Output Level", 0, 127),   IntParam("EQ Low Frequency", 8, 40),
    IntParam("EQ Low Gain", 52, 76),      IntParam("EQ Mid Frequency", 28, 54), IntParam("EQ Mid Gain", 52, 76),
    IntParam("EQ Mid Width", 10, 120),    IntParam("Edge(Clip Curve)", 0, 127), IntParam("Sensitivity", 0, 24),
    IntParam("Dry/Wet Balance", 1, 127)};
const DmoParamMap kDistMap[] = {{0, 0, 0}, {1, 1, 0}, {2, 4, 0}, {3, 5, 0},  {4, 2, 0},   {5, 3, 0},
                                {6, 7, 0}, {7, 8, 0}, {8, 9, 0}, {9, 11, 0}, {10, 12, 0}, {11, 10, 0}};
const EffectParamBlock kDistPresets[] = {{{5, 18, 21, 67, 53, 70, 0, 43, 69, 15, 127, 38, 12, 0, 0, 0, 0}},
                                        {{6, 12, 24, 65, 47, 72, 0, 42, 72, 15, 127, 0, 12, 0, 0, 0, 0}}};

const zep::dmo::ParamDescription kAmpParams[] = {
    IntParam("Drive", 0, 127),           EnumParam("AMP Type", 0, 3, "Off,Stack,Combo,Tube"),
    IntParam("LPF Cutoff", 34, 60),      IntParam("Output Level", 0, 127), IntParam("Edge(Clip Curve)", 0, 127),
    IntParam("Sensitivity", 0, 24),      IntParam("Dry/Wet Balance", 1, 127)};
const DmoParamMap kAmpMap[] = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 0}, {4, 11, 0}, {5, 12, 0}, {6, 10, 0}};
const EffectParamBlock kAmpPresets[] = {{{7, 15, 1, 48, 64, 0, 0, 0, 0, 0, 127, 30, 12, 0, 0, 0, 0}}};

}  // namespace

const EffectInfo kDistortionInfo = {
    "fxdistort", "DISTORTION/OVERDRIVE", "dist",
    {0xF730D4EE, 0xA2B1, 0x474B, {0x82, 0x80, 0xC1, 0xDD, 0x18, 0xF2, 0xD9, 0x00}},
    {0xA1FC2AA0, 0xFA11, 0x46AB, {0x9E, 0xC4, 0x49, 0x52, 0xC5, 0xEF, 0xD1, 0x5A}},
    {0x73C0693A, 0xBF24, 0x4FF8, {0x8F, 0x87, 0xF1, 0x8F, 0x10, 0x1D, 0x2B, 0xCD}},
    true, 2, kDistParams, 12, kDistMap, kDistPresets, 2, CreateDistortion, "FXDISTORT"};

const EffectInfo kAmpSimInfo = {
    "fxampsim", "AMP SIMULATOR", "amp",
    {0x0E4035A4, 0x2667, 0x446C, {0x94, 0x2C, 0xDE, 0x7E, 0x1B, 0x5E, 0xCD, 0x66}},
    {0x600EF1D3, 0x2D15, 0x4169, {0xB2, 0xF7, 0x05, 0x97, 0xE5, 0xD3, 0x86, 0xD0}},
    {0xFD769841, 0xFD40, 0x45E8, {0xA9, 0x0D, 0xE0, 0x1B, 0x6B, 0xFA, 0x0C, 0x19}},
    true, 2, kAmpParams, 7, kAmpMap, kAmpPresets, 1, CreateDistortion, "FXAMPSIM"};

}  // namespace zep::fx
