// The staff dialogs' parameter grid: a header row and a row-header column around cells that show
// a text, a number, a check mark or "-", each editable in place by a check toggle, a drop-down
// list, a number edit with a spin button, a text edit, a popup menu or a staff-position picker.
// Users derive from CParamBox and override the hooks that fill drop-downs and menus, set spin
// ranges and apply an edited value. After each committed edit the grid sends WM_PB_EDITED
// (wParam 0, lParam 0) to its parent.
//
// Use: construct, Create (style | grid flags, rect, parent, id), AddColumn for each column,
// AddRow for each row (either order), then set the cells through GetCell.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Wnd.h"

// The in-place editors' word to the grid (wParam: 1 commit, 2 cancel by key, 0 cancel by focus
// loss), and the grid's word to its parent after a committed edit.
inline constexpr UINT WM_PB_EDITDONE = WM_USER + 100;
inline constexpr UINT WM_PB_EDITED = WM_USER + 100;

// Cell kind word: alignment in bits 0-1, bits 2-3 kept, content type in bits 4-7, editor kind
// in bits 8-15.
enum : int {
  PBK_LEFT = 0, PBK_RIGHT = 1, PBK_CENTER = 2,
  PBK_NONE = 0x00, PBK_TEXT = 0x10, PBK_NUMBER = 0x20,
  PBE_CHECK = 0x100, PBE_DROPDOWN = 0x200, PBE_NUMBER = 0x300, PBE_MENU = 0x400, PBE_TEXT = 0x600,
  PBE_STAFFPOS = 0x2000,
};

// Grid flags (low 16 bits of the creation style).
enum : int {
  PBS_NOHEADERROW = 0x01, PBS_NOROWHEADER = 0x02, PBS_COLUMNTEMPLATE = 0x04, PBS_ROWTEMPLATE = 0x08,
  PBS_FITWIDTH = 0x10, PBS_FITHEIGHT = 0x20,
};

class CPbCell : public CObject {
  DECLARE_DYNAMIC(CPbCell)
 public:
  CPbCell() = default;
  ~CPbCell() override { CPbCell::FreeContents(); }
  CPbCell(const CPbCell&) = delete;
  CPbCell& operator=(const CPbCell&) = delete;

  virtual void FreeContents();
  // FALSE when the text cannot be copied.
  BOOL SetText(LPCTSTR text);
  void SetValue(int value);
  void SetKind(int kind);
  void SetAlignment(int alignment) { m_nKind = (m_nKind & ~3) | (alignment & 3); }
  void SetEditor(int editor) { m_nKind = (m_nKind & ~0xFF00) | editor; }
  void SetEditorStyle(int style) { m_nEditorStyle = style; }
  BOOL Copy(const CPbCell& other);

  int ContentType() const { return m_nKind & 0xF0; }
  int EditorKind() const { return (m_nKind >> 8) & 0xFF; }
  LPCTSTR GetText() const { return m_pText; }

  int m_nKind = 0;
  int m_nEditorStyle = 0;
  char* m_pText = nullptr;
  int m_nTextSize = 0;
  int m_nValue = 0;
  int m_bEnabled = 1;

 protected:
  void FreeText();
};

// A column or row: its own cell is its header; the template gives the line's new cells.
class CPbLine : public CPbCell {
  DECLARE_DYNAMIC(CPbLine)
 public:
  void FreeContents() override;
  BOOL Copy(const CPbLine& other);
  CPbCell m_template;
};

class CPbColumn : public CPbLine {
  DECLARE_DYNAMIC(CPbColumn)
 public:
  BOOL Copy(const CPbColumn& other);
  // Pixels; -1 the header's measured width; other negatives tenths of it.
  int m_nSize = -1;
};

class CPbRow : public CPbLine {
  DECLARE_DYNAMIC(CPbRow)
 public:
  BOOL Copy(const CPbRow& other);
  // Pixels; -1 the default height.
  int m_nSize = -1;
};

// The in-place drop-down list: Tab or Esc cancel, Enter or Space commit, losing the focus
// commits; the key goes on to the list in every case.
class CPbComboEdit : public CComboBox {
 public:
  virtual void NotifyParent(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  DECLARE_MESSAGE_MAP()
};

// The in-place text and number edit: Tab or Esc cancel, Enter commits (keys swallowed); losing
// the focus cancels.
class CPbEdit : public CEdit {
 protected:
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  DECLARE_MESSAGE_MAP()
};

class CPbSpin : public CSpinButtonCtrl {};

class CStaffPositionPicker;

class CParamBox : public CWnd {
  DECLARE_DYNAMIC(CParamBox)
 public:
  using CWnd::Create;
  CParamBox();
  ~CParamBox() override;
  CParamBox(const CParamBox&) = delete;
  CParamBox& operator=(const CParamBox&) = delete;

