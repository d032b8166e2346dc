/*
 * Implements a scrollable grid of parameter cells with in-place editors, together with the cells
 * and the column and row headers it is built from. AddColumn and AddRow copy the caller's line,
 * create its cells and then run RecalcExtent and RecalcLayout, which set the content size, the
 * scroll bars and the m_cells rectangle that drawing, hit testing and scrolling share. Mouse or
 * keyboard input picks a run of rows in one column and ends in ActivateCell, which opens an editor
 * through BeginEdit. Editors report by posting WM_PB_EDITDONE to the grid. For an accepted edit,
 * EndEdit applies the result to the selected rows, destroys the editor and sends WM_PB_EDITED to
 * the parent.
 */
#include "plugins/staff/dialogs/ParamBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "plugins/staff/dialogs/PercPickers.h"

// Columns and rows derive from the cell class through CPbLine, so a header is itself a cell and
// DrawCell can draw it with the same code as the body.
IMPLEMENT_DYNAMIC(CPbCell, CObject)
IMPLEMENT_DYNAMIC(CPbLine, CPbCell)
IMPLEMENT_DYNAMIC(CPbColumn, CPbLine)
IMPLEMENT_DYNAMIC(CPbRow, CPbLine)
IMPLEMENT_DYNAMIC(CParamBox, CWnd)

namespace {
constexpr UINT kComboId = 100, kEditId = 101, kSpinId = 102;
constexpr UINT_PTR kAutoScrollTimer = 1;
// The same bit as WS_BORDER. Create turns it into a sunken client edge instead of passing it on as
// a plain border.
constexpr DWORD kClientEdgeStyle = 0x00800000;
}  // namespace

// ---- cells ----

void CPbCell::FreeText() {
  delete[] m_pText;
  m_pText = nullptr;
  // The size counts the terminating zero, so 0 means no buffer at all, while an empty string has
  // size 1.
  m_nTextSize = 0;
}

void CPbCell::FreeContents() { FreeText(); }

// Stores a private copy of the text; null is stored as an empty string. Returns FALSE when memory
// runs out, and the old buffer is then still in place.
BOOL CPbCell::SetText(LPCTSTR text) {
  // Only the content bits (0xF0) are replaced. The alignment in the low two bits and the remaining
  // flags survive a change of content.
  m_nKind = (m_nKind & ~0xF0) | PBK_TEXT;
  const size_t size = std::strlen(text ? text : "") + 1;
  char* copy = new (std::nothrow) char[size];
  if (!copy) return FALSE;
  // Copying comes before FreeText, so the argument may point into this cell's own buffer.
  std::memcpy(copy, text ? text : "", size);
  FreeText();
  m_pText = copy;
  m_nTextSize = static_cast<int>(size);
  return TRUE;
}

void CPbCell::SetValue(int value) {
  m_nKind = (m_nKind & ~0xF0) | PBK_NUMBER;
  FreeText();
  m_nValue = value;
}

void CPbCell::SetKind(int kind) {
  m_nKind = kind;
  // A buffer is kept only while the content type is text; switching to another type drops it here.
  if ((kind & 0xF0) != PBK_TEXT) FreeText();
}

// Deep copy: the text gets its own buffer, so both cells can be freed independently. FALSE means
// the text could not be allocated, with the other copied fields already overwritten.
BOOL CPbCell::Copy(const CPbCell& other) {
  if (this == &other) return TRUE;
  m_nKind = other.m_nKind;
  m_nEditorStyle = other.m_nEditorStyle;
  m_nValue = other.m_nValue;
  // Without text there is nothing to allocate, so this path cannot fail.
  if (other.ContentType() != PBK_TEXT) {
    FreeText();
    return TRUE;
  }
  const int kind = m_nKind;
  const BOOL copied = SetText(other.m_pText);
  m_nKind = kind;
  return copied;
}

// A line owns two sets of contents: its own header cell and the template from which new cells in
// that line can be copied.
void CPbLine::FreeContents() {
  m_template.FreeContents();
  CPbCell::FreeContents();
}

BOOL CPbLine::Copy(const CPbLine& other) { return CPbCell::Copy(other) && m_template.Copy(other.m_template); }

BOOL CPbColumn::Copy(const CPbColumn& other) {
  m_nSize = other.m_nSize;
  return CPbLine::Copy(other);
}

BOOL CPbRow::Copy(const CPbRow& other) {
  m_nSize = other.m_nSize;
  return CPbLine::Copy(other);
}

// ---- in-place editors ----

BEGIN_MESSAGE_MAP(CPbComboEdit, CComboBox)
  ON_WM_KEYDOWN()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CPbComboEdit::NotifyParent(UINT message, WPARAM wParam, LPARAM lParam) {
  if (CWnd* parent = GetParent()) parent->PostMessage(message, wParam, lParam);
}

void CPbComboEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Code 2 closes the editor without applying it, code 1 applies it. The message must be posted,
  // not sent: its handler deletes this object, and the base class call below still needs it.
  if (nChar == VK_TAB || nChar == VK_ESCAPE) NotifyParent(WM_PB_EDITDONE, 2, 0);
  else if (nChar == VK_RETURN || nChar == VK_SPACE) NotifyParent(WM_PB_EDITDONE, 1, 0);
  CComboBox::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CPbComboEdit::OnKillFocus(CWnd* pNewWnd) {
  CComboBox::OnKillFocus(pNewWnd);
  // Leaving the combo box accepts the choice, just as Enter does.
  NotifyParent(WM_PB_EDITDONE, 1, 0);
}

BEGIN_MESSAGE_MAP(CPbEdit, CEdit)
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CPbEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  CWnd* parent = GetParent();
  // Tab and Escape give up the edit. Returning without the base call keeps the key away from the
  // edit control.
  if (nChar == VK_TAB || nChar == VK_ESCAPE) {
    if (parent) parent->PostMessage(WM_PB_EDITDONE, 2, 0);
    return;
  }
  if (nChar == VK_RETURN) {
    if (parent) parent->PostMessage(WM_PB_EDITDONE, 1, 0);
    return;
  }
  CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CPbEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Swallowing a key in OnKeyDown does not stop the WM_CHAR that TranslateMessage makes from it.
  // Without this filter the multiline edit could insert a tab or line break before the posted
  // message closes it. 27 is Escape.
  if (nChar == '\t' || nChar == '\r' || nChar == 27) return;
  CEdit::OnChar(nChar, nRepCnt, nFlags);
}

void CPbEdit::OnKillFocus(CWnd* pNewWnd) {
  CEdit::OnKillFocus(pNewWnd);
  // Code 0 closes the editor without applying it and, unlike codes 1 and 2, does not pull the
  // focus back to the grid.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_PB_EDITDONE, 0, 0);
}

