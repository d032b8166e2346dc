/*
 * Stores an effect's presets as streams in a compound file under the user's local application
 * data, and presents the effect as a list of one program. Two nested storages named after the
 * effect's class identifier lead to its presets, and the effect itself writes and reads each
 * stream through IPersistStream. Construction copies a default store into place when one is found
 * and the user has none. Listing, loading and saving each open the file through EffectStorage and
 * close it on leaving the scope. A save then rewrites the file through a compacted copy, which
 * requires that the store is closed first.
 */
#include "main/host/dmo/EffectPresets.h"

#include <string>

#include "main/host/PluginManager.h"
#include "main/host/PluginTable.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/ShellFolder.h"

namespace {

constexpr char kStoreFolder[] = "VELTRA\\Merlune Common\\WaveBlender";
constexpr char kStoreName[] = "wvblfx.stg";
// Compound files demand exclusive access for nested storages and streams, so the same mode serves
// at every level.
constexpr DWORD kOpenMode = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr DWORD kCreateMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

CPluginManager* g_activeSongPlugins = nullptr;

std::u16string Wide(LPCSTR text) { return zep::ToUtf16(text ? text : ""); }

template <class T>
void ReleaseNow(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// The effect's level-2 storage, opened (or, with create, made) below the open file.
struct EffectStorage {
  IStorage* file = nullptr;
  IStorage* first = nullptr;
  IStorage* second = nullptr;
  // Releases from the inside out. Open may have stopped at any level, so a member can still be
  // null.
  ~EffectStorage() {
    ReleaseNow(second);
    ReleaseNow(first);
    ReleaseNow(file);
  }

  // On success second is the storage that holds the presets; on failure it must not be used.
  // Without create nothing is made, so listing and loading never leave an empty store behind.
  HRESULT Open(const CString& path, REFCLSID clsid, bool create) {
    const std::u16string name = Wide(path);
    HRESULT hr = StgOpenStorage(name.c_str(), nullptr, kOpenMode, nullptr, 0, &file);
    // Only a store that is not there is made; one that exists but cannot be opened (damaged,
    // held by another editor) stays as it is.
    if (FAILED(hr) && create && GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
      hr = StgCreateDocfile(name.c_str(), kCreateMode, 0, &file);
    if (FAILED(hr)) return hr;
    CString a, b;
    zep::dmohost::PresetStorageNames(clsid, a, b);
    if (FAILED(hr = Level(file, a, create, &first))) return hr;
    return Level(first, b, create, &second);
  }

  static HRESULT Level(IStorage* parent, const CString& name, bool create, IStorage** out) {
    const std::u16string w = Wide(name);
    // Opening comes first because STGM_CREATE replaces an existing element, which would empty a
    // storage that already holds presets.
    HRESULT hr = parent->OpenStorage(w.c_str(), nullptr, kOpenMode, nullptr, 0, out);
    if (FAILED(hr) && create) hr = parent->CreateStorage(w.c_str(), kCreateMode, 0, 0, out);
    return hr;
  }
};

}  // namespace

namespace zep::dmohost {

void SetActiveSongPlugins(CPluginManager* master) { g_activeSongPlugins = master; }
CPluginManager* GetActiveSongPlugins() { return g_activeSongPlugins; }

// The identifier has 32 digits, one more than a compound file name may hold, hence two levels of
// 16. {00112233-4455-6677-8899-AABBCCDDEEFF} gives "0011223344556677" and "8899AABBCCDDEEFF".
void PresetStorageNames(REFCLSID clsid, CString& first, CString& second) {
  std::string digits;
  for (char c : zep::GuidToString(clsid))
    if (c != '{' && c != '}' && c != '-') digits += c;
  first = digits.substr(0, 16).c_str();
  second = digits.substr(16).c_str();
}

}  // namespace zep::dmohost

// A null effect is accepted: listing still works, while LoadPreset returns FALSE and SavePresets
// can only remove.
CEffectPresets::CEffectPresets(IPersistStream* effect, REFCLSID clsid) : m_effect(effect), m_clsid(clsid) {
  if (m_effect) m_effect->AddRef();
  Seed();
}

CEffectPresets::~CEffectPresets() {
  if (m_effect) m_effect->Release();
}

int CEffectPresets::GetProgramCount() { return 1; }

int CEffectPresets::GetProgramNames(CStringList& names) {
  names.RemoveAll();
  names.AddTail(m_programName);
  return m_program;
}

void CEffectPresets::SetProgramName(LPCSTR name) { m_programName = name ? name : ""; }
void CEffectPresets::GetProgramName(CString& name) { name = m_programName; }
// Only index 0 exists and it is already current, so nothing changes.
BOOL CEffectPresets::SetProgram(int index) { return index == 0; }
int CEffectPresets::GetProgram() { return m_program; }

// Builds the path without checking that the file exists; that shows when it is opened.
CString CEffectPresets::StorePath(BOOL create) {
  char base[MAX_PATH];
  if (FAILED(SHGetFolderPath(nullptr, CSIDL_LOCAL_APPDATA | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, base)))
    return {};
  const std::string folder = std::string(base) + "\\" + kStoreFolder;
  if (create && !zep::CreateFolderLevels(folder.c_str())) return {};
  return CString((folder + "\\" + kStoreName).c_str());
}

CString CEffectPresets::SeedSource() {
  CPluginManager* master = zep::dmohost::GetActiveSongPlugins();
  if (!master) return {};
  const POSITION at = master->Instances().FindByNativeType(PLUGIN_NATIVE_MIXER);
  if (!at) return {};
  const std::string key = "CLSID\\" + std::string(master->Instances().GetAt(at)->GetClsid()) + "\\InprocServer32";
  std::string server;
  if (!zep::com::ReadString(HKEY_CLASSES_ROOT, key.c_str(), nullptr, &server)) return {};
  const size_t cut = server.find_last_of("/\\");
  const std::string folder = cut == std::string::npos ? std::string() : server.substr(0, cut + 1);
  return CString((folder + kStoreName).c_str());
}

// Failure at any step is silent, and the effect then simply has no default presets. The source is
// looked up first, so the user's folders are not made when there is nothing to copy.
void CEffectPresets::Seed() {
  const CString source = SeedSource();
  if (source.IsEmpty()) return;
  const CString target = StorePath(TRUE);
  if (target.IsEmpty()) return;
  CopyFileA(source, target, TRUE);  // never over a store the user already has
}

void CEffectPresets::ListPresets(CStringList& names) {
  const CString path = StorePath(FALSE);
  EffectStorage store;
  if (path.IsEmpty() || FAILED(store.Open(path, m_clsid, false))) return;
  IEnumSTATSTG* items = nullptr;
  if (FAILED(store.second->EnumElements(0, nullptr, 0, &items))) return;
  // Cleared only now that the enumeration is open, so an earlier failure leaves the caller's list
  // untouched.
  names.RemoveAll();
  STATSTG st{};
  while (items->Next(1, &st, nullptr) == S_OK) {
    names.AddTail(CString(zep::FromUtf16(st.pwcsName).c_str()));
    // The enumerator allocates each name for the caller, who has to free it.
    CoTaskMemFree(st.pwcsName);
  }
  items->Release();
}

// The result of Load does not affect the return value: once the stream has opened, the program
// takes the preset's name.
BOOL CEffectPresets::LoadPreset(LPCSTR name) {
  const CString path = StorePath(FALSE);
  EffectStorage store;
  if (!m_effect || !name || path.IsEmpty() || FAILED(store.Open(path, m_clsid, false))) return FALSE;
  IStream* stream = nullptr;
  if (FAILED(store.second->OpenStream(Wide(name).c_str(), nullptr, kOpenMode, 0, &stream))) return FALSE;
  m_effect->Load(stream);
  stream->Release();
  m_programName = name;
  return TRUE;
}

// An edit that fails is passed over and the rest still run. Only a save sets the returned name, so
// a list of removals returns an empty string and skips the compaction.
CString CEffectPresets::SavePresets(const std::vector<PresetEdit>& edits) {
  CString saved;
  const CString path = StorePath(TRUE);
  if (path.IsEmpty()) return saved;
  {
    EffectStorage store;
    if (FAILED(store.Open(path, m_clsid, true))) return saved;
    for (const PresetEdit& edit : edits) {
      const std::u16string name = Wide(edit.name);
      if (edit.remove) {
        store.second->DestroyElement(name.c_str());
        continue;
      }
      IStream* stream = nullptr;
      // The create mode replaces a stream of the same name, so saving under an existing name
      // overwrites that preset.
      if (!m_effect || FAILED(store.second->CreateStream(name.c_str(), kCreateMode, 0, 0, &stream))) continue;
      ULARGE_INTEGER size{};
      // Reserves the largest size the effect says it may need; if it cannot tell, the stream grows
      // as it is written.
      if (SUCCEEDED(m_effect->GetSizeMax(&size))) stream->SetSize(size);
      m_effect->Save(stream, TRUE);
      stream->Release();
      saved = edit.name;
    }
  }
  // The block above has closed the store by now. Compact opens it exclusively and would fail while
  // it was still held.
  if (!saved.IsEmpty()) Compact(path);
  return saved;
}

// A compound file keeps the space of deleted and replaced elements, while copying its contents
// into a new file leaves that space out. The copy lies beside the store, so the rename stays on
// one volume.
void CEffectPresets::Compact(const CString& store) {
  const CString copy = store + ".compact";
  IStorage* from = nullptr;
  IStorage* to = nullptr;
  const std::u16string fromName = Wide(store), toName = Wide(copy);
  bool copied = SUCCEEDED(StgOpenStorage(fromName.c_str(), nullptr, kOpenMode, nullptr, 0, &from)) &&
                SUCCEEDED(StgCreateDocfile(toName.c_str(), kCreateMode, 0, &to)) &&
                SUCCEEDED(from->CopyTo(0, nullptr, nullptr, to)) && SUCCEEDED(to->Commit(0));
  // Both files have to be closed before the rename, since an open file could not be replaced.
  ReleaseNow(to);
  ReleaseNow(from);
  // The copy goes over the store in one rename, so the store is never missing.
  if (!copied || !ReplaceStore(copy, store)) DeleteFileA(copy);
}

BOOL CEffectPresets::ReplaceStore(LPCSTR compacted, LPCSTR store) {
  return MoveFileExA(compacted, store, MOVEFILE_REPLACE_EXISTING);
}
