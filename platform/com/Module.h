// What every in-process server shares: the module's object and lock counts behind
// DllCanUnloadNow, a reference-counted object base, class factories, a table-driven
// DllGetClassObject and self-registration with the module's own path.
//
//   class Foo : public zep::com::Object<IFoo> { ... };
//   const zep::com::ClassEntry kClasses[] = {{&CLSID_Foo, zep::com::CreateObject<Foo>}};
//   ZEP_CLASS_OBJECT_EXPORTS(kClasses)   // DllGetClassObject and DllCanUnloadNow
//   ZEP_EXPORT HRESULT DllRegisterServer() {
//     return zep::com::Module::RegisterServer(CLSID_Foo, "Foo", "Both");
//   }
//
// Everything here is compiled into each module and is private to it.
#pragma once

#include <atomic>
#include <new>
#include <string>

#include "platform/com/Com.h"
#include "platform/com/Object.h"
#include "platform/com/Register.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_com)

namespace zep::com {

// The path of the loaded file that holds `address` (the program or a module); empty if none.
std::string ModuleFileOf(const void* address);

class __attribute__((visibility("hidden"))) Module {
 public:
  // Server locks (IClassFactory::LockServer, or objects that pin the module).
  static void Lock() { ++locks_; }
  static void Unlock() { --locks_; }
  static void ObjectCreated() { ++objects_; }
  static void ObjectDestroyed() { --objects_; }
  static long Objects() { return objects_; }
  // DllCanUnloadNow: S_OK when no object and no lock is left, else S_FALSE.
  static HRESULT CanUnloadNow() { return objects_ == 0 && locks_ == 0 ? S_OK : S_FALSE; }

  // The full path of this module's file.
  static std::string Path() {
    static const char anchor = 0;
    return ModuleFileOf(&anchor);
  }
  // HKEY_CLASSES_ROOT\CLSID\{clsid} naming this module as the in-process server.
  static HRESULT RegisterServer(REFCLSID clsid, const char* name, const char* threadingModel) {
    std::string path = Path();
    if (path.empty()) return E_FAIL;
    return zep::com::RegisterServer(clsid, name, threadingModel, path.c_str());
  }
  // HKEY_CLASSES_ROOT\CLSID\<clsidText>\DefaultIcon naming this module's file and the icon index.
  static HRESULT RegisterDefaultIcon(const char* clsidText, int index) {
    std::string path = Path();
    if (path.empty()) return E_FAIL;
    return zep::com::RegisterDefaultIcon(clsidText, path.c_str(), index);
  }

 private:
  static inline std::atomic<long> objects_{0};
  static inline std::atomic<long> locks_{0};
};

// An object of this module: Implements<...> whose every live instance counts for
// DllCanUnloadNow.
template <class First, class... Rest>
class __attribute__((visibility("hidden"))) Object : public Implements<First, Rest...> {
 public:
  Object() { Module::ObjectCreated(); }
  ~Object() override { Module::ObjectDestroyed(); }
};

// Creates T (default-constructed), runs its `HRESULT FinalConstruct()` when it has one (the
// place to aggregate the free-threaded marshaler; a failure fails creation) and answers riid.
// T's objects refuse aggregation.
template <class T>
HRESULT CreateObject(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  T* object = new (std::nothrow) T();
  if (!object) return E_OUTOFMEMORY;
  object->AddRef();
  HRESULT hr = S_OK;
  if constexpr (requires { object->FinalConstruct(); }) hr = object->FinalConstruct();
  if (SUCCEEDED(hr)) hr = object->QueryInterface(riid, ppv);
  object->Release();
  return hr;
}

// One creatable class of the module, with the program identifier its factory carries (none when
// null). Registration writes nothing for the program identifier: a class is found by its CLSID.
struct ClassEntry {
  const CLSID* clsid;
  HRESULT (*create)(IUnknown* outer, REFIID riid, void** ppv);
  const char* progId = nullptr;
};

// The class object of one entry; a live class object keeps the module loaded.
class __attribute__((visibility("hidden"))) ClassFactory final : public Object<IClassFactory> {
 public:
  explicit ClassFactory(const ClassEntry& entry) : entry_(entry) {}
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    return entry_.create(outer, riid, ppv);
  }
  const char* ProgId() const { return entry_.progId; }
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock)
      Module::Lock();
    else
      Module::Unlock();
    return S_OK;
  }

 private:
  ClassEntry entry_;
};

// DllGetClassObject over a table: CLASS_E_CLASSNOTAVAILABLE for a class not in it.
template <size_t N>
HRESULT GetClassObject(const ClassEntry (&table)[N], REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  for (const ClassEntry& entry : table) {
    if (*entry.clsid != clsid) continue;
    ClassFactory* factory = new (std::nothrow) ClassFactory(entry);
    if (!factory) return E_OUTOFMEMORY;
    factory->AddRef();
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

// The program identifier the factory of a class of the table carries; null for none or a class
// not in it.
template <size_t N>
const char* ProgIdOf(const ClassEntry (&table)[N], const CLSID* clsid) {
  if (!clsid) return nullptr;
  for (const ClassEntry& entry : table)
    if (*entry.clsid == *clsid) return ClassFactory(entry).ProgId();
  return nullptr;
}

}  // namespace zep::com

// Defines the module's DllGetClassObject and DllCanUnloadNow over a ClassEntry table, and
// ZepClassProgId, the program identifier of a class's factory (null for none).
#define ZEP_CLASS_OBJECT_EXPORTS(table)                                             \
  ZEP_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {   \
    return zep::com::GetClassObject(table, clsid, riid, ppv);                       \
  }                                                                                 \
  ZEP_EXPORT HRESULT DllCanUnloadNow() { return zep::com::Module::CanUnloadNow(); } \
  ZEP_EXPORT const char* ZepClassProgId(const CLSID* clsid) { return zep::com::ProgIdOf(table, clsid); }

ZEP_PUBLIC_END(zep_com)
