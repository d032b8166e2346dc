// Real plug-in frames of a song's main frame (offscreen), with three window plug-ins of the host's
// test module: the Window bar opens them, the Window menu lists, activates and forgets them as
// they close, and a pinned one stays in sight while another song is active.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "main/host/PluginEnumrater.h"
#include "main/host/PluginManager.h"
#include "main/host/tests/TestPluginClasses.h"
#include "main/host/tests/TestPluginControl.h"
#include "main/shell/PluginFrameWnd.h"
#include "main/shell/PluginMenus.h"
#include "main/shell/WindowListWnd.h"
#include "main/shell/tests/PluginWindowsFixture.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/afx/ui/MenuIcons.h"
#include "platform/win32/Registry.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::ShellTest;
using zep::shell::test::UpdateProbe;

const std::vector<zep::shell::test::RegisteredWindow> kWindows = {
    {&zep::host::test::CLSID_TestWindowPlugin, "Piano Roll"},
    {&zep::host::test::CLSID_TestWindowPlugin2, "Event List"},
    {&zep::host::test::CLSID_TestWindowPlugin3, "Staff"}};

class PluginFramesTest : public zep::shell::test::PluginWindowsTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    RegisterWindows(kWindows);
  }
  static std::vector<std::string> WindowItems(CMainFrame* f) {
    CMenu* window = f->GetMenu()->GetSubMenu(6);
    std::vector<std::string> items;
    for (UINT id = ID_PLUGIN_WINDOW_FIRST; id < ID_PLUGIN_WINDOW_FIRST + 10; ++id) {
      CString text;
      if (window->GetMenuString(id, text, MF_BYCOMMAND) > 0) items.push_back(text.str());
    }
    return items;
  }
  static void SetDefaultIcon(const CLSID& clsid, const std::string& value) {
    const std::string path = "CLSID\\" + zep::GuidToString(clsid) + "\\DefaultIcon";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
  }
  // The window list's entries as "title" lines, those under a main frame indented, with "*"
  // where the entry has an icon.
  static std::vector<std::string> ListEntries() {
    std::vector<std::string> lines;
    CWindowListWnd* list = App().GetWindowList();
    if (!list) return {"no list"};
    CTreeCtrl& tree = list->Tree();
    for (HTREEITEM top = tree.GetRootItem(); top; top = tree.GetNextSiblingItem(top)) {
      lines.push_back(tree.GetItemText(top).str());
      for (HTREEITEM child = tree.GetChildItem(top); child; child = tree.GetNextSiblingItem(child)) {
        int image = -1, selected = -1;
        tree.GetItemImage(child, image, selected);
        lines.push_back("  " + tree.GetItemText(child).str() + (image >= 0 ? " *" : ""));
      }
    }
    return lines;
  }
  static std::string Title(CWnd* w) {
    CString text;
    w->GetWindowText(text);
    return text.str();
  }
  zep::host::test::TestPluginControl* Control() {
    void* loaded = dlopen(module.c_str(), RTLD_NOW);
    if (!loaded) return nullptr;
    auto fn = reinterpret_cast<zep::host::test::ControlFn>(dlsym(loaded, zep::host::test::kControlSymbol));
    dlclose(loaded);  // the plug-ins keep the module loaded
    return fn ? fn() : nullptr;
  }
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

TEST_F(PluginFramesTest, TheWindowListFollowsTheSongsAndTheirPluginFrames) {
  void* loaded = dlopen(module.c_str(), RTLD_NOW);
  ASSERT_NE(loaded, nullptr) << dlerror();
  SetDefaultIcon(*kWindows[0].clsid, module + ",0");
  // Open unless the user closed it last time ("Settings" "Window List", 1 when missing).
  CMainFrame* first = NewSong();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(App().GetWindowList(), nullptr);
  const std::string firstTitle = Title(first);
  for (int i = 0; i < 3; ++i) first->SendMessage(WM_COMMAND, 500 + Base() + static_cast<UINT>(i), 0);
  EXPECT_EQ(ListEntries(),
            (std::vector<std::string>{firstTitle, "  Piano Roll :  *", "  Event List : ", "  Staff : "}));
  // The frames carry their class's icon (the Piano Roll's only).
  const auto icon = [&](int n, BOOL big) { return FrameOf(first, n)->SendMessage(WM_GETICON, big, 0); };
  EXPECT_NE(icon(0, TRUE), 0);
  EXPECT_EQ(icon(0, FALSE), icon(0, TRUE));
  EXPECT_EQ(reinterpret_cast<LRESULT>(FrameOf(first, 0)->GetFrameIcon()), icon(0, TRUE));
  EXPECT_EQ(icon(1, TRUE), 0);
  // A frame that goes leaves the list; a second song comes after the first.
  ::SendMessage(FrameOf(first, 1)->m_hWnd, WM_CLOSE, 0, 0);
  CMainFrame* second = NewSong();
  ASSERT_NE(second, nullptr);
  const std::string secondTitle = Title(second);
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{firstTitle, "  Piano Roll :  *", "  Staff : ", secondTitle}));
  // A new title reaches the list.
  second->GetSongDocument()->SetTitle("Renamed.amq");
  second->OnUpdateFrameTitle(TRUE);
  EXPECT_EQ(ListEntries().back(), Title(second));
  // Choosing an entry brings its frame back and forward.
  first->ShowWindow(SW_MINIMIZE);
  ASSERT_TRUE(first->IsIconic());
  CTreeCtrl& tree = App().GetWindowList()->Tree();
  tree.SelectItem(tree.GetRootItem());
  AfxPumpPending();
  EXPECT_FALSE(first->IsIconic());
  EXPECT_TRUE(first->IsWindowVisible());

  // The command closes and opens it, checked while open, kept in the profile; opened again it
  // lists everything.
  const auto checked = [&] {
    UpdateProbe probe;
    probe.m_nID = 34156;
    probe.DoUpdate(first, FALSE);
    return probe.checked;
  };
  EXPECT_EQ(checked(), 1);
  first->SendMessage(WM_COMMAND, 34156, 0);
  EXPECT_EQ(App().GetWindowList(), nullptr);
  EXPECT_EQ(App().GetProfileInt("Settings", "Window List", 9), 0u);
  EXPECT_EQ(checked(), 0);
  first->SendMessage(WM_COMMAND, 34156, 0);
  ASSERT_NE(App().GetWindowList(), nullptr);
  EXPECT_EQ(App().GetProfileInt("Settings", "Window List", 9), 1u);
  EXPECT_EQ(ListEntries().size(), 4u);
  // Closed by its user, the list is forgotten and stays closed for the next song.
  App().GetWindowList()->SendMessage(WM_CLOSE);
  AfxPumpPending();
  EXPECT_EQ(App().GetWindowList(), nullptr);
  EXPECT_EQ(App().GetProfileInt("Settings", "Window List", 9), 0u);
  ASSERT_NE(NewSong(), nullptr);
  EXPECT_EQ(App().GetWindowList(), nullptr);
  dlclose(loaded);
}

