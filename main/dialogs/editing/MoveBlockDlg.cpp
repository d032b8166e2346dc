/*
 * Asks how far or where to move a block and returns the mode together with one number. The radio
 * buttons choose between time fields made by the song, giving a position in ticks, and a signed
 * amount; EnableMode keeps only the chosen side enabled. RunMoveBlockDlg reads the result after
 * the dialog has closed.
 */
#include "main/dialogs/editing/MoveBlockDlg.h"

#include "main/dialogs/editing/SongEditing.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/SpinButtonCtrl.h"

BEGIN_MESSAGE_MAP(CMoveBlockDlg, CDialog)
  ON_COMMAND(kAbsolute, &CMoveBlockDlg::OnAbsolute)
  ON_COMMAND(kRelative, &CMoveBlockDlg::OnRelative)
END_MESSAGE_MAP()

CMoveBlockDlg::CMoveBlockDlg(ISongEditing* song, CWnd* parent) : CDialog(IDD, parent), m_song(song) {}

CMoveBlockDlg::~CMoveBlockDlg() = default;

void CMoveBlockDlg::DoDataExchange(CDataExchange* pDX) {
  // The member receives the button's index in its group: 0 for absolute, 1 for relative.
  DDX_Radio(pDX, kAbsolute, m_mode);
  DDX_Text(pDX, kAmount, m_amount);
}

BOOL CMoveBlockDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_song) m_position.reset(m_song->CreateTimeFields());
  // Without a song or attached fields m_attached is false, and the other methods then leave the
  // time fields alone.
  m_attached = m_position && m_position->Attach(this, kPositionIds, 0);
  CheckRadioButton(kAbsolute, kRelative, kAbsolute);
  OnAbsolute();
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kAmountSpin))) spin->SetRange32(-9999, 9999);
  return TRUE;
}

void CMoveBlockDlg::EnableMode(bool relative) {
  if (m_attached) m_position->Enable(relative ? FALSE : TRUE);
  for (UINT id : {kAmount, kAmountSpin})
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(relative ? TRUE : FALSE);
}

void CMoveBlockDlg::OnAbsolute() { EnableMode(false); }

void CMoveBlockDlg::OnRelative() { EnableMode(true); }

// In mode 1 an amount of -3 comes back as -3; in mode 0 the result is the position in ticks, or 0
// without attached time fields.
int CMoveBlockDlg::GetMoveValue() const {
  if (m_mode == 1) return m_amount;
  return m_attached ? m_position->GetTicks() : 0;
}

INT_PTR RunMoveBlockDlg(ISongEditing* song, CWnd* parent, int* mode, int* value) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CMoveBlockDlg dialog(song, parent);
  const INT_PTR answer = dialog.DoModal();
  // The outputs are written only on OK, so after a cancel the caller's values are unchanged.
  if (answer == IDOK) {
    *mode = dialog.m_mode;
    *value = dialog.GetMoveValue();
  }
  return answer;
}
