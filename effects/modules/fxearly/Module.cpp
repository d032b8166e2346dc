// The fxearly deliverable.
#include "effects/page/EffectPageModule.h"
#include "effects/tables/reflection/ReflectionEffects.h"
#include "effects/tables/reflection/ReflectionPages.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kEarlyReflectionInfo, zep::fx::kEarlyReflectionPage)
