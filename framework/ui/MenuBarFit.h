// A frame's menu bar in its rebar: as many rows high as its items need at the frame's width, and
// its look made again after the system's colours changed.
#pragma once

#include "framework/ui/MenuBar.h"
#include "platform/afx/ui/Bars.h"

// The bar gets the rows its items need at the frame's client width cx (less the band's left
// edge), at most `widest` pixels wide when that is given (other bands beside it), and places its
// items again.
void FitMenuBarRows(CReBar& reBar, CMenuDlgBar& menuBar, int cx, int widest = 0);
// The bar's font made again and the frame sized one pixel wider and back, so that every bar is
// laid out again.
void RenewMenuBarLook(CWnd& frame, CMenuDlgBar& menuBar);
