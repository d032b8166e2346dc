// Entry points of EntryBank: the database manager class and the module's registration.
#include "interfaces/Database.h"
#include "platform/afx/ui/Wnd.h"
#include "platform/com/Module.h"
#include "platform/afx/ui/GdiTypes.h"
#include "plugins/entrybank/manager/DataManager.h"
#include "plugins/entrybank/manager/NameResolver.h"
#include "plugins/entrybank/manager/Registration.h"

namespace {

const zep::com::ClassEntry kClasses[] = {
    {&CLSID_DatabaseManager, zep::com::CreateObject<entrybank::CDataManager>}};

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

ZEP_CLASS_OBJECT_EXPORTS(kClasses)

ZEP_EXPORT HRESULT DllRegisterServer() {
  return entrybank::RegisterEntryBank(zep::com::Module::Path().c_str());
}
ZEP_EXPORT HRESULT DllUnregisterServer() { return entrybank::UnregisterEntryBank(); }
