// The plug-in menus offscreen: the VST submenu from a scanner (folders, skipped items, the last
// command), the Effect menu's DMO popup, the numbered plug-in windows of the Window menu and the
// View menu's plug-in items from the registry list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "main/host/PluginEnumrater.h"
#include "main/host/PluginFrame.h"
#include "main/host/PluginManager.h"
#include "main/shell/PluginMenus.h"
#include "main/shell/WindowListDlg.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/ToolBarCustomize.h"
#include "main/shell/tests/DialogScript.h"
#include "main/shell/fixtures/FakePlugScan.h"
#include "main/shell/tests/ShellFixture.h"

namespace {
using zep::shell::fixtures::FakePlugScan;
using zep::shell::fixtures::FillFakeVst;
using zep::shell::test::App;
using zep::shell::test::ShellTest;

std::string Text(CMenu* menu, int position) {
  CString s;
  menu->GetMenuString(position, s, MF_BYPOSITION);
  return s.str();
}

// Every command id of a menu and its submenus, depth first.
void Ids(CMenu* menu, std::vector<UINT>* out) {
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    if (CMenu* sub = menu->GetSubMenu(i)) Ids(sub, out);
    else if (menu->GetMenuItemID(i)) out->push_back(menu->GetMenuItemID(i));
  }
}

// A popup menu the test makes and frees again (a CMenu leaves its menu alone when it goes).
struct PopupMenu : CMenu {
  PopupMenu() { CreatePopupMenu(); }
  ~PopupMenu() override { DestroyMenu(); }
};

using PluginMenusTest = ShellTest;

TEST_F(PluginMenusTest, VstSubmenuByFolderUpToTheLastVstCommand) {
  FakePlugScan scan;
  FillFakeVst(scan, 400);
  PopupMenu target;
  target.AppendMenu(MF_STRING, 1, "existing");
  ASSERT_TRUE(CVstMenuBuilder(&scan, &target).Build());
  EXPECT_EQ(Text(&target, 0), "&VST");
  CMenu* vst = target.GetSubMenu(0);
  ASSERT_NE(vst, nullptr);
  std::vector<UINT> ids;
  Ids(vst, &ids);
  ASSERT_EQ(ids.size(), 301u);  // 33466 .. 33766: nothing beyond, where the window list begins
  for (UINT id : ids) {
    EXPECT_GE(id, ID_VST_FIRST);
    EXPECT_LE(id, ID_VST_LAST);
  }
  // Flat entries first in scanner order, then the folder popup with its own.
  EXPECT_EQ(vst->GetMenuItemID(0), ID_VST_FIRST);
  EXPECT_EQ(Text(vst, 0), "VST 0");
  const int last = vst->GetMenuItemCount() - 1;
  EXPECT_EQ(Text(vst, last), "Group");
  CMenu* group = vst->GetSubMenu(last);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetMenuItemCount(), 1);
  EXPECT_EQ(Text(group, 0), "Sub");
  EXPECT_EQ(group->GetSubMenu(0)->GetMenuItemCount(), 30);  // 9, 19, ... 299
}

TEST_F(PluginMenusTest, SkippedItemsKeepTheirNumbersAndAnEmptyListStillMakesTheMenu) {
  FakePlugScan scan;
  scan.vst = {{"Plain", "plain.so"}, {"Off", "off.so", 0x02}, {"Instrument", "inst.so", 0x08}, {"Other", "o.so", 0x01, 4}};
  PopupMenu target;
  ASSERT_TRUE(CVstMenuBuilder(&scan, &target).Build());
  std::vector<UINT> ids;
  Ids(target.GetSubMenu(0), &ids);
  EXPECT_EQ(ids, (std::vector<UINT>{ID_VST_FIRST, ID_VST_FIRST + 2}));

  FakePlugScan none;
  PopupMenu empty;
  ASSERT_TRUE(CVstMenuBuilder(&none, &empty).Build());
  ASSERT_EQ(empty.GetMenuItemCount(), 1);
  EXPECT_EQ(empty.GetSubMenu(0)->GetMenuItemCount(), 0);
  none.failCount = true;
  PopupMenu untouched;
  EXPECT_FALSE(CVstMenuBuilder(&none, &untouched).Build());
  EXPECT_FALSE(CVstMenuBuilder(nullptr, &untouched).Build());
  EXPECT_EQ(untouched.GetMenuItemCount(), 0);
}

