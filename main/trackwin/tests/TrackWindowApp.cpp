// The program's application object for the track window's tests, set up as start-up does
// before any song, with the song template of the main frame and the track window's views.
#include <gtest/gtest.h>

#include "main/files/FileManager.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/shell/SongDocument.h"
#include "main/trackwin/TrkParamView.h"

namespace {
CBrevanoApp theApp;

class TrackWindowEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static char arg0[] = "trackwin_view_tests";
    static char* argv[] = {arg0, nullptr};
    AfxWinInit(1, argv);
    theApp.SetRegistryKey("VELTRA");
    theApp.CreatePluginList();
    AfxGetApp()->m_lpCmdLine = nullptr;
    theApp.AddDocTemplate(new CSongDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CSongDocument), RUNTIME_CLASS(CMainFrame),
                                               RUNTIME_CLASS(CTrkParamView)));
  }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TrackWindowEnvironment);
}  // namespace
