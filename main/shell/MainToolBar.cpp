#include "main/shell/MainToolBar.h"

#include "platform/afx/ui/App.h"

void CMainDockContext::AdjustOutlines() {
  for (CRect* r : {&m_rectFrameDragHorz, &m_rectFrameDragVert}) r->DeflateRect(m_cxBorder, m_cyBorder);
}

BEGIN_MESSAGE_MAP(CMainToolBar, CToolBar)
  ON_WM_MOUSEACTIVATE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

namespace {
BOOL CALLBACK FindVisibleTopLevel(HWND window, LPARAM found) {
  if (::IsWindowVisible(window) && !(::GetWindowLong(window, GWL_STYLE) & WS_CHILD)) {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

CFrameWnd* CMainToolBar::EnableDocking(DWORD style) {
  m_dwDockStyle = style;
  if (!m_pDockContext) m_pDockContext = new CMainDockContext(this);
  if (!m_pDockSite) m_pDockSite = dynamic_cast<CFrameWnd*>(GetParent());
  if (m_pDockContext->m_pDockSite == nullptr) m_pDockContext->m_pDockSite = m_pDockSite;
  return m_pDockSite;
}

int CMainToolBar::OnMouseActivate(CWnd* desktop, UINT hit, UINT message) {
  bool visible = false;
  ::EnumWindows(&FindVisibleTopLevel, reinterpret_cast<LPARAM>(&visible));
  if (::GetActiveWindow() && visible) return MA_NOACTIVATE;
  if (IsFloating()) {
    if (CWnd* top = GetTopLevelParent()) top->SetActiveWindow();
    return MA_NOACTIVATE;
  }
  return CToolBar::OnMouseActivate(desktop, hit, message);
}

bool CMainToolBar::OnBackground(CPoint point) const { return m_pDockContext && !IsFloating() && HitTest(point) < 0; }

void CMainToolBar::ActivateAfterFloating(CFrameWnd* site) {
  if (site && m_hWnd && IsFloating()) site->ActivateFrame(-1);
}

void CMainToolBar::OnLButtonDown(UINT flags, CPoint point) {
  if (!OnBackground(point)) {
    CToolBar::OnLButtonDown(flags, point);
    return;
  }
  CFrameWnd* site = GetDockingFrame();
  ClientToScreen(&point);
  m_pDockContext->StartDrag(point);
  ActivateAfterFloating(site);
}

void CMainToolBar::OnLButtonDblClk(UINT flags, CPoint point) {
  if (!OnBackground(point)) {
    CToolBar::OnLButtonDblClk(flags, point);
    return;
  }
  CFrameWnd* site = GetDockingFrame();
  m_pDockContext->ToggleDocking();
  ActivateAfterFloating(site);
}
