// The property page layouts of the echo and delay effects.
#pragma once

#include "effects/layout/PageLayout.h"

namespace zep::fx {
extern const EffectPageLayout kEchoPage;        // fxecho
extern const EffectPageLayout kDelayLrPage;     // fxdelay2
extern const EffectPageLayout kDelayLcrPage;    // fxdelay3
extern const EffectPageLayout kCrossDelayPage;  // fxxdelay
}  // namespace zep::fx
