/*
 * Finds the first preset file under a folder and builds the path of the ini that belongs to it.
 * Search tries the files of a folder before it goes into the sub-folders. DerivePresetIni then
 * rebuilds the found file's path into two candidates and returns the nearer one if it exists.
 */
#include "plugins/entrybank/data/PresetFolder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/win32/ShellFolder.h"
#include "plugins/entrybank/data/Profile.h"

namespace entrybank {
namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Search(const std::string& folder, int depth) {
  // stat follows links, so a linked folder can lead back to its parent; the depth limit ends such
  // a loop.
  if (depth > 32) return {};
  DIR* dir = opendir(folder.c_str());
  if (!dir) return {};
  std::vector<std::string> names;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  std::vector<std::string> folders;
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    if (IsFolder(path)) folders.push_back(path);
    else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tpm") == 0 && FileExists(path)) return path;
  }
  for (const std::string& f : folders)
    if (std::string hit = Search(f, depth + 1); !hit.empty()) return hit;
  return {};
}

}  // namespace

std::string FindPresetFile(const std::string& folder) { return folder.empty() ? std::string() : Search(folder, 0); }

std::string DerivePresetIni(const std::string& presetFile, bool* exists) {
  *exists = false;
  if (presetFile.empty()) return {};
  std::string path = presetFile, suffix, nearPath, nearSuffix;
  bool haveNear = false;
  // For /a/b/c/d/e/f.tpm the file name falls away, e is kept and d is replaced, which gives the
  // near candidate under /a/b/c. Levels 3 and 4 put c and b in front for the second candidate. A
  // path too short for level 2 has no near one.
  for (int level = 0; level < 5; ++level) {
    const size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos) break;
    const std::string dropped = path.substr(cut);  // with its separator
    path.resize(cut);
    if (level == 1 || level == 3 || level == 4) suffix = dropped + suffix;
    else if (level == 2) suffix = "/Tessivox" + suffix;
    if (level == 2) {
      nearPath = path;
      nearSuffix = suffix;
      haveNear = true;
    }
  }
  if (haveNear) {
    const std::string first = nearPath + nearSuffix + "/Preset.ini";
    if (FileExists(first)) {
      *exists = true;
      return first;
    }
  }
  char home[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, home))) return {};
  const std::string second = std::string(home) + "/VELTRA/TPX Tools" + suffix + "/Preset.ini";
  *exists = FileExists(second);
  return second;
}

}  // namespace entrybank
