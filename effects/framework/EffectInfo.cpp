/*
 * Maps between a block's type code, held in values[0], and its position in the preset table, and
 * spreads a block over floats ordered by DMO index. An unknown code and an index past the table
 * both resolve to preset 0.
 */
#include "effects/framework/EffectInfo.h"

namespace zep::fx {

uint32_t PresetIndexOf(const EffectInfo& info, int32_t type) {
  for (uint32_t i = 0; i < info.presetCount; ++i)
    if (info.presets[i].values[0] == type) return i;
  return 0;
}

int32_t TypeCodeOf(const EffectInfo& info, uint32_t index) {
  return info.presets[index < info.presetCount ? index : 0].values[0];
}

void BlockToDmoValues(const EffectInfo& info, const EffectParamBlock& block, float* values) {
  for (uint32_t k = 0; k < info.paramCount; ++k) {
    const DmoParamMap& m = info.map[k];
    values[m.dmoIndex] = m.blockIndex == 0 ? static_cast<float>(PresetIndexOf(info, block.values[0]))
                                  : static_cast<float>(static_cast<uint32_t>(block.values[m.blockIndex]));
  }
}

}  // namespace zep::fx
