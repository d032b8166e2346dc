// Where the arranger keeps its files: the settings file and the style folder beside the
// module, and the style list file, kept per user under the local application data and seeded
// from the copy beside the module.
#pragma once

#include "platform/afx/String.h"

namespace arrange {

// The module folder (ending in a separator) followed by "/sw.ini".
CString GetSettingsIniPath(const CString& moduleFolder);
// The module folder followed by "Style/".
CString GetStyleFolder(const CString& moduleFolder);
// The per-user "swSList.ini", copied from beside the module when it is not there yet; the
// copy beside the module when no per-user folder can be made or the copy fails.
CString GetStyleListIniPath(const CString& moduleFolder);
// The same three for the running module.
CString GetSettingsIniPath();
CString GetStyleFolder();
CString GetStyleListIniPath();

}  // namespace arrange
