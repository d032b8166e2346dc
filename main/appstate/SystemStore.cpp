/*
 * Moves four in-memory lists to and from a structured storage file, where each list is a
 * sub-storage holding one numbered stream per entry. Reading goes from ReadList to the LoadEntry
 * overload of the entry type, and writing from Save through WritePart and WriteList to the
 * matching StoreEntry, so both overloads of a type must agree field by field. Load and
 * LoadSoftSynthTGMap fill different lists and fall back to the output ports or the plug-in scanner
 * when the file gives nothing. Save works on the file in place with a copy beside it, then Compact
 * rewrites the file.
 */
#include "main/appstate/SystemStore.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "interfaces/PlugScan.h"
#include "main/files/SongFile.h"
#include "main/song/PortMap.h"
#include "main/song/SongArchive.h"
#include "platform/com/Com.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/CodePage.h"

namespace {
namespace fs = std::filesystem;

constexpr DWORD kOpenReadWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kOpenRead = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
// These names are part of the file format. Indexes 0 to 2 match the part numbers of Save; index 3
// has no number of its own and is written together with part 2.
const char16_t* const kPartNames[] = {u"Accel", u"Window Layout", u"Tone Map", u"SoftSynth TG Map"};

// Holds one COM reference and releases it at scope end. operator& hands out the raw slot without
// releasing what is in it, so use it on an empty Ref, and do not copy a Ref, because each copy
// would release the same pointer.
template <class T>
struct Ref {
  T* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
  operator T*() const { return p; }
};

std::u16string Wide(const std::string& s) { return zep::ToUtf16(s); }
std::u16string IndexName(size_t i) { return Wide(std::to_string(i)); }

// Splits the 16 bytes into GUID fields: bytes 0-3 as a DWORD, 4-5 and 6-7 as WORDs, 8-15 raw. The
// memcpy calls avoid any alignment demand on the source.
void WriteGuidForm(SongArchiveWriter& w, const BYTE* sixteen) {
  DWORD d;
  WORD a, b;
  std::memcpy(&d, sixteen, 4);
  std::memcpy(&a, sixteen + 4, 2);
  std::memcpy(&b, sixteen + 6, 2);
  w.WriteDword(d);
  w.WriteWord(a);
  w.WriteWord(b);
  w.WriteBytes(sixteen + 8, 8);
}

void ReadGuidForm(SongArchiveReader& r, BYTE* sixteen) {
  const DWORD d = r.ReadDword();
  // Declarators are initialised from left to right, so a is read before b, in the order
  // WriteGuidForm wrote them.
  const WORD a = r.ReadWord(), b = r.ReadWord();
  std::memcpy(sixteen, &d, 4);
  std::memcpy(sixteen + 4, &a, 2);
  std::memcpy(sixteen + 6, &b, 2);
  r.ReadBytes(sixteen + 8, 8);
}

std::vector<BYTE> StoreEntry(const KeyCommandGroup& g) {
  return StoreToBytes([&](CArchive& ar) {
    SongArchiveWriter w(ar);
    w.WriteString(g.name);
    // The count is a plain DWORD here, whereas the tone map uses WriteCount; the two forms must
    // not be swapped, or existing streams no longer read back.
    w.WriteDword(static_cast<DWORD>(g.commands.size()));
    for (const KeyCommand& c : g.commands) {
      w.WriteByte(c.flags);
      w.WriteWord(c.key);
      w.WriteWord(c.command);
      w.WriteString(c.name);
    }
  });
}

bool LoadEntry(const std::vector<BYTE>& bytes, KeyCommandGroup* g) {
  return LoadFromBytes(bytes, [&](CArchive& ar) {
    SongArchiveReader r(ar);
    g->name = r.ReadString();
    const DWORD n = r.ReadDword();
    for (DWORD i = 0; i < n; ++i) {
      KeyCommand c;
      c.flags = r.ReadByte();
      c.key = r.ReadWord();
      c.command = r.ReadWord();
      c.name = r.ReadString();
      // Commands are appended, so the group has to arrive empty; ReadList passes a fresh one for
      // each stream.
      g->commands.push_back(std::move(c));
    }
  });
}

std::vector<BYTE> StoreEntry(const ToneMapEntry& e) {
  return StoreToBytes([&](CArchive& ar) {
    SongArchiveWriter w(ar);
    w.WriteString(e.port);
    // The channel list may be shorter than 16, so its length is stored. Three channels give the
    // count followed by 3 * 16 = 48 raw bytes.
    w.WriteCount(static_cast<DWORD>(e.channels.size()));
    for (const ChannelRecord& c : e.channels) w.WriteBytes(c.data(), sizeof c);
  });
}

bool LoadEntry(const std::vector<BYTE>& bytes, ToneMapEntry* e) {
  return LoadFromBytes(bytes, [&](CArchive& ar) {
    SongArchiveReader r(ar);
    e->port = r.ReadString();
    const DWORD n = r.ReadCount();
    for (DWORD i = 0; i < n; ++i) {
      ChannelRecord c;
      r.ReadBytes(c.data(), sizeof c);
      e->channels.push_back(c);
    }
  });
}

std::vector<BYTE> StoreEntry(const SoftSynthTGEntry& e) {
  return StoreToBytes([&](CArchive& ar) {
    SongArchiveWriter w(ar);
    // The kind comes first because it decides the form of the identifier after it. The 16 channels
    // need no count: kind 4 takes 4 + 4 + 16 * 16 = 264 bytes, other kinds 4 + 16 + 256 = 276.
    w.WriteDword(e.kind);
    if (e.kind == kSoftSynthVst) w.WriteDword(e.UniqueId());
    else WriteGuidForm(w, e.id);
    for (const ChannelRecord& c : e.channels) WriteGuidForm(w, reinterpret_cast<const BYTE*>(c.data()));
  });
}

bool LoadEntry(const std::vector<BYTE>& bytes, SoftSynthTGEntry* e) {
  return LoadFromBytes(bytes, [&](CArchive& ar) {
    SongArchiveReader r(ar);
    e->kind = r.ReadDword();
    if (e->kind == kSoftSynthVst) {
      const DWORD id = r.ReadDword();
      // Fills the first four bytes of the identifier; the other twelve keep the zeros of a fresh
      // entry.
      std::memcpy(e->id, &id, sizeof id);
    } else {
      ReadGuidForm(r, e->id);
    }
    for (ChannelRecord& c : e->channels) ReadGuidForm(r, reinterpret_cast<BYTE*>(c.data()));
  });
}

// A layout is already a byte record, so it passes through unchanged. This overload and the next
// let the list templates treat layouts like the other entry types.
std::vector<BYTE> StoreEntry(const std::vector<BYTE>& layout) { return layout; }
bool LoadEntry(const std::vector<BYTE>& bytes, std::vector<BYTE>* layout) {
  *layout = bytes;
  return true;
}

// A list storage: read only when it has at least one stream and every stream was read; the
// entries read before a failure stay.
template <class T>
bool ReadList(IStorage* root, const char16_t* name, std::vector<T>* list) {
  Ref<IStorage> part;
  if (FAILED(root->OpenStorage(name, nullptr, kOpenRead, nullptr, 0, &part))) return false;
  // The streams are counted first and then opened by number, so the enumeration order does not
  // matter but the names must run from 0 without a gap. With streams "0", "1" and "3" the count is
  // 3, opening "2" fails, and two entries remain in the list.
  size_t streams = 0;
  {
    Ref<IEnumSTATSTG> items;
    if (FAILED(part->EnumElements(0, nullptr, 0, &items))) return false;
    STATSTG st;
    ULONG got = 0;
    while (items->Next(1, &st, &got) == S_OK && got == 1) {
      streams += st.type == STGTY_STREAM;
      // The enumerator allocates the name for the caller, so it is freed on each round.
      CoTaskMemFree(st.pwcsName);
    }
  }
  for (size_t i = 0; i < streams; ++i) {
    std::vector<BYTE> bytes;
    if (FAILED(ReadStorageStream(part, IndexName(i).c_str(), &bytes))) return false;
    T entry{};
    if (!LoadEntry(bytes, &entry)) return false;
    list->push_back(std::move(entry));
  }
  // An empty storage counts as not read, which makes the callers use their fallback.
  return streams > 0;
}

template <class T>
HRESULT WriteList(IStorage* root, const char16_t* name, const std::vector<T>& list) {
  Ref<IStorage> part;
  // Creating the storage anew drops the old streams. If a list shrank from five entries to three,
  // leftover streams "3" and "4" would otherwise be counted and loaded by ReadList.
  HRESULT hr = root->CreateStorage(name, kCreate, 0, 0, &part);
  if (FAILED(hr)) return hr;
  for (size_t i = 0; i < list.size(); ++i)
    if (FAILED(hr = WriteStorageStream(part, IndexName(i).c_str(), StoreEntry(list[i])))) return hr;
  return S_OK;
}

// For "/d/system2.stg", tag "backup" and process 42 this gives "/d/system2.stg.backup-42". The
// process number keeps two running programs from sharing a temporary file.
std::string TempBeside(const std::string& path, const char* tag) {
  return path + "." + tag + "-" + std::to_string(getpid());
}

bool MakeFolders(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The answer comes from the folder itself, since create_directories also returns false when the
  // folder already exists.
  return fs::is_directory(dir, ec);
}
}  // namespace

