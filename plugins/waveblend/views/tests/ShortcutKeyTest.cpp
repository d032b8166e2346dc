// The mixer's Shortcut Key dialog on its own template (13005) and control ids: the framework's
// dialog fills that template's lists and takes the notices of its controls by their ids.
#include <gtest/gtest.h>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/waveblend/views/ShortcutKeyDialog.h"

using namespace zep::mixview;

namespace {

CWinApp theApp("ZepWaveBlendShortcutKeyTest");

CKeyCommandGroup* Group(const char* name, std::vector<CKeyCommand> commands) {
  auto* g = new CKeyCommandGroup(name);
  for (const CKeyCommand& c : commands) g->m_commands.Add(new CKeyCommand(c));
  return g;
}

void FillTable(CKeyCommandGroupList& list) {
  list.AddTail(Group("&Edit", {CKeyCommand(0x03 | FCONTROL | ('C' << 16), 27238, "&Copy"),
                               CKeyCommand(0x03 | FCONTROL | ('V' << 16), 27239, "&Paste")}));
  list.AddTail(Group("&View", {CKeyCommand(0x03 | ('A' << 16), 27224, "&AUX/BUS"),
                               CKeyCommand(0x03 | ('S' << 16), 27222, "&Send Section Display"),
                               CKeyCommand(0x01, 27225, "&Setting...")}));
}

TEST(ShortcutKeyDialog, TheMixersTemplateIsFilledAndItsControlsAreHeard) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "mixer", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr));
  CKeyAssignDlg dlg(&parent, kShortcutKeyDialog, ShortcutKeyIds());
  FillTable(dlg.m_workGroups);
  FillTable(dlg.m_defaultGroups);
  ASSERT_TRUE(dlg.Create(kShortcutKeyDialog, &parent));
  const KeyAssignIds ids = ShortcutKeyIds();
  // The lists are the template's own controls.
  EXPECT_EQ(dlg.m_groupList.GetSafeHwnd(), dlg.GetDlgItem(static_cast<int>(ids.groups))->GetSafeHwnd());
  EXPECT_EQ(dlg.m_commandList.GetSafeHwnd(), dlg.GetDlgItem(static_cast<int>(ids.commands))->GetSafeHwnd());
  EXPECT_EQ(dlg.m_hotKey.GetSafeHwnd(), dlg.GetDlgItem(static_cast<int>(ids.hotKey))->GetSafeHwnd());
  ASSERT_EQ(dlg.m_groupList.GetCount(), 2);
  EXPECT_EQ(dlg.m_commandList.GetItemCount(), 2);
  EXPECT_FALSE(dlg.GetDlgItem(static_cast<int>(ids.ownerLabel))->IsWindowVisible());

  // The category list's change shows the other group's commands.
  dlg.m_groupList.SetCurSel(1);
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ids.groups, LBN_SELCHANGE), reinterpret_cast<LPARAM>(dlg.m_groupList.m_hWnd));
  ASSERT_EQ(dlg.m_commandList.GetItemCount(), 3);
  EXPECT_STREQ(dlg.m_commandList.GetItemText(0, 0), "AUX/BUS");

  // A command chosen in the list, then Clear and Default by their buttons.
  dlg.m_commandList.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  NMHDR changed{dlg.m_commandList.m_hWnd, ids.commands, LVN_ITEMCHANGED};
  dlg.SendMessage(WM_NOTIFY, ids.commands, reinterpret_cast<LPARAM>(&changed));
  ASSERT_EQ(dlg.CurrentCommand(), dlg.CurrentGroup()->m_commands.GetAt(1));
  EXPECT_EQ(dlg.CurrentCommand()->key, 'S');
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ids.clear, BN_CLICKED), 0);
  EXPECT_EQ(dlg.CurrentGroup()->m_commands.GetAt(1)->key, 0);
  EXPECT_STREQ(dlg.m_commandList.GetItemText(1, 1), "");
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ids.defaults, BN_CLICKED), 0);
  EXPECT_EQ(dlg.CurrentGroup()->m_commands.GetAt(1)->key, 'S');
  EXPECT_EQ(dlg.m_groupList.GetCurSel(), 1) << "Default keeps the category";
  dlg.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
