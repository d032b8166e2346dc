// Handing work to other programs: a file or an address opened with the desktop's own handler
// for it (a browser for a web page, say), or a program started with a command line.
#pragma once

#include "platform/win32/Types.h"

// Starts the desktop's opener (xdg-open) on `target` and returns without waiting for it; FALSE
// when it could not be started. The opener is looked up on PATH.
BOOL AfxOpenWithDesktop(LPCTSTR target);
// Tests see the targets instead: while a hook is set, AfxOpenWithDesktop hands it the target
// and answers its result; null puts the desktop's opener back.
void AfxSetDesktopOpenerHook(BOOL (*hook)(LPCTSTR target));
// Starts `program` (a path, or a name looked up on PATH) with the command line `arguments`
// (split at spaces outside double quotes) and returns without waiting for it; FALSE when it
// could not be started.
BOOL AfxStartProgram(LPCTSTR program, LPCTSTR arguments);
