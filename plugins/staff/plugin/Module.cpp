// The staff module: its document class (the page comes with the staff window), its
// registration under the display name of its string table, and its fonts added at load.
#include "framework/doc/PlugApp.h"
#include "framework/doc/PlugModule.h"
#include "platform/com/Module.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffIds.h"

namespace {

const zep::com::ClassEntry kClasses[] = {{&zep::staff::kStaffDocument, CreateStaffDocument}};

// The display name is the string table's, in the language of the user who registers.
WindowPluginRegistration Registration() {
  static CString name;
  if (!name.LoadString(zep::staff::IDS_STAFF_NAME)) name = "Staff";
  return {&zep::staff::kStaffDocument, name, &zep::staff::kStaffPage, "Staff Property Page", 0x52, 1};
}

class CStaffApp : public CPlugApp {
 public:
  BOOL InitInstance() override {
    m_pszProfileName = "Staff";
    return CPlugApp::InitInstance();
  }
};

}  // namespace

ZEP_PLUGIN_APPLICATION(CStaffApp, theApp)
ZEP_PLUGIN_EXPORTS(kClasses, Registration())
