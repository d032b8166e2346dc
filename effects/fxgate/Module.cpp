// The fxgate deliverable.
#include "effects/page/EffectPageModule.h"
#include "effects/reflection/ReflectionEffects.h"
#include "effects/reflection/ReflectionPages.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kGateReverbInfo, zep::fx::kGateReverbPage)