TEST_F(PluginMenusTest, EffectsWithANegativeFlagsWordStandOutsideTheDmoPopup) {
  FakePlugScan scan;
  PopupMenu effects;
  effects.AppendMenu(MF_STRING, 33120, "(none)");
  FillEffectMenu(&effects, {{"Chorus", 0x1}, {"Native", 0x80000001}, {"Echo", 0x9}}, &scan);
  ASSERT_EQ(effects.GetMenuItemCount(), 3);
  EXPECT_EQ(Text(&effects, 0), "&VST");
  EXPECT_EQ(Text(&effects, 1), "&DMO");
  EXPECT_EQ(Text(&effects, 2), "Native");
  EXPECT_EQ(effects.GetMenuItemID(2), ID_EFFECT_FIRST + 1);
  CMenu* dmo = effects.GetSubMenu(1);
  ASSERT_EQ(dmo->GetMenuItemCount(), 2);
  EXPECT_EQ(dmo->GetMenuItemID(0), ID_EFFECT_FIRST);
  EXPECT_EQ(dmo->GetMenuItemID(1), ID_EFFECT_FIRST + 2);
}

TEST_F(PluginMenusTest, WindowMenuNumbersNinePluginWindowsThenOthers) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CMenu* window = f->GetMenu()->GetSubMenu(6);
  const int before = window->GetMenuItemCount();
  std::vector<std::string> titles;
  for (int i = 0; i < 10; ++i) titles.push_back("  Editor " + std::to_string(i));
  RebuildPluginWindowItems(window, titles);
  EXPECT_EQ(window->GetMenuItemCount(), before + 11);  // nine, "Others...", the separator
  int first = -1;
  for (int i = 0; i < window->GetMenuItemCount(); ++i)
    if (window->GetMenuItemID(i) == ID_PLUGIN_WINDOW_FIRST) first = i;
  ASSERT_GE(first, 0);
  EXPECT_EQ(Text(window, first), "&1 Editor 0");
  EXPECT_EQ(window->GetMenuItemID(first + 8), ID_PLUGIN_WINDOW_FIRST + 8);
  EXPECT_EQ(Text(window, first + 9), "Others...");
  EXPECT_EQ(window->GetMenuItemID(first + 10), 0u);                 // the separator
  EXPECT_EQ(window->GetMenuItemID(first + 11), ID_SONG_FRAME_FIRST);  // then the songs
  // Rebuilt with fewer, then none: the old items and their separator go.
  RebuildPluginWindowItems(window, {"One", "Two"});
  EXPECT_EQ(window->GetMenuItemCount(), before + 3);
  RebuildPluginWindowItems(window, {});
  EXPECT_EQ(window->GetMenuItemCount(), before);
  EXPECT_EQ(window->GetMenuState(ID_PLUGIN_WINDOW_FIRST, MF_BYCOMMAND), UINT(-1));
}

