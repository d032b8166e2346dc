// The property page layout of the auto wah.
#pragma once

#include "effects/layout/PageLayout.h"

namespace zep::fx {
extern const EffectPageLayout kAutoWahPage;  // fxautowah (one type, no combo box)
}  // namespace zep::fx
