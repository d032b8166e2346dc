// The fxampsim deliverable.
#include "effects/distortion/DistortionEffects.h"
#include "effects/framework/EffectModule.h"

ZEP_EFFECT_MODULE(zep::fx::kAmpSimInfo)
