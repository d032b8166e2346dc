// The registry: HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER and HKEY_CLASSES_ROOT (the user's
// Software\Classes over the machine's) stored as REGEDIT4 text files; README.md gives the
// layout. Key and value names are case-insensitive and keep their case. Subkeys enumerate in
// case-insensitive name order, values in the order they were created. Every change rewrites
// its hive atomically under a file lock, re-reading it first, so concurrent processes lose
// nothing.
#pragma once

#include "platform/win32/Kernel.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_win32)

using REGSAM = DWORD;
using LSTATUS = LONG;

#define ZEP_PREDEFINED_KEY(v) reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<LONG>(v)))
inline HKEY const HKEY_CLASSES_ROOT = ZEP_PREDEFINED_KEY(0x80000000u);
inline HKEY const HKEY_CURRENT_USER = ZEP_PREDEFINED_KEY(0x80000001u);
inline HKEY const HKEY_LOCAL_MACHINE = ZEP_PREDEFINED_KEY(0x80000002u);
inline HKEY const HKEY_USERS = ZEP_PREDEFINED_KEY(0x80000003u);

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Access masks are accepted and not enforced.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_EXECUTE = 0x20019;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Both forms take the same arguments; the A form converts names and string data through the
// ANSI code page, sizes of string data count its bytes.
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM sam, PHKEY result);
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM sam, PHKEY result);
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR cls, DWORD options,
                        REGSAM sam, LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition);
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR cls, DWORD options,
                        REGSAM sam, LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition);
LSTATUS RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result);
LSTATUS RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result);
LSTATUS RegCloseKey(HKEY key);
LSTATUS RegFlushKey(HKEY key);

// data NULL with size given asks for the size; a buffer too small gives ERROR_MORE_DATA and
// the needed size. String data read back always carries its terminating NUL when it fits.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegDeleteValueA(HKEY key, LPCSTR name);
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name);
// Deletes a key that has no subkeys.
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey);
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Deletes a key with everything below it (subKey NULL: everything below key).
LSTATUS RegDeleteTreeA(HKEY key, LPCSTR subKey);

// Name sizes count characters without the NUL on return, including it on entry.
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameChars, LPDWORD reserved,
                      LPSTR cls, LPDWORD clsChars, FILETIME* lastWrite);
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved,
                      LPWSTR cls, LPDWORD clsChars, FILETIME* lastWrite);
LSTATUS RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD nameChars);
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameChars, LPDWORD reserved,
                      LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved,
                      LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS RegQueryInfoKeyA(HKEY key, LPSTR cls, LPDWORD clsChars, LPDWORD reserved, LPDWORD subKeys,
                         LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values,
                         LPDWORD maxValueNameLen, LPDWORD maxValueLen, LPDWORD securityDescriptor,
                         FILETIME* lastWrite);
LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR cls, LPDWORD clsChars, LPDWORD reserved, LPDWORD subKeys,
                         LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values,
                         LPDWORD maxValueNameLen, LPDWORD maxValueLen, LPDWORD securityDescriptor,
                         FILETIME* lastWrite);

// The default value (REG_SZ) of key\subKey; RegSetValue creates subKey when missing.
LSTATUS RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, LPLONG size);
LSTATUS RegQueryValueW(HKEY key, LPCWSTR subKey, LPWSTR data, LPLONG size);
LSTATUS RegSetValueA(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD size);
LSTATUS RegSetValueW(HKEY key, LPCWSTR subKey, DWORD type, LPCWSTR data, DWORD size);

inline LSTATUS RegOpenKeyEx(HKEY k, LPCSTR s, DWORD o, REGSAM sam, PHKEY r) { return RegOpenKeyExA(k, s, o, sam, r); }
inline LSTATUS RegCreateKeyEx(HKEY k, LPCSTR s, DWORD res, LPSTR c, DWORD o, REGSAM sam,
                              LPSECURITY_ATTRIBUTES sa, PHKEY r, LPDWORD d) {
  return RegCreateKeyExA(k, s, res, c, o, sam, sa, r, d);
}
inline LSTATUS RegOpenKey(HKEY k, LPCSTR s, PHKEY r) { return RegOpenKeyA(k, s, r); }
inline LSTATUS RegCreateKey(HKEY k, LPCSTR s, PHKEY r) { return RegCreateKeyA(k, s, r); }
inline LSTATUS RegQueryValueEx(HKEY k, LPCSTR n, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD s) {
  return RegQueryValueExA(k, n, r, t, d, s);
}
inline LSTATUS RegSetValueEx(HKEY k, LPCSTR n, DWORD r, DWORD t, const BYTE* d, DWORD s) {
  return RegSetValueExA(k, n, r, t, d, s);
}
inline LSTATUS RegDeleteValue(HKEY k, LPCSTR n) { return RegDeleteValueA(k, n); }
inline LSTATUS RegDeleteKey(HKEY k, LPCSTR s) { return RegDeleteKeyA(k, s); }
inline LSTATUS RegDeleteTree(HKEY k, LPCSTR s) { return RegDeleteTreeA(k, s); }
inline LSTATUS RegEnumKeyEx(HKEY k, DWORD i, LPSTR n, LPDWORD nc, LPDWORD r, LPSTR c, LPDWORD cc, FILETIME* t) {
  return RegEnumKeyExA(k, i, n, nc, r, c, cc, t);
}
inline LSTATUS RegEnumKey(HKEY k, DWORD i, LPSTR n, DWORD nc) { return RegEnumKeyA(k, i, n, nc); }
inline LSTATUS RegEnumValue(HKEY k, DWORD i, LPSTR n, LPDWORD nc, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD s) {
  return RegEnumValueA(k, i, n, nc, r, t, d, s);
}
inline LSTATUS RegQueryInfoKey(HKEY k, LPSTR c, LPDWORD cc, LPDWORD r, LPDWORD sk, LPDWORD msk, LPDWORD mc,
                               LPDWORD v, LPDWORD mvn, LPDWORD mv, LPDWORD sd, FILETIME* t) {
  return RegQueryInfoKeyA(k, c, cc, r, sk, msk, mc, v, mvn, mv, sd, t);
}
inline LSTATUS RegQueryValue(HKEY k, LPCSTR s, LPSTR d, LPLONG n) { return RegQueryValueA(k, s, d, n); }
inline LSTATUS RegSetValue(HKEY k, LPCSTR s, DWORD t, LPCSTR d, DWORD n) { return RegSetValueA(k, s, t, d, n); }

namespace zep {
// Folders holding the machine and user hives (machine.reg, user.reg).
const char* RegistryMachineFolder();
const char* RegistryUserFolder();
}  // namespace zep

ZEP_PUBLIC_END(zep_win32)
