// The fxcomp deliverable.
#include "effects/tables/comp/CompressorEffect.h"
#include "effects/tables/comp/CompressorPage.h"
#include "effects/modules/Exports.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kCompressorInfo, zep::fx::kCompressorPage)
