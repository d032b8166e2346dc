// The fxautowah deliverable.
#include "effects/tables/autowah/AutoWahEffect.h"
#include "effects/tables/autowah/AutoWahPage.h"
#include "effects/modules/Exports.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kAutoWahInfo, zep::fx::kAutoWahPage)
