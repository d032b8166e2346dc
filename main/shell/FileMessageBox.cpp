// Where the program shows the file manager's messages: a message box while the window layer
// runs, the terminal before it does.
#include <cstdio>

#if ZEP_WINDOW_LAYER
#include "main/shell/Splash.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Messages.h"
#endif

void ShowFileMessage(const char* text) {
#if ZEP_WINDOW_LAYER
  if (AfxGetApp()) {
    CSplashWnd::HideSplashScreen();
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
#endif
  std::fprintf(stderr, "%s\n", text);
}
