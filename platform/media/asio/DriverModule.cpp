// The in-process server of our drivers. Registration writes the class keys and the driver
// entries under HKEY_LOCAL_MACHINE "software\\asio", where hosts list installed drivers.
#include "platform/com/Com.h"
#include "platform/com/Module.h"
#include "platform/com/Register.h"
#include "platform/media/asio/AsioDriver.h"
#if ZEP_JACK
#include "platform/media/asio/jack/JackAsioDriver.h"
#endif

namespace {

constexpr const char kDriversKey[] = "software\\asio";

template <IAsio* (*Make)()>
HRESULT Create(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  IAsio* driver = Make();
  if (!driver) return E_OUTOFMEMORY;
  // A driver's threads and callbacks run code this module brings in: once one was made, the
  // module stays loaded.
  zep::com::Module::Lock();
  const HRESULT hr = driver->QueryInterface(riid, ppv);
  driver->Release();
  return hr;
}

struct Driver {
  const CLSID* clsid;
  const char* name;
};
// A build without the JACK development package carries the null driver only.
const Driver kDrivers[] = {
    {&CLSID_NullAsioDriver, kNullAsioName},
#if ZEP_JACK
    {&CLSID_JackAsioDriver, kJackAsioName},
#endif
};

const zep::com::ClassEntry kClasses[] = {
    {&CLSID_NullAsioDriver, Create<media::CreateNullAsioDriver>},
#if ZEP_JACK
    {&CLSID_JackAsioDriver, Create<media::CreateJackAsioDriver>},
#endif
};

}  // namespace

ZEP_CLASS_OBJECT_EXPORTS(kClasses)

ZEP_EXPORT HRESULT DllRegisterServer() {
  for (const Driver& d : kDrivers) {
    if (FAILED(zep::com::Module::RegisterServer(*d.clsid, d.name, "Both"))) return SELFREG_E_CLASS;
    const std::string key = std::string(kDriversKey) + "\\" + d.name;
    const std::string clsid = zep::GuidToString(*d.clsid);
    if (zep::com::SetStringValue(HKEY_LOCAL_MACHINE, key.c_str(), "clsid", clsid.c_str()) != ERROR_SUCCESS ||
        zep::com::SetStringValue(HKEY_LOCAL_MACHINE, key.c_str(), "description", d.name) != ERROR_SUCCESS)
      return SELFREG_E_CLASS;
  }
  return S_OK;
}

ZEP_EXPORT HRESULT DllUnregisterServer() {
  HRESULT result = S_OK;
  for (const Driver& d : kDrivers) {
    const std::string key = std::string(kDriversKey) + "\\" + d.name;
    if (FAILED(zep::com::UnregisterServer(*d.clsid)) ||
        zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, key.c_str()) != ERROR_SUCCESS)
      result = SELFREG_E_CLASS;
  }
  return result;
}
