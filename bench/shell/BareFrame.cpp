// zepbareframe [TITLE]: a bare frame window of the window layer, created and shown as the
// program shows its main window, then the message loop. The start-up benchmark starts it beside
// ZepMain: what the layer itself costs before a window is mapped.
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/FrameWnd.h"

namespace {

class CBareFrameApp : public CWinApp {
 public:
  CBareFrameApp() : CWinApp("ZepBareFrame") {}
  BOOL InitInstance() override {
    auto* frame = new CFrameWnd;
    const char* title = m_lpCmdLine && *m_lpCmdLine ? m_lpCmdLine : "Bare Frame";
    if (!frame->Create(nullptr, title)) return FALSE;
    m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    return TRUE;
  }
};

CBareFrameApp theApp;

}  // namespace

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
