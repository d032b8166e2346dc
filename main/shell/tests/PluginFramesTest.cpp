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
#include "main/shell/TransportBarHost.h"
#include "main/shell/WindowListWnd.h"
#include "main/shell/fixtures/FakeTransportBar.h"
#include "main/shell/tests/PluginWindowsFixture.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/afx/ui/MenuIcons.h"
#include "platform/afx/ui/WindowImage.h"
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

// A plug-in opened by its Open item keeps its instance when its frame closes; shown again, its new
// frame is the last one opened and so the last in the Window menu and its "Others..." list.
TEST_F(PluginFramesTest, AWindowShownAgainComesAfterTheWindowsOpenedBeforeIt) {
  m_list->GetAt(m_list->FindIndex(static_cast<INT_PTR>(Base())))->m_info.type = 0x02;  // no window of its own
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->SendMessage(WM_COMMAND, 650 + Base(), 0);
  f->SendMessage(WM_COMMAND, 500 + Base() + 1, 0);
  EXPECT_EQ(WindowItems(f), (std::vector<std::string>{"&1 Piano Roll", "&2 Event List"}));
  ::SendMessage(FrameOf(f, 0)->m_hWnd, WM_CLOSE, 0, 0);
  ASSERT_NE(f->FindOpenPlugin(Base()), nullptr);  // still loaded, without a window
  EXPECT_EQ(WindowItems(f), (std::vector<std::string>{"&1 Event List"}));
  f->SendMessage(WM_COMMAND, 650 + Base(), 0);
  EXPECT_EQ(WindowItems(f), (std::vector<std::string>{"&1 Event List", "&2 Piano Roll"}));
  ASSERT_NE(FrameOf(f, 1), nullptr);
  EXPECT_EQ(FrameOf(f, 1)->GetEntry()->GetName().str(), "Piano Roll");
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

// A frame opened without a stored place lies below its song's menu and bars (the main frame's
// pane), inside the work area, the next ones a step further each; where the room below the bars
// is too small it still stays below the menu bar. A stored placement is applied as stored.
TEST_F(PluginFramesTest, AFrameWithoutAStoredPlaceOpensBelowTheMainFramesBarsInsideTheWorkArea) {
  zep::host::test::TestPluginControl* control = ControlBeforeAnyPlugin();
  ASSERT_NE(control, nullptr);
  control->pageWidth = 300;
  control->pageHeight = 200;
  CRect area;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  struct Case {
    const char* what;
    CRect main;
    bool belowBars;  // room enough below the bars for every frame
  };
  const Case cases[] = {
      {"a large main frame at the top left",
       CRect(area.TopLeft(), CSize(area.Width() * 9 / 10, area.Height() * 9 / 10)), true},
      {"a main frame in the bottom right corner", CRect(area.right - 450, area.bottom - 300, area.right, area.bottom), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMainFrame* f = NewSong();
    ASSERT_NE(f, nullptr);
    f->SetWindowPos(nullptr, c.main.left, c.main.top, c.main.Width(), c.main.Height(), SWP_NOZORDER);
    f->RecalcLayout();
    CRect pane, client;
    ASSERT_NE(f->GetDlgItem(AFX_IDW_PANE_FIRST), nullptr);
    f->GetDlgItem(AFX_IDW_PANE_FIRST)->GetWindowRect(&pane);
    f->GetClientRect(&client);
    f->ClientToScreen(&client);  // the client area begins below the menu bar
    for (int i = 0; i < 3; ++i) f->SendMessage(WM_COMMAND, 500 + Base() + static_cast<UINT>(i), 0);
    ASSERT_EQ(f->PluginWindows().size(), 3u);
    CRect first;
    for (int i = 0; i < 3; ++i) {
      CRect r;
      FrameOf(f, i)->GetWindowRect(&r);
      SCOPED_TRACE(i);
      EXPECT_EQ(r & area, r) << "outside the work area";
      EXPECT_GE(r.top, c.belowBars ? pane.top : client.top);
      EXPECT_EQ(CSize(r.Width(), r.Height()), CSize(300, 200)) << "the page's size";
      if (i == 0) first = r;
      if (c.belowBars) EXPECT_EQ(r.TopLeft(), first.TopLeft() + CSize(i * step, i * step)) << "a cascade";
    }
    if (c.belowBars) EXPECT_EQ(first.TopLeft(), pane.TopLeft());
    CloseAllSongs();
  }
  // A placement kept with the song: the frame opens there, not at the default place.
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->SendMessage(WM_COMMAND, 500 + Base(), 0);
  ASSERT_EQ(f->PluginWindows().size(), 1u);
  CPluginTable* instance = f->PluginWindows()[0];
  CPluginManager* manager = f->GetSong()->GetMasterPluginManager();
  ASSERT_NE(manager, nullptr);
  // As a song read from a file has it: the instance without its window, the place kept.
  instance->m_info.type &= ~PLUGIN_TYPE_WINDOWOWNED;
  ASSERT_TRUE(::DestroyWindow(instance->m_info.window));
  ASSERT_EQ(instance->m_info.window, nullptr);
  WINDOWPLACEMENT stored{};
  stored.length = sizeof stored;
  stored.showCmd = SW_SHOWNORMAL;
  stored.rcNormalPosition = RECT{area.left + 333, area.top + 44, area.left + 333 + 420, area.top + 44 + 310};
  std::memcpy(instance->m_info.placement, &stored, sizeof stored);
  instance->m_info.windowWord = 1;
  manager->RestoreWindows();
  ASSERT_NE(instance->m_info.window, nullptr);
  AfxPumpPending();
  CRect restored;
  ::GetWindowRect(instance->m_info.window, &restored);
  EXPECT_EQ(restored, CRect(stored.rcNormalPosition));
  // Hidden while another song is active and shown again, it stays there.
  CPluginFrame* frame = CPluginFrame::FromWindow(instance->m_info.window);
  ASSERT_NE(frame, nullptr);
  frame->FollowSong(FALSE);
  AfxPumpPending();
  frame->FollowSong(TRUE);
  AfxPumpPending();
  ::GetWindowRect(instance->m_info.window, &restored);
  EXPECT_EQ(restored, CRect(stored.rcNormalPosition));
}

// A song file keeps where its frame stood and which plug-in windows were open where: opened
// again, the song's frame takes that place and the windows open at theirs.
TEST_F(PluginFramesTest, ASongFileReopensItsFrameAndPluginWindowsWhereTheyWereSaved) {
  CRect area;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  const CRect frameAt(area.left + 40, area.top + 30, area.left + 40 + 700, area.top + 30 + 500);
  f->SetWindowPos(nullptr, frameAt.left, frameAt.top, frameAt.Width(), frameAt.Height(), SWP_NOZORDER);
  f->SendMessage(WM_COMMAND, 500 + Base(), 0);
  ASSERT_EQ(f->PluginWindows().size(), 1u);
  const CRect windowAt(area.left + 333, area.top + 44, area.left + 333 + 420, area.top + 44 + 310);
  CWnd* pluginFrame = CPluginFrame::FromWindow(f->PluginWindows()[0]->m_info.window);
  ASSERT_NE(pluginFrame, nullptr);
  pluginFrame->SetWindowPos(nullptr, windowAt.left, windowAt.top, windowAt.Width(), windowAt.Height(), SWP_NOZORDER);
  AfxPumpPending();
  CRect savedFrame, savedWindow;
  f->GetWindowRect(&savedFrame);
  pluginFrame->GetWindowRect(&savedWindow);
  CFileDialog::SetAutoAnswer(Path("placed").c_str(), 1);
  f->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
  CloseAllSongs();

  CSongDocument* doc = nullptr;
  ASSERT_EQ(App().OpenSong(Path("placed.amq").c_str(), &doc), 0);
  AfxPumpPending();
  CMainFrame* back = App().GetSongFrame(0);
  ASSERT_NE(back, nullptr);
  CRect r;
  back->GetWindowRect(&r);
  EXPECT_EQ(r, savedFrame);
  ASSERT_EQ(back->PluginWindows().size(), 1u);
  ASSERT_NE(back->PluginWindows()[0]->m_info.window, nullptr);
  ::GetWindowRect(back->PluginWindows()[0]->m_info.window, &r);
  EXPECT_EQ(r, savedWindow);
  // A frame saved while hidden opens shown.
  back->ShowWindow(SW_HIDE);
  back->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);
  CloseAllSongs();
  ASSERT_EQ(App().OpenSong(Path("placed.amq").c_str(), &doc), 0);
  AfxPumpPending();
  ASSERT_NE(App().GetSongFrame(0), nullptr);
  EXPECT_TRUE(App().GetSongFrame(0)->IsWindowVisible());
  CloseAllSongs();
}

// The frame has no menu of its own: its client area is the page (and the tab strip with several
// pages), and "Pin" is a button in its bottom right corner whose look follows the pin flag.
TEST_F(PluginFramesTest, AFrameIsItsPagesSizeWithoutAMenuRowAndItsPinButtonFollowsTheFlag) {
  zep::host::test::TestPluginControl* control = ControlBeforeAnyPlugin();
  ASSERT_NE(control, nullptr);
  control->pageWidth = 420;
  control->pageHeight = 260;
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  for (int pages : {1, 2}) {
    SCOPED_TRACE(pages);
    control->pageCount = pages;
    while (!f->PluginWindows().empty()) ::SendMessage(FrameOf(f, 0)->m_hWnd, WM_CLOSE, 0, 0);
    f->SendMessage(WM_COMMAND, 500 + Base(), 0);
    CPluginFrame* frame = FrameOf(f, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetMenu(), nullptr);
    CRect client, window;
    frame->GetClientRect(&client);
    frame->GetWindowRect(&window);
    const int tabs = frame->View().GetTabHeight();
    EXPECT_EQ(pages == 1, tabs == 0);
    EXPECT_EQ(client.Size(), CSize(420, 260 + tabs));
    EXPECT_EQ(window.Height(), client.Height()) << "no menu row above the page";
  }
  control->pageCount = 1;
  CPluginFrame* frame = FrameOf(f, 0);
  CWnd* pin = frame->GetDlgItem(ID_PIN_FRAME);
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(pin, &frame->PinButton());
  EXPECT_TRUE(pin->IsWindowVisible());
  CRect client, button;
  frame->GetClientRect(&client);
  pin->GetWindowRect(&button);
  frame->ScreenToClient(&button);
  EXPECT_EQ(button.BottomRight(), client.BottomRight());
  EXPECT_GT(button.Width(), 0);
  // A click pins and unpins; the button shows the state.
  auto look = [&] {
    AfxPumpPending();
    return AfxGrabWindow(pin->m_hWnd).pixels;
  };
  const auto loose = look();
  ASSERT_FALSE(loose.empty());
  pin->SendMessage(BM_CLICK, 0, 0);
  EXPECT_TRUE(frame->IsPinned());
  const auto pinned = look();
  EXPECT_NE(pinned, loose);
  pin->SendMessage(BM_CLICK, 0, 0);
  EXPECT_FALSE(frame->IsPinned());
  EXPECT_EQ(look(), loose);
  // The command of the same number (shortcut keys, the window list) flips the same flag.
  frame->SendMessage(WM_COMMAND, ID_PIN_FRAME, 0);
  EXPECT_TRUE(frame->IsPinned());
  EXPECT_EQ(look(), pinned);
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

// The Window menu's entries of open plug-in windows carry their plug-ins' icons, kept as item
// records with the icons among their images; an entry renumbered takes the icon of the window
// now at its place, and the records of entries gone go too.
TEST_F(PluginFramesTest, TheWindowMenusEntriesCarryTheirPluginsIcons) {
  void* loaded = dlopen(module.c_str(), RTLD_NOW);
  ASSERT_NE(loaded, nullptr) << dlerror();
  SetDefaultIcon(*kWindows[0].clsid, module + ",0");  // only the Piano Roll has one
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < 3; ++i) f->SendMessage(WM_COMMAND, 500 + Base() + static_cast<UINT>(i), 0);
  ASSERT_EQ(WindowItems(f), (std::vector<std::string>{"&1 Piano Roll", "&2 Event List", "&3 Staff"}));
  const HMENU window = f->GetMenu()->GetSubMenu(6)->GetSafeHmenu();
  CMenuEx& records = f->WindowMenuRecords();
  const auto record = [&](UINT id) {
    MenuItemData* r = nullptr;
    return records.m_commandRecords.Lookup(id, r) ? r : nullptr;
  };
  const struct {
    const char* text;
    bool icon;
  } before[] = {{"&1 Piano Roll", true}, {"&2 Event List", false}, {"&3 Staff", false}};
  for (UINT n = 0; n < 3; ++n) {
    SCOPED_TRACE(before[n].text);
    MenuItemData* r = record(ID_PLUGIN_WINDOW_FIRST + n);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->text, before[n].text);
    EXPECT_EQ(r->image >= 0, before[n].icon);
    EXPECT_EQ(MenuItemHasIcon(window, ID_PLUGIN_WINDOW_FIRST + n, MF_BYCOMMAND) != FALSE, before[n].icon);
  }
  // The Piano Roll's window closes: the Event List is now first, without an icon.
  ::SendMessage(FrameOf(f, 0)->m_hWnd, WM_CLOSE, 0, 0);
  ASSERT_EQ(WindowItems(f), (std::vector<std::string>{"&1 Event List", "&2 Staff"}));
  EXPECT_FALSE(MenuItemHasIcon(window, ID_PLUGIN_WINDOW_FIRST, MF_BYCOMMAND));
  ASSERT_NE(record(ID_PLUGIN_WINDOW_FIRST), nullptr);
  EXPECT_EQ(record(ID_PLUGIN_WINDOW_FIRST)->image, -1);
  EXPECT_EQ(record(ID_PLUGIN_WINDOW_FIRST + 2), nullptr);
  // Opened again it comes last, with its icon, which takes no new place among the images.
  const int images = records.m_images.GetImageCount();
  f->SendMessage(WM_COMMAND, 500 + Base(), 0);
  f->RebuildWindowMenu();
  ASSERT_EQ(WindowItems(f), (std::vector<std::string>{"&1 Event List", "&2 Staff", "&3 Piano Roll"}));
  EXPECT_TRUE(MenuItemHasIcon(window, ID_PLUGIN_WINDOW_FIRST + 2, MF_BYCOMMAND));
  EXPECT_LE(records.m_images.GetImageCount(), images + 1);
  f->RebuildWindowMenu();
  EXPECT_LE(records.m_images.GetImageCount(), images + 1);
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
  // Every plug-in frame has a picture: its class's icon, or the list's window picture.
  EXPECT_EQ(ListEntries(),
            (std::vector<std::string>{firstTitle, "  Piano Roll :  *", "  Event List :  *", "  Staff :  *"}));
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
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{firstTitle, "  Piano Roll :  *", "  Staff :  *", secondTitle}));
  // A new title reaches the list.
  second->GetSongDocument()->SetTitle("Renamed.amq");
  second->OnUpdateFrameTitle(TRUE);
  EXPECT_EQ(ListEntries().back(), Title(second));
  // Selecting an entry alone brings nothing forward; a click, a double click or a key on the
  // selected entry brings its frame back and forward.
  CTreeCtrl& tree = App().GetWindowList()->Tree();
  for (UINT how : {NM_CLICK, NM_DBLCLK, TVN_KEYDOWN}) {
    SCOPED_TRACE(how);
    first->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(first->IsIconic());
    tree.SelectItem(tree.GetRootItem());
    AfxPumpPending();
    EXPECT_TRUE(first->IsIconic());
    ToldByTree(App().GetWindowList(), how);
    AfxPumpPending();
    EXPECT_FALSE(first->IsIconic());
    EXPECT_TRUE(first->IsWindowVisible());
    tree.SelectItem(nullptr);
  }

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

