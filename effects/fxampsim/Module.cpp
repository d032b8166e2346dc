// The fxampsim deliverable.
#include "effects/distortion/DistortionEffects.h"
#include "effects/distortion/DistortionPages.h"
#include "effects/page/EffectPageModule.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kAmpSimInfo, zep::fx::kAmpSimPage)
