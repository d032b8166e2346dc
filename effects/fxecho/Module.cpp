// The fxecho deliverable.
#include "effects/echo/EchoEffects.h"
#include "effects/echo/EchoPages.h"
#include "effects/page/EffectPageModule.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kEchoInfo, zep::fx::kEchoPage)
