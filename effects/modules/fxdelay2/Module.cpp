// The fxdelay2 deliverable.
#include "effects/tables/echo/EchoEffects.h"
#include "effects/tables/echo/EchoPages.h"
#include "effects/modules/Exports.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kDelayLrInfo, zep::fx::kDelayLrPage)
