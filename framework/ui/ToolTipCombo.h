// A combo box that shows a tool tip: the string resource of its control id, shown while the
// mouse is over it. Double-clicks are not shown to the tip.
#pragma once

#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/Controls.h"

class CToolTipCombo : public CComboBox {
 public:
  CToolTipCombo() = default;
  ~CToolTipCombo() override;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CToolTipCtrl m_toolTip;
};
