// The window a message box is shown over, for those who follow the modal loops: a box's begin
// signal names no window of its own.
#pragma once

#include "platform/win32/Types.h"

// The top-level window the message box being shown sits over, or null; on the user-interface
// thread.
HWND AfxGetMessageBoxOwner();
