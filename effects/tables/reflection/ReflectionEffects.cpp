#include "effects/tables/reflection/ReflectionEffects.h"

#include "effects/dsp/reflection/ReflectionBlock.h"

namespace zep::fx {

namespace {

EffectDspBlock* CreateReflection() { return new (std::nothrow) ReflectionBlock(); }

#define ZEP_REFLECTION_PARAMS(types, patterns, patternMax)                                                   \
  {EnumParam("Filter Type", 0, 1, types),   EnumParam("Type", 0, patternMax, patterns),                      \
   IntParam("Room Size", 0, 44),            IntParam("Diffusion", 0, 10),                                    \
   IntParam("Initial Delay", 0, 63),        IntParam("Feedback Level", 1, 127),                              \
   IntParam("HPF Cutoff", 0, 52),           IntParam("LPF Cutoff", 34, 60),                                  \
   IntParam("Liveness", 0, 10),             IntParam("Density", 0, 3),                                       \
   IntParam("High Damp", 1, 10),            IntParam("Dry/Wet Balance", 1, 127)}

const zep::dmo::ParamDescription kGateParams[] = ZEP_REFLECTION_PARAMS("GATE REVERB,REVERSE GATE", "TypeA,TypeB", 1);
const zep::dmo::ParamDescription kEarlyParams[] = ZEP_REFLECTION_PARAMS("ER1,ER2", "S-H,L-H,Rdm,Rvs,Plt,Spr", 5);
#undef ZEP_REFLECTION_PARAMS

const DmoParamMap kMap[] = {{0, 0, 0}, {1, 1, 0},  {2, 2, 0},   {3, 3, 0},   {4, 4, 0},   {5, 5, 0},
                            {6, 6, 0}, {7, 7, 0},  {8, 11, 0},  {9, 12, 0},  {10, 13, 0}, {11, 10, 0}};
const EffectParamBlock kGatePresets[] = {{{3, 0, 12, 6, 10, 64, 0, 44, 0, 0, 43, 5, 3, 9, 0, 0, 0}},
                                         {{4, 1, 16, 8, 18, 64, 0, 47, 0, 0, 43, 7, 3, 9, 0, 0, 0}}};
const EffectParamBlock kEarlyPresets[] = {{{1, 0, 19, 8, 16, 64, 0, 42, 0, 0, 39, 6, 0, 6, 0, 0, 0}},
                                          {{2, 2, 7, 10, 16, 64, 3, 46, 0, 0, 32, 6, 2, 6, 0, 0, 0}}};

}  // namespace

const EffectInfo kGateReverbInfo = {
    "fxgate", "GATE REVERB", "gate",
    {0x39F6A594, 0x62F8, 0x4F58, {0xBA, 0x50, 0x50, 0x7A, 0x48, 0xCF, 0xED, 0xC2}},
    {0x094C61E2, 0x1DC8, 0x4A3D, {0x81, 0x77, 0x43, 0xB9, 0x25, 0x80, 0x51, 0xE1}},
    {0xF428F213, 0xE221, 0x4228, {0x86, 0xD4, 0xA1, 0x5E, 0xF5, 0x44, 0x5F, 0xA4}},
    true, 2, kGateParams, 12, kMap, kGatePresets, 2, CreateReflection, "FXGATE"};

const EffectInfo kEarlyReflectionInfo = {
    "fxearly", "EARLY REFLECTION", "er",
    {0x97139741, 0x464A, 0x4B56, {0x96, 0x04, 0xD2, 0x52, 0xF8, 0x6A, 0x0B, 0x55}},
    {0x3D3B5EED, 0x4A9E, 0x407B, {0x90, 0xB9, 0x0D, 0x4A, 0x5E, 0x38, 0xD5, 0xA1}},
    {0x8B3E9254, 0xE647, 0x4E65, {0x9E, 0x34, 0xBF, 0xD3, 0x13, 0x02, 0x25, 0xB6}},
    true, 2, kEarlyParams, 12, kMap, kEarlyPresets, 2, CreateReflection, "FXEARLY"};

}  // namespace zep::fx
