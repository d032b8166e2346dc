// The Shortcut Key dialog over a small table: categories and key texts, a key taken from the
// field with the warning for one another command holds, Clear and Default; the field's capture
// loop; the settings folder and the key table's file, whose failed save keeps the old file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/ui/KeyAssignDlg.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/MessageLoop.h"
#include "platform/win32/ShellFolder.h"

namespace {

// Built during static initialisation, before gtest runs a test, so an application object already
// exists when the fixtures create windows.
CWinApp theApp("ZepFrameworkKeyDialogTest");

// Base flags of a virtual key in these tables. Modifiers are or-ed on top, so kVirt | FCONTROL is
// 0x0B; a command without a key carries 0x01 instead.
constexpr BYTE kVirt = 0x03;

// Returns a heap group that the caller hands to a list. The commands arrive as temporaries in the
// vector, so each is copied to the heap; the array stores pointers that must outlive this call.
CKeyCommandGroup* Group(const char* name, std::vector<CKeyCommand> commands) {
  auto* g = new CKeyCommandGroup(name);
  for (const CKeyCommand& c : commands) g->m_commands.Add(new CKeyCommand(c));
  return g;
}

// Packs a command's key as its constructor takes it: flags in the low byte, key code in the high
// word. Key(0x0B, 'C') gives 0x0043000B. The cast comes before the shift so that the shift is done
// unsigned.
DWORD Key(BYTE flags, WORD key) { return flags | (static_cast<DWORD>(key) << 16); }

// Allocates new groups on every call, so two lists filled here hold equal contents but share no
// object. The Default test depends on that: a change to the working table must not reach the
// defaults.
void FillTable(CKeyCommandGroupList& list) {
  list.AddTail(Group("&Edit", {CKeyCommand(Key(kVirt | FCONTROL, 'C'), 57634, "&Copy"),
                               CKeyCommand(Key(kVirt | FCONTROL, 'V'), 57637, "&Paste")}));
  // The doubled ampersand stands for a literal one, against the single mnemonic mark in "&Edit".
  // Quiet has flags but a zero key word, which is how a command without a key looks.
  list.AddTail(Group("Tools && More", {CKeyCommand(Key(kVirt, VK_F5), 40001, "Run"),
                                       CKeyCommand(0x01, 40002, "Quiet")}));
}

class Dialog : public CKeyAssignDlg {
 public:
  using CKeyAssignDlg::CKeyAssignDlg;
  using CKeyAssignDlg::OnClear;
  using CKeyAssignDlg::OnCommandChange;
  using CKeyAssignDlg::OnDefault;
  // Stands in for a user's two clicks. Selecting a list box entry from code sends no notification,
  // so the command list is refilled by hand, and that must come before the row is selected because
  // the row number refers to the new category.
  void Choose(int group, int command) {
    m_groupList.SetCurSel(group);
    FillCommands(group);
    m_commandList.SetItemState(command, LVIS_SELECTED, LVIS_SELECTED);
    // Called directly with null arguments, so this works only while the handler reads its state
    // from the lists and not from the notification.
    OnCommandChange(nullptr, nullptr);
  }
  CString Text(int id) {
    CString s;
    GetDlgItemText(id, s);
    return s;
  }
  // IsWindowVisible is also false when a parent window is hidden. The answer therefore says
  // something about the label only because SetUp shows both the frame and the dialog.
  bool OwnerShown() { return GetDlgItem(IDC_KEY_OWNER_LABEL)->IsWindowVisible(); }
};

class KeyDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr));
    // Both tables are filled before Create: the category list already holds its two names when
    // SetUp ends, so the dialog reads the tables while it is being created.
    FillTable(dlg.m_workGroups);
    FillTable(dlg.m_defaultGroups);
    ASSERT_TRUE(dlg.Create(IDD_SHORTCUT_KEYS, &parent));
    dlg.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    dlg.DestroyWindow();
    parent.DestroyWindow();
  }
  // Looks the command up again on each call, because OnDefault replaces the groups of the working
  // table and a pointer kept across it would be stale. Group and index must exist; neither is
  // checked.
  CKeyCommand* Command(int group, int index) {
    POSITION p = dlg.m_workGroups.FindIndex(group);
    return dlg.m_workGroups.GetNext(p)->m_commands.GetAt(index);
  }
  // Declared before the dialog, so it is destroyed after it.
  CWnd parent;
  Dialog dlg;
};

