// The editor frame's menu bar and its popups under the offscreen platform, in a frame whose
// command handlers enable some commands and not others: rows as the bar lays them out and as
// CalcLayout counts them, neighbour menus, Alt then a letter, placement in the work area,
// delayed submenus, keys and mnemonics in the popups, commands run or refused, a click
// elsewhere, and the menu sounds on the null audio device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "framework/audio/WaveFile.h"
#include "framework/ui/MenuBar.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/FrameWnd.h"
#include "platform/afx/ui/Keyboard.h"
#include "platform/afx/ui/StatusBar.h"
#include "platform/afx/ui/WindowFromPoint.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/media/wave/Sound.h"
#include "platform/win32/Registry.h"

namespace {

CWinApp theApp("ZepFrameworkMenuBarTest");

constexpr UINT kBar = 310;
constexpr UINT kNew = 42001, kSave = 42002, kClose = 42003, kCut = 41001, kLines = 42004, kDelete = 42005;

// Every command of the menu has a handler but Save; Close's update handler disables it.
class CommandFrame : public CFrameWnd {
 public:
  std::vector<UINT> ran;
  int initMenus = 0;
  std::set<UINT> checked;  // commands the frame checks in every popup
  void Run(UINT id) { ran.push_back(id); }
  afx_msg void OnNew() { Run(kNew); }
  afx_msg void OnClose() { Run(kClose); }
  afx_msg void OnCut() { Run(kCut); }
  afx_msg void OnOther() { Run(0); }
  afx_msg void OnLines() { Run(kLines); }
  afx_msg void OnDelete() { Run(kDelete); }
  afx_msg void OnUpdateClose(CCmdUI* ui) { ui->Enable(FALSE); }
  afx_msg void OnInitMenuPopup(CMenu* popup, UINT, BOOL) {
    ++initMenus;
    // The key text the frame gives its commands.
    if (popup->GetMenuItemID(0) == kNew) popup->ModifyMenu(0, MF_BYPOSITION | MF_STRING, kNew, "&New\tCtrl+N");
    for (UINT id : checked) popup->CheckMenuItem(id, MF_BYCOMMAND | MF_CHECKED);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandFrame, CFrameWnd)
  ON_COMMAND(kNew, &CommandFrame::OnNew)
  ON_COMMAND(kClose, &CommandFrame::OnClose)
  ON_COMMAND(kCut, &CommandFrame::OnCut)
  ON_COMMAND(41002, &CommandFrame::OnOther)
  ON_COMMAND(41003, &CommandFrame::OnOther)
  ON_COMMAND(kLines, &CommandFrame::OnLines)
  ON_COMMAND(kDelete, &CommandFrame::OnDelete)
  ON_COMMAND(42006, &CommandFrame::OnOther)
  ON_UPDATE_COMMAND_UI(kClose, &CommandFrame::OnUpdateClose)
  ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

class ClickTarget : public CWnd {
 public:
  std::vector<CPoint> clicks;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_LBUTTONDOWN) clicks.push_back(CPoint(l));
    return CWnd::WindowProc(m, w, l);
  }
};

int NullDevice() {
  for (UINT i = 0; i < waveOutGetNumDevs(); ++i) {
    WAVEOUTCAPSA caps;
    if (waveOutGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR && std::string(caps.szPname) == "Null Audio Device")
      return static_cast<int>(i);
  }
  return -1;
}

LPARAM KeyLParam(UINT key) { return static_cast<LPARAM>(::MapVirtualKey(key, 0)) << 16; }

