// The four exports of an effect deliverable over its EffectInfo:
//   ZEP_EFFECT_MODULE(kInfo)
#pragma once

#include "effects/framework/EffectObject.h"
#include "effects/framework/Registration.h"

#define ZEP_EFFECT_MODULE(info)                                                              \
  namespace {                                                                                \
  HRESULT CreateThisEffect(IUnknown* outer, REFIID riid, void** ppv) {                       \
    return zep::fx::CreateEffectObject(info, outer, riid, ppv);                              \
  }                                                                                          \
  const zep::com::ClassEntry kEffectClasses[] = {{&info.clsid, CreateThisEffect}};           \
  }                                                                                          \
  ZEP_CLASS_OBJECT_EXPORTS(kEffectClasses)                                                   \
  ZEP_EXPORT HRESULT DllRegisterServer() {                                                   \
    return zep::fx::RegisterEffect(info, zep::com::Module::Path());                          \
  }                                                                                          \
  ZEP_EXPORT HRESULT DllUnregisterServer() { return zep::fx::UnregisterEffect(info); }
