// The mixing engine's module: one class, created by the mixer model by its class id.
#include "platform/com/Module.h"
#include "platform/com/Register.h"
#include "plugins/waveblend/engine/Engine.h"

namespace {

// Live engines keep the module loaded (their channels and effects hold their engine).
class CModuleEngine final : public zep::mix::CMixEngine {
 public:
  CModuleEngine() { zep::com::Module::ObjectCreated(); }
  ~CModuleEngine() override { zep::com::Module::ObjectDestroyed(); }
};

const zep::com::ClassEntry kClasses[] = {{&CLSID_MixEngine, zep::com::CreateObject<CModuleEngine>}};

}  // namespace

ZEP_CLASS_OBJECT_EXPORTS(kClasses)

ZEP_EXPORT HRESULT DllRegisterServer() {
  return FAILED(zep::com::Module::RegisterServer(CLSID_MixEngine, "WaveBlend Mixing Engine", "Both")) ? SELFREG_E_CLASS : S_OK;
}

ZEP_EXPORT HRESULT DllUnregisterServer() {
  const std::string key = "CLSID\\" + zep::GuidToString(CLSID_MixEngine);
  return zep::com::DeleteKeyTree(HKEY_CLASSES_ROOT, key.c_str()) == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}
