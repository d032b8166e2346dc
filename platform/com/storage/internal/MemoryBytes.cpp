// Byte arrays and streams on global memory blocks. Both take their size from the block itself,
// so a stream and a byte array made on one block always agree on its contents.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/com/storage/Storage.h"
#include "platform/com/storage/internal/Names.h"
#include "platform/com/storage/internal/NewObject.h"
#include "platform/com/storage/internal/StreamOps.h"
#include "platform/win32/Global.h"

namespace {

// A block shared by a stream and its clones; freed with the last of them when asked to.
// A block made here, whose handle nobody else holds yet, keeps room past its bytes and grows
// by half again at least, so that a stream written a piece at a time is not copied whole on
// every piece; the bytes written are its size all the same. Once its handle is handed out the
// block is cut to its bytes and from then on takes its size from the handle, as a block on a
// caller's handle always does.
struct Block {
  HGLOBAL handle;
  bool freeOnRelease;
  bool spare;        // the handle is ours alone and may be larger than `bytes`
  uint64_t bytes;    // the size while `spare`
  std::mutex lock;
  Block(HGLOBAL h, bool del, bool own) : handle(h), freeOnRelease(del), spare(own), bytes(0) {}
  ~Block() {
    if (freeOnRelease) GlobalFree(handle);
  }
  uint64_t Size() const { return spare ? bytes : GlobalSize(handle); }
  HRESULT Realloc(uint64_t size) {
    HGLOBAL h = GlobalReAlloc(handle, SIZE_T(size), GMEM_MOVEABLE);
    if (!h) return STG_E_MEDIUMFULL;
    handle = h;
    return S_OK;
  }
  // Exactly `size` bytes, as SetSize asks.
  HRESULT Resize(uint64_t size) {
    HRESULT hr = Realloc(size);
    if (SUCCEEDED(hr)) bytes = size;
    return hr;
  }
  // Room for `size` bytes, which become the size.
  HRESULT Extend(uint64_t size) {
    if (!spare) return Resize(size);
    const uint64_t room = GlobalSize(handle);
    if (size > room) {
      HRESULT hr = Realloc(std::max(size, room + room / 2));
      if (FAILED(hr)) return hr;
    }
    bytes = size;
    return S_OK;
  }
  // The handle, cut to the bytes, for a holder outside the block.
  HGLOBAL HandOut() {
    if (spare && (bytes == GlobalSize(handle) || SUCCEEDED(Realloc(bytes)))) spare = false;
    return handle;
  }
  HRESULT ReadAt(uint64_t at, void* pv, ULONG cb, ULONG* done) {
    uint64_t size = Size();
    ULONG n = at >= size ? 0 : ULONG(std::min<uint64_t>(cb, size - at));
    if (n) {
      auto* p = static_cast<const uint8_t*>(GlobalLock(handle));
      if (!p) return STG_E_READFAULT;
      std::memcpy(pv, p + at, n);
      GlobalUnlock(handle);
    }
    *done = n;
    return S_OK;
  }
  HRESULT WriteAt(uint64_t at, const void* pv, ULONG cb) {
    if (cb == 0) return S_OK;
    uint64_t old = Size();
    if (at + cb > old) {
      HRESULT hr = Extend(at + cb);
      if (FAILED(hr)) return hr;
    }
    auto* p = static_cast<uint8_t*>(GlobalLock(handle));
    if (!p) return STG_E_WRITEFAULT;
    if (at > old) std::memset(p + old, 0, at - old);
    std::memcpy(p + at, pv, cb);
    GlobalUnlock(handle);
    return S_OK;
  }
};

HRESULT MakeBlock(HGLOBAL h, BOOL del, std::shared_ptr<Block>* out) {
  const bool own = !h;
  if (own) {
    h = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (!h) return E_OUTOFMEMORY;
  }
  *out = std::make_shared<Block>(h, del != FALSE, own);
  return S_OK;
}

class MemoryBytes final : public zep::com::Implements<ILockBytes> {
 public:
  explicit MemoryBytes(std::shared_ptr<Block> b) : block_(std::move(b)) {}
  HGLOBAL HandOut() {
    std::lock_guard<std::mutex> g(block_->lock);
    return block_->HandOut();
  }

  STDMETHODIMP ReadAt(ULARGE_INTEGER offset, void* pv, ULONG cb, ULONG* pcbRead) override {
    if (pcbRead) *pcbRead = 0;
    if (!pv) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> g(block_->lock);
    ULONG n = 0;
    HRESULT hr = block_->ReadAt(offset.QuadPart, pv, cb, &n);
    if (pcbRead) *pcbRead = n;
    return hr;
  }
  STDMETHODIMP WriteAt(ULARGE_INTEGER offset, const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten) *pcbWritten = 0;
    if (!pv) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> g(block_->lock);
    HRESULT hr = block_->WriteAt(offset.QuadPart, pv, cb);
    if (SUCCEEDED(hr) && pcbWritten) *pcbWritten = cb;
    return hr;
  }
  STDMETHODIMP Flush() override { return S_OK; }
  STDMETHODIMP SetSize(ULARGE_INTEGER cb) override {
    std::lock_guard<std::mutex> g(block_->lock);
    return block_->Size() == cb.QuadPart ? S_OK : block_->Resize(cb.QuadPart);
  }
  STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  STDMETHODIMP Stat(STATSTG* st, DWORD) override {
    if (!st) return STG_E_INVALIDPOINTER;
    *st = STATSTG{};
    st->type = STGTY_LOCKBYTES;
    std::lock_guard<std::mutex> g(block_->lock);
    st->cbSize.QuadPart = block_->Size();
    return S_OK;
  }

