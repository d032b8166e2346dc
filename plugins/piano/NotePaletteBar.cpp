/*
 * Hosts the palette component in a dockable tool bar window and relays calls between it and the
 * frame that owns the bar. Creating the window runs OnCreate, which connects the component to the
 * nested Host object; the component's calls then arrive at Host and go on to the owner. Without an
 * owner those calls fail with E_FAIL.
 */
#include "plugins/piano/NotePaletteBar.h"

#include "framework/doc/PlugModule.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/com/Com.h"

namespace zep::piano {
BEGIN_MESSAGE_MAP(CNotePaletteBar, CPaletteToolBar)
  ON_WM_CREATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CNotePaletteBar::~CNotePaletteBar() {
  // Destroyed here, the window still finds this class's message map, so OnDestroy runs. The
  // Release below covers a bar whose window was never made.
  if (m_hWnd) DestroyWindow();
  m_component.Release();
}

BOOL CNotePaletteBar::Create(PaletteBarOwner* owner, UINT id) {
  // Set before CreateEx, because the component connects during window creation and may call Host
  // from then on.
  m_owner = owner;
  const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_GRIPPER | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
  return CreateEx(owner ? owner->PaletteFrame() : nullptr, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), id);
}

int CNotePaletteBar::OnCreate(LPCREATESTRUCT cs) {
  if (CPaletteToolBar::OnCreate(cs) == -1) return -1;
  // A result of -1 makes Windows give up the window, so a failed connection comes out of Create as
  // FALSE.
  return m_component.Connect(static_cast<INotePaletteHost*>(&m_host), m_hWnd) ? 0 : -1;
}

void CNotePaletteBar::OnDestroy() {
  CPaletteToolBar::OnDestroy();
  m_component.Release();
}

BOOL CNotePaletteBar::FollowsActivation() {
  INotePaletteView* view = m_component.View();
  if (!view) return TRUE;
  BOOL follows = TRUE;
  view->GetAutoHide(&follows);
  return follows;
}

void CNotePaletteBar::FocusOwner() {
  if (CFrameWnd* frame = m_owner ? m_owner->PaletteFrame() : nullptr; frame && frame->m_hWnd) frame->SetFocus();
}

void CNotePaletteBar::OnBarFloated() {
  m_component.OnFloated();
  FocusOwner();
}

void CNotePaletteBar::OnBarDocked() { m_component.OnDocked(GetBarStyle()); }

CSize CNotePaletteBar::CalcDynamicLayout(int, DWORD mode) { return m_component.LayoutSize(mode); }

STDMETHODIMP CNotePaletteBar::Host::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // COM identity needs one pointer for IUnknown, so it goes through the first interface only.
  if (riid == IID_IUnknown || riid == IID_INotePaletteHost) {
    *ppv = static_cast<INotePaletteHost*>(this);
    return S_OK;
  }
  if (riid == IID_INotePaletteHost2) {
    *ppv = static_cast<INotePaletteHost2*>(this);
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP CNotePaletteBar::Host::HideRequest() {
  // The call comes from the component, so the module state is switched to this module first.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!m_bar->m_owner) return E_FAIL;
  m_bar->m_owner->DockPaletteBar();
  return S_OK;
}

STDMETHODIMP CNotePaletteBar::Host::StateChanged(int flag) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!m_bar->m_owner) return E_FAIL;
  // Other flags are accepted with S_OK and go no further.
  if (flag == 0) m_bar->m_owner->BroadcastPalette();
  return S_OK;
}

STDMETHODIMP CNotePaletteBar::Host::SetGrid(int length, int group) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!m_bar->m_owner) return E_FAIL;
  m_bar->m_owner->SetGridFromPalette(length, group);
  return S_OK;
}

}  // namespace zep::piano