TEST_F(PluginMenusTest, ViewMenuPluginItemsFromTheRegistry) {
  CPluginEnumrater* list = App().GetPluginList();
  ASSERT_NE(list, nullptr);
  const INT_PTR had = list->GetCount();
  auto add = [&](const char* name, DWORD type, DWORD nativeType) {
    auto* entry = new CPluginTable;
    entry->m_info.name = name;
    entry->m_info.clsid = "{00000000-0000-0000-0000-0000000000AA}";
    entry->m_info.type = type;
    entry->m_info.nativeType = nativeType;
    entry->m_info.listIndex = static_cast<DWORD>(list->GetCount());
    list->AddTail(entry);
  };
  add("Piano Roll", 0x12, 1);      // a window plug-in of the program's own
  add("Mixer", 0x02, 0x03);        // an audio mixer
  add("Monitor", 0x02, 1);         // opens and unloads
  add("Hidden", 0x16, 1);          // hidden: none
  add("Foreign", 0x12, 0);         // another maker's: the other menu
  while (list->GetCount() < 131) add("Late", 0x12, 1);  // index 130: beyond 627
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  PopupMenu view;
  view.AppendMenu(MF_STRING, 59392, "&Toolbar");
  const int n = f->BuildPluginMenu(&view, true, 0, 0);
  const UINT base = static_cast<UINT>(had);
  EXPECT_EQ(Text(&view, 0), "Audio &Mixer");
  EXPECT_EQ(view.GetSubMenu(0)->GetMenuItemID(0), 650 + base + 1);
  EXPECT_EQ(view.GetMenuItemID(1), 500 + base);
  EXPECT_EQ(Text(&view, 2), "Monitor");
  ASSERT_NE(view.GetSubMenu(2), nullptr);
  EXPECT_EQ(view.GetSubMenu(2)->GetMenuItemID(0), 650 + base + 2);
  EXPECT_EQ(view.GetSubMenu(2)->GetMenuItemID(1), 800 + base + 2);
  std::vector<UINT> ids;
  Ids(&view, &ids);
  for (UINT id : ids) EXPECT_FALSE(id > 627 && id < 650) << id;  // index 128 and later: no window item
  EXPECT_EQ(view.GetMenuItemCount(), n + 1);
  PopupMenu other;
  EXPECT_EQ(f->BuildPluginMenu(&other, false, -1, 0), 1);
  EXPECT_EQ(Text(&other, 0), "Foreign");
  // The registry list is the program's: the test's entries go.
  while (list->GetCount() > had) list->RemoveAt(list->GetTailPosition());
}

}  // namespace

namespace {
// The program's registry list with three window plug-ins of its own, a hidden one and another
// maker's; the test's entries go again at the end.
class WindowPluginsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    m_list = App().GetPluginList();
    ASSERT_NE(m_list, nullptr);
    m_had = m_list->GetCount();
    Add("{00000000-0000-0000-0000-0000000000A1}", "Piano Roll", 0x12, 1);
    Add("{00000000-0000-0000-0000-0000000000A2}", "Event List", 0x12, 1);
    Add("{00000000-0000-0000-0000-0000000000A3}", "Staff", 0x12, 1);
    Add("{00000000-0000-0000-0000-0000000000A4}", "Hidden", 0x16, 1);
    Add("{00000000-0000-0000-0000-0000000000A5}", "Foreign", 0x12, 0);
  }
  void TearDown() override {
    if (CMainFrame* f = App().GetSongFrame(0))
      if (CBrevanoDoc* song = f->GetSong()) DropInstances(song->GetMasterPluginManager()->Instances());
    ShellTest::TearDown();
    while (m_list->GetCount() > m_had) m_list->RemoveAt(m_list->GetTailPosition());
  }
  void Add(const char* clsid, const char* name, DWORD type, DWORD nativeType) {
    auto* entry = new CPluginTable;
    entry->m_info.clsid = clsid;
    entry->m_info.name = name;
    entry->m_info.type = type;
    entry->m_info.nativeType = nativeType;
    entry->m_info.listIndex = static_cast<DWORD>(m_list->GetCount());
    m_list->AddTail(entry);
  }
  UINT Base() const { return static_cast<UINT>(m_had); }
  // An open instance of the registry's entry `index`, last in the song's list.
  static void AddInstance(CPluginList& open, const char* name, DWORD index, HWND window) {
    auto* instance = new CPluginTable;
    instance->m_info.name = name;
    instance->m_info.listIndex = index;
    instance->m_info.window = window;
    open.AddTail(instance);
  }
  static void DropInstances(CPluginList& open) {
    while (!open.IsEmpty()) {
      CPluginTable* instance = open.GetTail();
      open.Detach(open.GetTailPosition());
      delete instance;
    }
  }
  CPluginEnumrater* m_list = nullptr;
  INT_PTR m_had = 0;
};

