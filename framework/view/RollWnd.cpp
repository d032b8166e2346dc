/*
 * Keeps a pane's scroll origin and brings the window in line with it, by shifting pixels or by
 * repainting. ScrollBy and SetScrollOrigin store the new origin before they invalidate, so the
 * Draw that follows in OnPaint already sees it. Painting fills the background and calls Draw, both
 * on a memory bitmap where one can be made.
 */
#include "framework/view/RollWnd.h"

#include <algorithm>
#include <cstdlib>

#include "platform/afx/ui/ScrollDC.h"

IMPLEMENT_DYNAMIC(CRollWnd, CWnd)

BEGIN_MESSAGE_MAP(CRollWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CRollWnd::CreatePane(CWnd* parent, int x, int y, int cx, int cy, DWORD style) {
  m_scrollBars |= style & (WS_HSCROLL | WS_VSCROLL);
  DWORD createStyle = style | m_scrollBars | WS_VSCROLL;
  const bool hidden = (m_scrollBars & WS_HSCROLL) != 0;
  if (hidden) createStyle &= ~WS_VISIBLE;
  // The window layer draws no non-client scroll bars, so the window is as wide as its client.
  if (!CreateEx(0, nullptr, nullptr, createStyle, CRect(x, y, x + cx, y + cy), parent, 0)) return FALSE;
  if (hidden) {
    SetScrollPos(SB_HORZ, 1, TRUE);
    ModifyStyle(WS_HSCROLL, 0, 0);
    // The pane shows once it has its final size.
    MovePane(x, y, cx, cy, TRUE);
    ShowWindow(SW_SHOWNA);
  }
  SetScrollPos(SB_VERT, 1, TRUE);
  return TRUE;
}

void CRollWnd::MovePane(int x, int y, int cx, int cy, BOOL repaint) {
  // While the window is sized it carries only WS_VSCROLL; afterwards the recorded bits return,
  // which also restores the WS_HSCROLL that CreatePane took off.
  ModifyStyle(m_scrollBars, WS_VSCROLL, 0);
  MoveWindow(x, y, cx, cy, repaint);
  ModifyStyle(WS_VSCROLL, m_scrollBars, 0);
}

void CRollWnd::SetScrollOrigin(int x, int y) {
  m_originX = x;
  m_originY = y;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

CRect CRollWnd::ClipToClient(int left, int top, int right, int bottom) const {
  CRect client;
  GetClientRect(&client);
  auto limit = [](int v, int low, int high) { return std::min(std::max(v, low), high); };
  return CRect(limit(left, -1, client.right + 1), limit(top, -1, client.bottom + 1), limit(right, -1, client.right + 1),
               limit(bottom, client.top, client.bottom + 1));
}

void CRollWnd::ScrollBy(int dx, int dy) {
  const int x = std::max(0, m_originX + dx), y = std::max(0, m_originY + dy);
  if (x == m_originX && y == m_originY) return;
  const int oldX = m_originX, oldY = m_originY;
  m_originX = x;
  m_originY = y;
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  // Pixels are shifted only when nothing waits to be painted: stale pixels would move while their
  // update region stayed behind.
  if (std::abs(oldX - x) <= client.Width() && std::abs(oldY - y) <= client.Height() && !GetUpdateRect(nullptr)) {
    CClientDC dc(this);
    CRect uncovered;
    // Content moves against the origin: from 100 to 116 the pixels go 16 to the left.
    if (::ScrollDC(dc.GetSafeHdc(), oldX - x, oldY - y, &client, &client, nullptr, &uncovered)) {
      InvalidateRect(&uncovered, FALSE);
      return;
    }
  }
  Invalidate(FALSE);
}

// Claims the erase as done, since OnPaint fills the background itself; a separate erase would
// flicker.
BOOL CRollWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void PaintThroughMemory(CPaintDC& paint, const std::function<void(CDC* dc, const CRect& part)>& draw) {
  CRect r;
  paint.GetClipBox(&r);
  CDC mem;
  CBitmap bitmap;
  if (paint.IsPrinting() || !mem.CreateCompatibleDC(&paint) || !bitmap.CreateCompatibleBitmap(&paint, r.Width(), r.Height())) {
    draw(&paint, r);
    return;
  }
  // The bitmap covers just the part, so with a part starting at x = 300, client x 310 lands in
  // column 10.
  mem.OffsetViewportOrg(-r.left, -r.top);
  CBitmap* old = mem.SelectObject(&bitmap);
  mem.IntersectClipRect(&r);
  draw(&mem, r);
  // draw may have changed origins or mapping mode; the copy needs both contexts in plain pixels.
  paint.SetViewportOrg(0, 0);
  paint.SetWindowOrg(0, 0);
  paint.SetMapMode(MM_TEXT);
  mem.SetViewportOrg(0, 0);
  mem.SetWindowOrg(0, 0);
  mem.SetMapMode(MM_TEXT);
  paint.BitBlt(r.left, r.top, r.Width(), r.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
  bitmap.DeleteObject();
  mem.DeleteDC();
}

void CRollWnd::OnPaint() {
  CPaintDC paint(this);
  PaintThroughMemory(paint, [this](CDC* dc, const CRect& r) {
    dc->FillSolidRect(&r, m_background);
    Draw(dc, r);
  });
}
