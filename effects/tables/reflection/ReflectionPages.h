// The property page layouts of the gate reverb and early reflection effects.
#pragma once

#include "effects/layout/PageLayout.h"

namespace zep::fx {
extern const EffectPageLayout kGateReverbPage;       // fxgate
extern const EffectPageLayout kEarlyReflectionPage;  // fxearly
}  // namespace zep::fx