void ToneMapEntry::SetChannel(int index, const ChannelRecord& record) {
  if (index < 0 || index > 15) return;
  // Grows the list just far enough: setting index 5 in an empty entry makes six records, with 0 to
  // 4 zero. Indexes outside 0 to 15 were ignored above.
  if (static_cast<size_t>(index) >= channels.size()) channels.resize(index + 1, ChannelRecord{});
  channels[index] = record;
}

bool ToneMapEntry::GetChannel(int index, ChannelRecord* out) const {
  if (index < 0 || static_cast<size_t>(index) >= channels.size()) return false;
  *out = channels[index];
  return true;
}

DWORD SoftSynthTGEntry::UniqueId() const {
  DWORD v;
  std::memcpy(&v, id, sizeof v);
  return v;
}

std::string CSystemStore::DefaultFilePath(const std::string& programFolder) {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // A variable that is set but empty counts as missing. If neither variable helps, or the folder
  // cannot be made, the program folder is used.
  std::string base = data && *data ? data : (home && *home ? std::string(home) + "/.local/share" : std::string());
  if (!base.empty()) {
    const std::string dir = base + "/VELTRA/MERLUNE";
    if (MakeFolders(dir)) return dir + "/system2.stg";
  }
  std::string folder = programFolder.empty() ? std::string("./") : programFolder;
  if (folder.back() != '/') folder += '/';
  return folder + "system2.stg";
}

