// The fxrotary deliverable.
#include "effects/page/EffectPageModule.h"
#include "effects/rotary/RotaryEffect.h"
#include "effects/rotary/RotaryPage.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kRotaryInfo, zep::fx::kRotaryPage)
