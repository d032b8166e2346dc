// Storages, streams and their enumerator over the compound-file engine, and the functions that
// create and open compound files on files and byte arrays.
#include "platform/com/storage/Storage.h"

#include <algorithm>
#include <utility>
#include <atomic>
#include <vector>

#include "platform/com/storage/internal/CompoundFile.h"
#include "platform/com/storage/internal/FileBytes.h"
#include "platform/com/storage/internal/Names.h"
#include "platform/com/storage/internal/NewObject.h"
#include "platform/com/storage/internal/StreamOps.h"

namespace zep::storage {
namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Access is a two-bit value in which reading is 0, so both write-only and read-write count as
// writable.
bool Writable(DWORD mode) { return (mode & 3) != STGM_READ; }

// Element modes: direct, exclusive, a valid access value; creation only where allowed.
HRESULT CheckElementMode(DWORD mode, bool create) {
  if ((mode & 3) == 3) return STG_E_INVALIDFLAG;
  // Elements accept exclusive sharing alone: 0x12 passes, while 0x42, read-write that denies
  // nothing, is refused. OpenElement enforces the exclusivity through the entry's open count.
  if ((mode & 0x70) != STGM_SHARE_EXCLUSIVE) return STG_E_INVALIDFLAG;
  if (mode & (STGM_TRANSACTED | STGM_DELETEONRELEASE | STGM_PRIORITY | STGM_CONVERT))
    return STG_E_INVALIDFLAG;
  // The same mode 0x1012 is therefore valid for creating an element and invalid for opening one.
  if (!create && (mode & STGM_CREATE)) return STG_E_INVALIDFLAG;
  return S_OK;
}

FILETIME ToFileTime(uint64_t t) { return FILETIME{DWORD(t), DWORD(t >> 32)}; }
// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
// High 1 and low 2 give 0x100000002, which ToFileTime splits back into the same halves.
uint64_t FromFileTime(const FILETIME& t) { return uint64_t(t.dwLowDateTime) | (uint64_t(t.dwHighDateTime) << 32); }

// Clears the whole record first, so the name is null until the caller of this function adds one,
// and fields the format has no value for read as zero.
void FillStat(const Entry& e, STATSTG* st, DWORD mode) {
  *st = STATSTG{};
  st->type = e.type == kTypeStream ? STGTY_STREAM : STGTY_STORAGE;
  if (e.type == kTypeStream) st->cbSize.QuadPart = e.size;
  st->mtime = ToFileTime(e.mtime);
  st->ctime = ToFileTime(e.ctime);
  st->grfMode = mode;
  st->clsid = e.clsid;
  st->grfStateBits = e.state;
}

// ---- Enumerator ----

struct Item {
  // The name is kept beside the entry data; EnumElements leaves the name inside info empty.
  std::u16string name;
  Entry info;
};

// Walks a snapshot of a storage's children. It holds neither the file nor its lock, so it stays
// usable after the storage is released and does not see elements added, renamed or destroyed
// later.
class EnumImpl final : public com::Implements<IEnumSTATSTG> {
 public:
  explicit EnumImpl(std::vector<Item> items, size_t pos = 0) : items_(std::move(items)), pos_(pos) {}
  STDMETHODIMP Next(ULONG celt, STATSTG* rgelt, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    // The count may be omitted just when at most one element is asked for, since the result code
    // then tells whether it was delivered.
    if (!rgelt || (celt > 1 && !fetched)) return STG_E_INVALIDPOINTER;
    ULONG n = 0;
    for (; n < celt && pos_ < items_.size(); ++n, ++pos_) {
      FillStat(items_[pos_].info, &rgelt[n], 0);
      rgelt[n].pwcsName = DupName(items_[pos_].name);
      if (!rgelt[n].pwcsName) return STG_E_INSUFFICIENTMEMORY;
    }
    if (fetched) *fetched = n;
    // With 3 elements left, Next(5) delivers 3 and returns S_FALSE. Next(0) returns S_OK.
    return n == celt ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG celt) override {
    // Cannot wrap below zero, because pos_ never passes the end of the list. With 5 items at
    // position 3, Skip(4) finds 2 left, stops at 5 and returns S_FALSE.
    size_t left = items_.size() - pos_;
    pos_ += std::min<size_t>(celt, left);
    return celt <= left ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    pos_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumSTATSTG** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = New<EnumImpl>(items_, pos_);
    return S_OK;
  }