  // style: window style bits (0x00800000 a sunken client edge) | grid flags. 0 on failure.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Copies the column (or row) in; 0 when memory runs out.
  BOOL AddColumn(const CPbColumn& column);
  BOOL AddRow(const CPbRow& row);
  CPbCell* GetCell(int column, int row) const;
  int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  CPbColumn* GetColumn(int column) const;
  CPbRow* GetRow(int row) const;
  CRect GetCellRect(int column, int row) const;
  // 3 on a cell, 1 on a column header (row -1), 0 elsewhere.
  int HitTest(int x, int y, int& column, int& row) const;
  void SetCurrentCell(int column, int row);
  void EnsureVisible(int column, int row);
  void RedrawCell(int column, int row);
  void FitRows(int rows);
  void SetHeaderHeight(int height);
  void SetRowHeaderWidth(int width);
  CPoint GetCurrentCell() const { return {m_curCol, m_curRow}; }
  const CRect& GetCellsRect() const { return m_cells; }
  BOOL IsEditing() const { return m_editCol >= 0; }

  virtual CSize MeasureText(LPCTSTR text);
  virtual void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw);
  virtual void DrawFocusFrame(CDC* dc, const CRect& rect, BOOL on);
  virtual void Paint(CDC* dc, const CRect& clip);
  virtual void DrawGridLines(CDC* dc, const CRect& clip);
  virtual void DrawHeaders(CDC* dc, const CRect& clip);
  virtual void DrawCorner(CDC* dc, const CRect& clip);
  virtual void DrawColumnHeaders(CDC* dc, const CRect& clip);
  virtual void DrawRowHeaders(CDC* dc, const CRect& clip);
  virtual void DrawCells(CDC* dc, const CRect& clip);
  virtual void DrawCornerCell(CDC* dc, const CRect& rect);
  virtual void DrawColumnHeader(CDC* dc, const CRect& rect, CPbColumn* column, int index);
  virtual void DrawRowHeader(CDC* dc, const CRect& rect, CPbRow* row, int index);
  virtual void DrawCell(CDC* dc, const CRect& rect, CPbCell* cell, int column, int row);
  virtual void DrawCheckMark(CDC* dc, const CRect& rect, BOOL tall);
  virtual void DrawHeaderBackground(CDC* dc, const CRect& rect);
  virtual void DrawCellText(CDC* dc, const CRect& rect, LPCTSTR text, int kind);
  virtual CRect GetTextRect(const CRect& rect);
  virtual void ActivateCell(int column, int row);
  virtual void BeginEdit(const CRect& rect, CPbCell* cell, int column, int row);
  virtual void EndEdit();
  virtual void ApplyEdit(int column, int row);
  virtual void FillCombo(CComboBox* combo, int column, int row, CPbCell* cell, int reserved);
  virtual void SetupSpin(CSpinButtonCtrl* spin, int column, int row, CPbCell* cell, int reserved);
  virtual void FillMenu(CMenu* menu, int column, int row, CPbCell* cell, int reserved);
  virtual CPbComboEdit* CreateComboEditor();
  virtual void DeleteAll();

  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The open editors (null when closed).
  CPbComboEdit* m_pCombo = nullptr;
  CPbSpin* m_pSpin = nullptr;
  CPbEdit* m_pEdit = nullptr;
  CStaffPositionPicker* m_pPicker = nullptr;
  // The selection: one column, a range of rows (column -1: none).
  int m_selCol = -1, m_selFirst = 0, m_selLast = 0;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT, CPoint) {}
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnNcDestroy();
  afx_msg LRESULT OnEditDone(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void RecalcLayout();
  void RecalcExtent();
  int ColumnLeft(int column) const;
  int RowTop(int row) const;
  int ColumnWidth(int column) const { return m_columns[static_cast<size_t>(column)]->m_nSize; }
  int RowHeight(int row) const { return m_rows[static_cast<size_t>(row)]->m_nSize; }
  BOOL NewCell(std::unique_ptr<CPbCell>& cell, const CPbCell* columnTemplate, const CPbCell* rowTemplate);
  void Scroll(int bar, UINT code, int thumb);
  void ScrollTo(int bar, int pos);
  void FrameSelection(int column, int first, int last, BOOL on);
  void ClearSelection();
  void CloseEditors();
  void FirstVisibleRow(int& first, int& last) const;
  void DragTo(int row);
  CFont* ParentFont() const;

  int m_style = 0;
  int m_headerHeight = 0, m_rowHeaderWidth = 0;
  CRect m_cells;
  CRect m_extent;
  COLORREF m_background = RGB(255, 255, 255), m_gridColour = RGB(192, 192, 192), m_focusColour = 0xC00000;
  int m_curCol = 0, m_curRow = 0;
  int m_editCol = -1, m_editRow = -1;
  std::vector<std::unique_ptr<CPbColumn>> m_columns;
  std::vector<std::unique_ptr<CPbRow>> m_rows;
  std::vector<std::vector<std::unique_ptr<CPbCell>>> m_cellRows;
  int m_dragCol = -1, m_dragRow = 0, m_dragEndCol = 0, m_dragEndRow = 0;
  BOOL m_autoScroll = FALSE;
  UINT_PTR m_autoTimer = 0;
  BOOL m_hasFocus = FALSE;
};
