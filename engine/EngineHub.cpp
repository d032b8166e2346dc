// The EngineHub in-process server: the engine core class and its registration, which also
// writes the discovery key through which the main program finds the engine.
#include "engine/CoreMain.h"
#include "platform/com/Module.h"
#include "platform/com/Register.h"

namespace {

const zep::com::ClassEntry kClasses[] = {{&CLSID_BrevanoCore, zep::com::CreateObject<engine::CBrevanoCoreMain>}};

}  // namespace

ZEP_CLASS_OBJECT_EXPORTS(kClasses)

ZEP_EXPORT HRESULT DllRegisterServer() {
  if (FAILED(zep::com::Module::RegisterServer(CLSID_BrevanoCore, "Brevano Core", "Both")) ||
      FAILED(zep::com::RegisterDiscovery(zep::com::kCoreKey, CLSID_BrevanoCore, nullptr, {{"Type", 0}})))
    return SELFREG_E_CLASS;
  return S_OK;
}

ZEP_EXPORT HRESULT DllUnregisterServer() {
  const HRESULT a = zep::com::UnregisterServer(CLSID_BrevanoCore);
  const HRESULT b = zep::com::UnregisterDiscovery(zep::com::kCoreKey, CLSID_BrevanoCore);
  return SUCCEEDED(a) && SUCCEEDED(b) ? S_OK : SELFREG_E_CLASS;
}