// The list's look: items 20 pixels high on grey-blue in the semibold dialog font, a song's
// picture at the top level; the selected entry white on green, and a pinned frame's entry with
// the pin over its row.
TEST_F(PluginFramesTest, TheWindowListDrawsItsEntriesAndThePinOfAPinnedFrame) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->SendMessage(WM_COMMAND, 500 + Base(), 0);
  f->SendMessage(WM_COMMAND, 500 + Base() + 1, 0);
  CWindowListWnd* list = App().GetWindowList();
  ASSERT_NE(list, nullptr);
  CTreeCtrl& tree = list->Tree();
  EXPECT_EQ(tree.GetItemHeight(), 20);
  EXPECT_EQ(tree.GetBkColor(), RGB(185, 185, 196));
  LOGFONT face{};
  ASSERT_NE(tree.GetFont(), nullptr);
  tree.GetFont()->GetLogFont(&face);
  EXPECT_EQ(face.lfWeight, FW_SEMIBOLD);
  // The pin first, then the song's picture (once), then one picture per plug-in frame.
  EXPECT_EQ(list->Images().GetImageCount(), 4);
  int image = -1, selected = -1;
  tree.GetItemImage(tree.GetRootItem(), image, selected);
  EXPECT_EQ(image, 1);
  ASSERT_NE(NewSong(), nullptr);
  tree.GetItemImage(tree.GetNextSiblingItem(tree.GetRootItem()), image, selected);
  EXPECT_EQ(image, 1) << "every song shows the same picture";
  EXPECT_EQ(list->Images().GetImageCount(), 4);

  CPluginFrame* pinned = FrameOf(f, 0);
  CPluginFrame* loose = FrameOf(f, 1);
  ASSERT_TRUE(pinned && loose);
  pinned->SetPinned(TRUE);
  const auto draw = [&](DWORD stage, HWND window, UINT state, COLORREF* text, COLORREF* back, COLORREF* atPin) {
    CBitmap picture;
    std::vector<DWORD> white(60 * 20, 0xFFFFFF);
    picture.CreateBitmap(60, 20, 1, 32, white.data());
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&picture);
    NMTVCUSTOMDRAW cd{};
    cd.nmcd.hdr = {tree.m_hWnd, IDC_WINDOW_TREE, NM_CUSTOMDRAW};
    cd.nmcd.dwDrawStage = stage;
    cd.nmcd.hdc = dc.m_hDC;
    cd.nmcd.rc = {0, 0, 60, 20};
    cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(list->FindEntry(window));
    cd.nmcd.uItemState = state;
    cd.clrText = RGB(0, 0, 0);
    cd.clrTextBk = RGB(255, 255, 255);
    const LRESULT answer = list->SendMessage(WM_NOTIFY, IDC_WINDOW_TREE, reinterpret_cast<LPARAM>(&cd));
    if (text) *text = cd.clrText;
    if (back) *back = cd.clrTextBk;
    if (atPin) *atPin = dc.GetPixel(23 + 3, 1 + 2);  // inside the pin's head
    dc.SelectObject(old);
    return answer;
  };
  EXPECT_EQ(draw(CDDS_PREPAINT, nullptr, 0, nullptr, nullptr, nullptr), CDRF_NOTIFYITEMDRAW);
  COLORREF text = 0, back = 0, atPin = 0;
  EXPECT_EQ(draw(CDDS_ITEMPREPAINT, loose->m_hWnd, CDIS_SELECTED, &text, &back, nullptr), CDRF_NOTIFYPOSTPAINT);
  EXPECT_EQ(text, RGB(255, 255, 255));
  EXPECT_EQ(back, RGB(45, 185, 160));
  draw(CDDS_ITEMPREPAINT, loose->m_hWnd, 0, &text, &back, nullptr);
  EXPECT_EQ(text, RGB(0, 0, 0)) << "an entry not selected keeps the tree's colours";
  EXPECT_EQ(back, RGB(255, 255, 255));
  draw(CDDS_ITEMPOSTPAINT, pinned->m_hWnd, 0, nullptr, nullptr, &atPin);
  EXPECT_EQ(atPin, RGB(200, 0, 0)) << "the pin's head";
  draw(CDDS_ITEMPOSTPAINT, loose->m_hWnd, 0, nullptr, nullptr, &atPin);
  EXPECT_EQ(atPin, RGB(255, 255, 255));
  draw(CDDS_ITEMPOSTPAINT, f->m_hWnd, 0, nullptr, nullptr, &atPin);
  EXPECT_EQ(atPin, RGB(255, 255, 255)) << "a song's entry has no pin";
}

