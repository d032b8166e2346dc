#include "framework/ui/KeyAssignDlg.h"

#include <string>

#include "framework/ui/IndexedStreams.h"
#include "platform/afx/ui/MessageLoop.h"
#include "platform/com/Com.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Error.h"
#include "platform/win32/File.h"
#include "platform/win32/ShellFolder.h"

namespace {

constexpr BYTE kVirtualKeyFlags = 0x03;       // FVIRTKEY and the "no invert" bit
constexpr UINT VK_DIVIDE_KEY = 111;

bool IsModifierOrWindowsKey(UINT vk) { return (vk >= 16 && vk <= 18) || (vk >= 91 && vk <= 93); }
bool NumLockOn() { return (::GetKeyState(VK_NUMLOCK) & 1) != 0; }

WORD HeldModifiers() {
  WORD mods = 0;
  if (::GetKeyState(VK_CONTROL) < 0) mods |= HOTKEYF_CONTROL;
  if (::GetKeyState(VK_MENU) < 0) mods |= HOTKEYF_ALT;
  if (::GetKeyState(VK_SHIFT) < 0) mods |= HOTKEYF_SHIFT;
  return mods;
}

}  // namespace

CString StripMnemonics(LPCTSTR text) {
  CString out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '&') {
      if (p[1] == '&') {
        out += '&';
        ++p;
      }
      continue;
    }
    out += *p;
  }
  return out;
}

// ---------------------------------------------------------------- the hot-key field

BEGIN_MESSAGE_MAP(CKeyHotKeyCtrl, CHotKeyCtrl)
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CKeyHotKeyCtrl::SetKey(WORD key, WORD modifiers) {
  SetHotKey(key, modifiers);
  if (key != VK_DIVIDE_KEY) return;
  CString text;
  if (modifiers & HOTKEYF_CONTROL) text += "Ctrl + ";
  if (modifiers & HOTKEYF_SHIFT) text += "Shift + ";
  if (modifiers & HOTKEYF_ALT) text += "Alt + ";
  text += "Num /";
  SetWindowText(text);
}

BOOL CKeyHotKeyCtrl::CaptureMessage(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return FALSE;
  const UINT vk = static_cast<UINT>(msg.wParam);
  CWnd* parent = GetParent();
  if (IsModifierOrWindowsKey(vk)) {
    if (m_onChange) m_onChange(parent, 0, 0);
    ::DispatchMessage(&msg);
    return TRUE;
  }
  WORD mods = HeldModifiers();
  const bool extendedFlag = (msg.lParam & (1 << 24)) != 0;
  if ((extendedFlag && vk != VK_RETURN) || (!NumLockOn() && IsExtendedVirtualKey(vk))) mods |= HOTKEYF_EXT;
  SetKey(static_cast<WORD>(vk), mods);
  WORD key = 0, got = 0;
  GetHotKey(key, got);
  // A keypad key that arrives as a navigation key while Num Lock is on (Shift held) is no key.
  if (NumLockOn() && IsExtendedVirtualKey(key) && !(got & HOTKEYF_EXT)) key = 0;
  if (m_onChange) m_onChange(parent, key, got);
  return TRUE;
}

void CKeyHotKeyCtrl::OnSetFocus(CWnd* pOldWnd) {
  CHotKeyCtrl::OnSetFocus(pOldWnd);
  m_stopCapture = FALSE;
  // Waits for messages (a quit ends the capture and is posted again for the loop outside).
  while (!m_stopCapture) {
    MSG msg{};
    const BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
    if (got != TRUE) {
      if (got == FALSE) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.hwnd == GetSafeHwnd() && CaptureMessage(msg)) continue;
    ::DispatchMessage(&msg);
  }
}

void CKeyHotKeyCtrl::OnKillFocus(CWnd* pNewWnd) {
  CHotKeyCtrl::OnKillFocus(pNewWnd);
  m_stopCapture = TRUE;
}

// ---------------------------------------------------------------- the dialog

CKeyAssignDlg::CKeyAssignDlg(CWnd* parent, UINT templateId, const KeyAssignIds& ids)
    : CDialog(templateId, parent), m_ids(ids) {}

