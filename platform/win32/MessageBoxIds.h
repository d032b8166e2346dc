// Message-box types and answers: one set for the window layer's message boxes and for the code
// below it that asks through a message-box interface (the song model).
#pragma once

#include "platform/win32/Export.h"
#include "platform/win32/Types.h"

ZEP_PUBLIC_BEGIN(zep_win32)

inline constexpr UINT MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_ICONHAND = 0x10,
    MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_APPLMODAL = 0, MB_SYSTEMMODAL = 0x1000,
    MB_TASKMODAL = 0x2000, MB_SETFOREGROUND = 0x10000, MB_TOPMOST = 0x40000,
    MB_TYPEMASK = 0xF, MB_ICONMASK = 0xF0;
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6,
    IDNO = 7, IDCLOSE = 8, IDHELP = 9;

ZEP_PUBLIC_END(zep_win32)
