// The piano-roll window: the page the host shows for the piano document, a frame with its menu
// bar, grid bar with the channel box, block box, interval bar and status bar over the piano view
// and the control-section view; the zoom buttons on its scroll bars; its settings in the
// profile and its shortcut keys in "Piano2.stg".
#pragma once

#include <set>

#include "framework/view/GridBar.h"
#include "framework/view/ScrlPlugPropPage.h"
#include "plugins/piano/NotePaletteBar.h"
#include "plugins/piano/PianoDoc.h"
#include "plugins/piano/PianoView.h"

class CPianoPropPage : public CScrlPlugPropPage, public zep::piano::PaletteBarOwner {
 public:
  CPianoPropPage();
  ~CPianoPropPage() override;
  // Every live page of the module, for the module's test entry points.
  static std::set<CPianoPropPage*>& Pages();

  HRESULT OnSetObjects(ULONG count, IUnknown** objects) override;
  HRESULT OnGetPageInfo(PROPPAGEINFO* info) override;
  BOOL CreatePage(HWND parent, const RECT* rect) override;
  BOOL OnDeactivate() override;
  CPlugSysDoc* GetDocument() override { return m_doc; }
  // Undo and Redo read their texts from the menu bar's Edit items.
  UINT GetEditMenuId() override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL DestroyWindow() override;

  virtual UINT GetToolBarResource() const { return 10001; }
  virtual CString GetKeyFileName() const { return "Piano2.stg"; }
  virtual int GetToolIndex(UINT command) const { return static_cast<int>(command) - 32775; }
  // What another editor of the family built on this frame changes: the interface its page
  // finds the document by, the page title's string (0: none), the profile section, the
  // settings folder under the local application data, the view class, whether the document's
  // parameters are restored and saved with the window, and the commands the keys may name.
  virtual REFIID GetDocumentIid() const { return IID_IPianoDocPointer; }
  virtual UINT GetTitleString() const;
  virtual LPCTSTR GetSettingsSection() const;
  virtual LPCTSTR GetSettingsFolder() const { return "VELTRA\\MERLUNE Common\\Piano"; }
  virtual CRuntimeClass* GetViewClass() const { return RUNTIME_CLASS(CPianoView); }
  virtual BOOL RestoresParams() const { return TRUE; }
  virtual BOOL IsKeyCommand(UINT id) const { return TRUE; }
  // The manual beside the module.
  virtual CString GetHelpFileName() const;
  BOOL OnHelp() override;
  void OnPrepareMenu(CMenu* menu) override;
  // The note pane's context menu at a screen point; the chosen command comes back here.
  void ShowNoteMenu(CWnd* pane, CPoint point);
  virtual void LoadSettings(LPCTSTR section);
  virtual void SaveSettings(LPCTSTR section);
  // The key file's path: the settings folder, else the module's folder.
  CString KeyFilePath() const;
  // The command list of the shortcut keys, with the default keys when asked.
  void BuildKeyCommands(BOOL defaults, CKeyCommandGroupList* target = nullptr);

  // ---- the note palette
  // The palette's state (the defaults without a component) and, when asked, its note length
  // in ticks with the gate applied.
  void GetPalette(NotePaletteState* state, int* length = nullptr);
  void SetPalette(const NotePaletteState& state);
  void SetVelocityStep(int step);
  BOOL PaletteFollowsFrame();
  void BroadcastPalette() override;
  // A palette notification of another window (or this one's): the bar takes its values.
  void ApplyPaletteNotify(const tagMPNOTIFY& record);
  void SetGridFromPalette(int length, int group) override;
  void DockPaletteBar() override;
  CFrameWnd* PaletteFrame() override { return this; }
  // Gives the selected notes of the current block the gate time, or (gate < 0) the velocity,
  // in one "Change Event" step; FALSE when nothing changed.
  BOOL ApplyToSelection(int gate, int velocity);
  void FloatBar(CControlBar* bar, CPoint point, DWORD style) override;
  void DockBar(CControlBar* bar, CDockBar* dockBar, LPCRECT rect) override;
  void ReDockBar(CControlBar* bar, CDockBar* dockBar, LPCRECT rect) override;

  CPianoView* PianoView() const { return dynamic_cast<CPianoView*>(GetMainView()); }
  CNoteRollWnd* Notes() const;

  CPianoDocBase* m_doc = nullptr;
  BYTE m_cursorShown = 0;
  BYTE m_playScroll = 0;
  BYTE m_link = 0;
  BYTE m_middleCIsC3 = 1;
  CGridBar m_gridBar;
  CIntervalBar m_intervalBar;
  zep::piano::CNotePaletteBar m_paletteBar;
  // The notes' row height as the settings give it, set again once the window has its layout.
  int m_upperHeight = 160;

 protected:
  void SetDocument(CPianoDocBase* doc);
  static int OnZoomButton(CWnd* parent, UINT id);
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnTool(UINT id);
  afx_msg void OnUpdateTool(CCmdUI* ui);
  afx_msg void OnViewCommand(UINT id);
  afx_msg void OnLink();
  afx_msg void OnUpdateLink(CCmdUI* ui);
  afx_msg void OnMiddleC();
  afx_msg void OnUpdateMiddleC(CCmdUI* ui);
  afx_msg void OnScrollMode(UINT id);
  afx_msg void OnUpdateScrollMode(CCmdUI* ui);
  afx_msg void OnScrollSwitch();
  afx_msg void OnGridStep(UINT id);
  afx_msg void OnNextBlock();
  afx_msg void OnSelectNotes();
  afx_msg void OnSelectBlocks();
  afx_msg void OnUpdateBox(CCmdUI* ui);
  afx_msg void OnUpdateAlways(CCmdUI* ui);
  // The palette's values as the pane's pencil, brush and step entry use them.
  void PaletteToPane();
  void RememberPaletteFloating(BOOL floating);
  void LoadPaletteSettings(LPCTSTR section);
  void SavePaletteSettings(LPCTSTR section);
  afx_msg void OnPaletteValue(UINT id);
  afx_msg void OnUpdatePaletteValue(CCmdUI* ui);
  afx_msg void OnPaletteBar();
  afx_msg void OnUpdatePaletteBar(CCmdUI* ui);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg void OnShortcutKey();
  afx_msg void OnHelpManual();
  afx_msg void OnHelpIndex();
  afx_msg void OnAbout();
  afx_msg void OnPlugin(UINT id);
  afx_msg void OnSelectCommand(UINT id);
  afx_msg void OnBlockProperties();
  afx_msg void OnUpdateBlockProperties(CCmdUI* ui);
  afx_msg void OnRepeat();
  afx_msg void OnUpdateRepeat(CCmdUI* ui);
  afx_msg void OnCursor();
  afx_msg void OnUpdateCursor(CCmdUI* ui);
  // The splitter's upper row at the stored height.
  void ApplyUpperHeight();
  afx_msg void OnPenShape(UINT id);
  afx_msg void OnUpdatePenShape(CCmdUI* ui);
  afx_msg void OnSelectSection(UINT id);
  afx_msg void OnSectionContent(UINT id);
  afx_msg void OnSectionMenu(UINT id);
  afx_msg void OnNoteProperties();
  afx_msg void OnUpdateNoteProperties(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  CFont m_barFont;
};

HRESULT CreatePianoPage(IUnknown* outer, REFIID riid, void** ppv);
