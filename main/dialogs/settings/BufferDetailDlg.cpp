/*
 * Edits a buffer count and a size multiplier, and recalculates the shown times after each edit
 * that passes the range checks in DoDataExchange. Changing the count refreshes only the latency,
 * while changing the size refreshes the time of one buffer as well.
 */
#include "main/dialogs/settings/BufferDetailDlg.h"

#include "platform/afx/ui/SpinButtonCtrl.h"

namespace {
constexpr UINT IDS_SAMPLE = 3061;
}

BEGIN_MESSAGE_MAP(CBufferDetailDlg, CDialog)
  ON_EN_CHANGE(kBuffers, &CBufferDetailDlg::OnBuffersChange)
  ON_EN_CHANGE(kSize, &CBufferDetailDlg::OnSizeChange)
END_MESSAGE_MAP()

CBufferDetailDlg::CBufferDetailDlg(CWnd* parent) : CDialog(IDD, parent) {}

CString CBufferDetailDlg::DurationText(int buffers, int base, int size, int rate) {
  const double perMs = rate * 0.001;
  CString text;
  if (perMs != 0) text.Format("%.1f msec", static_cast<double>(buffers) * base * size / perMs);
  return text;
}

void CBufferDetailDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kBuffers, m_buffers);
  DDV_MinMaxInt(pDX, m_buffers, 2, 32);
  DDX_Text(pDX, kSize, m_size);
  DDV_MinMaxInt(pDX, m_size, 1, 8);
}

BOOL CBufferDetailDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString sample, base;
  sample.LoadString(IDS_SAMPLE);
  base.Format("%d %s x", m_base, static_cast<LPCTSTR>(sample));
  SetDlgItemText(kBaseText, base);
  ShowDurations(true);
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kBuffersSpin))) spin->SetRange32(2, 32);
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kSizeSpin))) spin->SetRange32(1, 8);
  // Change notifications are ignored until here, so none can read back controls that are still
  // being set up.
  m_ready = true;
  return TRUE;
}

// Latency counts one buffer fewer than is set: 4 buffers of 512 x 2 samples at 44100 give 3 x 1024
// / 44.1, shown as 69.7 msec.
void CBufferDetailDlg::ShowDurations(bool bufferTime) {
  if (bufferTime) SetDlgItemText(kBufferTime, DurationText(1, m_base, m_size, m_rate));
  SetDlgItemText(kLatency, DurationText(m_buffers - 1, m_base, m_size, m_rate));
}

void CBufferDetailDlg::OnBuffersChange() {
  if (m_ready && UpdateData(TRUE)) ShowDurations(false);
}

void CBufferDetailDlg::OnSizeChange() {
  if (m_ready && UpdateData(TRUE)) ShowDurations(true);
}
