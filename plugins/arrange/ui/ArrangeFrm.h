// The arranger window as the host sees it: the document's property page, which is at the same
// time the frame holding the menu bar, the toolbar, the status bar and the arranger view.
#pragma once

#include "framework/plugins/PlugPropPage.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/ui/ArrangeView.h"
#include "plugins/arrange/ui/PortDisplay.h"

class CArrangeFrm : public CPlugPropPage {
 public:
  CArrangeFrm();
  ~CArrangeFrm() override;

  HRESULT OnSetObjects(ULONG count, IUnknown** objects) override;
  HRESULT OnGetPageInfo(PROPPAGEINFO* info) override;
  BOOL CreatePage(HWND parent, const RECT* rect) override;
  BOOL OnDeactivate() override;
  BOOL OnHelp() override;
  CPlugSysDoc* GetDocument() override { return m_doc; }
  BOOL DestroyWindow() override;
  // Keys the host hands the page: the frame's shortcut keys, the menu bar, the host's keys on the
  // Auto-Arrangement button, the form's own keys, then the host's.
  HRESULT OnTranslateAccelerator(MSG* msg) override;
  // The menu bar's keys first, then the port display's open list, then the frame's.
  BOOL PreTranslateMessage(MSG* msg) override;
  // The menu bar's "Replace Style" popup gets the sections of the selected blocks' style.
  void OnPrepareMenu(CMenu* menu) override;

  CArrangeDoc* ArrangeDoc() const { return m_doc; }
  // TRUE only while the page info measures the page in a hidden frame of its own.
  BOOL IsMeasuring() const { return m_measuring; }
  CArrangeView* ArrangeView() const;
  void SetStatusText(int pane, LPCTSTR text);
  void RefreshToolBar();
  // The port display shows the arrangement port again.
  void RefreshPortDisplay();
  // The module's manual beside it, at the section `anchor` when one is given.
  static void OpenHelp(LPCTSTR anchor);

  CToolTipToolBar m_toolBar;
  arrange::CPortDisplay m_portDisplay;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnHelpManual();
  afx_msg void OnHelpIndex();
  afx_msg void OnAbout();
  afx_msg void OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }
  DECLARE_MESSAGE_MAP()

 private:
  void SetDocument(CArrangeDoc* doc);
  // The port display on a slot after the toolbar's buttons.
  void AddPortDisplay();
  // The page's size before it has a window: a hidden frame on the desktop, its view built only
  // as far as its form, fitted around the form and destroyed again. FALSE when none can be made.
  BOOL MeasurePage(SIZE* size);
  CArrangeDoc* m_doc = nullptr;
  BOOL m_measuring = FALSE;
};

HRESULT CreateArrangePage(IUnknown* outer, REFIID riid, void** ppv);
