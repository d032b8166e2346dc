/*
 * Fills a list box with the names and uses one index both ways: the entry selected at the start
 * and the one chosen at the end.
 */
#include "main/shell/WindowListDlg.h"

#include "platform/afx/ui/ListBox.h"

BEGIN_MESSAGE_MAP(CWindowListDlg, CDialog)
  ON_LBN_DBLCLK(IDC_WINDOW_LIST, &CWindowListDlg::OnOK)
END_MESSAGE_MAP()

CWindowListDlg::CWindowListDlg(const std::vector<std::string>& names, int selected, CWnd* parent)
    : CDialog(IDD_WINDOW_LIST, parent), m_names(names), m_selection(selected) {}

BOOL CWindowListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (auto* list = static_cast<CListBox*>(GetDlgItem(IDC_WINDOW_LIST))) {
    for (const std::string& name : m_names) list->AddString(name.c_str());
    if (m_selection >= 0) list->SetCurSel(m_selection);
  }
  return TRUE;
}

void CWindowListDlg::OnOK() {
  auto* list = static_cast<CListBox*>(GetDlgItem(IDC_WINDOW_LIST));
  // Read before the base class ends the dialog; with nothing selected, GetCurSel gives -1.
  m_selection = list ? list->GetCurSel() : -1;
  CDialog::OnOK();
}
