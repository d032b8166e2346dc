// The phaser effect.
#pragma once

#include "effects/framework/EffectInfo.h"

namespace zep::fx {
extern const EffectInfo kPhaserInfo;  // fxphaser: PHASER1, PHASER2
}  // namespace zep::fx
