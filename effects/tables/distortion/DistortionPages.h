// The property page layouts of the distortion and amp simulator effects.
#pragma once

#include "effects/layout/PageLayout.h"

namespace zep::fx {
extern const EffectPageLayout kDistortionPage;  // fxdistort
extern const EffectPageLayout kAmpSimPage;      // fxampsim (one type, no combo box)
}  // namespace zep::fx