// ---- the grid ----

BEGIN_MESSAGE_MAP(CParamBox, CWnd)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_RBUTTONDOWN()
  ON_WM_TIMER()
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
  ON_WM_KEYDOWN()
  ON_WM_NCDESTROY()
  ON_MESSAGE(WM_PB_EDITDONE, &CParamBox::OnEditDone)
END_MESSAGE_MAP()

CParamBox::CParamBox() = default;

// DestroyWindow leads to OnNcDestroy, which closes the editors and deletes the cells as well. Both
// steps can run twice, because the pointers are nulled and the vectors emptied the first time.
CParamBox::~CParamBox() {
  CloseEditors();
  if (GetSafeHwnd()) DestroyWindow();
  DeleteAll();
}

BOOL CParamBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The full style is kept because the PBS_ flags are read from it later, while the low 16 bits
  // are masked out of the style the window gets.
  m_style = static_cast<int>(style);
  const DWORD exStyle = (style & kClientEdgeStyle) ? WS_EX_CLIENTEDGE : 0;
  // The mask also removes WS_BORDER, replaced by the extended style above, and WS_VISIBLE. The
  // window thus stays hidden until ShowWindow, after the layout has been computed.
  const DWORD windowStyle = (style & 0xEF7F0000u) | WS_CHILD | WS_VSCROLL | WS_HSCROLL;
  if (!CreateEx(exStyle, nullptr, nullptr, windowStyle, rect, parent, id)) return FALSE;
  SetScrollRange(SB_VERT, 0, 0, FALSE);
  SetScrollRange(SB_HORZ, 0, 0, FALSE);
  // The default header height and row header width come from measuring a sample word in the
  // parent's font, so the parent should have its font set before Create.
  const CSize cell = MeasureText("CELL");
  m_headerHeight = cell.cy;
  m_rowHeaderWidth = cell.cx;
  RecalcExtent();
  RecalcLayout();
  ShowWindow(SW_SHOW);
  return TRUE;
}

CFont* CParamBox::ParentFont() const {
  CWnd* parent = GetParent();
  return parent ? parent->GetFont() : nullptr;
}

CSize CParamBox::MeasureText(LPCTSTR text) {
  CSize size(0, 0);
  if (CDC* dc = GetDC()) {
    CFont* old = nullptr;
    if (CFont* font = ParentFont()) old = dc->SelectObject(font);
    size = dc->GetTextExtent(text, static_cast<int>(std::strlen(text)));
    if (old) dc->SelectObject(old);
    ReleaseDC(dc);
  }
  // The 6 extra pixels match GetTextRect, which takes 3 off each side, so a cell of the measured
  // size holds its text exactly.
  return {size.cx + 6, size.cy + 6};
}

// Makes one cell for a new row or column. When both template styles are set the column template
// wins; with neither, the cell keeps its defaults. On FALSE the caller must drop the cell, which
// may be only partly filled.
BOOL CParamBox::NewCell(std::unique_ptr<CPbCell>& cell, const CPbCell* columnTemplate, const CPbCell* rowTemplate) {
  cell.reset(new (std::nothrow) CPbCell);
  if (!cell) return FALSE;
  const CPbCell* from = (m_style & PBS_COLUMNTEMPLATE) ? columnTemplate : (m_style & PBS_ROWTEMPLATE) ? rowTemplate : nullptr;
  return from ? cell->Copy(*from) : TRUE;
}

