/*
 * Edits the processing preferences on working copies: the constructor reads them from the setting,
 * the dialog changes the copies, and the data exchange writes them back once OK has been pressed.
 * The velocity has no exchange line of its own; it lives in m_velo, which typing and the spin
 * button update through ShowVelocity and StepVelocity. Leaving the edit or pressing Enter in it
 * commits the typed text.
 */
#include "kadel/ui/PrefDlg.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "kadel/shell/KadelPref.h"
#include "platform/afx/ui/Messages.h"

namespace zep::kadel::ui {

bool ParseVelocityText(const CString& text, int* velocity) {
  const std::string& s = text.str();
  long v = 0;
  if (!s.empty()) {
    char* end = nullptr;
    errno = 0;
    // Base 0 reads "0x40" as 64 and "010" as 8. A number too large for long comes back as the
    // largest long and ends at 127.
    v = std::strtol(s.c_str(), &end, 0);
    if (end == s.c_str() || *end != '\0') return false;
  }
  *velocity = static_cast<int>(std::clamp(v, 0L, 127L));
  return true;
}

BEGIN_MESSAGE_MAP(CKadelPrefDlg, CDialog)
  ON_EN_KILLFOCUS(CKadelPrefDlg::kVeloEdit, &CKadelPrefDlg::OnVeloKillFocus)
  ON_NOTIFY(UDN_DELTAPOS, CKadelPrefDlg::kVeloSpin, &CKadelPrefDlg::OnVeloDelta)
  ON_BN_CLICKED(CKadelPrefDlg::kVeloLimit, &CKadelPrefDlg::OnVeloLimitClicked)
END_MESSAGE_MAP()

CKadelPrefDlg::CKadelPrefDlg(CWnd* panel, CKadelPrefSetting* setting)
    : CDialog(kTemplate, panel), m_pPanel(panel), m_pSetting(setting) {
  if (!setting) return;
  m_wrkVceOutput = setting->GetWrkVceOutput();
  m_tad = setting->GetTAD();
  m_veloMusi = setting->GetVeloMusi();
  m_veloLimit = setting->GetVeloLimit();
  m_velo = setting->GetVelo();
  m_exiPath = setting->GetExiPath();
  // The setting counts these choices from 1 and the radio group from 0; the write-back adds the 1
  // again.
  m_initSep = setting->GetInitSep() - 1;
  m_blkEvntPriority = setting->GetBlkEvntPriority();
}

void CKadelPrefDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kVeloSpin, m_spin);
  DDX_Control(dx, kVeloEdit, m_edit);
  DDX_Check(dx, kVoiceOutput, m_wrkVceOutput);
  DDX_Check(dx, kShowChannels, m_tad);
  DDX_Check(dx, kVeloMusi, m_veloMusi);
  DDX_Check(dx, kVeloLimit, m_veloLimit);
  DDX_Radio(dx, kMutedUsed, m_initSep);
  DDX_Radio(dx, kBlockFirst, m_blkEvntPriority);
  // The exchange also runs when the dialog opens, so direction and OK flag are both checked before
  // anything reaches the setting.
  if (!m_okPressed || !m_pSetting || !dx->m_bSaveAndValidate) return;
  m_pSetting->SetWrkVceOutput(m_wrkVceOutput);
  m_pSetting->SetTAD(m_tad);
  m_pSetting->SetVeloMusi(m_veloMusi);
  m_pSetting->SetVeloLimit(m_veloLimit);
  m_pSetting->SetVelo(m_velo);
  m_pSetting->SetExiPath(m_exiPath);
  m_pSetting->SetInitSep(m_initSep + 1);
  m_pSetting->SetBlkEvntPriority(m_blkEvntPriority);
  // The default block name stays the one the setting holds.
}

BOOL CKadelPrefDlg::OnInitDialog() {
  m_okPressed = 0;
  CDialog::OnInitDialog();
  if (m_pPanel) ShowVelocity(m_velo, m_veloLimit);
  return TRUE;
}

void CKadelPrefDlg::ShowVelocity(int v, BOOL enable) {
  v = std::clamp(v, 0, 127);
  char text[16];
  std::snprintf(text, sizeof text, "%d", v);
  m_edit.SetWindowText(text);
  m_spin.SetRange32(0, 127);
  m_spin.SetPos(v);
  m_velo = v;
  m_edit.EnableWindow(enable);
  m_spin.EnableWindow(enable);
}

void CKadelPrefDlg::CommitVelocity() {
  CString text;
  m_edit.GetWindowText(text);
  int v = 0;
  // Text that is no number or means the same velocity is replaced by the stored one: with 10
  // stored, "0x0A" becomes "10".
  if (ParseVelocityText(text, &v) && v != m_velo) return ShowVelocity(v, TRUE);
  char shown[16];
  std::snprintf(shown, sizeof shown, "%d", m_velo);
  m_edit.SetWindowText(shown);
}

void CKadelPrefDlg::StepVelocity(int delta) {
  const int v = std::clamp(m_velo + delta, 0, 127);
  if (v == m_velo) return;
  m_velo = v;
  char text[16];
  std::snprintf(text, sizeof text, "%d", v);
  m_edit.SetWindowText(text);
  m_edit.SetFocus();
  m_edit.SetSel(0, -1);
}

void CKadelPrefDlg::OnVeloDelta(NMHDR* header, LRESULT* result) {
  StepVelocity(reinterpret_cast<NMUPDOWN*>(header)->iDelta);
  *result = 0;
}

void CKadelPrefDlg::OnVeloLimitClicked() {
  auto* box = static_cast<CButton*>(GetDlgItem(kVeloLimit));
  if (!box) return;
  const int state = box->GetCheck();
  if (state == BST_CHECKED) m_veloLimit = 1;
  else if (state == BST_UNCHECKED) m_veloLimit = 0;
  ShowVelocity(m_velo, m_veloLimit);
}

void CKadelPrefDlg::OnOK() {
  // Set first, because CDialog::OnOK runs the data exchange that tests it.
  m_okPressed = 1;
  CDialog::OnOK();
}

BOOL CKadelPrefDlg::PreTranslateMessage(MSG* msg) {
  if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->wParam == VK_RETURN && msg->hwnd &&
      msg->hwnd == m_edit.GetSafeHwnd()) {
    // Enter in the edit commits the number and is swallowed, or it would press the default button
    // and close the dialog.
    CommitVelocity();
    m_edit.SetSel(0, -1);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

}  // namespace zep::kadel::ui
