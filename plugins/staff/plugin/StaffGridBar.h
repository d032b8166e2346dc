// The staff window's grid bar: the framework's grid bar with the display-quantize box (note
// pictures, quarter to 64th) and the block and track boxes after its buttons, whose
// notifications (and the grid and channel boxes') go on to the frame.
#pragma once

#include "framework/view/GridBar.h"
#include "platform/afx/ui/Controls.h"

class CStaffGridBar : public CGridBar {
 public:
  // A drop-down list of that width in a separator appended to the bar.
  BOOL AddBox(CComboBox& box, UINT id, int width, CFont* font);
  // The display-quantize box, made and placed as the grid boxes are.
  BOOL AddQuantizeCombo(UINT id);
  // Selects entry index of the display-quantize box; -1 keeps the selection.
  void SelectQuantize(int index);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CImageCombo m_quantize;
};
