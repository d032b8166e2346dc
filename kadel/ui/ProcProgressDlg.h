// The run's modeless progress dialog. After a run it winds down on a timer: ten steps of 300 ms
// from 0 to 90, then it tells its owner, which destroys it.
#pragma once

#include <chrono>
#include <vector>

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ProgressCtrl.h"

namespace zep::kadel::ui {

// Posted to the owner when the wind-down has ended.
inline constexpr UINT WM_PROGRESS_DONE = WM_USER + 310;

class CProcProgressDlg : public CDialog {
 public:
  static constexpr UINT kTimerId = 1, kStepMs = 300, kSteps = 10;

  CProcProgressDlg() = default;
  BOOL Create(CWnd* parent);
  int SetPos(int pos);  // 1
  // A step of the engine's own: the bar takes it once a frame's time has passed since it last
  // moved (the engine moves it on for every event it writes, faster than the eye follows).
  void Step(int pos);
  int GetPos() const;
  // Starts the wind-down; the owner gets WM_PROGRESS_DONE after the last step.
  void WindDown(CWnd* owner);
  bool IsWindingDown() const { return m_step >= 0; }
  // The positions given so far, in order (0 to 100).
  const std::vector<int>& Shown() const { return m_shown; }

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  CProgressCtrl m_bar;
  CWnd* m_owner = nullptr;
  int m_step = -1;
  std::vector<int> m_shown;
  std::chrono::steady_clock::time_point m_moved{};
};

}  // namespace zep::kadel::ui