 private:
  std::vector<Item> items_;
  size_t pos_;
};

// ---- Elements ----

// What a stream and a storage share: the file, the entry and the reference count.
class Element {
 protected:
  // Takes a reference on the file, so the engine outlives each open element even if the root
  // storage is released first. The open count it raises is what makes OpenElement refuse a second
  // opening.
  Element(CompoundFile* f, uint32_t id, DWORD mode) : file_(f), id_(id), mode_(mode) {
    file_->AddRef();
    Guard g(file_->lock());
    ++file_->entry(id_).opens;
  }
  ~Element() {
    {
      // The inner block ends before the file is released: that release may destroy the file
      // together with this mutex, which must be unlocked by then.
      Guard g(file_->lock());
      --file_->entry(id_).opens;
    }
    file_->Release();
  }
  // Both levels must allow writing: an element opened for reading in a writable file stays
  // read-only, and so does each element of a file opened for reading.
  bool CanWrite() const { return Writable(mode_) && file_->writable(); }

  CompoundFile* file_;
  uint32_t id_;
  DWORD mode_;
};

class StreamImpl final : public StreamObject, private Element {
 public:
  StreamImpl(CompoundFile* f, uint32_t id, DWORD mode, uint64_t pos = 0) : Element(f, id, mode), pos_(pos) {}

  STDMETHODIMP Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (pcbRead) *pcbRead = 0;
    if (!pv) return STG_E_INVALIDPOINTER;
    Guard g(file_->lock());
    uint32_t done = 0;
    // The position advances by the bytes actually delivered, even when the call reports an error
    // after a partial read.
    HRESULT hr = file_->Read(id_, pos_, pv, cb, &done);
    pos_ += done;
    if (pcbRead) *pcbRead = done;
    return hr;
  }

  STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten) *pcbWritten = 0;
    if (!pv) return STG_E_INVALIDPOINTER;
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    Guard g(file_->lock());
    // Position and reported count change after full success alone; a failed write leaves the
    // position where it was.
    HRESULT hr = file_->Write(id_, pos_, pv, cb);
    if (FAILED(hr)) return hr;
    pos_ += cb;
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
  }

  STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPos) override {
    Guard g(file_->lock());
    // The current size is fetched under the lock because a clone of this stream may have changed
    // it, and seeking from the end depends on it.
    return zep::storage::SeekStream(pos_, move, origin, file_->entry(id_).size, newPos);
  }

  STDMETHODIMP SetSize(ULARGE_INTEGER size) override {
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    Guard g(file_->lock());
    return file_->SetSize(id_, size.QuadPart);
  }

  STDMETHODIMP CopyTo(IStream* dest, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                      ULARGE_INTEGER* pcbWritten) override {
    // Works through the public stream methods of both sides, so no lock is taken here.
    return zep::storage::CopyStreamTo(this, dest, cb, pcbRead, pcbWritten);
  }

  STDMETHODIMP Commit(DWORD) override { return S_OK; }  // direct mode: data is in place
  STDMETHODIMP Revert() override { return S_OK; }
  STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  STDMETHODIMP Stat(STATSTG* st, DWORD flag) override {
    if (!st) return STG_E_INVALIDPOINTER;
    Guard g(file_->lock());
    const Entry& e = file_->entry(id_);
    FillStat(e, st, mode_);
    if (!(flag & STATFLAG_NONAME) && !(st->pwcsName = DupName(e.name))) return STG_E_INSUFFICIENTMEMORY;
    return S_OK;
  }

  STDMETHODIMP Clone(IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    // The constructor of the clone takes this lock again, which works because the mutex is
    // recursive. A clone bypasses the exclusive-open check and raises the open count to 2, so the
    // element can be opened again by name only once both streams are gone.
    Guard g(file_->lock());
    *out = New<StreamImpl>(file_, id_, mode_, pos_);
    return S_OK;
  }

 private:
  // Private to this object, unlike the data and size, which live in the shared entry.
  uint64_t pos_;
};

