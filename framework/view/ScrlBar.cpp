/*
 * Draws and drives a scroll bar whose thumb, track and arrow buttons are all handled here. The two
 * subclasses supply the direction and pass most work to the shared methods ending in Along.
 * Presses on the track and the arrows only report a code to the parent, and the position changes
 * when SetPos is called; a thumb drag sets the position first and then reports. ComputeThumb must
 * run after a change of range, position or size, because hit testing, dragging and painting all
 * read m_thumb.
 */
#include "framework/view/ScrlBar.h"

#include <algorithm>
#include <cmath>

#include "platform/afx/ui/WindowDC.h"

namespace {
constexpr UINT_PTR kDelayTimer = 1, kRepeatTimer = 2;
constexpr UINT kFirstPageMs = 100, kPageRepeatMs = 50;
constexpr UINT kCtlColorBtn = 0x0135;

enum class Arrow { kLeft, kRight, kUp, kDown };

// An arrow button's face: a raised (pushed: flat) square with a small filled triangle.
void DrawArrowFace(HDC hdc, const CRect& rect, Arrow arrow, BOOL pushed) {
  CDC* dc = CDC::FromHandle(hdc);
  if (!dc) return;
  CRect r = rect;
  dc->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
  if (pushed) {
    CBrush shadow(::GetSysColor(COLOR_BTNSHADOW));
    dc->FrameRect(&r, &shadow);
  } else {
    dc->DrawEdge(&r, EDGE_RAISED, BF_RECT);
  }
  const int shift = pushed ? 1 : 0;
  const int cx = r.left + r.Width() / 2 + shift, cy = r.top + r.Height() / 2 + shift;
  // The triangle scales with the shorter side. On a 17 x 17 face s is 3 and the centre 8, so a
  // left arrow has its tip at x = 5 and its base at x = 9, from y = 5 to 11.
  const int s = std::max(1, std::min(r.Width(), r.Height()) / 5);
  POINT p[3];
  switch (arrow) {
    case Arrow::kLeft: p[0] = {cx - s, cy}; p[1] = {cx + s / 2, cy - s}; p[2] = {cx + s / 2, cy + s}; break;
    case Arrow::kRight: p[0] = {cx + s, cy}; p[1] = {cx - s / 2, cy - s}; p[2] = {cx - s / 2, cy + s}; break;
    case Arrow::kUp: p[0] = {cx, cy - s}; p[1] = {cx - s, cy + s / 2}; p[2] = {cx + s, cy + s / 2}; break;
    case Arrow::kDown: p[0] = {cx, cy + s}; p[1] = {cx - s, cy - s / 2}; p[2] = {cx + s, cy - s / 2}; break;
  }
  CBrush text(::GetSysColor(COLOR_BTNTEXT));
  CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT));
  CBrush* oldBrush = dc->SelectObject(&text);
  CPen* oldPen = dc->SelectObject(&pen);
  dc->Polygon(p, 3);
  // The old objects go back first, because GDI cannot delete a brush or pen that is still
  // selected.
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

int RoundHalfAway(double v) { return static_cast<int>(std::lround(v)); }
}  // namespace

IMPLEMENT_DYNAMIC(CScrlBar, CScrollBar)

BEGIN_MESSAGE_MAP(CScrlBar, CScrollBar)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_MESSAGE(kCtlColorBtn, &CScrlBar::OnCtlColorBtn)
END_MESSAGE_MAP()

BOOL CScrlBar::Create(CWnd* parent, UINT id) {
  return CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id);
}

// Pulls the position into the new range without telling the parent. It may be called before the
// window exists; OnSize then computes the thumb.
void CScrlBar::SetRange(int minimum, int maximum) {
  m_min = minimum;
  m_max = maximum;
  if (m_pos < m_min) m_pos = m_min;
  if (m_pos > m_max) m_pos = m_max;
  if (!GetSafeHwnd()) return;
  ComputeThumb();
  CRect track;
  GetTrackRect(&track);
  InvalidateRect(&track, TRUE);
}

void CScrlBar::SetPos(int position, BOOL redraw) {
  // std::clamp needs its low bound not above its high one, so an inverted range counts as the
  // single position m_min.
  m_pos = std::clamp(position, m_min, std::max(m_min, m_max));
  if (redraw && GetSafeHwnd()) {
    ComputeThumb();
    CRect track;
    GetTrackRect(&track);
    InvalidateRect(&track, FALSE);
  }
}

