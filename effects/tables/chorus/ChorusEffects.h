// The three effects on the chorus-family block.
#pragma once

#include "effects/framework/EffectInfo.h"

namespace zep::fx {
extern const EffectInfo kChorusInfo;     // fxchorus: CHORUS1-4, CELESTE1-4
extern const EffectInfo kFlangerInfo;    // fxflange: FLANGER1-3
extern const EffectInfo kSymphonicInfo;  // fxsymph: SYMPHONIC
}  // namespace zep::fx
