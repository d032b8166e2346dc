// The fxphaser deliverable.
#include "effects/framework/EffectModule.h"
#include "effects/phaser/PhaserEffect.h"

ZEP_EFFECT_MODULE(zep::fx::kPhaserInfo)
