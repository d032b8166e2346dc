// Window > Layout > Set in the program: layouts added from the main window and the song's open
// plug-in windows, a name of another letter case replaced only after Yes, deleting, Enter in the
// name, the chosen entry applied at once, the store saved and the Layout submenu rebuilt; Cancel
// keeps the stored layouts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "main/appstate/SystemStore.h"
#include "main/dialogs/windows/WindowLayoutDlg.h"
#include "main/shell/tests/DialogScript.h"
#include "main/shell/tests/PluginWindowsFixture.h"
#include "main/trackwin/WindowLayout.h"
#include "platform/afx/ui/ListBox.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::DialogScript;
using zep::shell::test::MessageBoxes;

constexpr UINT kLayoutSet = 32816;

const std::vector<zep::shell::test::RegisteredWindow> kWindows = {
    {&zep::host::test::CLSID_TestWindowPlugin, "Piano Roll"},
    {&zep::host::test::CLSID_TestWindowPlugin2, "Event List"},
    {&zep::host::test::CLSID_TestWindowPlugin3, "Staff"}};

std::vector<BYTE> StoredLayout(const std::string& name) {
  CWindowLayout l;
  l.m_name = name;
  l.m_main.length = sizeof l.m_main;
  l.m_main.showCmd = SW_SHOWNORMAL;
  l.m_main.rcNormalPosition = {30, 40, 730, 540};
  return l.Store();
}

class WindowLayoutDlgTest : public zep::shell::test::PluginWindowsTest {
 protected:
  void SetUp() override {
    PluginWindowsTest::SetUp();
    RegisterWindows(kWindows);
    m_store = App().SetSystemStore(std::make_unique<CSystemStore>(Path("system2.stg")));
  }
  void TearDown() override {
    PluginWindowsTest::TearDown();
    App().SetSystemStore(std::move(m_store));
  }
  int Run(CMainFrame* f, std::function<void(CWindowLayoutDlg&)> script) {
    return DialogScript<CWindowLayoutDlg>::Run(f, kLayoutSet, std::move(script));
  }
  static CListBox* List(CWindowLayoutDlg& d) { return static_cast<CListBox*>(d.GetDlgItem(CWindowLayoutDlg::kList)); }
  static std::vector<std::string> Names(CWindowLayoutDlg& d) { return zep::shell::test::ListBoxTexts(List(d)); }
  static void Click(CDialog& d, UINT id) { zep::shell::test::ClickButton(d, id); }
  static void AddNamed(CWindowLayoutDlg& d, const char* name) {
    d.SetDlgItemText(CWindowLayoutDlg::kName, name);
    Click(d, CWindowLayoutDlg::kAdd);
  }
  static bool DeleteEnabled(CWindowLayoutDlg& d) { return d.GetDlgItem(CWindowLayoutDlg::kDelete)->IsWindowEnabled() != FALSE; }
  // The layouts in the store's file, read as the next start reads them.
  CWindowLayoutList Saved() {
    CSystemStore back(Path("system2.stg"));
    back.Load(nullptr);
    return CWindowLayoutList::FromStore(back.m_layouts);
  }
  std::unique_ptr<CSystemStore> m_store;
};

