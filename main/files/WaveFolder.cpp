// The wave folder that receives waves taken out of song files, and the free-name rule for
// files put into it.
#include <cstdio>
#include <string>

#include "main/files/FileManager.h"
#include "platform/win32/File.h"

namespace {

std::string g_recordFolder;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ProgramFolder() {
  char buf[1024] = {};
  const DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  std::string p(buf, n < sizeof buf ? n : 0);
  const size_t cut = p.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

}  // namespace

void SetAudioRecordFolder(const std::string& folder) { g_recordFolder = folder; }

std::string GetWaveFolder() {
  const char* sep = "\\";
  if (!g_recordFolder.empty()) {
    if (g_recordFolder.find('/') != std::string::npos) sep = "/";
    return g_recordFolder + sep;
  }
  const std::string program = ProgramFolder();
  if (program.find('/') != std::string::npos) sep = "/";
  return program.empty() ? std::string() : program + "Temp" + sep;
}

BOOL EnsureWaveFolder() {
  std::string folder = GetWaveFolder();
  if (folder.empty()) return FALSE;
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  if (Exists(folder)) return TRUE;
  return CreateDirectoryA(folder.c_str(), nullptr);
}

HRESULT MakeAudioRecordPath(const std::string& folder, const std::string& stored, std::string* path) {
  if (folder.empty()) return E_FAIL;
  const size_t slash = stored.find_last_of("\\/");
  std::string name = slash == std::string::npos ? stored : stored.substr(slash + 1);
  if (name.empty()) return E_FAIL;
  const size_t dot = name.find_last_of('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string(".wav") : name.substr(dot);
  // Folders given as file-system paths keep their own separator.
  std::string base = folder;
  if (base.back() != '\\' && base.back() != '/') base += folder.find('/') != std::string::npos ? '/' : '\\';
  std::string candidate = base + stem + ext;
  for (int n = 1; Exists(candidate); ++n) {
    if (n > 9999) return E_FAIL;
    char num[16];
    std::snprintf(num, sizeof num, "%d", n);
    candidate = base + stem + num + ext;
  }
  *path = candidate;
  return S_OK;
}

HRESULT MakeWaveFolderPath(const std::string& stored, std::string* path) {
  return MakeAudioRecordPath(GetWaveFolder(), stored, path);
}
