// Helpers shared by the effect object tests: a memory stream with injectable faults,
// media types, and a created effect.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "effects/framework/EffectObject.h"
#include "effects/tests/MemoryStream.h"
#include "platform/com/Persist.h"
#include "platform/dmo/MediaObject.h"

namespace fxtest {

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
