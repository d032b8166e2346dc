// The fxsymph deliverable.
#include "effects/tables/chorus/ChorusEffects.h"
#include "effects/tables/chorus/ChorusPages.h"
#include "effects/modules/Exports.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kSymphonicInfo, zep::fx::kSymphonicPage)
