#include "framework/section/PlugSysPropPage.h"

#include "platform/afx/ui/Resource.h"
#include "platform/com/Module.h"

IMPLEMENT_DYNAMIC(CPlugSysPropPage, CFrameWnd)

CPlugSysPropPage::CPlugSysPropPage() { zep::com::Module::Lock(); }

CPlugSysPropPage::~CPlugSysPropPage() {
  if (m_pPageSite) m_pPageSite->Release();
  m_pPageSite = nullptr;
  if (m_hAccelTable) ::DestroyAcceleratorTable(m_hAccelTable);
  zep::com::Module::Unlock();
}

ULONG CPlugSysPropPage::InternalRelease() {
  if (m_refs == 0) return 0;
  const ULONG left = --m_refs;
  if (left == 0) {
    AFX_MANAGE_STATE(m_pModuleState);
    if (GetSafeHwnd()) DestroyWindow();
    delete this;
  }
  return left;
}

HRESULT CPlugSysPropPage::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IPropertyPage) *out = static_cast<IPropertyPage*>(&m_pagePart);
  else *out = FindInterface(iid);
  if (!*out) return E_NOINTERFACE;
  InternalAddRef();
  return S_OK;
}

HRESULT CPlugSysPropPage::OnTranslateAccelerator(MSG* msg) {
  if (!msg) return E_POINTER;
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return S_FALSE;
  if (PreTranslateMessage(msg)) return S_OK;
  CWnd* focus = CWnd::GetFocus();
  if (focus && GetSafeHwnd() && ::IsChild(m_hWnd, focus->m_hWnd))
    for (CWnd* w = focus; w && w != this; w = w->GetParent())
      if (w->PreTranslateMessage(msg)) return S_OK;
  if (!CWnd::GetCapture() && m_hAccelTable && GetSafeHwnd() && ::TranslateAccelerator(GetSafeHwnd(), m_hAccelTable, msg))
    return S_OK;
  return S_FALSE;
}
