// The fxflange deliverable.
#include "effects/chorus/ChorusEffects.h"
#include "effects/chorus/ChorusPages.h"
#include "effects/page/EffectPageModule.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kFlangerInfo, zep::fx::kFlangerPage)
