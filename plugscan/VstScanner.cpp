#include "plugscan/VstScanner.h"

#include <sys/stat.h>

#include <cstring>
#include <new>

#include "platform/win32/CodePage.h"
#include "platform/win32/File.h"
#include "platform/win32/Profile.h"
#include "platform/win32/Registry.h"
#include "platform/win32/RegistryNames.h"
#include "platform/vst/Aeffect.h"

namespace {

constexpr DWORD kMaxPath = 260;
constexpr char kModuleExtension[] = ".so";

bool EndsWithSeparator(const std::string& s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }

// Two spellings of one folder: either separator, repeated separators, a closing one or not.
std::string FolderKey(const std::string& path) {
  std::string key;
  for (char c : path) {
    if (c == '\\') c = '/';
    if (c == '/' && !key.empty() && key.back() == '/') continue;
    key += c;
  }
  if (!key.empty() && key.back() == '/') key.pop_back();
  return zep::Utf16ToUtf8(zep::RegistryFoldedName(zep::ToUtf16(key)));
}

bool StatFolder(const std::string& ansiPath, std::pair<dev_t, ino_t>* id) {
  struct stat st {};
  if (::stat(zep::HostPath(ansiPath.c_str()).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  *id = {st.st_dev, st.st_ino};
  return true;
}

struct FindHandle {
  HANDLE h;
  ~FindHandle() {
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
  }
};

constexpr const char* kCacheValues[] = {"numInputs", "numOutputs", "flags", "realQualities",
                                        "offQualities", "uniqueID", "timeh", "timel"};

bool ReadCacheValue(HKEY key, const char* name, DWORD* out) {
  BYTE data[4];
  DWORD type = 0, size = sizeof data;
  if (RegQueryValueExA(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS || size != 4) return false;
  if (type == REG_DWORD) std::memcpy(out, data, 4);
  else if (type == REG_DWORD_BIG_ENDIAN) *out = DWORD(data[0]) << 24 | DWORD(data[1]) << 16 | DWORD(data[2]) << 8 | data[3];
  else return false;
  return true;
}

}  // namespace

bool CVstScanner::FoldedLess::operator()(const std::string& a, const std::string& b) const {
  return zep::RegistryFoldedName(zep::ToUtf16(a)) < zep::RegistryFoldedName(zep::ToUtf16(b));
}

CVstScanner::CVstScanner(const std::string& moduleFolder, std::string helper) : m_helper(std::move(helper)) {
  const std::string ini = moduleFolder + kVstFolderIni;
  char folder[kMaxPath + 1] = {};
  GetPrivateProfileStringA("VST", "Folder", moduleFolder.c_str(), folder, sizeof folder, ini.c_str());
  tagVSTFOLDER first;
  first.path = folder;
  if (!first.path.empty() && !EndsWithSeparator(first.path)) first.path += '/';
  first.depth = static_cast<LONG>(GetPrivateProfileIntA("VST", "Depth", 0, ini.c_str()));
  m_flags = GetPrivateProfileIntA("VST", "Flags", 0, ini.c_str());
  if (!first.path.empty()) m_folders.push_back(first);
}

CVstScanner::~CVstScanner() = default;

HRESULT CVstScanner::AddFolder(LPCWSTR path, LONG depth) {
  if (!path) return E_POINTER;
  if (!(m_flags & 1)) {
    m_folders.clear();
    m_flags |= 1;
  }
  std::string ansi = zep::FromUtf16(reinterpret_cast<const char16_t*>(path));
  if (ansi.empty()) return S_OK;
  // The walk joins folders and relative paths as they stand.
  if (!EndsWithSeparator(ansi)) ansi += '/';
  const std::string key = FolderKey(ansi);
  for (const tagVSTFOLDER& f : m_folders)
    if (FolderKey(f.path) == key) return S_OK;
  m_folders.push_back({ansi, depth});
  return S_OK;
}

void CVstScanner::Scan() {
  LoadCache();
  m_probe = std::make_unique<CVstProbeClient>(m_helper, m_timeoutMs);
  for (size_t i = 0; i < m_folders.size(); ++i) {
    std::set<DirId> onPath;
    DirId root;
    if (StatFolder(m_folders[i].path, &root)) onPath.insert(root);
    ScanFolder("", 0, static_cast<LONG>(i), onPath);
  }
  m_probe.reset();
  SaveCache();
}

HRESULT CVstScanner::ScanFolder(const std::string& relative, ULONG level, LONG folder, std::set<DirId>& onPath) {
  const tagVSTFOLDER& element = m_folders[static_cast<size_t>(folder)];
  // A negative depth is every level.
  if (level > static_cast<ULONG>(element.depth)) return S_OK;
  HRESULT hr = ScanFiles(relative, folder);
  if (FAILED(hr)) return hr;
  WIN32_FIND_DATAA data;
  FindHandle find{FindFirstFileA((element.path + relative + "*").c_str(), &data)};
  if (find.h == INVALID_HANDLE_VALUE) return S_OK;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (!std::strcmp(data.cFileName, ".") || !std::strcmp(data.cFileName, "..")) continue;
    const std::string sub = relative + data.cFileName + "\\";
    // A folder linked back to one it lies in would be walked without end.
    DirId id;
    if (!StatFolder(element.path + sub, &id) || onPath.count(id)) continue;
    onPath.insert(id);
    hr = ScanFolder(sub, level + 1, folder, onPath);
    onPath.erase(id);
    if (FAILED(hr)) return hr;
  } while (FindNextFileA(find.h, &data));
  return S_OK;
}

HRESULT CVstScanner::ScanFiles(const std::string& relative, LONG folder) {
  const tagVSTFOLDER& element = m_folders[static_cast<size_t>(folder)];
  WIN32_FIND_DATAA data;
  FindHandle find{FindFirstFileA((element.path + relative + "*").c_str(), &data)};
  if (find.h == INVALID_HANDLE_VALUE) return S_OK;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string file = data.cFileName;
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot == 0 || strcasecmp(file.c_str() + dot, kModuleExtension) != 0) continue;
    auto* entry = new (std::nothrow) CScanEntry;
    if (!entry) return E_OUTOFMEMORY;
    entry->path = relative + file;
    entry->folder = folder;
    if (ProbeVstPlugin(entry, element, file.substr(0, dot), data.ftLastWriteTime.dwLowDateTime,
                       data.ftLastWriteTime.dwHighDateTime))
      (entry->kind == PLUGSCAN_VST_INSTRUMENT ? m_instruments : m_effects).AddTail(entry);
    else
      delete entry;
  } while (FindNextFileA(find.h, &data));
  return S_OK;
}

