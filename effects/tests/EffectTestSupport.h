// Helpers shared by the effect object tests: a memory stream with injectable faults,
// media types, and a created effect.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "effects/framework/EffectObject.h"
#include "platform/com/Persist.h"
#include "platform/dmo/MediaObject.h"

namespace fxtest {

// A stream over a byte vector; `limit` caps what one Read or Write moves.
class MemoryStream final : public IStream {
 public:
  std::vector<BYTE> data;
  size_t pos = 0;
  ULONG limit = 0xFFFFFFFF;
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
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP Read(void* pv, ULONG cb, ULONG* read) override {
    if (FAILED(fail)) return fail;
    ULONG n = static_cast<ULONG>(std::min<size_t>({cb, limit, data.size() - pos}));
    std::memcpy(pv, data.data() + pos, n);
    pos += n;
    if (read) *read = n;
    return n == cb ? S_OK : S_FALSE;
  }
  STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* written) override {
    if (FAILED(fail)) return fail;
    ULONG n = std::min(cb, limit);
    const BYTE* p = static_cast<const BYTE*>(pv);
    data.insert(data.end(), p, p + n);
    if (written) *written = n;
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

// A media type that frees itself.
struct WaveType {
  DMO_MEDIA_TYPE mt{};
  WaveType(WORD tag, WORD channels, DWORD rate, WORD bits) {
    zep::dmo::InitWaveType(&mt, tag, channels, rate, bits);
  }
  ~WaveType() { MoFreeMediaType(&mt); }
  WAVEFORMATEX* wf() { return reinterpret_cast<WAVEFORMATEX*>(mt.pbFormat); }
};

template <class I>
struct Ptr {
  I* p = nullptr;
  ~Ptr() {
    if (p) p->Release();
  }
  I* operator->() const { return p; }
  void** out() { return reinterpret_cast<void**>(&p); }
};

// An effect object of `info` asked for I.
template <class I>
void Create(const zep::fx::EffectInfo& info, Ptr<I>& out) {
  ASSERT_EQ(zep::fx::CreateEffectObject(info, nullptr, zep::uuidof<I>(), out.out()), S_OK);
}

inline HRESULT SetBothTypes(IMediaObject* mo, WORD tag, WORD channels, DWORD rate, WORD bits) {
  WaveType t(tag, channels, rate, bits);
  HRESULT hr = mo->SetInputType(0, &t.mt, 0);
  if (FAILED(hr)) return hr;
  return mo->SetOutputType(0, &t.mt, 0);
}

}  // namespace fxtest
