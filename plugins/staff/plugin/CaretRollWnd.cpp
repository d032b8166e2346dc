/*
 * Keeps a keyboard cursor as a time and a row and shows it with the Windows caret. m_caretShown
 * records that a caret is wanted, so scrolling, invalidating and regaining focus use it to decide
 * whether to move or rebuild the caret.
 */
#include "plugins/staff/plugin/CaretRollWnd.h"

#include "platform/afx/ui/Caret.h"

BEGIN_MESSAGE_MAP(CCaretRollWnd, CEditorPane)
  ON_WM_CREATE()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

void CCaretRollWnd::SetCursor(const CursorRecord& record) {
  // Only the state is stored here; the caret itself is made by a later CreateCursorCaret, for
  // instance on focus.
  m_cursorTime = record.time;
  m_cursorRow = record.row;
  m_caretShown = static_cast<BYTE>(record.shown != 0);
}

void CCaretRollWnd::ShowCursor(BOOL show) {
  if (!show) DestroyCursorCaret();
  else if (!m_caretShown) CreateCursorCaret();
}

void CCaretRollWnd::CreateCursorCaret() {
  if (m_caretShown) DestroyCursorCaret();
  if (!GetSafeHwnd()) return;
  ::CreateCaret(m_hWnd, nullptr, 10, GetRowHeight());
  // A cursor left of the visible area is pulled to its left edge, which changes m_cursorTime
  // itself.
  const int left = XToTime(m_originX);
  if (m_cursorTime < left) m_cursorTime = left;
  CPoint p;
  GetCursorPoint(&p);
  ::SetCaretPos(p.x, p.y);
  ::ShowCaret(m_hWnd);
  m_caretShown = TRUE;
}

void CCaretRollWnd::DestroyCursorCaret() {
  ::DestroyCaret();
  m_caretShown = FALSE;
}

void CCaretRollWnd::GetCursorPoint(CPoint* out) {
  out->x = TimeToX(m_cursorTime) - m_originX;
  // Rows count upwards from the bottom: with 6-pixel rows, row 39 lies at 6 * 88 = 528 before
  // scrolling.
  out->y = GetRowHeight() * (127 - m_cursorRow) - m_originY;
}

void CCaretRollWnd::ScrollBy(int dx, int dy) {
  CEditorPane::ScrollBy(dx, dy);
  if (!m_caretShown) return;
  CPoint p;
  GetCursorPoint(&p);
  ::SetCaretPos(p.x, p.y);
}

void CCaretRollWnd::InvalidatePane(BOOL erase) {
  if (!GetSafeHwnd()) return;
  Invalidate(erase);
  if (m_caretShown) {
    DestroyCursorCaret();
    CreateCursorCaret();
  }
}

void CCaretRollWnd::ResetCursorRow() {
  m_cursorRow = 39;
  if (m_caretShown) CreateCursorCaret();
}

int CCaretRollWnd::OnCreate(LPCREATESTRUCT cs) { return CEditorPane::OnCreate(cs) == -1 ? -1 : 0; }

void CCaretRollWnd::OnSetFocus(CWnd* oldWnd) {
  CEditorPane::OnSetFocus(oldWnd);
  // A thread has one caret at a time, so it is made anew on focus.
  if (m_caretShown) CreateCursorCaret();
}
