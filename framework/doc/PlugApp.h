// The application object of a window plug-in module: started when the module loads and ended
// when it unloads, it keeps the module's folder, names the profile's registry key and owns the
// frame hook. The module's exports run in the module's state.
//
//   ZEP_PLUGIN_APPLICATION(CPlugApp, theApp)
//   ZEP_PLUGIN_EXPORTS(kClasses, kRegistration)
#pragma once

#include "framework/doc/PlugModule.h"
#include "platform/afx/String.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/com/Module.h"

// Installs the frame hook for its lifetime.
class CFrameHookOwner {
 public:
  CFrameHookOwner() { InstallFrameMessageHook(); }
  ~CFrameHookOwner() { RemoveFrameMessageHook(); }
  CFrameHookOwner(const CFrameHookOwner&) = delete;
  CFrameHookOwner& operator=(const CFrameHookOwner&) = delete;
};

class CPlugApp : public CWinApp {
 public:
  // The profile lives under HKEY_CURRENT_USER\Software\<this>\<application name>.
  static constexpr LPCTSTR kRegistryKey = "VELTRA\\MERLUNE";

  CPlugApp() : CWinApp(nullptr) {}
  ~CPlugApp() override;
  CPlugApp(const CPlugApp&) = delete;
  CPlugApp& operator=(const CPlugApp&) = delete;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // The application of the current module state, when it is a plug-in module's.
  static CPlugApp* Current() { return dynamic_cast<CPlugApp*>(AfxGetApp()); }

  // Opens the module's manual, the HTML page `file` in its folder, at the section `anchor`
  // when one is given; a page that cannot be opened is told in a message box.
  void OpenManual(LPCTSTR file, LPCTSTR anchor = nullptr) const;

  // The folder of the module's file, with a trailing "/".
  CString m_moduleFolder;
  // Null when it could not be made (no hook then).
  CFrameHookOwner* m_pHookOwner = nullptr;
};

// A COM class factory's creation function for a class whose objects start with no reference
// and answer through GetIdentity() (documents and pages).
template <class T>
HRESULT CreateThroughIdentity(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  IUnknown* unk = (new T)->GetIdentity();
  unk->AddRef();
  const HRESULT hr = unk->QueryInterface(riid, ppv);
  unk->Release();
  return hr;
}

// Runs the application's InitInstance in the module's state when constructed (the module
// loads) and its ExitInstance when destroyed (the module unloads). Define it right after the
// application object, in the same file.
class CPlugAppStart {
 public:
  CPlugAppStart(CWinApp& app, AFX_MODULE_STATE* state);
  ~CPlugAppStart();
  CPlugAppStart(const CPlugAppStart&) = delete;
  CPlugAppStart& operator=(const CPlugAppStart&) = delete;

 private:
  CWinApp& m_app;
  AFX_MODULE_STATE* m_pState;
  BOOL m_started;
};

#define ZEP_PLUGIN_APPLICATION(type, name) \
  type name;                               \
  static CPlugAppStart name##Start(name, AfxGetStaticModuleState());

// The module's class-object exports over a class table, each in the module's state.
#define ZEP_PLUGIN_CLASS_EXPORTS(table)                                           \
  ZEP_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) { \
    AFX_MANAGE_STATE(AfxGetStaticModuleState());                                  \
    return zep::com::GetClassObject(table, clsid, riid, ppv);                     \
  }                                                                               \
  ZEP_EXPORT HRESULT DllCanUnloadNow() {                                          \
    AFX_MANAGE_STATE(AfxGetStaticModuleState());                                  \
    return zep::com::Module::CanUnloadNow();                                      \
  }

// The module's four exports over a class table and a registration, each in the module's state.
#define ZEP_PLUGIN_EXPORTS(table, registration)                                   \
  ZEP_PLUGIN_CLASS_EXPORTS(table)                                                 \
  ZEP_EXPORT HRESULT DllRegisterServer() {                                        \
    AFX_MANAGE_STATE(AfxGetStaticModuleState());                                  \
    return RegisterWindowPlugin(registration);                                    \
  }                                                                               \
  ZEP_EXPORT HRESULT DllUnregisterServer() {                                      \
    AFX_MANAGE_STATE(AfxGetStaticModuleState());                                  \
    return UnregisterWindowPlugin(registration);                                  \
  }
