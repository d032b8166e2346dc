/*
 * Maps song time to pixels, draws and moves the play line and the selection band, and edits the
 * song's event selection for a pane of events. Mouse presses and cursor requests go to the current
 * tool, which calls back into the band and selection methods here. The band and the play line are
 * kept in content coordinates and shifted by the scroll origin when drawn. Both are drawn with
 * XOR, as is the drag feedback, so what is on the screen must match the stored state before either
 * changes.
 */
#include "framework/view/EventRollWnd.h"

#include <algorithm>
#include <cstdlib>

#include "framework/view/EditTools.h"
#include "platform/com/Com.h"

namespace {
// The standard Clear command of the Edit menu names the undo step of a deletion.
constexpr UINT kClearCommand = 57632;
// This colour and the next are what shows on plain background; DrawPlayMark turns them into XOR
// pens.
constexpr COLORREF kPlayLineColour = 0x4BB4FF;
constexpr COLORREF kPlayShadowColour = 0x918585;
constexpr int kAutoScrollInset = 10;
constexpr DWORD kLinkBlock = 4;
}  // namespace

// ---------------------------------------------------------------- drop target

DROPEFFECT CPaneDropTarget::OnDragEnter(CWnd*, COleDataObject* data, DWORD keyState, CPoint point) {
  return m_pane->OnDragEnter(data, keyState, point.x, point.y);
}

DROPEFFECT CPaneDropTarget::OnDragOver(CWnd*, COleDataObject* data, DWORD keyState, CPoint point) {
  return m_pane->OnDragOver(data, keyState, point.x, point.y);
}

void CPaneDropTarget::OnDragLeave(CWnd*) { m_pane->OnDragLeave(); }

BOOL CPaneDropTarget::OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point) {
  return m_pane->OnDrop(data, effect, point.x, point.y);
}

// ---------------------------------------------------------------- CDragRollWnd

BEGIN_MESSAGE_MAP(CDragRollWnd, CRollWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

int CDragRollWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CRollWnd::OnCreate(cs) == -1) return -1;
  // Registration needs the window handle, so it follows the base class's creation.
  m_dropTarget.Register(this);
  return 0;
}

void CDragRollWnd::OnDestroy() {
  // The drop target is withdrawn while the window still exists.
  m_dropTarget.Revoke();
  CRollWnd::OnDestroy();
}

DROPEFFECT CDragRollWnd::OnDragEnter(COleDataObject*, DWORD, int, int) { return DROPEFFECT_NONE; }
DROPEFFECT CDragRollWnd::OnDragOver(COleDataObject*, DWORD, int, int) { return DROPEFFECT_NONE; }

void CDragRollWnd::OnDragLeave() { EraseFeedback(); }

BOOL CDragRollWnd::OnDrop(COleDataObject*, DROPEFFECT, int, int) {
  // OLE sends no leave after a drop, so the feedback is removed here as well. The call is virtual
  // and reaches a derived pane's clean-up.
  OnDragLeave();
  return FALSE;
}

// DrawFocusRect works by XOR, so drawing the same rectangles again removes them. This holds only
// while the origin is the one they were drawn with; call it before scrolling.
void CDragRollWnd::EraseFeedback() {
  if (GetSafeHwnd() && !m_feedback.IsEmpty()) {
    CClientDC dc(this);
    for (POSITION p = m_feedback.GetHeadPosition(); p;) {
      CRect r = m_feedback.GetNext(p);
      r.OffsetRect(-m_originX, -m_originY);
      dc.DrawFocusRect(&r);
    }
  }
  m_feedback.RemoveAll();
}

// ---------------------------------------------------------------- CEventRollWnd

BEGIN_MESSAGE_MAP(CEventRollWnd, CDragRollWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CEventRollWnd::CEventRollWnd(CPlugSysDoc* document) : m_pDoc(document) {}

CEventRollWnd::~CEventRollWnd() {
  // The pane owns its tools; m_currentTool only points at one of them.
  for (CTool* tool : m_tools) delete tool;
  m_tools.clear();
  m_currentTool = nullptr;
}

void CEventRollWnd::OnLButtonDown(UINT flags, CPoint point) {
  SetFocus();
  if (m_currentTool) m_currentTool->OnLButtonDown(flags, point.x, point.y);
}

BOOL CEventRollWnd::OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message) {
  if (!m_currentTool) return CDragRollWnd::OnSetCursor(pWnd, hitTest, message);
  m_currentTool->SetCursor();
  // TRUE ends the handling, so the default processing does not replace the tool's cursor.
  return TRUE;
}

