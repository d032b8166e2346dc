// The frame of the scrolling editors: a frame page whose client is a two-row splitter, the
// editor's scrolling view above and the control-section view below. It keeps the lower row's
// height across resizes, grows and shrinks it with the sections, routes the Edit commands to
// the main view, passes the current block and channel to the control section and gives keys to
// the embedded sections before its own shortcuts.
#pragma once

#include "framework/plugins/PlugPropPage.h"
#include "framework/ui/EditorBars.h"
#include "framework/view/ScrlPlugView.h"
#include "framework/view/SplitWnd.h"

inline constexpr UINT ID_EDIT_CLEAR_CMD = 57632, ID_EDIT_COPY_CMD = 57634, ID_EDIT_CUT_CMD = 57635,
                      ID_EDIT_PASTE_CMD = 57637, ID_EDIT_SELECT_ALL_CMD = 57642, ID_EDIT_UNDO_CMD = 57643,
                      ID_EDIT_REDO_CMD = 57644, ID_ADD_CONTROL_SECTION = 32772, ID_DELETE_CONTROL_SECTION = 32773;

// The lower row where no control section is registered: an empty pane.
class CNoSectionView : public CView {
  DECLARE_DYNCREATE(CNoSectionView)
 public:
  void OnDraw(CDC* pDC) override;
};

class CScrlPlugPropPage : public CPlugPropPage {
  DECLARE_DYNCREATE(CScrlPlugPropPage)
 public:
  CScrlPlugPropPage() = default;
  ~CScrlPlugPropPage() override;

  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  void RecalcLayout(BOOL bNotify = TRUE) override;
  void OnChannelChange(int channel) override;
  // A pick in the channel box of the frame's main toolbar reaches the control section as the
  // channel it works on.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnChannelBoxChange();
  HRESULT OnTranslateAccelerator(MSG* msg) override;
  int OnBlockSelected(POSITION track, POSITION block) override;
  // The menu whose Edit items give the Undo and Redo texts; none here.
  virtual UINT GetEditMenuId() { return 0; }

  // As OnCreateClient, but where no control section is registered the lower row is an empty
  // pane (the editor then runs without control sections).
  BOOL CreateClientRows(LPCREATESTRUCT lpcs, CCreateContext* pContext);

  CScrlPlugView* GetMainView() const;
  CCtrlChngView* GetSectionView() const;
  BOOL IsCurrentBlockEditable();
  void SetSectionMode(BYTE mode);
  // The profile's "CS Num" (at most 3) and "CS Param%d" of a settings section: the control
  // sections opened and what each shows (velocity, 129, where none is stored); stored back
  // from the sections the window has.
  void LoadSectionContents(LPCTSTR section);
  void SaveSectionContents(LPCTSTR section);

  CZoomSplitWnd* m_pSplitter = nullptr;
  CIntervalBar* m_pIntervalBar = nullptr;
  CFont m_font;
  BYTE m_sectionMode = 0;
  BYTE m_sectionCount = 1;
  int m_lowerHeight = -1;

 protected:
  // The channel the control section works on: the track's own (-1) or the channel box's.
  int EffectiveChannel(int trackChannel);
  // Gives d pixels back to the upper row after the lower row shrank.
  void GiveBack(int d);
  void UndoOrRedo(BOOL redo);
  void UpdateUndoText(CCmdUI* ui, BOOL redo);
  // Makes the upper row's view the active view; TRUE.
  BOOL TakeMainView();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnDestroy();
  afx_msg void OnUndo() { UndoOrRedo(FALSE); }
  afx_msg void OnRedo() { UndoOrRedo(TRUE); }
  afx_msg void OnUpdateUndo(CCmdUI* ui) { UpdateUndoText(ui, FALSE); }
  afx_msg void OnUpdateRedo(CCmdUI* ui) { UpdateUndoText(ui, TRUE); }
  afx_msg void OnCut();
  afx_msg void OnCopy();
  afx_msg void OnPaste();
  afx_msg void OnDelete();
  afx_msg void OnUpdateCut(CCmdUI* ui);
  afx_msg void OnUpdateCopy(CCmdUI* ui);
  afx_msg void OnUpdatePaste(CCmdUI* ui);
  afx_msg void OnSelectAll();
  afx_msg void OnAddSection();
  afx_msg void OnDeleteSection();
  afx_msg void OnUpdateAddSection(CCmdUI* ui);
  afx_msg void OnUpdateDeleteSection(CCmdUI* ui);
  afx_msg void OnCondTrackItem(UINT id);
  afx_msg void OnCondTrackItemDialog(UINT id);
  DECLARE_MESSAGE_MAP()
};
