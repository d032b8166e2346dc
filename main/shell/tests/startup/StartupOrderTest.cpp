// The application's own start-up and shut-down, in a program of its own (one application object
// per process): the engine core, its link and the plug-in scanner are the tree's fakes, and each
// notes what the application had already done when it was reached.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/dialogs/audio/DeleteUnusedAudioDlg.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/fixtures/FakePlugScan.h"
#include "main/shell/tests/DialogScript.h"
#include "main/transport/testing/FakeEngineCore.h"
#include "main/transport/testing/FakeEngineLink.h"

void ShowFileMessage(const char*) {}  // the file layer's message sink; no song file is opened here

namespace {

// What the application held when a fake was reached.
struct Seen {
  std::string step;
  bool plugins = false;      // the plug-in enumerator
  bool store = false;        // the system store
  bool templates = false;    // the song template
  bool mainWindow = false;
  bool core = false;
  bool watcher = false;
  int sysExIn = 0;           // a start-up value of the profile
  int followPlayback = -1;   // a value of the full profile load
  std::string vstFolder;     // "VST Plugin Folder" as stored at that moment ("-" when absent)
  int savedFollow = -1;      // "Follow PlayBack" as stored at that moment
};

std::vector<Seen> g_seen;
bool g_exiting = false;

void Note(const char* step);

class NotingLink : public zep::transport::testing::FakeEngineLink {
 public:
  STDMETHODIMP FreeEffects() override {
    Note("link shut down");
    return S_OK;
  }
};

class NotingCore : public zep::transport::testing::FakeEngineCore {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (out && riid == IID_IEngineCore) {
      *out = static_cast<IEngineCore*>(this);
      return S_OK;
    }
    return FakeEngineCore::QueryInterface(riid, out);
  }
  STDMETHODIMP_(ULONG) Release() override {
    if (g_exiting) Note("core released");
    return 1;
  }
  STDMETHODIMP SetTimebase(INT ticks) override {
    Note("time base");
    timebase = ticks;
    return S_OK;
  }
  int timebase = 0;
};

class NotingScan : public zep::shell::fixtures::FakePlugScan {
 public:
  STDMETHODIMP_(ULONG) Release() override {
    Note("scanner released");
    return 1;
  }
};

NotingLink g_link;
NotingCore g_core;
NotingScan g_scan;

class OrderApp : public CBrevanoApp {
 public:
  IUnknown* CreateEngineCore() override {
    Note("engine core");
    g_core.SetLink(&g_link);
    return &g_core;
  }
  IPlugScan* CreatePlugScan(const std::string&) override {
    Note("scanner");
    return &g_scan;
  }
};

OrderApp theApp;

void Note(const char* step) {
  Seen s;
  s.step = step;
  s.plugins = theApp.GetPluginList() != nullptr;
  s.store = theApp.GetSystemStore() != nullptr;
  s.templates = theApp.GetDocTemplateCount() > 0;
  s.mainWindow = theApp.m_pMainWnd != nullptr;
  s.core = theApp.GetEngineCore() != nullptr;
  s.watcher = theApp.ModalWatcher().IsRunning();
  s.sysExIn = theApp.Profile().sysExInBuffer;
  s.followPlayback = theApp.Profile().followPlayback;
  s.vstFolder = theApp.GetProfileString("Settings", "VST Plugin Folder", "-").str();
  s.savedFollow = static_cast<int>(theApp.GetProfileInt("Settings", "Follow PlayBack", -1));
  g_seen.push_back(s);
}

const Seen& At(const char* step) {
  for (const Seen& s : g_seen)
    if (s.step == step) return s;
  ADD_FAILURE() << "never reached: " << step;
  static const Seen none;
  return none;
}

std::vector<std::string> Steps() {
  std::vector<std::string> out;
  for (const Seen& s : g_seen) out.push_back(s.step);
  return out;
}

