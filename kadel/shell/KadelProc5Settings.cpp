/*
 * Keeps the plug-in's settings as keys of one section in an ini file under the user's data folder.
 * The public getters and setters only pair a key with a fallback; the small helpers above them do
 * the reading and writing. Nothing is cached: every access works out the file path again, creates
 * missing folders on the way and goes to the file. The module folder is the exception, held in
 * memory for the whole process and never saved.
 */
#include "kadel/shell/KadelProc5Settings.h"

#include <cstdlib>
#include <string>

#include "platform/win32/File.h"
#include "platform/win32/Profile.h"

namespace {

constexpr const char* kSection = "Phrasewise";

// The buffer holds 260 characters and the terminator; longer values are cut. A missing key gives
// an empty string, which replaces what the caller had.
void ReadText(const char* key, CString* out) {
  if (!out) return;
  char buffer[261] = {};
  GetPrivateProfileStringA(kSection, key, "", buffer, 261, CKadelProc5Settings::GetIniFilePath());
  *out = buffer;
}

// The fallback is used when the key is absent and is not written to the file.
void ReadInt(const char* key, int fallback, int* out) {
  if (out) *out = static_cast<int>(GetPrivateProfileIntA(kSection, key, fallback, CKadelProc5Settings::GetIniFilePath()));
}

// The result of the write is dropped, so a caller does not learn that a setting could not be
// saved.
void WriteInt(const char* key, int v) {
  CString text;
  text.Format("%d", v);
  WritePrivateProfileStringA(kSection, key, text, CKadelProc5Settings::GetIniFilePath());
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A static inside a function is built at first use, so the folder can be set or read even while
// other globals are still being constructed.
CString& ModuleFolder() {
  static CString folder;
  return folder;
}

}  // namespace

// A non-empty XDG_DATA_HOME wins over HOME; with HOME=/home/u the base is /home/u/.local/share.
// With neither set the path is empty and no folder is created.
CString CKadelProc5Settings::GetIniFilePath() {
  // The user's data folder in place of the local application-data folder.
  std::string base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.local/share";
  else return CString();
  const std::string folder = base + "/VELTRA/MERLUNE Common/KADEL";
  MakeFolderPath(folder.c_str());
  return CString((folder + "/KadelProc5.ini").c_str());
}

CString CKadelProc5Settings::GetModuleFolder() { return ModuleFolder(); }
void CKadelProc5Settings::SetModuleFolder(const CString& folder) { ModuleFolder() = folder; }

// Creates each missing folder from the top down, since a folder needs its parent first. The result
// is that of the last creation tried, so 0 can also mean that everything already existed, or that
// the path was null.
int CKadelProc5Settings::MakeFolderPath(const char* path) {
  if (!path) return 0;
  std::string p(path);
  while (!p.empty() && IsSeparator(p.back())) p.pop_back();
  // The loop acts only at separators, so exactly one is put at the end to have the last folder
  // created too: "/a/b//" becomes "/a/b/" and yields "/a", then "/a/b".
  p += '/';
  int result = 0;
  // Starting at 1 skips a leading separator, which would otherwise give an empty folder name.
  for (size_t i = 1; i < p.size(); ++i) {
    if (!IsSeparator(p[i])) continue;
    const std::string part = p.substr(0, i);
    // A drive such as "C:" is not a folder that can be created.
    const bool bareDrive = part.size() == 2 && part[1] == ':';
    if (!bareDrive && GetFileAttributesA(part.c_str()) == INVALID_FILE_ATTRIBUTES)
      result = CreateDirectoryA(part.c_str(), nullptr);
  }
  return result;
}

void CKadelProc5Settings::GetLoadPath(CString* out) { ReadText("Load Path", out); }
void CKadelProc5Settings::GetLoadRulPath(CString* out) { ReadText("Load Rul Path", out); }
void CKadelProc5Settings::GetLoadLibPath(CString* out) { ReadText("Load Lib Path", out); }
// Without a stored value, merging, voice conversion, default velocity and separate process read as
// 1, velocity as 10 and the other numbers as 0.
void CKadelProc5Settings::GetReNumberWrkEvnt(int* out) { ReadInt("ReNumber WrkEvnt", 0, out); }
void CKadelProc5Settings::GetMergeWrkBlk(int* out) { ReadInt("Merge WrkBlk", 1, out); }
void CKadelProc5Settings::GetConvertVoiceInfo(int* out) { ReadInt("Convert Voice-Information", 1, out); }
void CKadelProc5Settings::GetCombinateProcPanel(int* out) { ReadInt("Combinate Process & Panel", 0, out); }
void CKadelProc5Settings::GetDefaultVelocity(int* out) { ReadInt("Default Velocity", 1, out); }
void CKadelProc5Settings::GetVelocityLimit(int* out) { ReadInt("Velocity Limit", 0, out); }
void CKadelProc5Settings::GetVelocity(int* out) { ReadInt("Velocity", 10, out); }
void CKadelProc5Settings::GetInitialSeparateProcess(int* out) { ReadInt("Initial Separate-Process", 1, out); }
void CKadelProc5Settings::GetBlockEventSelectionPriority(int* out) { ReadInt("Block-Event Selection Priority", 0, out); }
// The key must match its getter's letter for letter; otherwise the value is stored under one name
// and the fallback read under another.
void CKadelProc5Settings::SetConvertVoiceInfo(int v) { WriteInt("Convert Voice-Information", v); }
void CKadelProc5Settings::SetCombinateProcPanel(int v) { WriteInt("Combinate Process & Panel", v); }
void CKadelProc5Settings::SetDefaultVelocity(int v) { WriteInt("Default Velocity", v); }
void CKadelProc5Settings::SetVelocityLimit(int v) { WriteInt("Velocity Limit", v); }
void CKadelProc5Settings::SetVelocity(int v) { WriteInt("Velocity", v); }
void CKadelProc5Settings::SetInitialSeparateProcess(int v) { WriteInt("Initial Separate-Process", v); }
void CKadelProc5Settings::SetBlockEventSelectionPriority(int v) { WriteInt("Block-Event Selection Priority", v); }
