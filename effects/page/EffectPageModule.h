// The exports of an effect deliverable that carries its property page:
//   ZEP_EFFECT_MODULE_WITH_PAGE(kInfo, kPageLayout)
// The class table holds the effect object and the page; registration writes both. Modules
// reach it through effects/modules/Exports.h, which leaves the page out without the window layer.
#pragma once

#include "effects/framework/EffectModule.h"
#include "effects/page/EffectPage.h"

#define ZEP_EFFECT_MODULE_WITH_PAGE(info, layout)                                            \
  namespace {                                                                                \
  HRESULT CreateThisEffect(IUnknown* outer, REFIID riid, void** ppv) {                       \
    return zep::fx::CreateEffectObject(info, outer, riid, ppv);                              \
  }                                                                                          \
  HRESULT CreateThisPage(IUnknown* outer, REFIID riid, void** ppv) {                         \
    return zep::fx::CreateEffectPage(info, layout, outer, riid, ppv);                        \
  }                                                                                          \
  const zep::com::ClassEntry kEffectClasses[] = {{&info.clsid, CreateThisEffect},            \
                                                 {&info.pageClsid, CreateThisPage}};         \
  }                                                                                          \
  ZEP_EFFECT_SERVER_EXPORTS(info, kEffectClasses)
