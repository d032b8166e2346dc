// A window that behaves as a dialog towards its keys, for the windows that ask for it themselves
// (a form view whose keys the frame's shortcut handling offers it).
#pragma once

#include "platform/afx/ui/Wnd.h"

// A key message of `dialog` or one of its children, handled as a dialog handles it: Tab and
// Shift+Tab move the focus between the tab stops, Escape is the dialog's Cancel and Enter its
// default command (IDOK, or a focused push button), and every other key goes to its window at
// once. TRUE when the message was the dialog's; other messages and other windows' keys FALSE.
BOOL IsDialogMessage(HWND dialog, LPMSG message);
