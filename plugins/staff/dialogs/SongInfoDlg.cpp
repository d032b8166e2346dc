/*
 * Moves values between the members and the controls of two dialogs. The song texts go both ways
 * through data exchange; the tuplet dialog only attaches its boxes there, which must happen before
 * OnInitDialog fills them.
 */
#include "plugins/staff/dialogs/SongInfoDlg.h"

#include <string>

void CSongInfoDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_SONG_ARRANGER, m_strArranger);
  DDX_Text(pDX, IDC_SONG_COMPOSER, m_strComposer);
  DDX_Text(pDX, IDC_SONG_TITLE, m_strTitle);
}

void CTupletDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TUPLET_UNIT, m_unitBox);
  DDX_Control(pDX, IDC_TUPLET_NOTES, m_noteBox);
}

BOOL CTupletDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (const char* unit : {"Whole", "Half", "4", "8", "16", "32"}) m_unitBox.AddString(unit);
  for (int n = 3; n <= 15; ++n) m_noteBox.AddString(std::to_string(n).c_str());
  m_noteBox.SetCurSel(m_nNoteCount - 1);
  m_unitBox.SetCurSel(2);
  return TRUE;
}

void CTupletDlg::OnOK() {
  // Reverses the - 1 of OnInitDialog: "5" is entry 2, is stored as 3 and selects entry 2 next
  // time.
  m_nNoteCount = m_noteBox.GetCurSel() + 1;
  m_nUnit = m_unitBox.GetCurSel();
  CDialog::OnOK();
}
