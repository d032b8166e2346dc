/*
 * Lets the user edit named window layouts on a working copy, m_work, so leaving without OK
 * discards the changes. The list box and m_work run in parallel: entry i of one is entry i of the
 * other, which is why adding and deleting change both together. Adding records the window
 * placements as they are at that moment.
 */
#include "main/dialogs/windows/WindowLayoutDlg.h"

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ModuleState.h"

BEGIN_MESSAGE_MAP(CWindowLayoutDlg, CDialog)
  ON_COMMAND(kAdd, &CWindowLayoutDlg::OnAdd)
  ON_COMMAND(kDelete, &CWindowLayoutDlg::OnDelete)
  ON_LBN_SELCHANGE(kList, &CWindowLayoutDlg::OnSelectionChange)
END_MESSAGE_MAP()

CWindowLayoutDlg::CWindowLayoutDlg(std::vector<LayoutRecord>* layouts, std::vector<LayoutWindow> windows, HWND mainWindow,
                                   CWnd* parent)
    : CDialog(IDD, parent), m_layouts(layouts), m_windows(std::move(windows)), m_mainWindow(mainWindow) {}

void CWindowLayoutDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_list);
}

BOOL CWindowLayoutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* del = GetDlgItem(kDelete)) del->EnableWindow(FALSE);
  m_work = *m_layouts;
  for (const LayoutRecord& layout : m_work) m_list.ListBoxAddStringWide(layout.name.c_str());
  return TRUE;
}

void CWindowLayoutDlg::OnSelectionChange() {
  if (CWnd* del = GetDlgItem(kDelete)) del->EnableWindow(m_list.GetCurSel() >= 0);
}

void CWindowLayoutDlg::OnAdd() {
  CString name;
  GetDlgItemText(kName, name);
  if (name.IsEmpty()) return;
  // Names are compared without regard to case, so adding "Mix" when "mix" exists asks first, and
  // refusing returns before anything has changed. The replacement goes to the end, not into the
  // old place.
  for (int i = 0; i < m_list.GetCount(); ++i) {
    CString entry;
    m_list.GetText(i, entry);
    if (entry.CompareNoCase(name) != 0) continue;
    if (AfxMessageBox(IDS_REPLACE_LAYOUT, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    m_list.DeleteString(static_cast<UINT>(i));
    m_work.erase(m_work.begin() + i);
    break;
  }
  LayoutRecord layout;
  layout.name = static_cast<LPCTSTR>(name);
  layout.main.length = sizeof layout.main;
  if (CWnd* main = m_mainWindow ? CWnd::FromHandle(m_mainWindow) : nullptr) main->GetWindowPlacement(&layout.main);
  for (const LayoutWindow& w : m_windows) {
    if (!w.frame || !::IsWindow(w.frame)) continue;
    LayoutRecord::Window entry;
    entry.clsid = w.clsid;
    entry.placement.length = sizeof entry.placement;
    CWnd::FromHandle(w.frame)->GetWindowPlacement(&entry.placement);
    layout.windows.push_back(entry);
  }
  m_work.push_back(layout);
  m_list.ListBoxAddStringWide(name);
  // Removing a replaced entry can take the selection with it, so the Delete button is brought up
  // to date.
  OnSelectionChange();
}

void CWindowLayoutDlg::OnDelete() {
  const int at = m_list.GetCurSel();
  if (at < 0) return;
  m_list.DeleteString(static_cast<UINT>(at));
  m_work.erase(m_work.begin() + at);
  OnSelectionChange();
}

// The base class turns Enter into the OK command while it handles the message, so the flag is
// raised just for that call and OnOK can tell this Enter from a click on OK.
BOOL CWindowLayoutDlg::PreTranslateMessage(MSG* message) {
  CWnd* name = GetDlgItem(kName);
  m_enterInName = message->message == WM_KEYDOWN && message->wParam == VK_RETURN && name && message->hwnd == name->m_hWnd;
  const BOOL done = CDialog::PreTranslateMessage(message);
  m_enterInName = false;
  return done;
}

void CWindowLayoutDlg::OnOK() {
  // Enter in the name adds what was typed.
  CWnd* name = GetDlgItem(kName);
  if (m_enterInName || (name && ::GetFocus() == name->m_hWnd)) OnAdd();
  *m_layouts = m_work;
  m_applyIndex = m_list.GetCurSel();
  CDialog::OnOK();
}

INT_PTR RunWindowLayoutDlg(CWindowLayoutDlg& dialog) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return dialog.DoModal();
}