TEST_F(WindowPluginsTest, WindowBarButtonsFollowTheRegistryAndTheSavedArrangement) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CWndBar& bar = f->WindowBar();
  // Default: the program's own, not hidden (no wave editor is chosen).
  std::vector<UINT> ids;
  for (int i = 0; i < bar.GetCount(); ++i) ids.push_back(bar.GetItemID(i));
  EXPECT_EQ(ids, (std::vector<UINT>{500 + Base(), 501 + Base(), 502 + Base()}));
  EXPECT_STREQ(bar.GetButtonText(1), "Event List");
  // A saved arrangement: a separator kept, a class no longer registered dropped.
  bar.BuildButtons({"{00000000-0000-0000-0000-0000000000A3}", "", "{00000000-0000-0000-0000-0000000000FF}",
                    "{00000000-0000-0000-0000-0000000000A1}"});
  ASSERT_EQ(bar.GetCount(), 3);
  EXPECT_EQ(bar.GetItemID(0), 502 + Base());
  EXPECT_EQ(bar.GetItemID(1), 0u);
  bar.SaveArrangement();
  EXPECT_EQ(App().GetProfileInt("WndBar", "Num", 0), 3u);
  EXPECT_STREQ(App().GetProfileString("WndBar", "0", "?"), "{00000000-0000-0000-0000-0000000000A3}");
  EXPECT_STREQ(App().GetProfileString("WndBar", "1", "?"), "");
  EXPECT_EQ(bar.LoadArrangement().size(), 3u);
  // "Window Bar" shows and hides it.
  const BOOL shown = bar.IsVisible();
  f->SendMessage(WM_COMMAND, 32818, 0);
  EXPECT_NE(bar.IsVisible(), shown);
}