BOOL CKeyAssignDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == m_ids.groups && code == LBN_SELCHANGE) OnGroupChange();
  else if (id == m_ids.clear && code == BN_CLICKED) OnClear();
  else if (id == m_ids.defaults && code == BN_CLICKED) OnDefault();
  else if (id == m_ids.hotKey && code == EN_CHANGE) OnHotKeyTyped();
  else return CDialog::OnCommand(wParam, lParam);
  return TRUE;
}

BOOL CKeyAssignDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header || header->idFrom != m_ids.commands || header->code != LVN_ITEMCHANGED)
    return CDialog::OnNotify(wParam, lParam, result);
  OnCommandChange(header, result);
  return TRUE;
}

CKeyAssignDlg::~CKeyAssignDlg() {
  m_workGroups.RemoveAll();
  m_defaultGroups.RemoveAll();
}

void CKeyAssignDlg::OnHotKeyTyped() {
  WORD key = 0, modifiers = 0;
  m_hotKey.GetHotKey(key, modifiers);
  OnHotKey(key, modifiers);
}

void CKeyAssignDlg::HotKeyChanged(CWnd* parent, UINT key, UINT modifiers) {
  if (auto* dlg = dynamic_cast<CKeyAssignDlg*>(parent)) dlg->OnHotKey(key, modifiers);
}

BOOL CKeyAssignDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_groupList.SubclassDlgItem(m_ids.groups, this);
  m_commandList.SubclassDlgItem(m_ids.commands, this);
  m_hotKey.SubclassDlgItem(m_ids.hotKey, this);
  m_hotKey.m_onChange = &HotKeyChanged;
  CRect client;
  m_commandList.GetClientRect(&client);
  m_commandList.InsertColumn(0, "Command", LVCFMT_LEFT, client.Width() * 2 / 3);
  m_commandList.InsertColumn(1, "Key", LVCFMT_LEFT, client.Width() / 3);
  FillCategories(0);
  return TRUE;
}

void CKeyAssignDlg::ClearDisplay() {
  SetDlgItemText(m_ids.prompt, "");
  SetDlgItemText(m_ids.owner, "");
  if (CWnd* label = GetDlgItem(m_ids.ownerLabel)) label->ShowWindow(SW_HIDE);
  if (m_hotKey.GetSafeHwnd()) m_hotKey.SetKey(0, 0);
}

void CKeyAssignDlg::FillCategories(int selection) {
  m_groupList.ResetContent();
  for (POSITION p = m_workGroups.GetHeadPosition(); p;) m_groupList.AddString(StripMnemonics(m_workGroups.GetNext(p)->m_name));
  const int count = m_groupList.GetCount();
  if (count == 0) {
    m_commandList.DeleteAllItems();
    ClearDisplay();
    return;
  }
  if (selection < 0 || selection >= count) selection = 0;
  m_groupList.SetCurSel(selection);
  FillCommands(selection);
}

void CKeyAssignDlg::ShowKey(int item, const CKeyCommand& command) {
  CString text;
  if (command.key) AppendAccelKeyText(command.FlagsAndKey(), text);
  m_commandList.SetItemText(item, 1, text);
}

void CKeyAssignDlg::FillCommands(int category) {
  ClearDisplay();
  m_commandList.DeleteAllItems();
  POSITION p = m_workGroups.FindIndex(category);
  if (!p) return;
  const CKeyCommandGroup* group = m_workGroups.GetNext(p);
  for (INT_PTR i = 0; i < group->m_commands.GetSize(); ++i) {
    const CKeyCommand* command = group->m_commands.GetAt(i);
    const int item = m_commandList.InsertItem(static_cast<int>(i), StripMnemonics(command->name));
    ShowKey(item, *command);
  }
}

CKeyCommandGroup* CKeyAssignDlg::CurrentGroup() const {
  const int sel = m_groupList.GetSafeHwnd() ? m_groupList.GetCurSel() : -1;
  POSITION p = sel >= 0 ? m_workGroups.FindIndex(sel) : nullptr;
  return p ? m_workGroups.GetNext(p) : nullptr;
}

CKeyCommand* CKeyAssignDlg::CurrentCommand(int* item) const {
  CKeyCommandGroup* group = CurrentGroup();
  const int selected = m_commandList.GetSafeHwnd() ? m_commandList.GetNextItem(-1, LVNI_SELECTED) : -1;
  if (!group || selected < 0 || selected >= group->m_commands.GetSize()) return nullptr;
  if (item) *item = selected;
  return group->m_commands.GetAt(selected);
}

