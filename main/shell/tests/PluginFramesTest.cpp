// Real plug-in frames of a song's main frame (offscreen), with three window plug-ins of the host's
// test module: the Window bar opens them, the Window menu lists, activates and forgets them as
// they close, and a pinned one stays in sight while another song is active.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "main/host/PluginEnumrater.h"
#include "main/host/PluginManager.h"
#include "main/host/tests/TestPluginClasses.h"
#include "main/shell/PluginFrameWnd.h"
#include "main/shell/PluginMenus.h"
#include "main/shell/tests/ShellFixture.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/afx/ui/MenuIcons.h"
#include "platform/win32/Registry.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::ShellTest;

struct Registered {
  const CLSID* clsid;
  const char* name;
};
const Registered kWindows[] = {{&zep::host::test::CLSID_TestWindowPlugin, "Piano Roll"},
                               {&zep::host::test::CLSID_TestWindowPlugin2, "Event List"},
                               {&zep::host::test::CLSID_TestWindowPlugin3, "Staff"}};

class PluginFramesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    const char* bin = std::getenv("ZEP_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    module = std::string(bin) + "/testmodules/hosttestplugins.so";
    ASSERT_EQ(zep::com::RegisterServer(zep::host::test::CLSID_TestPage, "Test page", "Both", module.c_str()), S_OK);
    m_list = App().GetPluginList();
    ASSERT_NE(m_list, nullptr);
    m_had = m_list->GetCount();
    for (const Registered& r : kWindows) {
      ASSERT_EQ(zep::com::RegisterServer(*r.clsid, r.name, "Both", module.c_str()), S_OK);
      auto* entry = new CPluginTable;
      entry->m_info.clsid = zep::GuidToString(*r.clsid).c_str();
      entry->m_info.name = r.name;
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
    while (m_list->GetCount() > m_had) m_list->RemoveAt(m_list->GetTailPosition());
  }
  UINT Base() const { return static_cast<UINT>(m_had); }
  static std::vector<std::string> WindowItems(CMainFrame* f) {
    CMenu* window = f->GetMenu()->GetSubMenu(6);
    std::vector<std::string> items;
    for (UINT id = ID_PLUGIN_WINDOW_FIRST; id < ID_PLUGIN_WINDOW_FIRST + 10; ++id) {
      CString text;
      if (window->GetMenuString(id, text, MF_BYCOMMAND) > 0) items.push_back(text.str());
    }
    return items;
  }
  static CPluginFrame* FrameOf(CMainFrame* f, int n) {
    const std::vector<CPluginTable*> windows = f->PluginWindows();
    return n < static_cast<int>(windows.size()) ? CPluginFrame::FromWindow(windows[static_cast<size_t>(n)]->m_info.window)
                                                : nullptr;
  }
  static void SetDefaultIcon(const CLSID& clsid, const std::string& value) {
    const std::string path = "CLSID\\" + zep::GuidToString(clsid) + "\\DefaultIcon";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
  }
  std::string module;
  CPluginFrames m_frames;
  IPluginFrame* m_before = nullptr;
  CPluginEnumrater* m_list = nullptr;
  INT_PTR m_had = 0;
};

TEST_F(PluginFramesTest, TheWindowBarOpensThemAndTheWindowMenuActivatesAndForgetsThem) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CWndBar& bar = f->WindowBar();
  ASSERT_EQ(bar.GetCount(), 3);
  for (int i = 0; i < 3; ++i) f->SendMessage(WM_COMMAND, bar.GetItemID(i), 0);
  EXPECT_EQ(WindowItems(f), (std::vector<std::string>{"&1 Piano Roll", "&2 Event List", "&3 Staff"}));
  for (int i = 0; i < 3; ++i) {
    CPluginFrame* frame = FrameOf(f, i);
    ASSERT_NE(frame, nullptr) << i;
    EXPECT_TRUE(frame->IsWindowVisible()) << i;
    EXPECT_EQ(frame->GetOwnerFrame(), static_cast<IPluginFrameOwner*>(f)) << i;
  }
  // Pressing a button again brings the open window forward rather than opening another.
  CPluginFrame* staff = FrameOf(f, 2);
  staff->ShowWindow(SW_HIDE);
  f->SendMessage(WM_COMMAND, ID_PLUGIN_WINDOW_FIRST + 2, 0);
  EXPECT_TRUE(staff->IsWindowVisible());
  EXPECT_EQ(f->PluginWindows().size(), 3u);
  // The frame's own close box: the menu numbers the others again at once.
  const HWND pianoRoll = FrameOf(f, 0)->m_hWnd;
  ::SendMessage(pianoRoll, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(pianoRoll));
  EXPECT_EQ(WindowItems(f), (std::vector<std::string>{"&1 Event List", "&2 Staff"}));
  // Its instance stays loaded; the bar's button opens a new frame for it.
  f->SendMessage(WM_COMMAND, bar.GetItemID(0), 0);
  f->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(f->GetMenu()->GetSubMenu(6)->GetSafeHmenu()), 6);
  EXPECT_EQ(WindowItems(f), (std::vector<std::string>{"&1 Event List", "&2 Staff", "&3 Piano Roll"}));
}

