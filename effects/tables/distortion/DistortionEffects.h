// The two effects on the distortion engine.
#pragma once

#include "effects/framework/EffectInfo.h"

namespace zep::fx {
extern const EffectInfo kDistortionInfo;  // fxdistort: DISTORTION, OVERDRIVE
extern const EffectInfo kAmpSimInfo;      // fxampsim: AMP SIMULATOR
}  // namespace zep::fx
