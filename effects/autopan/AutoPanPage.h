// The property page layout of the auto pan effect.
#pragma once

#include "effects/page/EffectPage.h"

namespace zep::fx {
extern const EffectPageLayout kAutoPanPage;  // fxautopan
}  // namespace zep::fx