class StorageImpl final : public com::Implements<IStorage>, private Element {
 public:
  StorageImpl(CompoundFile* f, uint32_t id, DWORD mode) : Element(f, id, mode) {}

  // Entry 0 is the root. This body runs before the Element base gives up its file reference, so
  // the file is still there to flush. A destructor cannot report the result; Commit returns it.
  ~StorageImpl() override {
    if (id_ == 0) file_->Flush();  // releasing the root writes the file
  }

  STDMETHODIMP CreateStream(const OLECHAR* name, DWORD mode, DWORD, DWORD, IStream** out) override {
    uint32_t id;
    // The helper checks the out pointer and sets it to null, so on failure the caller finds null
    // and no object is made.
    HRESULT hr = CreateElement(name, mode, kTypeStream, reinterpret_cast<void**>(out), &id);
    if (SUCCEEDED(hr)) *out = New<StreamImpl>(file_, id, mode);
    return hr;
  }

  STDMETHODIMP OpenStream(const OLECHAR* name, void*, DWORD mode, DWORD, IStream** out) override {
    uint32_t id;
    HRESULT hr = OpenElement(name, mode, kTypeStream, reinterpret_cast<void**>(out), &id);
    if (SUCCEEDED(hr)) *out = New<StreamImpl>(file_, id, mode);
    return hr;
  }

  STDMETHODIMP CreateStorage(const OLECHAR* name, DWORD mode, DWORD, DWORD, IStorage** out) override {
    uint32_t id;
    HRESULT hr = CreateElement(name, mode, kTypeStorage, reinterpret_cast<void**>(out), &id);
    if (SUCCEEDED(hr)) *out = New<StorageImpl>(file_, id, mode);
    return hr;
  }

  STDMETHODIMP OpenStorage(const OLECHAR* name, IStorage*, DWORD mode, SNB, DWORD,
                           IStorage** out) override {
    uint32_t id;
    HRESULT hr = OpenElement(name, mode, kTypeStorage, reinterpret_cast<void**>(out), &id);
    if (SUCCEEDED(hr)) *out = New<StorageImpl>(file_, id, mode);
    return hr;
  }

