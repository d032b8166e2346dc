// The four exports of an effect deliverable over its EffectInfo:
//   ZEP_EFFECT_MODULE(kInfo)
#pragma once

#include "effects/framework/EffectObject.h"
#include "effects/framework/Registration.h"

// DllGetClassObject and DllCanUnloadNow over a class table, and the effect's registration.
#define ZEP_EFFECT_SERVER_EXPORTS(info, table)                                               \
  ZEP_CLASS_OBJECT_EXPORTS(table)                                                            \
  ZEP_EXPORT HRESULT DllRegisterServer() {                                                   \
    return zep::fx::RegisterEffect(info, zep::com::Module::Path());                          \
  }                                                                                          \
  ZEP_EXPORT HRESULT DllUnregisterServer() { return zep::fx::UnregisterEffect(info); }

// Use it at global scope, once per source file: a second expansion would define CreateThisEffect
// and the exported functions again. The unnamed namespace keeps the creator and the class table
// local, so deliverables can share these names. The wrapper binds info because its signature has
// no room for an EffectInfo argument. The table stores the address of info.clsid, so info must be
// a named object that outlives the table, not a temporary.
#define ZEP_EFFECT_MODULE(info)                                                              \
  namespace {                                                                                \
  HRESULT CreateThisEffect(IUnknown* outer, REFIID riid, void** ppv) {                       \
    return zep::fx::CreateEffectObject(info, outer, riid, ppv);                              \
  }                                                                                          \
  const zep::com::ClassEntry kEffectClasses[] = {{&info.clsid, CreateThisEffect}};           \
  }                                                                                          \
  ZEP_EFFECT_SERVER_EXPORTS(info, kEffectClasses)
