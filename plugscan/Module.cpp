// The PlugScan deliverable: one class, found by its fixed class id.
#include "platform/com/Module.h"
#include "platform/com/Register.h"
#include "plugscan/PlugScanDoc.h"

namespace {
const zep::com::ClassEntry kClasses[] = {{&CLSID_PlugScan, zep::com::CreateObject<CPlugScanDoc>}};
}

ZEP_CLASS_OBJECT_EXPORTS(kClasses)

ZEP_EXPORT HRESULT DllRegisterServer() {
  return FAILED(zep::com::Module::RegisterServer(CLSID_PlugScan, kPlugScanName, "Both")) ? SELFREG_E_CLASS : S_OK;
}

ZEP_EXPORT HRESULT DllUnregisterServer() {
  const std::string key = "CLSID\\" + zep::GuidToString(CLSID_PlugScan);
  return zep::com::DeleteKeyTree(HKEY_CLASSES_ROOT, key.c_str()) == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}
