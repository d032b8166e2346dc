// zepbareframe [TITLE]: a bare frame window of the window layer with a File menu holding Exit,
// created and shown as the program shows its main window, then the message loop. The start-up
// and exit benchmarks start it beside ZepMain: what the layer itself costs before a window is
// mapped, and from File > Exit (or SIGTERM, which ends it as the signal does) to its end.
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/FrameWnd.h"
#include "platform/afx/ui/Menu.h"

namespace {

class CBareFrameApp : public CWinApp {
 public:
  CBareFrameApp() : CWinApp("ZepBareFrame") {}
  BOOL InitInstance() override {
    auto* frame = new CFrameWnd;
    const char* title = m_lpCmdLine && *m_lpCmdLine ? m_lpCmdLine : "Bare Frame";
    if (!frame->Create(nullptr, title)) return FALSE;
    CMenu file;
    if (m_menu.CreateMenu() && file.CreatePopupMenu() && file.AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit"))
      m_menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.Detach()), "&File");
    frame->SetMenu(&m_menu);
    m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    return TRUE;
  }

 private:
  CMenu m_menu;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBareFrameApp, CWinApp)
  ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
END_MESSAGE_MAP()

CBareFrameApp theApp;

}  // namespace

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