  STDMETHODIMP CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude,
                      IStorage* dest) override {
    if (!dest) return STG_E_INVALIDPOINTER;
    bool noStorages = false, noStreams = false;
    // An excluded IID_IStorage skips the sub-storages and IID_IStream the streams; other
    // identifiers have no effect. A null list excludes nothing, whatever the count says.
    for (DWORD i = 0; rgiidExclude && i < ciidExclude; ++i) {
      noStorages |= rgiidExclude[i] == IID_IStorage;
      noStreams |= rgiidExclude[i] == IID_IStream;
    }
    // Held for the whole copy, so the source cannot change midway. When dest belongs to the same
    // file, its methods lock the same mutex again on this thread.
    Guard g(file_->lock());
    if (IsInside(dest)) return STG_E_ACCESSDENIED;
    HRESULT hr = dest->SetClass(file_->entry(id_).clsid);
    if (FAILED(hr)) return hr;
    // A copy of the child list, because creating elements in another storage of the same file may
    // alter the entry table during the loop.
    std::vector<uint32_t> kids = file_->entry(id_).kids;
    for (uint32_t kid : kids) {
      const Entry& e = file_->entry(kid);
      if (Excluded(snbExclude, e.name)) continue;
      if (e.type == kTypeStorage ? noStorages : noStreams) continue;
      // The first failure ends the copy; elements already copied stay in dest.
      if (FAILED(hr = CopyEntry(kid, dest, e.name))) return hr;
    }
    return S_OK;
  }

  STDMETHODIMP MoveElementTo(const OLECHAR* name, IStorage* dest, const OLECHAR* newName,
                             DWORD flags) override {
    if (!dest) return STG_E_INVALIDPOINTER;
    if (flags != STGMOVE_MOVE && flags != STGMOVE_COPY) return STG_E_INVALIDFLAG;
    std::u16string from, to;
    HRESULT hr;
    if (FAILED(hr = CheckName(name, &from)) || FAILED(hr = CheckName(newName, &to))) return hr;
    Guard g(file_->lock());
    uint32_t id = file_->Find(id_, from);
    if (id == kNoStream) return STG_E_FILENOTFOUND;
    if (flags == STGMOVE_MOVE && !CanWrite()) return STG_E_ACCESSDENIED;
    // Moving or copying a storage into itself or a descendant would keep meeting its own copy.
    // Streams have no children and need no such test.
    if (file_->entry(id).type == kTypeStorage && IsInside(dest, id)) return STG_E_ACCESSDENIED;
    // A move is a copy followed by Destroy, so a failed copy returns before Destroy is reached.
    if (FAILED(hr = CopyEntry(id, dest, to))) return hr;
    return flags == STGMOVE_MOVE ? file_->Destroy(id) : S_OK;
  }

  // Flushes the whole file, whichever storage it is called on.
  STDMETHODIMP Commit(DWORD) override { return file_->Flush(); }
  STDMETHODIMP Revert() override { return S_OK; }  // direct mode: nothing to undo

  STDMETHODIMP EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    Guard g(file_->lock());
    std::vector<Item> items;
    for (uint32_t kid : file_->entry(id_).kids) {
      const Entry& e = file_->entry(kid);
      // Takes over just the fields FillStat reports, leaving out the child list and other links
      // within the file.
      Item it{e.name, Entry{}};
      it.info.type = e.type;
      it.info.size = e.size;
      it.info.clsid = e.clsid;
      it.info.state = e.state;
      it.info.ctime = e.ctime;
      it.info.mtime = e.mtime;
      items.push_back(std::move(it));
    }
    *out = New<EnumImpl>(std::move(items));
    return S_OK;
  }

  STDMETHODIMP DestroyElement(const OLECHAR* name) override {
    std::u16string n;
    HRESULT hr = CheckName(name, &n);
    if (FAILED(hr)) return hr;
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    Guard g(file_->lock());
    uint32_t id = file_->Find(id_, n);
    return id == kNoStream ? STG_E_FILENOTFOUND : file_->Destroy(id);
  }

  STDMETHODIMP RenameElement(const OLECHAR* oldName, const OLECHAR* newName) override {
    std::u16string from, to;
    HRESULT hr;
    if (FAILED(hr = CheckName(oldName, &from)) || FAILED(hr = CheckName(newName, &to))) return hr;
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    Guard g(file_->lock());
    uint32_t id = file_->Find(id_, from);
    return id == kNoStream ? STG_E_FILENOTFOUND : file_->Rename(id, to);
  }

  STDMETHODIMP SetElementTimes(const OLECHAR* name, const FILETIME* ctime, const FILETIME* atime,
                               const FILETIME* mtime) override {
    (void)atime;  // the format keeps no access time
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    Guard g(file_->lock());
    // A null name addresses this storage itself; otherwise the name is looked up among its
    // elements.
    uint32_t id = id_;
    if (name) {
      std::u16string n;
      HRESULT hr = CheckName(name, &n);
      if (FAILED(hr)) return hr;
      if ((id = file_->Find(id_, n)) == kNoStream) return STG_E_FILENOTFOUND;
    }
    Entry& e = file_->entry(id);
    if (ctime) e.ctime = FromFileTime(*ctime);
    if (mtime) e.mtime = FromFileTime(*mtime);
    // These fields are written directly into the entry, so the engine has to be told of the
    // change; SetClass and SetStateBits do the same.
    file_->Touch();
    return S_OK;
  }

  STDMETHODIMP SetClass(REFCLSID clsid) override {
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    Guard g(file_->lock());
    file_->entry(id_).clsid = clsid;
    file_->Touch();
    return S_OK;
  }

  STDMETHODIMP SetStateBits(DWORD bits, DWORD mask) override {
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    Guard g(file_->lock());
    Entry& e = file_->entry(id_);
    // With state 1100, mask 0110 and bits 0011 in binary, 1000 is kept, 0010 is added and the
    // result is 1010; the lowest bit lies outside the mask and is ignored.
    e.state = (e.state & ~mask) | (bits & mask);
    file_->Touch();
    return S_OK;
  }

  STDMETHODIMP Stat(STATSTG* st, DWORD flag) override {
    if (!st) return STG_E_INVALIDPOINTER;
    Guard g(file_->lock());
    const Entry& e = file_->entry(id_);
    FillStat(e, st, mode_);
    if (flag & STATFLAG_NONAME) return S_OK;
    if (id_ != 0) {
      st->pwcsName = DupName(e.name);
      return st->pwcsName ? S_OK : STG_E_INSUFFICIENTMEMORY;
    }
    // The root is named after what holds it: a file's path, nothing for memory.
    STATSTG bytes{};
    // Ownership of the name passes from the byte array's record to the caller, who frees it. If
    // the array cannot describe itself, the name stays null and the call still succeeds.
    if (SUCCEEDED(file_->bytes()->Stat(&bytes, STATFLAG_DEFAULT))) st->pwcsName = bytes.pwcsName;
    return S_OK;
  }

 private:
  // Shared first half of CreateStream and CreateStorage: it validates, clears the out pointer and
  // makes the entry, while the caller wraps that entry in an object. The entry number is
  // meaningful on success alone.
  HRESULT CreateElement(const OLECHAR* name, DWORD mode, uint8_t type, void** out, uint32_t* id) {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    std::u16string n;
    HRESULT hr = CheckName(name, &n);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = CheckElementMode(mode, true))) return hr;
    // Creating needs write access to this storage and also a writable mode for the new element.
    if (!CanWrite() || !Writable(mode)) return STG_E_ACCESSDENIED;
    Guard g(file_->lock());
    uint32_t old = file_->Find(id_, n);
    if (old != kNoStream) {
      // With STGM_CREATE the old element goes whatever its type, so a new stream can replace a
      // storage and its contents.
      if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
      if (FAILED(hr = file_->Destroy(old))) return hr;
    }
    return file_->Create(id_, n, type, id);
  }

  // Counterpart of CreateElement for existing entries; it finds and checks the entry but does not
  // raise the open count, which the constructor of the new object does.
  HRESULT OpenElement(const OLECHAR* name, DWORD mode, uint8_t type, void** out, uint32_t* id) {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    std::u16string n;
    HRESULT hr = CheckName(name, &n);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = CheckElementMode(mode, false))) return hr;
    // Reading from a read-only storage is fine; asking for more access than the storage itself has
    // is not.
    if (Writable(mode) && !CanWrite()) return STG_E_ACCESSDENIED;
    Guard g(file_->lock());
    *id = file_->Find(id_, n);
    if (*id == kNoStream || file_->entry(*id).type != type) return STG_E_FILENOTFOUND;
    // One opening at a time, readers included, in keeping with the exclusive mode that
    // CheckElementMode demands.
    if (file_->entry(*id).opens > 0) return STG_E_ACCESSDENIED;
    if (type == kTypeStream) return file_->CheckStream(*id);
    return S_OK;
  }

  static bool Excluded(SNB snb, const std::u16string& name) {
    // A null list, or one whose first pointer is null, excludes nothing.
    for (; snb && *snb; ++snb)
      if (CompareNames(*snb, name) == 0) return true;
    return false;
  }

  // Whether dest is the storage `top` of this file or lies below it (copying would not end).
  bool IsInside(IStorage* dest, uint32_t top = kNoStream) {
    // A destination of another implementation, or one on another file, cannot lie inside this
    // tree, so it passes.
    auto* d = dynamic_cast<StorageImpl*>(dest);
    if (!d || d->file_ != file_) return false;
    if (top == kNoStream) top = id_;
    // Climbs the parents from dest to the root. If storage 1 holds storage 2 and 1 is copied into
    // 2, the walk visits 2, then 1, matches and the copy is refused.
    for (uint32_t x = d->id_; x != kNoStream; x = file_->entry(x).parent)
      if (x == top) return true;
    return false;
  }

  // Copies one element of this file into dest under `name`; sub-storages merge with one there.
  HRESULT CopyEntry(uint32_t id, IStorage* dest, std::u16string name) {
    constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    HRESULT hr;
    const Entry& e = file_->entry(id);
    if (e.type == kTypeStream) {
      IStream* out = nullptr;
      if (FAILED(hr = dest->CreateStream(name.c_str(), kCreate, 0, 0, &out))) return hr;
      std::vector<uint8_t> buf(65536);
      // Copies in blocks of up to 64 KB straight from the engine, without opening the source as a
      // stream. 150000 bytes take reads of 65536, 65536 and 18928 when each is filled as far as
      // possible, then an empty read ends the loop.
      for (uint64_t at = 0;;) {
        uint32_t got = 0;
        if (FAILED(hr = file_->Read(id, at, buf.data(), uint32_t(buf.size()), &got)) || got == 0) break;
        ULONG put = 0;
        if (FAILED(hr = out->Write(buf.data(), got, &put))) break;
        at += got;
      }
      // Reached after success and after errors alike, so the new stream is closed either way and
      // hr still holds the outcome.
      out->Release();
      return hr;
    }
    IStorage* sub = nullptr;
    // Opening comes first because creating with STGM_CREATE would discard a storage already there,
    // and its contents could not be merged.
    if (FAILED(dest->OpenStorage(name.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub)) &&
        FAILED(hr = dest->CreateStorage(name.c_str(), kCreate, 0, 0, &sub)))
      return hr;
    // Lives on the stack with a reference count of 0, so nothing may AddRef and Release it:
    // reaching 0 again would delete it. CopyTo does neither. Its entry is a child, never 0, so its
    // destructor does not flush the file.
    StorageImpl from(file_, id, STGM_READ | STGM_SHARE_EXCLUSIVE);
    // The caller's exclusions apply to the top level alone; everything below a copied storage goes
    // along.
    hr = from.CopyTo(0, nullptr, nullptr, sub);
    sub->Release();
    return hr;
  }
};

