// The dialog that shows a MIDI plug-in's property pages in a tab control before a job runs it,
// acting as the pages' site. OK starts the run, Cancel drops it.
#pragma once

#include <memory>
#include <vector>

#include "framework/plugins/MidiPluginList.h"
#include "framework/plugins/PageSite.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/com/PropertyPage.h"

inline constexpr UINT IDD_PLUGIN_TABS = 10018, IDC_PLUGIN_TABS = 10012, IDD_PAGE_HOST = 10026, IDC_PAGE_APPLY = 10015;

// The template of the tabbed page host and its tab control: the framework's, or those of a
// module that numbers its own template otherwise.
struct PluginTabIds {
  UINT dialog = IDD_PLUGIN_TABS;
  UINT tabs = IDC_PLUGIN_TABS;
};

class CPluginTabPage : public CObject {
 public:
  ~CPluginTabPage() override;
  int m_tabIndex = 0;
  int m_width = 0, m_height = 0;
  IPropertyPage* m_page = nullptr;
  CString m_docString;
  CString m_helpFile;
  DWORD m_helpContext = 3;
};

class CPluginTabDlg : public CDialog {
 public:
  // `templateId`, `tabsId`: a program may show the dialog from a template of its own numbering.
  CPluginTabDlg(CMidiPluginInfo* instance, void* job, CWnd* parent = nullptr, UINT templateId = IDD_PLUGIN_TABS,
                UINT tabsId = IDC_PLUGIN_TABS);
  ~CPluginTabDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  virtual void LayoutButtons(const CRect& rect);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();

  CButton* Cancel() { return static_cast<CButton*>(GetDlgItem(IDCANCEL)); }
  CButton* Ok() { return static_cast<CButton*>(GetDlgItem(IDOK)); }
  CTabCtrl* Tabs() { return static_cast<CTabCtrl*>(GetDlgItem(static_cast<int>(m_tabsId))); }

  CPluginTabPage* m_current = nullptr;
  std::vector<std::unique_ptr<CPluginTabPage>> m_pages;
  CString m_caption;
  int m_tabHeight = 0;
  int m_buttonWidth = 0, m_buttonHeight = 0;
  CMidiPluginInfo* m_instance;
  BYTE m_buttonCount = 2;
  UINT m_tabsId;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  // Lays the dialog out around a page: tab strip, page, buttons, window size. The page's
  // rectangle in the dialog's client area.
  CRect LayoutFor(const CPluginTabPage& page);
  void ClearPages();
  CPageSite m_site;
};

// One property page of an object in a dialog with OK, Cancel and Apply; Apply is enabled while
// the page reports itself dirty. The caller sets m_pageClsid and m_object (which it keeps and
// releases after DoModal).
class CPlugPageHostDlg : public CDialog {
 public:
  explicit CPlugPageHostDlg(CWnd* parent = nullptr);
  ~CPlugPageHostDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  virtual void LayoutButtons(const CRect& rect);
  afx_msg void OnApply();
  afx_msg void OnDestroy();

  CButton* Cancel() { return static_cast<CButton*>(GetDlgItem(IDCANCEL)); }
  CButton* Ok() { return static_cast<CButton*>(GetDlgItem(IDOK)); }
  CButton* ApplyButton() { return static_cast<CButton*>(GetDlgItem(IDC_PAGE_APPLY)); }

  CLSID m_pageClsid{};
  IUnknown* m_object = nullptr;
  IPropertyPage* m_page = nullptr;
  BYTE m_showApply = 1;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  class Site final : public CPageSite {
   public:
    explicit Site(CPlugPageHostDlg* owner) : m_owner(owner) {}
    STDMETHODIMP OnStatusChange(DWORD flags) override;

   private:
    CPlugPageHostDlg* m_owner;
  };
  void ReleasePage();
  Site m_site{this};
};
