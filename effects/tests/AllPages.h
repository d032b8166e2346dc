// Every effect with its page layout (the lines of modules/EffectList.h).
#pragma once

#include <vector>

#include "effects/tables/autopan/AutoPanPage.h"
#include "effects/tables/autowah/AutoWahPage.h"
#include "effects/tables/chorus/ChorusPages.h"
#include "effects/tables/comp/CompressorPage.h"
#include "effects/tables/distortion/DistortionPages.h"
#include "effects/tables/echo/EchoPages.h"
#include "effects/tables/phaser/PhaserPage.h"
#include "effects/tables/reflection/ReflectionPages.h"
#include "effects/tables/rotary/RotaryPage.h"
#include "effects/tests/AllEffects.h"

namespace fxtest {
// Both pointers refer to namespace-scope constants, so the pair owns nothing and can be copied
// freely.
struct EffectAndPage {
  const zep::fx::EffectInfo* info;
  const zep::fx::EffectPageLayout* page;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EffectAndPage.
inline void PrintTo(const EffectAndPage& e, std::ostream* os) { *os << e.info->module; }
// The macro turns each list line into one info and page pair, using two of its four arguments.
inline std::vector<EffectAndPage> AllPages() {
  return {
#define ZEP_EFFECT(module, family, info, page) {&zep::fx::info, &zep::fx::page},
#include "effects/modules/EffectList.h"
#undef ZEP_EFFECT
  };
}
}  // namespace fxtest
