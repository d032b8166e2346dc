// The fxecho deliverable.
#include "effects/tables/echo/EchoEffects.h"
#include "effects/tables/echo/EchoPages.h"
#include "effects/modules/Exports.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kEchoInfo, zep::fx::kEchoPage)
