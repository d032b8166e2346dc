// The property page layout of the rotary speaker.
#pragma once

#include "effects/layout/PageLayout.h"

namespace zep::fx {
extern const EffectPageLayout kRotaryPage;  // fxrotary
}  // namespace zep::fx
