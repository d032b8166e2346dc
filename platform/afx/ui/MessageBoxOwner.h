// The window a message box or a toolkit dialog (file, colour, font or folder choice) is shown
// over, for those who follow the modal loops: such a dialog's begin signal names no window of
// its own.
#pragma once

#include "platform/win32/Types.h"

// The top-level window the message box or toolkit dialog being shown sits over, or null; on the
// user-interface thread.
HWND AfxGetMessageBoxOwner();

// For the time it lives, `owner` is the window a box or toolkit dialog sits over (one shown from
// within another restores the outer one's when it goes).
class AfxDialogOwnerScope {
 public:
  explicit AfxDialogOwnerScope(HWND owner);
  ~AfxDialogOwnerScope();
  AfxDialogOwnerScope(const AfxDialogOwnerScope&) = delete;
  AfxDialogOwnerScope& operator=(const AfxDialogOwnerScope&) = delete;

 private:
  HWND m_outer;
};
