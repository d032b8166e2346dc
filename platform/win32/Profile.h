// Ini files with the profile-string semantics. Section and key names are matched without
// regard to ASCII case; values are trimmed and lose one pair of surrounding quotes. Texts are
// bytes in the ANSI code page and are stored as they are. A file name without a folder lives
// in the user's configuration folder (the folder of the user registry hive). Every change
// rewrites the file atomically.
#pragma once

#include "platform/win32/Types.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_win32)

// section NULL lists the section names, key NULL the keys of a section, each as a list of
// NUL-terminated strings ended by an extra NUL. Returns the characters copied without the
// final NUL; size - 1 when a string was cut, size - 2 when a list was cut.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR file);
// The leading decimal number of the value (with an optional sign), 0 when there is none,
// the default when the key is missing.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file);
// value NULL deletes the key, key NULL deletes the section.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
// "key=value" lines of a section, as a double-NUL list.
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file);
DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR file);
// Replaces a whole section by the given double-NUL list of "key=value" lines.
BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR lines, LPCSTR file);

inline DWORD GetPrivateProfileString(LPCSTR s, LPCSTR k, LPCSTR d, LPSTR b, DWORD n, LPCSTR f) {
  return GetPrivateProfileStringA(s, k, d, b, n, f);
}
inline UINT GetPrivateProfileInt(LPCSTR s, LPCSTR k, INT d, LPCSTR f) { return GetPrivateProfileIntA(s, k, d, f); }
inline BOOL WritePrivateProfileString(LPCSTR s, LPCSTR k, LPCSTR v, LPCSTR f) {
  return WritePrivateProfileStringA(s, k, v, f);
}
inline DWORD GetPrivateProfileSection(LPCSTR s, LPSTR b, DWORD n, LPCSTR f) {
  return GetPrivateProfileSectionA(s, b, n, f);
}
inline DWORD GetPrivateProfileSectionNames(LPSTR b, DWORD n, LPCSTR f) {
  return GetPrivateProfileSectionNamesA(b, n, f);
}
inline BOOL WritePrivateProfileSection(LPCSTR s, LPCSTR l, LPCSTR f) { return WritePrivateProfileSectionA(s, l, f); }

ZEP_PUBLIC_END(zep_win32)
