// The one application object of the shell tests, set up as start-up does before any song.
#include <gtest/gtest.h>

#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/shell/SongDocument.h"
#include "main/shell/SongPanes.h"
#include "main/files/FileManager.h"

// Creates the application object and registers an environment whose SetUp googletest runs once,
// before the first test. Both come into being during static initialization, but the start-up work
// itself waits for SetUp.
void ShowFileMessage(const char* text);  // FileMessageBox.cpp

namespace {
CBrevanoApp theApp;

class ShellEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Static and writable, since argv takes char* and the pointers stay valid after SetUp returns.
    static char arg0[] = "shell_tests";
    static char* argv[] = {arg0, nullptr};
    AfxWinInit(1, argv);
    theApp.SetRegistryKey("VELTRA");
    theApp.CreatePluginList();
    AfxGetApp()->m_lpCmdLine = nullptr;
    SetFileMessageSink(ShowFileMessage);
    theApp.AddDocTemplate(new CSongDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CSongDocument), RUNTIME_CLASS(CMainFrame),
                                               RUNTIME_CLASS(CTrackParamPane)));
  }
};
// The variable exists to make the registration run before main; googletest owns and deletes the
// environment.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);
}  // namespace
