// The Window menu's Layout submenu (offscreen): the system store's first five layouts by name
// after "Set...", rebuilt whenever the frame or the store's layouts change, an entry applying
// its layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/appstate/SystemStore.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/trackwin/WindowLayout.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::ShellTest;

std::vector<BYTE> Layout(const std::string& name, int left = 10, int top = 20) {
  CWindowLayout l;
  l.m_name = name;
  l.m_main.length = sizeof l.m_main;
  l.m_main.showCmd = SW_SHOWNORMAL;
  l.m_main.rcNormalPosition = {left, top, left + 700, top + 500};
  return l.Store();
}

class WindowMenuTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    App().SetSystemStore(std::make_unique<CSystemStore>(Path("system2.stg")));
  }
  void TearDown() override {
    ShellTest::TearDown();
    App().SetSystemStore(nullptr);
  }
  static std::vector<BYTE>& Add(const std::vector<BYTE>& layout) { return App().GetSystemStore()->m_layouts.emplace_back(layout); }
  // Window > Layout as "id text" lines, "-" for a separator.
  static std::vector<std::string> LayoutItems(CMainFrame* f) {
    std::vector<std::string> items;
    CMenu* window = f->GetMenu() ? f->GetMenu()->GetSubMenu(6) : nullptr;
    CMenu* layouts = window ? window->GetSubMenu(5) : nullptr;
    if (!layouts) return {"no Layout submenu"};
    for (int i = 0; i < layouts->GetMenuItemCount(); ++i) {
      const UINT id = layouts->GetMenuItemID(i);
      CString text;
      layouts->GetMenuString(i, text, MF_BYPOSITION);
      items.push_back(id == 0 ? "-" : std::to_string(id) + " " + static_cast<LPCTSTR>(text));
    }
    return items;
  }
};

TEST_F(WindowMenuTest, TheLayoutSubmenuListsTheFirstFiveStoredLayouts) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(LayoutItems(f), (std::vector<std::string>{"32816 &Set..."}));
  const std::vector<std::string> six = {"Mix", "Edit", "Score", "Drums", "Wide", "Sixth"};
  for (const std::string& name : six) Add(Layout(name));
  Add({1, 2, 3});  // not a layout: left out, as applying leaves it out
  f->RebuildLayoutMenu();
  const std::vector<std::string> five = {"32816 &Set...", "-",          "32840 Mix", "32841 Edit",
                                         "32842 Score",   "32843 Drums", "32844 Wide"};
  EXPECT_EQ(LayoutItems(f), five);
  f->RebuildLayoutMenu();  // again: the same items, one separator
  EXPECT_EQ(LayoutItems(f), five);
  App().GetSystemStore()->m_layouts.resize(2);
  f->RebuildLayoutMenu();
  EXPECT_EQ(LayoutItems(f), (std::vector<std::string>{"32816 &Set...", "-", "32840 Mix", "32841 Edit"}));
  App().GetSystemStore()->m_layouts.clear();
  f->RebuildLayoutMenu();
  EXPECT_EQ(LayoutItems(f), (std::vector<std::string>{"32816 &Set..."}));
  // Without a store only "Set..." is left.
  Add(Layout("Mix"));
  f->RebuildLayoutMenu();
  auto store = App().SetSystemStore(nullptr);
  f->RebuildLayoutMenu();
  EXPECT_EQ(LayoutItems(f), (std::vector<std::string>{"32816 &Set..."}));
  App().SetSystemStore(std::move(store));
}

TEST_F(WindowMenuTest, ANewSongsFrameListsTheLayoutsAndAnEntryAppliesItsLayout) {
  Add(Layout("Left", 10, 20));
  Add(Layout("Right", 200, 60));
  CMainFrame* first = NewSong();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(LayoutItems(first).size(), 4u);
  Add(Layout("Third"));
  // Opening a song rebuilds the submenu of the new main window (made with the layouts of now).
  CMainFrame* second = NewSong();
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(LayoutItems(second).size(), 5u);
  EXPECT_EQ(LayoutItems(second).back(), "32842 Third");
  second->SendMessage(WM_COMMAND, 32841, 0);
  WINDOWPLACEMENT placed{};
  placed.length = sizeof placed;
  ASSERT_TRUE(second->GetWindowPlacement(&placed));
  EXPECT_EQ(placed.rcNormalPosition.left, 200);
  EXPECT_EQ(placed.rcNormalPosition.top, 60);
}
}  // namespace
