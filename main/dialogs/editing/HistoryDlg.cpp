/*
 * Shows the song's history as a list in which the row number is the step number. OnInitDialog
 * fills it through ReadHistory, OnOK passes the selected row to GoToHistoryStep, and OnDeleteAll
 * empties it once the song has cleared its history.
 */
#include "main/dialogs/editing/HistoryDlg.h"

#include "main/dialogs/editing/SongEditing.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/ModuleState.h"

BEGIN_MESSAGE_MAP(CHistoryDlg, CDialog)
  ON_COMMAND(kDeleteAll, &CHistoryDlg::OnDeleteAll)
END_MESSAGE_MAP()

CHistoryDlg::CHistoryDlg(ISongEditing* song, CWnd* parent) : CDialog(IDD, parent), m_song(song) {}

BOOL CHistoryDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  std::vector<std::string> names;
  int current = -1;
  auto* list = static_cast<CListBox*>(GetDlgItem(kSteps));
  if (list && m_song && m_song->ReadHistory(&names, &current)) {
    for (const std::string& name : names) list->AddString(name.c_str());
    // An index of -1 selects no row.
    list->SetCurSel(current);
  }
  return TRUE;
}

void CHistoryDlg::OnDeleteAll() {
  // The list is emptied only if the song reports the edit as done, so it keeps matching the
  // history.
  if (!m_song || m_song->ClearHistory() != kEdited) return;
  if (auto* list = static_cast<CListBox*>(GetDlgItem(kSteps))) list->ResetContent();
}

void CHistoryDlg::OnOK() {
  auto* list = static_cast<CListBox*>(GetDlgItem(kSteps));
  const int chosen = list ? list->GetCurSel() : LB_ERR;
  // The dialog stays open when the step was not opened; without a selection OK simply closes it.
  if (chosen >= 0 && m_song && m_song->GoToHistoryStep(chosen) == kNotOpened) return;
  EndDialog(IDOK);
}

INT_PTR RunHistoryDlg(ISongEditing* song, CWnd* parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CHistoryDlg dialog(song, parent);
  return dialog.DoModal();
}
