// The editor window of a window plug-in: one object that is both the COM property page the
// host drives and the frame window in which the editor's views, toolbars, status bar and block
// list live. It routes keys (the frame, the focus chain, its shortcut keys, then the host),
// writes key texts into its menus, keeps the block list with one (track, block) pair per entry,
// offers the MIDI plug-ins as commands and keeps its toolbar's command states current from an
// idle-priority thread. It is deleted with its last COM reference, not with its window.
#pragma once

#include <atomic>
#include <vector>

#include "framework/doc/PlugDoc.h"
#include "framework/plugins/FramePagePart.h"
#include "framework/plugins/MidiPluginList.h"
#include "framework/plugins/PluginTabDlg.h"
#include "framework/ui/DockingBars.h"
#include "framework/ui/EditorBars.h"
#include "framework/ui/KeyAssign.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/MenuEx.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/StatusBar.h"
#include "platform/com/PropertyPage.h"

inline constexpr UINT IDC_BLOCK_LIST = 8004;

// Posts WM_IDLEUPDATECMDUI to its frame every 250 ms until stopped.
class CIdleUpdateCmdUI : public CWinThread {
  DECLARE_DYNCREATE(CIdleUpdateCmdUI)
 public:
  BOOL InitInstance() override { return TRUE; }
  int ExitInstance() override { return 0; }
  int Run() override;
  // The thread ends within one interval; its object stays for the caller to delete.
  void Stop();

  std::atomic<HWND> m_hFrame{nullptr};
  std::atomic<BYTE> m_stop{FALSE};
};

class CPlugPropPage : public CTbBarFrm, public CKeyAssign {
  DECLARE_DYNCREATE(CPlugPropPage)
 public:
  CPlugPropPage();
  ~CPlugPropPage() override;
  CPlugPropPage(const CPlugPropPage&) = delete;
  CPlugPropPage& operator=(const CPlugPropPage&) = delete;

  // ---- COM: the page's identity is its IPropertyPage; the last Release runs OnFinalRelease.
  IUnknown* GetIdentity() { return &m_pagePart; }
  ULONG InternalAddRef() { return ++m_refs; }
  ULONG InternalRelease();
  HRESULT InternalQueryInterface(REFIID iid, void** out);
  // Destroys the window when it still exists, then deletes the page.
  virtual void OnFinalRelease();

  // ---- Hooks of the editors' pages
  virtual void OnChannelChange(int channel) {}
  virtual HRESULT OnSetObjects(ULONG count, IUnknown** objects) { return E_FAIL; }
  virtual HRESULT OnGetPageInfo(PROPPAGEINFO* info) { return E_UNEXPECTED; }
  virtual HRESULT OnTranslateAccelerator(MSG* msg);
  virtual BOOL CreatePage(HWND parent, const RECT* rect) { return FALSE; }
  virtual BOOL OnHelp() { return FALSE; }
  virtual BOOL OnDeactivate() { return FALSE; }
  HRESULT PageIsDirty() { return S_FALSE; }
  HRESULT ApplyPage() { return S_OK; }
  HRESULT HelpPage() { return OnHelp() ? S_OK : E_UNEXPECTED; }
  virtual void OnPrepareMenu(CMenu* menu) {}
  // A popup about to show, prepared by OnPrepareMenu; a submenu that the preparation leaves
  // empty (a Job submenu with no MIDI plug-in to list) keeps its placeholder item, greyed, so
  // that it still opens and says there is nothing in it.
  void PrepareShownMenu(CMenu* menu);
  virtual int OnBlockSelected(POSITION track, POSITION block) { return 0; }
  virtual CPlugSysDoc* GetDocument() { return nullptr; }

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void PostNcDestroy() override;

  // ---- The block list
  void ReplaceBlockItem(LPCTSTR text, POSITION track, POSITION block);
  void UpdateBlockItem(LPCTSTR text, POSITION track, POSITION block, POSITION newTrack, POSITION newBlock);
  void RemoveBlockItem(POSITION track, POSITION block);
  void SelectBlockItem(POSITION track, POSITION block);
  void SetBlockSel(int index);
  void ResetBlockCombo();
  int OnBlockSelChange();

  // ---- MIDI plug-ins and menus
  BOOL RebuildPluginList();
  void AppendPluginMenu(CMenu* menu, DWORD typeMask, UINT firstId, UINT lastId);
  void OnPluginCommand(int index);
  // The first popup of a menu resource, drawn with the images of a toolbar resource.
  CMenu* LoadContextMenu(UINT menuId, UINT toolbarId);
  // That popup shown for a pane at a screen point (moved into the pane when it lies above or
  // left of it), its commands sent to this frame; FALSE when the menu cannot be loaded.
  BOOL ShowContextMenu(UINT menuId, UINT toolbarId, CWnd* pane, CPoint point);
  // The idle command update of a bar, the main toolbar by default.
  void UpdateBarCmdUI(CControlBar* bar);
  // Gives the menu bar's band the rows its items need at the frame's width.
  void LayoutMenuBar(int cx);
  // The page information an editor gives (cb 28, help context 3): the title, the song's title
  // as the document text, and the window's size, or before the window the profile's "Window
  // Width" and "Window Height" of the section (500 x 400 without). Strings in task memory.
  HRESULT FillEditorPageInfo(PROPPAGEINFO* info, LPCTSTR section, const CString& title);
  // A command's state as the frame's update handlers give it (enabled without a handler).
  void QueryCommandState(UINT command, int* enabled, int* checked);
  // The commands of a menu resource, its submenus prepared as they are shown; -1 when the menu
  // cannot be loaded.
  int MenuCommands(UINT menuId, std::vector<UINT>* out);

  IPropertyPageSite* m_pPageSite = nullptr;
  CToolTipToolBar* m_pMainToolBar = nullptr;
  CStatusBar m_statusBar;
  // The frame's menu bar, the first band of the rebar; the editor creates both.
  CMenuDlgBar m_menuBar;
  CReBar m_reBar;
  CComboBox m_blockCombo;
  CMenuEx m_popupMenu;
  CMidiPluginList* m_pPlugins = nullptr;
  // The page host of the plug-in jobs run from the page's menus.
  PluginTabIds m_jobTabs;
  CIdleUpdateCmdUI* m_pIdleThread = nullptr;
  // Set while a context menu is tracked: its items keep their texts.
  BOOL m_trackingPopup = FALSE;
  // The state of the module that made the page: its COM entries and windows run in it.
  AFX_MODULE_STATE* m_pModuleState = AfxGetStaticModuleState();
  // Registered with the module's frame hook.
  BOOL m_hooked = FALSE;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSysColorChange();
  afx_msg LRESULT OnIdleUpdate(WPARAM, LPARAM);
  afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
  DECLARE_MESSAGE_MAP()

 private:
  // The block list's entry of a pair, -1 without.
  int FindBlockItem(POSITION track, POSITION block) const;
  void StopIdleThread();

  CFramePagePart<CPlugPropPage> m_pagePart{this};
  ULONG m_refs = 0;
};
