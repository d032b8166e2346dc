// Private to the window layer: the input filter, idle processing, mouse capture and cursors.
#pragma once

#include "platform/afx/ui/internal/WndRecord.h"

class QKeyEvent;

namespace zep::ui {

void InstallInputFilter();
void KickIdle();
void StartIdle();
HWND CaptureWindow();
void SetCaptureWindow(HWND h);
// A destroyed window stops capturing the mouse (no WM_CAPTURECHANGED: it has gone).
void ForgetCapture(HWND h);
void ApplyCursor(WndRecord* rec);
// A key message that a window's PreTranslateMessage dispatched on, during the filter's
// pre-translation of the key it came from, reaches the control's own widget as that key (an
// edit taking its keys before the frame's accelerators); FALSE for any other message.
bool DeliverFilteredKey(WndRecord* rec, const MSG* message);
// A key first given to a window other than `rec` (a child that left it), which the toolkit offers
// on to the child's parents: as with any keyboard, only the focused window sees a key.
bool KeyOfAnotherWindow(const QKeyEvent* e, const WndRecord* rec);
// The Shift, Ctrl and Alt that keybd_event holds down (Qt::KeyboardModifiers bits): they are
// down for GetKeyState too, whether or not a window had the focus to take the key.
int SynthesizedModifiers();
HCURSOR CurrentCursor();
HCURSOR ChangeCursor(HCURSOR h);

}  // namespace zep::ui
