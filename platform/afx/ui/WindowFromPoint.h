// The window under a screen point, with the names that go with clicks handed on to it: the hit
// test (by default HTCLIENT inside the client area, HTNOWHERE elsewhere, as the toolkit draws
// every frame), the non-client button press and the class style of popups that save what they
// cover.
#pragma once

#include "platform/afx/ui/Wnd.h"

inline constexpr UINT WM_NCHITTEST = 0x0084, WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT CS_SAVEBITS = 0x0800;

// The deepest shown window of the program under the point (screen coordinates); null where
// none of its windows is.
HWND WindowFromPoint(POINT point);
