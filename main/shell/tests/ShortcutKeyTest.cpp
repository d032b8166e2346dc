// Setup > Shortcut Key in the program: the commands offered (the filled menu bar and the
// keyboard-only commands), the default keys, the assignment saved in the system store and used
// by the frame's keyboard, and the store's keys completed when the program starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/ui/KeyAssignDlg.h"
#include "main/appstate/SystemStore.h"
#include "main/host/PluginEnumrater.h"
#include "main/shell/tests/DialogScript.h"
#include "main/shell/WindowListWnd.h"
#include "main/shell/tests/ShellFixture.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::DialogScript;

constexpr UINT kShortcutKey = 32800, kGridBar = 33323, kTrackSelectUp = 50000, kUndo = 57643;
constexpr const char* kPianoRoll = "{2A16111D-50FA-4B2D-B43B-EEA260BD9549}";

const CKeyCommand* FindCommand(const CKeyCommandGroupList& groups, UINT id, CString* group = nullptr) {
  for (POSITION p = groups.GetHeadPosition(); p;) {
    const CKeyCommandGroup* g = groups.GetNext(p);
    for (INT_PTR i = 0; i < g->m_commands.GetSize(); ++i)
      if (g->m_commands.GetAt(i)->command == id) {
        if (group) *group = g->m_name;
        return g->m_commands.GetAt(i);
      }
  }
  return nullptr;
}

const KeyCommand* FindStored(const CSystemStore& store, UINT id) {
  for (const KeyCommandGroup& g : store.m_keyGroups)
    for (const KeyCommand& c : g.commands)
      if (c.command == id) return &c;
  return nullptr;
}

// Shows the command in the dialog's lists as a user clicks it.
void Choose(CKeyAssignDlg& d, UINT id) {
  int group = 0;
  for (POSITION p = d.m_workGroups.GetHeadPosition(); p; ++group) {
    const CKeyCommandGroup* g = d.m_workGroups.GetNext(p);
    for (INT_PTR i = 0; i < g->m_commands.GetSize(); ++i)
      if (g->m_commands.GetAt(i)->command == id) {
        d.m_groupList.SetCurSel(group);
        d.FillCommands(group);
        d.m_commandList.SetItemState(static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
        return;
      }
  }
  ADD_FAILURE() << "command " << id << " is not offered";
}

class ShortcutKeyTest : public zep::shell::test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    m_store = App().SetSystemStore(std::make_unique<CSystemStore>(Path("system2.stg")));
    // The piano roll registered as a window plug-in: its open command gets Shift+2.
    CPluginEnumrater* list = App().GetPluginList();
    ASSERT_NE(list, nullptr);
    m_had = list->GetCount();
    auto* entry = new CPluginTable;
    entry->m_info.clsid = kPianoRoll;
    entry->m_info.name = "Piano Roll";
    entry->m_info.type = 0x12;
    entry->m_info.nativeType = 1;
    entry->m_info.listIndex = static_cast<DWORD>(m_had);
    list->AddTail(entry);
  }
  void TearDown() override {
    ShellTest::TearDown();
    if (CPluginEnumrater* list = App().GetPluginList())
      while (list->GetCount() > m_had) list->RemoveAt(list->GetTailPosition());
    App().SetSystemStore(std::move(m_store));
  }
  CSystemStore& Store() { return *App().GetSystemStore(); }
  UINT PianoRollCommand() const { return 500 + static_cast<UINT>(m_had); }
  static BOOL Press(CMainFrame* f, UINT vk) {
    MSG m{f->m_hWnd, WM_KEYDOWN, vk, 0, 0, {}};
    return f->TranslateAssignedKey(&m);
  }
  std::unique_ptr<CSystemStore> m_store;
  INT_PTR m_had = 0;
};

