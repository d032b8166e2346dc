#include "effects/framework/Registration.h"

#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/win32/Error.h"
#include "platform/win32/Registry.h"

namespace zep::fx {

namespace {

const char* ProgName(const EffectInfo& info) { return info.progName ? info.progName : info.module; }

// "BODY" for the effect object, "PROPERTY" for its page.
std::string Description(const EffectInfo& info, const char* role) {
  return std::string("VELTRA PlainFX ") + info.displayName + " " + ProgName(info) + " " + role;
}

HRESULT Check(LONG status) { return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<uint32_t>(status)); }

// The class keys and the two ProgIDs (prog + ".1" and prog) of one class of the deliverable.
HRESULT RegisterClassKeys(const CLSID& id, const std::string& desc, const std::string& modulePath,
                          const std::string& viProgId) {
  const std::string clsid = zep::GuidToString(id);
  const std::string progId = viProgId + ".1";
  const std::string classKey = "CLSID\\" + clsid;
  struct Value {
    std::string key;
    std::string value;
  };
  const Value values[] = {
      {classKey, desc},
      {classKey + "\\InProcServer32", modulePath},
      {classKey + "\\ProgID", progId},
      {classKey + "\\VersionIndependentProgID", viProgId},
      {progId, desc},
      {progId + "\\CLSID", clsid},
      {viProgId, desc},
      {viProgId + "\\CLSID", clsid},
      {viProgId + "\\CurVer", progId},
  };
  for (const Value& v : values) {
    HRESULT hr = Check(zep::com::SetStringValue(HKEY_CLASSES_ROOT, v.key.c_str(), nullptr, v.value.c_str()));
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT RegisterEffect(const EffectInfo& info, const std::string& modulePath) {
  if (modulePath.empty()) return E_FAIL;
  const std::string clsid = zep::GuidToString(info.clsid);
  const std::string fxKey = std::string(kEffectsKey) + "\\" + clsid;
  zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, fxKey.c_str());
  HRESULT hr = Check(zep::com::SetStringValue(HKEY_LOCAL_MACHINE, fxKey.c_str(), nullptr, info.displayName));
  if (FAILED(hr)) return hr;

  hr = RegisterClassKeys(info.clsid, Description(info, "BODY"), modulePath, std::string(ProgName(info)) + ".Eff");
  if (FAILED(hr)) return hr;
  return RegisterClassKeys(info.pageClsid, Description(info, "PROPERTY"), modulePath, std::string(ProgName(info)) + ".Prop");
}

HRESULT UnregisterEffect(const EffectInfo& info) {
  const std::string clsid = zep::GuidToString(info.clsid);
  const std::string prog = ProgName(info);
  const std::string keys[] = {"CLSID\\" + clsid, prog + ".Eff.1", prog + ".Eff",
                              "CLSID\\" + zep::GuidToString(info.pageClsid), prog + ".Prop.1", prog + ".Prop"};
  HRESULT first = S_OK;
  auto remove = [&first](HKEY root, const std::string& key) {
    LONG status = zep::com::DeleteKeyTree(root, key.c_str());
    if (status != ERROR_SUCCESS && status != static_cast<LONG>(ERROR_FILE_NOT_FOUND) && SUCCEEDED(first))
      first = HRESULT_FROM_WIN32(static_cast<uint32_t>(status));
  };
  remove(HKEY_LOCAL_MACHINE, std::string(kEffectsKey) + "\\" + clsid);
  for (const auto& key : keys) remove(HKEY_CLASSES_ROOT, key);
  return first;
}

}  // namespace zep::fx
