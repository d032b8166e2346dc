// The ZW database module: its application object, the class table and the registration under
// the ZW database key.
#include "framework/doc/PlugApp.h"
#include "plugins/zwdatabase/ZWDatabase.h"
#include "platform/afx/ui/App.h"
#include "platform/com/Register.h"

namespace {

class CZWDatabaseApp : public CWinApp {
 public:
  CZWDatabaseApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override { return TRUE; }
};

// Ids are held by address, so they must be objects that live as long as this table.
const zep::com::ClassEntry kClasses[] = {
    {&zwdatabase::kDatabase, zwdatabase::CreateDatabase},
    {&zwdatabase::kChordPage, zwdatabase::CreateChordPage},
    {&zwdatabase::kLyricPage, zwdatabase::CreateLyricPage},
};

}  // namespace

CZWDatabaseApp theApp;
// Must stay below theApp: objects in one source file are constructed in the order they are
// declared, and this one takes the application by reference.
static CPlugAppStart theAppStart(theApp, AfxGetStaticModuleState());

ZEP_PLUGIN_CLASS_EXPORTS(kClasses)

ZEP_EXPORT HRESULT DllRegisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The chain stops at the first failure. Discovery comes last, so the database is listed under
  // its key only once its three classes are registered.
  if (FAILED(zep::com::Module::RegisterServer(zwdatabase::kDatabase, "ZW Database", "Both")) ||
      FAILED(zep::com::Module::RegisterServer(zwdatabase::kChordPage, "ZW Database Chord Page", "Apartment")) ||
      FAILED(zep::com::Module::RegisterServer(zwdatabase::kLyricPage, "ZW Database Lyric Page", "Apartment")) ||
      FAILED(zep::com::RegisterDiscovery(kZWDatabaseKey, zwdatabase::kDatabase, nullptr)))
    return SELFREG_E_CLASS;
  return S_OK;
}

ZEP_EXPORT HRESULT DllUnregisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // Discovery goes first here, so the key stops naming the database before its classes are
  // removed.
  if (FAILED(zep::com::UnregisterDiscovery(kZWDatabaseKey, zwdatabase::kDatabase)) ||
      FAILED(zep::com::UnregisterServer(zwdatabase::kDatabase)) || FAILED(zep::com::UnregisterServer(zwdatabase::kChordPage)) ||
      FAILED(zep::com::UnregisterServer(zwdatabase::kLyricPage)))
    return SELFREG_E_CLASS;
  return S_OK;
}
