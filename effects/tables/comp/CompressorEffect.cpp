#include "effects/tables/comp/CompressorEffect.h"

#include "effects/dsp/comp/CompressorBlock.h"

namespace zep::fx {

namespace {

EffectDspBlock* CreateCompressor() { return new (std::nothrow) CompressorBlock(); }

const zep::dmo::ParamDescription kParams[] = {IntParam("Attack", 0, 19), IntParam("Release", 0, 15),
                                              IntParam("Threashold", 79, 121), IntParam("Ratio", 0, 7),
                                              IntParam("Output Level", 0, 127)};
const DmoParamMap kMap[] = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 0}, {4, 5, 0}};
const EffectParamBlock kPresets[] = {{{0, 16, 2, 103, 1, 56, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}};

}  // namespace

const EffectInfo kCompressorInfo = {
    "fxcomp", "COMPRESSOR", "comp",
    {0x27D99B2A, 0x8B6F, 0x40FE, {0xA9, 0x69, 0x6D, 0x5A, 0x29, 0x31, 0x97, 0x4E}},
    {0x40768C11, 0xB51B, 0x4B4F, {0xAA, 0x26, 0x16, 0x70, 0x9C, 0x9E, 0xB6, 0x7A}},
    {0x334D049B, 0x1E1B, 0x45A0, {0x97, 0x78, 0x02, 0x44, 0x33, 0xCD, 0xD2, 0x21}},
    true, 0, kParams, 5, kMap, kPresets, 1, CreateCompressor, "FXCOMP", true};

}  // namespace zep::fx