// A right click offers the entry's window commands from its system menu: Restore, Minimize,
// Maximize and Close, and Pin for a plug-in frame, checked while pinned; each greyed where it
// cannot act. The choice reaches the window, and the entry is chosen after all but Close and
// Minimize.
TEST_F(PluginFramesTest, TheWindowListsRightClickOffersTheWindowsCommands) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->SendMessage(WM_COMMAND, 500 + Base(), 0);
  CPluginFrame* frame = FrameOf(f, 0);
  ASSERT_NE(frame, nullptr);
  CWindowListWnd* list = App().GetWindowList();
  ASSERT_NE(list, nullptr);
  const auto offered = [&](CWnd* window) {
    CMenu menu;
    menu.CreatePopupMenu();
    list->BuildWindowMenu(window->m_hWnd, &menu);
    std::vector<std::string> items;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
      const UINT id = menu.GetMenuItemID(i);
      if (id == 0) {
        items.push_back("-");
        continue;
      }
      CString text;
      menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
      const UINT state = menu.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
      items.push_back(text.str() + (state & MF_GRAYED ? " (grey)" : "") + (state & MF_CHECKED ? " (checked)" : ""));
    }
    return items;
  };
  using Items = std::vector<std::string>;
  EXPECT_EQ(offered(frame), (Items{"&Restore (grey)", "Mi&nimize", "Ma&ximize", "-", "&Close\tAlt+F4", "-", "Pin"}));
  EXPECT_EQ(offered(f), (Items{"&Restore (grey)", "Mi&nimize", "Ma&ximize", "-", "&Close\tAlt+F4"}));
  // Pin chosen from the popup of a right click on the frame's entry.
  HTREEITEM entry = list->FindEntry(frame->m_hWnd);
  CRect row;
  ASSERT_TRUE(list->Tree().GetItemRect(entry, &row, TRUE));
  CPoint over = row.CenterPoint();
  list->Tree().ClientToScreen(&over);
  ::SetCursorPos(over.x, over.y);
  CMenu::SetAutoChoice(ID_PIN_FRAME);
  ToldByTree(list, NM_RCLICK);
  EXPECT_TRUE(frame->IsPinned());
  EXPECT_EQ(list->Tree().GetSelectedItem(), entry) << "chosen after the command";
  AfxPumpPending();
  EXPECT_EQ(offered(frame).back(), "Pin (checked)");
  list->RunWindowCommand(entry, SC_MAXIMIZE);
  AfxPumpPending();
  EXPECT_TRUE(frame->IsZoomed());
  EXPECT_EQ(offered(frame), (Items{"&Restore", "Mi&nimize", "Ma&ximize (grey)", "-", "&Close\tAlt+F4", "-", "Pin (checked)"}));
  list->RunWindowCommand(entry, SC_MINIMIZE);
  AfxPumpPending();
  EXPECT_TRUE(frame->IsIconic()) << "no longer brought up after Minimize";
  EXPECT_EQ(offered(frame).front(), "&Restore");
  EXPECT_EQ(offered(frame)[1], "Mi&nimize (grey)");
  list->RunWindowCommand(entry, SC_RESTORE);
  AfxPumpPending();
  EXPECT_FALSE(frame->IsIconic());
  const HWND window = frame->m_hWnd;
  list->RunWindowCommand(entry, SC_CLOSE);
  EXPECT_TRUE(::IsWindow(window)) << "Close is posted";
  AfxPumpPending();
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(list->FindEntry(window), nullptr);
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

