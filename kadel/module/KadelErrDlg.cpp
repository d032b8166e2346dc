/*
 * Shows an engine error in a dialog and remembers whether the user wants to see it again. Type,
 * text and display flag are kept in members, so they can be set before the window exists: the
 * methods that fill the controls do nothing without a window, and OnInitDialog runs them once it
 * is there.
 */
#include "kadel/module/KadelErrDlg.h"

#include "kadel/loader/ExString.h"
#include "platform/afx/ui/Button.h"
#include "platform/afx/ui/GdiTypes.h"
#include "platform/afx/ui/Static.h"

BEGIN_MESSAGE_MAP(CKadelErrDlg, CDialog)
  ON_BN_CLICKED(CKadelErrDlg::kNoMore, &CKadelErrDlg::OnNoMore)
END_MESSAGE_MAP()

CKadelErrDlg::CKadelErrDlg() : CDialog(IDD) {}

CKadelErrDlg::CKadelErrDlg(unsigned int type, CString text, int disp)
    : CDialog(IDD), m_text(text), m_type(type), m_disp(disp) {}

void CKadelErrDlg::SetType(unsigned int type) {
  m_type = type;
  ResetIcnType();
}

void CKadelErrDlg::SetDisp(int disp) {
  m_disp = disp;
  ResetChkDisp();
}

void CKadelErrDlg::GetAllMsg(CString* out) const {
  if (out) *out = m_text;
}

void CKadelErrDlg::SetAllMsg(CString text) {
  m_text = text;
  SeparateAllMsg();
}

void CKadelErrDlg::Get(unsigned int* type, CString* text, int* disp) const {
  if (type) *type = m_type;
  if (text) *text = m_text;
  if (disp) *disp = m_disp;
}

// Goes through the setters so that an open window is updated too.
void CKadelErrDlg::Set(unsigned int type, CString text, int disp) {
  SetType(type);
  SetAllMsg(text);
  SetDisp(disp);
}

void CKadelErrDlg::ResetChkDisp() {
  if (!m_hWnd) return;
  // The box means the opposite of the flag: it is ticked when m_disp is 0.
  if (auto* box = static_cast<CButton*>(GetDlgItem(kNoMore))) box->SetCheck(m_disp == 0 ? 1 : 0);
}

void CKadelErrDlg::ResetIcnType() {
  if (!m_hWnd) return;
  auto* icon = static_cast<CStatic*>(GetDlgItem(kIcon));
  if (!icon) return;
  LPCSTR which = IDI_APPLICATION;
  // Only the icon bits count: 0x34 gives 0x30, the exclamation mark.
  switch (m_type & 0xF0) {
    case 0x10: which = IDI_HAND; break;
    case 0x20: which = IDI_QUESTION; break;
    case 0x30: which = IDI_EXCLAMATION; break;
    case 0x40: which = IDI_ASTERISK; break;
    default: break;
  }
  icon->SetIcon(::LoadIcon(nullptr, which));
}

void CKadelErrDlg::SeparateAllMsg() {
  if (!m_hWnd) return;
  const UINT lines[] = {kTitle, kContent, kClass, kMember, kDetail};
  // All five lines are emptied first, since a shorter message ends the loop below early and would
  // leave old text standing.
  for (UINT id : lines) SetDlgItemText(id, "");
  // Split at CR and LF; runs of them count as one, and a double-byte character is never cut.
  CExString rest = m_text;
  for (UINT id : lines) {
    if (rest.IsEmpty()) break;
    CString next;
    const CString token = rest.GetTokenMultiByte(&next, "\r\n");
    SetDlgItemText(id, token);
    rest = next;
  }
}

INT_PTR CKadelErrDlg::DoModal() { return m_disp == 0 ? IDOK : CDialog::DoModal(); }

BOOL CKadelErrDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ResetIcnType();
  ResetChkDisp();
  SeparateAllMsg();
  return TRUE;
}

void CKadelErrDlg::OnNoMore() {
  auto* box = static_cast<CButton*>(GetDlgItem(kNoMore));
  // Stored at the click, so the choice holds however the dialog is closed.
  m_disp = box && box->GetCheck() ? 0 : 1;
}
