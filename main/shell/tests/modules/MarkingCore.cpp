// A test engine core module: the transport's logging stand-in with MIDI input devices of its own
// ("Remote In 0", "Remote In 1") that records which input device the program marks as the remote
// surface's (IEngineSync), read by the tests through ZepMarkingCoreControl.
#include <cstring>
#include <new>

#include "main/shell/tests/modules/MarkingCore.h"
#include "main/transport/testing/FakeEngineCore.h"
#include "platform/com/Com.h"
#include "platform/com/Module.h"

namespace {
MarkingCoreControl g_control;

class MarkingCore final : public zep::transport::testing::FakeEngineCore, public IEngineSync {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown || riid == IID_IEngineCore) *out = static_cast<IEngineCore*>(this);
    else if (riid == IID_IEngineSync) *out = static_cast<IEngineSync*>(this);
    else return E_NOINTERFACE;
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP GetMidiInCount(INT* count) override {
    if (count) *count = 2;
    return S_OK;
  }
  STDMETHODIMP GetMidiInName(UINT index, LPWSTR* name) override {
    if (!name || index > 1) return E_FAIL;
    const char16_t text[] = u"Remote In 0";
    *name = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof text));
    if (!*name) return E_OUTOFMEMORY;
    std::memcpy(*name, text, sizeof text);
    (*name)[10] = static_cast<WCHAR>(u'0' + index);
    return S_OK;
  }
  STDMETHODIMP SetInputPortOption(INT reserved, INT port, INT value) override {
    ++g_control.marks;
    g_control.reserved = reserved;
    g_control.port = port;
    g_control.value = value;
    return S_OK;
  }
};

MarkingCore g_core;

HRESULT CreateCore(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  return g_core.QueryInterface(riid, ppv);
}

const zep::com::ClassEntry kClasses[] = {{&CLSID_MarkingCore, CreateCore}};
}  // namespace

ZEP_CLASS_OBJECT_EXPORTS(kClasses)

ZEP_EXPORT MarkingCoreControl* ZepMarkingCoreControl() { return &g_control; }