TEST_F(PluginFramesTest, TheWindowListOpensBesideTheMainWindowOrAtItsSavedPlace) {
  App().WriteProfileInt("Settings", "Window List", 0);
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  const int screenWidth = GetSystemMetrics(SM_CXFULLSCREEN);
  WINDOWPLACEMENT saved{};
  saved.length = sizeof saved;
  saved.showCmd = SW_SHOWNORMAL;
  saved.rcNormalPosition = {40, 50, 240, 350};
  const struct {
    const char* what;
    int mainLeft;
    size_t savedBytes;  // 0: nothing saved
    bool atSaved;
    bool pushedIn;  // by the screen's right edge
  } cases[] = {{"nothing saved", 0, 0, false, false},
               {"a placement", 0, sizeof saved, true, false},
               {"a byte short", 0, sizeof saved - 1, false, false},
               {"a byte long", 0, sizeof saved + 1, false, false},
               {"main window at the right edge", screenWidth - 300, 0, false, true}};
  for (const auto& c : cases) {
    std::vector<BYTE> bytes(c.savedBytes + 1, 0);
    std::memcpy(bytes.data(), &saved, std::min(c.savedBytes, sizeof saved));
    if (c.savedBytes)
      App().WriteProfileBinary("Settings", "WindowList Placement", bytes.data(), static_cast<UINT>(c.savedBytes));
    else
      App().WriteProfileBinary("Settings", "WindowList Placement", nullptr, 0);
    f->SetWindowPos(nullptr, c.mainLeft, 30, 300, 400, SWP_NOZORDER | SWP_NOACTIVATE);
    CRect main;
    f->GetWindowRect(&main);
    App().OpenWindowList();
    CWindowListWnd* list = App().GetWindowList();
    ASSERT_NE(list, nullptr) << c.what;
    CRect r;
    list->GetWindowRect(&r);
    EXPECT_TRUE(list->IsWindowVisible()) << c.what;
    if (c.atSaved) {
      EXPECT_EQ(r.TopLeft(), CPoint(40, 50)) << c.what;
    } else if (c.pushedIn) {
      EXPECT_EQ(r.left, screenWidth - r.Width()) << c.what;
      EXPECT_EQ(r.top, main.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME)) << c.what;
    } else {
      EXPECT_EQ(r.TopLeft(), CPoint(main.right, main.top)) << c.what;
    }
    App().CloseWindowList();
    EXPECT_EQ(App().GetWindowList(), nullptr) << c.what;
  }
  EXPECT_EQ(App().GetProfileInt("Settings", "Window List", 9), 0u);  // the program closing it is no choice
}

TEST_F(PluginFramesTest, TheHelpCommandShowsTheActivePagesHelpWithThePluginsFolder) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->SendMessage(WM_COMMAND, 501 + Base(), 0);
  zep::host::test::TestPluginControl* control = Control();
  ASSERT_NE(control, nullptr);
  control->logLength = 0;
  control->log[0] = 0;
  f->SendMessage(WM_COMMAND, ID_HELP, 0);  // the song's own frame: no page, no help
  EXPECT_STREQ(control->log, "");
  FrameOf(f, 0)->SendMessage(WM_COMMAND, ID_HELP, 0);
  EXPECT_STREQ(control->log, "page-help:/help/Event List ");
}
}  // namespace
