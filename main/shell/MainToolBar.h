// The main frame's own tool bars (main, draw/edit and Window bars): a click on them never
// takes the activation from the window the user works in, and they are dragged through their
// own dock context.
#pragma once

#include "platform/afx/ui/Frame.h"

// The drag tracker of the main frame's bars: the library's, with the floating outlines
// brought in by a border on each side.
class CMainDockContext : public CDockContext {
 public:
  explicit CMainDockContext(CControlBar* pBar) : CDockContext(pBar) {}
  void AdjustOutlines() override;
  int m_cxBorder = 2;
  int m_cyBorder = 2;
};

class CMainToolBar : public CToolBar {
 public:
  // Stores the sides the bar may dock on, gives it a CMainDockContext when it has no dock
  // context yet and takes its parent as dock site when it has none; the dock site.
  CFrameWnd* EnableDocking(DWORD dwDockStyle);

 protected:
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  // On a docked bar outside every button: a drag (down) or a switch to floating (double
  // click); the frame it was docked in is activated when the bar floats afterwards.
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  // Whether a press at the point belongs to the bar's dock context.
  bool OnBackground(CPoint point) const;
  void ActivateAfterFloating(CFrameWnd* site);
};
