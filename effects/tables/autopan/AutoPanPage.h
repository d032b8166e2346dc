// The property page layout of the auto pan effect.
#pragma once

#include "effects/layout/PageLayout.h"

namespace zep::fx {
extern const EffectPageLayout kAutoPanPage;  // fxautopan
}  // namespace zep::fx
