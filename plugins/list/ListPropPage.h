// The list window's frame: the COM property page the host shows and the frame window of the
// list view, with its menu bar, block list, toolbar with the channel box, status bar and
// shortcut keys (kept in "List2.stg").
#pragma once

#include <vector>

#include "framework/plugins/PlugPropPage.h"
#include "plugins/list/ListDoc.h"

class CListVw;

class CListPropPage : public CPlugPropPage {
 public:
  CListPropPage();
  // The module's pages.
  static const std::vector<CListPropPage*>& Pages();
  ~CListPropPage() override;

  HRESULT OnSetObjects(ULONG count, IUnknown** objects) override;
  HRESULT OnGetPageInfo(PROPPAGEINFO* info) override;
  BOOL CreatePage(HWND parent, const RECT* rect) override;
  BOOL OnHelp() override;
  BOOL OnDeactivate() override;
  void OnPrepareMenu(CMenu* menu) override;
  int OnBlockSelected(POSITION track, POSITION block) override;
  CPlugSysDoc* GetDocument() override { return m_doc; }
  void OnChannelChange(int channel) override {}

  CListVw* ActiveListView();
  int ChannelSelection();
  // The channel box is open for a MIDI track on any channel only.
  void EnableChannelBox(const _MPTRACKINFO& track);
  // Where the shortcut keys live: the common settings folder, else the module's folder.
  static CString KeyFilePath();
  // The window's commands in groups by menu, and (with defaults) the default keys.
  void BuildKeyCommands(CKeyCommandGroupList* target, BOOL withDefaults);

  CListDoc* m_doc = nullptr;
  IListDocPointer* m_pointer = nullptr;
  CFont m_font;
  CToolTipToolBar m_toolBar;
  // Whether the current block's track takes the channel box; the bar's updates keep to it.
  BOOL m_channelBoxOpen = FALSE;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnShortcutKey();
  afx_msg void OnBlockChange() { OnBlockSelChange(); }
  afx_msg void OnNextBlock();
  afx_msg void OnPlugin(UINT id);
  afx_msg void OnIgnored(UINT) {}
  afx_msg void OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }
  afx_msg void OnUpdateChannelBox(CCmdUI* ui) { ui->Enable(m_channelBoxOpen); }
  DECLARE_MESSAGE_MAP()
};

HRESULT CreateListPage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateListDocument(IUnknown* outer, REFIID riid, void** ppv);