BOOL CVstScanner::ProbeVstPlugin(CScanEntry* entry, const tagVSTFOLDER& element, const std::string& name,
                                 DWORD timel, DWORD timeh) {
  auto cached = m_cache.find(name);
  if (cached != m_cache.end()) {
    // A module of the same name was taken already in this scan.
    if (cached->second.used) return FALSE;
    // Facts cached for this very file stand, whether they list the module or leave it out.
    if (cached->second.timel == timel && cached->second.timeh == timeh && (timel || timeh)) {
      const BOOL listed = Classify(entry, cached->second.facts);
      if (listed) entry->name = name;
      StoreCacheEntry(name, cached->second.facts, timel, timeh, listed);
      return listed;
    }
  }
  VstFacts facts;
  const std::string full = zep::HostPath((element.path + entry->path).c_str());
  switch (m_probe ? m_probe->Probe(full, &facts) : ProbeOutcome::Refused) {
    case ProbeOutcome::Opened: break;
    case ProbeOutcome::NotAPlugin:
      // Kept as a module with no inputs and no outputs, which is never listed.
      StoreCacheEntry(name, VstFacts{}, timel, timeh, FALSE);
      return FALSE;
    case ProbeOutcome::Failed:
      if (m_onFailure) m_onFailure(name);
      return FALSE;
    case ProbeOutcome::Refused: return FALSE;
  }
  const BOOL listed = Classify(entry, facts);
  if (listed) entry->name = name;
  StoreCacheEntry(name, facts, timel, timeh, listed);
  return listed;
}

BOOL CVstScanner::Classify(CScanEntry* entry, const VstFacts& f) {
  DWORD bits = 0;
  if (f.numOutputs == 1) {
    bits |= f.numInputs == 1 ? SCANFLAG_MONO_MONO : f.numInputs == 2 ? SCANFLAG_STEREO_MONO : SCANFLAG_OTHER_LAYOUT;
  } else if (f.numOutputs == 2) {
    if (f.numInputs == 1) bits |= SCANFLAG_MONO_STEREO;
    else if (f.numInputs == 2) bits |= SCANFLAG_STEREO_STEREO | ((f.flags & zep::vst::effFlagsCanMono) ? SCANFLAG_MONO_STEREO : 0);
    else bits |= SCANFLAG_OTHER_LAYOUT;
  } else {
    bits |= SCANFLAG_OTHER_LAYOUT;
  }
  if (f.flags & zep::vst::effFlagsCanMono) bits |= SCANFLAG_MONO_MONO;
  if (f.realQualities == 0) bits |= SCANFLAG_REALTIME;
  if (f.offQualities != 0) bits |= SCANFLAG_OFFLINE;
  entry->flags |= bits;
  entry->uniqueId = f.uniqueID;
  if (f.flags & zep::vst::effFlagsIsSynth) {
    entry->kind = PLUGSCAN_VST_INSTRUMENT;
    return TRUE;
  }
  entry->kind = PLUGSCAN_VST_EFFECT;
  return (entry->flags & SCANFLAG_LAYOUTS) != 0;
}

