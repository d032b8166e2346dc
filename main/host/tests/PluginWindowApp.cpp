// The window layer's side of the plug-in window tests: the application object and the window
// calls, kept apart from the song headers.
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Wnd.h"

CWinApp theApp("ZepPluginWindowTest");

namespace zep::host::test {
bool WindowExists(HWND window) { return IsWindow(window) != FALSE; }
void CloseByUser(HWND window) { SendMessage(window, WM_CLOSE, 0, 0); }
}  // namespace zep::host::test
