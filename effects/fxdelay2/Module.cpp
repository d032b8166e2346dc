// The fxdelay2 deliverable.
#include "effects/echo/EchoEffects.h"
#include "effects/framework/EffectModule.h"

ZEP_EFFECT_MODULE(zep::fx::kDelayLrInfo)
