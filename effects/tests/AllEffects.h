// Every effect this tree builds (the lines of modules/EffectList.h), for tests that hold for
// all of them.
#pragma once

#include <vector>

#include "effects/tables/autopan/AutoPanEffect.h"
#include "effects/tables/autowah/AutoWahEffect.h"
#include "effects/tables/chorus/ChorusEffects.h"
#include "effects/tables/comp/CompressorEffect.h"
#include "effects/tables/distortion/DistortionEffects.h"
#include "effects/tables/echo/EchoEffects.h"
#include "effects/tables/phaser/PhaserEffect.h"
#include "effects/tables/reflection/ReflectionEffects.h"
#include "effects/tables/rotary/RotaryEffect.h"

namespace fxtest {
inline std::vector<const zep::fx::EffectInfo*> AllEffects() {
  return {
#define ZEP_EFFECT(module, family, info, page) &zep::fx::info,
#include "effects/modules/EffectList.h"
#undef ZEP_EFFECT
  };
}
}  // namespace fxtest
