// The fxrotary deliverable.
#include "effects/framework/EffectModule.h"
#include "effects/rotary/RotaryEffect.h"

ZEP_EFFECT_MODULE(zep::fx::kRotaryInfo)
