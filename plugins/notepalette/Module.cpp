// The palette module: its application object, its class table and the registration of every
// class it serves under the key its users look it up in.
#include "framework/doc/PlugApp.h"
#include "framework/doc/PlugModule.h"
#include "platform/afx/ui/App.h"
#include "platform/com/Module.h"
#include "platform/com/Register.h"
#include "plugins/notepalette/NotePalette.h"
#include "plugins/notepalette/StaffPalette.h"

namespace {

class CPaletteApp : public CWinApp {
 public:
  CPaletteApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override { return TRUE; }
};

const zep::com::ClassEntry kClasses[] = {{&zep::notepalette::kNotePaletteClass, zep::notepalette::CreateNotePalette},
                                         {&zep::notepalette::kStaffPaletteClass, zep::notepalette::CreateStaffPalette}};

// Each class, its display name and the key whose subkey names it.
struct Registration {
  const CLSID* clsid;
  const char* name;
  const char* key;
};
const Registration kRegistrations[] = {{&zep::notepalette::kNotePaletteClass, "Note Palette", kNotePaletteKey},
                                       {&zep::notepalette::kStaffPaletteClass, "Staff Palette", kStaffPaletteKey}};

}  // namespace

ZEP_PLUGIN_APPLICATION(CPaletteApp, theApp)
ZEP_PLUGIN_CLASS_EXPORTS(kClasses)

ZEP_EXPORT HRESULT DllRegisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  for (const Registration& r : kRegistrations)
    if (FAILED(zep::com::Module::RegisterServer(*r.clsid, r.name, "Apartment")) ||
        FAILED(zep::com::RegisterDiscovery(r.key, *r.clsid, r.name)))
      return SELFREG_E_CLASS;
  return S_OK;
}

ZEP_EXPORT HRESULT DllUnregisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  HRESULT result = S_OK;
  for (const Registration& r : kRegistrations) {
    if (FAILED(zep::com::UnregisterDiscovery(r.key, *r.clsid))) result = SELFREG_E_CLASS;
    if (FAILED(zep::com::UnregisterServer(*r.clsid))) result = SELFREG_E_CLASS;
  }
  return result;
}