TEST_F(PluginFramesTest, PinnedFramesStayWhileAnotherSongIsActiveTheOthersComeBackWithTheirSong) {
  CMainFrame* first = NewSong();
  ASSERT_NE(first, nullptr);
  first->SendMessage(WM_COMMAND, 500 + Base(), 0);
  first->SendMessage(WM_COMMAND, 501 + Base(), 0);
  CPluginFrame* pinned = FrameOf(first, 0);
  CPluginFrame* loose = FrameOf(first, 1);
  ASSERT_NE(pinned, nullptr);
  ASSERT_NE(loose, nullptr);
  pinned->SendMessage(WM_COMMAND, ID_PIN_FRAME, 0);
  ASSERT_TRUE(pinned->IsPinned());
  CMainFrame* second = NewSong();
  ASSERT_NE(second, nullptr);
  AfxPumpPending();
  EXPECT_TRUE(pinned->IsWindowVisible());
  EXPECT_FALSE(loose->IsWindowVisible());
  // Back to the first song (its frame activated): its window is shown again.
  first->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  AfxPumpPending();
  EXPECT_EQ(App().GetActiveSong(), first->GetSong());
  EXPECT_TRUE(loose->IsWindowVisible());
  // A plug-in window of the song that is not active, activated, makes its song the active one.
  second->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  AfxPumpPending();
  EXPECT_FALSE(loose->IsWindowVisible());
  pinned->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  AfxPumpPending();
  EXPECT_EQ(App().GetActiveSong(), first->GetSong());
  EXPECT_EQ(App().m_pMainWnd, first);
  EXPECT_TRUE(loose->IsWindowVisible());
}

TEST_F(PluginFramesTest, MenuItemsShowThePluginsIconsFromTheirDefaultIcon) {
  // The icons are read from the module, loaded as the plug-ins' hosts have it.
  void* loaded = dlopen(module.c_str(), RTLD_NOW);
  ASSERT_NE(loaded, nullptr) << dlerror();
  SetDefaultIcon(*kWindows[0].clsid, module + ",0");
  SetDefaultIcon(*kWindows[1].clsid, module);        // no comma: no icon
  SetDefaultIcon(*kWindows[2].clsid, module + ",5");  // no such icon
  const CString first = zep::GuidToString(*kWindows[0].clsid).c_str();
  for (bool small : {true, false}) {
    HICON icon = CMainFrame::LoadPluginIcon(first, small);
    EXPECT_NE(icon, nullptr) << small;
    DestroyIcon(icon);
  }
  EXPECT_EQ(CMainFrame::LoadPluginIcon(zep::GuidToString(*kWindows[1].clsid).c_str(), true), nullptr);
  EXPECT_EQ(CMainFrame::LoadPluginIcon("{00000000-0000-0000-0000-0000000000EE}", true), nullptr);
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  const HMENU menu = f->GetMenu()->GetSafeHmenu();
  EXPECT_TRUE(MenuItemHasIcon(menu, 500 + Base(), MF_BYCOMMAND));
  EXPECT_FALSE(MenuItemHasIcon(menu, 501 + Base(), MF_BYCOMMAND));
  EXPECT_FALSE(MenuItemHasIcon(menu, 502 + Base(), MF_BYCOMMAND));
  EXPECT_FALSE(MenuItemHasIcon(menu, 57643, MF_BYCOMMAND));  // the program's own commands have none
  dlclose(loaded);
}
}  // namespace
