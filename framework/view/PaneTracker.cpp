/*
 * Runs a message loop of its own while a mouse drag lasts and turns moves and timer ticks into
 * callbacks. Track and TrackFrom enter Loop, which gives mouse moves to OnMove and ticks to
 * OnTick; the result of either is handed to the next tick, so scrolling by timer starts only after
 * a move beyond an edge. The cursor is read live, not taken from the message.
 */
#include "framework/view/PaneTracker.h"

#include "platform/afx/ui/MessageLoop.h"

namespace {
constexpr UINT_PTR kTickTimer = 20;
constexpr UINT kTickMs = 100;
}  // namespace

CPaneTracker::CPaneTracker(CRollWnd* pane, const CRect& area, BYTE edgeMask, ScrollCallback scroll,
                           MoveCallback move)
    : m_scroll(scroll), m_move(move), m_pane(pane), m_area(area), m_edgeMask(edgeMask) {
  if (pane) m_startOrigin = pane->GetScrollOrigin();
}

CPoint CPaneTracker::CursorInPane() const {
  CPoint p;
  ::GetCursorPos(&p);
  if (m_pane) m_pane->ScreenToClient(&p);
  return p;
}

BYTE CPaneTracker::GetEdgeFlags() {
  CPoint cursor;
  ::GetCursorPos(&cursor);
  CRect area = m_area;
  if (m_pane) m_pane->ClientToScreen(&area);
  BYTE flags = 0;
  if (cursor.y < area.top) flags |= kTop;
  else if (cursor.y >= area.bottom) flags |= kBottom;
  if (cursor.x < area.left) flags |= kLeft;
  else if (cursor.x >= area.right) flags |= kRight;
  return flags;
}

// TRUE when the cursor is past an edge of the mask and, for left and top, the origin is not
// already 0 on that axis. The position is stored in either case.
BOOL CPaneTracker::CheckLeave(POINT* cursor) {
  const CPoint p = CursorInPane();
  if (cursor) *cursor = p;
  if (m_area.PtInRect(p)) return FALSE;
  BYTE flags = GetEdgeFlags() & m_edgeMask;
  if (!flags) return FALSE;
  const CPoint origin = m_pane ? m_pane->GetScrollOrigin() : CPoint(0, 0);
  if (origin.x == 0) flags &= static_cast<BYTE>(~kLeft);
  if (origin.y == 0) flags &= static_cast<BYTE>(~kTop);
  return flags != 0;
}

int CPaneTracker::OnMove(int* feedbackShown, POINT*) {
  // The shown point goes to the callback once more before a new one, even when the cursor has left
  // and no new one follows.
  if (*feedbackShown) {
    Report(m_lastX, m_lastY);
    *feedbackShown = 0;
  }
  POINT cursor{};
  const int r = CheckLeave(&cursor);
  if (r == 1) return r;
  const CPoint origin = m_pane->GetScrollOrigin();
  // The x is the distance from the press in scrolled content: pressed at 40 with origin 100, now
  // at 70 with origin 150, gives 150 + 70 - 100 - 40 = 80. The y stays a plain pane coordinate.
  m_lastX = origin.x + cursor.x - m_startOrigin.x - m_start.x;
  m_lastY = cursor.y;
  Report(m_lastX, m_lastY);
  *feedbackShown = 1;
  return 0;
}

int CPaneTracker::OnTick(int lastMove) {
  if (lastMove == 0) return 0;
  const BYTE flags = GetEdgeFlags();
  // The callback's result becomes the next lastMove, so a 0 stops the scrolling until another move
  // leaves the area.
  if ((flags & m_edgeMask) && m_scroll) return m_scroll(m_pane, flags);
  return flags;
}

int CToolTracker::OnMove(int*, POINT*) {
  POINT cursor{};
  const int r = CheckLeave(&cursor);
  Report(cursor.x, cursor.y);
  return r;
}

int CToolTracker::OnTick(int lastMove) {
  if (lastMove == 0) return 0;
  const BYTE flags = GetEdgeFlags();
  if (!(flags & m_edgeMask)) return flags;
  if (m_scroll) m_scroll(m_pane, flags);
  const CPoint cursor = CursorInPane();
  Report(cursor.x, cursor.y);
  return flags;
}

BOOL CPaneTracker::Track(int x, int y, POINT* end) {
  m_start = CPoint(x, y);
  const BOOL ended = Loop();
  if (ended && end) *end = CursorInPane();
  return ended;
}

BOOL CPaneTracker::TrackFrom(POINT* start) {
  const CPoint p = start ? CPoint(*start) : CursorInPane();
  Report(p.x, p.y);
  return Loop();
}

BOOL CPaneTracker::Loop() {
  if (!m_pane || !m_pane->GetSafeHwnd()) return FALSE;
  m_pane->SetCapture();
  m_timer = m_pane->SetTimer(kTickTimer, kTickMs);
  auto stop = [this] {
    if (m_timer) m_pane->KillTimer(m_timer);
    m_timer = 0;
  };
  if (CWnd::GetCapture() != m_pane) {
    stop();
    return FALSE;
  }
  int r = 0;
  bool firstMove = true;
  for (;;) {
    MSG msg{};
    const BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
    if (got != TRUE) {
      stop();
      if (got == FALSE) ::PostQuitMessage(static_cast<int>(msg.wParam));
      if (CWnd::GetCapture() == m_pane) ::ReleaseCapture();
      return FALSE;
    }
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_KEYUP:
        break;
      case WM_TIMER:
        r = OnTick(r);
        break;
      case WM_MOUSEMOVE:
        if (firstMove) firstMove = false;
        else r = OnMove(&m_feedbackShown, &m_start);
        break;
      case WM_LBUTTONUP:
        stop();
        ::ReleaseCapture();
        return TRUE;
      case WM_RBUTTONDOWN:
        stop();
        ::ReleaseCapture();
        return FALSE;
      case WM_CAPTURECHANGED:
        stop();
        return FALSE;
      default:
        ::DispatchMessage(&msg);
        break;
    }
    // WM_CAPTURECHANGED is sent, not queued, so a lost capture is normally noticed here; the ticks
    // keep GetMessage returning while the mouse is still.
    if (CWnd::GetCapture() != m_pane) {
      stop();
      return FALSE;
    }
  }
}
