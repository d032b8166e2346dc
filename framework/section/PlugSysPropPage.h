// The frame window of a section page that is also its COM property page: the page protocol is
// answered here and handed to five operations of the page class (objects, page information,
// activation, help, deactivation). It keeps the page site and an accelerator table, and holds
// the module loaded for its lifetime; it is deleted with its last COM reference.
#pragma once

#include "framework/plugins/FramePagePart.h"
#include "framework/ui/KeyAssign.h"
#include "platform/afx/ui/FrameWnd.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/com/PropertyPage.h"

class CPlugSysDoc;
struct CRuntimeClass;
class CView;

// A text as a task-memory wide string (the receiver frees it); null when none can be had.
WCHAR* SectionTaskText(const char* text);
// One page's CLSID in a task-memory array, as ISpecifyPropertyPages::GetPages hands it out.
HRESULT SectionPages(CAUUID* pages, REFCLSID page);

class CPlugSysPropPage : public CFrameWnd {
  DECLARE_DYNAMIC(CPlugSysPropPage)
 public:
  CPlugSysPropPage();
  ~CPlugSysPropPage() override;
  CPlugSysPropPage(const CPlugSysPropPage&) = delete;
  CPlugSysPropPage& operator=(const CPlugSysPropPage&) = delete;

  IUnknown* GetIdentity() { return &m_pagePart; }
  ULONG InternalAddRef() { return ++m_refs; }
  ULONG InternalRelease();
  HRESULT InternalQueryInterface(REFIID iid, void** out);

  virtual HRESULT OnSetObjects(ULONG count, IUnknown** objects) { return E_FAIL; }
  virtual HRESULT OnGetPageInfo(PROPPAGEINFO* info) { return E_UNEXPECTED; }
  virtual BOOL CreatePage(HWND parent, const RECT* rect) { return FALSE; }
  virtual BOOL OnHelp() { return FALSE; }
  virtual BOOL OnDeactivate() { return FALSE; }
  // Keys for the frame, the focus chain inside it, then its accelerators.
  virtual HRESULT OnTranslateAccelerator(MSG* msg);
  virtual HRESULT PageIsDirty() { return S_FALSE; }
  virtual HRESULT ApplyPage() { return S_OK; }
  virtual HRESULT HelpPage() { return OnHelp() ? S_OK : E_UNEXPECTED; }

  void PostNcDestroy() override {}
  // A section page's view (CreateViewFrame) lies inside an edge of kViewEdge pixels, which the
  // embedding editors place outside their own client area: the view's x 0 is the editor's x 0.
  void RecalcLayout(BOOL notify = TRUE) override;
  static constexpr int kViewEdge = 2;
  int m_viewEdge = 0;

  // The section page's frame made as a child of parent at rect (empty when none), its one view
  // of viewClass on doc, under the document's lock; the view, or null with no window left.
  CView* CreateViewFrame(HWND parent, const RECT* rect, int fallbackHeight, CRuntimeClass* viewClass, CPlugSysDoc* doc);
  // The frame destroyed under the document's lock (none: without it).
  void DestroyViewFrame(CPlugSysDoc* doc);
  // A section page's information: size 28, empty texts, no help, the window's size or, before
  // it exists, 0 by fallbackHeight.
  HRESULT FillSectionPageInfo(PROPPAGEINFO* info, int fallbackHeight);

  IPropertyPageSite* m_pPageSite = nullptr;
  HACCEL m_hAccelTable = nullptr;
  // The page's shortcut keys: when it keeps any, their texts stand beside the commands of its
  // pop-up menus, and without a table of the page's own its keys translate through the one they
  // build.
  CKeyAssign m_keyAssign;
  // Set while a context menu of the page is tracked: its items keep their texts.
  BOOL m_trackingPopup = FALSE;
  AFX_MODULE_STATE* m_pModuleState = AfxGetStaticModuleState();

 protected:
  // No client edge and no control-parent style: the page sits flush in its host.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  DECLARE_MESSAGE_MAP()

  // Further interfaces of the page class; null when not answered.
  virtual void* FindInterface(REFIID iid) { return nullptr; }

 private:
  CFramePagePart<CPlugSysPropPage> m_pagePart{this};
  ULONG m_refs = 0;
};
