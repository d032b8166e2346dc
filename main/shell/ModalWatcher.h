// While a modal dialog of the program is up, the program's other frame windows (and the floating
// window list) are disabled and the floating tool bars registered here are hidden; when it is
// gone, what was disabled or hidden here comes back. It follows the window layer's modal-loop
// signals, which arrive on the user-interface thread; a dialog opened from a dialog changes
// nothing until the first has ended.
#pragma once

#include <mutex>
#include <vector>

#include "platform/afx/ui/Bars.h"

class CModalDlgCheck {
 public:
  CModalDlgCheck() = default;
  ~CModalDlgCheck() { Stop(); }
  CModalDlgCheck(const CModalDlgCheck&) = delete;
  CModalDlgCheck& operator=(const CModalDlgCheck&) = delete;

  void Start();
  void Stop();
  bool IsRunning() const { return m_running; }
  // A window disabled as well while a dialog is up (the window list), or null.
  void SetExtraWindow(HWND window);
  void AddBar(CControlBar* bar);
  void RemoveBar(CControlBar* bar);
  bool IsDialogHandled() const;

  // A dialog that makes the others wait: a window with a modal frame that is not a tool window.
  static bool IsModalDialog(HWND window);
  // A top-level frame: caption, system menu, sizing frame and a title style.
  static bool IsFrameWindow(HWND window);

 private:
  static void OnModal(void* self, HWND modal, BOOL begin);
  void Begin(HWND modal);
  void End();
  void HideBars(bool hide);

  struct BarEntry {
    CControlBar* bar;
    HWND miniFrame;
    bool hidden;
  };
  // The first registered bar not yet `done`, copied under the lock; false when none is left.
  bool TakeBar(const std::vector<CControlBar*>& done, BarEntry* entry);
  // The entry's state written back, when its bar is still registered.
  void KeepBarState(const BarEntry& entry);
  mutable std::mutex m_lock;
  bool m_running = false;
  int m_depth = 0;          // nested modal loops
  bool m_handled = false;   // the outermost one is being handled
  HWND m_owner = nullptr;   // the dialog's own owner, which it disables itself
  HWND m_extra = nullptr;
  bool m_extraDisabled = false;
  std::vector<HWND> m_disabled;  // the frames this watcher disabled, and only those
  std::vector<BarEntry> m_bars;
};
