// The staff window: the page the host shows for the staff document. A frame with its menu bar,
// grid bar, track and block boxes, status bar, interval bar and (with a staff palette
// registered) the note palette, over the staff view and the control-section view; the zoom
// buttons of its scroll bars, its commands, its settings in "StaffView Setup" and its
// shortcut keys in "Staff2.stg".
#pragma once

#include <set>

#include "framework/view/ScrlPlugPropPage.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffGridBar.h"
#include "plugins/staff/plugin/StaffInput.h"
#include "plugins/staff/plugin/StaffPaletteBar.h"
#include "plugins/staff/plugin/StaffView.h"

class CSelectTrackDlg;

class CMPStaffPropPage : public CScrlPlugPropPage, public CStaffTrackBoxOwner {
 public:
  CMPStaffPropPage();
  ~CMPStaffPropPage() override;
  // Every live page of the module, for the module's test entry points.
  static std::set<CMPStaffPropPage*>& Pages();

  HRESULT OnSetObjects(ULONG count, IUnknown** objects) override;
  HRESULT OnGetPageInfo(PROPPAGEINFO* info) override;
  BOOL CreatePage(HWND parent, const RECT* rect) override;
  BOOL OnDeactivate() override;
  BOOL OnHelp() override;
  void OnPrepareMenu(CMenu* menu) override;
  CPlugSysDoc* GetDocument() override { return m_doc; }
  // Undo and Redo read their texts from the menu bar's Edit items.
  UINT GetEditMenuId() override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL DestroyWindow() override;
  CComboBox* StaffTrackBox() override { return &m_trackBox; }

  // ---- services of the staff pane and the view
  void AddTrackItem(LPCTSTR text, DWORD_PTR data);
  void RemoveTrackItem(DWORD_PTR data);
  void ResetTrackBox();
  void SetTrackSel(int index);
  BOOL StepTrack(BOOL up);
  void ReplaceTrackItem(LPCTSTR text, DWORD_PTR data, int index, BOOL select);
  void SetTrackItemData(DWORD_PTR data, int index);
  DWORD_PTR GetTrackSelData();
  POSITION GetBlockSelHandle();
  int GetBlockCount();
  void StepBlock(BOOL up);
  void SetInputChannel(int value);
  void SetDisplayQuantizeSel(int value);
  void SetGridValue(int length, int group);
  void UpdateGridBarNow();
  void ResizeMainRow(BOOL grow);
  // A message box with the module's caption and a warning icon.
  void StaffMessage(UINT stringId);

  // ---- the note palette (the defaults without one)
  StaffInputSetting GetPaletteInputSetting();
  StaffInputSetting GetPaletteDrumInputSetting();
  StaffNoteSetting GetPaletteNoteSetting();
  void GetPalettePair(int* first, int* second);
  void* GetPaletteObject();
  int GetPalettePage();
  // The percussion palette's item while it is shown (the note setting's detail there), else 0.
  int GetPercussionPaletteEntry();
  void ApplyPaletteNotification(const tagMPNOTIFY& record);
  void BroadcastPaletteSetting();
  // The palette asks to be docked: docked again and the frame laid out.
  void DockPaletteBar();
  // The docking overrides record whether the palette floats, and where.
  void FloatBar(CControlBar* bar, CPoint point, DWORD style) override;
  void DockBar(CControlBar* bar, CDockBar* dockBar, LPCRECT rect) override;
  void ReDockBar(CControlBar* bar, CDockBar* dockBar, LPCRECT rect) override;

  // ---- settings and keys
  void LoadSettings(LPCTSTR section);
  void SaveSettings(LPCTSTR section);
  // The key file's path: the settings folder, else the module's folder.
  CString KeyFilePath() const;
  void BuildCommandList(CKeyCommandGroupList* list, BOOL withDefaults);
  void LoadKeys();
  BOOL SaveKeys();
  // The table takes the groups of an accepted shortcut-key dialog and is saved.
  BOOL AcceptKeyGroups(CKeyCommandGroupList* groups);
  // Select Track: the dialog gets the shown tracks; on OK the staff pane shows its ticked ones.
  void FillTrackDialog(CSelectTrackDlg* dialog);
  void ApplyTrackDialog(const CSelectTrackDlg& dialog);
  // The splitter's zoom buttons and the zoom commands: 102 .. 105; other codes do nothing.
  int Zoom(int code);

