/*
 * Runs the two repeat-number dialogs on one shared count. OnInitDialog puts the caller's values
 * into the controls, spin clicks step the count in OnNotify, and OK takes over typed text through
 * ReadCount. The count is kept in the member and not in the spin's position, so both paths read
 * the edit again before using it.
 */
#include "plugins/staff/dialogs/RepeatDlgs.h"

#include <cstdlib>

namespace {
UINT EndingBox(int bit) { return bit < 6 ? IDC_ENDING_FIRST + static_cast<UINT>(bit) : 1087; }
}  // namespace

// Typed 200 with a top of 129 becomes 129, and -3 with a minimum of 1 becomes 1. Text that starts
// with no number reads as 0 and changes nothing.
void CRepeatNumberDlg::ReadCount() {
  CString text;
  GetDlgItemText(IDC_REPEAT_NUMBER, text);
  const int typed = std::atoi(text);
  if (typed == 0) return;
  m_nCount = typed < m_nMinimum ? m_nMinimum : typed > m_nTop ? m_nTop : typed;
}

void CRepeatNumberDlg::ShowCount() {
  CString text;
  text.Format("%d", m_nCount);
  SetDlgItemText(IDC_REPEAT_NUMBER, text);
}

BOOL CRepeatNumberDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (!hdr || hdr->idFrom != IDC_REPEAT_NUMBER_SPIN || hdr->code != UDN_DELTAPOS) return CDialog::OnNotify(wParam, lParam, pResult);
  // The spin only steps: the count is the edit's number when it lies in range.
  CString text;
  GetDlgItemText(IDC_REPEAT_NUMBER, text);
  const int typed = std::atoi(text);
  // Out-of-range text is dropped here, not clamped: with 5 held and 500 typed, a step up shows 6.
  if (typed >= m_nMinimum && typed <= m_nTop) m_nCount = typed;
  const int delta = reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta;
  if (delta < 0 && m_nCount > m_nMinimum) --m_nCount;
  if (delta > 0 && m_nCount < m_nTop) ++m_nCount;
  ShowCount();
  // A nonzero result keeps the spin from moving its own position.
  if (pResult) *pResult = 1;
  return TRUE;
}

BOOL CRepeatCountDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_REPEAT_LABEL, m_strLabel);
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_REPEAT_NUMBER_SPIN))) spin->SetRange32(0, 127);
  ShowCount();
  return TRUE;
}

void CRepeatCountDlg::OnOK() {
  ReadCount();
  CDialog::OnOK();
}

BOOL CRepeatEndingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_nMinimum == 0)
    for (UINT id : {IDC_REPEAT_NUMBER, IDC_REPEAT_NUMBER_SPIN})
      if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(FALSE);
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_REPEAT_NUMBER_SPIN))) spin->SetRange32(0, 127);
  ShowCount();
  for (int bit = 0; bit < 7; ++bit) CheckDlgButton(static_cast<int>(EndingBox(bit)), (m_endings >> bit) & 1 ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CRepeatEndingDlg::OnOK() {
  m_endings = 0;
  // Boxes "1" and "3" ticked give 1 | 4 = 5.
  for (int bit = 0; bit < 7; ++bit)
    if (IsDlgButtonChecked(static_cast<int>(EndingBox(bit))) == BST_CHECKED) m_endings = static_cast<BYTE>(m_endings | 1 << bit);
  if (m_nMinimum != 0) ReadCount();
  CDialog::OnOK();
}
