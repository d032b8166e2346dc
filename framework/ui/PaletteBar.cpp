/*
 * Sizes the docking bar from its component's answer and routes the mouse: with a dock context and
 * a dock bar a press drags and a double click toggles docking, otherwise both go to the base
 * toolbar.
 */
#include "framework/ui/PaletteBar.h"

BEGIN_MESSAGE_MAP(CPaletteToolBar, CTbToolBar)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CSize CPaletteToolBar::CalcFixedLayout(BOOL, BOOL horizontal) {
  // An answer of 200 x 30 becomes 208 x 30 docked horizontally and 200 x 38 at a side.
  CSize size = CalcDynamicLayout(0, IsFloating() ? kLayoutFloating : horizontal ? kLayoutHorzDock : kLayoutVertDock);
  // Room for the gripper.
  if (!IsFloating()) (horizontal ? size.cx : size.cy) += 8;
  return size;
}

void CPaletteToolBar::OnLButtonDown(UINT flags, CPoint point) {
  if (!m_pDockContext || !m_pDockBar) {
    CTbToolBar::OnLButtonDown(flags, point);
    return;
  }
  ClientToScreen(&point);
  m_pDockContext->StartDrag(point);
  FocusOwner();
}

void CPaletteToolBar::OnLButtonDblClk(UINT flags, CPoint point) {
  if (!m_pDockContext || !m_pDockBar) {
    CTbToolBar::OnLButtonDblClk(flags, point);
    return;
  }
  m_pDockContext->ToggleDocking();
}

void CPaletteToolBar::OnSetFocus(CWnd*) { FocusOwner(); }
