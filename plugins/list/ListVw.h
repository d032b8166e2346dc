// The one view of the list window: the column header, the grid pane and two scroll bars; it
// keeps the display filter and carries the list's menu and key commands to the grid.
#pragma once

#include "framework/view/ScrlBar.h"
#include "plugins/list/DisplayFilterDlg.h"
#include "plugins/list/ListWnd.h"
#include "platform/afx/ui/Doc.h"
#include "platform/afx/ui/HeaderCtrl.h"

// The view and its grid lean on each other. The grid reads m_filter and m_drumNames through its
// back pointer, and it calls SetRowRange, SetHeaderWidth and OnColumnsScrolled after moving rows
// or columns. The members it needs are therefore public, and a change to them has to be checked in
// the grid as well.
class CListVw : public CView {
  DECLARE_DYNCREATE(CListVw)
 public:
  CListVw();
  ~CListVw() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  void OnDraw(CDC* pDC) override;

  // Takes the row count just built; call it after the grid's blocks changed.
  void FillBlockCombo(int count);
  void SetHeaderWidth(int column, int width);
  // The vertical bar's range 0..count and its position.
  void SetRowRange(int count, int position);
  // Takes the new origin in pixels, not in the bar's units of 20.
  void OnColumnsScrolled(int origin);
  // After the filter changed: the toolbar at once, then the rows.
  void FilterChanged();
  // Can be null.
  CListDoc* GetListDoc() const;

  // Holds a pointer to this view, set in the constructor.
  CListWnd m_grid;
  CHorzScrlBar m_horz;
  CVertScrlBar m_vert;
  CHeaderCtrl m_header;
  CFont m_headerFont;
  // Nonzero hides. Bytes 0 to 10 stand for event kinds, 11 to 138 for controllers and 139 onward
  // for meta types; the grid uses the same offsets.
  BYTE m_filter[kFilterBytes] = {};
  // Shows a note by its instrument's name where the database has one.
  BOOL m_drumNames = FALSE;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg LRESULT OnPosition(WPARAM, LPARAM);
  afx_msg void OnSetFocus(CWnd* old);

  afx_msg void OnUndo() { m_grid.Undo(FALSE); }
  afx_msg void OnRedo() { m_grid.Undo(TRUE); }
  afx_msg void OnUpdateUndo(CCmdUI* ui);
  afx_msg void OnUpdateRedo(CCmdUI* ui);
  afx_msg void OnDelete() { m_grid.DeleteSelection(); }
  afx_msg void OnCopy() { m_grid.Copy(); }
  afx_msg void OnCut() { m_grid.Cut(); }
  afx_msg void OnPaste();
  afx_msg void OnRepeat();
  afx_msg void OnInsertAudio() { m_grid.InsertAudio(); }
  afx_msg void OnUpdateInsertAudio(CCmdUI* ui) { ui->Enable(m_grid.CurrentTrackIsAudio()); }
  afx_msg void OnUpdatePaste(CCmdUI* ui);
  afx_msg void OnUpdateSelectionCommand(CCmdUI* ui) { ui->Enable(m_grid.CanDelete()); }
  afx_msg void OnSelectCommand(UINT id) { m_grid.SelectCommand(id); }
  afx_msg void OnKeyCommand(UINT id);
  afx_msg void OnToggle(UINT id);
  afx_msg void OnUpdateToggle(CCmdUI* ui);
  afx_msg void OnDisplayFilter();
  afx_msg void OnEventColor();
  afx_msg void OnToneMap();
  afx_msg void OnUpdateToneMap(CCmdUI* ui);
  afx_msg void OnKindFilter(UINT id);
  afx_msg void OnUpdateKindFilter(CCmdUI* ui);
  afx_msg void OnGroupFilter(UINT id);
  afx_msg void OnUpdateGroupFilter(CCmdUI* ui);
  afx_msg void OnFont();
  afx_msg void OnSelectBlock();
  afx_msg void OnInsertEvent(UINT id);
  afx_msg void OnUpdateInsertEvent(CCmdUI* ui);
  afx_msg void OnUpdateInsertNote(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()
};
