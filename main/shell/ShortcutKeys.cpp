// The main window's shortcut keys: the commands that may carry one (the filled menu bar and the
// keyboard-only commands), kept in the system store, edited in the Shortcut Key dialog and
// turned into every frame's accelerator table.
#include "framework/ui/KeyAssignDlg.h"
#include "main/appstate/SystemStore.h"
#include "main/host/PluginEnumrater.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/shell/WindowListWnd.h"
#include "platform/afx/ui/Menu.h"

namespace {
constexpr UINT IDD_MAIN_SHORTCUT_KEYS = 13005;
constexpr UINT kScrollModeSwitch = 50100, kActivateTrackView = 50101;
// A plug-in type bit that decides whether its command number counts from 500 or from 650.
constexpr DWORD kTypeOpensWindow = 0x10;

// The commands that have no menu item, in the order the dialog lists them.
constexpr UINT kKeyOnlyCommands[][2] = {{50000, 50004}, {50010, 50021}, {50030, 50036}, {50040, 50043},
                                        {50050, 50053}, {50249, 50281}, {50290, 50297}, {50090, 50094},
                                        {32809, 32814}, {50060, 50067}, {50070, 50071}, {50080, 50083}};

// Shift+2 to Shift+9 open the program's own editors when they are registered.
constexpr const char* kDefaultPluginKeys[] = {
    "{2A16111D-50FA-4B2D-B43B-EEA260BD9549}", "{59C7B041-1DDB-11D5-9C06-00B0D0AC6E44}",
    "{4158E18E-7930-4089-BAC0-431E4177DF64}", "{4410C721-BBD7-11D4-A569-00B0D02DD1E5}",
    "{3583F982-EBB0-11D4-A569-00B0D02DD1E5}", "{725742D4-048C-4619-8791-E9A70B41B668}",
    "{F4987EE8-086F-42E8-A74A-0946CADE1BDD}", "{B93E71A1-1154-11D5-876F-00B0D06FF8A4}"};
constexpr BYTE kPluginKeyFlags = FVIRTKEY | FNOINVERT | FSHIFT;

// Frames rebuild their accelerator table when the assignment changed since they built it.
int g_keyGeneration = 0;

// Appends copies in the same order and does not empty the target, so a caller that wants an exact
// copy must clear it first.
void StoreToGroups(const std::vector<KeyCommandGroup>& from, CKeyCommandGroupList* to) {
  for (const KeyCommandGroup& g : from) {
    auto* group = new CKeyCommandGroup(g.name.c_str());
    for (const KeyCommand& c : g.commands) {
      auto* command = new CKeyCommand(0, c.command, c.name.c_str());
      command->flags = c.flags;
      command->key = c.key;
      group->m_commands.Add(command);
    }
    to->AddTail(group);
  }
}

// Copies everything by value, so the result doesn't depend on the dialog's or frame's command
// objects afterwards.
std::vector<KeyCommandGroup> GroupsToStore(const CKeyCommandGroupList& from) {
  std::vector<KeyCommandGroup> out;
  for (POSITION p = from.GetHeadPosition(); p;) {
    const CKeyCommandGroup* g = from.GetNext(p);
    KeyCommandGroup group{static_cast<LPCTSTR>(g->m_name), {}};
    for (INT_PTR i = 0; i < g->m_commands.GetSize(); ++i) {
      const CKeyCommand* c = g->m_commands.GetAt(i);
      group.commands.push_back({c->flags, c->key, c->command, static_cast<LPCTSTR>(c->name)});
    }
    out.push_back(std::move(group));
  }
  return out;
}

// The first line of a command's string, else `fallback`.
CString FirstLine(UINT id, LPCTSTR fallback) {
  CString text;
  if (!text.LoadString(id)) return fallback;
  // A command string may hold further text after a line break; just the part before it serves as
  // the name.
  const int cut = text.Find('\n');
  return cut >= 0 ? text.Left(cut) : text;
}
}  // namespace

