// The property page layouts of the echo and delay effects.
#pragma once

#include "effects/page/EffectPage.h"

namespace zep::fx {
extern const EffectPageLayout kEchoPage;
}  // namespace zep::fx
