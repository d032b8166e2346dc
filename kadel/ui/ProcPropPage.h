// The articulation window as the host sees it: one COM property page that is at the same time
// the frame of the articulation panel, with its menu bar in a rebar and its keys. Activation
// builds the frame and the panel inside the host's window; deactivation destroys both. The page
// never changes the song by itself: it is never dirty and Apply does nothing.
#pragma once

#include "framework/plugins/FramePagePart.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/MenuEx.h"
#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/FrameWnd.h"
#include "platform/afx/ui/ModuleState.h"

class CKadelProc5Document;

namespace zep::kadel::ui {

class CProcDialog;

// {6B12A340-117F-11D5-A8E9-0040CA1DE3C8}
inline constexpr GUID CLSID_KadelProcPropPage = {0x6B12A340, 0x117F, 0x11D5, {0xA8, 0xE9, 0x00, 0x40, 0xCA, 0x1D, 0xE3, 0xC8}};
// The page's size before its window exists.
inline constexpr int kDefaultPageWidth = 649, kDefaultPageHeight = 413;

class CMPProcPropPage : public CFrameWnd {
 public:
  CMPProcPropPage();
  ~CMPProcPropPage() override;
  CMPProcPropPage(const CMPProcPropPage&) = delete;
  CMPProcPropPage& operator=(const CMPProcPropPage&) = delete;

  // ---- COM: the identity is the IPropertyPage; the last Release deletes the page.
  IUnknown* GetIdentity() { return &m_pagePart; }
  ULONG InternalAddRef() { return ++m_refs; }
  ULONG InternalRelease();
  HRESULT InternalQueryInterface(REFIID iid, void** out);

  // ---- the page part's hooks
  BOOL CreatePage(HWND parent, const RECT* rect);
  BOOL OnDeactivate();
  HRESULT OnGetPageInfo(PROPPAGEINFO* info);
  HRESULT OnSetObjects(ULONG count, IUnknown** objects);
  HRESULT PageIsDirty() { return S_FALSE; }
  HRESULT ApplyPage() { return S_OK; }
  HRESULT HelpPage();
  HRESULT OnTranslateAccelerator(MSG* msg);

  CProcDialog* GetPanel() const;
  CKadelProc5Document* GetDocument() const { return m_pDoc; }
  CMenuDlgBar& MenuBar() { return m_menuBar; }

  IPropertyPageSite* m_pPageSite = nullptr;
  AFX_MODULE_STATE* m_pModuleState = AfxGetStaticModuleState();

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
  afx_msg void OnIgnoredKey() {}
  DECLARE_MESSAGE_MAP()

 private:
  CKadelProc5Document* m_pDoc = nullptr;
  CMenuDlgBar m_menuBar;
  CReBar m_wndReBar;
  CMenuEx m_menu;
  CFont m_font;
  CFramePagePart<CMPProcPropPage> m_pagePart{this};
  ULONG m_refs = 0;
};

// The class factory's creation function of the page.
HRESULT CreateProcPropPage(IUnknown* outer, REFIID riid, void** ppv);

}  // namespace zep::kadel::ui
