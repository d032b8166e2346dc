#include "effects/tables/echo/EchoEffects.h"

#include "effects/dsp/echo/EchoDelayBlock.h"

namespace zep::fx {

namespace {

EffectDspBlock* CreateEchoDelay() { return new (std::nothrow) EchoDelayBlock(); }

const zep::dmo::ParamDescription kEchoParams[] = {
    IntParam("Lch Delay 1", 1, 3600),      IntParam("Lch Feedback Level", 1, 127), IntParam("Rch Delay 1", 1, 3600),
    IntParam("Rch Feedback Level", 1, 127), IntParam("High Damp", 1, 10),          IntParam("Lch Delay 2", 1, 3600),
    IntParam("Rch Delay 2", 1, 3600),      IntParam("Delay 2 Level", 0, 127),      IntParam("EQ Low Frequency", 8, 40),
    IntParam("EQ Low Gain", 52, 76),       IntParam("EQ High Frequnecy", 28, 58),  IntParam("EQ High Gain", 52, 76),
    IntParam("Dry/Wet Balance", 1, 127)};
const DmoParamMap kEchoMap[] = {{0, 1, 0},  {1, 2, 0},  {2, 3, 0},   {3, 4, 0},   {4, 5, 0},   {5, 6, 0}, {6, 7, 0},
                                {7, 8, 0},  {8, 13, 0}, {9, 14, 0},  {10, 15, 0}, {11, 16, 0}, {12, 10, 0}};
const EffectParamBlock kEchoPresets[] = {{{16, 1700, 85, 1780, 85, 10, 1700, 1780, 0, 0, 40, 0, 60, 28, 64, 46, 64}}};

const zep::dmo::ParamDescription kDelayLrParams[] = {
    IntParam("Lch Delay", 1, 7200),        IntParam("Rch Delay", 1, 7200),      IntParam("Feedback Delay 1", 1, 7200),
    IntParam("Feedback Delay 2", 1, 7200), IntParam("Feedback Level", 1, 127),  IntParam("High Damp", 1, 10),
    IntParam("EQ Low Frequency", 8, 40),   IntParam("EQ Low Gain", 52, 76),     IntParam("EQ High Frequnecy", 28, 58),
    IntParam("EQ High Gain", 52, 76),      IntParam("Dry/Wet Balance", 1, 127)};
const DmoParamMap kDelayLrMap[] = {{0, 1, 0}, {1, 2, 0},  {2, 3, 0},  {3, 4, 0},  {4, 5, 0}, {5, 6, 0},
                                   {6, 13, 0}, {7, 14, 0}, {8, 15, 0}, {9, 16, 0}, {10, 10, 0}};
const EffectParamBlock kDelayLrPresets[] = {{{15, 2500, 3750, 3752, 3750, 87, 10, 0, 0, 0, 32, 0, 60, 28, 64, 46, 64}}};

const zep::dmo::ParamDescription kDelayLcrParams[] = {
    IntParam("Lch Delay", 1, 7200),      IntParam("Rch Delay", 1, 7200),      IntParam("Cch Delay", 1, 7200),
    IntParam("Feedback Delay", 1, 7200), IntParam("Feedback Level", 1, 127),  IntParam("Cch Level", 0, 127),
    IntParam("High Damp", 1, 10),        IntParam("EQ Low Frequency", 8, 40), IntParam("EQ Low Gain", 52, 76),
    IntParam("EQ High Frequnecy", 28, 58), IntParam("EQ High Gain", 52, 76),  IntParam("Dry/Wet Balance", 1, 127)};
const DmoParamMap kDelayLcrMap[] = {{0, 1, 0},  {1, 2, 0},  {2, 3, 0},  {3, 4, 0},   {4, 5, 0},   {5, 6, 0},
                                    {6, 7, 0},  {7, 13, 0}, {8, 14, 0}, {9, 15, 0},  {10, 16, 0}, {11, 10, 0}};
const EffectParamBlock kDelayLcrPresets[] = {{{14, 3333, 1667, 5000, 5000, 84, 100, 9, 0, 0, 32, 0, 60, 28, 64, 46, 64}}};

const zep::dmo::ParamDescription kCrossParams[] = {
    IntParam("L->R Delay", 1, 3600),     IntParam("R->L Delay", 1, 3600),        IntParam("Feedback Level", 1, 127),
    EnumParam("Input Select", 0, 2, "L,R,L&R"), IntParam("High Damp", 1, 10),    IntParam("EQ Low Frequency", 8, 40),
    IntParam("EQ Low Gain", 52, 76),     IntParam("EQ High Frequnecy", 28, 58),  IntParam("EQ High Gain", 52, 76),
    IntParam("Dry/Wet Balance", 1, 127)};
const DmoParamMap kCrossMap[] = {{0, 1, 0}, {1, 2, 0},  {2, 3, 0},  {3, 4, 0},  {4, 5, 0},
                                 {5, 13, 0}, {6, 14, 0}, {7, 15, 0}, {8, 16, 0}, {9, 10, 0}};
const EffectParamBlock kCrossPresets[] = {{{17, 1700, 1750, 111, 1, 10, 0, 0, 0, 0, 32, 0, 60, 28, 64, 46, 64}}};

template <size_t N, size_t M>
constexpr EffectInfo Info(const char* module, const char* display, const char* shortName, CLSID clsid, CLSID page,
                          IID ieff, const zep::dmo::ParamDescription (&params)[N], const DmoParamMap (&map)[N],
                          const EffectParamBlock (&presets)[M]) {
  return {module, display, shortName, clsid, page, ieff, false, 0, params, N, map, presets, M, CreateEchoDelay};
}

}  // namespace

const EffectInfo kEchoInfo =
    Info("fxecho", "ECHO", "echo", {0x6809412C, 0x37E5, 0x4345, {0xB6, 0x5E, 0x29, 0xD2, 0xAF, 0x6C, 0x9A, 0xB3}},
         {0xEAA25138, 0x3390, 0x4E5F, {0xA2, 0x24, 0x75, 0xE3, 0x0E, 0xE3, 0x23, 0xFB}},
         {0xC7B0352E, 0x48D4, 0x4C61, {0xB3, 0x25, 0x0F, 0xC0, 0xF1, 0xAB, 0xA2, 0xD0}}, kEchoParams, kEchoMap,
         kEchoPresets);
const EffectInfo kDelayLrInfo = Info(
    "fxdelay2", "DELAY L,R", "delaylr", {0x5AB5EFEE, 0x00F6, 0x46F3, {0x9C, 0xF6, 0x18, 0xEE, 0x66, 0xC7, 0xEE, 0xA7}},
    {0xBC418A51, 0xA46B, 0x4563, {0xAF, 0x05, 0x31, 0x38, 0xE7, 0x0E, 0x49, 0x4B}},
    {0x844B0E95, 0xB840, 0x4656, {0x99, 0x97, 0x3D, 0x0B, 0x82, 0xBA, 0x1D, 0xD8}}, kDelayLrParams, kDelayLrMap,
    kDelayLrPresets);
const EffectInfo kDelayLcrInfo =
    Info("fxdelay3", "DELAY L,C,R", "delaylcr",
         {0x3ABB43D4, 0xD013, 0x46AE, {0xB1, 0xD5, 0x6F, 0xB2, 0xE6, 0x84, 0x99, 0x2E}},
         {0x9BA6B374, 0x0E75, 0x49A4, {0xA9, 0x6A, 0x10, 0xF6, 0x9D, 0x84, 0xED, 0xC4}},
         {0xAE70CE58, 0x756F, 0x46C5, {0xB8, 0xA7, 0x72, 0x8C, 0xF9, 0x74, 0x48, 0xAF}}, kDelayLcrParams,
         kDelayLcrMap, kDelayLcrPresets);
const EffectInfo kCrossDelayInfo =
    Info("fxxdelay", "CROSS DELAY", "xdelay",
         {0x97D783DF, 0xBF10, 0x4B3E, {0xAC, 0x97, 0xBC, 0x7E, 0x23, 0x51, 0x93, 0x3A}},
         {0x79FDDAD5, 0x6379, 0x45AB, {0x85, 0xAA, 0x51, 0x3B, 0x48, 0x83, 0x03, 0xE4}},
         {0x5BEE2BF4, 0x100D, 0x4489, {0xA8, 0x2E, 0x4D, 0xF7, 0x83, 0x44, 0xA2, 0xC3}}, kCrossParams, kCrossMap,
         kCrossPresets);

}  // namespace zep::fx