class MenuBar : public ::testing::Test {
 protected:
  void SetUp() override {
    // Menus open silently unless a test gives them sounds; sounds play on the null device.
    ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
    RegDeleteTreeA(HKEY_CURRENT_USER, "AppEvents");
    const int device = NullDevice();
    ASSERT_GE(device, 0);
    zep::media::SetSoundDevice(static_cast<UINT>(device));
    frame = new CommandFrame;
    ASSERT_TRUE(frame->Create(nullptr, "menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 600, 400)));
    ASSERT_TRUE(bar.Create(frame, kBar, kBar));
    frame->RecalcLayout();
    bar.LoadItems();
    ASSERT_EQ(bar.m_itemTexts.GetSize(), 3);
  }
  void TearDown() override {
    bar.CloseMenus();
    bar.DestroyWindow();
    frame->DestroyWindow();  // deletes itself
    AfxPumpPending();
  }
  CMenuWnd& Popup() { return bar.m_popup; }
  bool Open() const { return bar.m_popup.GetSafeHwnd() != nullptr; }
  // Rows the bar's items stand in.
  int RowsShown() {
    std::set<LONG> tops;
    for (int i = 0; i < bar.m_itemRects.GetSize(); ++i) tops.insert(bar.m_itemRects[i].top);
    return static_cast<int>(tops.size());
  }
  CPoint ItemCentre(int item) { return bar.m_itemRects[item].CenterPoint(); }
  void OpenWithAlt(UINT letter) {
    MSG alt{bar.m_hWnd, WM_SYSKEYDOWN, VK_MENU, 0, 0, {}};
    EXPECT_TRUE(bar.PreTranslateKey(&alt));
    MSG key{bar.m_hWnd, WM_KEYDOWN, letter, KeyLParam(letter), 0, {}};
    EXPECT_TRUE(bar.PreTranslateKey(&key));
  }
  BOOL Key(UINT key) {
    MSG msg{bar.m_hWnd, WM_KEYDOWN, key, KeyLParam(key), 0, {}};
    return bar.PreTranslateKey(&msg);
  }

  CommandFrame* frame = nullptr;
  CMenuDlgBar bar;
};

TEST_F(MenuBar, ItemsWrapIntoTheRowsCalcLayoutCounts) {
  std::vector<int> w;
  for (int i = 0; i < 3; ++i) w.push_back(bar.m_itemRects[i].Width());
  for (int i = 0; i < 3; ++i) EXPECT_GT(w[i], 16) << "text and 16 pixels";
  const int all = w[0] + w[1] + w[2];
  const struct {
    int width, rows;
  } cases[] = {
      {all + 1, 1},         // room to spare
      {all, 2},             // the sum reaching the width wraps the last item
      {w[0] + w[1] + 1, 2},
      {w[0] + w[1], 3},
      {1, 3},               // every item wider than the bar stands alone
  };
  for (const auto& c : cases) {
    bar.SetWindowPos(nullptr, 0, 0, c.width, 20, SWP_NOMOVE | SWP_NOZORDER);
    bar.LoadItems();
    EXPECT_EQ(bar.CalcLayout(c.width), c.rows) << c.width;
    EXPECT_EQ(RowsShown(), c.rows) << c.width;
  }
  EXPECT_EQ(bar.m_itemRects[2].top, 2 * CMenuDlgBar::RowHeight());
}

TEST_F(MenuBar, NeighboursOpenFromTheKeysAndTheMouse) {
  OpenWithAlt('F');
  ASSERT_TRUE(Open());
  EXPECT_EQ(bar.m_currentItem, 0);
  EXPECT_EQ(bar.m_itemState, 2);
  EXPECT_EQ(Popup().m_selection, 0) << "its first item selected";
  EXPECT_EQ(frame->initMenus, 1) << "the frame updated the copy";
  // Left in a drop-down asks for the previous menu: before the first comes the last.
  EXPECT_TRUE(Key(VK_LEFT));
  AfxPumpPending();
  EXPECT_EQ(bar.m_currentItem, 2);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Popup().m_selection, 0);
  EXPECT_TRUE(Key(VK_RIGHT));
  AfxPumpPending();
  EXPECT_EQ(bar.m_currentItem, 0) << "after the last the first";
  // The mouse moved to the next item opens it without a click, with nothing selected.
  bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(ItemCentre(1).x, ItemCentre(1).y));
  EXPECT_EQ(bar.m_currentItem, 1);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Popup().Popup()->GetMenuItemCount(), 6);
  EXPECT_EQ(Popup().m_selection, -1);
  MSG alt{bar.m_hWnd, WM_SYSKEYDOWN, VK_MENU, 0, 0, {}};
  EXPECT_TRUE(bar.PreTranslateKey(&alt));
  EXPECT_FALSE(Open()) << "Alt closes the menus";
  EXPECT_EQ(bar.m_currentItem, -1);
}

