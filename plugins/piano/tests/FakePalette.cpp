/*
 * Builds a palette component whose methods record their calls in one log, which the module exports
 * so a test can steer and read it. Creation, attach and interface queries look at the log's
 * refusal flags as they run, so a test sets them before the piano opens. State set through one
 * component stays in the log for the next to report.
 */
#include "plugins/piano/tests/FakePalette.h"

#include "platform/com/Module.h"

namespace zep::piano::test {
namespace {

// Outlives the components, so "detach" and a live count of 0 can be read after the last one is
// gone.
FakePaletteLog& Log() {
  static FakePaletteLog log;
  return log;
}

class FakePalette final : public zep::com::Object<INotePalette, INotePaletteView> {
 public:
  FakePalette() { ++Log().live; }
  ~FakePalette() override { --Log().live; }
  STDMETHODIMP Attach(IUnknown* bar, HWND window) override {
    // Logged before the answer: a refused attach still leaves its entry.
    Log().calls.push_back(bar && window ? "attach" : "attach without bar");
    return Log().refuseAttach ? E_FAIL : S_OK;
  }
  STDMETHODIMP Detach() override { return Note("detach"); }
  STDMETHODIMP OnFloated() override { return Note("floated"); }
  STDMETHODIMP OnDocked(DWORD) override { return Note("docked"); }
  STDMETHODIMP GetState(NotePaletteState* state) override {
    *state = Log().state;
    return S_OK;
  }
  STDMETHODIMP SetState(const NotePaletteState* state) override {
    Log().state = *state;
    return Note("set state");
  }
  STDMETHODIMP GetLayoutSize(DWORD, SIZE* size) override {
    *size = {200, 20};
    return S_OK;
  }
  STDMETHODIMP SetDynamics(int dynamics) override {
    // Keeps the low byte only: 7 stays 7, 256 would become 0.
    Log().state.dynamics = static_cast<BYTE>(dynamics);
    return Note("dynamics");
  }
  STDMETHODIMP GetAutoHide(BOOL* follows) override {
    *follows = TRUE;
    return Note("auto-hide");
  }

 protected:
  void* FindInterface(REFIID riid) override {
    // Read at each query, not fixed at creation.
    if (riid == IID_INotePaletteView && Log().noState) return nullptr;
    return Implements::FindInterface(riid);
  }

 private:
  HRESULT Note(const char* call) {
    Log().calls.push_back(call);
    return S_OK;
  }
};

HRESULT CreateFakePalette(IUnknown* outer, REFIID riid, void** ppv) {
  if (Log().refuseCreation) {
    *ppv = nullptr;
    return E_OUTOFMEMORY;
  }
  return zep::com::CreateObject<FakePalette>(outer, riid, ppv);
}

const zep::com::ClassEntry kClasses[] = {{&kFakePaletteClass, CreateFakePalette}};

}  // namespace
}  // namespace zep::piano::test

ZEP_CLASS_OBJECT_EXPORTS(zep::piano::test::kClasses)
ZEP_EXPORT zep::piano::test::FakePaletteLog* ZepFakePaletteLog() { return &zep::piano::test::Log(); }