// Adds a copy of the column at the right and one new cell to each row. The caller's object is not
// changed, even when its size is replaced by a measured one.
BOOL CParamBox::AddColumn(const CPbColumn& column) {
  try {
    auto copy = std::make_unique<CPbColumn>();
    if (!copy->Copy(column)) return FALSE;
    if (copy->m_nSize < 0) {
      const int measured = MeasureText(copy->ContentType() == PBK_TEXT && copy->GetText() ? copy->GetText() : "CELL").cx;
      // A size of -1 means the width of the header text, or of the sample word if there is none.
      // Other negative sizes are tenths of that width: with 40 pixels measured, -15 gives 40 * -15
      // / -10 = 60.
      copy->m_nSize = copy->m_nSize == -1 ? measured : measured * copy->m_nSize / -10;
    }
    // Every row gets its cell only once all could be made.
    std::vector<std::unique_ptr<CPbCell>> cells(m_rows.size());
    for (size_t r = 0; r < m_rows.size(); ++r) {
      if (!NewCell(cells[r], &copy->m_template, &m_rows[r]->m_template)) return FALSE;
      // Room is reserved now so that the push_back in the second loop cannot throw and leave some
      // rows with one cell more than others.
      m_cellRows[r].reserve(m_columns.size() + 1);
    }
    for (size_t r = 0; r < m_rows.size(); ++r) m_cellRows[r].push_back(std::move(cells[r]));
    m_columns.push_back(std::move(copy));
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
  RecalcExtent();
  RecalcLayout();
  return TRUE;
}

// Adds a copy of the row at the bottom, with one cell for each existing column. A height of -1 is
// replaced by the height of the sample word.
BOOL CParamBox::AddRow(const CPbRow& row) {
  try {
    auto copy = std::make_unique<CPbRow>();
    if (!copy->Copy(row)) return FALSE;
    if (copy->m_nSize == -1) copy->m_nSize = MeasureText("CELL").cy;
    std::vector<std::unique_ptr<CPbCell>> cells;
    cells.reserve(m_columns.size());
    for (const auto& column : m_columns) {
      std::unique_ptr<CPbCell> cell;
      if (!NewCell(cell, &column->m_template, &copy->m_template)) return FALSE;
      cells.push_back(std::move(cell));
    }
    // Both vectors are grown before either is changed. The two push_back calls then cannot throw,
    // so m_cellRows and m_rows keep the same length.
    m_cellRows.reserve(m_cellRows.size() + 1);
    m_rows.reserve(m_rows.size() + 1);
    m_cellRows.push_back(std::move(cells));
    m_rows.push_back(std::move(copy));
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
  RecalcExtent();
  RecalcLayout();
  return TRUE;
}

void CParamBox::DeleteAll() {
  m_cellRows.clear();
  m_rows.clear();
  m_columns.clear();
}

// Returns null for an index outside the grid, and callers rely on that: the current cell may be -1
// or out of range. Storage is by row first, then column, the reverse of the argument order.
CPbCell* CParamBox::GetCell(int column, int row) const {
  if (column < 0 || row < 0 || column >= GetColumnCount() || row >= GetRowCount()) return nullptr;
  return m_cellRows[static_cast<size_t>(row)][static_cast<size_t>(column)].get();
}

CPbColumn* CParamBox::GetColumn(int column) const {
  return column >= 0 && column < GetColumnCount() ? m_columns[static_cast<size_t>(column)].get() : nullptr;
}

CPbRow* CParamBox::GetRow(int row) const {
  return row >= 0 && row < GetRowCount() ? m_rows[static_cast<size_t>(row)].get() : nullptr;
}

// Computes the size of all cells without headers. Each column and row adds one pixel for the grid
// line after it, so widths 50 and 30 give 82.
void CParamBox::RecalcExtent() {
  int width = 0, height = 0;
  for (const auto& c : m_columns) width += c->m_nSize + 1;
  for (const auto& r : m_rows) height += r->m_nSize + 1;
  m_extent = CRect(0, 0, width, height);
}

// Client x of a column's left edge at the current scroll position. It is summed afresh on each
// call, so nothing needs updating after a scroll or a size change, but the result can lie left of
// m_cells.
int CParamBox::ColumnLeft(int column) const {
  int x = m_cells.left - GetScrollPos(SB_HORZ);
  for (int i = 0; i < column; ++i) x += ColumnWidth(i) + 1;
  return x;
}

int CParamBox::RowTop(int row) const {
  int y = m_cells.top - GetScrollPos(SB_VERT);
  for (int i = 0; i < row; ++i) y += RowHeight(i) + 1;
  return y;
}

CRect CParamBox::GetCellRect(int column, int row) const {
  if (column < 0 || row < 0 || column >= GetColumnCount() || row >= GetRowCount()) return CRect(0, 0, 0, 0);
  const int x = ColumnLeft(column), y = RowTop(row);
  return CRect(x, y, x + ColumnWidth(column), y + RowHeight(row));
}

// Returns 3 for a cell, 1 for a column header (with row set to -1) and 0 for anything else, row
// headers included. On 0 the output arguments are left untouched.
int CParamBox::HitTest(int x, int y, int& column, int& row) const {
  auto columnAt = [&](int px) {
    int left = ColumnLeft(0);
    for (int i = 0; i < GetColumnCount(); ++i) {
      const int next = left + ColumnWidth(i) + 1;
      // The grid line after a column counts as part of it. With the first column 50 wide and
      // starting at 0, x = 50 still hits column 0 and x = 51 hits column 1.
      if (px >= left && px < next) return i;
      left = next;
    }
    return -1;
  };
  if (y >= m_cells.top && x >= m_cells.left && y < m_cells.bottom && x < m_cells.right) {
    const int c = columnAt(x);
    int top = RowTop(0);
    for (int r = 0; c >= 0 && r < GetRowCount(); ++r) {
      const int next = top + RowHeight(r) + 1;
      if (y >= top && y < next) {
        column = c;
        row = r;
        return 3;
      }
      top = next;
    }
    return 0;
  }
  if ((m_style & PBS_NOHEADERROW) || y < 0 || y >= m_headerHeight || x < m_cells.left) return 0;
  const int c = columnAt(x);
  if (c < 0) return 0;
  column = c;
  row = -1;
  return 1;
}

// Sets the range alone, leaving position and page size as they are. Windows hides a bar whose
// range is 0 to 0, which is how RecalcLayout removes bars.
void CParamBox::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE;
  si.nMin = minPos;
  si.nMax = maxPos;
  SetScrollInfo(bar, &si, redraw);
}

// Decides which scroll bars are needed, resizes the window if a fit style asks for it, and sets
// m_cells. Call it after any change to extent, header size or window size. Before the window
// exists it does nothing, so lines can be added earlier.
void CParamBox::RecalcLayout() {
  if (!GetSafeHwnd()) return;
  const BOOL headerRow = !(m_style & PBS_NOHEADERROW), rowHeader = !(m_style & PBS_NOROWHEADER);
  // A visible header band takes its own size plus one pixel for the line that separates it from
  // the cells.
  const int bandTop = headerRow ? m_headerHeight + 1 : 0, bandLeft = rowHeader ? m_rowHeaderWidth + 1 : 0;
  const int sbw = ::GetSystemMetrics(SM_CXVSCROLL), sbh = ::GetSystemMetrics(SM_CYHSCROLL);
  auto resetBar = [&](int bar) {
    SetScrollRange(bar, 0, 0, TRUE);
    SetScrollPos(bar, 0, TRUE);
  };
  auto barShown = [&](int bar) {
    int lo = 0, hi = 0;
    GetScrollRange(bar, &lo, &hi);
    return hi > lo;
  };
  // Resizes the window to the client size wanted (bars included); TRUE when it did. The window
  // layer draws no border of its own: the window is the client and the bars beside it.
  auto resizeTo = [&](int cx, int cy) {
    CRect window;
    GetWindowRect(&window);
    // Resizing sends WM_SIZE, and OnSize calls RecalcLayout again. That inner pass arrives at the
    // same size and stops here.
    if (window.Width() == cx && window.Height() == cy) return FALSE;
    SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
  };
  // The client as the bars set here leave it (the toolkit resizes the client later).
  auto clientNow = [&]() {
    CRect window;
    GetWindowRect(&window);
    return CRect(0, 0, window.Width() - (barShown(SB_VERT) ? sbw : 0), window.Height() - (barShown(SB_HORZ) ? sbh : 0));
  };
  CRect client = clientNow();
  const int fit = m_style & (PBS_FITWIDTH | PBS_FITHEIGHT);
  // Fitting both ways makes the window as large as headers and cells together, so neither bar is
  // needed.
  if (fit == (PBS_FITWIDTH | PBS_FITHEIGHT)) {
    resetBar(SB_HORZ);
    resetBar(SB_VERT);
    resizeTo(m_extent.Width() + bandLeft, m_extent.Height() + bandTop);
    client = clientNow();
  } else if (fit == PBS_FITWIDTH) {
    resetBar(SB_HORZ);
    client = clientNow();
    // The height the rows have, without the vertical bar.
    const int clientHeight = client.Height();
    int width = m_extent.Width() + bandLeft;
    // Rows that do not fit need a vertical bar, and the window is widened by that bar so it covers
    // no cells: content 300 wide with a 17 pixel bar gives a window of 317.
    if (m_extent.Height() + bandTop > clientHeight) {
      width += sbw;
      SetScrollRange(SB_VERT, 0, m_extent.Height() + bandTop - clientHeight, TRUE);
    } else {
      resetBar(SB_VERT);
    }
    resizeTo(width, clientHeight);
    client = clientNow();
  } else if (fit == PBS_FITHEIGHT) {
    resetBar(SB_VERT);
    client = clientNow();
    const int clientWidth = client.Width();
    int height = m_extent.Height() + bandTop;
    // The mirror case: the width stays, and a horizontal bar adds its own height to the window.
    if (m_extent.Width() + bandLeft > clientWidth) {
      height += sbh;
      SetScrollRange(SB_HORZ, 0, m_extent.Width() + bandLeft - clientWidth, TRUE);
    } else {
      resetBar(SB_HORZ);
    }
    resizeTo(clientWidth, height);
    client = clientNow();
  } else {
    // The client as if no bar were shown.
    int cx = client.Width() + (barShown(SB_VERT) ? sbw : 0), cy = client.Height() + (barShown(SB_HORZ) ? sbh : 0);
    const int contentX = m_extent.Width() + bandLeft, contentY = m_extent.Height() + bandTop;
    // Each bar takes room from the other direction. Take a 200 by 100 client, 17 pixel bars and
    // content of 210 by 90: the height fits at first, but the horizontal bar leaves only 83, so
    // the vertical bar is needed too. The ranges become 90 - 83 = 7 and 210 - 183 = 27.
    BOOL vert = contentY > cy;
    const BOOL horz = contentX > cx - (vert ? sbw : 0);
    if (horz && !vert && contentY > cy - sbh) vert = TRUE;
    const int visibleX = cx - (vert ? sbw : 0), visibleY = cy - (horz ? sbh : 0);
    if (vert) SetScrollRange(SB_VERT, 0, contentY - visibleY, TRUE);
    else resetBar(SB_VERT);
    if (horz) SetScrollRange(SB_HORZ, 0, contentX - visibleX, TRUE);
    else resetBar(SB_HORZ);
    client = CRect(0, 0, visibleX, visibleY);
  }
  // The area left for cells, in client coordinates. With a header hidden it starts at the client
  // edge.
  m_cells = CRect(rowHeader ? m_rowHeaderWidth + 1 : client.left, headerRow ? m_headerHeight + 1 : client.top, client.right,
                  client.bottom);
  Invalidate(FALSE);
}

void CParamBox::SetHeaderHeight(int height) {
  if (height == m_headerHeight) return;
  m_headerHeight = height;
  RecalcLayout();
}

void CParamBox::SetRowHeaderWidth(int width) {
  if (width == m_rowHeaderWidth) return;
  m_rowHeaderWidth = width;
  RecalcLayout();
}

// Sets the window height to show the given number of rows. Rows that do not exist yet count with
// the default height: a 20 pixel header and three 20 pixel rows need 21 + 3 * 21 = 84.
void CParamBox::FitRows(int rows) {
  const int defaultHeight = MeasureText("CELL").cy;
  int height = (m_style & PBS_NOHEADERROW) ? 0 : m_headerHeight + 1;
  for (int r = 0; r < rows; ++r) height += (r < GetRowCount() ? RowHeight(r) : defaultHeight) + 1;
  CRect window;
  GetWindowRect(&window);
  int lo = 0, hi = 0;
  GetScrollRange(SB_HORZ, &lo, &hi);
  // A horizontal bar keeps its room below the rows.
  const int bar = hi > lo ? ::GetSystemMetrics(SM_CYHSCROLL) : 0;
  SetWindowPos(nullptr, 0, 0, window.Width(), height + bar, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RecalcLayout();
}

void CParamBox::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  RecalcLayout();
}

// ---- drawing ----

void CParamBox::OnPaint() {
  CPaintDC dc(this);
  CRect clip;
  GetClientRect(&clip);
  Paint(&dc, clip);
  // The frames go on last, over the finished cells. While a drag is running, its rows are framed
  // in addition to any earlier selection, and min and max allow for dragging upwards.
  if (m_selCol >= 0) FrameSelection(m_selCol, m_selFirst, m_selLast, TRUE);
  if (m_dragCol >= 0) FrameSelection(m_dragCol, std::min(m_dragRow, m_dragEndRow), std::max(m_dragRow, m_dragEndRow), TRUE);
}

void CParamBox::Paint(CDC* dc, const CRect& clip) {
  // The whole area is filled first, which is why the rest of the class can invalidate without
  // asking for a background erase.
  dc->FillSolidRect(&clip, m_background);
  CFont* old = nullptr;
  if (CFont* font = ParentFont()) old = dc->SelectObject(font);
  DrawGridLines(dc, clip);
  DrawHeaders(dc, clip);
  DrawCells(dc, clip);
  if (m_hasFocus && GetCell(m_curCol, m_curRow)) DrawFocusFrame(dc, GetCellRect(m_curCol, m_curRow), TRUE);
  if (old) dc->SelectObject(old);
}

void CParamBox::DrawFocusFrame(CDC* dc, const CRect& rect, BOOL on) {
  CRect frame = rect;
  // Cutting the frame to m_cells keeps that of a half-scrolled cell off the headers and bars.
  frame.IntersectRect(&frame, &m_cells);
  if (frame.IsRectEmpty()) return;
  CBrush brush(on ? m_focusColour : m_background);
  dc->FrameRect(&frame, &brush);
}

void CParamBox::FrameSelection(int column, int first, int last, BOOL on) {
  CClientDC dc(this);
  for (int r = first; r <= last; ++r)
    if (GetCell(column, r)) DrawFocusFrame(&dc, GetCellRect(column, r), on);
}

void CParamBox::DrawGridLines(CDC* dc, const CRect& clip) {
  const BOOL headerRow = !(m_style & PBS_NOHEADERROW), rowHeader = !(m_style & PBS_NOROWHEADER);
  CPen grey(PS_SOLID, 1, m_gridColour);
  auto line = [&](int x1, int y1, int x2, int y2) {
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
  };
  // The header separators use the pen already in the device context; the grey pen is selected only
  // for lines between cells.
  if (headerRow) line(clip.left, m_headerHeight, clip.right, m_headerHeight);
  if (rowHeader) line(m_rowHeaderWidth, clip.top, m_rowHeaderWidth, clip.bottom);
  for (int c = 0; c < GetColumnCount(); ++c) {
    const int x = ColumnLeft(c) + ColumnWidth(c);
    // A line scrolled behind the row header is skipped, or it would show through the header band.
    if (x < m_cells.left) continue;
    if (headerRow) line(x, 0, x, m_headerHeight);
    CPen* old = dc->SelectObject(&grey);
    line(x, m_cells.top, x, clip.bottom);
    dc->SelectObject(old);
  }
  for (int r = 0; r < GetRowCount(); ++r) {
    const int y = RowTop(r) + RowHeight(r);
    if (y < m_cells.top) continue;
    if (rowHeader) line(0, y, m_rowHeaderWidth, y);
    CPen* old = dc->SelectObject(&grey);
    line(m_cells.left, y, clip.right, y);
    dc->SelectObject(old);
  }
}

void CParamBox::DrawHeaders(CDC* dc, const CRect& clip) {
  DrawCorner(dc, clip);
  DrawColumnHeaders(dc, clip);
  DrawRowHeaders(dc, clip);
}

void CParamBox::DrawCorner(CDC* dc, const CRect&) {
  if (m_style & (PBS_NOHEADERROW | PBS_NOROWHEADER)) return;
  DrawCornerCell(dc, CRect(0, 0, m_rowHeaderWidth, m_headerHeight));
}

void CParamBox::DrawColumnHeaders(CDC* dc, const CRect& clip) {
  if (m_style & PBS_NOHEADERROW) return;
  const int save = dc->SaveDC();
  // The clip keeps a partly scrolled column header from drawing over the corner.
  dc->IntersectClipRect(m_cells.left, 0, clip.right, m_headerHeight);
  int right = m_cells.left;
  for (int c = 0; c < GetColumnCount(); ++c) {
    const int x = ColumnLeft(c);
    right = x + ColumnWidth(c) + 1;
    if (right <= m_cells.left || x >= clip.right) continue;
    DrawColumnHeader(dc, CRect(x, 0, x + ColumnWidth(c), m_headerHeight), GetColumn(c), c);
  }
  // Fills the band to the right of the last column. With no columns, right is still m_cells.left
  // and the whole band is filled.
  if (right < clip.right) DrawHeaderBackground(dc, CRect(std::max(right, m_cells.left), 0, clip.right, m_headerHeight));
  dc->RestoreDC(save);
}

void CParamBox::DrawRowHeaders(CDC* dc, const CRect& clip) {
  if (m_style & PBS_NOROWHEADER) return;
  const int save = dc->SaveDC();
  dc->IntersectClipRect(0, m_cells.top, m_rowHeaderWidth, clip.bottom);
  int bottom = m_cells.top;
  for (int r = 0; r < GetRowCount(); ++r) {
    const int y = RowTop(r);
    bottom = y + RowHeight(r) + 1;
    if (bottom <= m_cells.top || y >= clip.bottom) continue;
    DrawRowHeader(dc, CRect(0, y, m_rowHeaderWidth, y + RowHeight(r)), GetRow(r), r);
  }
  if (bottom < clip.bottom) DrawHeaderBackground(dc, CRect(0, std::max(bottom, m_cells.top), m_rowHeaderWidth, clip.bottom));
  dc->RestoreDC(save);
}

void CParamBox::DrawCells(CDC* dc, const CRect&) {
  const int save = dc->SaveDC();
  dc->IntersectClipRect(&m_cells);
  for (int r = 0; r < GetRowCount(); ++r) {
    const int y = RowTop(r);
    if (y + RowHeight(r) < m_cells.top) continue;
    // Rows are ordered from top to bottom, so the first one below the view ends the loop. Columns
    // are cut off the same way.
    if (y >= m_cells.bottom) break;
    for (int c = 0; c < GetColumnCount(); ++c) {
      const CRect rect = GetCellRect(c, r);
      if (rect.right < m_cells.left) continue;
      if (rect.left >= m_cells.right) break;
      DrawCell(dc, rect, GetCell(c, r), c, r);
    }
  }
  dc->RestoreDC(save);
}

void CParamBox::DrawCornerCell(CDC* dc, const CRect& rect) { DrawHeaderBackground(dc, rect); }

void CParamBox::DrawColumnHeader(CDC* dc, const CRect& rect, CPbColumn* column, int index) {
  DrawHeaderBackground(dc, rect);
  // Headers are numbered from 1, and the -1 tells DrawCell which direction does not apply. Body
  // cells pass their zero-based indices.
  DrawCell(dc, rect, column, index + 1, -1);
}

void CParamBox::DrawRowHeader(CDC* dc, const CRect& rect, CPbRow* row, int index) {
  DrawHeaderBackground(dc, rect);
  DrawCell(dc, rect, row, -1, index + 1);
}

// Draws the contents of a body or header cell. A disabled cell shows a dash whatever it holds, and
// a cell of editor kind 1 shows its value as a check mark instead of text.
void CParamBox::DrawCell(CDC* dc, const CRect& rect, CPbCell* cell, int column, int row) {
  if (!cell) return;
  const CRect text = GetTextRect(rect);
  if (!cell->m_bEnabled) {
    DrawCellText(dc, text, "-", cell->m_nKind);
    return;
  }
  if (cell->EditorKind() == 1) {
    if (cell->m_nValue) DrawCheckMark(dc, rect, FALSE);
    else dc->FillSolidRect(&text, m_background);
    return;
  }
  char number[32];
  switch (cell->ContentType()) {
    case PBK_TEXT:
      DrawCellText(dc, text, cell->GetText() ? cell->GetText() : "", cell->m_nKind);
      break;
    case PBK_NONE:
      // A cell without content shows its position: the first column or row header shows "1", and
      // the body cell in column 2, row 3 shows "2,3".
      if (column < 0) std::snprintf(number, sizeof number, "%d", row);
      else if (row < 0) std::snprintf(number, sizeof number, "%d", column);
      else std::snprintf(number, sizeof number, "%d,%d", column, row);
      DrawCellText(dc, text, number, cell->m_nKind);
      break;
    default:
      break;
  }
}

void CParamBox::DrawCheckMark(CDC* dc, const CRect& rect, BOOL tall) {
  const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* old = dc->SelectObject(&pen);
  if (tall) {
    const POINT a[] = {{cx - 4, cy}, {cx, cy + 6}, {cx + 4, cy - 6}}, b[] = {{cx - 3, cy}, {cx, cy + 5}, {cx + 3, cy - 6}};
    dc->Polyline(a, 3);
    dc->Polyline(b, 3);
  } else {
    // The second stroke runs one pixel inside the first, which thickens the mark without a wider
    // pen.
    const POINT a[] = {{cx - 6, cy}, {cx - 2, cy + 4}, {cx + 6, cy - 4}}, b[] = {{cx - 5, cy}, {cx - 2, cy + 3}, {cx + 5, cy - 4}};
    dc->Polyline(a, 3);
    dc->Polyline(b, 3);
  }
  dc->SelectObject(old);
}

void CParamBox::DrawHeaderBackground(CDC* dc, const CRect& rect) {
  CRect r(rect.left - 1, rect.top - 1, rect.right, rect.bottom);
  dc->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
  dc->DrawEdge(&r, EDGE_RAISED, BF_TOP | BF_LEFT);
}

void CParamBox::DrawCellText(CDC* dc, const CRect& rect, LPCTSTR text, int kind) {
  CRect r = rect;
  // The low two bits of the kind hold the alignment: 1 is right, 2 is centred, and 0 and 3 both
  // give left.
  const UINT align = (kind & 3) == 1 ? DT_RIGHT : (kind & 3) == 2 ? DT_CENTER : DT_LEFT;
  const int mode = dc->SetBkMode(TRANSPARENT);
  // DT_NOPREFIX draws an ampersand as it stands instead of underlining the next letter.
  dc->DrawText(text, -1, &r, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  dc->SetBkMode(mode);
}

CRect CParamBox::GetTextRect(const CRect& rect) {
  CRect r = rect;
  r.DeflateRect(3, 3);
  return r;
}

void CParamBox::RedrawCell(int column, int row) {
  // Invalid indices are ignored, so callers can pass a current cell of -1 without checking.
  if (!GetCell(column, row)) return;
  CRect r = GetCellRect(column, row);
  // One extra pixel on each side takes in the surrounding grid lines.
  r.InflateRect(1, 1);
  InvalidateRect(&r, FALSE);
}

// ---- current cell, scrolling ----

void CParamBox::SetCurrentCell(int column, int row) {
  RedrawCell(m_curCol, m_curRow);
  m_curCol = column;
  m_curRow = row;
  RedrawCell(m_curCol, m_curRow);
}

// Scrolls just far enough to show the cell. A cell larger than the view is aligned to its left or
// top edge: with a view from 0 to 100 and a cell from 20 to 150, dx starts at 50, but that would
// put the left edge at -30, so dx becomes 20.
void CParamBox::EnsureVisible(int column, int row) {
  const CRect r = GetCellRect(column, row);
  if (r.IsRectEmpty()) return;
  int dx = 0, dy = 0;
  if (r.right > m_cells.right) dx = r.right - m_cells.right;
  if (r.left - dx < m_cells.left) dx = r.left - m_cells.left;
  if (r.bottom > m_cells.bottom) dy = r.bottom - m_cells.bottom;
  if (r.top - dy < m_cells.top) dy = r.top - m_cells.top;
  if (dx) ScrollTo(SB_HORZ, GetScrollPos(SB_HORZ) + dx);
  if (dy) ScrollTo(SB_VERT, GetScrollPos(SB_VERT) + dy);
}

void CParamBox::ScrollTo(int bar, int pos) {
  int lo = 0, hi = 0;
  GetScrollRange(bar, &lo, &hi);
  pos = std::clamp(pos, 0, std::max(hi, 0));
  if (pos == GetScrollPos(bar)) return;
  // Editor windows sit at fixed client positions and would not move with their cell, so a real
  // scroll ends the edit first. The test above lets an edit survive a scroll that changes nothing.
  EndEdit();
  SetScrollPos(bar, pos, TRUE);
  Invalidate(FALSE);
}

void CParamBox::Scroll(int bar, UINT code, int thumb) {
  const int visible = bar == SB_VERT ? m_cells.Height() : m_cells.Width();
  // A line step is 3 percent of the view and a page step 30 percent: 12 and 120 pixels for a view
  // of 400. The lower limits keep very small views scrollable.
  const int line = std::max(visible * 3 / 100, 1);
  int page = visible * 30 / 100;
  if (page == 0) page = visible;
  int lo = 0, hi = 0;
  GetScrollRange(bar, &lo, &hi);
  int pos = GetScrollPos(bar);
  switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = hi; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = thumb; break;
    default: return;
  }
  ScrollTo(bar, pos);
}

void CParamBox::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) { Scroll(SB_VERT, nSBCode, static_cast<int>(nPos)); }
void CParamBox::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) { Scroll(SB_HORZ, nSBCode, static_cast<int>(nPos)); }

