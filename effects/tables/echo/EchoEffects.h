// The four effects on the echo and delay block.
#pragma once

#include "effects/framework/EffectInfo.h"

namespace zep::fx {
extern const EffectInfo kEchoInfo;        // fxecho, type 16
extern const EffectInfo kDelayLrInfo;     // fxdelay2, type 15
extern const EffectInfo kDelayLcrInfo;    // fxdelay3, type 14
extern const EffectInfo kCrossDelayInfo;  // fxxdelay, type 17
}  // namespace zep::fx
