// The fxautowah deliverable.
#include "effects/autowah/AutoWahEffect.h"
#include "effects/autowah/AutoWahPage.h"
#include "effects/page/EffectPageModule.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kAutoWahInfo, zep::fx::kAutoWahPage)