TEST_F(MenuBar, AltTabBetweenCancelsTheMnemonic) {
  MSG alt{bar.m_hWnd, WM_SYSKEYDOWN, VK_MENU, 0, 0, {}};
  EXPECT_TRUE(bar.PreTranslateKey(&alt));
  MSG tab{bar.m_hWnd, WM_SYSKEYUP, VK_TAB, 0, 0, {}};
  EXPECT_FALSE(bar.PreTranslateKey(&tab));
  EXPECT_FALSE(Key('E')) << "a plain key again";
  EXPECT_FALSE(Open());
  MSG sysChar{bar.m_hWnd, WM_SYSCHAR, 'v', KeyLParam('V'), 0, {}};
  EXPECT_TRUE(bar.PreTranslateKey(&sysChar));
  EXPECT_EQ(bar.m_currentItem, 2) << "Alt+V as one system character";
  EXPECT_TRUE(Open());
}

TEST_F(MenuBar, PopupsKeepInsideTheWorkArea) {
  CRect work;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(kBar));
  CMenuWnd probe;
  ASSERT_TRUE(probe.Create(&bar, 10, 10, 40, kBar, menu.GetSubMenu(0), -1, nullptr));
  CRect shown;
  probe.GetWindowRect(&shown);
  const int height = shown.Height() - 5, width = shown.Width() - 5, last = probe.m_itemRects[2].Height();
  EXPECT_EQ(shown.TopLeft(), CPoint(10, 10)) << "fits where asked";
  probe.DestroyWindow();

  // Too low for it: above the bar item.
  const int low = work.bottom - 10;
  ASSERT_TRUE(probe.Create(&bar, 10, low, 40, kBar, menu.GetSubMenu(0), -1, nullptr));
  probe.GetWindowRect(&shown);
  EXPECT_EQ(shown.top, low - 5 - last - height);
  // Too far right: left by its width.
  ASSERT_TRUE(probe.Create(&bar, work.right - 10, 10, 40, kBar, menu.GetSubMenu(0), -1, nullptr));
  probe.GetWindowRect(&shown);
  EXPECT_EQ(shown.left, work.right - 10 - width);
  probe.DestroyWindow();

  // Taller than the work area: at its top, right of the bar item.
  CMenu tall;
  ASSERT_TRUE(tall.CreatePopupMenu());
  for (int i = 0; i < 100; ++i) tall.AppendMenu(MF_STRING, 43000 + i, "Item");
  ASSERT_TRUE(probe.Create(&bar, 10, work.bottom / 2, 40, kBar, &tall, -1, nullptr));
  probe.GetWindowRect(&shown);
  EXPECT_EQ(shown.TopLeft(), CPoint(50, 0));
  probe.DestroyWindow();
  tall.DestroyMenu();

  // A submenu without room on the right opens left of its parent (itself moved left of the
  // point it was asked for).
  ASSERT_TRUE(probe.Create(&bar, work.right - 20, 10, 40, kBar, menu.GetSubMenu(1), 3, nullptr));
  probe.OpenSubMenu(-1);
  ASSERT_NE(probe.m_child, nullptr);
  CRect parent, child;
  probe.GetWindowRect(&parent);
  probe.m_child->GetWindowRect(&child);
  EXPECT_LT(child.right, parent.right);
  EXPECT_LE(child.right, parent.left + 5);
  probe.DestroyWindow();
  EXPECT_EQ(probe.m_child, nullptr) << "the chain goes with its first popup";
  menu.DestroyMenu();
}

TEST_F(MenuBar, SubmenusOpenAfterTheDelayUnlessTheSelectionMoves) {
  OpenWithAlt('E');
  ASSERT_TRUE(Open());
  CMenuWnd& edit = Popup();
  edit.SelectItem(3, FALSE);
  EXPECT_NE(edit.m_timer, 0u);
  EXPECT_EQ(edit.m_child, nullptr) << "not at once";
  edit.SendMessage(WM_TIMER, 1, 0);
  ASSERT_NE(edit.m_child, nullptr);
  EXPECT_EQ(edit.m_timer, 0u);
  EXPECT_EQ(edit.m_child->m_selection, -1);
  edit.SelectItem(0, FALSE);
  EXPECT_EQ(edit.m_child, nullptr) << "another item closes it";
  edit.SelectItem(3, FALSE);
  edit.SelectItem(1, FALSE);
  EXPECT_EQ(edit.m_timer, 0u) << "moving on cancels the delay";
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(350);
  while (std::chrono::steady_clock::now() < end) AfxPumpPending();
  EXPECT_EQ(edit.m_child, nullptr);
}

