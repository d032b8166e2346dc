// A memory stream for the effect tests, with injectable faults.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/com/Persist.h"

namespace fxtest {

// A stream over a byte vector; `limit` caps what one Read or Write moves.
class MemoryStream final : public IStream {
 public:
  // Write appends here and leaves pos alone, so bytes just written can be read back from the start
  // without a Seek.
  std::vector<BYTE> data;
  // Must not exceed data.size(): Read subtracts the two as unsigned values.
  size_t pos = 0;
  ULONG limit = 0xFFFFFFFF;
  // Only failure codes take effect; they are returned before any byte or count changes.
  HRESULT fail = S_OK;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  // Never deletes, so a stream can live on the stack but must outlive its users.
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP Read(void* pv, ULONG cb, ULONG* read) override {
    if (FAILED(fail)) return fail;
    ULONG n = static_cast<ULONG>(std::min<size_t>({cb, limit, data.size() - pos}));
    std::memcpy(pv, data.data() + pos, n);
    pos += n;
    if (read) *read = n;
    // With 68 bytes stored and limit 10, a request for 68 yields 10 and S_FALSE; at the end it
    // yields 0.
    return n == cb ? S_OK : S_FALSE;
  }
  STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* written) override {
    if (FAILED(fail)) return fail;
    ULONG n = std::min(cb, limit);
    const BYTE* p = static_cast<const BYTE*>(pv);
    data.insert(data.end(), p, p + n);
    if (written) *written = n;
    // A capped write still succeeds, so only the written count reveals that bytes were dropped.
    return S_OK;
  }
  STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  STDMETHODIMP SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  STDMETHODIMP Commit(DWORD) override { return S_OK; }
  STDMETHODIMP Revert() override { return E_NOTIMPL; }
  STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }
  std::atomic<ULONG> refs{1};
};

}  // namespace fxtest
