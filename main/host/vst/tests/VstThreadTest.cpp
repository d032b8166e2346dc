// Effects loaded on two threads at once while a third calls the host for an effect already
// loaded: each load answers its own folder and identifier, and the loaded list is changed under
// its lock and walked without one; a plug-in's own thread calling the host while its module is
// unloaded, an effect destroyed while its plug-in's thread asks the host, and one from inside a
// process call (run under the thread checker and the real-time guard as well); an effect deleted
// on the user-interface thread while its plug-in's window thread sends its editor's size there.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "main/host/vst/VstEffect.h"
#include "main/host/vst/VstModule.h"
#include "main/host/vst/VstPlugin.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/MessageLoop.h"
#include "platform/afx/ui/Wnd.h"
#include "platform/rt/RealTime.h"
#include "testing/rtguard/Guard.h"

using namespace zep::vst;

namespace {

CWinApp theApp("ZepVstThreadTest");

struct Answers {
  char folder[260];
  intptr_t id;
};

std::string Library() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return std::string(dir ? dir : ".") + "/vstfixtures/zep_vst_threaded_fixture.so";
}

TEST(VstLoading, LoadsOnTwoThreadsEachSeeTheirOwnContextWhileAThirdCallsTheHost) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(fs::exists(Library())) << Library();
  const fs::path root = fs::temp_directory_path() / ("zep-vst-threads-" + std::to_string(getpid()));
  fs::remove_all(root);
  // Copies in folders of their own are separate libraries to the loader.
  std::string paths[3];
  for (int i = 0; i < 3; ++i) {
    fs::create_directories(root / std::to_string(i));
    paths[i] = (root / std::to_string(i) / "fx.so").string();
    fs::copy_file(Library(), paths[i]);
  }
  CVstModule resident;
  ASSERT_EQ(resident.Load(paths[2].c_str(), 48000, 256, 0), S_OK);
  AEffect* residentEffect = nullptr;
  ASSERT_EQ(resident.GetEffect(&residentEffect), S_OK);
  const std::string residentFolder = resident.GetFolder();

  std::atomic<bool> stop{false};
  std::atomic<int> wrongHost{0};
  std::thread caller([&] {
    while (!stop) {
      const intptr_t folder = VstHostCallback(residentEffect, audioMasterGetDirectory, 0, 0, nullptr, 0.0f);
      if (!folder || residentFolder != reinterpret_cast<const char*>(folder)) ++wrongHost;
    }
  });
  std::atomic<int> wrongContext[2] = {0, 0}, loaded[2] = {0, 0};
  auto loader = [&](int n) {
    const std::string expected = zep::vsthost::FolderOfPath(paths[n].c_str());
    for (int i = 0; i < 300; ++i) {
      CVstModule module;
      if (module.Load(paths[n].c_str(), 48000, 256, 1000 + n) != S_OK) continue;
      ++loaded[n];
      AEffect* effect = nullptr;
      module.GetEffect(&effect);
      const auto* answers = static_cast<const Answers*>(effect->user);
      if (expected != answers->folder || answers->id != 1000 + n) ++wrongContext[n];
      if (!zep::vsthost::IsLoadedModule(effect, &module)) ++wrongContext[n];
    }
  };
  std::thread first(loader, 0), second(loader, 1);
  first.join();
  second.join();
  stop = true;
  caller.join();
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(loaded[n], 300) << n;
    EXPECT_EQ(wrongContext[n], 0) << n;
  }
  EXPECT_EQ(wrongHost, 0);
  resident.Unload();
  fs::remove_all(root);
}

// The owner a module passes the current-id request to: it answers 7 and can hold the calling
// thread inside the callback until it is told to go on.
class HoldingOwner : public CVstModuleOwner {
 public:
  HRESULT HostCallback(int32_t, int32_t, intptr_t, void*, float, intptr_t* out) override {
    std::unique_lock<std::mutex> l(m_lock);
    ++m_entered;
    m_changed.notify_all();
    if (m_hold) m_changed.wait_for(l, std::chrono::milliseconds(300), [&] { return m_released; });
    m_releasedWhileInside = m_released;
    *out = 7;
    return S_OK;
  }
  void Hold() { m_hold = true; }
  bool WaitEntered() {
    std::unique_lock<std::mutex> l(m_lock);
    return m_changed.wait_for(l, std::chrono::seconds(10), [&] { return m_entered > 0; });
  }
  // The module has gone: a callback still inside sees it.
  void Release() {
    std::lock_guard<std::mutex> l(m_lock);
    m_released = true;
    m_changed.notify_all();
  }
  bool ReleasedWhileInside() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_releasedWhileInside;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_entered = 0;
  bool m_hold = false, m_released = false, m_releasedWhileInside = false;
};

// Until the plug-in's thread has made two more calls (or a while has passed).
void AwaitCalls(const std::atomic<long>& calls) {
  const long seen = calls.load();
  for (int spin = 0; spin < 100000 && calls.load() < seen + 2; ++spin) std::this_thread::yield();
}