// The Customize dialog, opened by the bar's drop-down arrow: what it offers, what each of its
// buttons does to the bar, and the profile after each change.
TEST_F(WindowPluginsTest, TheCustomizeDialogArrangesTheWindowBarAndTheProfileKeepsIt) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CWndBar& bar = f->WindowBar();
  const std::string piano = "{00000000-0000-0000-0000-0000000000A1}", staff = "{00000000-0000-0000-0000-0000000000A3}";
  bar.BuildButtons({piano});
  ASSERT_EQ(bar.GetCount(), 1);
  EXPECT_TRUE(bar.GetButtonStyle(0) & TBBS_DROPDOWN);
  EXPECT_STREQ(bar.GetToolTipText(0), "Piano Roll");
  const auto ids = [&] {
    std::vector<UINT> out;
    for (int i = 0; i < bar.GetCount(); ++i) out.push_back(bar.GetItemID(i));
    return out;
  };
  const auto texts = [](const std::vector<CToolBarCustomizeDlg::Entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.text);
    return out;
  };
  const auto select = [](CToolBarCustomizeDlg& d, UINT list, int index) {
    static_cast<CListBox*>(d.GetDlgItem(static_cast<int>(list)))->SetCurSel(index);
  };
  const UINT p = 500 + Base(), e = 501 + Base(), s = 502 + Base();
  zep::shell::test::DialogScript<CToolBarCustomizeDlg> script;
  script.script = [&](CToolBarCustomizeDlg& d) {
    // Offered: a separator and every other plug-in with a button, another maker's too (it is only
    // left out of the first arrangement), never the hidden one.
    EXPECT_EQ(texts(d.Available()), (std::vector<std::string>{"Separator", "Event List", "Staff", "Foreign"}));
    EXPECT_EQ(texts(d.Current()), std::vector<std::string>{"Piano Roll"});
    select(d, CToolBarCustomizeDlg::kAvailable, 2);
    select(d, CToolBarCustomizeDlg::kCurrent, 0);
    d.Add();  // Staff before Piano Roll
    EXPECT_EQ(ids(), (std::vector<UINT>{s, p}));
    EXPECT_STREQ(App().GetProfileString("WndBar", "0", "?"), staff.c_str());
    EXPECT_EQ(texts(d.Available()), (std::vector<std::string>{"Separator", "Event List", "Foreign"}));
    select(d, CToolBarCustomizeDlg::kCurrent, 1);
    d.Move(-1);
    EXPECT_EQ(ids(), (std::vector<UINT>{p, s}));
    d.Move(-1);  // already first: nothing
    EXPECT_EQ(ids(), (std::vector<UINT>{p, s}));
    select(d, CToolBarCustomizeDlg::kAvailable, 0);
    select(d, CToolBarCustomizeDlg::kCurrent, 2);  // the empty line: last
    d.Add();
    EXPECT_EQ(ids(), (std::vector<UINT>{p, s, 0}));
    EXPECT_EQ(App().GetProfileInt("WndBar", "Num", 0), 3u);
    EXPECT_STREQ(App().GetProfileString("WndBar", "2", "?"), "");
    // The arrow stays on the last button with a command.
    EXPECT_FALSE(bar.GetButtonStyle(0) & TBBS_DROPDOWN);
    EXPECT_TRUE(bar.GetButtonStyle(1) & TBBS_DROPDOWN);
    select(d, CToolBarCustomizeDlg::kCurrent, 0);
    d.Remove();
    EXPECT_EQ(ids(), (std::vector<UINT>{s, 0}));
    EXPECT_EQ(texts(d.Available()), (std::vector<std::string>{"Separator", "Piano Roll", "Event List", "Foreign"}));
    d.Reset();
    EXPECT_EQ(ids(), (std::vector<UINT>{p, e, s}));
    EXPECT_EQ(App().GetProfileInt("WndBar", "Num", 0), 3u);
  };
  AfxAddModalListener(&decltype(script)::OnModal, &script);
  bar.ClickButton(0, TRUE);
  EXPECT_EQ(script.shown, 1);
  // Closed with no button that has a command: it opens again until one is there.
  int runs = 0;
  script.script = [&](CToolBarCustomizeDlg& d) {
    if (++runs == 1) {
      while (bar.GetCount()) {
        select(d, CToolBarCustomizeDlg::kCurrent, 0);
        d.Remove();
      }
      return;
    }
    select(d, CToolBarCustomizeDlg::kAvailable, 1);
    select(d, CToolBarCustomizeDlg::kCurrent, 0);
    d.Add();
  };
  script.shown = 0;
  f->WindowBar().SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(bar.m_hWnd), MAKELPARAM(5, 5));
  EXPECT_EQ(script.shown, 2);
  EXPECT_EQ(ids(), std::vector<UINT>{p});
  AfxRemoveModalListener(&decltype(script)::OnModal, &script);
}

// Records the windows the frame asks to bring forward, standing in for the program's frames while
// it lives.
struct RecordingFrames : IPluginFrame {
  RecordingFrames() { SetPluginFrame(this); }
  ~RecordingFrames() { SetPluginFrame(before); }
  IPluginFrame* before = GetPluginFrame();
  std::vector<HWND> activated;
  HWND OpenPluginWindow(CPluginManager*, CPluginTable*) override { return nullptr; }
  void ActivatePluginWindow(HWND w) override { activated.push_back(w); }
  BOOL DestroyPluginWindow(HWND) override { return TRUE; }
  void SetPluginWindowPlacement(HWND, const BYTE*) override {}
  BOOL GetPluginWindowPlacement(HWND, BYTE*) override { return FALSE; }
  BOOL GetPluginWindowRect(HWND, RECT*) override { return FALSE; }
  BOOL MovePluginWindow(HWND, const RECT&) override { return FALSE; }
  BOOL TranslateKeyMessage(const MPKEYMESSAGEREC*) override { return FALSE; }
};

