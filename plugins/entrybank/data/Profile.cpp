/*
 * Reads ini values through one module-wide path, which SetProfileFile must set before a read and
 * which stays in force for every caller until it is set again, and takes apart and tests file
 * paths.
 */
#include "plugins/entrybank/data/Profile.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/win32/Profile.h"

namespace entrybank {
namespace {
std::string g_profile;
}

void SetProfileFile(const std::string& path) { g_profile = path; }
const std::string& ProfileFile() { return g_profile; }

std::string ProfileString(const std::string& section, const std::string& key, const char* fallback) {
  char buffer[4096];
  buffer[0] = '\0';
  GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback ? fallback : "", buffer, sizeof buffer,
                           g_profile.c_str());
  return buffer;
}

int ProfileInt(const std::string& section, const std::string& key, int fallback) {
  // Read as text so that negative values and the default come back as written.
  const std::string text = ProfileString(section, key, "\x01");
  // The marker text stands for an absent key. A present value that is no number gives 0, not the
  // fallback, and 12ab gives 12.
  if (text == "\x01") return fallback;
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// The separator is kept: /a/b.ini and c.ini give /a/c.ini.
std::string Beside(const std::string& path, const char* name) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string(name) : path.substr(0, cut + 1) + name;
}

// True for regular files, also through a link, but not for folders.
bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace entrybank
