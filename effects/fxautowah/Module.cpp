// The fxautowah deliverable.
#include "effects/autowah/AutoWahEffect.h"
#include "effects/framework/EffectModule.h"

ZEP_EFFECT_MODULE(zep::fx::kAutoWahInfo)
