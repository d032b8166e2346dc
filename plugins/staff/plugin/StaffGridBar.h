// The staff window's grid bar: the framework's grid bar with the display-quantize, block and
// track boxes after its buttons, whose notifications (and the grid and channel boxes') go on
// to the frame.
#pragma once

#include "framework/view/GridBar.h"
#include "platform/afx/ui/Controls.h"

class CStaffGridBar : public CGridBar {
 public:
  // A drop-down list of that width in a separator appended to the bar.
  BOOL AddBox(CComboBox& box, UINT id, int width, CFont* font);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
