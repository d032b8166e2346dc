// The platform's own window behind a window of the layer, for code that hands it to a library
// drawing with the platform directly (a plug-in's editor opens inside it).
#pragma once

#include <cstdint>

#include "platform/win32/Types.h"

// On the xcb platform: the window becomes a native one (and stays so) and its X11 window id
// is returned. 0 for an unknown handle and on platforms without native windows (offscreen).
uintptr_t AfxGetNativeWindow(HWND hWnd);