// The list closes with its last entry; the user's choice to have it open stays.
TEST_F(PluginFramesTest, TheWindowListClosesWhenItsLastWindowGoes) {
  CMainFrame* first = NewSong();
  CMainFrame* second = NewSong();
  ASSERT_TRUE(first && second);
  App().WriteProfileInt("Settings", "Window List", 1);
  App().OpenWindowList();
  ASSERT_NE(App().GetWindowList(), nullptr);
  App().RemoveWindowListEntry(first->m_hWnd);
  EXPECT_NE(App().GetWindowList(), nullptr) << "one song is still listed";
  App().RemoveWindowListEntry(second->m_hWnd);
  EXPECT_EQ(App().GetWindowList(), nullptr);
  EXPECT_EQ(App().GetProfileInt("Settings", "Window List", 9), 1u);
}

// Closed by the program or by the user, the list opens again where it was.
TEST_F(PluginFramesTest, TheWindowListOpensWhereItWasClosed) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->SetWindowPos(nullptr, 0, 30, 300, 400, SWP_NOZORDER | SWP_NOACTIVATE);  // room beside it
  const struct {
    const char* how;
    bool byUser;
    CPoint at;
  } closings[] = {{"the program", false, {70, 80}}, {"the user's Escape", true, {90, 60}}};
  for (const auto& c : closings) {
    SCOPED_TRACE(c.how);
    App().WriteProfileBinary("Settings", "WindowList Placement", nullptr, 0);
    App().OpenWindowList();
    CWindowListWnd* list = App().GetWindowList();
    ASSERT_NE(list, nullptr);
    list->SetWindowPos(nullptr, c.at.x, c.at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (c.byUser) {
      list->SendMessage(WM_COMMAND, IDCANCEL, 0);
      AfxPumpPending();
    } else {
      App().CloseWindowList();
    }
    ASSERT_EQ(App().GetWindowList(), nullptr);
    App().OpenWindowList();
    list = App().GetWindowList();
    ASSERT_NE(list, nullptr);
    CRect r;
    list->GetWindowRect(&r);
    EXPECT_EQ(r.TopLeft(), c.at);
    App().CloseWindowList();
  }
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
TEST_F(PluginFramesTest, CascadeAndTilingPlaceTheSongsPluginFramesAndThenItsMainWindow) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CRect area;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
  const int w = area.Width(), h = area.Height();
  const int dx = GetSystemMetrics(SM_CXFRAME) + 16, dy = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
  struct Case {
    const char* what;
    UINT command;
    int frames;
    std::vector<CRect> expected;  // the plug-in frames in order, then the main window
  };
  const int cw = w - w / 10, ch = h - h / 10;
  const std::vector<Case> cases = {
      {"cascade of three", 57650, 3,
       {CRect(CPoint(0, 0), CSize(cw, ch)), CRect(CPoint(dx, dy), CSize(cw, ch)),
        CRect(CPoint(2 * dx, 2 * dy), CSize(cw, ch)), CRect(CPoint(3 * dx, 3 * dy), CSize(cw, ch))}},
      {"cascade of none", 57650, 0, {CRect(CPoint(0, 0), CSize(cw, ch))}},
      {"bands of three", 57651, 3,
       {CRect(CPoint(0, h / 4), CSize(w, h / 4)), CRect(CPoint(0, 2 * (h / 4)), CSize(w, h / 4)),
        CRect(CPoint(0, 3 * (h / 4)), CSize(w, h / 4)), CRect(CPoint(0, 0), CSize(w, h / 4))}},
      {"bands of none: the whole work area", 57651, 0, {CRect(CPoint(0, 0), CSize(w, h))}},
      {"columns of two", 57652, 2,
       {CRect(CPoint(w / 3, 0), CSize(w / 3, h)), CRect(CPoint(2 * (w / 3), 0), CSize(w / 3, h)),
        CRect(CPoint(0, 0), CSize(w / 3, h))}},
  };
  for (const Case& c : cases) {
    while (!f->PluginWindows().empty()) ::SendMessage(FrameOf(f, 0)->m_hWnd, WM_CLOSE, 0, 0);
    for (int i = 0; i < c.frames; ++i) f->SendMessage(WM_COMMAND, 500 + Base() + static_cast<UINT>(i), 0);
    ASSERT_EQ(static_cast<int>(f->PluginWindows().size()), c.frames) << c.what;
    f->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    f->SendMessage(WM_COMMAND, c.command, 0);
    auto text = [](const CRect& r) {
      return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.Width()) + "x" +
             std::to_string(r.Height());
    };
    std::vector<std::string> placed, expected;
    for (int i = 0; i <= c.frames; ++i) {
      CRect r;
      (i < c.frames ? static_cast<CWnd*>(FrameOf(f, i)) : f)->GetWindowRect(&r);
      placed.push_back(text(r));
      expected.push_back(text(c.expected[static_cast<size_t>(i)]));
    }
    EXPECT_EQ(placed, expected) << c.what;
  }
  // Without an active song nothing moves.
  App().SetActiveSong(nullptr);
  f->SetWindowPos(nullptr, 10, 20, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  for (UINT command : {57650u, 57651u, 57652u}) {
    f->SendMessage(WM_COMMAND, command, 0);
    CRect r;
    f->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(10, 20, 310, 220)) << command;
  }
}