// Zeroed ids mean that no timer runs; OnTimer and OnMouseMove rely on that.
void CScrlBar::KillTimers() {
  if (m_delayTimer) KillTimer(m_delayTimer);
  if (m_repeatTimer) KillTimer(m_repeatTimer);
  m_delayTimer = m_repeatTimer = 0;
}

void CScrlBar::Report(UINT code) {
  CWnd* parent = GetParent();
  if (!parent) return;
  const bool vertical = dynamic_cast<CVertScrlBar*>(this) != nullptr;
  // The high word is always 0, so on SB_THUMBTRACK the parent has to ask the bar for its position.
  // SendMessage returns after the parent has handled the code, so the thumb may already have moved
  // when the caller goes on.
  parent->SendMessage(vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(m_hWnd));
}

void CScrlBar::GetTrackRectAlong(RECT* rect, bool vertical) {
  CRect client;
  GetClientRect(&client);
  int a = ::GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL);
  const int length = vertical ? client.Height() : client.Width();
  // A bar too short for two full arrows halves them: with arrows of 17 and a length of 24, a
  // becomes 8 and the track runs from 8 to 16. LayoutButtonsAlong halves by the same test, so that
  // buttons and track meet.
  if (length < 2 * a) a /= 2;
  if (vertical) client.DeflateRect(0, a);
  else client.DeflateRect(a, 0);
  *rect = client;
}

// Places the thumb for m_pos in one of two ways, depending on whether every position can have a
// step of the system's thumb length t.
void CScrlBar::ComputeThumbAlong(bool vertical) {
  CRect track;
  GetTrackRect(&track);
  const int L = vertical ? track.top : track.left, R = vertical ? track.bottom : track.right;
  int t = ::GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  const int n = std::max(1, m_max - m_min + 1);
  const int spare = (R - L) - t * n;
  int start, end;
  if (spare > 0) {
    // Each position moves the thumb by t, and the thumb takes the rest of the track. With a track
    // from 17 to 217, t = 17 and the range 0 to 4, spare is 115 and the thumb 132 long; position 4
    // gives 85 to 217, exactly the end.
    start = L + m_pos * t;
    end = start + spare + t;
  } else {
    const int d = R - L;
    // In a tight track the thumb is halved, then dropped: with t = 17, a track of 30 gets a thumb
    // of 8 and a track of 5 gets none, which leaves m_thumb empty.
    if (d < 2 * t) t /= 2;
    if (d < t) t = 0;
    // Here the thumb keeps its length and the free travel is shared out. A track from 17 to 217
    // with t = 17 and the range 0 to 100 puts position 50 at 17 + 183 * 50 / 101 = 107.6, so 108
    // on a vertical bar and 107 on a horizontal one.
    const double s = L + static_cast<double>(d - t) * m_pos / n;
    start = vertical ? RoundHalfAway(s) : static_cast<int>(s);
    end = start + t;
    // Dividing by n leaves the last position a little short of the end, so it is set there
    // outright.
    if (m_pos == m_max) {
      end = R;
      start = R - t;
    }
  }
  end = std::min(end, R);
  if (vertical) m_thumb = CRect(track.left, start, track.right, end);
  else m_thumb = CRect(start, track.top, end, track.bottom);
}

// Turns the wanted place of the thumb's leading edge back into a position, the reverse of
// ComputeThumbAlong. Values up to b give 0.
void CScrlBar::TrackThumbAlong(int value, bool vertical) {
  const int b = ::GetSystemMetrics(vertical ? SM_CYHSCROLL : SM_CXVSCROLL);
  int position = 0;
  if (value > b) {
    CRect track;
    GetTrackRect(&track);
    const int L = vertical ? track.top : track.left, R = vertical ? track.bottom : track.right;
    const int t = ::GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
    const int n = std::max(1, m_max - m_min + 1);
    const int thumbLength = vertical ? m_thumb.Height() : m_thumb.Width();
    // With the range 0 to 100, a track of 200 and a thumb of 17, a step is 183 / 101 = 1.81
    // pixels; for b = 17 the value 108 gives 91 / 1.81, rounded to 50.
    const double step = (R - L >= t * n) ? t : static_cast<double>((R - thumbLength) - L) / n;
    // A track with no room for the thumb to move has no position under the mouse.
    if (step <= 0) return;
    position = std::min(RoundHalfAway((value - b) / step), m_max);
  }
  // The parent hears of a drag only when the position changes, and finds the new one already set.
  if (position != m_pos) {
    SetPos(position, TRUE);
    Report(SB_THUMBTRACK);
  }
}

