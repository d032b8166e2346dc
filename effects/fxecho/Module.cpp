// The fxecho deliverable.
#include "effects/echo/EchoEffects.h"

#ifdef ZEP_FX_PAGE
#include "effects/echo/EchoPages.h"
#include "effects/page/EffectPageModule.h"
ZEP_EFFECT_MODULE_WITH_PAGE(zep::fx::kEchoInfo, zep::fx::kEchoPage)
#else
#include "effects/framework/EffectModule.h"
ZEP_EFFECT_MODULE(zep::fx::kEchoInfo)
#endif
