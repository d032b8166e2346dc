/*
 * Hands six controls to a time-edit group and, on OK, keeps the ticks it reads for the caller.
 */
#include "plugins/list/LocationDlg.h"

BOOL CLocationDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  static const UINT ids[6] = {7000, 7010, 7001, 7011, 7002, 7012};
  if (!m_group.Attach(this, m_location, ids)) AfxThrowMemoryException();
  return TRUE;
}

void CLocationDlg::OnOK() {
  m_location = m_group.GetTicks(0);
  CDialog::OnOK();
}