// Returns the first and the last fully visible row despite its name, or -1 in both when no row can
// be found.
void CParamBox::FirstVisibleRow(int& first, int& last) const {
  first = last = -1;
  for (int r = 0; r < GetRowCount(); ++r) {
    const int y = RowTop(r);
    if (y >= m_cells.top && y + RowHeight(r) <= m_cells.bottom) {
      if (first < 0) first = r;
      last = r;
    }
  }
  if (first < 0 && GetRowCount() > 0) {
    // Rows taller than the view: the one at the top counts.
    int c = 0, r = 0;
    if (HitTest(m_cells.left, m_cells.top, c, r) == 3) first = last = r;
  }
}

// ---- keyboard ----

BOOL CParamBox::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message != WM_KEYDOWN || m_pCombo || (m_pEdit && !m_pSpin)) return CWnd::PreTranslateMessage(pMsg);
  if (pMsg->hwnd != GetSafeHwnd() && !::IsChild(GetSafeHwnd(), pMsg->hwnd)) return CWnd::PreTranslateMessage(pMsg);
  const UINT key = static_cast<UINT>(pMsg->wParam);
  if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
    if (!GetColumnCount() || !GetRowCount()) return TRUE;
    int c = m_curCol, r = m_curRow;
    // With no valid current cell, the first arrow key selects the top left cell instead of moving.
    if (!GetCell(c, r)) {
      c = 0;
      r = 0;
    } else {
      c += key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0;
      r += key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0;
      c = std::clamp(c, 0, GetColumnCount() - 1);
      r = std::clamp(r, 0, GetRowCount() - 1);
    }
    if (c != m_curCol || r != m_curRow) {
      EnsureVisible(c, r);
      SetCurrentCell(c, r);
    }
    return TRUE;
  }
  if (key == VK_PRIOR || key == VK_NEXT || key == VK_HOME || key == VK_END) {
    int lo = 0, hi = 0;
    GetScrollRange(SB_VERT, &lo, &hi);
    const int pos = GetScrollPos(SB_VERT), page = m_cells.Height();
    // The page keys move by a full view height, more than a page click on the scroll bar. ScrollTo
    // limits the result, so the bottom needs no check here.
    ScrollTo(SB_VERT, key == VK_PRIOR ? std::max(pos - page, 0) : key == VK_NEXT ? pos + page : key == VK_HOME ? 0 : hi);
    int first = -1, last = -1;
    FirstVisibleRow(first, last);
    // If the current row is no longer fully in view, the first visible one takes its place in the
    // same column.
    if (first >= 0 && (m_curRow < first || m_curRow > last)) SetCurrentCell(m_curCol, first);
    return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

void CParamBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if ((nChar == VK_SPACE || nChar == VK_RETURN) && GetCell(m_curCol, m_curRow)) {
    // The selection is reduced to the current cell, so EndEdit will not apply the edit to rows
    // from an earlier drag.
    m_selCol = m_curCol;
    m_selFirst = m_selLast = m_curRow;
    ActivateCell(m_curCol, m_curRow);
    return;
  }
  CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

// ---- focus ----

void CParamBox::OnSetFocus(CWnd* pOldWnd) {
  CWnd::OnSetFocus(pOldWnd);
  m_hasFocus = TRUE;
  RedrawCell(m_curCol, m_curRow);
}

void CParamBox::OnKillFocus(CWnd* pNewWnd) {
  CWnd::OnKillFocus(pNewWnd);
  m_hasFocus = FALSE;
  RedrawCell(m_curCol, m_curRow);
  const auto handle = [](const CWnd* w) { return w ? w->GetSafeHwnd() : nullptr; };
  const HWND to = handle(pNewWnd);
  // Moving the focus from the grid into its own editor must not end the edit, so the editor
  // windows are excluded.
  if ((m_pCombo || m_pSpin) && to != handle(m_pCombo) && to != handle(m_pSpin) && !(m_pEdit && to == handle(m_pEdit)))
    EndEdit();
}

// ---- mouse ----

void CParamBox::OnLButtonDown(UINT, CPoint point) {
  // The open edit is applied before the new drag starts, while the old selection still says which
  // rows it belongs to.
  EndEdit();
  int c = 0, r = 0;
  if (HitTest(point.x, point.y, c, r) == 3) {
    m_dragCol = m_dragEndCol = c;
    m_dragRow = m_dragEndRow = r;
    SetCurrentCell(c, r);
  }
  SetFocus();
  // Capture keeps mouse messages coming when the pointer leaves the window, which scrolling during
  // a drag depends on.
  SetCapture();
}

// Moves the free end of the drag; the column and the starting row stay fixed. The repaint covers
// old and new range together: start 3, old end 6 and new end 1 repaint rows 1 to 6.
void CParamBox::DragTo(int row) {
  if (row == m_dragEndRow) return;
  for (int r = std::min({m_dragRow, m_dragEndRow, row}); r <= std::max({m_dragRow, m_dragEndRow, row}); ++r) RedrawCell(m_dragCol, r);
  m_dragEndRow = row;
}

void CParamBox::OnMouseMove(UINT nFlags, CPoint point) {
  if (!(nFlags & MK_LBUTTON) || m_dragCol < 0) return;
  int c = 0, r = 0;
  if (HitTest(point.x, point.y, c, r) == 3) {
    if (m_autoScroll) {
      KillTimer(kAutoScrollTimer);
      m_autoScroll = FALSE;
    }
    DragTo(r);
    return;
  }
  if ((point.y < m_cells.top || point.y >= m_cells.bottom) && !m_autoScroll) {
    int first = -1, last = -1;
    FirstVisibleRow(first, last);
    // Leaving the cells above or below first extends the drag to the edge of the view; the timer
    // then carries on from there.
    if (first >= 0) DragTo(point.y < m_cells.top ? first : last);
    m_autoScroll = TRUE;
    m_autoTimer = SetTimer(kAutoScrollTimer, 100);
  }
}

void CParamBox::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kAutoScrollTimer || !m_autoScroll || m_dragCol < 0) return;
  CPoint p;
  ::GetCursorPos(&p);
  ScreenToClient(&p);
  int c = 0, r = 0;
  // With the pointer back on a cell there is nothing to scroll; OnMouseMove stops the timer.
  if (HitTest(p.x, p.y, c, r) == 3) return;
  int first = -1, last = -1;
  FirstVisibleRow(first, last);
  if (first < 0) return;
  int target = m_dragEndRow;
  // Each tick goes one row past the view. With rows 4 to 9 visible out of 20, the target is 3 when
  // above and 10 when below, limited to 0 and 19.
  if (p.y < m_cells.top) target = std::max(first - 1, 0);
  else if (p.y >= m_cells.bottom) target = std::min(last + 1, GetRowCount() - 1);
  EnsureVisible(m_dragCol, target);
  UpdateWindow();
  DragTo(target);
}

