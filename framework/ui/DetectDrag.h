// Waiting after a button press for the mouse to move before a drag begins.
#pragma once

#include "platform/afx/ui/Wnd.h"

// Captures the mouse for the window and waits for the second mouse move: TRUE, with 1
// (horizontal) or 2 (vertical, the larger distance from the first move) in *direction when
// given. Escape, the left button released, the right button pressed, a lost capture or a quit
// (posted again) end the wait with FALSE. Other keys are swallowed, other messages dispatched.
BOOL DetectDrag(CWnd* wnd, int* direction);
