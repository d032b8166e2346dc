/*
 * Hosts a registered COM palette inside a dockable bar and relays calls both ways. Creating the
 * window also creates the component, attaches the bar's site to it and fetches its palette
 * interfaces, so those pointers are null until then. Requests from the page go down through these
 * interfaces, and the component's callbacks come back through the site to the owner page, if one
 * is set.
 */
#include "plugins/staff/plugin/StaffPaletteBar.h"

#include "framework/doc/PlugModule.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/com/Com.h"
#include "plugins/staff/plugin/StaffPropPage.h"

namespace zep::staff {

BEGIN_MESSAGE_MAP(CNotePaletteBar, CPaletteToolBar)
  ON_WM_CREATE()
END_MESSAGE_MAP()

CNotePaletteBar::~CNotePaletteBar() {
  // The component lets go of the site, which is a member of this bar, before the bar disappears.
  // The window is destroyed last, with the pointers already null, so a layout call made meanwhile
  // finds no palette.
  if (m_palette) m_palette->Release();
  if (m_palette2) m_palette2->Release();
  if (m_control) {
    m_control->Detach();
    m_control->Release();
  }
  m_palette = nullptr;
  m_palette2 = nullptr;
  m_control = nullptr;
  if (m_hWnd) DestroyWindow();
}

int CNotePaletteBar::OnCreate(LPCREATESTRUCT cs) {
  if (CPaletteToolBar::OnCreate(cs) == -1) return -1;
  CStringArray classes;
  CLSID clsid{};
  // The first class listed under the key is the one used; without a usable entry the window is not
  // created.
  if (!EnumRegSubKeys(kStaffPaletteKey, classes) || classes.GetSize() == 0 ||
      FAILED(CLSIDFromString(classes[0].ToWide().c_str(), &clsid)))
    return -1;
  // A failure from here on leaves m_control set, and the destructor detaches and releases it.
  if (FAILED(CoCreateInstance(clsid, nullptr, 7, IID_IStaffPaletteControl, reinterpret_cast<void**>(&m_control))) || !m_document ||
      !m_control)
    return -1;
  m_control->Attach(static_cast<IStaffPaletteSite*>(&m_site), m_hWnd);
  if (FAILED(m_control->QueryInterface(IID_IStaffPalette, reinterpret_cast<void**>(&m_palette))) || !m_palette) {
    m_palette = nullptr;
    return -1;
  }
  // The second interface is optional: without it the bar still works and SetTuplet does nothing.
  if (FAILED(m_control->QueryInterface(IID_IStaffPalette2, reinterpret_cast<void**>(&m_palette2)))) m_palette2 = nullptr;
  return 0;
}

int CNotePaletteBar::GetPage() {
  int page = 0;
  if (m_palette) m_palette->GetPage(&page);
  return page;
}

int CNotePaletteBar::SetPage(int page) {
  if (!m_palette) return 0;
  m_palette->SetPage(page);
  return page;
}

BOOL CNotePaletteBar::SetDynamics(int index) {
  if (!m_palette) return FALSE;
  m_palette->SetDynamics(index);
  return TRUE;
}

int CNotePaletteBar::GetHideWithFrame() {
  int hide = 1;
  if (!m_palette || FAILED(m_palette->GetHideWithFrame(&hide))) return 1;
  return hide;
}

void CNotePaletteBar::SetTuplet(int index) {
  if (m_palette2) m_palette2->SetTuplet(index);
}

void CNotePaletteBar::FocusOwner() {
  if (m_page && m_page->GetSafeHwnd()) m_page->SetFocus();
}

void CNotePaletteBar::OnBarFloated() {
  if (m_palette) {
    m_palette->Shown();
    m_palette->SetBarStyle(GetBarStyle());
  }
  FocusOwner();
}

void CNotePaletteBar::OnBarDocked() {
  if (m_palette) m_palette->SetBarStyle(GetBarStyle());
}

CSize CNotePaletteBar::CalcDynamicLayout(int, DWORD mode) {
  SIZE size{0, 0};
  if (m_palette) m_palette->CalcSize(mode, &size);
  return CSize(size.cx, size.cy);
}

STDMETHODIMP CNotePaletteBar::Site::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IStaffPaletteSite) {
    *ppv = static_cast<IStaffPaletteSite*>(this);
    // No AddRef is needed: the site's counts are constants, and its lifetime is that of the bar
    // containing it.
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP CNotePaletteBar::Site::GridChanged(int length, int group) {
  // The call comes from another component, so this module's MFC state is made current until the
  // method returns.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (m_bar->m_page) m_bar->m_page->SetGridValue(length, group);
  return S_OK;
}

STDMETHODIMP CNotePaletteBar::Site::DockRequest() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (m_bar->m_page) m_bar->m_page->DockPaletteBar();
  return S_OK;
}

STDMETHODIMP CNotePaletteBar::Site::SettingChanged() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (m_bar->m_page) m_bar->m_page->BroadcastPaletteSetting();
  return S_OK;
}

}  // namespace zep::staff