// Turns the drag into the selection and starts editing. The editor opens on the row under the
// pointer, or else on the end of the selection nearest to it, but the result goes to all selected
// rows.
void CParamBox::OnLButtonUp(UINT, CPoint point) {
  ReleaseCapture();
  if (m_dragCol < 0) return;
  KillTimer(kAutoScrollTimer);
  m_autoScroll = FALSE;
  if (m_selCol >= 0)
    for (int r = m_selFirst; r <= m_selLast; ++r) RedrawCell(m_selCol, r);
  m_selCol = m_dragCol;
  m_selFirst = std::min(m_dragRow, m_dragEndRow);
  m_selLast = std::max(m_dragRow, m_dragEndRow);
  m_dragCol = -1;
  int c = 0, r = 0;
  int row = m_selLast;
  if (HitTest(point.x, point.y, c, r) == 3) row = r;
  else if (point.y < GetCellRect(m_selCol, m_selLast).top) row = m_selFirst;
  SetCurrentCell(m_selCol, row);
  EnsureVisible(m_selCol, row);
  ActivateCell(m_selCol, row);
}

// ---- in-place editing ----

void CParamBox::ClearSelection() {
  if (m_selCol >= 0)
    for (int r = m_selFirst; r <= m_selLast; ++r) RedrawCell(m_selCol, r);
  m_selCol = -1;
}

