// A bar's page: at once the COM property page the host embeds in its control bar and the
// frame window holding the bar's panel in a one-band rebar. It switches the panel between the
// small docked layout and the large floating one and keeps the window that owns typed entries
// while the bar floats over a plug-in frame.
#pragma once

#include <memory>

#include "platform/afx/ui/Frame.h"
#include "platform/com/Module.h"
#include "platform/com/PropertyPage.h"
#include "plugins/playdeck/BarDoc.h"
#include "plugins/playdeck/BarPanel.h"

class CBarPage : public CFrameWnd, public zep::com::Object<IPropertyPage, ITransportPage> {
 public:
  static constexpr UINT kRebarId = 59396;

  explicit CBarPage(DWORD kind);
  ~CBarPage() override;

  // ---- IPropertyPage
  STDMETHODIMP SetPageSite(IPropertyPageSite* site) override;
  STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL modal) override;
  STDMETHODIMP Deactivate() override;
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override;
  STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
  STDMETHODIMP Show(UINT cmd) override;
  STDMETHODIMP Move(LPCRECT rect) override;
  STDMETHODIMP IsPageDirty() override { return S_FALSE; }
  STDMETHODIMP Apply() override { return S_OK; }
  STDMETHODIMP Help(LPCOLESTR) override { return E_UNEXPECTED; }
  STDMETHODIMP TranslateAccelerator(MSG* msg) override;
  // ---- ITransportPage
  STDMETHODIMP OnFloated() override;
  STDMETHODIMP OnDocked(DWORD barStyle) override;
  STDMETHODIMP CalcSize(DWORD layoutMode, SIZE* size) override;
  STDMETHODIMP EditField(INT field) override;
  STDMETHODIMP SetActiveFrame(HWND window) override;

  // The host's notifications, to the panel while the window exists.
  void Notify(const TransportBarNotify& notify);
  HWND EntryOwner() const { return m_entryOwner; }
  CBarDoc* Doc() const { return m_doc; }
  CBarPanel* Panel() const { return m_panel.get(); }
  CReBar& Rebar() { return m_rebar; }
  BOOL IsLarge() const { return m_panel && m_panel->IsLarge(); }
  // The document is being destroyed under the page.
  void ForgetDocument(CBarDoc* doc);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override {}

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

 private:
  // The sizes of the kind: panel creation, floating page, docked and floating layout.
  SIZE FloatingPageSize() const;
  SIZE DockedSize() const;
  SIZE FloatingSize() const;

  DWORD m_kind;
  std::unique_ptr<CBarPanel> m_panel;
  CBarDoc* m_doc = nullptr;
  CReBar m_rebar;
  HWND m_entryOwner = nullptr;
  IPropertyPageSite* m_site = nullptr;
};

HRESULT CreateTransportPage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateRecBarPage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateLocBarPage(IUnknown* outer, REFIID riid, void** ppv);
