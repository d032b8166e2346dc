// The site a framework window gives the property pages it shows: it lives as long as its
// window (no reference counting), answers the thread's locale, has no page container and
// translates no keys. Hosts that react to status changes override OnStatusChange.
#pragma once

#include "platform/com/PropertyPage.h"

class CPageSite : public IPropertyPageSite {
 public:
  virtual ~CPageSite() = default;
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP OnStatusChange(DWORD) override { return S_OK; }
  STDMETHODIMP GetLocaleID(LCID* locale) override;
  STDMETHODIMP GetPageContainer(IUnknown**) override { return E_FAIL; }
  STDMETHODIMP TranslateAccelerator(MSG*) override { return E_NOTIMPL; }
};
