// Entry points of EntryBank: the database manager class and the module's registration.
#include "interfaces/Database.h"
#include "platform/afx/ui/Wnd.h"
#include "platform/com/Module.h"
#include "plugins/entrybank/manager/DataManager.h"
#include "plugins/entrybank/manager/Registration.h"

namespace {

const zep::com::ClassEntry kClasses[] = {
    {&CLSID_DatabaseManager, zep::com::CreateObject<entrybank::CDataManager>}};

// Change notices reach page windows that still exist.
const struct ModuleInstaller {
  ModuleInstaller() {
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
