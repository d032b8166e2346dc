// COM property pages (IPropertyPage, IPropertyPageSite, ISpecifyPropertyPages) and a window
// that hosts one page inside a frame or pane, as the editor windows are built.
#pragma once

#include "platform/afx/ui/Wnd.h"
#include "platform/com/PropertyPage.h"

// A child window that shows one COM property page at its full client size. The host is the
// page's site: status changes arrive at OnPageStatusChange; keys go to the page first.
class CPropertyPageHost : public CWnd {
 public:
  using CWnd::Create;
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