TEST_F(MenuBar, UpAndDownStepOverSeparators) {
  OpenWithAlt('E');
  ASSERT_TRUE(Open());
  // Cut, Copy, separator, More, Delete, separator.
  const struct {
    int from;
    UINT key;
    int to;
  } cases[] = {{-1, VK_DOWN, 0}, {1, VK_DOWN, 3}, {4, VK_DOWN, 5}, {5, VK_DOWN, 0},
               {-1, VK_UP, 4},   {3, VK_UP, 1},   {0, VK_UP, 4}};
  for (const auto& c : cases) {
    Popup().m_selection = c.from;
    EXPECT_TRUE(Key(c.key));
    EXPECT_EQ(Popup().m_selection, c.to) << c.from << " " << c.key;
  }
}

TEST_F(MenuBar, SharedMnemonicsStepAndRightEntersASubmenu) {
  OpenWithAlt('E');
  ASSERT_TRUE(Open());
  // Opened with Cut selected: each C moves to the next C item below, then round again.
  for (int expected : {1, 0, 1}) {
    EXPECT_TRUE(Key('C'));
    EXPECT_EQ(Popup().m_selection, expected);
  }
  AfxPumpPending();
  EXPECT_TRUE(frame->ran.empty()) << "a shared mnemonic runs nothing";
  EXPECT_TRUE(Key('M')) << "More, opened with its first item";
  ASSERT_NE(Popup().m_child, nullptr);
  EXPECT_EQ(Popup().m_child->m_selection, 0);
  Popup().m_child->m_selection = -1;
  EXPECT_TRUE(Key(VK_RIGHT));
  EXPECT_EQ(Popup().m_child->m_selection, 0) << "Right on a submenu's command selects its first item";
  EXPECT_TRUE(Key(VK_ESCAPE));
  AfxPumpPending();
  EXPECT_TRUE(!Popup().m_child || !Popup().m_child->GetSafeHwnd()) << "Escape closes the submenu only";
  EXPECT_TRUE(Open());
  EXPECT_TRUE(Key(VK_ESCAPE));
  AfxPumpPending();
  EXPECT_FALSE(Open());
  EXPECT_EQ(bar.m_currentItem, -1);
}

TEST_F(MenuBar, OnlyEnabledCommandsRun) {
  struct Case {
    const char* how;
    int item;
    std::vector<UINT> ran;
  };
  // New runs; Save has no handler; Close is disabled by its update handler.
  const Case cases[] = {{"Return", 0, {kNew}}, {"Return", 1, {}}, {"Return", 2, {}},
                        {"click", 0, {kNew}},  {"click", 1, {}},  {"click", 2, {}},
                        {"mnemonic", 0, {kNew}}, {"mnemonic", 1, {}}, {"mnemonic", 2, {}},
                        // A release with no move before it (the pointer put on the item at once).
                        {"release", 0, {kNew}}, {"release", 2, {}}};
  const UINT letters[] = {'N', 'S', 'C'};
  for (const Case& c : cases) {
    frame->ran.clear();
    OpenWithAlt('F');
    ASSERT_TRUE(Open());
    const std::string how = c.how;
    if (how == "Return") {
      Popup().m_selection = c.item;
      EXPECT_TRUE(Key(VK_RETURN));
    } else if (how == "click" || how == "release") {
      if (how == "click") Popup().SelectItem(c.item, FALSE);
      const CPoint at = Popup().m_itemRects[c.item].CenterPoint();
      Popup().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    } else {
      EXPECT_TRUE(Key(letters[c.item]));
    }
    AfxPumpPending();
    EXPECT_EQ(frame->ran, c.ran) << c.how << " " << c.item;
    if (!c.ran.empty()) {
      EXPECT_FALSE(Open()) << "the chain closes";
      EXPECT_EQ(bar.m_currentItem, -1);
    }
    bar.CloseMenus();
  }
  // The frame's key text reached the copy before it was drawn.
  OpenWithAlt('F');
  const auto* data = reinterpret_cast<const MenuItemData*>(Popup().Popup()->GetItemData(0, MF_BYPOSITION));
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(data->text, "&New\tCtrl+N");
}

