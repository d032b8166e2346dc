// The fxautopan deliverable.
#include "effects/autopan/AutoPanEffect.h"
#include "effects/framework/EffectModule.h"

ZEP_EFFECT_MODULE(zep::fx::kAutoPanInfo)
