// The mixer's window, which is also the COM property page the host shows for the mixer
// document: a frame with the menu bar and a status bar over the channel pane and the master
// pane, talking to the document only through IPartBlendDoc.
#pragma once

#include "framework/section/PlugSysPropPage.h"
#include "framework/ui/KeyAssign.h"
#include "framework/ui/MenuBar.h"
#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/SplitterWnd.h"
#include "platform/afx/ui/StatusBar.h"
#include "platform/afx/ui/ToolBar.h"
#include "plugins/partblend/doc/IPartBlendDoc.h"
#include "plugins/partblend/ui/MixPane.h"
#include "plugins/partblend/ui/PortSelector.h"

// A static splitter of one row holding the two panes side by side: the master pane keeps 100
// pixels on the right, the channel pane takes the rest. Its bar cannot be dragged; its vertical
// scroll bar, shared by the panes, shows while they are lower than their content.
class CMixPaneHost : public CSplitterWnd {
 public:
  BOOL Create(CWnd* parent, IPartBlendDoc* document);
  CPartBlendChView m_channels;
  CPartBlendMstrView m_master;

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hit, UINT message);
  DECLARE_MESSAGE_MAP()
};

class CPartBlendPropPage : public CPlugSysPropPage {
  DECLARE_DYNCREATE(CPartBlendPropPage)
 public:
  CPartBlendPropPage() = default;
  ~CPartBlendPropPage() override;

  HRESULT OnSetObjects(ULONG count, IUnknown** objects) override;
  HRESULT OnGetPageInfo(PROPPAGEINFO* info) override;
  BOOL CreatePage(HWND parent, const RECT* rect) override;
  BOOL OnDeactivate() override;
  BOOL OnHelp() override;
  HRESULT OnTranslateAccelerator(MSG* msg) override;
  // The window's commands with their default keys, into the list (the table's own without).
  void SetDefaultKeys(CKeyCommandGroupList* list);

  IPartBlendDoc* Document() const { return m_document; }
  CMixPaneHost m_panes;
  // Setting, Automation Read and Write, Get, Insert and Transmit Parameters, with the port
  // selector right of its buttons.
  CToolBar m_toolBar;
  CPortSelector m_ports;
  // The module's pages with windows; the one shown in (or as) a host window.
  static CPartBlendPropPage* InWindow(HWND host);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnInsertParameters();
  afx_msg void OnSetting();
  afx_msg void OnGetParameters();
  afx_msg void OnTransmitParameters();
  afx_msg void OnAutomation(UINT id);
  afx_msg void OnManual();
  afx_msg void OnAbout();
  afx_msg void OnShortcutKey();
  afx_msg void OnSysColorChange();
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg void OnUpdateByBit(CCmdUI* cmd);
  afx_msg void OnNavigate(UINT id);
  bool InMaster(CWnd* window) const;
  afx_msg void OnChangePort(UINT id);
  afx_msg void OnMoveToMaster();
  afx_msg LRESULT OnPortsChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  int Available(int bits) const;
  // "PartBlendKey2.stg" in the mixer's data folder.
  CString KeyFilePath() const;
  CKeyAssign m_keys;
  BOOL m_hooked = FALSE;
  CReBar m_reBar;
  CMenuDlgBar m_menuBar;
  CStatusBar m_statusBar;
  IPartBlendDoc* m_document = nullptr;
};

HRESULT CreatePartBlendPage(IUnknown* outer, REFIID riid, void** ppv);

// What tests and scripts read of a shown mixer: the two panes of the window in `host`.
using PartBlendPanesFn = BOOL (*)(HWND host, HWND* channels, HWND* master);
inline constexpr const char kPartBlendPanesSymbol[] = "ZepPartBlendPanes";
