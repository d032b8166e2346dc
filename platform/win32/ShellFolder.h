// The shell's special folders that the system uses: the user's local application data, which is
// the XDG data home here ($XDG_DATA_HOME, else ~/.local/share).
#pragma once

#include "platform/win32/File.h"

#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_win32)

inline constexpr int CSIDL_LOCAL_APPDATA = 0x001c;
inline constexpr int CSIDL_FLAG_CREATE = 0x8000;

// Writes the folder (no trailing separator, at most MAX_PATH bytes with its NUL) into path.
// With CSIDL_FLAG_CREATE a missing folder is made level by level. S_OK, E_INVALIDARG for an
// unknown folder or no buffer, E_FAIL when the folder is missing (and not to be made), cannot
// be made or does not fit.
HRESULT SHGetFolderPathA(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR path);
inline HRESULT SHGetFolderPath(HWND o, int c, HANDLE t, DWORD f, LPSTR p) { return SHGetFolderPathA(o, c, t, f, p); }

namespace zep {
// Makes every missing level of a folder ('\' or '/' separated); TRUE when it exists afterwards.
BOOL CreateFolderLevels(LPCSTR path);
}  // namespace zep

ZEP_PUBLIC_END(zep_win32)
