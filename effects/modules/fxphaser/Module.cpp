// The fxphaser deliverable.
#include "effects/tables/phaser/PhaserEffect.h"
#include "effects/tables/phaser/PhaserPage.h"
#include "effects/modules/Exports.h"

ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kPhaserInfo, zep::fx::kPhaserPage)
