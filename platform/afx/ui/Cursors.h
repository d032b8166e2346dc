// Cursors made from bitmaps, beside the standard ones of Wnd.h (LoadCursor, SetCursor).
#pragma once

#include "platform/afx/ui/Wnd.h"

// The cursor last set with SetCursor.
HCURSOR GetCursor();
// A monochrome cursor from its AND and XOR planes (rows padded to 16 bits); freed by DestroyCursor.
HCURSOR CreateCursor(HINSTANCE hInst, int xHotSpot, int yHotSpot, int nWidth, int nHeight, const void* pvANDPlane,
                     const void* pvXORPlane);
BOOL DestroyCursor(HCURSOR hCursor);