  zep::staff::CPianoView* StaffView() const { return dynamic_cast<zep::staff::CPianoView*>(GetMainView()); }
  CCaretRollWnd* StaffPane() const;

  CStaffDoc* m_doc = nullptr;
  CComboBox m_trackBox;
  BOOL m_cursorMode = FALSE;
  BYTE m_link = 0;
  BYTE m_middleCIsC3 = 1;
  BYTE m_repeatUpdate = 1;
  CStaffGridBar m_gridBar;
  CIntervalBar m_intervalBar;
  // Null when no staff palette is registered or its bar could not be made.
  zep::staff::CNotePaletteBar* m_pPaletteBar = nullptr;

 protected:
  void SetDocument(CStaffDoc* doc);
  static int OnZoomButton(CWnd* parent, UINT id);
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg void OnViewCommand(UINT id);
  afx_msg void OnZoomCommand(UINT id);
  afx_msg void OnTool(UINT id);
  afx_msg void OnUpdateTool(CCmdUI* ui);
  afx_msg void OnSectionTool(UINT id);
  afx_msg void OnUpdateSectionTool(CCmdUI* ui);
  afx_msg void OnLink();
  afx_msg void OnUpdateLink(CCmdUI* ui);
  afx_msg void OnMiddleC();
  afx_msg void OnUpdateMiddleC(CCmdUI* ui);
  afx_msg void OnRepeatUpdate();
  afx_msg void OnUpdateRepeatUpdate(CCmdUI* ui);
  afx_msg void OnCursor();
  afx_msg void OnUpdateCursor(CCmdUI* ui);
  afx_msg void OnScrollOff();
  afx_msg void OnUpdateScrollOff(CCmdUI* ui);
  afx_msg void OnQuantize(UINT id);
  afx_msg void OnUpdateQuantize(CCmdUI* ui);
  afx_msg void OnGridStep(UINT id);
  afx_msg void OnPaneCommand(UINT id);
  // Print (57607) and the preview (57609), run by the staff view.
  afx_msg void OnPrintCommand(UINT id);
  // Print Setup (57606): the paper, orientation and margins every later print job takes.
  afx_msg void OnPrintSetup();
  afx_msg void OnUpdatePaneCommand(CCmdUI* ui);
  afx_msg void OnUpdateHasData(CCmdUI* ui);
  afx_msg void OnUpdateHasRows(CCmdUI* ui);
  afx_msg void OnSelectMode(UINT id);
  afx_msg void OnUpdateSelectMode(CCmdUI* ui);
  afx_msg void OnSelectSection(UINT id);
  afx_msg void OnPlugin(UINT id);
  afx_msg void OnShortcutKey();
  afx_msg void OnHelpManual();
  afx_msg void OnHelpIndex();
  afx_msg void OnAbout();
  afx_msg void OnSelectTrack();
  afx_msg void OnUpdateSelectTrack(CCmdUI* ui);
  afx_msg void OnBlockProperties();
  afx_msg void OnUpdateBlockProperties(CCmdUI* ui);
  afx_msg void OnCondTrackShow(UINT id);
  afx_msg void OnCondTrackInsert(UINT id);
  afx_msg void OnPaletteBar();
  afx_msg void OnUpdatePaletteBar(CCmdUI* ui);
  afx_msg void OnPaletteCommand(UINT id);
  afx_msg void OnUpdateAlways(CCmdUI* ui);
  afx_msg void OnCut();
  // Undo and Redo after the main view has ended the editing in progress.
  afx_msg void OnStaffUndo();
  afx_msg void OnStaffRedo();
  afx_msg void OnCopy();
  afx_msg void OnDelete();
  afx_msg void OnUpdateCutCopy(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  void RememberPaletteFloating(BOOL floating);
  void LoadPaletteSettings(LPCTSTR section);
  void SavePaletteSettings(LPCTSTR section);
  CFont m_pageFont;
};

HRESULT CreateStaffPage(IUnknown* outer, REFIID riid, void** ppv);
