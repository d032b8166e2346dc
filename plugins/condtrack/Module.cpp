// The conductor-track section's module: its application object, the class table and the
// registration entry points.
#include "framework/doc/PlugApp.h"
#include "plugins/condtrack/CondTrackDoc.h"
#include "plugins/condtrack/CondTrackPage.h"
#include "platform/afx/ui/App.h"

namespace {

class CCondTrackApp : public CWinApp {
 public:
  CCondTrackApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override { return TRUE; }
};

const zep::com::ClassEntry kClasses[] = {
    {&condtrack::kDocument, CreateThroughIdentity<CCondTrackDoc>},
    {&condtrack::kPage, CreateThroughIdentity<CCondTrackPropPage>},
};

}  // namespace

CCondTrackApp theApp;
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
  return condtrack::RegisterModule();
}

ZEP_EXPORT HRESULT DllUnregisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return condtrack::UnregisterModule();
}
