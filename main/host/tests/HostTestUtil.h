// Shared helpers of the plug-in host tests: the song fixture of the song model tests and a
// counting COM object that stands in for a plug-in's attachment.
#pragma once

#include <gtest/gtest.h>

#include <atomic>

#include "interfaces/MPAttach.h"
#include "main/song/tests/SongTestUtil.h"

namespace hosttest {

using songtest::Rec;
using songtest::SongTest;

// An attachment a plug-in made: counts references; answers `iid` (or nothing when null) and
// hands out `payload` through Get.
class FakeAttachment : public IMPAttachment {
 public:
  FakeAttachment(const IID* iid, const void* payload, size_t bytes) : m_iid(iid), m_payload(payload), m_bytes(bytes) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (m_iid && (riid == *m_iid || riid == IID_IUnknown)) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP Get(void* out) override {
    ++gets;
    std::memcpy(out, m_payload, m_bytes);
    return S_OK;
  }
  STDMETHODIMP Set(const void*) override { return E_NOTIMPL; }

  std::atomic<int> refs{1};
  int gets = 0;

 private:
  const IID* m_iid;
  const void* m_payload;
  size_t m_bytes;
};

inline std::u16string Wide(const WCHAR* s) { return s ? std::u16string(s) : std::u16string(); }

}  // namespace hosttest
