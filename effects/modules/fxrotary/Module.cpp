// The fxrotary deliverable.
#include "effects/page/EffectPageModule.h"
#include "effects/tables/rotary/RotaryEffect.h"
#include "effects/tables/rotary/RotaryPage.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kRotaryInfo, zep::fx::kRotaryPage)