// Items the program adds are placed at their paths, in the order inserted (so a path counts the
// items placed before it), whenever a menu drops down: a plain entry that
// is a path's last but one becomes a popup that keeps its text and takes the later items of that
// path; an item inserted again under its id replaces the old one; one whose path misses a popup
// further up is left out; a removed one is gone from the next drop-down.
TEST_F(MenuBar, InsertedItemsArePlacedAtTheirPathsWhenAMenuDropsDown) {
  const int paste[] = {1, 1}, forward[] = {1, 5, 0}, back[] = {1, 5, 1}, lost[] = {2, 0, 0, 0}, first[] = {0, 0};
  EXPECT_FALSE(bar.InsertItem(nullptr, 2, 43000, "None"));
  ASSERT_TRUE(bar.InsertItem(paste, 2, 43001, "&Paste"));
  ASSERT_TRUE(bar.InsertItem(forward, 3, 43002, "&Forward"));
  ASSERT_TRUE(bar.InsertItem(back, 3, 43003, "&Back"));
  ASSERT_TRUE(bar.InsertItem(lost, 4, 43004, "Lost"));
  ASSERT_TRUE(bar.InsertItem(first, 2, 43005, "Old"));
  ASSERT_TRUE(bar.InsertItem(first, 2, 43005, "&Open"));
  const auto text = [](CMenu* menu, int position) {
    const auto* data = reinterpret_cast<const MenuItemData*>(menu->GetItemData(static_cast<UINT>(position), MF_BYPOSITION));
    return data ? std::string(static_cast<LPCTSTR>(data->text)) : std::string();
  };
  const auto ids = [](CMenu* menu) {
    std::vector<UINT> out;
    for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) out.push_back(menu->GetMenuItemID(i));
    return out;
  };

  OpenWithAlt('E');
  ASSERT_TRUE(Open());
  CMenu* edit = Popup().Popup();
  EXPECT_EQ(edit->GetMenuItemID(1), 43001u);
  EXPECT_EQ(text(edit, 1), "&Paste");
  EXPECT_EQ(text(edit, 5), "&Delete") << "the entry that became a popup keeps its text";
  EXPECT_EQ(ids(edit->GetSubMenu(5)), (std::vector<UINT>{43002, 43003}));
  EXPECT_EQ(ids(edit->GetSubMenu(4)), (std::vector<UINT>{41003, kLines})) << "More as it was";
  bar.CloseMenus();
  OpenWithAlt('F');
  ASSERT_TRUE(Open());
  EXPECT_EQ(ids(Popup().Popup()), (std::vector<UINT>{43005, kNew, kSave, kClose}));
  EXPECT_EQ(text(Popup().Popup(), 0), "&Open");
  bar.CloseMenus();
  OpenWithAlt('V');
  ASSERT_TRUE(Open());
  EXPECT_EQ(ids(Popup().Popup()), (std::vector<UINT>{42006})) << "Zoom stays a command";
  bar.CloseMenus();

  EXPECT_TRUE(bar.RemoveInsertedItem(43001));
  EXPECT_FALSE(bar.RemoveInsertedItem(43001));
  OpenWithAlt('E');
  ASSERT_TRUE(Open());
  EXPECT_EQ(Popup().Popup()->GetMenuItemID(1), 41002u);
  bar.CloseMenus();
  for (UINT id : {43002u, 43003u, 43004u, 43005u}) EXPECT_TRUE(bar.RemoveInsertedItem(id)) << id;
}

TEST_F(MenuBar, ACommandInASubmenuRunsFromItsClick) {
  OpenWithAlt('E');
  ASSERT_TRUE(Key('M'));
  CMenuWnd* more = Popup().m_child;
  ASSERT_NE(more, nullptr);
  more->SelectItem(1, FALSE);
  const CPoint at = more->m_itemRects[1].CenterPoint();
  CPoint screen = at;
  more->ClientToScreen(&screen);
  CPoint inFirst = screen;
  Popup().ScreenToClient(&inFirst);
  // The button-up reaches the first popup, which hands it down the chain.
  Popup().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(inFirst.x, inFirst.y));
  AfxPumpPending();
  EXPECT_EQ(frame->ran, std::vector<UINT>{kLines});
  EXPECT_FALSE(Open());
}

