/*
 * Gives the main frame's bars shared docking, mouse activation and drag behaviour. Two unrelated
 * base classes need the same handling, so the logic sits in free functions taking a CControlBar,
 * and each message handler forwards to them or to its own base class. EnableDocking has to come
 * first: without a dock context a background press gets only the base class's handling.
 */
#include "main/shell/MainToolBar.h"

#include "platform/afx/ui/App.h"

void CMainDockContext::AdjustOutlines() {
  // Each side moves in by the border, so with a border of 2 a 100 by 30 outline becomes 96 by 26.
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
    // One match settles the answer, so FALSE ends the enumeration here.
    return FALSE;
  }
  return TRUE;
}
}  // namespace

namespace zep::shell {
CFrameWnd* EnableMainBarDocking(CControlBar& bar, DWORD style) {
  bar.m_dwDockStyle = style;
  if (!bar.m_pDockContext) bar.m_pDockContext = new CMainDockContext(&bar);
  if (!bar.m_pDockSite) bar.m_pDockSite = dynamic_cast<CFrameWnd*>(bar.GetParent());
  // A context created above came before the site was known, so it is filled in here; a site
  // already set is kept.
  if (bar.m_pDockContext->m_pDockSite == nullptr) bar.m_pDockContext->m_pDockSite = bar.m_pDockSite;
  return bar.m_pDockSite;
}

int MainBarMouseActivate(CControlBar& bar) {
  bool visible = false;
  ::EnumWindows(&FindVisibleTopLevel, reinterpret_cast<LPARAM>(&visible));
  // GetActiveWindow is null when no window of this thread is active; only then can a floating bar
  // activate its top-level parent below.
  if (::GetActiveWindow() && visible) return MA_NOACTIVATE;
  if (bar.IsFloating()) {
    if (CWnd* top = bar.GetTopLevelParent()) top->SetActiveWindow();
    return MA_NOACTIVATE;
  }
  return 0;
}

void MainBarBackgroundPress(CControlBar& bar, CPoint point, bool toggle) {
  // Read before the drag or toggle, which may move the bar out of this frame.
  CFrameWnd* site = bar.GetDockingFrame();
  if (toggle) {
    bar.m_pDockContext->ToggleDocking();
  } else {
    bar.ClientToScreen(&point);
    bar.m_pDockContext->StartDrag(point);
  }
  // The bar's state is tested afresh, since the drag may have left it docked.
  if (site && bar.m_hWnd && bar.IsFloating()) site->ActivateFrame(-1);
}
}  // namespace zep::shell

CFrameWnd* CMainToolBar::EnableDocking(DWORD style) { return zep::shell::EnableMainBarDocking(*this, style); }

int CMainToolBar::OnMouseActivate(CWnd* desktop, UINT hit, UINT message) {
  const int answer = zep::shell::MainBarMouseActivate(*this);
  return answer ? answer : CToolBar::OnMouseActivate(desktop, hit, message);
}

bool CMainToolBar::OnBackground(CPoint point) const { return m_pDockContext && !IsFloating() && HitTest(point) < 0; }

void CMainToolBar::OnLButtonDown(UINT flags, CPoint point) {
  if (OnBackground(point)) zep::shell::MainBarBackgroundPress(*this, point, false);
  else CToolBar::OnLButtonDown(flags, point);
}

void CMainToolBar::OnLButtonDblClk(UINT flags, CPoint point) {
  if (OnBackground(point)) zep::shell::MainBarBackgroundPress(*this, point, true);
  else CToolBar::OnLButtonDblClk(flags, point);
}

BEGIN_MESSAGE_MAP(CDrawEditBar, CIntervalBar)
  ON_WM_MOUSEACTIVATE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

int CDrawEditBar::OnMouseActivate(CWnd* desktop, UINT hit, UINT message) {
  const int answer = zep::shell::MainBarMouseActivate(*this);
  return answer ? answer : CIntervalBar::OnMouseActivate(desktop, hit, message);
}

void CDrawEditBar::OnLButtonDown(UINT flags, CPoint point) {
  if (m_pDockContext && !IsFloating() && HitTest(point) < 0) zep::shell::MainBarBackgroundPress(*this, point, false);
  else CIntervalBar::OnLButtonDown(flags, point);
}

void CDrawEditBar::OnLButtonDblClk(UINT flags, CPoint point) {
  if (m_pDockContext && !IsFloating() && HitTest(point) < 0) zep::shell::MainBarBackgroundPress(*this, point, true);
  else CIntervalBar::OnLButtonDblClk(flags, point);
}

// ---------------------------------------------------------------- the Grid bar

CSize CMainGridBar::CalcDynamicLayout(int, DWORD mode) {
  // With a 17-pixel scroll bar the width is 2 * 17 + 86 = 120, or 128 with a gripper in a row.
  const int gripper = (mode & LM_HORZDOCK) && (GetBarStyle() & CBRS_GRIPPER) ? 8 : 0;
  return CSize(2 * ::GetSystemMetrics(SM_CXVSCROLL) + 86 + gripper, 26);
}

CSize CMainGridBar::CalcFixedLayout(BOOL, BOOL horizontal) {
  // Mode 0 while floating leaves out the gripper's 8 pixels.
  return CalcDynamicLayout(0, IsFloating() ? 0 : horizontal ? LM_HORZDOCK : LM_VERTDOCK);
}
