// The modal window of one auto-arrangement run: it lets the engine check the editor and read
// the melody, refuses ranges of 350 measures and more, runs the engine job on its own thread
// with the step in a progress bar, and on success turns the engine's chord proposals into
// chord boxes of the canvas. It is modal over the program, so the song cannot change under
// the job, and it never goes before the job has ended.
#pragma once

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ProgressCtrl.h"
#include "platform/afx/ui/Static.h"

class CArrangeCanvas;
class CArrangeView;
class CSWJob;
class CSwEngine;

class CArrangeProgressDlg : public CDialog {
 public:
  static constexpr UINT IDD = 22008, IDC_STATUS = 22024, IDC_PROGRESS = 22025, IDC_STOP = 22096;
  explicit CArrangeProgressDlg(CWnd* parent = nullptr);
  ~CArrangeProgressDlg() override;

  BOOL StartJob(CArrangeView* view, CSwEngine* engine, CArrangeCanvas* canvas, int replaceChords);
  // 0 after the dialog closed: the run completed; 1: cancelled, refused or failed.
  int IsStopped() const { return m_stopped; }
  // The wait cursor's frame, 0 to 3, stepped by timer 1 every 300 ms while the run is under way.
  int CursorFrame() const { return m_frame; }
  static constexpr UINT_PTR kCursorTimer = 1;
  static constexpr UINT kCursorPeriod = 300, IDC_WAIT_FIRST = 22088;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Refuse();
  void SetStatus(UINT id);
  // The arrow over the Cancel button, the wait cursor's frame elsewhere.
  void ShowCursor();
  // Lets a job that still runs end before the window or the object goes.
  void WaitForJob();

  CSWJob* m_job = nullptr;
  CSwEngine* m_engine = nullptr;
  CArrangeCanvas* m_canvas = nullptr;
  CArrangeView* m_view = nullptr;
  int m_stopped = 1;
  int m_replace = 0;
  BOOL m_resumed = FALSE;
  int m_frame = 0;
};