TEST_F(KeyDialog, ListsCategoriesWithoutMnemonicsAndTheirKeys) {
  ASSERT_EQ(dlg.m_groupList.GetCount(), 2);
  CString name;
  dlg.m_groupList.GetText(0, name);
  EXPECT_STREQ(name, "Edit");
  dlg.m_groupList.GetText(1, name);
  // Only the single mnemonic mark is removed; the pair "&&" turns into one ampersand.
  EXPECT_STREQ(name, "Tools & More");
  EXPECT_EQ(dlg.m_groupList.GetCurSel(), 0);
  ASSERT_EQ(dlg.m_commandList.GetItemCount(), 2);
  EXPECT_STREQ(dlg.m_commandList.GetItemText(0, 0), "Copy");
  EXPECT_STREQ(dlg.m_commandList.GetItemText(0, 1), "Ctrl+C");
  dlg.Choose(1, 1);
  EXPECT_STREQ(dlg.m_commandList.GetItemText(0, 1), "F5");
  EXPECT_STREQ(dlg.m_commandList.GetItemText(1, 1), "") << "no key, no text";
  dlg.Choose(0, 0);
  // The field packs keys its own way, with the code in the low byte and HOTKEYF_ modifiers above
  // it, here 0x0243. The command's FCONTROL has thus been translated, not copied.
  EXPECT_EQ(dlg.m_hotKey.GetHotKey(), static_cast<DWORD>(MAKEWORD('C', HOTKEYF_CONTROL)));
}

TEST_F(KeyDialog, KeysFromTheField) {
  dlg.Choose(0, 1);  // Paste
  // Key 0 is what the field reports while only modifiers are down. Paste starts with Ctrl+V, so
  // the zero below shows that the old key is dropped at once and not when the new one is complete.
  dlg.OnHotKey(0, 0);  // Ctrl alone
  EXPECT_EQ(Command(0, 1)->key, 0);
  EXPECT_FALSE(dlg.OwnerShown());
  EXPECT_STREQ(dlg.m_commandList.GetItemText(1, 1), "");

  dlg.OnHotKey('C', HOTKEYF_CONTROL);  // Copy's key
  EXPECT_TRUE(dlg.OwnerShown());
  // The warning shows the stored name with its mnemonic mark, while the command list shows "Copy".
  EXPECT_STREQ(dlg.Text(IDC_KEY_OWNER), "&Copy");
  EXPECT_EQ(Command(0, 0)->key, 'C') << "both hold the key";
  EXPECT_EQ(Command(0, 1)->key, 'C');
  EXPECT_EQ(Command(0, 1)->flags, kVirt | FCONTROL);

  // A key no other command holds takes the warning away again.
  dlg.OnHotKey(VK_DIVIDE, HOTKEYF_CONTROL | HOTKEYF_EXT);
  EXPECT_FALSE(dlg.OwnerShown());
  EXPECT_STREQ(dlg.m_commandList.GetItemText(1, 1), "Ctrl+Num /");
  // The field names the keypad's divide key the same way without the extended bit, and puts spaces
  // around the plus sign where the list has none.
  dlg.m_hotKey.SetKey(VK_DIVIDE, HOTKEYF_CONTROL);
  EXPECT_STREQ(dlg.Text(IDC_KEY_HOTKEY), "Ctrl + Num /");

  dlg.OnHotKey(0x24, HOTKEYF_EXT);
  EXPECT_EQ(Command(0, 1)->flags, kVirt | KEYFLAG_EXTENDED) << "Home with the navigation mark";

  // Clearing zeroes the key but leaves flags 0x01, the same state the Quiet command starts in.
  dlg.OnClear();
  EXPECT_EQ(Command(0, 1)->key, 0);
  EXPECT_EQ(Command(0, 1)->flags, 0x01);
  EXPECT_STREQ(dlg.m_commandList.GetItemText(1, 1), "");
}

TEST_F(KeyDialog, DefaultReplacesTheWorkingTableAndKeepsTheCategory) {
  // The second category is chosen because a selection that fell back to the first would otherwise
  // go unnoticed.
  dlg.Choose(1, 0);
  // Run moves from F5 to Alt+R, so finding F5 again proves that the default came back.
  dlg.OnHotKey('R', HOTKEYF_ALT);
  dlg.OnDefault();
  EXPECT_EQ(dlg.m_groupList.GetCurSel(), 1);
  EXPECT_EQ(Command(1, 0)->key, VK_F5);
  EXPECT_EQ(dlg.m_workGroups.GetCount(), 2);
  EXPECT_EQ(dlg.m_defaultGroups.GetCount(), 2) << "the defaults are copied, not moved";
}

