// Every effect this tree builds, for tests that hold for all of them.
#pragma once

#include <vector>

#include "effects/autopan/AutoPanEffect.h"
#include "effects/autowah/AutoWahEffect.h"
#include "effects/chorus/ChorusEffects.h"
#include "effects/comp/CompressorEffect.h"
#include "effects/distortion/DistortionEffects.h"
#include "effects/echo/EchoEffects.h"
#include "effects/phaser/PhaserEffect.h"
#include "effects/reflection/ReflectionEffects.h"
#include "effects/rotary/RotaryEffect.h"

namespace fxtest {
inline std::vector<const zep::fx::EffectInfo*> AllEffects() {
  return {&zep::fx::kEchoInfo, &zep::fx::kDelayLrInfo, &zep::fx::kDelayLcrInfo, &zep::fx::kCrossDelayInfo,
          &zep::fx::kChorusInfo, &zep::fx::kFlangerInfo, &zep::fx::kSymphonicInfo, &zep::fx::kCompressorInfo,
          &zep::fx::kRotaryInfo, &zep::fx::kPhaserInfo,
          &zep::fx::kAutoPanInfo, &zep::fx::kDistortionInfo, &zep::fx::kAmpSimInfo,
          &zep::fx::kGateReverbInfo, &zep::fx::kEarlyReflectionInfo, &zep::fx::kAutoWahInfo};
}
}  // namespace fxtest
