// The property page layout of the compressor.
#pragma once

#include "effects/layout/PageLayout.h"

namespace zep::fx {
extern const EffectPageLayout kCompressorPage;  // fxcomp (one type, no combo box)
}  // namespace zep::fx
