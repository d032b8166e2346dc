// The bars' module: the application object, the class table and the registration entry
// points. Each bar is registered as its document and page classes and a key under the
// transport-bar key named by the document's class identifier, with its "Bar Type".
#include "framework/doc/PlugApp.h"
#include "framework/doc/PlugModule.h"
#include "platform/afx/ui/App.h"
#include "plugins/playdeck/BarDoc.h"
#include "plugins/playdeck/BarPage.h"
#include "plugins/playdeck/Registration.h"

namespace {

class CBarApp : public CWinApp {
 public:
  CBarApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override { return TRUE; }
};

const zep::com::ClassEntry kClasses[] = {
    {&zep::playdeck::kTransportDoc, CreateTransportDoc}, {&zep::playdeck::kTransportPage, CreateTransportPage},
    {&zep::playdeck::kRecBarDoc, CreateRecBarDoc},       {&zep::playdeck::kRecBarPage, CreateRecBarPage},
    {&zep::playdeck::kLocBarDoc, CreateLocBarDoc},       {&zep::playdeck::kLocBarPage, CreateLocBarPage},
};

}  // namespace

CBarApp theApp;
static CPlugAppStart theAppStart(theApp, AfxGetStaticModuleState());

ZEP_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return zep::com::GetClassObject(kClasses, clsid, riid, ppv);
}

ZEP_EXPORT HRESULT DllCanUnloadNow() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return zep::com::Module::CanUnloadNow();
}

ZEP_EXPORT HRESULT DllRegisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return zep::playdeck::RegisterBars();
}

ZEP_EXPORT HRESULT DllUnregisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return zep::playdeck::UnregisterBars();
}