// The plug-in's thread is inside a host request that its module answers through the owner when
// another thread destroys the module: the destruction waits for the request to end, and a
// request made after it gets the answer of an effect that is not loaded.
TEST(VstUnloading, WaitsForAHostCallbackInFlight) {
  ASSERT_TRUE(std::filesystem::exists(Library())) << Library();
  HoldingOwner owner;
  owner.Hold();
  auto module = std::make_unique<CVstModule>();
  module->SetOwner(&owner);
  ASSERT_EQ(module->Load(Library().c_str(), 48000, 256, 5), S_OK);
  AEffect* effect = nullptr;
  ASSERT_EQ(module->GetEffect(&effect), S_OK);
  intptr_t during = 0, after = -1;
  std::thread plugin([&] { during = VstHostCallback(effect, audioMasterCurrentId, 0, 0, nullptr, 0.0f); });
  ASSERT_TRUE(owner.WaitEntered());
  module.reset();
  owner.Release();
  plugin.join();
  // From a thread that loaded nothing, whose loading identifier is 0.
  std::thread([&] { after = VstHostCallback(effect, audioMasterCurrentId, 0, 0, nullptr, 0.0f); }).join();
  EXPECT_FALSE(owner.ReleasedWhileInside()) << "the module was destroyed under a callback";
  EXPECT_EQ(during, 7);
  EXPECT_EQ(after, 0);
}

// Modules loaded and destroyed over and over while a thread of the plug-in asks its module about
// the effect it last saw: every answer is the loaded module's or the one for an effect not
// loaded, and the sanitizers see no use of a destroyed module.
TEST(VstUnloading, HostCallbacksRacingUnloadsSeeALiveModuleOrNone) {
  ASSERT_TRUE(std::filesystem::exists(Library())) << Library();
  HoldingOwner owner;
  std::atomic<AEffect*> current{nullptr};
  std::atomic<bool> stop{false};
  std::atomic<long> calls{0}, wrong{0};
  std::thread plugin([&] {
    while (!stop) {
      AEffect* effect = current.load();
      if (!effect) continue;
      // No pin is connected: a loaded module answers 1.
      const intptr_t id = VstHostCallback(effect, audioMasterCurrentId, 0, 0, nullptr, 0.0f);
      const intptr_t pin = VstHostCallback(effect, audioMasterPinConnected, 1, 0, nullptr, 0.0f);
      if ((id != 7 && id != 0) || (pin != 1 && pin != 0)) ++wrong;
      ++calls;
    }
  });
  for (int round = 0; round < 300; ++round) {
    auto module = std::make_unique<CVstModule>();
    module->SetOwner(&owner);
    ASSERT_EQ(module->Load(Library().c_str(), 48000, 256, 5), S_OK);
    AEffect* effect = nullptr;
    ASSERT_EQ(module->GetEffect(&effect), S_OK);
    current = effect;
    // A few of the thread's calls reach the module before it goes, however busy the machine.
    AwaitCalls(calls);
    module.reset();
  }
  stop = true;
  plugin.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(calls, 300);
}

// The user deletes an effect while the plug-in's own thread (its editor's or a worker's) asks the
// host something the plug-in object answers: the effect goes as it always does, the plug-in
// object first and then the module, and the object's going waits for a request under way in it
// and refuses later ones, so every answer is the object's or none and the sanitizers see no use
// of a freed object.
TEST(VstUnloading, AnEffectDestroyedWhileItsPluginThreadAsksTheHost) {
  ASSERT_TRUE(std::filesystem::exists(Library())) << Library();
  std::atomic<AEffect*> current{nullptr};
  std::atomic<bool> stop{false};
  std::atomic<long> calls{0}, answered{0}, wrong{0};
  std::thread plugin([&] {
    while (!stop) {
      AEffect* effect = current.load();
      if (!effect) continue;
      // Passed on to the plug-in object, which can do it.
      const intptr_t can = VstHostCallback(effect, audioMasterCanDo, 0, 0, const_cast<char*>("sizeWindow"), 0.0f);
      if (can != 1 && can != 0) ++wrong;
      answered += can;
      ++calls;
    }
  });
  for (int round = 0; round < 300; ++round) {
    auto fx = std::make_unique<CVstEffect>();
    ASSERT_EQ(fx->Create(Library().c_str(), 48000, 256, 5), S_OK);
    AEffect* effect = nullptr;
    ASSERT_EQ(fx->GetModule()->GetEffect(&effect), S_OK);
    current = effect;
    AwaitCalls(calls);
    fx.reset();
  }
  stop = true;
  plugin.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(answered, 0) << "the plug-in object never answered: the test raced nothing";
}

