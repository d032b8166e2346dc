// The window layer's side of the plug-in window tests: the application object and the window
// calls, kept apart from the song headers.
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/Wnd.h"

CWinApp theApp("ZepPluginWindowTest");

namespace zep::host::test {
bool WindowExists(HWND window) { return IsWindow(window) != FALSE; }
void CloseByUser(HWND window) { SendMessage(window, WM_CLOSE, 0, 0); }

namespace {
// A main frame whose one shortcut (F5) runs command 100, counting the runs.
class KeyFrame : public CFrameWnd {
 public:
  int* runs = nullptr;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == 100 && runs) ++*runs;
    return CFrameWnd::OnCommand(wParam, lParam);
  }
};
KeyFrame* g_keyFrame = nullptr;
}  // namespace

HWND MakeMainFrameWithShortcut(int* runs) {
  g_keyFrame = new KeyFrame;
  g_keyFrame->runs = runs;
  g_keyFrame->Create(nullptr, "main", WS_OVERLAPPEDWINDOW);
  const ACCEL keys[] = {{FVIRTKEY, VK_F5, 100}};
  g_keyFrame->m_hAccelTable = CreateAcceleratorTable(keys, 1);
  theApp.m_pMainWnd = g_keyFrame;
  return g_keyFrame->m_hWnd;
}

void DestroyMainFrame() {
  theApp.m_pMainWnd = nullptr;
  if (g_keyFrame) g_keyFrame->DestroyWindow();  // the frame deletes itself
  g_keyFrame = nullptr;
}

void PumpPosted() { AfxPumpPending(); }

void CaptureMouse(HWND window, bool capture) {
  if (capture) SetCapture(window);
  else ReleaseCapture();
}
}  // namespace zep::host::test
