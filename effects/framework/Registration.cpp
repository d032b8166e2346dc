#include "effects/framework/Registration.h"

#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/win32/Error.h"
#include "platform/win32/Registry.h"

namespace zep::fx {

namespace {

const char* ProgName(const EffectInfo& info) { return info.progName ? info.progName : info.module; }

std::string Description(const EffectInfo& info) {
  return std::string("VELTRA PlainFX ") + info.displayName + " " + ProgName(info) + " BODY";
}

HRESULT Check(LONG status) { return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<uint32_t>(status)); }

}  // namespace

HRESULT RegisterEffect(const EffectInfo& info, const std::string& modulePath) {
  if (modulePath.empty()) return E_FAIL;
  const std::string clsid = zep::GuidToString(info.clsid);
  const std::string fxKey = std::string(kEffectsKey) + "\\" + clsid;
  zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, fxKey.c_str());
  HRESULT hr = Check(zep::com::SetStringValue(HKEY_LOCAL_MACHINE, fxKey.c_str(), nullptr, info.displayName));
  if (FAILED(hr)) return hr;

  const std::string desc = Description(info);
  const std::string progId = std::string(ProgName(info)) + ".Eff.1";
  const std::string viProgId = std::string(ProgName(info)) + ".Eff";
  const std::string classKey = "CLSID\\" + clsid;
  struct Value {
    std::string key;
    const char* name;
    std::string value;
  };
  const Value values[] = {
      {classKey, nullptr, desc},
      {classKey + "\\InProcServer32", nullptr, modulePath},
      {classKey + "\\ProgID", nullptr, progId},
      {classKey + "\\VersionIndependentProgID", nullptr, viProgId},
      {progId, nullptr, desc},
      {progId + "\\CLSID", nullptr, clsid},
      {viProgId, nullptr, desc},
      {viProgId + "\\CLSID", nullptr, clsid},
      {viProgId + "\\CurVer", nullptr, progId},
  };
  for (const Value& v : values) {
    hr = Check(zep::com::SetStringValue(HKEY_CLASSES_ROOT, v.key.c_str(), v.name, v.value.c_str()));
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT UnregisterEffect(const EffectInfo& info) {
  const std::string clsid = zep::GuidToString(info.clsid);
  const std::string keys[] = {"CLSID\\" + clsid, std::string(ProgName(info)) + ".Eff.1", std::string(ProgName(info)) + ".Eff"};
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
