// A track's info attachment as a plug-in writes it: the track settings it read from the host,
// changed and handed back with one reference (the host takes it with the call), and the reading
// of an attachment the host gave.
#pragma once

#include <atomic>

#include "interfaces/MPAttach.h"

class CTrackInfo final : public IMPInfoAttachment {
 public:
  explicit CTrackInfo(const MPTRACKTAIL& info) : m_info(info) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IMPInfoAttachment || riid == IID_IUnknown) {
      *ppv = static_cast<IMPInfoAttachment*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG n = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n == 0) delete this;
    return n;
  }
  STDMETHODIMP Get(void* out) override {
    if (!out) return E_POINTER;
    *static_cast<MPTRACKTAIL*>(out) = m_info;
    return S_OK;
  }
  STDMETHODIMP Set(const void* in) override {
    if (!in) return E_POINTER;
    m_info = *static_cast<const MPTRACKTAIL*>(in);
    return S_OK;
  }

 private:
  ~CTrackInfo() = default;
  MPTRACKTAIL m_info;
  std::atomic<ULONG> m_refs{1};
};

// The settings an attachment read from the host carries; FALSE when it is none or not an info
// attachment (the record's reference stays with the record).
inline BOOL ReadTrackInfo(IUnknown* attach, MPTRACKTAIL* out) {
  IMPInfoAttachment* info = nullptr;
  if (!attach || FAILED(attach->QueryInterface(IID_IMPInfoAttachment, reinterpret_cast<void**>(&info))) || !info)
    return FALSE;
  const HRESULT hr = info->Get(out);
  info->Release();
  return SUCCEEDED(hr);
}
