// The property page layouts of the distortion and amp simulator effects.
#pragma once

#include "effects/page/EffectPage.h"

namespace zep::fx {
extern const EffectPageLayout kDistortionPage;  // fxdistort
extern const EffectPageLayout kAmpSimPage;      // fxampsim (one type, no combo box)
}  // namespace zep::fx
