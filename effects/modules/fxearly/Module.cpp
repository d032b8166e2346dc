// The fxearly deliverable.
#include "effects/tables/reflection/ReflectionEffects.h"
#include "effects/tables/reflection/ReflectionPages.h"
#include "effects/modules/Exports.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kEarlyReflectionInfo, zep::fx::kEarlyReflectionPage)
