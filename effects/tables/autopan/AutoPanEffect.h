// The auto pan effect.
#pragma once

#include "effects/framework/EffectInfo.h"

namespace zep::fx {
extern const EffectInfo kAutoPanInfo;  // fxautopan
}  // namespace zep::fx
