// What the host tests share: the private registry filled with the test module's classes, the
// module's control block, a song with the stand-in frame, and a frame for plug-in windows that
// records what it was asked.
#pragma once

#include "testing/ToolCheck.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "main/host/PluginEnumrater.h"
#include "main/host/PluginFrame.h"
#include "main/host/PluginManager.h"
#include "main/host/tests/TestPluginClasses.h"
#include "main/host/tests/TestPluginControl.h"
#include "main/shell/fixtures/StandInApp.h"
#include "main/shell/fixtures/StandInFrame.h"
#include "main/song/BrevanoDoc.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"

namespace zep::host::test {

// Returns what the command wrote to its standard output. A command that cannot be started gives an
// empty string, and the exit status is dropped, so callers have to judge by the text.
inline std::string RunCommand(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}


// The result is empty when ZEP_BIN_DIR is not set. SetUp checks for that before it tries to load
// the module.
inline std::string ModulePath() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? std::string(dir) + "/testmodules/hosttestplugins.so" : std::string();
}

inline std::string ClsidText(const CLSID& c) { return zep::GuidToString(c); }

// Registers a class of the test module (or any server path) and lists it under a plug-in key.
inline void RegisterTestClass(const CLSID& clsid, const char* name, DWORD type, DWORD nativeType,
                              const char* key = zep::com::kPluginsKey) {
  // A failed ASSERT leaves just this helper, not the test that called it, so the test carries on
  // with the class missing or half registered.
  ASSERT_EQ(zep::com::RegisterServer(clsid, name, "Both", ModulePath().c_str()), S_OK);
  ASSERT_EQ(zep::com::RegisterDiscovery(key, clsid, nullptr, {{"Type", type}, {"NativeType", nativeType}}), S_OK);
}

// Whole key trees go, the CLSID tree included. SetUp asserts that ZEP_REGISTRY_DIR is set before
// it calls this.
inline void ClearRegistry() {
  zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, zep::com::kPluginsKey);
  zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, zep::com::kMidiPluginsKey);
  zep::com::DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID");
}

// A frame that opens a window number per instance; destroying a window tells its manager.
class FakePluginFrame : public IPluginFrame {
 public:
  // The attempt is counted before the refusal, so m_opened includes windows that were refused.
  // Window numbers start at 1, because a handle of zero would read as a failure.
  HWND OpenPluginWindow(CPluginManager* manager, CPluginTable* instance) override {
    ++m_opened;
    if (m_refuse) return nullptr;
    const HWND w = reinterpret_cast<HWND>(static_cast<intptr_t>(++m_next));
    m_windows.push_back({w, manager, instance});
    return w;
  }
  void ActivatePluginWindow(HWND) override { ++m_activated; }
  BOOL DestroyPluginWindow(HWND window) override {
    for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
      if (it->window != window) continue;
      // The entry is copied and erased before the manager is told. If the manager asks for the
      // same window to be destroyed from inside that callback, the search finds nothing and
      // returns FALSE instead of running twice.
      const Window w = *it;
      m_windows.erase(it);
      ++m_destroyed;
      w.manager->OnPluginWindowDestroyed(w.instance);
      return TRUE;
    }
    return FALSE;
  }
  void SetPluginWindowPlacement(HWND, const BYTE placement[kPlacementSize]) override {
    m_placed.assign(placement, placement + kPlacementSize);
  }
  BOOL GetPluginWindowPlacement(HWND, BYTE placement[kPlacementSize]) override {
    for (int i = 0; i < kPlacementSize; ++i) placement[i] = static_cast<BYTE>(i + 1);
    return TRUE;
  }
  BOOL GetPluginWindowRect(HWND, RECT* rect) override {
    *rect = {10, 20, 110, 220};
    return TRUE;
  }
  BOOL MovePluginWindow(HWND, const RECT& rect) override {
    m_moved = rect;
    return TRUE;
  }
  // The message is recorded whether or not it is handled, so a test can tell a message the frame
  // turned down from one that did not arrive.
  BOOL TranslateKeyMessage(const MPKEYMESSAGEREC* msg) override {
    m_keys.push_back(msg->message);
    return msg->message == 0x100;  // only key-down is a shortcut here
  }

  struct Window {
    HWND window;
    CPluginManager* manager;
    CPluginTable* instance;
  };
  std::vector<Window> m_windows;
  std::vector<BYTE> m_placed;
  std::vector<UINT> m_keys;
  RECT m_moved{};
  int m_next = 0, m_opened = 0, m_activated = 0, m_destroyed = 0;
  bool m_refuse = false;
};

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
    ASSERT_FALSE(ModulePath().empty()) << "ZEP_BIN_DIR is not set";
    ClearRegistry();
    // The module is loaded from the same path that RegisterTestClass writes as the server, so the
    // control block fetched here is meant to be the one the plug-in objects use.
    m_module = dlopen(ModulePath().c_str(), RTLD_NOW);
    ASSERT_NE(m_module, nullptr) << dlerror();
    auto fn = reinterpret_cast<ControlFn>(dlsym(m_module, kControlSymbol));
    ASSERT_NE(fn, nullptr);
    m_control = fn();
    m_control->Reset();
    SetPluginFrame(&m_frame);
    m_doc = new CBrevanoDoc;
    m_doc->SetMainWindow(&m_window);
    m_window.SetDocument(m_doc);
  }
  // The document goes first, because destroying it takes its plug-ins apart, and that needs the
  // registry list, the frame and the module's code. The module is closed last for the same reason.
  void TearDown() override {
    delete m_doc;
    m_doc = nullptr;
    SetPluginRegistry(nullptr);
    delete m_registry;
    SetPluginFrame(nullptr);
    if (m_module) dlclose(m_module);
  }
  // Builds the registry list from what the test registered.
  CPluginEnumrater& Registry() {
    // The list reflects what is registered at this moment, so call this again after registering
    // more classes. The earlier list is deleted, which makes references and positions taken from
    // it invalid.
    delete m_registry;
    m_registry = new CPluginEnumrater;
    SetPluginRegistry(m_registry);
    return *m_registry;
  }
  // Needs Registry to have run, since the list pointer starts out null. A class that is not listed
  // fails the test and gives ~0u, an index OpenPlugin refuses.
  DWORD IndexOf(const CLSID& clsid) {
    const POSITION pos = m_registry->FindByClsid(ClsidText(clsid).c_str());
    EXPECT_NE(pos, nullptr);
    return pos ? m_registry->GetAt(pos)->m_info.listIndex : ~0u;
  }
  CPluginManager& Song() { return *m_doc->GetMasterPluginManager(); }
  std::string Log() const { return m_control->log; }
  // Length and first byte are both reset: the length for code that appends, the zero byte for Log,
  // which reads the buffer as a string.
  void ClearLog() {
    m_control->logLength = 0;
    m_control->log[0] = 0;
  }

  void* m_module = nullptr;
  TestPluginControl* m_control = nullptr;
  StandInApp m_app;
  StandInFrame m_window;
  FakePluginFrame m_frame;
  CBrevanoDoc* m_doc = nullptr;
  CPluginEnumrater* m_registry = nullptr;
};

}  // namespace zep::host::test