TEST_F(WindowPluginsTest, WindowMenuListsTheSongsPluginWindowsAndActivatesThem) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  RecordingFrames frames;
  CPluginList& open = f->GetSong()->GetMasterPluginManager()->Instances();
  const HWND windows[3] = {f->StatusBar().m_hWnd, f->MainToolBar().m_hWnd, f->GridBar().m_hWnd};
  const char* names[3] = {"Piano Roll", "Event List", "Staff"};
  for (int i = 0; i < 3; ++i) AddInstance(open, names[i], Base() + static_cast<DWORD>(i), windows[i]);
  CMenu* window = f->GetMenu()->GetSubMenu(6);
  f->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(window->GetSafeHmenu()), 6);
  CString text;
  window->GetMenuString(ID_PLUGIN_WINDOW_FIRST + 1, text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&2 Event List");
  EXPECT_NE(f->FindOpenPlugin(Base() + 2), nullptr);
  f->SendMessage(WM_COMMAND, ID_PLUGIN_WINDOW_FIRST + 2, 0);
  EXPECT_EQ(frames.activated, std::vector<HWND>{windows[2]});
  // One goes: the menu numbers the others again.
  CPluginTable* gone = open.GetAt(open.FindIndex(1));
  open.Detach(open.FindIndex(1));
  delete gone;
  f->RebuildWindowMenu();
  window->GetMenuString(ID_PLUGIN_WINDOW_FIRST + 1, text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&2 Staff");
  EXPECT_EQ(window->GetMenuState(ID_PLUGIN_WINDOW_FIRST + 2, MF_BYCOMMAND), UINT(-1));
}
}  // namespace

namespace {
TEST_F(WindowPluginsTest, DefaultWindowChoicesAndTheChoiceKept) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CMenu* setup = f->GetMenu()->GetSubMenu(5);
  CMenu* choices = nullptr;
  for (int i = 0; i < setup->GetMenuItemCount() && !choices; ++i) {
    CString text;
    setup->GetMenuString(i, text, MF_BYPOSITION);
    if (text == "Default Wi&ndow") choices = setup->GetSubMenu(i);
  }
  ASSERT_NE(choices, nullptr);
  std::vector<UINT> ids;
  Ids(choices, &ids);
  // The program's own window plug-ins; another maker's is not offered.
  EXPECT_EQ(ids, (std::vector<UINT>{33331 + Base(), 33332 + Base(), 33333 + Base(), 33334 + Base()}));
  f->SendMessage(WM_COMMAND, 33332 + Base(), 0);
  EXPECT_EQ(f->GetDefaultWindow(), 33332 + Base());
  EXPECT_STREQ(App().GetProfileString("Settings", "Default Window", ""), "{00000000-0000-0000-0000-0000000000A2}");
  // The next frame finds the choice again by its class.
  CMainFrame* next = NewSong();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetDefaultWindow(), 33332 + Base());
}
}  // namespace

namespace {
// Answers the next list dialog with an entry, as a user's choice and OK would.
struct ListAnswer {
  int entry = -1;
  int shown = 0, preselected = -2;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* a = static_cast<ListAnswer*>(self);
    auto* dialog = begin && modal ? dynamic_cast<CWindowListDlg*>(CWnd::FromHandle(modal)) : nullptr;
    if (!dialog) return;
    ++a->shown;
    auto* list = static_cast<CListBox*>(dialog->GetDlgItem(IDC_WINDOW_LIST));
    a->preselected = list->GetCurSel();
    list->SetCurSel(a->entry);
    dialog->PostMessage(WM_COMMAND, IDOK, 0);
  }
};

// A double click on an entry chooses it, as Open does.
struct DoubleClickAnswer {
  int entry = -1;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* a = static_cast<DoubleClickAnswer*>(self);
    auto* dialog = begin && modal ? dynamic_cast<CWindowListDlg*>(CWnd::FromHandle(modal)) : nullptr;
    if (!dialog) return;
    auto* list = static_cast<CListBox*>(dialog->GetDlgItem(IDC_WINDOW_LIST));
    list->SetCurSel(a->entry);
    dialog->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_WINDOW_LIST, LBN_DBLCLK), reinterpret_cast<LPARAM>(list->m_hWnd));
    dialog->PostMessage(WM_COMMAND, IDCANCEL, 0);  // for a dialog the double click left open
  }
};

