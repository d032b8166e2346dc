/*
 * Loads and saves the drum row layouts and colour tables as numbered streams in a compound file,
 * one archive to a stream. Loading repairs what it finds, so callers get at least one layout and
 * one colour table, whatever the state of the file. Saving builds a complete new file next to the
 * old one and swaps it in at the end. A single change goes through both: read the file as it
 * stands, replace one record, write everything back.
 */
#include "plugins/drum/InstSetting.h"

#include <algorithm>
#include <functional>
#include <string>

#include "framework/doc/PlugApp.h"
#include "framework/ui/IndexedStreams.h"
#include "framework/ui/KeyAssignDlg.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/StreamFile.h"
#include "platform/com/Com.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/File.h"
#include "platform/win32/ShellFolder.h"
#include "plugins/drum/DrumIds.h"

namespace {

// Structured storage demands exclusive sharing for storages and streams opened inside another
// storage, so the modes here all carry it.
constexpr DWORD kOpenExclusive = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kReadExclusive = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kCreateExclusive = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
// A count beyond any table this file holds is damage, not a size to allocate.
constexpr DWORD_PTR kMostEntries = 0x10000;
const char16_t kLayoutStorage[] = u"Inst Layout";
const char16_t kColourStorage[] = u"Inst Color";

// The name is plain decimal digits, so widening each char to UTF-16 is enough.
std::u16string StreamName(int index) {
  const std::string n = std::to_string(index);
  return std::u16string(n.begin(), n.end());
}

// One archive over one stream; FALSE when the archive fails.
BOOL WithArchive(IStream* stream, BOOL store, const std::function<void(CArchive&)>& body) {
  // The file is declared before the archive, so it outlives it. Close stands inside the try
  // because it flushes the buffer and can throw like any write; after a failure Abort shuts the
  // archive without throwing again.
  CStreamFile file(stream);
  CArchive ar(&file, store ? CArchive::store : CArchive::load, 4096);
  try {
    body(ar);
    ar.Close();
    return TRUE;
  } catch (CException* e) {
    e->Delete();
    ar.Abort();
    return FALSE;
  }
}

// Reads the storage's streams "0", "1", ... with read, each into one record; stops at the first
// that does not read. FALSE unless the storage opened, held streams and all of them read.
template <class T>
bool ReadStore(IStorage* root, const char16_t* name, std::vector<T>* out, const std::function<BOOL(CArchive&, T*)>& read) {
  IStorage* storage = nullptr;
  if (FAILED(root->OpenStorage(name, nullptr, kReadExclusive, nullptr, 0, &storage)) || !storage) return false;
  const int streams = CountStreams(storage);
  // An empty storage does not count as whole, so the caller adds the defaults to it.
  bool whole = streams > 0;
  for (int i = 0; whole && i < streams; ++i) {
    IStream* stream = nullptr;
    if (FAILED(storage->OpenStream(StreamName(i).c_str(), nullptr, kReadExclusive, 0, &stream)) || !stream) {
      whole = false;
      break;
    }
    T record;
    // A record fails in two ways: read answers FALSE, or the archive throws, for example at the
    // end of a short stream. Either way the record is dropped, while those read before it stay in
    // out.
    BOOL ok = FALSE;
    if (!WithArchive(stream, FALSE, [&](CArchive& ar) { ok = read(ar, &record); })) ok = FALSE;
    stream->Release();
    if (!ok) whole = false;
    else out->push_back(std::move(record));
  }
  storage->Release();
  return whole;
}

// Writes record i to the stream named i and stops at the first failure. What was written by then
// stays in the storage, so the caller has to discard the file when this answers FALSE.
template <class T>
BOOL WriteStore(IStorage* root, const char16_t* name, const std::vector<T>& records,
                const std::function<void(CArchive&, const T&)>& write) {
  IStorage* storage = nullptr;
  if (FAILED(root->CreateStorage(name, kCreateExclusive, 0, 0, &storage)) || !storage) return FALSE;
  BOOL ok = TRUE;
  for (size_t i = 0; ok && i < records.size(); ++i) {
    IStream* stream = nullptr;
    if (FAILED(storage->CreateStream(StreamName(static_cast<int>(i)).c_str(), kCreateExclusive, 0, 0, &stream)) || !stream) {
      ok = FALSE;
      break;
    }
    ok = WithArchive(stream, TRUE, [&](CArchive& ar) { write(ar, records[i]); });
    stream->Release();
  }
  if (ok) ok = SUCCEEDED(storage->Commit(0));
  storage->Release();
  return ok;
}

}  // namespace

std::vector<BYTE> DefaultLayout() {
  std::vector<BYTE> layout(128);
  for (int i = 0; i < 128; ++i) layout[static_cast<size_t>(i)] = static_cast<BYTE>(i);
  return layout;
}

std::vector<COLORREF> DefaultColourTable() { return std::vector<COLORREF>(128, kDefaultNoteColour); }

InstSettingStore DefaultInstSetting() {
  InstSettingStore store;
  store.layouts.assign(kLayoutCount, DefaultLayout());
  store.colours.assign(1, DefaultColourTable());
  return store;
}

// With 128 entries, none above 127 and none repeated, no note can be missing. A layout holding
// note 5 twice must lack some other note and is refused.
bool IsWholeLayout(const std::vector<BYTE>& layout) {
  if (layout.size() != 128) return false;
  bool seen[128] = {};
  for (BYTE note : layout) {
    if (note > 127 || seen[note]) return false;
    seen[note] = true;
  }
  return true;
}

