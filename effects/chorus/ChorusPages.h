// The property page layouts of the chorus-family effects.
#pragma once

#include "effects/page/EffectPage.h"

namespace zep::fx {
extern const EffectPageLayout kChorusPage;  // fxchorus
}  // namespace zep::fx
