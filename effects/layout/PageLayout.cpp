#include "effects/layout/PageLayout.h"

#include <algorithm>

#include "effects/framework/EffectInfo.h"

namespace zep::fx {

namespace {

void Narrow(const EffectInfo& info, int param, int layoutLo, int layoutHi, int* lo, int* hi) {
  *lo = layoutLo;
  *hi = layoutHi;
  for (uint32_t k = 0; k < info.paramCount; ++k) {
    const DmoParamMap& m = info.map[k];
    if (m.blockIndex != param + 1) continue;
    const zep::dmo::ParamDescription& d = info.params[m.dmoIndex];
    *lo = std::max(*lo, m.offset + static_cast<int>(d.minValue));
    *hi = std::min(*hi, m.offset + static_cast<int>(d.maxValue));
  }
}

}  // namespace

void PageControlRange(const EffectInfo& info, const TableControlDesc& d, int* lo, int* hi) {
  Narrow(info, d.param, d.lo, d.hi, lo, hi);
}

void PageControlRange(const EffectInfo& info, const FloatControlDesc& d, int* lo, int* hi) {
  Narrow(info, d.param, d.lo, d.hi, lo, hi);
}

}  // namespace zep::fx