// A layout holds the main window's placement and only the plug-in windows open when it was
// added, in the song's order of entries; OK saves it and the Layout submenu lists it.
TEST_F(WindowLayoutDlgTest, AnAddedLayoutHoldsTheOpenWindowsAndIsSaved) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->SendMessage(WM_COMMAND, 500 + Base() + 2, 0);  // Staff first, then the piano roll
  f->SendMessage(WM_COMMAND, 500 + Base(), 0);
  ASSERT_EQ(f->PluginWindows().size(), 2u);
  f->SetWindowPos(nullptr, 15, 25, 900, 500, SWP_NOZORDER);
  bool deleteAtStart = true, deleteAfterAdd = false;
  ASSERT_EQ(Run(f, [&](CWindowLayoutDlg& d) {
              deleteAtStart = DeleteEnabled(d);
              AddNamed(d, "");  // an empty name adds nothing
              EXPECT_EQ(List(d)->GetCount(), 0);
              AddNamed(d, "Two editors");
              deleteAfterAdd = DeleteEnabled(d);
              Click(d, IDOK);
            }),
            1);
  EXPECT_FALSE(deleteAtStart);
  EXPECT_FALSE(deleteAfterAdd) << "nothing is selected after Add";
  const CWindowLayoutList saved = Saved();
  ASSERT_EQ(saved.GetCount(), 1);
  const CWindowLayout* l = saved.GetAt(0);
  EXPECT_EQ(l->m_name, "Two editors");
  EXPECT_EQ(l->m_main.rcNormalPosition.left, 15);
  EXPECT_EQ(l->m_main.rcNormalPosition.top, 25);
  ASSERT_EQ(l->m_windows.size(), 2u);
  EXPECT_EQ(l->m_windows[0].clsid, zep::host::test::CLSID_TestWindowPlugin3);
  EXPECT_EQ(l->m_windows[1].clsid, zep::host::test::CLSID_TestWindowPlugin);
  CMenu* layouts = f->GetMenu()->GetSubMenu(6)->GetSubMenu(5);
  ASSERT_EQ(layouts->GetMenuItemCount(), 3);
  EXPECT_EQ(layouts->GetMenuItemID(2), 32840u);
}

// The same name in other letter case asks first: No keeps the old layout, Yes replaces it at the
// end of the list; Delete removes the selected entry; Cancel keeps the store as it was.
TEST_F(WindowLayoutDlgTest, ReplacingAsksAndCancelKeepsTheStore) {
  App().GetSystemStore()->m_layouts = {StoredLayout("Mix"), StoredLayout("Edit"), StoredLayout("Score")};
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  std::vector<std::string> atStart, afterNo, afterYes, afterDelete;
  MessageBoxes::Answers() = {IDNO, IDYES};
  Run(f, [&](CWindowLayoutDlg& d) {
    atStart = Names(d);
    AddNamed(d, "mix");
    afterNo = Names(d);
    AddNamed(d, "mix");
    afterYes = Names(d);
    List(d)->SetCurSel(0);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CWindowLayoutDlg::kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(List(d)->m_hWnd));
    EXPECT_TRUE(DeleteEnabled(d));
    Click(d, CWindowLayoutDlg::kDelete);
    afterDelete = Names(d);
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(atStart, (std::vector<std::string>{"Mix", "Edit", "Score"}));
  EXPECT_EQ(afterNo, atStart);
  EXPECT_EQ(afterYes, (std::vector<std::string>{"Edit", "Score", "mix"}));
  EXPECT_EQ(afterDelete, (std::vector<std::string>{"Score", "mix"}));
  ASSERT_EQ(MessageBoxes::Shown().size(), 2u);
  EXPECT_NE(MessageBoxes::Shown()[0].find("Already exist."), std::string::npos);
  EXPECT_EQ(App().GetSystemStore()->m_layouts.size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(Path("system2.stg")));
}

// Enter in the name adds the layout and closes the dialog; the entry selected then is applied
// at once: the main window moves to the stored place.
TEST_F(WindowLayoutDlgTest, EnterInTheNameAddsAndTheSelectedEntryIsApplied) {
  App().GetSystemStore()->m_layouts = {StoredLayout("Stored")};
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  Run(f, [&](CWindowLayoutDlg& d) {
    List(d)->SetCurSel(0);
    CWnd* name = d.GetDlgItem(CWindowLayoutDlg::kName);
    name->SetWindowText("Typed");
    MSG enter{name->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(d.PreTranslateMessage(&enter));
  });
  const CWindowLayoutList saved = Saved();
  ASSERT_EQ(saved.GetCount(), 2);
  EXPECT_EQ(saved.GetAt(1)->m_name, "Typed");
  WINDOWPLACEMENT placed{};
  placed.length = sizeof placed;
  ASSERT_TRUE(f->GetWindowPlacement(&placed));
  EXPECT_EQ(placed.rcNormalPosition.left, 30);
  EXPECT_EQ(placed.rcNormalPosition.top, 40);
}

}  // namespace
