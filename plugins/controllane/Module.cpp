// The control section's module: its application object, the class table and the registration
// entry points.
#include "framework/doc/PlugApp.h"
#include "plugins/controllane/CtrlDoc.h"
#include "plugins/controllane/CtrlPropPage.h"
#include "platform/afx/ui/App.h"

namespace {

class CCtrlSectionApp : public CWinApp {
 public:
  CCtrlSectionApp() : CWinApp("Control Section") {}
  BOOL InitInstance() override {
    SetRegistryKey("VELTRA\\MERLUNE");
    return TRUE;
  }
};

// Pairs each class id with the function that creates its object; the export macro below takes this
// table.
const zep::com::ClassEntry kClasses[] = {
    {&ctrllane::kDocument, CreateThroughIdentity<CCtrlDoc>},
    {&ctrllane::kPage, CreateThroughIdentity<CCtrlPropPage>},
};

}  // namespace

CCtrlSectionApp theApp;
// Defined after theApp because objects in one source file are constructed in order, and this one
// is handed the application object.
static CPlugAppStart theAppStart(theApp, AfxGetStaticModuleState());

ZEP_PLUGIN_CLASS_EXPORTS(kClasses)

ZEP_EXPORT HRESULT DllRegisterServer() {
  // Makes this DLL's module state current until the function returns, instead of the caller's.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return ctrllane::RegisterModule();
}

ZEP_EXPORT HRESULT DllUnregisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return ctrllane::UnregisterModule();
}