TEST_F(MenuBar, AClickElsewhereClosesTheMenuAndReachesThatWindow) {
  ClickTarget target;
  ASSERT_TRUE(target.CreateEx(0, nullptr, "target", WS_POPUP | WS_VISIBLE, 700, 100, 100, 100, nullptr, nullptr));
  AfxPumpPending();
  bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(ItemCentre(0).x, ItemCentre(0).y));
  EXPECT_EQ(CWnd::GetCapture(), &bar) << "hovering takes the mouse";
  EXPECT_EQ(bar.m_itemState, 1);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ItemCentre(0).x, ItemCentre(0).y));
  ASSERT_TRUE(Open());
  EXPECT_EQ(bar.m_itemState, 2);
  CPoint p(750, 150);
  bar.ScreenToClient(&p);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  AfxPumpPending();
  EXPECT_FALSE(Open());
  EXPECT_EQ(bar.m_currentItem, -1);
  EXPECT_NE(CWnd::GetCapture(), &bar);
  ASSERT_EQ(target.clicks.size(), 1u) << "the click reaches the window under it";
  EXPECT_EQ(target.clicks[0], CPoint(50, 50));
  target.DestroyWindow();
}

// A press on an open menu's item chooses it whatever window the desktop names under the pointer
// (it may name the one below a menu just shown): here another window of the program lies over
// the item.
TEST_F(MenuBar, APressOnAnOpenMenuChoosesItsItemWhateverWindowTheDesktopNamesThere) {
  bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(ItemCentre(0).x, ItemCentre(0).y));
  ASSERT_EQ(CWnd::GetCapture(), &bar);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ItemCentre(0).x, ItemCentre(0).y));
  ASSERT_TRUE(Open());
  CRect item = Popup().m_itemRects[0];  // New
  Popup().ClientToScreen(&item);
  ClickTarget cover;
  ASSERT_TRUE(cover.CreateEx(0, nullptr, "cover", WS_POPUP | WS_VISIBLE, item.left, item.top, item.Width(), item.Height(),
                             nullptr, nullptr));
  AfxPumpPending();
  ASSERT_EQ(::WindowFromPoint(item.CenterPoint()), cover.m_hWnd);
  frame->ran.clear();
  CPoint p = item.CenterPoint();
  bar.ScreenToClient(&p);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  AfxPumpPending();
  EXPECT_EQ(frame->ran, std::vector<UINT>{kNew});
  EXPECT_TRUE(cover.clicks.empty()) << "the press is the menu's";
  EXPECT_FALSE(Open());
  cover.DestroyWindow();
}

// The pointer stays on the item whose menu was closed: no move reaches the bar before the next
// press there, or the next move comes to the very point of the last one.
TEST_F(MenuBar, AnItemUnderAStillPointerOpensAgainAfterItsMenuClosed) {
  const CPoint at = ItemCentre(2);
  const LPARAM where = MAKELPARAM(at.x, at.y);
  const struct {
    const char* closedBy;
    std::function<void()> close;
  } cases[] = {
      {"Escape", [&] { EXPECT_TRUE(Key(VK_ESCAPE)); }},
      {"a click beside the items", [&] {
         const CRect last = bar.m_itemRects[2];
         bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(last.right + 5, last.CenterPoint().y));
       }},
      {"a command", [&] { bar.CloseMenus(); }},
  };
  for (const auto& c : cases) {
    bar.SendMessage(WM_MOUSEMOVE, 0, where);
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, where);
    ASSERT_TRUE(Open()) << c.closedBy;
    c.close();
    AfxPumpPending();
    ASSERT_FALSE(Open()) << c.closedBy;
    EXPECT_NE(CWnd::GetCapture(), &bar) << c.closedBy;
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, where);
    EXPECT_TRUE(Open()) << "a press without a move, after " << c.closedBy;
    EXPECT_EQ(bar.m_currentItem, 2) << c.closedBy;
    bar.CloseMenus();
    bar.SendMessage(WM_MOUSEMOVE, 0, where);
    EXPECT_EQ(bar.m_itemState, 1) << "a move to the same point makes the item hot, after " << c.closedBy;
    EXPECT_EQ(CWnd::GetCapture(), &bar) << c.closedBy;
    bar.CloseMenus();
  }
}