CSystemStore::CSystemStore(const std::string& path, const std::string& programFolder)
    : m_path(path.empty() ? DefaultFilePath(programFolder) : path) {}

// The pointer leads into m_softSynths, so it is valid only until that list is cleared or grows, as
// RefreshSoftSynths may make it do.
const SoftSynthTGEntry* CSystemStore::FindSoftSynth(DWORD uniqueId) const {
  for (const SoftSynthTGEntry& e : m_softSynths)
    if (e.UniqueId() == uniqueId) return &e;
  return nullptr;
}

void CSystemStore::RefreshSoftSynths(IPlugScan* scanner, bool skipKnown) {
  LONG count = 0;
  if (!scanner || FAILED(scanner->GetCount(PLUGSCAN_VST_INSTRUMENT, &count))) return;
  for (LONG i = 0; i < count; ++i) {
    tagAUDIOPLUGINFO info{};
    if (FAILED(scanner->GetPlugInfo(PLUGSCAN_VST_INSTRUMENT, i, &info, PLUGINFO_PATH))) continue;
    // Both strings belong to the caller and only the numeric identifier is needed, so they are
    // freed before the skip below can leave the round.
    CoTaskMemFree(info.name);
    if (info.vst.path) CoTaskMemFree(info.vst.path);
    const DWORD id = static_cast<DWORD>(info.vst.uniqueId);
    // Without skipKnown each reported instrument is appended unchecked.
    if (skipKnown && FindSoftSynth(id)) continue;
    SoftSynthTGEntry e;
    std::memcpy(e.id, &id, sizeof id);
    m_softSynths.push_back(e);
  }
}

// Adds an entry without channels for each port name not yet present and keeps the entries already
// there. Entries are matched by name, so two ports of the same name share one.
void CSystemStore::ResetToneMapFromPorts(const CMidiPortMap* outputs) {
  if (!outputs) return;
  for (const auto& [key, port] : outputs->Ports()) {
    MidiPortData d;
    if (!outputs->GetPortData(key, &d)) continue;
    bool known = false;
    for (const ToneMapEntry& e : m_toneMap) known = known || e.port == d.name;
    if (!known) m_toneMap.push_back({d.name, {}});
  }
}

