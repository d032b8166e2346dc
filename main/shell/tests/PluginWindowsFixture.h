// Shell tests with window plug-ins of the host's test module registered in the application's
// plug-in list, opened in the program's own plug-in frames.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "main/host/PluginEnumrater.h"
#include "main/host/PluginManager.h"
#include "main/host/tests/TestPluginClasses.h"
#include "main/host/tests/TestPluginControl.h"
#include "main/shell/PluginFrameWnd.h"
#include "main/shell/WindowListWnd.h"
#include "main/shell/tests/ShellFixture.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"

namespace zep::shell::test {

struct RegisteredWindow {
  const CLSID* clsid;
  const char* name;
};

class PluginWindowsTest : public ShellTest {
 protected:
  // Registers the window plug-ins (help folder "/help/<name>") after the list's own entries.
  void RegisterWindows(const std::vector<RegisteredWindow>& windows) {
    const char* bin = std::getenv("ZEP_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    module = std::string(bin) + "/testmodules/hosttestplugins.so";
    ASSERT_EQ(zep::com::RegisterServer(zep::host::test::CLSID_TestPage, "Test page", "Both", module.c_str()), S_OK);
    m_list = App().GetPluginList();
    ASSERT_NE(m_list, nullptr);
    m_had = m_list->GetCount();
    for (const RegisteredWindow& r : windows) {
      ASSERT_EQ(zep::com::RegisterServer(*r.clsid, r.name, "Both", module.c_str()), S_OK);
      auto* entry = new CPluginTable;
      entry->m_info.clsid = zep::GuidToString(*r.clsid).c_str();
      entry->m_info.name = r.name;
      entry->m_info.folder = (std::string("/help/") + r.name).c_str();
      entry->m_info.type = 0x12;  // a window plug-in with a window of its own
      entry->m_info.nativeType = 1;
      entry->m_info.listIndex = static_cast<DWORD>(m_list->GetCount());
      m_list->AddTail(entry);
    }
    m_before = GetPluginFrame();
    SetPluginFrame(&m_frames);
  }
  void TearDown() override {
    ShellTest::TearDown();
    SetPluginFrame(m_before);
    if (m_list)
      while (m_list->GetCount() > m_had) m_list->RemoveAt(m_list->GetTailPosition());
  }
  // The window list's tree tells it of a click (or a double click, or a key) on its selected
  // entry.
  static void ToldByTree(CWindowListWnd* list, UINT code) {
    NMHDR header{list->Tree().m_hWnd, IDC_WINDOW_TREE, code};
    list->SendMessage(WM_NOTIFY, IDC_WINDOW_TREE, reinterpret_cast<LPARAM>(&header));
  }
  // The open command of the n-th registered window plug-in is 500 + Base() + n.
  UINT Base() const { return static_cast<UINT>(m_had); }
  static CPluginFrame* FrameOf(CMainFrame* f, int n) {
    const std::vector<CPluginTable*> windows = f->PluginWindows();
    return n < static_cast<int>(windows.size()) ? CPluginFrame::FromWindow(windows[static_cast<size_t>(n)]->m_info.window)
                                                : nullptr;
  }
  zep::host::test::TestPluginControl* Control() {
    void* loaded = dlopen(module.c_str(), RTLD_NOW);
    if (!loaded) return nullptr;
    auto fn = reinterpret_cast<zep::host::test::ControlFn>(dlsym(loaded, zep::host::test::kControlSymbol));
    dlclose(loaded);  // the plug-ins keep the module loaded
    return fn ? fn() : nullptr;
  }
  // The control before any plug-in is made: the module is kept loaded from here on.
  zep::host::test::TestPluginControl* ControlBeforeAnyPlugin() {
    if (!dlopen(module.c_str(), RTLD_NOW)) return nullptr;
    return Control();
  }
  std::string module;
  CPluginFrames m_frames;
  IPluginFrame* m_before = nullptr;
  CPluginEnumrater* m_list = nullptr;
  INT_PTR m_had = 0;
};

}  // namespace zep::shell::test
