// The property page layout of the phaser.
#pragma once

#include "effects/page/EffectPage.h"

namespace zep::fx {
extern const EffectPageLayout kPhaserPage;  // fxphaser
}  // namespace zep::fx