// Builds the root storage of a compound file on a byte array.
HRESULT OpenRoot(ILockBytes* bytes, DWORD mode, bool create, IStorage** out) {
  // The root storage takes its own reference in the Element constructor, and the Release below
  // drops the local one. After success the root keeps the file alive; after failure no storage was
  // made and the out pointer stays as the caller set it, null.
  auto* file = new CompoundFile(bytes, Writable(mode));
  HRESULT hr = create ? file->InitNew() : file->Load();
  if (SUCCEEDED(hr)) *out = New<StorageImpl>(file, 0, mode);
  file->Release();
  return hr;
}

HRESULT CheckRootMode(DWORD mode) {
  // Unlike elements, roots may be shared. No sharing bits or values up to 0x40 pass; 0x50 to 0x70
  // name no mode and are refused.
  if ((mode & 3) == 3 || (mode & 0x70) > STGM_SHARE_DENY_NONE) return STG_E_INVALIDFLAG;
  if (mode & (STGM_TRANSACTED | STGM_PRIORITY | STGM_CONVERT | STGM_SIMPLE)) return STG_E_INVALIDFLAG;
  return S_OK;
}

}  // namespace
}  // namespace zep::storage

using namespace zep::storage;

STDAPI StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD, IStorage** ppstgOpen) {
  if (!ppstgOpen) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  HRESULT hr = CheckRootMode(grfMode);
  if (FAILED(hr)) return hr;
  // A new file has to be written, so a read-only mode makes no sense here.
  if (!Writable(grfMode)) return STG_E_INVALIDFLAG;
  bool del = (grfMode & STGM_DELETEONRELEASE) != 0;
  ILockBytes* bytes = nullptr;
  // Without a name the storage is put in a temporary file, which is deleted on release just when
  // the mode asks for it.
  if (!pwcsName)
    hr = CreateTempFileBytes(grfMode, del, &bytes);
  else
    hr = OpenFileBytes(PathToUtf8(pwcsName), grfMode,
                       (grfMode & STGM_CREATE) ? Disposition::CreateAlways : Disposition::CreateNew, del, &bytes);
  if (FAILED(hr)) return hr;
  hr = OpenRoot(bytes, grfMode, true, ppstgOpen);
  // Gives up the local reference whether or not the root was built.
  bytes->Release();
  return hr;
}