// The dialog offers the menu's commands by menu, the plug-in's open command and the
// keyboard-only ones; the default list carries table 128's keys and Shift+2 for the piano roll,
// the working list the keys in force.
TEST_F(ShortcutKeyTest, TheDialogOffersTheMenusAndTheKeyboardCommands) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->BuildCommandList(nullptr, TRUE);
  struct Seen {
    bool shown = false;
    CString undoGroup, selectGroup, switchGroup;
    const CKeyCommand* undo = nullptr;
    WORD undoKey = 0, pianoKey = 0, defaultPianoKey = 0;
    BYTE pianoFlags = 0;
    CString trackSelect;
    bool gridBarOffered = false;
  } seen;
  DialogScript<CKeyAssignDlg> script;
  script.script = [&](CKeyAssignDlg& d) {
    seen.shown = true;
    if (const CKeyCommand* c = FindCommand(d.m_workGroups, kUndo, &seen.undoGroup)) seen.undoKey = c->key;
    if (const CKeyCommand* c = FindCommand(d.m_workGroups, kTrackSelectUp, &seen.selectGroup)) seen.trackSelect = c->name;
    FindCommand(d.m_workGroups, 50100, &seen.switchGroup);
    seen.gridBarOffered = FindCommand(d.m_workGroups, kGridBar) != nullptr;
    if (const CKeyCommand* c = FindCommand(d.m_workGroups, PianoRollCommand())) seen.pianoKey = c->key;
    if (const CKeyCommand* c = FindCommand(d.m_defaultGroups, PianoRollCommand())) {
      seen.defaultPianoKey = c->key;
      seen.pianoFlags = c->flags;
    }
    d.EndDialog(IDCANCEL);
  };
  ASSERT_EQ(script.Run(f, kShortcutKey), 1);
  EXPECT_EQ(seen.undoGroup, "&Edit");
  EXPECT_EQ(seen.undoKey, 'Z');
  EXPECT_EQ(seen.selectGroup, "Others");
  EXPECT_EQ(seen.trackSelect, "Track Select Up");
  EXPECT_EQ(seen.switchGroup, "&Setup");
  EXPECT_TRUE(seen.gridBarOffered);
  EXPECT_EQ(seen.pianoKey, '2');
  EXPECT_EQ(seen.defaultPianoKey, '2');
  EXPECT_EQ(seen.pianoFlags, FVIRTKEY | FNOINVERT | FSHIFT);
  EXPECT_FALSE(std::filesystem::exists(Path("system2.stg"))) << "Cancel saves nothing";
}

// A key given in the dialog runs its command from the keyboard at once, the old default key of
// a cleared command no longer does, and the assignment is in the store's file.
TEST_F(ShortcutKeyTest, OkSavesTheAssignmentAndTheFrameUsesIt) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->BuildCommandList(nullptr, TRUE);
  ASSERT_FALSE(Press(f, 'Q'));
  const BOOL gridShown = f->GridBar().IsWindowVisible();
  DialogScript<CKeyAssignDlg> script;
  script.script = [&](CKeyAssignDlg& d) {
    Choose(d, kGridBar);
    d.OnHotKey('Q', 0);
    Choose(d, 50016);  // Fast Forward loses M
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_KEY_CLEAR, BN_CLICKED), 0);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
  ASSERT_EQ(script.Run(f, kShortcutKey), 1);
  ASSERT_TRUE(Press(f, 'Q'));
  AfxPumpPending();
  EXPECT_NE(f->GridBar().IsWindowVisible(), gridShown);
  EXPECT_FALSE(Press(f, 'M'));

  CSystemStore back(Path("system2.stg"));
  bool keysRead = false;
  ASSERT_TRUE(back.Load(nullptr, &keysRead));
  EXPECT_TRUE(keysRead);
  const KeyCommand* grid = FindStored(back, kGridBar);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->key, 'Q');
  const KeyCommand* undo = FindStored(back, kUndo);
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->key, 'Z');
  const KeyCommand* forward = FindStored(back, 50016);
  ASSERT_NE(forward, nullptr);
  EXPECT_EQ(forward->key, 0);
}