void CEventRollWnd::Draw(CDC* pDC, const CRect& clip) {
  DrawPlayLine(pDC, clip);
  DrawRange(pDC, clip);
}

CTool* CEventRollWnd::SelectTool(int index) {
  if (m_tools.empty()) return nullptr;
  // An index out of range falls back to the first tool.
  if (index < 0 || index >= static_cast<int>(m_tools.size())) index = 0;
  m_currentTool = m_tools[static_cast<size_t>(index)];
  return m_currentTool;
}

BOOL CEventRollWnd::IsCurrentTool(int index) const {
  return index >= 0 && index < static_cast<int>(m_tools.size()) && m_tools[static_cast<size_t>(index)] == m_currentTool;
}

// ---- time axis and grid

int CEventRollWnd::TimeToX(int ticks) {
  // Times up to the start time share pixel 0, and the division drops the remainder. With start 0
  // and zoom 10, time 1925 gives pixel 192, which XToTime turns back into 1920.
  if (ticks <= m_startTime) return 0;
  return (ticks - m_startTime) / std::max<int>(1, m_zoom);
}

int CEventRollWnd::XToTime(int x) { return m_startTime + x * m_zoom; }

void CEventRollWnd::SetZoom(WORD ticksPerPixel) {
  // The time at the left edge is read with the old zoom and placed again with the new one. With
  // start 0, origin 100 and a zoom going from 10 to 20, time 1000 stays at the left edge and the
  // origin becomes 50.
  const int left = XToTime(m_originX);
  m_zoom = ticksPerPixel;
  m_originX = std::max(0, TimeToX(left) - TimeToX(0));
  m_playLineX = TimeToX(m_playTime);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CEventRollWnd::SetDisplayFlag(short value) {
  m_displayFlag = value;
  if (GetSafeHwnd()) Invalidate(TRUE);
}

// The remainder by 7 picks a power-of-two note value; the quotient picks plain (0), dotted (1) or
// a tuplet of quotient + 1. With a meter exponent of 2 and 480 ticks per beat, grid 3 gives 240,
// grid 10 gives 360 (120 * 3) and grid 17 gives 160 (240 * 2 / 3). Without a meter the answer is
// 0, which SnapToGrid takes as no grid.
int CEventRollWnd::GetGridTicks(int ticks) {
  const WORD g = m_grid;
  const unsigned v = g & 0x7FFFu;
  int n = static_cast<int>(v % 7);
  unsigned numerator = 1, denominator = 1;
  if (g >= 14) {
    denominator = v / 7 + 1;
    if (denominator > 1) {
      numerator = 1;
      while (numerator * 2 <= denominator) numerator *= 2;
    }
  } else if (v >= 7) {
    numerator = 3;
    n += 1;
  }
  MPMETER meter{};
  if (!m_pDoc || !m_pDoc->GetMeterEx(ticks, &meter)) return 0;
  const int s = static_cast<int>(meter.exponent) - n;
  unsigned result;
  // Values finer than the beat shift right, others multiply. A shift by 32 or more is undefined in
  // C++, so it is answered with 0.
  if (s < 0) {
    const unsigned shift = static_cast<unsigned>(-s);
    result = shift >= 32 ? 0 : (meter.ticksPerBeat >> shift) * numerator / denominator;
  } else {
    result = s >= 32 ? 0 : ((1u << s) * numerator * meter.ticksPerBeat) / denominator;
  }
  return static_cast<int>(result);
}

int CEventRollWnd::SnapToGrid(int ticks) {
  // Bit 0x8000 of the grid switches snapping off.
  if ((m_grid & 0x8000) || !m_pDoc) return ticks;
  int measure = 0, beat = 0;
  UINT tick = 0;
  if (!m_pDoc->TicksToPosition(ticks, &measure, &beat, &tick, MPTIME_TICKS, 0)) return ticks;
  const int64_t grid = GetGridTicks(ticks);
  if (grid <= 0) return ticks;
  int64_t m = 0;
  if (!m_pDoc->PositionToTicks(measure, 1, 0, &m, MPTIME_TICKS, 0)) return ticks;
  // The grid is counted from the measure's start, so it begins afresh in each measure. With the
  // measure at 1920 and a grid of 240, time 2300 first gives 2160; 140 ticks remain, more than
  // half a step, so the result is 2400. Time 2280 lies exactly halfway and goes down to 2160.
  if (m < ticks) m += (ticks - m) / grid * grid;
  return static_cast<int>(ticks - m <= grid / 2 ? m : m + grid);
}

// ---- bands

CRect CEventRollWnd::VisibleRange() const {
  CRect r = m_range;
  r.OffsetRect(-m_originX, -m_originY);
  return r;
}

CRect CEventRollWnd::GetRangeRect() {
  CRect r = VisibleRange();
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  CRect out;
  // A band without width or height has no intersection and comes out as the empty rectangle.
  if (!out.IntersectRect(&r, &client)) out.SetRectEmpty();
  return out;
}

void CEventRollWnd::ResetRange() {
  // A left edge of -1 marks the absence of a band. The old area is invalidated first, as its place
  // is lost once the rectangle is reset.
  if (GetSafeHwnd() && m_range.left != -1) {
    CRect r = VisibleRange();
    r.InflateRect(0, 0, 1, 1);  // the band's pen reaches its right and bottom edges
    InvalidateRect(&r, FALSE);
  }
  m_range.SetRect(-1, -1, -1, -1);
  m_anchor = CPoint(-1, -1);
}

// Takes a client x and gives a content x. With start 0, zoom 10, origin 100 and the grid above, x
// 130 is time 2300, snaps to 2400 and gives 240.
int CEventRollWnd::SnappedX(int x) { return TimeToX(SnapToGrid(XToTime(m_originX + x))); }

void CEventRollWnd::TrackTimeRange(int x, int, int phase) {
  switch (phase) {
    case 0: {
      ResetRange();
      const int a = SnappedX(x);
      m_anchor = CPoint(a, 0);
      // A time range covers the full height, so only its left and right edges follow the mouse.
      m_range.SetRect(a, 0, a, 0xFFFF);
      break;
    }
    case 1: {
      const CRect old = VisibleRange();
      const int a = SnappedX(x);
      m_range.left = std::min<int>(m_anchor.x, a);
      m_range.right = std::max<int>(m_anchor.x, a);
      CRect both;
      // The old and the new area are repainted together, which clears what the band has left and
      // draws what it has gained.
      both.UnionRect(&old, VisibleRange());
      both.InflateRect(0, 0, 1, 1);
      if (GetSafeHwnd()) InvalidateRect(&both, FALSE);
      break;
    }
    case 2:
      // A press and release on the same grid point selects nothing.
      if (m_range.left != m_range.right) OnTimeRangeSelected();
      else ResetRange();
      break;
    default:
      ResetRange();
      break;
  }
}

void CEventRollWnd::TrackRubberBand(int x, int y) {
  const CRect old = VisibleRange();
  // The first point after a reset becomes the anchor, so a band left standing would be extended
  // instead of a new one begun. Only x is snapped; later points are also held at the pane's left
  // and top edges.
  if (m_range.left == -1) {
    const int a = SnappedX(x), b = y + m_originY;
    m_anchor = CPoint(a, b);
    m_range.SetRect(a, b, a, b);
  } else {
    const int a = SnappedX(std::max(0, x)), b = std::max(0, y) + m_originY;
    m_range.SetRect(std::min<int>(m_anchor.x, a), std::min<int>(m_anchor.y, b), std::max<int>(m_anchor.x, a),
                    std::max<int>(m_anchor.y, b));
  }
  CRect both;
  both.UnionRect(&old, VisibleRange());
  both.InflateRect(0, 0, 1, 1);
  if (GetSafeHwnd()) InvalidateRect(&both, FALSE);
}

void CEventRollWnd::DrawRange(CDC* pDC, const CRect& clip) {
  if (m_range.left == -1) return;
  CRect r;
  if (!r.IntersectRect(VisibleRange(), &clip)) return;
  const COLORREF colour = GetRangeColour();
  CBrush brush(colour);
  CPen pen(PS_SOLID, 1, colour);
  const int oldRop = pDC->SetROP2(R2_XORPEN);
  CBrush* oldBrush = pDC->SelectObject(&brush);
  CPen* oldPen = pDC->SelectObject(&pen);
  pDC->Rectangle(&r);
  // The old objects go back before the local pen and brush are destroyed, since GDI cannot delete
  // an object still selected into a device context.
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
  pDC->SetROP2(oldRop);
}

void CEventRollWnd::FlushInvalidRect() {
  if (!m_pending.IsRectEmpty() && GetSafeHwnd()) InvalidateRect(&m_pending, FALSE);
  m_pending.SetRectEmpty();
}

void CEventRollWnd::ClearDragFeedback() {
  // The marks are not drawn out one by one as in EraseFeedback; the full repaint with erased
  // background removes them.
  m_feedback.RemoveAll();
  if (GetSafeHwnd()) Invalidate(TRUE);
}

void CEventRollWnd::DragAutoScroll(COleDataObject* data, int x, int y) {
  CRect inner(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&inner);
  inner.DeflateRect(kAutoScrollInset, kAutoScrollInset);
  // Bits 1, 2, 4 and 8 stand for left, right, top and bottom. In a client area 300 wide, x 5 gives
  // 1 and x 295 gives 2, while 10 to 290 gives none. A direction without its scroll bar is left
  // out.
  BYTE edges = 0;
  if (m_scrollBars & WS_HSCROLL) {
    if (x < inner.left) edges |= 1;
    else if (x > inner.right) edges |= 2;
  }
  if (m_scrollBars & WS_VSCROLL) {
    if (y < inner.top) edges |= 4;
    else if (y > inner.bottom) edges |= 8;
  }
  if (!edges) {
    ShowDragFeedback(data, x, y);
    return;
  }
  // Scrolling moves the origin, so the marks must be drawn out before it.
  EraseFeedback();
  OnAutoScroll(edges);
}

// ---- play line

void CEventRollWnd::DrawPlayMark(CDC* pDC, int x, int top, int bottom) {
  // XOR with the background cancels it out: over plain background the pixel becomes the colour
  // itself, and a second drawing at the same place restores what was there.
  CPen line(PS_SOLID, 1, m_background ^ kPlayLineColour);
  CPen shadow(PS_SOLID, 1, m_background ^ kPlayShadowColour);
  const int oldRop = pDC->SetROP2(R2_XORPEN);
  CPen* old = pDC->SelectObject(&line);
  pDC->MoveTo(x, top);
  pDC->LineTo(x, bottom);
  pDC->SelectObject(&shadow);
  pDC->MoveTo(x + 1, top);
  pDC->LineTo(x + 1, bottom);
  pDC->SelectObject(old);
  pDC->SetROP2(oldRop);
}

void CEventRollWnd::DrawPlayLine(CDC* pDC, const CRect& clip) {
  const int x = m_playLineX - m_originX;
  if (x < clip.left) return;
  DrawPlayMark(pDC, x, clip.top, clip.bottom);
}

// Draws at once instead of invalidating. The first mark removes the line at the old content x;
// with `both` the line is also drawn at its present place. Both use the current origin.
void CEventRollWnd::XorPlayLine(int x, const CRect& clip, BOOL both) {
  if (!GetSafeHwnd()) return;
  CClientDC dc(this);
  const int oldX = x - m_originX;
  if (oldX >= clip.left) DrawPlayMark(&dc, oldX, clip.top, clip.bottom);
  if (both) {
    const int now = m_playLineX - m_originX;
    if (now >= clip.left) DrawPlayMark(&dc, now, clip.top, clip.bottom);
  }
}

void CEventRollWnd::SetPlayPosition(int ticks) {
  // The exact time is kept even when the pixel does not change, because SetZoom computes the line
  // anew from it.
  m_playTime = ticks;
  const int oldX = m_playLineX;
  m_playLineX = TimeToX(ticks);
  if (m_playLineX == oldX) return;
  DWORD state = 0;
  if (m_pDoc) m_pDoc->GetSongValueDD7(&state);
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  const int w = client.Width(), half = w / 2;
  const BOOL window = GetSafeHwnd() != nullptr;
  if ((state & 1) && m_playScroll) {
    // While following, a line in the left half of the view moves without scrolling; one left of
    // the view moves the origin back.
    if (m_playLineX < m_originX + half) {
      if (m_playLineX >= m_originX) {
        XorPlayLine(oldX, client, TRUE);
      } else {
        m_originX = m_playLineX > half ? m_playLineX - half : m_playLineX;
        if (window) Invalidate(FALSE);
      }
    } else if (m_scrollOff) {
      XorPlayLine(oldX, client, TRUE);
    } else {
      const int target = m_playLineX > half ? m_playLineX - half : 0;
      // A short way is scrolled, a longer one than the view's width is jumped. With a width of 800
      // and origin 1000, a line at 1500 gives target 1100 and a scroll by 100; a line at 3000
      // gives target 2600 and a full repaint.
      if (std::abs(target - m_originX) > w) {
        m_originX = target;
        if (window) Invalidate(TRUE);
      } else {
        // The old line is removed before the scroll, which would otherwise carry its pixels along,
        // and the new one is drawn with the origin after it.
        XorPlayLine(oldX, client, FALSE);
        ScrollBy(target - m_originX, 0);
        XorPlayLine(m_playLineX, client, FALSE);
      }
    }
    return;
  }
  if (m_originX <= m_playLineX && m_playLineX <= m_originX + w + 1) {
    XorPlayLine(oldX, client, TRUE);
    return;
  }
  // When not following, a line outside the view turns the page so that the line comes near the
  // left edge; m_scrollOff keeps the origin as it is.
  if (!m_scrollOff) m_originX = std::max(0, m_playLineX - TimeToX(0));
  if (window) Invalidate(FALSE);
}

// ---- the song's selection

void CEventRollWnd::DeselectAll() {
  if (!m_pDoc) return;
  CDocEdit edit(m_pDoc, "");
  if (edit.IsOpen()) m_pDoc->ClearEventSelection();
}

void CEventRollWnd::SelectEvent(const MPOBJECTID* event, UINT flags) {
  if (!m_pDoc || !event) return;
  CDocEdit edit(m_pDoc, "");
  if (!edit.IsOpen()) return;
  // With Ctrl just this event is unmarked and the rest of the selection stays; otherwise it
  // replaces the whole selection.
  if (flags & MK_CONTROL) {
    m_pDoc->UnmarkEvent(event->track, event->block, event->event);
    return;
  }
  m_pDoc->ClearEventSelection();
  POSITION handle = event->event;
  m_pDoc->MarkEvent(event->track, event->block, &handle);
}

void CEventRollWnd::DeleteSelection() {
  if (!m_pDoc) return;
  CDocEdit edit(m_pDoc, kClearCommand);
  if (!edit.IsOpen()) return;
  POSITION p = m_pDoc->RebuildEventSelection();
  while (p) {
    POSITION track = nullptr, block = nullptr;
    CSelEventMap* map = nullptr;
    m_pDoc->GetNextSelBlockMap(p, &track, &block, &map);
    _MPBLOCKINFO info{};
    const BOOL read = m_pDoc->GetBlock(track, block, &info, 0);
    CoTaskMemFree(info.name);
    if (info.attach) info.attach->Release();
    // The position has already moved on, so skipping a link block, an unreadable block or one
    // without a map goes to the next.
    if (!read || info.type == kLinkBlock || !map) continue;
    // The handles are copied out first, so that deleting events cannot disturb the walk through
    // the map.
    std::vector<POSITION> events;
    for (POSITION m = map->GetStartPosition(); m;) {
      void* key = nullptr;
      void* value = nullptr;
      map->GetNextAssoc(m, key, value);
      events.push_back(static_cast<POSITION>(key));
    }
    // A failed deletion ends the work on this block only; the following blocks are still handled
    // in the same edit.
    for (POSITION e : events)
      if (!m_pDoc->DeleteEvent(track, block, e)) break;
  }
}