STDAPI StgOpenStorage(const OLECHAR* pwcsName, IStorage*, DWORD grfMode, SNB, DWORD,
                      IStorage** ppstgOpen) {
  if (!ppstgOpen) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  // Opening has no temporary-file case, so here a null name is an error, unlike in
  // StgCreateDocfile.
  if (!pwcsName) return STG_E_INVALIDNAME;
  HRESULT hr = CheckRootMode(grfMode);
  if (FAILED(hr)) return hr;
  if (grfMode & (STGM_CREATE | STGM_DELETEONRELEASE)) return STG_E_INVALIDFLAG;
  ILockBytes* bytes = nullptr;
  if (FAILED(hr = OpenFileBytes(PathToUtf8(pwcsName), grfMode, Disposition::OpenExisting, false, &bytes)))
    return hr;
  hr = OpenRoot(bytes, grfMode, false, ppstgOpen);
  bytes->Release();
  return hr;
}

STDAPI StgIsStorageILockBytes(ILockBytes* plkbyt) {
  if (!plkbyt) return STG_E_INVALIDPOINTER;
  static const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  uint8_t head[8];
  ULONG got = 0;
  ULARGE_INTEGER zero;
  zero.QuadPart = 0;
  HRESULT hr = plkbyt->ReadAt(zero, head, sizeof head, &got);
  if (FAILED(hr)) return hr;
  // Tests the leading 8 bytes alone. An empty or shorter array gives S_FALSE, not an error, and
  // S_OK does not promise that the rest of the file will load.
  return got == sizeof head && std::memcmp(head, sig, sizeof sig) == 0 ? S_OK : S_FALSE;
}

