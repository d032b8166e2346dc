// Two fake staff palettes for the palette bar's tests: one that answers only the control
// interface, one without the second palette interface. Each logs the calls made on it and
// counts its live objects.
#include <string>
#include <vector>

#include "interfaces/StaffPalette.h"
#include "platform/com/Module.h"
#include "plugins/staff/tests/modules/FakeStaffPalette.h"

namespace {

// Both palettes write to this one log, and FakeStaffPaletteCalls hands out its address, so whoever
// holds the pointer reads the calls here and sets the page and note to be answered. Calls pile up
// across objects until that holder empties the string.
FakeStaffPaletteLog g_log;

void Log(const char* call) { g_log.calls += std::string(call) + ";"; }

class ControlOnly final : public zep::com::Object<IStaffPaletteControl> {
 public:
  // Paired with the destructor: a count still above zero after the last expected release means a
  // reference is being held.
  ControlOnly() { ++g_log.live; }
  ~ControlOnly() override { --g_log.live; }
  // The comma operator logs first and then yields S_OK; the arguments are ignored, so no reference
  // to the caller's object is kept.
  STDMETHODIMP Attach(IUnknown*, HWND) override { return Log("Attach"), S_OK; }
  STDMETHODIMP Detach() override { return Log("Detach"), S_OK; }
};

class WithoutTuplets final : public zep::com::Object<IStaffPaletteControl, IStaffPalette> {
 public:
  WithoutTuplets() { ++g_log.live; }
  ~WithoutTuplets() override { --g_log.live; }
  STDMETHODIMP Attach(IUnknown*, HWND) override { return Log("Attach"), S_OK; }
  STDMETHODIMP Detach() override { return Log("Detach"), S_OK; }
  STDMETHODIMP Shown() override { return Log("Shown"), S_OK; }
  STDMETHODIMP SetBarStyle(DWORD) override { return Log("SetBarStyle"), S_OK; }
  STDMETHODIMP GetInputSetting(StaffInputSetting* s) override { return Log("GetInputSetting"), *s = m_input, S_OK; }
  STDMETHODIMP SetInputSetting(const StaffInputSetting* s) override { return Log("SetInputSetting"), m_input = *s, S_OK; }
  // Leaves no log entry, like the page, note and pair queries, so the logged string does not
  // depend on how often they are asked.
  STDMETHODIMP CalcSize(DWORD, SIZE* size) override { return *size = SIZE{200, 24}, S_OK; }
  STDMETHODIMP SetPage(int page) override { return Log("SetPage"), m_page = page, S_OK; }
  // With g_log.page at 3 the answer is 3 even after SetPage(5); at -1 it is 5.
  STDMETHODIMP GetPage(int* page) override { return *page = g_log.page >= 0 ? g_log.page : m_page, S_OK; }
  STDMETHODIMP GetNoteSetting(StaffNoteSetting* s) override { return *s = g_log.note, S_OK; }
  STDMETHODIMP GetPair(int* a, int* b) override { return *a = *b = 0, S_OK; }
  STDMETHODIMP SetDynamics(int) override { return Log("SetDynamics"), S_OK; }
  STDMETHODIMP Reserved1() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved2() override { return E_NOTIMPL; }
  STDMETHODIMP GetDrumInputSetting(StaffInputSetting* s) override { return Log("GetDrumInputSetting"), *s = m_drum, S_OK; }
  // Succeeds with a null object, so the result code alone does not tell a caller it got one.
  STDMETHODIMP GetObject(void** object) override { return *object = nullptr, S_OK; }
  STDMETHODIMP GetHideWithFrame(int* hide) override { return *hide = 0, S_OK; }
  STDMETHODIMP SetDrumInputSetting(const StaffInputSetting* s) override { return Log("SetDrumInputSetting"), m_drum = *s, S_OK; }

 private:
  // Held per object, unlike the log: a new palette starts without the settings given to an earlier
  // one.
  StaffInputSetting m_input, m_drum;
  int m_page = 0;
};

const zep::com::ClassEntry kClasses[] = {{&kFakeControlOnlyPalette, zep::com::CreateObject<ControlOnly>},
                                         {&kFakePaletteWithoutTuplets, zep::com::CreateObject<WithoutTuplets>}};

}  // namespace

ZEP_CLASS_OBJECT_EXPORTS(kClasses)

ZEP_EXPORT FakeStaffPaletteLog* FakeStaffPaletteCalls() { return &g_log; }
