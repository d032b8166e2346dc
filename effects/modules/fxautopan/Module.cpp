// The fxautopan deliverable.
#include "effects/tables/autopan/AutoPanEffect.h"
#include "effects/tables/autopan/AutoPanPage.h"
#include "effects/modules/Exports.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kAutoPanInfo, zep::fx::kAutoPanPage)
