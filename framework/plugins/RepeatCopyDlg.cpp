#include "framework/plugins/RepeatCopyDlg.h"

CRepeatCopyDlg::CRepeatCopyDlg(CPlugSysDoc* document, LPCTSTR title, CWnd* parent)
    : CRepeatDlg(document, title, 0, parent) {}

BOOL CRepeatCopyDlg::OnInitDialog() {
  CRepeatDlg::OnInitDialog();
  if (CWnd* link = GetDlgItem(IDC_REPEAT_AS_LINK)) link->ShowWindow(SW_SHOW);
  // Given times: the range, with the copies going in at its end.
  if (m_timeFields && m_givenStart >= 0 && m_givenEnd >= 0) {
    m_timeFields->SetTicks(0, m_givenStart);
    m_timeFields->SetTicks(1, m_givenEnd);
    m_timeFields->SetTicks(2, m_givenEnd);
  }
  return TRUE;
}

void CRepeatCopyDlg::DoDataExchange(CDataExchange* pDX) {
  CRepeatDlg::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_REPEAT_AS_LINK, m_insertAsLink);
}

int CRepeatCopyDlg::RepeatEvents(int start, int end, int insert) {
  const int result = RepeatCopy(start, end, insert);
  // The base keeps the dialog open for any positive result: here only 1 does.
  return result == 0 || result == 1 ? result : E_FAIL;
}
