// The compressor effect.
#pragma once

#include "effects/framework/EffectInfo.h"

namespace zep::fx {
extern const EffectInfo kCompressorInfo;  // fxcomp
}  // namespace zep::fx