// The window an effect's plug-in object sends its editor's size to, on the user-interface
// thread: it counts the requests it was sent.
class SizedWindow : public CWnd {
 public:
  std::atomic<long> sized{0};

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_VST_SIZEWINDOW) {
      ++sized;
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Ends the program with `what` said unless Done is called within `limit`: a wait for ever
// would otherwise leave the test hanging.
class Watchdog {
 public:
  Watchdog(std::chrono::seconds limit, const char* what) : m_thread([this, limit, what] {
    std::unique_lock<std::mutex> l(m_lock);
    if (!m_changed.wait_for(l, limit, [&] { return m_done; })) {
      std::fprintf(stderr, "%s\n", what);
      std::_Exit(1);
    }
  }) {}
  ~Watchdog() { Done(); }
  void Done() {
    {
      std::lock_guard<std::mutex> l(m_lock);
      m_done = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_done = false;
  std::thread m_thread;
};

// The user deletes an effect on the user-interface thread while its plug-in's window thread asks
// the host, over and over, to size the editor: the plug-in object sends each request to its
// window there and waits for it. The deletion waits for the request under way, and while it
// waits the request it sent is run, so the deletion ends at once (the plug-in object before the
// module, as always), every time.
TEST(VstUnloading, AnEffectDeletedWhileItsWindowThreadSizesTheEditorEnds) {
  ASSERT_TRUE(std::filesystem::exists(Library())) << Library();
  SizedWindow window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "editor", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
  for (int round = 0; round < 100; ++round) {
    auto fx = std::make_unique<CVstEffect>();
    ASSERT_EQ(fx->Create(Library().c_str(), 48000, 256, 5), S_OK);
    CVstPlugin* plugin = nullptr;
    ASSERT_EQ(fx->GetPlugin(&plugin), S_OK);
    plugin->SetOwnerWindow(window.GetSafeHwnd());
    ASSERT_EQ(fx->GetModule()->Dispatch(effEditOpen, 0, 0, nullptr, 0.0f, nullptr), S_OK);
    // The window thread's requests reach the window: one is under way as the deletion starts.
    const long seen = window.sized.load();
    for (int spin = 0; spin < 1000000 && window.sized.load() < seen + 3; ++spin) {
      AfxDeliverSentMessages();
      std::this_thread::yield();
    }
    ASSERT_GE(window.sized.load(), seen + 3) << "the window thread's requests never reached the window";
    const Watchdog watchdog(std::chrono::seconds(20), "the deletion of an effect waited for ever");
    const auto start = std::chrono::steady_clock::now();
    fx.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(1)) << "round " << round;
  }
  window.DestroyWindow();
}

// A plug-in object that goes while a request of the plug-in's thread is inside its module's
// owner: the going waits for the request to end, and a later request is answered by no owner.
TEST(VstUnloading, ClearingTheOwnerWaitsForItsRequestInFlightAndRefusesLaterOnes) {
  ASSERT_TRUE(std::filesystem::exists(Library())) << Library();
  HoldingOwner owner;
  owner.Hold();
  CVstModule module;
  module.SetOwner(&owner);
  ASSERT_EQ(module.Load(Library().c_str(), 48000, 256, 5), S_OK);
  AEffect* effect = nullptr;
  ASSERT_EQ(module.GetEffect(&effect), S_OK);
  intptr_t during = 0, after = -1;
  std::atomic<bool> cleared{false};
  std::thread plugin([&] { during = VstHostCallback(effect, audioMasterCurrentId, 0, 0, nullptr, 0.0f); });
  ASSERT_TRUE(owner.WaitEntered());
  std::thread clearing([&] {
    module.SetOwner(nullptr);
    cleared = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const bool clearedWhileInside = cleared.load();
  owner.Release();
  plugin.join();
  clearing.join();
  std::thread([&] { after = VstHostCallback(effect, audioMasterCurrentId, 0, 0, nullptr, 0.0f); }).join();
  EXPECT_FALSE(clearedWhileInside) << "the owner was cleared under a request";
  EXPECT_EQ(during, 7);
  EXPECT_EQ(after, 0);
}

// A plug-in asks the host from inside its process call, on the streaming thread: the request
// finds its module without taking a lock, waiting, or touching the heap (the real-time guard,
// preloaded, reports every lock taken).
TEST(VstHostCallback, ARequestFromAProcessCallTakesNoLock) {
  const zep::rtguard::Guard* guard = zep::rtguard::Find();
  ASSERT_NE(guard, nullptr) << "the real-time guard is not loaded (LD_PRELOAD=libzep_rtguard.so)";
  ASSERT_TRUE(std::filesystem::exists(Library())) << Library();
  HoldingOwner owner;
  CVstModule module;
  module.SetOwner(&owner);
  ASSERT_EQ(module.Load(Library().c_str(), 48000, 256, 5), S_OK);
  AEffect* effect = nullptr;
  ASSERT_EQ(module.GetEffect(&effect), S_OK);
  const std::string folder = module.GetFolder();
  intptr_t directory = 0, pin = 0;
  guard->reset();
  {
    const zep::rt::RealTimeScope processCall;
    directory = VstHostCallback(effect, audioMasterGetDirectory, 0, 0, nullptr, 0.0f);
    pin = VstHostCallback(effect, audioMasterPinConnected, 0, 0, nullptr, 0.0f);
  }
  EXPECT_EQ(guard->faults() + guard->listed(), 0);
  ASSERT_NE(directory, 0);
  EXPECT_EQ(folder, reinterpret_cast<const char*>(directory));
  EXPECT_EQ(pin, 1);
}

}  // namespace
