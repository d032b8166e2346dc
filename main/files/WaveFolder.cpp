// The wave folder that receives waves taken out of song files, and the free-name rule for
// files put into it.
#include <cstdio>
#include <string>

#include "main/files/WaveFolder.h"
#include "platform/win32/File.h"

namespace {

std::string g_recordFolder;

// Directories count as existing too, so a folder with the wanted file's name also makes that name
// taken.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ProgramFolder() {
  char buf[1024] = {};
  const DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  // A returned length equal to the buffer size means the path was cut off; like a length of 0 it
  // yields an empty string rather than a wrong folder.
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
  // Creates the last level only, so the parent folder must already exist. The loop above stops at
  // one character to keep a bare root intact.
  return CreateDirectoryA(folder.c_str(), nullptr);
}

BOOL MakeAudioRecordPath(const std::string& folder, const std::string& name, std::string* path, UINT* counter) {
  if (folder.empty() || !path || !counter) return FALSE;
  // The system sees a path only up to a NUL: such a name would stand for the folder itself.
  if (folder.find('\0') != std::string::npos || name.find('\0') != std::string::npos) return FALSE;
  // Folders given as file-system paths keep their own separator.
  const char sep = folder.find('/') != std::string::npos ? '/' : '\\';
  std::string base = folder;
  if (base.back() != '\\' && base.back() != '/') base += sep;
  std::string file = name.empty() ? std::string("Untitled.wav") : name;
  const size_t slash = file.find_last_of("\\/");
  const size_t dot = file.find_last_of('.');
  // A dot before the last separator belongs to a folder name, so "v1.2\take" still gets ".wav".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) file += ".wav";
  const std::string first = base + file;
  if (!Exists(first)) {
    *path = first;
    return TRUE;
  }
  // The file part is sure to contain a dot by now, so the cut is never npos.
  const size_t cut = first.find_last_of('.');
  const std::string stem = first.substr(0, cut), ext = first.substr(cut);
  char num[16];
  std::snprintf(num, sizeof num, "_%d", static_cast<int>(*counter));
  std::string candidate = stem + num + ext;
  // With "take.wav" taken and the counter at 0, the tries are "take_0.wav", "take1.wav",
  // "take2.wav"; only the first has the underscore.
  while (Exists(candidate)) {
    const UINT v = (*counter)++;
    // The counter has already advanced here, so it stands at 0 after giving up.
    if (v == 0xFFFFFFFFu) return FALSE;
    std::snprintf(num, sizeof num, "%d", static_cast<int>(v + 1));
    candidate = stem + num + ext;
  }
  *path = candidate;
  return TRUE;
}

HRESULT MakeWaveFolderPath(const std::string& stored, std::string* path) {
  const size_t slash = stored.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? stored : stored.substr(slash + 1);
  // A stored path ending in a separator is refused here, since MakeAudioRecordPath would turn the
  // empty name into "Untitled.wav".
  if (name.empty() || !path) return E_FAIL;
  UINT counter = 0;
  return MakeAudioRecordPath(GetWaveFolder(), name, path, &counter) ? S_OK : E_FAIL;
}
