/*
 * Collects a section's numeric key names in a set, so walking a numbered list costs what the
 * section holds, not what its size claims.
 */
#include "plugins/partblend/doc/IniKeys.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "platform/win32/Profile.h"

std::vector<int> NumberedKeys(LPCSTR section, int count, LPCSTR file) {
  std::set<int> keys;
  std::string list(65536, '\0');
  const DWORD n = GetPrivateProfileString(section, nullptr, "", list.data(), static_cast<DWORD>(list.size()), file);
  for (size_t at = 0; at < n && list[at];) {
    const char* key = list.c_str() + at;
    char* end = nullptr;
    const long v = std::strtol(key, &end, 10);
    // With count 3, the keys "Total", "0", "2" and "7" give 0 and 2.
    if (end != key && !*end && v >= 0 && v < count) keys.insert(static_cast<int>(v));
    at += std::strlen(key) + 1;
  }
  return {keys.begin(), keys.end()};
}