void CScrlBar::MakeArrowBitmaps(UINT id) {
  CScrlBtn& button = m_buttons[id == kButtonFirst ? 0 : 1];
  CClientDC screen(nullptr);
  CDC mem;
  CBitmap faces[2];
  if (!screen.GetSafeHdc() || !mem.CreateCompatibleDC(&screen)) return;
  const CRect rect(0, 0, m_buttonSize.cx, m_buttonSize.cy);
  for (int pushed = 0; pushed < 2; ++pushed) {
    if (!faces[pushed].CreateCompatibleBitmap(&screen, m_buttonSize.cx, m_buttonSize.cy)) return;
    CBitmap* old = mem.SelectObject(&faces[pushed]);
    CRect r = rect;
    mem.FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    DrawArrow(mem.GetSafeHdc(), id, pushed);
    // A bitmap can be selected into only one context at a time, so each face is released before
    // the next is drawn and before the button reads it.
    mem.SelectObject(old);
  }
  button.SetBitmaps(static_cast<HBITMAP>(faces[0].GetSafeHandle()), static_cast<HBITMAP>(faces[1].GetSafeHandle()),
                    nullptr, nullptr);
}

void CScrlBar::LayoutButtonsAlong(int cx, int cy, bool vertical) {
  CRect client, track;
  GetClientRect(&client);
  if (vertical && client.Height() < 2 * cy) cy /= 2;
  if (!vertical && client.Width() < 2 * cx) cx /= 2;
  // Comes before the windows are placed: it stores the size, halved or not, and draws the faces to
  // match.
  CreateButtons(cx, cy);
  GetTrackRect(&track);
  // The first button sits after the track on a horizontal bar and before it on a vertical one.
  const CPoint first = vertical ? CPoint(0, 0) : CPoint(track.right, 0);
  const CPoint second = vertical ? CPoint(0, track.bottom) : CPoint(0, 0);
  m_buttons[0].SetWindowPos(nullptr, first.x, first.y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  m_buttons[1].SetWindowPos(nullptr, second.x, second.y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  m_buttons[0].Invalidate();
  m_buttons[1].Invalidate();
}

void CScrlBar::PaintBar(bool vertical) {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  const bool hasThumb = !m_thumb.IsRectEmpty();
  if (hasThumb) {
    CRect r = m_thumb;
    dc.Draw3dRect(&r, ::GetSysColor(COLOR_3DLIGHT), ::GetSysColor(COLOR_3DDKSHADOW));
    r.DeflateRect(1, 1);
    dc.Draw3dRect(&r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    r.DeflateRect(1, 1);
    dc.FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
  }
  // Without a thumb, before is empty and after covers the whole client area, so the bar is still
  // filled.
  CRect before = client, after = client;
  if (vertical) {
    before.bottom = hasThumb ? m_thumb.top : client.top;
    after.top = hasThumb ? m_thumb.bottom : client.top;
  } else {
    before.right = hasThumb ? m_thumb.left : client.left;
    after.left = hasThumb ? m_thumb.right : client.left;
  }
  const COLORREF track = ::GetSysColor(COLOR_SCROLLBAR);
  const bool beforePressed = m_part == kLeft || m_part == kUp;
  const bool afterPressed = m_part == kRight || m_part == kDown;
  if (!before.IsRectEmpty()) dc.FillSolidRect(&before, beforePressed ? RGB(0, 0, 0) : track);
  if (!after.IsRectEmpty()) dc.FillSolidRect(&after, afterPressed ? RGB(0, 0, 0) : track);
}

int CScrlBar::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CScrollBar::OnCreate(lpCreateStruct) == -1) return -1;
  m_buttonSize = GetButtonSize();
  return CreateButtons(m_buttonSize.cx, m_buttonSize.cy) ? 0 : -1;
}

void CScrlBar::OnSize(UINT nType, int cx, int cy) {
  CScrollBar::OnSize(nType, cx, cy);
  ComputeThumb();
  // Starts from the full system size each time, so a bar that was once too short gets its whole
  // arrows back when it grows.
  const CSize size = GetButtonSize();
  LayoutButtons(size.cx, size.cy);
}

void CScrlBar::OnLButtonDown(UINT, CPoint point) {
  CRect track;
  GetTrackRect(&track);
  if (m_thumb.PtInRect(point)) {
    SetCapture();
    // Keeps the thumb from jumping to the cursor. A press at x = 70 on a thumb starting at 60
    // stores -10; with the mouse at 95 the thumb's edge is wanted at 85.
    m_dragOffset = CPoint(m_thumb.left - point.x, m_thumb.top - point.y);
    m_dragMode = 1;
    return;
  }
  m_pressPoint = point;
  m_firstMove = 1;
  // The part must be known before PageScroll, which chooses its code by it. The first page goes
  // out at once, the next ones after the delay.
  HitTest(point.x, point.y);
  PageScroll();
  SetCapture();
  m_delayTimer = SetTimer(kDelayTimer, kFirstPageMs);
  InvalidateRect(&track, TRUE);
}

// The second press of a quick pair arrives as a double click; handled as a press, it pages again.
void CScrlBar::OnLButtonDblClk(UINT nFlags, CPoint point) { OnLButtonDown(nFlags, point); }

void CScrlBar::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_dragMode) {
    TrackThumb(point.x + m_dragOffset.x, point.y + m_dragOffset.y);
    return;
  }
  if (m_part != kNone) {
    CRect client, track;
    GetClientRect(&client);
    GetTrackRect(&track);
    // The first move after a press is ignored, so it cannot stop the paging that has just begun.
    if (m_firstMove) {
      m_firstMove = 0;
    } else if (!client.PtInRect(point) || m_thumb.PtInRect(point)) {
      if (m_part != kUp) {
        KillTimers();
        m_part = kUp;
        InvalidateRect(&track, TRUE);
      }
    } else if ((nFlags & MK_LBUTTON) && GetCapture() == this && !m_repeatTimer && !m_delayTimer) {
      // Back in the track after leaving it: page on toward the cursor while the thumb has not
      // reached it; during the first delay the pending repeat goes on as it is.
      HitTest(point.x, point.y);
      if (m_part != kNone) {
        m_repeatTimer = SetTimer(kRepeatTimer, kPageRepeatMs);
        PageScroll();
      }
      InvalidateRect(&track, TRUE);
    }
  }
  CScrollBar::OnMouseMove(nFlags, point);
}