TEST_F(KeyDialog, TheFieldCapturesUntilAQuit) {
  // Static, so that the callback can reach it without a lambda capture. It outlives a single run
  // of the test and is cleared for that reason.
  static std::vector<std::pair<UINT, UINT>> reported;
  reported.clear();
  dlg.m_hotKey.m_onChange = [](CWnd*, UINT key, UINT mods) { reported.emplace_back(key, mods); };
  // The messages are posted, not sent: they wait in the queue until the capture loop fetches them.
  dlg.m_hotKey.PostMessage(WM_KEYDOWN, VK_CONTROL, 0);
  dlg.m_hotKey.PostMessage(WM_KEYDOWN, 'A', 0);
  dlg.m_hotKey.PostMessage(WM_KEYDOWN, 0x24, 0);            // Home: Num Lock is off here
  dlg.m_hotKey.PostMessage(WM_KEYDOWN, VK_RETURN, 1 << 24);  // the keypad's Enter keeps no mark
  ::PostQuitMessage(9);
  // This call returns only when the capture loop meets the quit posted above. Without that quit
  // the loop would wait for further messages and the test would hang.
  dlg.m_hotKey.SendMessage(WM_SETFOCUS, 0, 0);  // the focus arrives: the capture runs
  MSG msg{};
  // The capture loop has taken the quit out of the queue, so it must post it again or the
  // application's outer loop would never end.
  ASSERT_TRUE(::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << "the quit is posted again";
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  // Ctrl alone reports key 0, and 'A' has no modifier because posted messages do not change the
  // key state. Home gets its mark although its lParam is 0, while Enter gets none although bit 24
  // is set: the mark follows the key code.
  EXPECT_EQ(reported, (std::vector<std::pair<UINT, UINT>>{{0, 0}, {'A', 0}, {0x24, HOTKEYF_EXT}, {VK_RETURN, 0}}));
}

// Gives each test a fresh data folder through XDG_DATA_HOME. The variable stays set after a test,
// and the next SetUp overwrites it.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/zep-keyfile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
  }
  // Also runs when SetUp failed; dir is then empty and the command has nothing to remove.
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
  std::string dir;
};

TEST_F(SettingsFile, FolderLevelsAreMadeInTurn) {
  CString out;
  // An empty path is refused and does not yield the data folder itself.
  EXPECT_FALSE(MakeSettingsFolder(out, CSIDL_LOCAL_APPDATA, ""));
  ASSERT_TRUE(MakeSettingsFolder(out, CSIDL_LOCAL_APPDATA, "VELTRA\\MERLUNE Common\\Piano"));
  // Backslashes separate the levels, the space stays part of a name, and the result ends in a
  // slash so that a file name can be appended directly.
  EXPECT_EQ(std::string(out), dir + "/VELTRA/MERLUNE Common/Piano/");
  struct stat st{};
  EXPECT_EQ(stat((dir + "/VELTRA/MERLUNE Common/Piano").c_str(), &st), 0);
  ASSERT_TRUE(MakeSettingsFolder(out, CSIDL_LOCAL_APPDATA, "VELTRA\\MERLUNE Common\\Piano")) << "existing levels are fine";
}

TEST_F(SettingsFile, AFailedSaveKeepsThePreviousFile) {
  const std::string path = dir + "/Piano2.stg";
  CKeyAssign saved;
  FillTable(saved.m_groups);
  ASSERT_TRUE(SaveKeyTableFile(saved, path.c_str()));
  CKeyAssign loaded;
  ASSERT_TRUE(LoadKeyTableFile(loaded, path.c_str()));
  ASSERT_EQ(loaded.m_groups.GetCount(), 2);
  EXPECT_EQ(loaded.GetKeyText(40001), "F5");

  // Nothing can be written beside the file: the save fails and the old table stays readable.
  ASSERT_EQ(mkdir((path + ".new").c_str(), 0700), 0);
  // A directory now occupies the name ending in ".new", so no file can be opened there. The
  // changed table has one group against the saved two, which tells the old contents from the new.
  CKeyAssign changed;
  changed.m_groups.AddTail(Group("Other", {CKeyCommand(Key(kVirt, 'Z'), 1, "Z")}));
  EXPECT_FALSE(SaveKeyTableFile(changed, path.c_str()));
  CKeyAssign again;
  ASSERT_TRUE(LoadKeyTableFile(again, path.c_str()));
  EXPECT_EQ(again.m_groups.GetCount(), 2);
  EXPECT_EQ(again.GetKeyText(57637), "Ctrl+V");

  CKeyAssign missing;
  EXPECT_FALSE(LoadKeyTableFile(missing, (dir + "/none.stg").c_str()));
}

}  // namespace
