// The auto wah effect.
#pragma once

#include "effects/framework/EffectInfo.h"

namespace zep::fx {
extern const EffectInfo kAutoWahInfo;  // fxautowah
}  // namespace zep::fx
