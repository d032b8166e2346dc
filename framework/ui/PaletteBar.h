// A docking toolbar that holds a note palette component: a press on the bar drags it out of
// its dock, a double click docks or floats it, and the keyboard focus goes back to the bar's
// owner at once. Docked, the bar is as large as the component asks for along its edge, with
// room for the gripper.
#pragma once

#include "framework/ui/DockingBars.h"

class CPaletteToolBar : public CTbToolBar {
 public:
  CPaletteToolBar() : CTbToolBar(0) {}
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;

  // The layout modes CalcDynamicLayout is asked in: floating, docked along the top or bottom,
  // docked at a side.
  static constexpr DWORD kLayoutFloating = 0, kLayoutHorzDock = 8, kLayoutVertDock = 16;

 protected:
  // Gives the keyboard focus to the window that owns the bar.
  virtual void FocusOwner() = 0;
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnSetFocus(CWnd* old);
  DECLARE_MESSAGE_MAP()
};
