// The two effects on the reflection engine.
#pragma once

#include "effects/framework/EffectInfo.h"

namespace zep::fx {
extern const EffectInfo kGateReverbInfo;       // fxgate: GATE REVERB, REVERSE GATE
extern const EffectInfo kEarlyReflectionInfo;  // fxearly: EARLY REF1, EARLY REF2
}  // namespace zep::fx