 private:
  std::shared_ptr<Block> block_;
};

class MemoryStream final : public zep::storage::StreamObject {
 public:
  MemoryStream(std::shared_ptr<Block> b, uint64_t pos = 0) : block_(std::move(b)), pos_(pos) {}
  HGLOBAL HandOut() {
    std::lock_guard<std::mutex> g(block_->lock);
    return block_->HandOut();
  }

  STDMETHODIMP Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (pcbRead) *pcbRead = 0;
    if (!pv) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> g(block_->lock);
    ULONG n = 0;
    HRESULT hr = block_->ReadAt(pos_, pv, cb, &n);
    pos_ += n;
    if (pcbRead) *pcbRead = n;
    return hr;
  }
  STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten) *pcbWritten = 0;
    if (!pv) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> g(block_->lock);
    HRESULT hr = block_->WriteAt(pos_, pv, cb);
    if (FAILED(hr)) return hr;
    pos_ += cb;
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
  }
  STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPos) override {
    std::lock_guard<std::mutex> g(block_->lock);
    return zep::storage::SeekStream(pos_, move, origin, block_->Size(), newPos);
  }
  STDMETHODIMP SetSize(ULARGE_INTEGER size) override {
    std::lock_guard<std::mutex> g(block_->lock);
    uint64_t old = block_->Size();
    if (size.QuadPart == old) return S_OK;
    HRESULT hr = block_->Resize(size.QuadPart);
    if (SUCCEEDED(hr) && size.QuadPart > old) {
      auto* p = static_cast<uint8_t*>(GlobalLock(block_->handle));
      if (p) std::memset(p + old, 0, size.QuadPart - old);
      GlobalUnlock(block_->handle);
    }
    return hr;
  }
  STDMETHODIMP CopyTo(IStream* dest, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                      ULARGE_INTEGER* pcbWritten) override {
    return zep::storage::CopyStreamTo(this, dest, cb, pcbRead, pcbWritten);
  }
  STDMETHODIMP Commit(DWORD) override { return S_OK; }
  STDMETHODIMP Revert() override { return S_OK; }
  STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  STDMETHODIMP Stat(STATSTG* st, DWORD) override {
    if (!st) return STG_E_INVALIDPOINTER;
    *st = STATSTG{};
    st->type = STGTY_STREAM;
    std::lock_guard<std::mutex> g(block_->lock);
    st->cbSize.QuadPart = block_->Size();
    st->grfMode = STGM_READWRITE;
    return S_OK;
  }
  STDMETHODIMP Clone(IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> g(block_->lock);
    *out = zep::storage::New<MemoryStream>(block_, pos_);
    return S_OK;
  }

 private:
  std::shared_ptr<Block> block_;
  uint64_t pos_;
};

}  // namespace

STDAPI CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, ILockBytes** pplkbyt) {
  if (!pplkbyt) return E_INVALIDARG;
  *pplkbyt = nullptr;
  std::shared_ptr<Block> block;
  HRESULT hr = MakeBlock(hGlobal, fDeleteOnRelease, &block);
  if (SUCCEEDED(hr)) *pplkbyt = zep::storage::New<MemoryBytes>(std::move(block));
  return hr;
}

STDAPI GetHGlobalFromILockBytes(ILockBytes* plkbyt, HGLOBAL* phglobal) {
  if (!phglobal) return E_INVALIDARG;
  *phglobal = nullptr;
  auto* bytes = dynamic_cast<MemoryBytes*>(plkbyt);
  if (!bytes) return E_INVALIDARG;
  *phglobal = bytes->HandOut();
  return S_OK;
}

STDAPI CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, IStream** ppstm) {
  if (!ppstm) return E_INVALIDARG;
  *ppstm = nullptr;
  std::shared_ptr<Block> block;
  HRESULT hr = MakeBlock(hGlobal, fDeleteOnRelease, &block);
  if (SUCCEEDED(hr)) *ppstm = zep::storage::New<MemoryStream>(std::move(block));
  return hr;
}

STDAPI GetHGlobalFromStream(IStream* pstm, HGLOBAL* phglobal) {
  if (!phglobal) return E_INVALIDARG;
  *phglobal = nullptr;
  auto* stream = dynamic_cast<MemoryStream*>(pstm);
  if (!stream) return E_INVALIDARG;
  *phglobal = stream->HandOut();
  return S_OK;
}
