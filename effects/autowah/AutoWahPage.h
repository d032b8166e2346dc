// The property page layout of the auto wah.
#pragma once

#include "effects/page/EffectPage.h"

namespace zep::fx {
extern const EffectPageLayout kAutoWahPage;  // fxautowah (one type, no combo box)
}  // namespace zep::fx
