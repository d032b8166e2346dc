// The staff module: its document class (the page comes with the staff window), its
// registration under the display name of its string table, and its music fonts added at load.
#include "framework/doc/PlugApp.h"
#include "framework/doc/PlugModule.h"
#include "platform/afx/ui/FontResources.h"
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

// The music fonts lie beside the module; they are added for this process only.
constexpr const char* kFontFiles[] = {"ZVmusic3.ttf", "ZVmusic2.ttf"};

class CStaffApp : public CPlugApp {
 public:
  BOOL InitInstance() override {
    m_pszProfileName = "Staff";
    if (!CPlugApp::InitInstance()) return FALSE;
    for (const char* file : kFontFiles) AddFontResourceEx(m_moduleFolder + file, FR_PRIVATE, nullptr);
    return TRUE;
  }
  int ExitInstance() override {
    for (const char* file : kFontFiles) RemoveFontResourceEx(m_moduleFolder + file, FR_PRIVATE, nullptr);
    return CPlugApp::ExitInstance();
  }
};

}  // namespace

ZEP_PLUGIN_APPLICATION(CStaffApp, theApp)
ZEP_PLUGIN_EXPORTS(kClasses, Registration())
