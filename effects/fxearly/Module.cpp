// The fxearly deliverable.
#include "effects/framework/EffectModule.h"
#include "effects/reflection/ReflectionEffects.h"

ZEP_EFFECT_MODULE(zep::fx::kEarlyReflectionInfo)