TEST_F(MenuBar, TheSelectedCommandsPromptGoesToTheStatusBar) {
  CStatusBar status;
  ASSERT_TRUE(status.Create(frame));
  const UINT panes[] = {ID_SEPARATOR};
  ASSERT_TRUE(status.SetIndicators(panes, 1));
  OpenWithAlt('F');
  ASSERT_TRUE(Open());
  const struct {
    int item;
    const char* prompt;
  } rows[] = {{0, "Makes a new one"}, {1, ""}, {-1, ""}};
  for (const auto& r : rows) {
    status.SetWindowText("old");
    Popup().SelectItem(r.item, FALSE);
    CString text;
    status.GetWindowText(text);
    EXPECT_STREQ(text, r.prompt) << r.item;
  }
  bar.CloseMenus();
  status.DestroyWindow();
}

// However the menus close, the last item's prompt leaves the status bar, and a chosen command
// still runs.
TEST_F(MenuBar, ThePromptLeavesTheStatusBarWhenTheMenusClose) {
  CStatusBar status;
  ASSERT_TRUE(status.Create(frame));
  const UINT panes[] = {ID_SEPARATOR};
  ASSERT_TRUE(status.SetIndicators(panes, 1));
  const struct {
    const char* closedBy;
    std::function<void()> close;
  } cases[] = {
      {"Escape", [&] { EXPECT_TRUE(Key(VK_ESCAPE)); }},
      {"a click beside the items",
       [&] {
         const CRect last = bar.m_itemRects[2];
         bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(last.right + 5, last.CenterPoint().y));
       }},
      {"the bar", [&] { bar.CloseMenus(); }},
      {"the chosen command", [&] { Popup().ExecuteSelection(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closedBy);
    OpenWithAlt('F');
    ASSERT_TRUE(Open());
    Popup().SelectItem(0, FALSE);
    CString text;
    status.GetWindowText(text);
    ASSERT_STREQ(text, "Makes a new one");
    frame->ran.clear();
    c.close();
    AfxPumpPending();
    ASSERT_FALSE(Open());
    status.GetWindowText(text);
    EXPECT_STREQ(text, "");
    bar.CloseMenus();
  }
  EXPECT_EQ(frame->ran, std::vector<UINT>{kNew}) << "the command still ran";
  status.DestroyWindow();
}

TEST_F(MenuBar, LosingTheMouseClosesTheMenus) {
  OpenWithAlt('E');
  ASSERT_TRUE(Open());
  EXPECT_EQ(CWnd::GetCapture(), &bar) << "an open menu holds the mouse";
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, 700, 300, 50, 50, nullptr, nullptr));
  other.SetCapture();
  AfxPumpPending();
  EXPECT_FALSE(Open());
  EXPECT_EQ(bar.m_currentItem, -1);
  EXPECT_EQ(CWnd::GetCapture(), &other);
  ::ReleaseCapture();
  other.DestroyWindow();
}

// ---- sounds

std::string WriteSilence(const char* name, int ms) {
  const WaveFormat fmt = MakeWaveFormat(WAVE_FORMAT_PCM, 1, 22050, 16);
  const DWORD data = 22050 * 2 * static_cast<DWORD>(ms) / 1000;
  std::vector<BYTE> bytes(44 + data, 0);
  BuildWaveHeader(bytes.data(), fmt, data);
  const std::string path = ::testing::TempDir() + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

void SetSound(const char* event, const std::string& file) {
  const std::string key = std::string("AppEvents\\Schemes\\Apps\\.Default\\") + event + "\\.Current";
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()), static_cast<DWORD>(file.size() + 1));
  RegCloseKey(k);
}