TEST_F(PluginFramesTest, CloseAllClosesTheActiveSongsPluginFramesOnly) {
  CMainFrame* first = NewSong();
  ASSERT_NE(first, nullptr);
  first->SendMessage(WM_COMMAND, 500 + Base(), 0);
  first->SendMessage(WM_COMMAND, 501 + Base(), 0);
  FrameOf(first, 1)->SendMessage(WM_COMMAND, ID_PIN_FRAME, 0);  // pinned ones go as well
  CMainFrame* second = NewSong();
  ASSERT_NE(second, nullptr);
  second->SendMessage(WM_COMMAND, 502 + Base(), 0);
  const HWND others = FrameOf(second, 0)->m_hWnd;
  first->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  ASSERT_EQ(App().GetActiveSong(), first->GetSong());
  const HWND a = FrameOf(first, 0)->m_hWnd, b = FrameOf(first, 1)->m_hWnd;
  first->SendMessage(WM_COMMAND, 33061, 0);
  EXPECT_FALSE(::IsWindow(a));
  EXPECT_FALSE(::IsWindow(b));
  EXPECT_TRUE(first->PluginWindows().empty());
  EXPECT_TRUE(::IsWindow(first->m_hWnd));
  EXPECT_TRUE(::IsWindow(others));
}

