#include "effects/tables/autopan/AutoPanEffect.h"

#include "effects/dsp/autopan/AutoPanBlock.h"

namespace zep::fx {

namespace {

EffectDspBlock* CreateAutoPan() { return new (std::nothrow) AutoPanBlock(); }

const zep::dmo::ParamDescription kParams[] = {
    IntParam("LFO Frequency", 0, 127), IntParam("L/R Depth", 0, 127), IntParam("F/R Depth", 0, 127),
    EnumParam("PAN Direction", 0, 5, "L<->R,L->R,L<-R,Lturn,Rturn"), IntParam("EQ Low Frequency", 8, 40),
    IntParam("EQ Low Gain", 52, 76),   IntParam("EQ High Frequency", 28, 58), IntParam("EQ High Gain", 52, 76)};
const DmoParamMap kMap[] = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 0}, {4, 6, 0}, {5, 7, 0}, {6, 8, 0}, {7, 9, 0}};
const EffectParamBlock kPresets[] = {{{13, 20, 90, 20, 5, 0, 28, 64, 46, 68, 127, 40, 64, 10, 0, 0, 0}}};

}  // namespace

const EffectInfo kAutoPanInfo = {
    "fxautopan", "AUTO PAN", "apan",
    {0x1D3351E9, 0xCD04, 0x4874, {0x8C, 0xC6, 0x9D, 0xEE, 0x09, 0x14, 0xDD, 0x50}},
    {0x062159D9, 0xFAB6, 0x46A3, {0xBF, 0xC2, 0x8A, 0x03, 0x66, 0xDA, 0xFA, 0x69}},
    {0x3D8C4AD9, 0x163A, 0x4811, {0x8C, 0x1B, 0x0A, 0xE8, 0xDC, 0xF6, 0x28, 0x28}},
    false, 0, kParams, 8, kMap, kPresets, 1, CreateAutoPan};

}  // namespace zep::fx