void CParamBox::ActivateCell(int column, int row) {
  // Scrolling must come before m_editCol is set, because ScrollTo calls EndEdit and would finish
  // the new edit at once. The cell rectangle is also valid only after the scroll.
  EnsureVisible(column, row);
  CPbCell* cell = GetCell(column, row);
  if (cell && cell->m_bEnabled && cell->EditorKind()) {
    m_editCol = column;
    m_editRow = row;
    BeginEdit(GetCellRect(column, row), cell, column, row);
    return;
  }
  ClearSelection();
}

CPbComboEdit* CParamBox::CreateComboEditor() { return new CPbComboEdit; }

// Opens the editor for the cell's kind. Kinds 2, 3, 6 and 0x20 leave a child window open and
// return; the grid owns it until CloseEditors deletes it. Kind 4 stays inside TrackPopupMenu until
// the menu closes.
void CParamBox::BeginEdit(const CRect& rect, CPbCell* cell, int column, int row) {
  CFont* font = ParentFont();
  switch (cell->EditorKind()) {
    case 1:
      // A check cell needs no editor window, so the edit ends at once and ApplyEdit flips the
      // selected cells.
      EndEdit();
      break;
    case 2: {
      m_pCombo = CreateComboEditor();
      CRect r = rect;
      // The height given to a combo box includes its drop-down list, so this makes room for the
      // list below the cell.
      r.bottom += 100;
      if (!m_pCombo->Create(static_cast<DWORD>(cell->m_nEditorStyle) | WS_CHILD | WS_BORDER, r, this, kComboId)) {
        delete m_pCombo;
        m_pCombo = nullptr;
        break;
      }
      FillCombo(m_pCombo, column, row, cell, 0);
      if (cell->GetText()) m_pCombo->SetWindowText(cell->GetText());
      m_pCombo->SetCurSel(cell->m_nValue);
      if (font) m_pCombo->SetFont(font);
      m_pCombo->ShowWindow(SW_SHOW);
      m_pCombo->SetFocus();
      break;
    }
    case 3: {
      m_pEdit = new CPbEdit;
      // The 16 pixels left free on the right hold the spin button.
      m_pEdit->Create(WS_CHILD | ES_MULTILINE | ES_WANTRETURN, CRect(rect.left + 1, rect.top + 3, rect.right - 16, rect.bottom), this,
                      kEditId);
      m_pEdit->SetWindowText(cell->GetText() ? cell->GetText() : "");
      if (font) m_pEdit->SetFont(font);
      m_pEdit->SetSel(0, -1);
      m_pSpin = new CPbSpin;
      m_pSpin->Create(WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY, CRect(rect.right - 16, rect.top, rect.right, rect.bottom), this, kSpinId);
      m_pSpin->SetBuddy(m_pEdit);
      // The range has to be set before the position, because the control limits a position to its
      // range.
      SetupSpin(m_pSpin, column, row, cell, 0);
      m_pSpin->SetPos(static_cast<short>(cell->m_nValue & 0xFFFF));
      m_pEdit->ShowWindow(SW_SHOW);
      m_pEdit->SetFocus();
      break;
    }
    case 4: {
      CPercPbMenu menu;
      menu.CreatePopupMenu();
      FillMenu(&menu, column, row, cell, 0);
      CPoint at(rect.left, rect.top);
      // TrackPopupMenu expects screen coordinates.
      ClientToScreen(&at);
      menu.TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, this);
      menu.DestroyMenu();
      break;
    }
    case 6:
      m_pEdit = new CPbEdit;
      m_pEdit->Create(WS_CHILD | ES_MULTILINE | ES_AUTOHSCROLL | ES_WANTRETURN, CRect(rect.left + 1, rect.top + 3, rect.right, rect.bottom),
                      this, kEditId);
      m_pEdit->SetWindowText(cell->GetText() ? cell->GetText() : "");
      if (font) m_pEdit->SetFont(font);
      m_pEdit->SetSel(0, -1);
      m_pEdit->ShowWindow(SW_SHOW);
      m_pEdit->SetFocus();
      break;
    case 0x20: {
      m_pPicker = new CStaffPositionPicker;
      CRect r = rect;
      r.bottom += 110;
      m_pPicker->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, r, this);
      m_pPicker->SetValue(cell->m_nValue);
      m_pPicker->ShowWindow(SW_SHOW);
      m_pPicker->SetFocus();
      break;
    }
    default:
      break;
  }
}

