// The property page layout of the phaser.
#pragma once

#include "effects/layout/PageLayout.h"

namespace zep::fx {
extern const EffectPageLayout kPhaserPage;  // fxphaser
}  // namespace zep::fx
