/*
 * Edits one cell's value by mouse drag or through a text field placed over the box. A drag sends
 * step differences to the owner while it runs and commits once on release; the text field commits
 * when it loses the focus. Destroying or hiding the field can also take its focus away, so
 * m_closing is set first wherever the box does that itself, and OnTextKillFocus then returns at
 * once.
 */
#include "plugins/list/ValueBox.h"

#include "framework/ui/EditorBars.h"
#include "plugins/list/ListIds.h"
#include "plugins/list/ListWnd.h"
#include "plugins/list/ListVw.h"

BEGIN_MESSAGE_MAP(CValueBox, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_CHAR()
  ON_EN_KILLFOCUS(CValueBox::kTextId, &CValueBox::OnTextKillFocus)
END_MESSAGE_MAP()

CValueBox::~CValueBox() {
  m_closing = TRUE;
  if (m_text.GetSafeHwnd()) m_text.DestroyWindow();
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CValueBox::Open(const CRect& rect) {
  return CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, rect, m_owner, 0);
}

int CValueBox::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  if (!m_font.m_hObject) CreateLocalizedFont(&m_font, 8, this, 400, "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "Arial");
  return 0;
}

// Draws nothing, but constructing the CPaintDC validates the window; without it WM_PAINT would
// keep coming.
void CValueBox::OnPaint() { CPaintDC dc(this); }

void CValueBox::Retire() {
  m_closing = TRUE;
  if (m_down) ::ReleaseCapture();
  m_down = FALSE;
  if (GetSafeHwnd()) ShowWindow(SW_HIDE);
}

void CValueBox::OnLButtonDown(UINT, CPoint point) {
  // The capture keeps mouse moves coming after the pointer has left the box, which is where
  // dragging starts.
  SetCapture();
  m_dragStart = point;
  m_down = TRUE;
  m_applied = 0;
  SetFocus();
}

void CValueBox::OnMouseMove(UINT, CPoint point) {
  if (!m_down) return;
  if (m_dragMode == 0) {
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point)) return;
    m_dragMode = 2;
    // Counting starts where the pointer left the box, so the way covered inside adds no steps.
    m_dragStart = point;
    m_applied = 0;
    return;
  }
  const int dx = point.x - m_dragStart.x, dy = m_dragStart.y - point.y;
  const int distance = std::abs(dx) > std::abs(dy) ? dx : dy;
  // The longer axis decides. From the start, 3 right and 12 up gives 12 * 0.2 = 2.4, so 2 steps;
  // moving back to 5 up wants 1, and the owner gets -1.
  const int64_t wanted = static_cast<int64_t>(distance * 0.2);
  if (wanted != m_applied) m_owner->StepValue(wanted - m_applied);
  m_applied = wanted;
}

void CValueBox::OnLButtonUp(UINT, CPoint) {
  // The total is kept and the drag state cleared before the commit, which may close the box. A
  // plain click, or a drag back to its start, commits nothing.
  const int64_t applied = m_applied;
  ::ReleaseCapture();
  m_down = FALSE;
  m_dragMode = 0;
  m_applied = 0;
  if (applied != 0) m_owner->CommitEdit();
}

void CValueBox::OnLButtonDblClk(UINT, CPoint) { OpenText(); }

void CValueBox::OnChar(UINT ch, UINT, UINT) {
  if (HasText() || !m_owner->EditModeOfEditCell()) return;
  OpenTextWith(ch);
}

BOOL CValueBox::OpenTextWith(UINT ch) {
  if (!OpenText()) return FALSE;
  const char typed[2] = {static_cast<char>(ch), 0};
  // Replaces the cell text that OpenText put in; the caret goes behind the character so typing
  // continues.
  m_text.SetWindowText(typed);
  m_text.SetSel(1, 1);
  return TRUE;
}

BOOL CValueBox::OpenText() {
  if (m_down) ::ReleaseCapture();
  m_down = FALSE;
  m_dragMode = 0;
  if (m_text.GetSafeHwnd()) {
    // Keeps the old field's loss of focus from being taken as a commit.
    m_closing = TRUE;
    m_text.DestroyWindow();
    m_closing = FALSE;
  }
  CRect client;
  GetClientRect(&client);
  if (!CreateEditWithFont(&m_text, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, client, this, kTextId, &m_owner->m_font))
    return FALSE;
  // Clears the last key, so OnTextKillFocus does not act on an earlier Escape or arrow.
  m_text.m_lastKey = 0;
  m_text.SetWindowText(m_owner->GetEditText());
  m_text.SetSel(0, -1);
  m_text.SetFocus();
  return TRUE;
}

void CValueBox::OnTextKillFocus() {
  if (m_closing || !m_text.GetSafeHwnd()) return;
  const int key = m_text.m_lastKey;
  CString text;
  m_text.GetWindowText(text);
  // Stays set to the end, so a further loss of focus during the commit cannot commit twice.
  m_closing = TRUE;
  m_text.ShowWindow(SW_HIDE);
  CListWnd* owner = m_owner;
  if (key != VK_ESCAPE && owner->CommitText(text)) owner->CommitEdit();
  // Committing may have closed this box; only the owner is touched from here on.
  if (key == VK_UP || key == VK_DOWN) {
    CWnd* target = owner->m_view ? static_cast<CWnd*>(owner->m_view) : owner;
    // Posted rather than sent, so the move to the next row is handled after the editor has been
    // closed below.
    target->PostMessage(WM_COMMAND, key == VK_UP ? list::kCmdUp : list::kCmdDown, 0);
  }
  owner->CloseEditor();
  owner->Invalidate(FALSE);
}
