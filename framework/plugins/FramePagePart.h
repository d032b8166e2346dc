// The IPropertyPage face of a frame window that is its own COM property page: each call runs
// in the owner's module state and goes to the owner's hooks (CreatePage, OnDeactivate,
// OnGetPageInfo, OnSetObjects, PageIsDirty, ApplyPage, HelpPage, OnTranslateAccelerator); the
// page site is kept on the owner (m_pPageSite, one reference), and the identity and count are
// the owner's.
#pragma once

#include "platform/afx/ui/ModuleState.h"
#include "platform/com/PropertyPage.h"

// Holds a plain pointer to its owner and takes no reference on it, so it must not outlive the
// owner. References a host takes through this interface count on the owner instead.
template <class Owner>
class CFramePagePart final : public IPropertyPage {
 public:
  explicit CFramePagePart(Owner* owner) : m_owner(owner) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return m_owner->InternalQueryInterface(iid, out); }
  STDMETHODIMP_(ULONG) AddRef() override { return m_owner->InternalAddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return m_owner->InternalRelease(); }

  STDMETHODIMP SetPageSite(IPropertyPageSite* site) override {
    AFX_MANAGE_STATE(m_owner->m_pModuleState);
    // Setting and clearing must alternate: a second site while one is kept, or null while none is
    // kept, gives E_UNEXPECTED and changes nothing.
    if (site) {
      if (m_owner->m_pPageSite) return E_UNEXPECTED;
      site->AddRef();
      m_owner->m_pPageSite = site;
      return S_OK;
    }
    if (!m_owner->m_pPageSite) return E_UNEXPECTED;
    m_owner->m_pPageSite->Release();
    m_owner->m_pPageSite = nullptr;
    return S_OK;
  }
  STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL) override {
    AFX_MANAGE_STATE(m_owner->m_pModuleState);
    // The window test comes first, so CreatePage runs only while the owner has no window.
    if (m_owner->GetSafeHwnd() || !m_owner->CreatePage(parent, rect)) return E_UNEXPECTED;
    return S_OK;
  }
  STDMETHODIMP Deactivate() override {
    AFX_MANAGE_STATE(m_owner->m_pModuleState);
    m_owner->OnDeactivate();
    return S_OK;
  }
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override {
    AFX_MANAGE_STATE(m_owner->m_pModuleState);
    if (!info) return E_POINTER;
    // Cleared before the hook runs, so a hook that fills only some fields leaves nulls and not
    // stale pointers the caller might free. The cb and size fields are left to the hook.
    info->pszTitle = nullptr;
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return m_owner->OnGetPageInfo(info);
  }
  STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override {
    AFX_MANAGE_STATE(m_owner->m_pModuleState);
    return m_owner->OnSetObjects(count, objects);
  }
  STDMETHODIMP Show(UINT cmd) override {
    AFX_MANAGE_STATE(m_owner->m_pModuleState);
    // The command is checked even without a window; a valid one then does nothing and still
    // returns S_OK.
    if (cmd != SW_HIDE && cmd != SW_SHOWNORMAL && cmd != SW_SHOW) return E_INVALIDARG;
    if (m_owner->GetSafeHwnd()) m_owner->ShowWindow(static_cast<int>(cmd));
    return S_OK;
  }
  STDMETHODIMP Move(LPCRECT rect) override {
    AFX_MANAGE_STATE(m_owner->m_pModuleState);
    // A null rectangle or a missing window is ignored and reported as S_OK.
    if (rect && m_owner->GetSafeHwnd()) m_owner->MoveWindow(rect, TRUE);
    return S_OK;
  }
  STDMETHODIMP IsPageDirty() override {
    AFX_MANAGE_STATE(m_owner->m_pModuleState);
    // Passed on unchanged. In this interface S_OK means dirty and S_FALSE clean, so a hook
    // returning TRUE (1, the value of S_FALSE) would report a clean page.
    return m_owner->PageIsDirty();
  }
  STDMETHODIMP Apply() override {
    AFX_MANAGE_STATE(m_owner->m_pModuleState);
    return m_owner->ApplyPage();
  }
  STDMETHODIMP Help(LPCOLESTR) override {
    AFX_MANAGE_STATE(m_owner->m_pModuleState);
    return m_owner->HelpPage();
  }
  STDMETHODIMP TranslateAccelerator(MSG* msg) override {
    AFX_MANAGE_STATE(m_owner->m_pModuleState);
    return m_owner->OnTranslateAccelerator(msg);
  }

 private:
  Owner* m_owner;
};
