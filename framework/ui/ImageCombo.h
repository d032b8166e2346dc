// A drop-down list on a tool bar whose entries are the images of a tool-bar bitmap (entry i
// shows image i), with a tool tip naming the control. Escape hands the focus back to the frame.
#pragma once

#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/Controls.h"

class CImageCombo : public CComboBox {
 public:
  CImageCombo() = default;
  ~CImageCombo() override;

  // Fills the list from the tool-bar resource id (its bitmap and image size); the tool tip's text
  // is the string resource of the control id.
  BOOL LoadImages(UINT id);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

  CImageList m_imageList;
  CToolTipCtrl m_toolTip;
};
