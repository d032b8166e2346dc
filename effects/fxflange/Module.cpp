// The fxflange deliverable.
#include "effects/chorus/ChorusEffects.h"
#include "effects/framework/EffectModule.h"

ZEP_EFFECT_MODULE(zep::fx::kFlangerInfo)
