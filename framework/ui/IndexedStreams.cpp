#include "framework/ui/IndexedStreams.h"

#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/StreamFile.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/File.h"

namespace {
constexpr DWORD kReadWriteExclusive = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kCreateExclusive = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kReadExclusive = STGM_READ | STGM_SHARE_EXCLUSIVE;

std::u16string Wide(LPCTSTR text) { return zep::ToUtf16(text ? text : ""); }

// Runs the object's archive form over the stream; FALSE when it throws.
BOOL Archive(IStream* stream, CObject& object, UINT mode) {
  BOOL ok = TRUE;
  CStreamFile file(stream);
  CArchive ar(&file, mode, 4096);
  try {
    object.Serialize(ar);
    ar.Close();
  } catch (CException* e) {
    e->Delete();
    ar.Abort();
    ok = FALSE;
  }
  return ok;
}
}  // namespace

std::u16string IndexedStreamName(int index) {
  CString n;
  n.Format("%d", index);
  return Wide(n);
}

BOOL SaveToIndexedStream(IStorage* storage, int index, CObject& object) {
  IStream* stream = nullptr;
  if (!storage || FAILED(storage->CreateStream(IndexedStreamName(index).c_str(), kCreateExclusive, 0, 0, &stream)) ||
      !stream)
    return FALSE;
  const BOOL ok = Archive(stream, object, CArchive::store);
  stream->Release();
  return ok;
}

BOOL LoadFromIndexedStream(IStorage* storage, int index, CObject& object) {
  IStream* stream = nullptr;
  if (!storage || FAILED(storage->OpenStream(IndexedStreamName(index).c_str(), nullptr, kReadExclusive, 0, &stream)) ||
      !stream)
    return FALSE;
  const BOOL ok = Archive(stream, object, CArchive::load);
  stream->Release();
  return ok;
}

int CountStreams(IStorage* storage) {
  IEnumSTATSTG* items = nullptr;
  if (!storage || FAILED(storage->EnumElements(0, nullptr, 0, &items)) || !items) return -1;
  int streams = 0;
  STATSTG st;
  ULONG got = 0;
  while (items->Next(1, &st, &got) == S_OK && got == 1) {
    if (st.type == STGTY_STREAM) ++streams;
    CoTaskMemFree(st.pwcsName);
  }
  items->Release();
  return streams;
}

BOOL LoadStorageFile(LPCTSTR path, LPCTSTR section, const std::function<BOOL(IStorage*)>& read) {
  IStorage* root = nullptr;
  if (!path || !*path || FAILED(StgOpenStorage(Wide(path).c_str(), nullptr, kReadWriteExclusive, nullptr, 0, &root)) ||
      !root)
    return FALSE;
  IStorage* part = nullptr;
  BOOL loaded = FALSE;
  if (SUCCEEDED(root->OpenStorage(Wide(section).c_str(), nullptr, kReadWriteExclusive, nullptr, 0, &part)) && part) {
    loaded = read(part);
    part->Release();
  }
  root->Release();
  return loaded;
}

BOOL SaveStorageFile(LPCTSTR path, LPCTSTR section, const std::function<BOOL(IStorage*)>& write) {
  if (!path || !*path) return FALSE;
  const CString beside = CString(path) + ".new";
  IStorage* root = nullptr;
  if (FAILED(StgCreateDocfile(Wide(beside).c_str(), kCreateExclusive, 0, &root)) || !root) return FALSE;
  BOOL written = FALSE;
  IStorage* part = nullptr;
  if (SUCCEEDED(root->CreateStorage(Wide(section).c_str(), kCreateExclusive, 0, 0, &part)) && part) {
    written = write(part);
    part->Release();
  }
  if (written) written = SUCCEEDED(root->Commit(0));
  root->Release();
  if (written) written = ::MoveFileEx(beside, path, MOVEFILE_REPLACE_EXISTING);
  if (!written) ::DeleteFile(beside);
  return written;
}
