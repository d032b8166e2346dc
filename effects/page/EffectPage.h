// The property page every effect deliverable carries: one dialog with a label, an edit field
// and a slider per parameter and a "Restore Factory Preset" button, reading and writing the
// effect's parameter block through IFxParams and following the effect's notifications.
#pragma once

#include "effects/framework/EffectInfo.h"
#include "effects/layout/PageLayout.h"
#include "platform/com/Unknown.h"

namespace zep::fx {

// Creates the page of an effect (the page class of its deliverable's class table).
HRESULT CreateEffectPage(const EffectInfo& info, const EffectPageLayout& layout, IUnknown* outer, REFIID riid,
                         void** ppv);

}  // namespace zep::fx