void CKeyAssignDlg::OnGroupChange() { FillCommands(m_groupList.GetCurSel()); }

void CKeyAssignDlg::OnCommandChange(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  ClearDisplay();
  const CKeyCommand* command = CurrentCommand();
  if (!command) return;
  WORD mods = 0;
  if (command->flags & FSHIFT) mods |= HOTKEYF_SHIFT;
  if (command->flags & FCONTROL) mods |= HOTKEYF_CONTROL;
  if (command->flags & FALT) mods |= HOTKEYF_ALT;
  if (command->flags & KEYFLAG_EXTENDED) mods |= HOTKEYF_EXT;
  m_hotKey.SetKey(static_cast<BYTE>(command->key), mods);
  CString prompt;
  if (prompt.LoadString(command->command)) {
    const int cut = prompt.Find('\n');
    if (cut >= 0) prompt = prompt.Left(cut);
  }
  SetDlgItemText(m_ids.prompt, prompt);
}

void CKeyAssignDlg::OnHotKey(UINT key, UINT modifiers) {
  int item = 0;
  CKeyCommand* command = CurrentCommand(&item);
  if (!command) return;
  BYTE flags = kVirtualKeyFlags;
  if (modifiers & HOTKEYF_SHIFT) flags |= FSHIFT;
  if (modifiers & HOTKEYF_CONTROL) flags |= FCONTROL;
  if (modifiers & HOTKEYF_ALT) flags |= FALT;
  if (modifiers & HOTKEYF_EXT) flags |= KEYFLAG_EXTENDED;
  CWnd* label = GetDlgItem(m_ids.ownerLabel);
  if (label) label->ShowWindow(SW_HIDE);
  SetDlgItemText(m_ids.owner, "");
  if (key) {
    bool found = false;
    for (POSITION p = m_workGroups.GetHeadPosition(); p && !found;) {
      const CKeyCommandGroup* g = m_workGroups.GetNext(p);
      for (INT_PTR i = 0; i < g->m_commands.GetSize() && !found; ++i) {
        const CKeyCommand* other = g->m_commands.GetAt(i);
        if (other == command || other->key != key || other->flags != flags) continue;
        found = true;
        if (label) label->ShowWindow(SW_SHOW);
        SetDlgItemText(m_ids.owner, other->name);
      }
    }
  }
  command->key = static_cast<WORD>(key);
  command->flags = flags;
  ShowKey(item, *command);
}

void CKeyAssignDlg::OnClear() {
  ClearDisplay();
  int item = 0;
  CKeyCommand* command = CurrentCommand(&item);
  if (!command) return;
  command->key = 0;
  command->flags = 0x01;
  ShowKey(item, *command);
}

void CKeyAssignDlg::OnDefault() {
  const int selection = m_groupList.GetCurSel();
  m_workGroups.RemoveAll();
  for (POSITION p = m_defaultGroups.GetHeadPosition(); p;) m_workGroups.AddTail(new CKeyCommandGroup(*m_defaultGroups.GetNext(p)));
  FillCategories(selection);
}

// ---------------------------------------------------------------- settings folder and file

BOOL MakeSettingsFolder(CString& out, int csidl, LPCTSTR relative) {
  if (!relative || !*relative) return FALSE;
  char base[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPath(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, base))) return FALSE;
  CString path = base;
  path += "/";
  const std::string levels = relative;
  size_t from = 0;
  while (from <= levels.size()) {
    const size_t to = levels.find('\\', from);
    const std::string level = levels.substr(from, to == std::string::npos ? std::string::npos : to - from);
    if (!level.empty()) {
      path += level.c_str();
      if (!::CreateDirectory(path, nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return FALSE;
      path += "/";
    }
    if (to == std::string::npos) break;
    from = to + 1;
  }
  out = path;
  return TRUE;
}

BOOL LoadKeyTableFile(CKeyAssign& table, LPCTSTR path) {
  return LoadStorageFile(path, table.m_section, [&](IStorage* section) { return table.LoadFromStorage(section); });
}

BOOL SaveKeyTableFile(const CKeyAssign& table, LPCTSTR path) {
  return SaveStorageFile(path, table.m_section, [&](IStorage* section) { return table.SaveToStorage(section); });
}