void CVstScanner::StoreCacheEntry(const std::string& name, const VstFacts& facts, DWORD timel, DWORD timeh,
                                  BOOL listed) {
  tagVSTCACHE record;
  record.facts = facts;
  record.timel = timel;
  record.timeh = timeh;
  if (!listed) {
    m_leftOut.emplace(name, record);
    return;
  }
  tagVSTCACHE& c = m_cache[name];
  record.used = TRUE;
  record.stored = SameRecord(c, record);
  c = record;
}

BOOL CVstScanner::SameRecord(const tagVSTCACHE& stored, const tagVSTCACHE& record) {
  return stored.stored && stored.timel == record.timel && stored.timeh == record.timeh &&
         std::memcmp(&stored.facts, &record.facts, sizeof record.facts) == 0;
}

void CVstScanner::LoadCache() {
  m_cache.clear();
  m_leftOut.clear();
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kVstCacheKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD chars = 255;
    const LSTATUS status = RegEnumKeyExA(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status == ERROR_SUCCESS) names.emplace_back(name);
  }
  for (const std::string& name : names) {
    HKEY sub = nullptr;
    if (RegOpenKeyExA(key, name.c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    DWORD v[8];
    bool all = true;
    for (int i = 0; i < 8 && all; ++i) all = ReadCacheValue(sub, kCacheValues[i], &v[i]);
    RegCloseKey(sub);
    if (!all) continue;
    tagVSTCACHE c;
    c.facts = {static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
               static_cast<int32_t>(v[3]), static_cast<int32_t>(v[4]), static_cast<int32_t>(v[5])};
    c.timeh = v[6];
    c.timel = v[7];
    c.stored = TRUE;
    m_cache[name] = c;
  }
  RegCloseKey(key);
}

void CVstScanner::SaveCache() {
  for (const auto& [name, record] : m_leftOut) {
    tagVSTCACHE& c = m_cache[name];
    if (c.used) continue;
    const BOOL same = SameRecord(c, record);
    c = record;
    c.kept = TRUE;
    c.stored = same;
  }
  m_leftOut.clear();
  for (const auto& [name, c] : m_cache) {
    const std::string path = std::string(kVstCacheKey) + "\\" + name;
    if (!c.used && !c.kept) {
      RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
      continue;
    }
    // Every write replaces the whole hive file: facts the registry holds already stay.
    if (c.stored) continue;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      continue;
    const DWORD v[8] = {static_cast<DWORD>(c.facts.numInputs),    static_cast<DWORD>(c.facts.numOutputs),
                        static_cast<DWORD>(c.facts.flags),        static_cast<DWORD>(c.facts.realQualities),
                        static_cast<DWORD>(c.facts.offQualities), static_cast<DWORD>(c.facts.uniqueID),
                        c.timeh,                                  c.timel};
    for (int i = 0; i < 8; ++i)
      RegSetValueExA(key, kCacheValues[i], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v[i]), sizeof v[i]);
    RegCloseKey(key);
  }
  m_cache.clear();
}

HRESULT CVstScanner::GetCount(BOOL instrument, LONG* count) {
  if (!count) return E_POINTER;
  *count = instrument == 1 ? m_instruments.GetCount() : instrument == 0 ? m_effects.GetCount() : 0;
  return S_OK;
}

HRESULT CVstScanner::GetInfo(BOOL instrument, LONG index, tagAUDIOPLUGINFO* info, DWORD fields) {
  if (!info) return E_POINTER;
  if (instrument != 0 && instrument != 1) return E_FAIL;
  const CScanEntry* entry = (instrument ? m_instruments : m_effects).GetAt(index);
  if (!entry) return E_FAIL;
  return CopyEntryInfo(*entry, info, fields);
}

HRESULT CVstScanner::GetFolder(LONG index, LPWSTR* path) {
  if (!path) return E_POINTER;
  if (static_cast<ULONG>(index) >= m_folders.size()) return E_FAIL;
  LPWSTR text = AllocTaskString(m_folders[static_cast<size_t>(index)].path);
  if (!text) return E_FAIL;
  *path = text;
  return S_OK;
}
