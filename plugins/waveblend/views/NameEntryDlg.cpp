/*
 * Lets the user type one new name and strike existing ones from a list, recording both as steps
 * for the caller to apply. Setup has to run before the dialog opens, because OnInitDialog fills
 * the controls from what it stored. OnDelete and OnOK then append to m_results, which the caller
 * reads after IDOK.
 */
#include "plugins/waveblend/views/NameEntryDlg.h"

#include <algorithm>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/ListBox.h"

namespace zep::mixview {

BEGIN_MESSAGE_MAP(CNameEntryDlg, CDialog)
  ON_BN_CLICKED(CNameEntryDlg::kDelete, &CNameEntryDlg::OnDelete)
END_MESSAGE_MAP()

void CNameEntryDlg::Setup(std::vector<std::string> existing, int maximum, std::string forbidden, std::string proposal) {
  m_listed = std::move(existing);
  m_maximum = maximum;
  m_forbidden = std::move(forbidden);
  m_proposal = std::move(proposal);
  m_results.clear();
}

// Clashes are tested first and without regard to case, so with "Lead" listed, "LEAD" gives
// kStrNameExists. The separator text counts as taken too.
UINT CNameEntryDlg::Check(const std::string& name, const std::vector<std::string>& listed, const std::string& forbidden) {
  CString separator;
  if (!separator.LoadString(kStrNameSeparator)) separator = "----------";
  const CString text(name.c_str());
  const bool taken = text.CompareNoCase(separator) == 0 ||
                     std::any_of(listed.begin(), listed.end(), [&](const std::string& n) { return text.CompareNoCase(n.c_str()) == 0; });
  if (taken) return kStrNameExists;
  if (name.find_first_of(forbidden) != std::string::npos) return kStrNameRefused;
  return 0;
}

BOOL CNameEntryDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (auto* edit = static_cast<CEdit*>(GetDlgItem(kName))) {
    edit->SetLimitText(static_cast<UINT>(m_maximum));
    edit->SetWindowText(m_proposal.c_str());
  }
  if (auto* list = static_cast<CListBox*>(GetDlgItem(kList)))
    for (const std::string& n : m_listed) list->AddString(n.c_str());
  return TRUE;
}

void CNameEntryDlg::OnDelete() {
  auto* list = static_cast<CListBox*>(GetDlgItem(kList));
  const int at = list ? list->GetCurSel() : LB_ERR;
  if (at == LB_ERR || static_cast<size_t>(at) >= m_listed.size()) return;
  // m_listed and the list box drop the same row, so their indexes keep matching, and Check accepts
  // the deleted name again at once.
  m_results.push_back({true, m_listed[static_cast<size_t>(at)]});
  m_listed.erase(m_listed.begin() + at);
  list->DeleteString(static_cast<UINT>(at));
  // Deleting row 2 of three selects row 1, the new last one; an emptied list gives -1, which
  // selects nothing.
  list->SetCurSel(std::min(at, list->GetCount() - 1));
}

void CNameEntryDlg::OnOK() {
  CString text;
  GetDlgItemText(kName, text);
  const std::string name = static_cast<LPCTSTR>(text);
  // An empty name skips the check, so OK can return deletions alone.
  if (!name.empty()) {
    if (const UINT refused = Check(name, m_listed, m_forbidden)) {
      CString message;
      message.LoadString(refused);
      AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
      if (auto* edit = static_cast<CEdit*>(GetDlgItem(kName))) {
        edit->SetSel(0, -1);
        edit->SetFocus();
      }
      return;
    }
    m_results.push_back({false, name});
  }
  CDialog::OnOK();
}

}  // namespace zep::mixview
