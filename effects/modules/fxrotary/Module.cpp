// The fxrotary deliverable.
#include "effects/tables/rotary/RotaryEffect.h"
#include "effects/tables/rotary/RotaryPage.h"
#include "effects/modules/Exports.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kRotaryInfo, zep::fx::kRotaryPage)
