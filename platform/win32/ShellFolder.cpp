/*
 * Finds the user's local data folder from the environment and creates folders level by level. Both
 * public functions strip trailing slashes before calling makeLevels, which expects a host path, so
 * CreateFolderLevels converts its argument first.
 */
#include "platform/win32/ShellFolder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool isFolder(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Host path form: every level from the root down is made when missing.
bool makeLevels(const std::string& host) {
  if (host.empty()) return false;
  // Searching from 1 skips the root slash: "/a/b" yields "/a", then the whole "/a/b" once find
  // returns npos.
  for (size_t at = host.find('/', 1);; at = host.find('/', at + 1)) {
    const std::string level = host.substr(0, at);
    // The second isFolder accepts a level that another process made between the first check and
    // mkdir.
    if (!level.empty() && !isFolder(level) && ::mkdir(level.c_str(), 0777) != 0 && !isFolder(level)) return false;
    if (at == std::string::npos) return true;
  }
}

std::string localAppData() {
  // A relative value is ignored and HOME decides.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return x;
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return {};
  return std::string(home) + "/.local/share";
}

}  // namespace

HRESULT SHGetFolderPathA(HWND, int csidl, HANDLE, DWORD, LPSTR path) {
  if (!path || (csidl & ~CSIDL_FLAG_CREATE) != CSIDL_LOCAL_APPDATA) return E_INVALIDARG;
  // Later failures leave an empty string, while E_INVALIDARG leaves the buffer untouched.
  path[0] = '\0';
  std::string folder = localAppData();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty() || folder.size() + 1 > MAX_PATH) return E_FAIL;
  const bool present = (csidl & CSIDL_FLAG_CREATE) ? makeLevels(folder) : isFolder(folder);
  if (!present) return E_FAIL;
  std::memcpy(path, folder.c_str(), folder.size() + 1);
  return S_OK;
}

namespace zep {
BOOL CreateFolderLevels(LPCSTR path) {
  if (!path) return FALSE;
  std::string host = HostPath(path);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  return makeLevels(host) ? TRUE : FALSE;
}
}  // namespace zep