void CParamBox::CloseEditors() {
  if (m_pPicker) {
    if (m_pPicker->GetSafeHwnd()) m_pPicker->DestroyWindow();
    delete m_pPicker;
    m_pPicker = nullptr;
  }
  // Null the members first: destroying an editor moves the focus and may come back here.
  CPbComboEdit* combo = std::exchange(m_pCombo, nullptr);
  CPbSpin* spin = std::exchange(m_pSpin, nullptr);
  CPbEdit* edit = std::exchange(m_pEdit, nullptr);
  for (CWnd* w : {static_cast<CWnd*>(combo), static_cast<CWnd*>(spin), static_cast<CWnd*>(edit)})
    if (w && w->GetSafeHwnd()) w->DestroyWindow();
  delete combo;
  delete spin;
  delete edit;
}

// Applies the open edit to the selected rows, or to the edited row alone when nothing is selected,
// and skips disabled cells. Does nothing when no edit is open.
void CParamBox::EndEdit() {
  if (m_editCol < 0) return;
  const int column = m_editCol;
  // Clearing this first stops recursion: the steps below move the focus, and OnKillFocus may call
  // EndEdit again.
  m_editCol = -1;
  if (m_pCombo) m_pCombo->ShowDropDown(FALSE);
  const int first = m_selCol >= 0 ? m_selFirst : m_editRow, last = m_selCol >= 0 ? m_selLast : m_editRow;
  for (int r = first; r <= last; ++r) {
    CPbCell* cell = GetCell(column, r);
    if (!cell || !cell->m_bEnabled) continue;
    // This has to run before CloseEditors, because ApplyEdit reads the choice from the combo box.
    ApplyEdit(column, r);
    RedrawCell(column, r);
  }
  CloseEditors();
  ClearSelection();
  RedrawCell(m_curCol, m_curRow);
  m_editRow = -1;
  // Sent last, when the cells hold their new values and no editor is left. SendMessage returns
  // only after the parent has handled it.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_PB_EDITED, 0, 0);
}

