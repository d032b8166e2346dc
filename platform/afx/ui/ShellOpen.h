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
// Opens the manual page `file` (a local path), at the section `anchor` when one is given, in
// the desktop's browser. When the file is missing, the opener cannot start, or it ends without
// a program that took the page (no browser), a message box says that the manual could not be
// opened and names the file; the last of these comes once the opener has ended, after the call
// returned. FALSE when the failure is known at once. With a desktop opener hook set, the hook
// gets the page's address ("file://..." with "#anchor") and FALSE from it is such a failure.
BOOL AfxOpenHelpPage(LPCTSTR file, LPCTSTR anchor = nullptr);
// Starts `program` (a path, or a name looked up on PATH) with the command line `arguments`
// (split at spaces outside double quotes) and returns without waiting for it; FALSE when it
// could not be started.
BOOL AfxStartProgram(LPCTSTR program, LPCTSTR arguments);
