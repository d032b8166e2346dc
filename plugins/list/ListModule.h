// What the list's modules share: the application with the help and About commands, the class
// table, and registration from the module's variant.
#pragma once

#include "framework/doc/PlugApp.h"
#include "plugins/list/ListVariant.h"

// Declares the application object and the three functions behind a list module's DLL entry points.
// A module's own source expands ZEP_LIST_EXPORTS once to get its four exports, each of which
// switches to the module's state before calling on. Without that switch, MFC would look for
// resources and the application object in the caller's module. The help and About commands reach
// CListApp through its message map.
class CListApp : public CPlugApp {
 public:
  BOOL InitInstance() override;
  afx_msg void OnHelp();
  afx_msg void OnHelpIndex();
  afx_msg void OnAbout();
  DECLARE_MESSAGE_MAP()
};

// Follows the contract of DllGetClassObject: on success the caller owns the reference in ppv and
// has to release it.
HRESULT ListGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
HRESULT RegisterListModule();
HRESULT UnregisterListModule();

// The module's four exports over the shared class table and registration.
#define ZEP_LIST_EXPORTS                                                          \
  ZEP_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) { \
    AFX_MANAGE_STATE(AfxGetStaticModuleState());                                  \
    return ListGetClassObject(clsid, riid, ppv);                                  \
  }                                                                               \
  ZEP_EXPORT HRESULT DllCanUnloadNow() {                                          \
    AFX_MANAGE_STATE(AfxGetStaticModuleState());                                  \
    return zep::com::Module::CanUnloadNow();                                      \
  }                                                                               \
  ZEP_EXPORT HRESULT DllRegisterServer() {                                        \
    AFX_MANAGE_STATE(AfxGetStaticModuleState());                                  \
    return RegisterListModule();                                                  \
  }                                                                               \
  ZEP_EXPORT HRESULT DllUnregisterServer() {                                      \
    AFX_MANAGE_STATE(AfxGetStaticModuleState());                                  \
    return UnregisterListModule();                                                \
  }
