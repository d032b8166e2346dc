#include "main/shell/NotePaletteBar.h"

#include <string>

#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Registry.h"

namespace {
HRESULT CreateWithCom(const CLSID& clsid, REFIID iid, void** out) {
  return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER, iid, out);
}
CNotePaletteBar::Factory g_factory = &CreateWithCom;

// The class of the registered palette: the name of the key's first subkey.
bool RegisteredPalette(CLSID* clsid) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kNotePaletteKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char name[256];
  DWORD length = sizeof name;
  const bool found = RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found && SUCCEEDED(CLSIDFromString(zep::ToUtf16(std::string(name, length)).c_str(), clsid));
}
}  // namespace

void CNotePaletteBar::SetFactory(Factory factory) { g_factory = factory ? factory : &CreateWithCom; }

BEGIN_MESSAGE_MAP(CNotePaletteBar, CTbToolBar)
  ON_WM_DESTROY()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CNotePaletteBar::CNotePaletteBar() : CTbToolBar(0) {}

CNotePaletteBar::~CNotePaletteBar() {
  if (m_hWnd) DestroyWindow();
  ReleaseComponent();
}

BOOL CNotePaletteBar::Create(CFrameWnd* owner, UINT id) {
  m_owner = owner;
  const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
  if (!CreateEx(owner, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), id)) return FALSE;
  if (ConnectComponent()) return TRUE;
  DestroyWindow();
  return FALSE;
}

BOOL CNotePaletteBar::ConnectComponent() {
  CLSID clsid{};
  if (!RegisteredPalette(&clsid)) return FALSE;
  if (FAILED(g_factory(clsid, IID_INotePalette, reinterpret_cast<void**>(&m_palette))) || !m_palette) return FALSE;
  if (FAILED(m_palette->Attach(&m_host, m_hWnd))) {
    ReleaseComponent();
    return FALSE;
  }
  if (FAILED(m_palette->QueryInterface(IID_INotePaletteView, reinterpret_cast<void**>(&m_view)))) {
    m_view = nullptr;
    ReleaseComponent();
    return FALSE;
  }
  return TRUE;
}

void CNotePaletteBar::ReleaseComponent() {
  if (m_view) m_view->Release();
  m_view = nullptr;
  if (m_palette) {
    m_palette->Detach();
    m_palette->Release();
  }
  m_palette = nullptr;
}

HRESULT CNotePaletteBar::GetState(NotePaletteState* state) { return m_view ? m_view->GetState(state) : E_FAIL; }
HRESULT CNotePaletteBar::SetState(const NotePaletteState& state) { return m_view ? m_view->SetState(&state) : E_FAIL; }
HRESULT CNotePaletteBar::SetDynamics(int dynamics) { return m_view ? m_view->SetDynamics(dynamics) : E_FAIL; }

void CNotePaletteBar::OnBarFloated() {
  if (m_view) m_view->OnFloated();
  if (CFrameWnd* floating = GetParentFrame(); floating && floating != m_owner)
    floating->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (m_owner) m_owner->SetFocus();
}

void CNotePaletteBar::OnBarDocked() {
  if (m_view) m_view->OnDocked(GetBarStyle());
}

CSize CNotePaletteBar::CalcDynamicLayout(int, DWORD mode) {
  SIZE size{0, 0};
  if (m_view) m_view->GetLayoutSize(mode, &size);
  return CSize(size.cx, size.cy);
}

void CNotePaletteBar::OnDestroy() {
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
  if (flag == 0 && m_bar->m_stateChanged) m_bar->m_stateChanged();
  return S_OK;
}
