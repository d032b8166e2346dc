// COM property pages (IPropertyPage, IPropertyPageSite, ISpecifyPropertyPages) and a window
// that hosts one page inside a frame or pane, as the editor windows are built.
#pragma once

#include "platform/afx/ui/Wnd.h"
#include "platform/com/Unknown.h"

// The interfaces are the COM layer's when it declares them; until then the layer's own.
#if __has_include("platform/com/PropertyPage.h")
#include "platform/com/PropertyPage.h"
#else
struct PROPPAGEINFO {
  ULONG cb;
  LPOLESTR pszTitle;     // task memory, freed by the caller
  SIZE size;
  LPOLESTR pszDocString;
  LPOLESTR pszHelpFile;
  DWORD dwHelpContext;
};
using LPPROPPAGEINFO = PROPPAGEINFO*;

struct CAUUID {
  ULONG cElems;
  GUID* pElems;          // task memory
};

inline constexpr DWORD PROPPAGESTATUS_DIRTY = 0x1, PROPPAGESTATUS_VALIDATE = 0x2,
    PROPPAGESTATUS_CLEAN = 0x4;

ZEP_IID(IPropertyPageSite, 0xB196B28C, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
ZEP_IID(IPropertyPage, 0xB196B28D, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
ZEP_IID(ISpecifyPropertyPages, 0xB196B28B, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);

struct IPropertyPageSite : public IUnknown {
  STDMETHOD(OnStatusChange)(DWORD dwFlags) = 0;
  STDMETHOD(GetLocaleID)(LCID* pLocaleID) = 0;
  STDMETHOD(GetPageContainer)(IUnknown** ppUnk) = 0;
  STDMETHOD(TranslateAccelerator)(MSG* pMsg) = 0;
};

struct IPropertyPage : public IUnknown {
  STDMETHOD(SetPageSite)(IPropertyPageSite* pPageSite) = 0;
  STDMETHOD(Activate)(HWND hWndParent, LPCRECT pRect, BOOL bModal) = 0;
  STDMETHOD(Deactivate)() = 0;
  STDMETHOD(GetPageInfo)(PROPPAGEINFO* pPageInfo) = 0;
  STDMETHOD(SetObjects)(ULONG cObjects, IUnknown** ppUnk) = 0;
  STDMETHOD(Show)(UINT nCmdShow) = 0;
  STDMETHOD(Move)(LPCRECT pRect) = 0;
  STDMETHOD(IsPageDirty)() = 0;
  STDMETHOD(Apply)() = 0;
  STDMETHOD(Help)(LPCOLESTR pszHelpDir) = 0;
  STDMETHOD(TranslateAccelerator)(MSG* pMsg) = 0;
};

struct ISpecifyPropertyPages : public IUnknown {
  STDMETHOD(GetPages)(CAUUID* pPages) = 0;
};
#endif

// A child window that shows one COM property page at its full client size. The host is the
// page's site: status changes arrive at OnPageStatusChange; keys go to the page first.
class CPropertyPageHost : public CWnd {
 public:
  CPropertyPageHost();
  ~CPropertyPageHost() override;
  BOOL Create(CWnd* pParent, const RECT& rect, UINT nID);
  // Takes a reference to the page, gives it its objects and activates it inside this window.
  HRESULT SetPage(IPropertyPage* pPage, ULONG cObjects = 0, IUnknown** ppObjects = nullptr);
  void ReleasePage();
  IPropertyPage* GetPage() const { return m_pPage; }
  // The page's own size and title (UTF-8) from GetPageInfo.
  CSize GetPageSize() const { return m_sizePage; }
  const std::string& GetPageTitle() const { return m_strTitle; }
  HRESULT Apply();
  BOOL IsDirty();
  virtual void OnPageStatusChange(DWORD dwFlags) { m_dwLastStatus = dwFlags; }
  DWORD m_dwLastStatus = 0;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();

 protected:
  struct Site;
  Site* m_pSite;
  IPropertyPage* m_pPage = nullptr;
  CSize m_sizePage;
  std::string m_strTitle;
  DECLARE_MESSAGE_MAP()
};
