// Entry points of EntryBank: the application object, the database manager and page classes,
// and the module's registration.
#include "framework/doc/PlugApp.h"
#include "interfaces/Database.h"
#include "platform/afx/ui/Wnd.h"
#include "platform/com/Module.h"
#include "platform/afx/ui/GdiTypes.h"
#include "plugins/entrybank/manager/DataManager.h"
#include "plugins/entrybank/manager/NameResolver.h"
#include "plugins/entrybank/manager/Registration.h"
#include "plugins/entrybank/pages/Pages.h"

namespace {

class EntryBankApp : public CWinApp {
 public:
  EntryBankApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override { return TRUE; }
};

// The pages not listed here are registered but not built yet.
const zep::com::ClassEntry kClasses[] = {
    {&CLSID_DatabaseManager, zep::com::CreateObject<entrybank::CDataManager>},
    {&CLSID_VoicePage, entrybank::CreateVoicePage},
    {&CLSID_ControllerPage, entrybank::CreateControllerPage},
    {&CLSID_SysexTemplatePage, entrybank::CreateSysexTemplatePage},
    {&CLSID_SysexDataPage, entrybank::CreateSysexDataPage},
    {&CLSID_LetterPage, entrybank::CreateLetterPage},
    {&CLSID_ADPresetPage, entrybank::CreateADPresetPage},
    {&CLSID_BitmapPage, entrybank::CreateBitmapPage},
    {&CLSID_UnivNonRealPage, entrybank::CreateScalePage},
    {&CLSID_UnivRealCDSPage, entrybank::CreateDestinationPage},
    {&CLSID_UnivRealGPCPage, entrybank::CreateGlobalPage},
    {&CLSID_UnivRealKBICPage, entrybank::CreateKeyBasedPage},
};

// Change notices reach page windows that still exist; icons come from the icon libraries'
// files.
const struct ModuleInstaller {
  ModuleInstaller() {
    entrybank::SetIconLoader([](const std::string& library, int index) { return LoadIconFromFile(library.c_str(), index); });
    entrybank::SetPageNotifier([](HWND window, LPARAM hint) {
      return IsWindow(window) && PostMessage(window, WM_USER + 100, 0, hint);
    });
  }
} g_installer;

}  // namespace

EntryBankApp theApp;
static CPlugAppStart theAppStart(theApp, AfxGetStaticModuleState());

ZEP_PLUGIN_CLASS_EXPORTS(kClasses)

ZEP_EXPORT HRESULT DllRegisterServer() {
  return entrybank::RegisterEntryBank(zep::com::Module::Path().c_str());
}
ZEP_EXPORT HRESULT DllUnregisterServer() { return entrybank::UnregisterEntryBank(); }
