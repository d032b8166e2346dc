// The fxphaser deliverable.
#include "effects/page/EffectPageModule.h"
#include "effects/tables/phaser/PhaserEffect.h"
#include "effects/tables/phaser/PhaserPage.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kPhaserInfo, zep::fx::kPhaserPage)
