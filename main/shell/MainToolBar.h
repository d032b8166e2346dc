// The main frame's own tool bars (main, draw/edit and Window bars): a click on them never
// takes the activation from the window the user works in, and they are dragged through their
// own dock context.
#pragma once

#include "framework/ui/EditorBars.h"
#include "framework/view/GridBar.h"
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

// What every bar of the main frame does alike, whatever tool bar it is built on.
namespace zep::shell {
CFrameWnd* EnableMainBarDocking(CControlBar& bar, DWORD dockStyle);
// The answer to WM_MOUSEACTIVATE, or 0 for the default handling.
int MainBarMouseActivate(CControlBar& bar);
// A press (or double click, `toggle`) on a docked bar's background, at a client point: a drag
// (or a switch to floating); the frame it was docked in is activated when the bar floats then.
void MainBarBackgroundPress(CControlBar& bar, CPoint point, bool toggle);
}  // namespace zep::shell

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
};

// The draw/edit bar: the framework's interval bar ("Interval" box and spin button), behaving as
// the frame's other bars do.
class CDrawEditBar : public CIntervalBar {
 public:
  CFrameWnd* EnableDocking(DWORD dwDockStyle) { return zep::shell::EnableMainBarDocking(*this, dwDockStyle); }

 protected:
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// The Grid bar: the label "Grid" and the framework's note and kind combos, laid out at a size of
// its own: room for both combos and the label, and for the gripper when docked along a row.
class CMainGridBar : public CGridBar {
 public:
  CSize CalcDynamicLayout(int length, DWORD mode) override;
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
};
