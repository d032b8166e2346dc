#include "plugins/arrange/doc/ArrangePaths.h"

#include "framework/doc/PlugApp.h"
#include "framework/ui/KeyAssignDlg.h"
#include "platform/win32/File.h"
#include "platform/win32/ShellFolder.h"

namespace arrange {
namespace {
CString ModuleFolder() {
  CPlugApp* app = CPlugApp::Current();
  return app ? app->m_moduleFolder : CString();
}
}  // namespace

CString GetSettingsIniPath(const CString& moduleFolder) { return moduleFolder + "/sw.ini"; }

CString GetStyleFolder(const CString& moduleFolder) { return moduleFolder + "Style/"; }

CString GetStyleListIniPath(const CString& moduleFolder) {
  const CString beside = moduleFolder + "/swSList.ini";
  CString folder;
  if (!MakeSettingsFolder(folder, CSIDL_LOCAL_APPDATA, "VELTRA\\MERLUNE Common\\StyleWeaver")) return beside;
  const CString mine = folder + "swSList.ini";
  if (::GetFileAttributesA(mine) != INVALID_FILE_ATTRIBUTES) return mine;
  // Without a copy beside the module the user's list starts empty in the user's folder: the
  // program's own folder is not the user's to write.
  if (::GetFileAttributesA(beside) == INVALID_FILE_ATTRIBUTES) return mine;
  return ::CopyFileA(beside, mine, FALSE) ? mine : beside;
}

CString GetSettingsIniPath() { return GetSettingsIniPath(ModuleFolder()); }
CString GetStyleFolder() { return GetStyleFolder(ModuleFolder()); }
CString GetStyleListIniPath() { return GetStyleListIniPath(ModuleFolder()); }

}  // namespace arrange
