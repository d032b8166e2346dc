// A loaded module with its own application object (without a name) and a string of the same
// id as the test program's, for the module-state test.
#include <string>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ModuleState.h"

namespace {

CWinApp theModuleApp;

// Keeps the last message's view of the module state.
class Probe : public CWnd {
 public:
  CWinApp* app = nullptr;
  std::string text;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_USER + 5) {
      app = AfxGetApp();
      CString s;
      s.LoadString(7001);
      text = static_cast<LPCTSTR>(s);
      return 1;
    }
    return CWnd::WindowProc(m, w, l);
  }
};
Probe* g_probe = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) CWinApp* ZepStateModuleApp() { return &theModuleApp; }

// An export: the module's state for the call.
extern "C" __attribute__((visibility("default"))) CWinApp* ZepStateModuleCurrentApp(char* text, int size) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CString s;
  s.LoadString(7001);
  snprintf(text, static_cast<size_t>(size), "%s", static_cast<LPCTSTR>(s));
  return AfxGetApp();
}

// A window made in the module's state; the handle is returned.
extern "C" __attribute__((visibility("default"))) HWND ZepStateModuleMakeWindow() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  g_probe = new Probe;
  g_probe->CreateEx(0, nullptr, "probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  return g_probe->m_hWnd;
}

extern "C" __attribute__((visibility("default"))) CWinApp* ZepStateModuleSeen(char* text, int size) {
  snprintf(text, static_cast<size_t>(size), "%s", g_probe ? g_probe->text.c_str() : "");
  return g_probe ? g_probe->app : nullptr;
}

extern "C" __attribute__((visibility("default"))) void ZepStateModuleDestroyWindow() {
  if (!g_probe) return;
  g_probe->DestroyWindow();
  delete g_probe;
  g_probe = nullptr;
}
