// The identity and tables that make one effect deliverable out of the shared effect object.
#pragma once

#include <cstdint>

#include "effects/core/EffectDspBlock.h"
#include "interfaces/EffectParams.h"
#include "platform/dmo/ParamManager.h"

namespace zep::fx {

// One DMO parameter: the block element it writes (0 = the type selector) and an offset.
struct DmoParamMap {
  uint16_t dmoIndex;
  uint16_t blockIndex;
  uint16_t offset;
};

struct EffectInfo {
  const char* module;       // "fxecho"
  const char* displayName;  // "ECHO": the effects key value and the page title
  const char* shortName;    // "echo"
  CLSID clsid;
  CLSID pageClsid;
  IID ieff;                 // the deliverable's own identity interface
  bool monoAllowed;
  int program;              // engine program, the high byte of the DSP type word
  const zep::dmo::ParamDescription* params;  // neutral values are filled from presets[0]
  uint32_t paramCount;
  const DmoParamMap* map;
  const EffectParamBlock* presets;  // the first is the factory preset
  uint32_t presetCount;
  EffectDspBlock* (*createDsp)();
  const char* progName = nullptr;  // ProgID and description name when it differs from module
  bool meter = false;              // answers ICompressorMeter
};

// Curve capabilities of integer and enumeration parameters.
inline constexpr MP_CAPS kIntCurves =
    MP_CAPS_CURVE_JUMP | MP_CAPS_CURVE_LINEAR | MP_CAPS_CURVE_SQUARE | MP_CAPS_CURVE_INVSQUARE | MP_CAPS_CURVE_SINE;
inline constexpr MP_CAPS kEnumCurves = MP_CAPS_CURVE_JUMP;

// Table helpers.
constexpr zep::dmo::ParamDescription IntParam(const char* label, float lo, float hi) {
  return {MPT_INT, kIntCurves, lo, hi, 0, label, "", ""};
}
constexpr zep::dmo::ParamDescription EnumParam(const char* label, float lo, float hi, const char* names) {
  return {MPT_ENUM, kEnumCurves, lo, hi, 0, label, "", names};
}
// An integer parameter with value names and the jump curve only.
constexpr zep::dmo::ParamDescription NamedIntParam(const char* label, float lo, float hi, const char* names) {
  return {MPT_INT, kEnumCurves, lo, hi, 0, label, "", names};
}

// Position of the preset whose type code is `type`; 0 when none has it.
uint32_t PresetIndexOf(const EffectInfo& info, int32_t type);
// Type code of preset `index`; the first preset's for an index past the table.
int32_t TypeCodeOf(const EffectInfo& info, uint32_t index);
// DMO value of each parameter for a block (the type selector gives the preset position).
void BlockToDmoValues(const EffectInfo& info, const EffectParamBlock& block, float* values);

}  // namespace zep::fx