// With a list, the commands are added to it and the store is left alone. With null, the store's
// own groups are copied, completed and written back, and the frames are told to rebuild.
void CMainFrame::BuildCommandList(CKeyCommandGroupList* list, BOOL withDefaults) {
  CBrevanoApp* app = GetBrevanoApp();
  CSystemStore* store = app ? app->GetSystemStore() : nullptr;
  if (!store) return;
  CKeyAssign assign;
  if (!list) StoreToGroups(store->m_keyGroups, &assign.m_groups);
  CKeyCommandGroupList* target = list ? list : &assign.m_groups;
  CMenu menu;
  // This is a separate copy of the menu, loaded for the walk and destroyed after it; the menu on
  // screen is not touched.
  if (menu.LoadMenu(IDR_MAINFRAME)) {
    FillFrameMenu(&menu);
    // These two commands are appended before AddMenuCommands walks the menu, so that it meets them
    // as items. Submenus 5 and 2 are positions counted from 0 and depend on the order of the menu
    // bar.
    if (CMenu* setup = menu.GetSubMenu(5)) setup->AppendMenu(MF_STRING, kScrollModeSwitch, FirstLine(kScrollModeSwitch, "Scroll Mode Switch"));
    if (CMenu* view = menu.GetSubMenu(2)) view->AppendMenu(MF_STRING, kActivateTrackView, FirstLine(kActivateTrackView, "Activate Track View"));
    assign.AddMenuCommands(&menu, target);
    menu.DestroyMenu();
  }
  for (const auto& range : kKeyOnlyCommands)
    for (UINT id = range[0]; id <= range[1]; ++id) assign.AddCommand(id, target);
  if (withDefaults) {
    CPluginEnumrater* plugins = app->GetPluginList();
    for (size_t row = 0; row < std::size(kDefaultPluginKeys) && plugins; ++row) {
      DWORD index = 0;
      // The index counts every plug-in passed, matching or not, because command numbers follow the
      // place in the list: index 3 gives 503 with the window bit and 653 without.
      for (POSITION p = plugins->GetHeadPosition(); p; ++index) {
        const PluginInfo& info = plugins->GetNext(p)->m_info;
        if (info.clsid.CompareNoCase(kDefaultPluginKeys[row]) != 0) continue;
        const UINT id = ((info.type & kTypeOpensWindow) ? 500 : 650) + index;
        // The key code sits in the high word and the flags in the low one. Row 0 is '2' (0x32),
        // giving 0x00320007, and row 7 is '9'.
        assign.SetCommandKey(id, CKeyCommand(kPluginKeyFlags | (static_cast<DWORD>('2' + row) << 16), static_cast<WORD>(id), ""), target);
        break;
      }
    }
    assign.ApplyAcceleratorResource(IDR_MAINFRAME, target);
  }
  if (!list) {
    store->m_keyGroups = GroupsToStore(assign.m_groups);
    ++g_keyGeneration;
  }
}

// The dialog works on copies: the work groups begin with the store's assignment, the default
// groups are built with the program's own keys. Cancelling leaves the store and the frames' tables
// as they were.
void CMainFrame::OnShortcutKey() {
  CBrevanoApp* app = GetBrevanoApp();
  CSystemStore* store = app ? app->GetSystemStore() : nullptr;
  if (!store) return;
  CKeyAssignDlg dialog(this, IDD_MAIN_SHORTCUT_KEYS);
  StoreToGroups(store->m_keyGroups, &dialog.m_workGroups);
  BuildCommandList(&dialog.m_workGroups, FALSE);
  BuildCommandList(&dialog.m_defaultGroups, TRUE);
  if (dialog.DoModal() != IDOK) return;
  store->m_keyGroups = GroupsToStore(dialog.m_workGroups);
  // Raising the number makes each frame rebuild its table the next time it calls AssignedKeys.
  ++g_keyGeneration;
  store->SaveKeyAssign();
}

// Rebuilds this frame's table when its number differs from the shared one, otherwise returns it as
// it is. The result is null without a system store.
const CKeyAssign* CMainFrame::AssignedKeys() {
  CBrevanoApp* app = GetBrevanoApp();
  CSystemStore* store = app ? app->GetSystemStore() : nullptr;
  if (!store) return nullptr;
  if (m_keyGeneration != g_keyGeneration) {
    // The store's assignment; the program's default keys (table 128) until it holds any.
    m_assignedKeys.m_groups.RemoveAll();
    StoreToGroups(store->m_keyGroups, &m_assignedKeys.m_groups);
    if (!m_assignedKeys.BuildAcceleratorTable()) {
      m_assignedKeys.m_groups.RemoveAll();
      // Passing a list keeps the defaults out of the store and leaves g_keyGeneration unchanged,
      // so this fallback can't set off another rebuild.
      BuildCommandList(&m_assignedKeys.m_groups, TRUE);
      m_assignedKeys.BuildAcceleratorTable();
    }
    m_keyGeneration = g_keyGeneration;
  }
  return &m_assignedKeys;
}

BOOL CMainFrame::TranslateAssignedKey(MSG* message) {
  CBrevanoApp* app = GetBrevanoApp();
  // AssignedKeys runs first because it may replace m_hAccel. Its non-null result also proves that
  // the application exists, which the lines below rely on.
  if (!AssignedKeys() || !m_assignedKeys.m_hAccel) return FALSE;
  // Another window active (the window list apart): only what the assignment holds goes on.
  const HWND active = ::GetActiveWindow();
  CWnd* list = app->GetWindowList();
  const HWND listWindow = list ? list->GetSafeHwnd() : nullptr;
  // With a window list, both that window and this frame count as being here; without one, just
  // this frame does.
  const bool elsewhere = listWindow ? active != listWindow && active != m_hWnd : active != m_hWnd;
  if (elsewhere && !m_assignedKeys.IsKeyAssigned(message)) return FALSE;
  // The command goes to this frame even when another window is active.
  return TranslateAccelerator(m_hWnd, m_assignedKeys.m_hAccel, message) != 0;
}