TEST_F(PluginFramesTest, FloatingTransportBarsHearWhichWindowOfTheProgramIsActive) {
  using zep::shell::fixtures::FakeTransportPageActiveFrames;
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTransportBarKey);
  zep::shell::test::RegisterTransportBar("{00000001-0000-0000-0000-000000000001}", 1);
  zep::shell::test::RegisterTransportBar("{00000002-0000-0000-0000-000000000002}", 3);
  CTPToolBar::SetFactory(&zep::shell::fixtures::FakeTransportComponent);
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CTPToolBar* transport = f->GetTransportBar(1);
  ASSERT_TRUE(transport && f->GetTransportBar(3));
  transport->m_pDockContext->ToggleDocking();  // the location bar stays docked: it hears nothing
  ASSERT_TRUE(transport->IsFloating());
  f->SendMessage(WM_COMMAND, 500 + Base(), 0);
  CPluginFrame* frame = FrameOf(f, 0);
  ASSERT_NE(frame, nullptr);
  const HWND plugin = frame->m_hWnd, main = f->m_hWnd;
  struct Case {
    const char* what;
    HWND target;
    UINT state;
    HWND other;
    HWND told;
  };
  const Case cases[] = {
      {"plug-in frame activated", plugin, WA_ACTIVE, main, plugin},
      {"plug-in frame clicked active", plugin, WA_CLICKACTIVE, nullptr, plugin},
      {"plug-in frame gives way to the main frame", plugin, WA_INACTIVE, main, main},
      {"plug-in frame gives way to no window of the program", plugin, WA_INACTIVE, nullptr, nullptr},
      {"main frame activated", main, WA_ACTIVE, plugin, nullptr},
      {"main frame gives way to its plug-in frame", main, WA_INACTIVE, plugin, plugin},
      {"main frame gives way to no window of the program", main, WA_INACTIVE, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    FakeTransportPageActiveFrames().clear();
    ::SendMessage(c.target, WM_ACTIVATE, c.state, reinterpret_cast<LPARAM>(c.other));
    ASSERT_FALSE(FakeTransportPageActiveFrames().empty()) << c.what;
    EXPECT_EQ(FakeTransportPageActiveFrames().front(), c.told) << c.what;
    EXPECT_EQ(FakeTransportPageActiveFrames().size(), 1u) << c.what;
    AfxPumpPending();
  }
  CloseAllSongs();
  CTPToolBar::SetFactory(nullptr);
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTransportBarKey);
}
TEST_F(PluginFramesTest, DetachingASongsViewsClosesEachOwnWindowOnceAndLeavesNoOwner) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->SendMessage(WM_COMMAND, 500 + Base(), 0);
  f->SendMessage(WM_COMMAND, 501 + Base(), 0);
  CPluginFrame* own = FrameOf(f, 0);
  CPluginFrame* native = FrameOf(f, 1);
  ASSERT_TRUE(own && native);
  own->SendMessage(WM_COMMAND, ID_PIN_FRAME, 0);
  ASSERT_TRUE(own->IsPinned());
  own->GetEntry()->m_info.nativeType = 0;  // an entry whose view goes with the song
  CPluginManager* manager = f->GetSong()->GetMasterPluginManager();
  const INT_PTR before = manager->Instances().GetCount();
  const HWND ownWindow = own->m_hWnd;
  App().DetachPluginViews(f->GetSong());
  AfxPumpPending();
  EXPECT_FALSE(::IsWindow(ownWindow));
  EXPECT_EQ(manager->Instances().GetCount(), before - 1);  // one entry gone, once
  ASSERT_EQ(f->PluginWindows().size(), 1u);
  EXPECT_EQ(native->GetOwnerWindow(), nullptr);
  EXPECT_TRUE(::IsWindow(native->m_hWnd));
}

}  // namespace
