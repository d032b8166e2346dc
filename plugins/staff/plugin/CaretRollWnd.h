// The keyboard cursor layer of the staff pane, and everything the staff page, its view, its
// header pane and its dialogs ask of the staff pane.
//
// How the staff pane plugs in: the view creates its pane with CreateStaffPane (StaffPane.h),
// which gives the factory installed by SetStaffPaneFactory, else the page's own stand-in
// (rows of five-line staves, one per shown track). A pane derives from CCaretRollWnd and
// overrides the "staff window" operations below; each default answers "nothing there", so a
// pane overrides only what it has.
#pragma once

#include <vector>

#include "framework/view/ScrlPlugView.h"
#include "platform/afx/String.h"

class CStaffDoc;
class CStaffSetting;

class CCaretRollWnd : public CEditorPane {
 public:
  explicit CCaretRollWnd(CPlugSysDoc* document) : CEditorPane(document) {}
  ~CCaretRollWnd() override = default;

  // ---- the keyboard cursor
  struct CursorRecord {
    int time;
    int row;
    int shown;
  };
  void SetCursor(const CursorRecord& record);
  CursorRecord GetCursor() const { return {m_cursorTime, m_cursorRow, m_caretShown}; }
  // FALSE destroys the caret; TRUE creates it when it is not shown.
  void ShowCursor(BOOL show);
  virtual void CreateCursorCaret();
  void DestroyCursorCaret();
  // Client coordinates of the caret's top left corner.
  virtual void GetCursorPoint(CPoint* out);
  // Pixels of one cursor row.
  virtual int GetRowHeight() { return 6; }
  BOOL CanAcceptData(COleDataObject*) override { return FALSE; }
  void ScrollBy(int dx, int dy) override;
  // Invalidates the pane; a shown caret is made again so that it stays on top.
  virtual void InvalidatePane(BOOL erase = FALSE);

  // ---- the staff window: shown tracks (rows)
  // Builds the rows from the document's shown-track list, or every MIDI track when it is empty.
  virtual void BuildTrackList() {}
  // Shows exactly these tracks, in this order.
  virtual void SetShownTracks(const std::vector<POSITION>& tracks) {}
  virtual int GetRowCount() { return 0; }
  virtual POSITION GetRowTrack(int row) { return nullptr; }
  virtual CString GetRowName(int row) { return CString(); }
  virtual int GetCurrentRow() { return -1; }
  // FALSE for an invalid or unchanged index.
  virtual BOOL SetCurrentRow(int row, BOOL keepView) { return FALSE; }
  // The row's staff settings, null without.
  virtual CStaffSetting* GetRowSetting(int row) { return nullptr; }
  // Pane y of the row's first staff line and the row's height (before scrolling).
  virtual int GetRowTop(int row) { return 0; }
  // The vertical scroll bar's reach in line spaces, and the vertical origin the window opens at
  // for a pane of a client height.
  virtual int GetVScrollRange() { return 127; }
  virtual int OpeningOriginY(int clientHeight) { return 0; }
  virtual int GetRowExtent(int row) { return 0; }
  virtual int GetStaffSpace() { return 10; }
  virtual void SelectStave(BOOL up) {}
  // The stave (0 the top one) that editing goes to, within the current row.
  virtual void SetCurrentStave(int stave) {}
  virtual int GetCurrentStave() { return 0; }
  // The row's stave lines from x 0 to `right`, its top line at `top`, and the key signature in
  // force at the first measure in view drawn from x as the pane draws it; the pixels the key
  // took, -1 when the pane draws no header of its own.
  virtual int DrawRowHeader(CDC* dc, int row, int top, int x, int right) { return -1; }
  // Where the row's staves begin below its top line, in pixels: 0 for the first.
  virtual std::vector<int> GetRowStaveOffsets(int row) { return {0}; }
  // Where a context menu was asked for, in client coordinates of the pane (or of the header
  // beside it): the dialogs of its commands start from the time at that x.
  virtual void SetContextPoint(CPoint point) {}
  // The block the page's block combo chose.
  virtual void SetChosenBlock(POSITION block) {}
  virtual POSITION GetChosenBlock() { return nullptr; }

  // ---- selection and edits
  virtual BOOL HasNoteSelection() { return FALSE; }
  virtual BOOL HasMarkSelection() { return FALSE; }
  // No selected note and no selected mark of the score data: nothing to expand to MIDI.
  virtual BOOL HasNoExpandableSelection() { return TRUE; }
  virtual void ClearNoteSelection() {}
  // Modes: 0 all, 1 before, 2 from the time on.
  // With `marks`, the marks the selection would take count too.
  virtual BOOL CanSelect(int mode, int time, BOOL marks) { return FALSE; }
  virtual void SelectByMode(int mode, int time) {}
  virtual void InvertSelection() {}
  virtual BOOL RunEditCommand(UINT id) { return FALSE; }
  virtual BOOL IsEditCommandEnabled(UINT id, int* checked) { return FALSE; }
  virtual COleDataSource* MakeDataSource() { return nullptr; }

  // ---- display
  virtual int GetDisplayQuantize() { return m_displayQuantize; }
  virtual void SetDisplayQuantize(int value) { m_displayQuantize = value; }
  virtual void SetVerticalZoom(int level) { m_zoomY = level; }
  virtual int GetLineHeight() { return 100; }
  // Re-lays the rows out after a size or zoom change.
  virtual void Relayout() { InvalidatePane(TRUE); }
  virtual int GetHeadingWidth(int time) { return 0; }
  virtual void SetLink(BOOL link) { m_link = link; }

  // ---- the cursor's staff positions (0 at the top, 74 at the bottom)
  // A stave's range at the cursor; twoStep when its positions go in lines and spaces.
  virtual BOOL GetStaveRange(int* first, int* last, BOOL* twoStep) { return FALSE; }
  virtual void MoveSelection(int dx, int dy) {}
  // The first note (else mark) of the current row at a cursor row whose time lies after the
  // cursor and up to `time` (forward), from `time` on to before the cursor (backward), or at
  // `time` itself (exact), selected and sounded; its time, else `time`.
  virtual int SelectAtCursorInRange(int time, int row, BOOL forward, BOOL exact) { return time; }
  // The same for a note or mark at the cursor's own time.
  virtual void SelectAtCursorTime(int row) {}
  // The selection moved as the cursor moved from one time and row to the present ones.
  virtual void MoveSelectionWithCursor(int oldTime, int oldRow) {}
  // The range band stretched to the cursor from where it started (the cursor's old place when
  // there is none), and what lies under it selected.
  virtual void ExtendRangeToCursor(int oldTime, int oldRow) {}
  // A note of that length at the cursor; FALSE when it cannot be inserted.
  virtual BOOL InsertNoteAtCursor(int length, BOOL sameTime) { return FALSE; }
  // The cursor row a stave starts on.
  virtual void ResetCursorRow();

  int m_refMeasure = -1;
  int m_cursorTime = 0;
  int m_cursorRow = 39;
  BYTE m_caretShown = FALSE;
  int m_displayQuantize = 5;
  int m_zoomY = 2;
  BOOL m_link = FALSE;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSetFocus(CWnd* oldWnd);
  DECLARE_MESSAGE_MAP()
};