TEST_F(PluginMenusTest, ADoubleClickInTheWindowListChoosesTheEntry) {
  DoubleClickAnswer answer;
  answer.entry = 2;
  CWindowListDlg dialog({"Song 1", "Song 2", "Song 3"}, -1, nullptr);
  AfxAddModalListener(&DoubleClickAnswer::OnModal, &answer);
  dialog.DoModal();
  AfxRemoveModalListener(&DoubleClickAnswer::OnModal, &answer);
  // The list's choice is taken by Open alone; the Cancel posted behind only ends a dialog that
  // ignored the double click.
  EXPECT_EQ(dialog.Selection(), 2);
}

// Lets the window system's activations run until `window` is the active one, or a bound on the
// rounds is reached: new frames ask for it in turn as they come up.
bool ActiveAfterPumping(HWND window) {
  for (int round = 0; round < 50 && ::GetActiveWindow() != window; ++round) AfxPumpPending();
  return ::GetActiveWindow() == window;
}

TEST_F(PluginMenusTest, OthersListsTheSongsAndActivatesTheChoice) {
  for (int i = 0; i < 9; ++i) ASSERT_NE(NewSong(), nullptr);
  ASSERT_TRUE(ActiveAfterPumping(App().GetSongFrame(8)->m_hWnd));
  // The first song's frame, clicked, asks; the entry chosen is neither it nor the frame that was
  // active before it.
  CMainFrame* first = App().GetSongFrame(0);
  first->SetActiveWindow();
  ASSERT_TRUE(ActiveAfterPumping(first->m_hWnd));
  ASSERT_EQ(App().m_pMainWnd, first);
  ListAnswer answer;
  answer.entry = 4;
  AfxAddModalListener(&ListAnswer::OnModal, &answer);
  first->SendMessage(WM_COMMAND, 32829, 0);
  AfxRemoveModalListener(&ListAnswer::OnModal, &answer);
  EXPECT_EQ(answer.shown, 1);
  EXPECT_EQ(answer.preselected, 0);  // the frame that asked
  CMainFrame* chosen = App().GetSongFrame(4);
  EXPECT_TRUE(ActiveAfterPumping(chosen->m_hWnd));
  EXPECT_EQ(App().m_pMainWnd, chosen);
  EXPECT_EQ(App().GetActiveSong(), chosen->GetSong());
}
}  // namespace

namespace {
// Others... lists the song's plug-in windows by their plug-ins' names and brings the chosen one
// forward as its numbered item would; a window gone while the list was open brings none.
TEST_F(WindowPluginsTest, OthersListsThePluginWindowsAndChoosesAsTheNumberedItemsDo) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  RecordingFrames frames;
  CPluginList& open = f->GetSong()->GetMasterPluginManager()->Instances();
  const HWND windows[3] = {f->StatusBar().m_hWnd, f->MainToolBar().m_hWnd, f->GridBar().m_hWnd};
  struct Answer {
    int entry;
    CPluginList* closing;  // its last window goes before OK
    std::vector<std::string> listed;
    static void OnModal(void* self, HWND modal, BOOL begin) {
      auto* a = static_cast<Answer*>(self);
      auto* dialog = begin && modal ? dynamic_cast<CWindowListDlg*>(CWnd::FromHandle(modal)) : nullptr;
      if (!dialog) return;
      auto* list = static_cast<CListBox*>(dialog->GetDlgItem(IDC_WINDOW_LIST));
      for (int i = 0; i < list->GetCount(); ++i) {
        CString text;
        list->GetText(i, text);
        a->listed.push_back(text.str());
      }
      list->SetCurSel(a->entry);
      if (a->closing) a->closing->GetTail()->m_info.window = nullptr;
      dialog->PostMessage(WM_COMMAND, IDOK, 0);
    }
  };
  const struct {
    const char* what;
    int entry;
    bool closeMeanwhile;
    std::vector<HWND> activated;
  } rows[] = {
      {"the second", 1, false, {windows[1]}},
      {"the last, closed while the list was open", 2, true, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const char* names[3] = {"Piano Roll", " Event List", "Staff"};
    for (int i = 0; i < 3; ++i) AddInstance(open, names[i], Base() + static_cast<DWORD>(i), windows[i]);
    frames.activated.clear();
    Answer answer{row.entry, row.closeMeanwhile ? &open : nullptr, {}};
    AfxAddModalListener(&Answer::OnModal, &answer);
    f->SendMessage(WM_COMMAND, ID_PLUGIN_WINDOW_OTHERS, 0);
    AfxRemoveModalListener(&Answer::OnModal, &answer);
    EXPECT_EQ(answer.listed, (std::vector<std::string>{"Piano Roll", " Event List", "Staff"}));
    EXPECT_EQ(frames.activated, row.activated);
    DropInstances(open);
  }
}

// The View menu's "Audio Mixer" popup carries a check while any of its mixers is open.
TEST_F(WindowPluginsTest, APluginPopupIsCheckedWhileAPluginOfItsItemsIsOpen) {
  Add("{00000000-0000-0000-0000-0000000000B1}", "Mixer One", 0x02, 0x03);
  Add("{00000000-0000-0000-0000-0000000000B2}", "Mixer Two", 0x02, 0x03);
  const DWORD first = Base() + 5;
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CMenu* view = f->GetMenu()->GetSubMenu(2);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(Text(view, 0), "Audio &Mixer");
  CPluginList& open = f->GetSong()->GetMasterPluginManager()->Instances();
  const struct {
    const char* what;
    int openMixer;  // -1: none
    bool checked;
  } rows[] = {{"none open", -1, false}, {"the first open", 0, true}, {"the second open", 1, true}, {"closed again", -1, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    DropInstances(open);
    if (row.openMixer >= 0) AddInstance(open, "", first + static_cast<DWORD>(row.openMixer), nullptr);
    f->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view->GetSafeHmenu()), 2);
    EXPECT_EQ((view->GetMenuState(0, MF_BYPOSITION) & MF_CHECKED) != 0, row.checked);
  }
}

