// Controls placed on a toolbar right of its last button, each behind a separator of its width.
#pragma once

#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/Frame.h"

// The rectangle a control of width x height starts at: right of the bar's last button.
CRect BarControlRect(CToolBar& bar, int width, int height);
// Appends the separator that keeps the control id's room (its width and 4 pixels).
BOOL AppendControlSeparator(CToolBar& bar, UINT id, int width);
// An owner-drawn drop-down list right of the bar's last button, the scroll bar's width and 26
// pixels wide, dropping 400 pixels, behind its separator. FALSE when either cannot be made.
BOOL AppendToolbarCombo(CToolBar& bar, CComboBox& combo, UINT id);
