// Private to the window layer: the input filter, idle processing, mouse capture and cursors.
#pragma once

#include "platform/afx/ui/internal/WndRecord.h"

namespace zep::ui {

void InstallInputFilter();
void KickIdle();
void StartIdle();
HWND CaptureWindow();
void SetCaptureWindow(HWND h);
// A destroyed window stops capturing the mouse (no WM_CAPTURECHANGED: it has gone).
void ForgetCapture(HWND h);
void ApplyCursor(WndRecord* rec);
HCURSOR CurrentCursor();
HCURSOR ChangeCursor(HCURSOR h);

}  // namespace zep::ui