STDAPI StgIsStorageFile(const OLECHAR* pwcsName) {
  if (!pwcsName) return STG_E_INVALIDNAME;
  ILockBytes* bytes = nullptr;
  // Opens for reading and denies nothing to others, so the test disturbs other users of the file
  // as little as possible.
  HRESULT hr = OpenFileBytes(PathToUtf8(pwcsName), STGM_READ | STGM_SHARE_DENY_NONE,
                             Disposition::OpenExisting, false, &bytes);
  if (FAILED(hr)) return hr;
  hr = StgIsStorageILockBytes(bytes);
  bytes->Release();
  return hr;
}

STDAPI StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD, IStorage** ppstgOpen) {
  if (!ppstgOpen || !plkbyt) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  HRESULT hr = CheckRootMode(grfMode);
  if (FAILED(hr)) return hr;
  // The array belongs to the caller, so deleting it on release is refused here.
  if (!Writable(grfMode) || (grfMode & STGM_DELETEONRELEASE)) return STG_E_INVALIDFLAG;
  if (!(grfMode & STGM_CREATE)) {
    STATSTG st{};
    // Without STGM_CREATE an array that already holds data is left alone. The name is not
    // requested, so there is nothing to free.
    if (SUCCEEDED(plkbyt->Stat(&st, STATFLAG_NONAME)) && st.cbSize.QuadPart > 0) return STG_E_FILEALREADYEXISTS;
  }
  return OpenRoot(plkbyt, grfMode, true, ppstgOpen);
}

STDAPI StgOpenStorageOnILockBytes(ILockBytes* plkbyt, IStorage*, DWORD grfMode, SNB, DWORD,
                                  IStorage** ppstgOpen) {
  if (!ppstgOpen || !plkbyt) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  HRESULT hr = CheckRootMode(grfMode);
  if (FAILED(hr)) return hr;
  if (grfMode & (STGM_CREATE | STGM_DELETEONRELEASE)) return STG_E_INVALIDFLAG;
  // The array must already hold a compound file, because this path loads it and never initializes
  // a new one.
  return OpenRoot(plkbyt, grfMode, false, ppstgOpen);
}
