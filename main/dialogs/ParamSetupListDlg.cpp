/*
 * Shows the stored names and records deletions and one new name as a list of actions, leaving the
 * caller's names unchanged. SetList comes before the dialog opens; OnDelete and OnOK then append
 * actions in the order they happen.
 */
#include "main/dialogs/ParamSetupListDlg.h"

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Controls.h"

BEGIN_MESSAGE_MAP(CParamSetupListDlg, CDialog)
  ON_BN_CLICKED(CParamSetupListDlg::kDelete, &CParamSetupListDlg::OnDelete)
END_MESSAGE_MAP()

CParamSetupListDlg::CParamSetupListDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CParamSetupListDlg::SetList(const CStringList* names, int lengthLimit, LPCTSTR forbidden) {
  // Only the pointer is kept, so the names must live until OnInitDialog has copied them into the
  // list box.
  m_names = names;
  m_lengthLimit = lengthLimit;
  m_forbidden = forbidden ? forbidden : "";
}

BOOL CParamSetupListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_actions.RemoveAll();
  if (auto* edit = static_cast<CEdit*>(GetDlgItem(kNameEdit))) edit->SetLimitText(static_cast<UINT>(m_lengthLimit));
  if (auto* list = static_cast<CListBox*>(GetDlgItem(kNameList)); list && m_names)
    for (POSITION p = m_names->GetHeadPosition(); p;) list->AddString(m_names->GetNext(p));
  return TRUE;
}

void CParamSetupListDlg::OnDelete() {
  auto* list = static_cast<CListBox*>(GetDlgItem(kNameList));
  const int at = list ? list->GetCurSel() : -1;
  if (at < 0) return;
  NameListAction action;
  action.remove = 1;
  // The name is read before its row is deleted.
  list->GetText(at, action.name);
  list->DeleteString(static_cast<UINT>(at));
  m_actions.AddTail(action);
  // The following name moves up into the freed row and is selected; deleting the last row clears
  // the selection.
  list->SetCurSel(at < list->GetCount() ? at : -1);
}

void CParamSetupListDlg::Refuse(UINT message) {
  CString text;
  text.LoadString(message);
  MessageBox(text, AfxGetAppName(), MB_OK);
  if (auto* edit = static_cast<CEdit*>(GetDlgItem(kNameEdit))) {
    edit->SetSel(0, -1);
    edit->SetFocus();
  }
}

void CParamSetupListDlg::OnOK() {
  CString name;
  GetDlgItemText(kNameEdit, name);
  // An empty name accepts the deletions alone.
  if (name.IsEmpty()) {
    CDialog::OnOK();
    return;
  }
  bool exists = name == "----------";
  // Compares with the rows still shown, ignoring case, so a name just deleted can be entered again
  // and gives a delete followed by a store.
  if (auto* list = static_cast<CListBox*>(GetDlgItem(kNameList)))
    for (int i = 0; !exists && i < list->GetCount(); ++i) {
      CString entry;
      list->GetText(i, entry);
      exists = name.CompareNoCase(entry) == 0;
    }
  if (exists) {
    Refuse(kNameExists);
    return;
  }
  if (name.FindOneOf(m_forbidden) >= 0 && !m_forbidden.IsEmpty()) {
    Refuse(kNameRefused);
    return;
  }
  NameListAction action;
  action.name = name;
  m_actions.AddTail(action);
  CDialog::OnOK();
}
