/*
 * Hosts a component, made through a registered factory, inside a dockable tool bar. The factory
 * has to be set before Create, which passes it on when connecting. Docking changes and layout
 * queries go to the component, while its requests come back through the nested Host, which acts on
 * the owner frame. Keyboard focus is handed on to that owner.
 */
#include "main/shell/NotePaletteBar.h"

namespace {
CNotePaletteBar::Factory g_factory = nullptr;
}  // namespace

void CNotePaletteBar::SetFactory(Factory factory) { g_factory = factory; }

BEGIN_MESSAGE_MAP(CNotePaletteBar, CTbToolBar)
  ON_WM_DESTROY()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CNotePaletteBar::CNotePaletteBar() : CTbToolBar(0) {}

CNotePaletteBar::~CNotePaletteBar() {
  // Destroyed here, while the object is still a CNotePaletteBar, so that its own OnDestroy runs,
  // and before the component is released.
  if (m_hWnd) DestroyWindow();
  m_component.Release();
}

BOOL CNotePaletteBar::Create(CFrameWnd* owner, UINT id) {
  m_owner = owner;
  const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
  if (!CreateEx(owner, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), id)) return FALSE;
  if (m_component.Connect(&m_host, m_hWnd, g_factory)) return TRUE;
  // A bar without its component is not kept: the window goes and the caller gets FALSE.
  DestroyWindow();
  return FALSE;
}

void CNotePaletteBar::OnBarFloated() {
  m_component.OnFloated();
  // While docked, the parent frame is the owner itself, which must not become topmost.
  if (CFrameWnd* floating = GetParentFrame(); floating && floating != m_owner)
    floating->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (m_owner) m_owner->SetFocus();
}

void CNotePaletteBar::OnBarDocked() { m_component.OnDocked(GetBarStyle()); }

CSize CNotePaletteBar::CalcDynamicLayout(int, DWORD mode) { return m_component.LayoutSize(mode); }

void CNotePaletteBar::OnDestroy() {
  // Otherwise the dock bar would still list a bar whose window is gone.
  if (!IsFloating() && m_pDockBar) m_pDockBar->RemoveControlBar(this);
  CTbToolBar::OnDestroy();
}

void CNotePaletteBar::OnLButtonDown(UINT flags, CPoint point) {
  if (IsFloating() || !m_pDockContext) {
    CTbToolBar::OnLButtonDown(flags, point);
    return;
  }
  ClientToScreen(&point);
  m_pDockContext->StartDrag(point);
}

void CNotePaletteBar::OnLButtonDblClk(UINT flags, CPoint point) {
  if (IsFloating() || !m_pDockContext) {
    CTbToolBar::OnLButtonDblClk(flags, point);
    return;
  }
  m_pDockContext->ToggleDocking();
  // Called directly so that the component and the focus follow the switch.
  OnBarFloated();
}

void CNotePaletteBar::OnSetFocus(CWnd*) {
  if (m_owner) m_owner->SetFocus();
}

STDMETHODIMP CNotePaletteBar::Host::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_INotePaletteHost) {
    *ppv = static_cast<INotePaletteHost*>(this);
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP CNotePaletteBar::Host::HideRequest() {
  if (!m_bar->m_owner) return E_FAIL;
  m_bar->m_owner->ShowControlBar(m_bar, FALSE, FALSE);
  m_bar->m_owner->RecalcLayout(TRUE);
  return S_OK;
}

STDMETHODIMP CNotePaletteBar::Host::StateChanged(int flag) {
  if (!m_bar->m_owner) return E_FAIL;
  // Only flag 0 reaches the callback; other values are still answered with S_OK.
  if (flag == 0 && m_bar->m_stateChanged) m_bar->m_stateChanged();
  return S_OK;
}
