// ZepMain entry point.
#include <cstdio>
#include <cstdlib>

#include "main/files/FileManager.h"

void ShowFileMessage(const char* text);  // FileMessageBox.cpp

#if ZEP_WINDOW_LAYER
#include "main/shell/BrevanoApp.h"
#include "main/shell/EndSignals.h"
#include "platform/afx/ui/Resource.h"

namespace {
CBrevanoApp theApp;

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}
}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts, so that every thread has them blocked: SIGTERM and SIGINT end the
  // program through its loop, as File > Exit does.
  zep::shell::WatchEndSignals(&CBrevanoApp::DeliverEndSignal);
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "ZepMain: no display: set DISPLAY or WAYLAND_DISPLAY (or QT_QPA_PLATFORM=offscreen), "
                 "or start it under xvfb-run\n");
    return 2;
  }
  SetFileMessageSink(ShowFileMessage);
  // A language chosen by ZEP_UI_LANG brings its code page, as a Japanese system's does: the
  // resource texts are converted to it and the windows read them back in it.
  AfxSetUILanguage(AfxGetUILanguage());
  return AfxWinMain(argc, argv);
}
#else
int main(int, char**) {
  std::fprintf(stderr, "ZepMain: this build has no window layer (configured with ZEP_GUI=OFF)\n");
  return 2;
}
#endif