// Stored keys keep theirs when the program starts again: commands that have none in the file
// join without keys (no default key comes back), and a command gone from the program leaves.
TEST_F(ShortcutKeyTest, StoredKeysAreCompletedWithoutDefaults) {
  Store().m_keyGroups = {{"&View", {{FVIRTKEY | FNOINVERT, 'Q', kGridBar, "&Grid Bar"}, {FVIRTKEY, 'J', 33333, "&Gone"}}}};
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->BuildCommandList(nullptr, FALSE);
  const KeyCommand* grid = FindStored(Store(), kGridBar);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->key, 'Q');
  const KeyCommand* undo = FindStored(Store(), kUndo);
  ASSERT_NE(undo, nullptr) << "a menu command new to the file";
  EXPECT_EQ(undo->key, 0);
  EXPECT_EQ(FindStored(Store(), 33333), nullptr);
  ASSERT_NE(FindStored(Store(), kTrackSelectUp), nullptr);
  EXPECT_TRUE(Press(f, 'Q'));
  EXPECT_FALSE(Press(f, VK_SPACE)) << "Play or Stop has no stored key";
}

// With the window list open and the frame no longer active, a key of the assignment still runs
// the frame's command and any other key is passed on; the assignment knows only key messages.
TEST_F(ShortcutKeyTest, WithTheWindowListOpenOnlyAssignedKeysAreTranslated) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->BuildCommandList(nullptr, TRUE);
  f->SendMessage(WM_COMMAND, 32809, 0);  // the arrow tool
  App().OpenWindowList();
  CWnd* list = App().GetWindowList();
  ASSERT_NE(list, nullptr);
  list->SetActiveWindow();  // the list takes no activation: the frame is no longer active either
  ASSERT_NE(::GetActiveWindow(), f->m_hWnd);
  EXPECT_TRUE(Press(f, 'E'));  // the eraser
  AfxPumpPending();
  EXPECT_EQ(f->BlockArea().GetTool(), 32811 - 32809);
  EXPECT_FALSE(Press(f, 'J'));
  // Typed in the list itself: the first song not minimised takes its keys; Enter does nothing
  // there, and Escape closes the list.
  const auto typeInList = [&](UINT vk) {
    MSG m{App().GetWindowList()->Tree().m_hWnd, WM_KEYDOWN, vk, 0, 0, {}};
    return App().PreTranslateMessage(&m);
  };
  f->SendMessage(WM_COMMAND, 32809, 0);
  EXPECT_TRUE(typeInList('E'));
  AfxPumpPending();
  EXPECT_EQ(f->BlockArea().GetTool(), 32811 - 32809);
  CMainFrame* second = NewSong();
  ASSERT_NE(second, nullptr);
  second->BuildCommandList(nullptr, TRUE);
  second->SendMessage(WM_COMMAND, 32809, 0);
  f->SendMessage(WM_COMMAND, 32809, 0);
  f->ShowWindow(SW_MINIMIZE);
  ASSERT_TRUE(f->IsIconic());
  EXPECT_TRUE(typeInList('E'));
  AfxPumpPending();
  EXPECT_EQ(second->BlockArea().GetTool(), 32811 - 32809) << "the first song is minimised: the next takes the key";
  EXPECT_EQ(f->BlockArea().GetTool(), 0);
  EXPECT_TRUE(typeInList(VK_RETURN));
  ASSERT_NE(App().GetWindowList(), nullptr);
  typeInList(VK_ESCAPE);
  AfxPumpPending();
  EXPECT_EQ(App().GetWindowList(), nullptr);
  App().CloseWindowList();

  CKeyAssign assign;
  auto* group = new CKeyCommandGroup("&Edit");
  auto* eraser = new CKeyCommand(0, 32811, "Eraser");
  eraser->flags = FVIRTKEY | FNOINVERT;
  eraser->key = 'E';
  group->m_commands.Add(eraser);
  assign.m_groups.AddTail(group);
  ASSERT_TRUE(assign.BuildAcceleratorTable());
  const struct {
    UINT message;
    WPARAM key;
    BOOL assigned;
  } rows[] = {{WM_KEYDOWN, 'E', TRUE}, {WM_SYSKEYDOWN, 'E', TRUE}, {WM_KEYDOWN, 'J', FALSE},
              {WM_LBUTTONDOWN, 'E', FALSE}, {WM_MOUSEMOVE, 'E', FALSE}};
  for (const auto& r : rows) {
    MSG m{f->m_hWnd, r.message, r.key, 0, 0, {}};
    EXPECT_EQ(assign.IsKeyAssigned(&m), r.assigned) << r.message;
  }
}

}  // namespace
