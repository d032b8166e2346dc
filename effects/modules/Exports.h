// The exports of one deliverable: ZEP_EFFECT_MODULE_WITH_PAGE(info, layout) gives the effect
// and its property page; built without the window layer (ZEP_FX_PAGE undefined), the effect
// alone.
#pragma once

#ifdef ZEP_FX_PAGE
#include "effects/page/EffectPageModule.h"
#else
#include "effects/framework/EffectModule.h"
#define ZEP_EFFECT_MODULE_WITH_PAGE(info, layout) ZEP_EFFECT_MODULE(info)
#endif
