/*
 * Shows a run's progress on a bar, recording each position even when it isn't painted, then winds
 * down on a timer and posts the owner a message when done.
 */
#include "kadel/ui/ProcProgressDlg.h"

#include "kadel/ui/KadelUiIds.h"

namespace zep::kadel::ui {

BEGIN_MESSAGE_MAP(CProcProgressDlg, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

BOOL CProcProgressDlg::Create(CWnd* parent) { return CDialog::Create(kProgressTemplate, parent); }

BOOL CProcProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_bar.SubclassDlgItem(kProgressBar, this);
  m_bar.SetRange(0, 100);
  return TRUE;
}

int CProcProgressDlg::SetPos(int pos) {
  m_shown.push_back(pos);
  if (m_bar.GetSafeHwnd()) {
    m_bar.SetPos(pos);
    // Paints at once, without waiting for the message loop to deliver WM_PAINT.
    m_bar.UpdateWindow();
    m_moved = std::chrono::steady_clock::now();
  }
  return 1;
}

void CProcProgressDlg::Step(int pos) {
  constexpr auto kFrame = std::chrono::milliseconds(16);
  // Measured from the last painted move: after a paint at 0 ms, a step at 10 ms is only recorded,
  // one at 16 ms paints.
  if (m_bar.GetSafeHwnd() && std::chrono::steady_clock::now() - m_moved < kFrame) {
    m_shown.push_back(pos);
    return;
  }
  SetPos(pos);
}

int CProcProgressDlg::GetPos() const { return m_bar.GetSafeHwnd() ? m_bar.GetPos() : 0; }

void CProcProgressDlg::WindDown(CWnd* owner) {
  m_owner = owner;
  m_step = 0;
  SetTimer(kTimerId, kStepMs, nullptr);
}

void CProcProgressDlg::OnTimer(UINT_PTR id) {
  if (id != kTimerId || m_step < 0) return;
  SetPos(m_step * 10);
  if (++m_step < static_cast<int>(kSteps)) return;
  KillTimer(kTimerId);
  // Ignores a WM_TIMER still queued after KillTimer.
  m_step = -1;
  // Posted, so the owner's handler runs after this one returns.
  if (m_owner && m_owner->GetSafeHwnd()) m_owner->PostMessage(WM_PROGRESS_DONE, 0, 0);
}

}  // namespace zep::kadel::ui
