// The rotary speaker effect.
#pragma once

#include "effects/framework/EffectInfo.h"

namespace zep::fx {
extern const EffectInfo kRotaryInfo;  // fxrotary
}  // namespace zep::fx
