// The fxphaser deliverable.
#include "effects/page/EffectPageModule.h"
#include "effects/phaser/PhaserEffect.h"
#include "effects/phaser/PhaserPage.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kPhaserInfo, zep::fx::kPhaserPage)