TEST(StartupOrderTest, StartsAndEndsInItsFixedOrder) {
  static char arg0[] = "shell_startup_tests";
  static char* argv[] = {arg0, nullptr};
  AfxWinInit(1, argv);
  theApp.SetRegistryKey("VELTRA");
  theApp.WriteProfileString("Settings", "VST Plugin Folder", "/opt/vst");
  theApp.WriteProfileInt("SysEx", "In Buffer", 100);
  theApp.WriteProfileInt("Settings", "Follow PlayBack", 1);
  static char empty[] = "";
  theApp.m_lpCmdLine = empty;

  // The fake link has no audio device to open: the user is told, and start-up goes on.
  AfxSetMessageBoxHook([](LPCTSTR, LPCTSTR, UINT) { return IDOK; });
  ASSERT_TRUE(theApp.InitInstance());
  EXPECT_EQ(Steps(), (std::vector<std::string>{"engine core", "scanner", "time base"}));

  // The core comes after the enumerator, the store and the start-up values, before the rest.
  const Seen& core = At("engine core");
  EXPECT_TRUE(core.plugins);
  EXPECT_TRUE(core.store);
  EXPECT_EQ(core.sysExIn, 8192);
  EXPECT_EQ(core.followPlayback, 0);
  EXPECT_EQ(core.vstFolder, "/opt/vst");
  EXPECT_FALSE(core.templates);
  EXPECT_FALSE(core.mainWindow);

  // The scanner follows the core, with the folder out of the profile, before the profile load.
  const Seen& scan = At("scanner");
  EXPECT_TRUE(scan.core);
  EXPECT_EQ(scan.vstFolder, "-");
  EXPECT_EQ(scan.followPlayback, 0);
  EXPECT_FALSE(scan.templates);

  // The time base is set once the song's frame exists, before it is shown and watched.
  const Seen& timebase = At("time base");
  EXPECT_EQ(g_core.timebase, 960);
  EXPECT_TRUE(timebase.mainWindow);
  EXPECT_EQ(timebase.followPlayback, 1);
  EXPECT_FALSE(timebase.watcher);

  ASSERT_TRUE(theApp.m_pMainWnd);
  EXPECT_TRUE(theApp.m_pMainWnd->IsWindowVisible());
  EXPECT_TRUE(theApp.ModalWatcher().IsRunning());
  EXPECT_EQ(theApp.GetProfileString("Settings", "VST Plugin Folder", "-").str(), "/opt/vst");

  // Exit offers the unused audio files once, before its songs close and not again as the last
  // one goes (the program wrote a wave, and "Delete Unused Files" is set).
  theApp.GetWaveFileMap().SetAt("/nowhere/take.wav", 0);
  theApp.WriteProfileInt("Settings", "Delete Unused Files", 1);
  zep::shell::test::DialogScript<CDeleteUnusedAudioDlg> unused;
  unused.script = [](CDeleteUnusedAudioDlg&) {};
  AfxAddModalListener(&decltype(unused)::OnModal, &unused);
  // Shut-down: the watcher stops and the profile is saved before anything is released.
  theApp.Profile().followPlayback = 0;
  ASSERT_TRUE(theApp.ExitApplication());
  AfxPumpPending();
  AfxRemoveModalListener(&decltype(unused)::OnModal, &unused);
  EXPECT_EQ(unused.shown, 1);
  g_seen.clear();
  g_exiting = true;
  theApp.ExitInstance();
  EXPECT_EQ(Steps(), (std::vector<std::string>{"link shut down", "core released", "scanner released"}));
  for (const Seen& s : g_seen) {
    SCOPED_TRACE(s.step);
    EXPECT_FALSE(s.watcher);
    EXPECT_EQ(s.savedFollow, 0);
    EXPECT_FALSE(s.plugins);
    EXPECT_TRUE(s.store);
  }
  EXPECT_FALSE(At("scanner released").core);
  EXPECT_EQ(theApp.GetSystemStore(), nullptr);
}

}  // namespace