CString InstSettingPath() {
  CString folder;
  if (!MakeSettingsFolder(folder, CSIDL_LOCAL_APPDATA, zep::drum::kSettingsFolder)) {
    // The fallback folder gets a closing slash if it has none. With no application object it is
    // empty, and the bare file name is then relative to the current directory.
    folder = CPlugApp::Current() ? CPlugApp::Current()->m_moduleFolder : CString();
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '/') folder += "/";
  }
  return folder + zep::drum::kInstSettingName;
}

BOOL ReadInstSetting(LPCTSTR path, InstSettingStore* out) {
  *out = InstSettingStore{};
  IStorage* root = nullptr;
  const BOOL opened = SUCCEEDED(StgOpenStorage(zep::ToUtf16(path).c_str(), nullptr, kOpenExclusive, nullptr, 0, &root)) && root;
  bool layoutsWhole = false, coloursWhole = false;
  if (opened) {
    layoutsWhole = ReadStore<std::vector<BYTE>>(root, kLayoutStorage, &out->layouts, [](CArchive& ar, std::vector<BYTE>* layout) {
      const DWORD_PTR count = ar.ReadCount();
      if (count > kMostEntries) return FALSE;
      layout->resize(count);
      // A stream holding fewer notes than its count makes the archive throw, which ends this
      // record as unread.
      for (DWORD_PTR i = 0; i < count; ++i) ar >> (*layout)[i];
      return TRUE;
    });
    coloursWhole = ReadStore<std::vector<COLORREF>>(root, kColourStorage, &out->colours, [](CArchive& ar, std::vector<COLORREF>* table) {
      const DWORD_PTR count = ar.ReadCount();
      if (count > kMostEntries) return FALSE;
      table->resize(count);
      for (DWORD_PTR i = 0; i < count; ++i) {
        DWORD c = 0;
        ar >> c;
        (*table)[i] = c;
      }
      return TRUE;
    });
    root->Release();
  }
  // What could not be used gives way to the defaults: a layout that leaves notes without a row
  // or a table that ends early; a store cut short is followed by the default records.
  for (auto& layout : out->layouts)
    if (!IsWholeLayout(layout)) layout = DefaultLayout();
  // A table of 100 colours becomes the default one, while one of 200 keeps its first 128.
  for (auto& table : out->colours) {
    if (table.size() < 128) table = DefaultColourTable();
    table.resize(128);
  }
  const InstSettingStore defaults = DefaultInstSetting();
  // Defaults are appended and not merged by position: if stream "2" is unreadable, layouts 0 and 1
  // stay and four default ones follow, six in all. A store that read whole gets none, even if it
  // holds fewer than four.
  if (!layoutsWhole) out->layouts.insert(out->layouts.end(), defaults.layouts.begin(), defaults.layouts.end());
  if (!coloursWhole) out->colours.insert(out->colours.end(), defaults.colours.begin(), defaults.colours.end());
  return opened;
}

BOOL WriteInstSetting(LPCTSTR path, const InstSettingStore& store) {
  // Without this test an empty path would create a file named ".new" in the current directory.
  if (!path || !*path) return FALSE;
  // The new file lies in the same folder, hence on the same volume, where the move at the end is a
  // rename.
  const CString beside = CString(path) + ".new";
  IStorage* root = nullptr;
  if (FAILED(StgCreateDocfile(zep::ToUtf16(static_cast<LPCSTR>(beside)).c_str(), kCreateExclusive, 0, &root)) || !root) return FALSE;
  // The colour tables are written only if the layouts were.
  BOOL written = WriteStore<std::vector<BYTE>>(root, kLayoutStorage, store.layouts, [](CArchive& ar, const std::vector<BYTE>& layout) {
                   ar.WriteCount(layout.size());
                   for (BYTE note : layout) ar << note;
                 }) &&
                 WriteStore<std::vector<COLORREF>>(root, kColourStorage, store.colours, [](CArchive& ar, const std::vector<COLORREF>& table) {
                   ar.WriteCount(table.size());
                   for (COLORREF c : table) ar << static_cast<DWORD>(c);
                 });
  if (written) written = SUCCEEDED(root->Commit(0));
  // The root is held exclusively, so it must be released before the file can be moved or deleted.
  root->Release();
  if (written) written = ::MoveFileEx(beside, path, MOVEFILE_REPLACE_EXISTING);
  if (!written) ::DeleteFile(beside);
  return written;
}

BOOL UpdateInstSetting(LPCTSTR path, int layout, const std::vector<BYTE>& order, const std::vector<COLORREF>* colours) {
  InstSettingStore now;
  // The result can be ignored: with no file, now holds the defaults, and the write below creates
  // it.
  ReadInstSetting(path, &now);
  // A negative layout leaves the layouts alone. One past the end is reached by adding defaults:
  // with four stored, layout 5 adds two and then replaces the second. The order is stored
  // unchecked; reading replaces it with the default if it is not whole.
  if (layout >= 0) {
    while (static_cast<int>(now.layouts.size()) <= layout) now.layouts.push_back(DefaultLayout());
    now.layouts[static_cast<size_t>(layout)] = order;
  }
  if (colours) {
    if (now.colours.empty()) now.colours.push_back(*colours);
    else now.colours[0] = *colours;
  }
  return WriteInstSetting(path, now);
}
