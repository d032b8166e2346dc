// Controls placed on a toolbar right of its last button, each behind a separator of its width.
#pragma once

#include "platform/afx/ui/Frame.h"

// The rectangle a control of width x height starts at: right of the bar's last button.
CRect BarControlRect(CToolBar& bar, int width, int height);
// Appends the separator that keeps the control id's room (its width and 4 pixels).
BOOL AppendControlSeparator(CToolBar& bar, UINT id, int width);
