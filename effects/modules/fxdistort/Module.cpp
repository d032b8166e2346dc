// The fxdistort deliverable.
#include "effects/tables/distortion/DistortionEffects.h"
#include "effects/tables/distortion/DistortionPages.h"
#include "effects/modules/Exports.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kDistortionInfo, zep::fx::kDistortionPage)