// The delay timer hands over to the faster repeat timer. Each repeat tests the live cursor against
// the thumb as the parent has moved it by then, and pages on only while the cursor is still on the
// same side.
void CScrlBar::OnTimer(UINT_PTR nIDEvent) {
  if (m_delayTimer && nIDEvent == m_delayTimer) {
    KillTimers();
    m_repeatTimer = SetTimer(kRepeatTimer, kPageRepeatMs);
  } else if (m_repeatTimer && nIDEvent == m_repeatTimer) {
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    const BYTE before = m_part;
    HitTest(cursor.x, cursor.y);
    if (m_part == before) {
      PageScroll();
    } else {
      KillTimers();
      m_part = kNone;
      // With m_part now kNone, the drag mode is what makes OnLButtonUp release the capture.
      m_dragMode = 1;
      CRect track;
      GetTrackRect(&track);
      InvalidateRect(&track, TRUE);
    }
  }
  CScrollBar::OnTimer(nIDEvent);
}

// A release sends no scroll code; it gives back the capture and puts the focus on the parent.
void CScrlBar::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_dragMode) {
    ::ReleaseCapture();
    m_dragMode = 0;
    if (CWnd* parent = GetParent()) parent->SetFocus();
    return;
  }
  if (m_part != kNone) {
    KillTimers();
    ::ReleaseCapture();
    m_part = kNone;
    CRect track;
    GetTrackRect(&track);
    InvalidateRect(&track, TRUE);
    if (CWnd* parent = GetParent()) parent->SetFocus();
  }
  CScrollBar::OnLButtonUp(nFlags, point);
}

LRESULT CScrlBar::OnCtlColorBtn(WPARAM, LPARAM lParam) {
  const CSize size = GetButtonSize();
  // Equal sizes mean that only the faces need drawing again, in the current system colours. A
  // different size makes the parent lay itself out anew through a posted WM_SIZE.
  if (size == m_buttonSize) {
    if (auto* button = dynamic_cast<CScrlBtn*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))))
      MakeArrowBitmaps(button->GetDlgCtrlID());
  } else if (CWnd* parent = GetParent()) {
    CRect client;
    parent->GetClientRect(&client);
    parent->PostMessage(WM_SIZE, 0, MAKELPARAM(client.Width(), client.Height()));
  }
  return 1;
}

// ---- The two kinds ----

