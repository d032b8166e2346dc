/*
 * Builds the list of installed plug-ins from the Windows registry. Constructing the list walks the
 * subkeys of each root in kPluginKeys and turns each class identifier into an entry, whose name
 * and folder come from HKEY_CLASSES_ROOT and whose type words come from the plug-in's own key.
 * Classes without a usable registration are left out. Entries are numbered in the order found, and
 * FindByIndex looks them up by that number under the list's lock. One list can be published
 * process-wide through an atomic pointer.
 */
#include "main/host/PluginEnumrater.h"

#include <atomic>
#include <string>

namespace {

constexpr DWORD kValueBytes = 260;

std::atomic<CPluginEnumrater*> g_registry{nullptr};

// The default value of a class-root key; false when the key or its default value is absent.
bool ReadDefault(const std::string& subKey, CString* out) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  char buf[kValueBytes] = {};
  DWORD size = kValueBytes, type = 0;
  const LSTATUS st = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  if (st != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  // Registry strings need not be stored with a terminator, so one is forced. Text longer than the
  // buffer has already failed in the query.
  buf[kValueBytes - 1] = 0;
  *out = buf;
  return true;
}

// The folder of a server file: the text before its last separator ('\\' or '/'), or all of it.
CString ServerFolder(const CString& path) {
  const std::string s(path);
  // The separator itself is dropped: C:\Fx\a.dll gives C:\Fx.
  const size_t cut = s.find_last_of("\\/");
  return cut == std::string::npos ? path : CString(s.substr(0, cut).c_str());
}

DWORD ReadDword(HKEY key, const char* name) {
  DWORD v = 0, type = 0, size = sizeof v;
  // A value of another type or size counts as absent, and the result 0 does not tell absent from a
  // stored 0.
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof v)
    return 0;
  return v;
}

}  // namespace

CPluginTable* CreatePluginEntry(LPCTSTR clsid, LPCTSTR rootKey) {
  auto* entry = new CPluginTable;
  entry->m_info.clsid = clsid;
  const std::string classKey = std::string("CLSID\\") + clsid;
  CString folder;
  // The class needs a name and one of three keys, tried in order: HelpDir gives the folder
  // directly, otherwise the in-process and then the local server path is read to derive it.
  if (!ReadDefault(classKey, &entry->m_info.name) ||
      !(ReadDefault(classKey + "\\HelpDir", &entry->m_info.folder) ||
        (ReadDefault(classKey + "\\InprocServer32", &folder) ||
         ReadDefault(classKey + "\\LocalServer32", &folder)))) {
    delete entry;
    return nullptr;
  }
  if (entry->m_info.folder.IsEmpty() && !folder.IsEmpty()) entry->m_info.folder = ServerFolder(folder);
  HKEY key = nullptr;
  const std::string path = std::string(rootKey) + "\\" + clsid;
  // A key that cannot be opened is no failure; the entry is then returned without its type words
  // being read.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
    entry->m_info.type = ReadDword(key, "Type");
    entry->m_info.nativeType = ReadDword(key, "NativeType");
    entry->m_info.remoteType = ReadDword(key, "BrevanoRemoteType");
    RegCloseKey(key);
  }
  return entry;
}

CPluginEnumrater::CPluginEnumrater() {
  RemoveAll();
  for (const char* rootKey : kPluginKeys) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, rootKey, 0, KEY_ENUMERATE_SUB_KEYS, &key) != ERROR_SUCCESS)
      continue;
    for (DWORD i = 0;; ++i) {
      char name[256];
      // Reset on each pass, because the call overwrites it with the length of the name it
      // returned.
      DWORD chars = sizeof name;
      if (RegEnumKeyExA(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      CPluginTable* entry = CreatePluginEntry(name, rootKey);
      if (!entry) continue;
      // Taken before the entry is added, so the first gets 0; skipped classes use up no number.
      entry->m_info.listIndex = static_cast<DWORD>(GetCount());
      if (!AddTail(entry)) {
        RegCloseKey(key);
        return;
      }
    }
    RegCloseKey(key);
  }
}

CPluginTable* CPluginEnumrater::FindByIndex(DWORD n) const {
  std::lock_guard<std::recursive_mutex> g(Section());
  for (POSITION pos = GetHeadPosition(); pos;) {
    CPluginTable* e = GetNext(pos);
    if (e->m_info.listIndex == n) return e;
  }
  return nullptr;
}

void SetPluginRegistry(CPluginEnumrater* list) { g_registry = list; }
CPluginEnumrater* GetPluginRegistry() { return g_registry; }