TEST_F(MenuBar, MenuSoundsPlayTheUsersFilesOnTheNullDevice) {
  const std::string popupSound = WriteSilence("/popup.wav", 2000);
  SetSound("MenuPopup", popupSound);
  SetSound("MenuCommand", "");
  int started = zep::media::SoundsStarted();
  OpenWithAlt('F');
  ASSERT_TRUE(Open());
  EXPECT_EQ(zep::media::SoundsStarted(), started + 1) << "a drop-down plays the popup sound";
  EXPECT_TRUE(zep::media::IsSoundPlaying());
  // While it plays, the next popup's sound stops it and starts again.
  EXPECT_TRUE(CMenuWnd::PlayMenuSound(TRUE));
  EXPECT_EQ(zep::media::SoundsStarted(), started + 2);
  started = zep::media::SoundsStarted();
  EXPECT_FALSE(CMenuWnd::PlayMenuSound(FALSE)) << "an empty entry plays nothing";
  Popup().m_selection = 0;
  EXPECT_TRUE(Key(VK_RETURN));
  AfxPumpPending();
  EXPECT_EQ(frame->ran, std::vector<UINT>{kNew});
  EXPECT_EQ(zep::media::SoundsStarted(), started);
  ::PlaySound(nullptr, nullptr, 0);
  SetSound("MenuCommand", ::testing::TempDir() + "/nowhere.wav");
  EXPECT_FALSE(CMenuWnd::PlayMenuSound(FALSE)) << "a missing file plays nothing";
}

uint32_t Argb(COLORREF c) { return 0xFF000000u | GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }

TEST_F(MenuBar, ACheckedItemDrawsItsCheckBesideAnUnchangedLabel) {
  // The Edit drop-down as painted, with the frame checking `checked`.
  auto shown = [&](std::set<UINT> checked) {
    frame->checked = std::move(checked);
    OpenWithAlt('E');
    AfxPumpPending();
    AfxProcessEvents(20);
    CWindowImage img = Open() ? AfxGrabWindow(Popup().m_hWnd) : CWindowImage{};
    bar.CloseMenus();
    return img;
  };
  const CWindowImage plain = shown({});
  ASSERT_FALSE(plain.IsNull());
  OpenWithAlt('E');
  ASSERT_TRUE(Open());
  const CRect client = [&] {
    CRect r;
    Popup().GetClientRect(&r);
    return r;
  }();
  ASSERT_EQ(plain.width, static_cast<int>(client.Width() * plain.scale));
  const int checkRight = Popup().m_menu.m_imageWidth + 5;
  std::vector<CRect> items;
  for (int i = 0; i < Popup().m_itemRects.GetSize(); ++i) items.push_back(Popup().m_itemRects[i]);
  bar.CloseMenus();

  const struct {
    UINT id;
    int position;
    int mark;  // the colour the check adds
    const char* what;
  } rows[] = {
      {41002, 1, COLOR_BTNSHADOW, "a command with an image: the image sunk in a frame"},
      {kDelete, 4, COLOR_MENUTEXT, "a command without one: the check mark"},
  };
  for (const auto& row : rows) {
    const CWindowImage checked = shown({row.id});
    ASSERT_FALSE(checked.IsNull()) << row.what;
    ASSERT_EQ(checked.width, plain.width);
    ASSERT_EQ(checked.height, plain.height);
    const CRect& item = items[static_cast<size_t>(row.position)];
    int changed = 0, elsewhere = 0, markBefore = 0, markAfter = 0;
    for (int y = 0; y < checked.height; ++y)
      for (int x = 0; x < checked.width; ++x) {
        const CPoint at(static_cast<int>(x / checked.scale), static_cast<int>(y / checked.scale));
        const bool differs = checked.Pixel(x, y) != plain.Pixel(x, y);
        if (item.PtInRect(at) && at.x < item.left + checkRight) {
          changed += differs;
          markBefore += plain.Pixel(x, y) == Argb(::GetSysColor(row.mark));
          markAfter += checked.Pixel(x, y) == Argb(::GetSysColor(row.mark));
        } else {
          elsewhere += differs;
        }
      }
    EXPECT_GT(changed, 10) << row.what;
    EXPECT_GT(markAfter, markBefore + 10) << row.what;
    EXPECT_EQ(elsewhere, 0) << row.what << ": the label and the other items stay as they were";
  }
}

}  // namespace
