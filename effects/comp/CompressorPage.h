// The property page layout of the compressor.
#pragma once

#include "effects/page/EffectPage.h"

namespace zep::fx {
extern const EffectPageLayout kCompressorPage;  // fxcomp (one type, no combo box)
}  // namespace zep::fx