// As a menu of the frame opens, each command shows the key the assignment gives it after a tab
// (nothing after the tab without one) and Undo its step's name before it; the block area's
// context menu keeps its texts.
TEST_F(PluginMenusTest, MenusShowTheAssignedKeysAndTheContextMenuKeepsItsTexts) {
  zep::shell::test::ScopedSystemStore store(Path("system5.stg"));
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CMenu* context = f->BuildContextMenu();
  ASSERT_NE(context, nullptr);
  CMenu* blocks = context->GetSubMenu(0);
  ASSERT_NE(blocks, nullptr);
  UINT contextId = 0;
  for (int i = 0; i < blocks->GetMenuItemCount() && !contextId; ++i)
    if (blocks->GetMenuItemID(i) != UINT(-1)) contextId = blocks->GetMenuItemID(i);
  ASSERT_NE(contextId, 0u);
  App().GetSystemStore()->m_keyGroups = {
      {"&File",
       {{FVIRTKEY | FNOINVERT | FCONTROL, 'Q', 57600, "&New"},
        {FVIRTKEY | FNOINVERT | FCONTROL, 'U', 57643, "&Undo"},
        {FVIRTKEY | FNOINVERT | FCONTROL, 'K', static_cast<WORD>(contextId), "context"}}}};
  const auto text = [](CMenu* menu, UINT id) {
    CString t;
    menu->GetMenuString(id, t, MF_BYCOMMAND);
    return t.str();
  };
  const std::string contextText = text(blocks, contextId);
  CMenu* bar = f->GetMenu();
  const struct {
    const char* what;
    int popup;
    UINT id;
    std::string shown;
  } rows[] = {
      {"a command with a key", 0, 57600, "&New\tCtrl+Q"},
      {"a command without one", 0, 57601, "&Open...\t"},
      {"Undo with its new key", 1, 57643, "&Undo \tCtrl+U"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CMenu* popup = bar->GetSubMenu(row.popup);
    f->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup->GetSafeHmenu()), static_cast<LPARAM>(row.popup));
    EXPECT_EQ(text(popup, row.id), row.shown);
  }
  f->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(blocks->GetSafeHmenu()), 0);
  EXPECT_EQ(text(blocks, contextId), contextText);
  context->DestroyMenu();
}
}  // namespace
