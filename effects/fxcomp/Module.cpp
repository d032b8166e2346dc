// The fxcomp deliverable.
#include "effects/comp/CompressorEffect.h"
#include "effects/framework/EffectModule.h"

ZEP_EFFECT_MODULE(zep::fx::kCompressorInfo)