BOOL CSystemStore::LoadSoftSynthTGMap(IPlugScan* scanner) {
  Ref<IStorage> root;
  if (FAILED(StgOpenStorage(Wide(m_path).c_str(), nullptr, kOpenReadWrite, nullptr, 0, &root))) {
    RefreshSoftSynths(scanner, false);
    return FALSE;
  }
  m_softSynths.clear();
  // False for a missing or empty map; the list is then empty and there is nothing to compare the
  // instruments with.
  const bool loaded = ReadList(root, kPartNames[3], &m_softSynths);
  RefreshSoftSynths(scanner, loaded);
  return TRUE;
}

BOOL CSystemStore::Load(const CMidiPortMap* outputs, bool* keysRead) {
  // Set before the file is opened, so the early return also leaves a defined answer.
  if (keysRead) *keysRead = false;
  Ref<IStorage> root;
  if (FAILED(StgOpenStorage(Wide(m_path).c_str(), nullptr, kOpenRead, nullptr, 0, &root))) {
    ResetToneMapFromPorts(outputs);
    return FALSE;
  }
  m_layouts.clear();
  ReadList(root, kPartNames[1], &m_layouts);
  m_toneMap.clear();
  // If reading broke off part way, the entries read so far stay and only ports without an entry
  // are added.
  if (!ReadList(root, kPartNames[2], &m_toneMap)) ResetToneMapFromPorts(outputs);
  m_keyGroups.clear();
  // A key list that breaks off leaves its groups in m_keyGroups but is reported as not read.
  const bool keys = ReadList(root, kPartNames[0], &m_keyGroups);
  if (keysRead) *keysRead = keys && !m_keyGroups.empty();
  return TRUE;
}

HRESULT CSystemStore::WritePart(IStorage* root, int part) {
  switch (part) {
    case 0: return WriteList(root, kPartNames[0], m_keyGroups);
    case 1: return WriteList(root, kPartNames[1], m_layouts);
    // This part replaces both maps in the file, so m_softSynths must be loaded before tone maps
    // are saved, or the stored soft-synth map is overwritten with an empty one.
    case 2: {
      const HRESULT hr = WriteList(root, kPartNames[2], m_toneMap);
      return FAILED(hr) ? hr : WriteList(root, kPartNames[3], m_softSynths);
    }
    default: return S_OK;
  }
}

BOOL CSystemStore::Save(int part) {
  std::error_code ec;
  const bool existed = fs::exists(m_path, ec);
  // The backup sits beside the file, so putting it back is one rename on the same volume.
  std::string backup;
  if (existed) {
    backup = TempBeside(m_path, "backup");
    if (!fs::copy_file(m_path, backup, fs::copy_options::overwrite_existing, ec)) {
      fs::remove(backup, ec);
      // From here on an empty backup name means there is no copy to put back or delete.
      backup.clear();
    }
  }
  HRESULT hr;
  {
    // The block releases the root storage, and so closes the file, before it is renamed, removed
    // or compacted.
    Ref<IStorage> root;
    hr = existed ? StgOpenStorage(Wide(m_path).c_str(), nullptr, kOpenReadWrite, nullptr, 0, &root)
                 : StgCreateDocfile(Wide(m_path).c_str(), kCreate, 0, &root);
    if (SUCCEEDED(hr)) hr = WritePart(root, part);
    if (SUCCEEDED(hr)) hr = root->Commit(0);
  }
  if (FAILED(hr)) {
    if (!backup.empty()) fs::rename(backup, m_path, ec);
    else if (!existed) fs::remove(m_path, ec);
    return FALSE;
  }
  if (!backup.empty()) fs::remove(backup, ec);
  // The result is ignored because the part is already committed; a failed compaction just leaves
  // the larger file.
  Compact();
  return TRUE;
}

// Replaced storages leave unused space inside the file. Copying the live elements into a new file
// sheds it, and the rename comes last so that the store keeps its old content until the copy is
// complete.
BOOL CSystemStore::Compact() {
  const std::string temp = TempBeside(m_path, "compact");
  HRESULT hr;
  {
    Ref<IStorage> copy;
    Ref<IStorage> store;
    hr = StgCreateDocfile(Wide(temp).c_str(), kCreate, 0, &copy);
    if (SUCCEEDED(hr)) hr = StgOpenStorage(Wide(m_path).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &store);
    if (SUCCEEDED(hr)) hr = store->CopyTo(0, nullptr, nullptr, copy);
    if (SUCCEEDED(hr)) hr = copy->Commit(0);
  }
  std::error_code ec;
  if (FAILED(hr)) {
    fs::remove(temp, ec);
    return FALSE;
  }
  fs::rename(temp, m_path, ec);
  return !ec;
}
