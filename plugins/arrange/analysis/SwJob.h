// The engine job: the fourteen steps of one auto-arrangement run on a thread of their own,
// reporting only by window messages to the run dialog (the step to its progress bar, IDCANCEL
// when a check stops the run, IDOK at the end) and stopped only through its cancel flag,
// which the dialog sets from the user-interface thread.
#pragma once

#include <atomic>
#include <vector>

#include "platform/afx/ui/App.h"

class CArrangeDoc;
class CSwEngine;

class CSWJob : public CWinThread {
 public:
  static constexpr int kSteps = 14;
  static constexpr int kProgressBar = 22025;
  static constexpr UINT kSetPos = 0x402;  // PBM_SETPOS

  CSWJob() = default;
  void SetJob(HWND dialog, CArrangeDoc* doc, CSwEngine* engine, void* canvas, int replaceChords);
  void RequestCancel() { m_cancel.store(TRUE); }
  BOOL InitInstance() override;
  int Run() override;
  // The steps run, in order, for the tests that keep the object past its thread.
  const std::vector<int>& StepsRun() const { return m_steps; }

 private:
  // Runs step i; FALSE when the step needed a read bracket it could not have.
  BOOL RunStep(int i, int* result);

  HWND m_dialog = nullptr;
  CArrangeDoc* m_doc = nullptr;
  CSwEngine* m_engine = nullptr;
  void* m_canvas = nullptr;
  int m_replace = 0;
  // Written by the user-interface thread, read by the job before each step.
  std::atomic<BOOL> m_cancel{FALSE};
  std::vector<int> m_steps;
};