namespace {
template <class Bar>
BOOL CreateArrowButtons(Bar* bar, CScrlBtn (&buttons)[2], int cx, int cy) {
  // Stored first, because MakeArrowBitmaps and DrawArrow take the size from the bar.
  bar->m_buttonSize = CSize(cx, cy);
  for (UINT id : {UINT{CScrlBar::kButtonFirst}, UINT{CScrlBar::kButtonSecond}}) {
    CScrlBtn& button = buttons[id == CScrlBar::kButtonFirst ? 0 : 1];
    // Runs at creation and again at each layout: a button window is made once, while its faces are
    // renewed every time.
    if (!button.GetSafeHwnd() && !button.Create(bar, id, CRect(0, 0, 0, 0))) return FALSE;
    bar->MakeArrowBitmaps(id);
  }
  return TRUE;
}
}  // namespace

BEGIN_MESSAGE_MAP(CHorzScrlBar, CScrlBar)
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CHorzScrlBar::CreateButtons(int cx, int cy) { return CreateArrowButtons(this, m_buttons, cx, cy); }
void CHorzScrlBar::PageScroll() {
  if (m_part == kLeft) Report(SB_PAGELEFT);
  else if (m_part == kRight) Report(SB_PAGERIGHT);
}
void CHorzScrlBar::HitTest(int x, int) {
  // The thumb's right edge is exclusive, as in PtInRect: for a thumb from 60 to 80, x = 79 is on
  // it and x = 80 counts as after it. The y plays no part.
  m_part = x < m_thumb.left ? kLeft : (x >= m_thumb.right ? kRight : kNone);
}
void CHorzScrlBar::TrackThumb(int x, int) { TrackThumbAlong(x, false); }
void CHorzScrlBar::GetTrackRect(RECT* rect) { GetTrackRectAlong(rect, false); }
void CHorzScrlBar::ComputeThumb() { ComputeThumbAlong(false); }
void CHorzScrlBar::DrawArrow(HDC dc, UINT id, BOOL pushed) {
  DrawArrowFace(dc, CRect(0, 0, m_buttonSize.cx, m_buttonSize.cy), id == kButtonSecond ? Arrow::kLeft : Arrow::kRight,
                pushed);
}
CSize CHorzScrlBar::GetButtonSize() {
  return CSize(::GetSystemMetrics(SM_CXHSCROLL), ::GetSystemMetrics(SM_CYHSCROLL));
}
void CHorzScrlBar::LayoutButtons(int cx, int cy) { LayoutButtonsAlong(cx, cy, false); }
// Called by CScrlBtn::Fire, once per click and again for each repeat while the button is held.
void CHorzScrlBar::OnArrow(UINT id) {
  if (id == kButtonFirst) Report(SB_LINERIGHT);
  else if (id == kButtonSecond) Report(SB_LINELEFT);
}
void CHorzScrlBar::OnPaint() { PaintBar(false); }

BEGIN_MESSAGE_MAP(CVertScrlBar, CScrlBar)
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CVertScrlBar::CreateButtons(int cx, int cy) { return CreateArrowButtons(this, m_buttons, cx, cy); }
void CVertScrlBar::PageScroll() {
  if (m_part == kUp) Report(SB_PAGEUP);
  else if (m_part == kDown) Report(SB_PAGEDOWN);
}
void CVertScrlBar::HitTest(int, int y) {
  // Only y decides, so a cursor that drifts sideways off the bar still counts as above or below
  // the thumb.
  m_part = y < m_thumb.top ? kUp : (y >= m_thumb.bottom ? kDown : kNone);
}
void CVertScrlBar::TrackThumb(int, int y) { TrackThumbAlong(y, true); }
void CVertScrlBar::GetTrackRect(RECT* rect) { GetTrackRectAlong(rect, true); }
void CVertScrlBar::ComputeThumb() { ComputeThumbAlong(true); }
void CVertScrlBar::DrawArrow(HDC dc, UINT id, BOOL pushed) {
  DrawArrowFace(dc, CRect(0, 0, m_buttonSize.cx, m_buttonSize.cy), id == kButtonFirst ? Arrow::kUp : Arrow::kDown,
                pushed);
}
CSize CVertScrlBar::GetButtonSize() {
  return CSize(::GetSystemMetrics(SM_CXVSCROLL), ::GetSystemMetrics(SM_CYVSCROLL));
}
void CVertScrlBar::LayoutButtons(int cx, int cy) { LayoutButtonsAlong(cx, cy, true); }
void CVertScrlBar::OnArrow(UINT id) {
  if (id == kButtonFirst) Report(SB_LINEUP);
  else if (id == kButtonSecond) Report(SB_LINEDOWN);
}
void CVertScrlBar::OnPaint() { PaintBar(true); }
