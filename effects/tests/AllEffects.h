// Every effect this tree builds, for tests that hold for all of them.
#pragma once

#include <vector>

#include "effects/echo/EchoEffects.h"

namespace fxtest {
inline std::vector<const zep::fx::EffectInfo*> AllEffects() {
  return {&zep::fx::kEchoInfo, &zep::fx::kDelayLrInfo, &zep::fx::kDelayLcrInfo, &zep::fx::kCrossDelayInfo};
}
}  // namespace fxtest