LRESULT CParamBox::OnEditDone(WPARAM wParam, LPARAM) {
  // An edit ended by a key gives the keyboard back to the grid.
  CWnd* focus = GetFocus();
  // The focus is examined before the editor is closed, since destroying the editor changes it.
  const bool ours = wParam != 0 && focus && ::IsChild(GetSafeHwnd(), focus->GetSafeHwnd());
  if (wParam == 1) {
    EndEdit();
  } else if (m_editCol >= 0 || m_pCombo || m_pEdit || m_pPicker) {
    CloseEditors();
    ClearSelection();
    RedrawCell(m_curCol, m_curRow);
    m_editCol = m_editRow = -1;
  }
  if (ours) SetFocus();
  return 0;
}

void CParamBox::ApplyEdit(int column, int row) {
  CPbCell* cell = GetCell(column, row);
  if (!cell) return;
  switch (cell->EditorKind()) {
    case 1:
      // Each cell is flipped on its own and not set to a common value: 1, 0, 1 becomes 0, 1, 0.
      cell->m_nValue = !cell->m_nValue;
      break;
    case 2:
      if (m_pCombo) {
        CString text;
        const int index = m_pCombo->GetCurSel();
        // With no list entry chosen, the text in the box is taken and the value becomes -1.
        if (index >= 0) m_pCombo->GetLBText(index, text);
        else m_pCombo->GetWindowText(text);
        cell->SetText(text);
        cell->m_nValue = index;
      }
      break;
    default:
      break;
  }
}

void CParamBox::FillCombo(CComboBox*, int, int, CPbCell*, int) {}
void CParamBox::SetupSpin(CSpinButtonCtrl* spin, int, int, CPbCell*, int) { spin->SetRange32(0, 64); }
void CParamBox::FillMenu(CMenu*, int, int, CPbCell*, int) {}

// Runs when the window goes away, whether through the destructor or because the parent was
// destroyed. It frees editors and cells while the grid object itself may live on.
void CParamBox::OnNcDestroy() {
  CloseEditors();
  DeleteAll();
  CWnd::OnNcDestroy();
}
