// The property page layouts of the chorus-family effects.
#pragma once

#include "effects/layout/PageLayout.h"

namespace zep::fx {
extern const EffectPageLayout kChorusPage;     // fxchorus
extern const EffectPageLayout kFlangerPage;    // fxflange
extern const EffectPageLayout kSymphonicPage;  // fxsymph (one type, no combo box)
}  // namespace zep::fx
