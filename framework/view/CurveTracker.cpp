/*
 * Draws a pen shape as a rubber band during a drag and afterwards computes its values. A caller
 * gets a tracker from the factory, runs Begin, then passes the end values to SetRange before
 * asking Evaluate for each x. The base class does the tracking and calls the shape's Draw for
 * feedback. The press point is held in content coordinates and the scroll origin is subtracted
 * only when drawing, so scrolling during the drag does not move the start. The freehand shape also
 * records its path while drawing, and its values come from that path.
 */
#include "framework/view/CurveTracker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <new>

#include "platform/afx/ui/WindowDC.h"

namespace {
constexpr double kPi = 3.14159;
constexpr COLORREF kFeedbackColour = RGB(0, 0, 255);

CRect ClientOf(CWnd* wnd) {
  CRect r(0, 0, 0, 0);
  if (wnd && wnd->GetSafeHwnd()) wnd->GetClientRect(&r);
  return r;
}

// The cast drops the fraction toward zero, so 2.7 gives 2 and -2.7 gives -2, and offsets up and
// down are treated alike.
int Trunc(double v) { return static_cast<int>(v); }
}  // namespace

// ---------------------------------------------------------------- the base

CCurveTracker::CCurveTracker(CRollWnd* pane, ScrollCallback scroll)
    : CPaneTracker(pane, ClientOf(pane), kLeft | kRight, scroll, nullptr) {}

// Adding this to a client point gives a content point; subtracting it goes back.
CPoint CCurveTracker::Origin() const { return m_pane ? m_pane->GetScrollOrigin() : CPoint(0, 0); }

void CCurveTracker::DrawFeedback(int dx, int dy) {
  if (!m_pane || !m_pane->GetSafeHwnd()) return;
  CClientDC dc(m_pane);
  CPen pen(PS_SOLID, 1, kFeedbackColour);
  CPen* old = dc.SelectObject(&pen);
  const int rop = dc.SetROP2(R2_NOTXORPEN);
  Draw(&dc, dx, dy);
  // The old pen must be selected again before the local pen is destroyed, because GDI does not
  // delete an object that is still selected.
  dc.SetROP2(rop);
  dc.SelectObject(old);
}

int CCurveTracker::OnMove(int*, POINT*) {
  // Draw uses the current scroll origin, so the old shape has to be erased before anything in this
  // move can shift it. When CheckLeave then ends the move, m_shown is already false and matches
  // the screen.
  if (m_shown) DrawFeedback(m_lastOffset.cx, m_lastOffset.cy);
  m_shown = false;
  POINT cursor{};
  if (const int r = CheckLeave(&cursor)) return r;
  const CPoint origin = Origin();
  // The offset is taken in content coordinates. A press at 100 with origin 50 starts at 150; a
  // cursor at 120 after scrolling to origin 80 is at 200, so the offset is 50.
  m_lastOffset = CSize(cursor.x + origin.x - m_startPoint.x, cursor.y + origin.y - m_startPoint.y);
  DrawFeedback(m_lastOffset.cx, m_lastOffset.cy);
  m_shown = true;
  if (m_move) m_move(m_pane, m_lastOffset.cx, m_lastOffset.cy);
  return 0;
}

BOOL CCurveTracker::Begin(POINT* start, POINT* end) {
  const CPoint origin = Origin();
  m_startPoint = CPoint(start->x + origin.x, start->y + origin.y);
  POINT cursor{};
  const BOOL ended = Track(start->x, start->y, &cursor);
  // The end point is written only when the button was released, so after a cancelled drag the
  // caller's value is unchanged.
  if (ended && end) *end = cursor;
  return ended;
}

// ---------------------------------------------------------------- line

void CLineTracker::SetRange(int x0, int x1, int y0, int y1) {
  // Equal ends would divide by zero, so the slope becomes 0 and the value y0. For x 10 to 20 and y
  // 0 to 100 the slope is 10 and the intercept -100, and x = 15 gives 50.
  m_slope = x0 != x1 ? static_cast<double>(y1 - y0) / (x1 - x0) : 0;
  m_intercept = y0 - x0 * m_slope;
}

int CLineTracker::Evaluate(int x) { return Trunc(x * m_slope + m_intercept); }

void CLineTracker::Draw(CDC* dc, int dx, int dy) {
  const CPoint from = m_startPoint - Origin();
  dc->MoveTo(from);
  dc->LineTo(from.x + dx, from.y + dy);
}

// ---------------------------------------------------------------- square and square root

std::vector<CPoint> CurveDrawPoints(bool root, int dx, int dy) {
  // PolyBezierTo takes three points per segment, so both counts must stay multiples of three.
  const int n = std::abs(dx) >= 60 ? 60 : 9;
  double factor = 0;
  // The factor makes the curve reach dy at dx. For the square with dx = 10 and dy = 50 it is 0.5,
  // so x = 4 gives 8. With dx = 0 it stays 0 and only the closing line in Draw shows the height.
  if (dx != 0) factor = root ? dy / std::sqrt(std::abs(static_cast<double>(dx))) : dy / (static_cast<double>(dx) * dx);
  std::vector<CPoint> points;
  points.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // The step is an integer division: dx = 200 gives 200 / 59 = 3 and a last x of 177. Draw
    // bridges the rest with a straight line to the end point.
    const int x = i * (dx / (n - 1));
    const double y = root ? std::sqrt(std::abs(static_cast<double>(x))) * factor : static_cast<double>(x) * x * factor;
    points.emplace_back(x, Trunc(y));
  }
  return points;
}

void CPowerCurveTracker::SetRange(int x0, int x1, int y0, int y1) {
  m_x0 = x0;
  m_y0 = y0;
  m_k = 0;
  if (x0 == x1) return;
  const double span = x1 - x0;
  // A square from 0 to 10 with values 0 to 100 gets k = 1, so x = 5 gives 25. A root from 0 to 100
  // with values 0 to 50 gets k = 5, so x = 25 also gives 25.
  m_k = m_root ? (y1 - y0) / std::sqrt(std::abs(span)) : (y1 - y0) / (span * span);
}

int CPowerCurveTracker::Evaluate(int x) {
  // A distance of 50000 squared is 2.5 billion, more than a 32-bit int holds, hence the 64-bit
  // type.
  const int64_t d = static_cast<int64_t>(x) - m_x0;
  const double shaped = m_root ? std::sqrt(std::abs(static_cast<double>(d))) : static_cast<double>(d * d);
  return m_y0 + Trunc(shaped * m_k);
}

void CPowerCurveTracker::Draw(CDC* dc, int dx, int dy) {
  std::vector<CPoint> points;
  try {
    points = CurveDrawPoints(m_root, dx, dy);
  } catch (const std::bad_alloc&) {
    return;  // nothing is drawn
  }
  const CPoint from = m_startPoint - Origin();
  for (CPoint& p : points) p += from;
  // PolyBezierTo starts at the current position, so the move to the press point must come first.
  dc->MoveTo(from);
  dc->PolyBezierTo(points.data(), static_cast<int>(points.size()));
  dc->LineTo(from.x + dx, from.y + dy);
}

// ---------------------------------------------------------------- sine

std::vector<CPoint> SineDrawPoints(CPoint start, int dx, int dy, BYTE period) {
  std::vector<CPoint> points;
  points.reserve(97);
  // Both ends of the loop count, giving 97 points: one start plus 32 Bezier segments of three.
  // With a period of 48 the sine returns to zero at k = 48 and k = 96.
  for (int k = 0; k <= 96; ++k)
    points.emplace_back(start.x + Trunc(dx * (1.0 / 96) * k), start.y + Trunc(dy * std::sin(kPi / period * k)));
  return points;
}

void CSineCurveTracker::SetRange(int x0, int x1, int y0, int y1) {
  m_x0 = x0;
  m_x1 = x1;
  m_y0 = y0;
  m_amplitude = y1 - y0;
}

int CSineCurveTracker::Evaluate(int x) {
  if (m_x1 == m_x0) return m_y0;
  // A period of 48 gives 2 half waves over the range. From x 0 to 100 with y0 = 64 and y1 = 100
  // the value nears 100 at 25, is back at 64 at 50 and then dips below.
  const int cycles = 96 / m_period;
  return m_y0 + Trunc(std::sin(cycles * static_cast<double>(x - m_x0) * kPi / (m_x1 - m_x0)) * m_amplitude);
}

void CSineCurveTracker::Draw(CDC* dc, int dx, int dy) {
  const std::vector<CPoint> points = SineDrawPoints(m_startPoint - Origin(), dx, dy, m_period);
  dc->PolyBezier(points.data(), static_cast<int>(points.size()));
}

// ---------------------------------------------------------------- random

void CRandomTracker::SetRange(int, int, int y0, int y1) {
  m_lower = std::min(y0, y1);
  m_upper = std::max(y0, y1);
  std::srand(static_cast<unsigned>(std::time(nullptr)));
}

// Both bounds can occur: 40 to 50 takes the remainder by 11, so 0 to 10 is added. Equal bounds
// divide by 1 and return the bound. Asking again for the same x may give another value.
int CRandomTracker::Evaluate(int) { return m_lower + std::rand() % (m_upper - m_lower + 1); }

void CRandomTracker::Draw(CDC* dc, int dx, int dy) {
  const CPoint from = m_startPoint - Origin();
  // The empty brush leaves the inside alone, so only the frame is inverted.
  CGdiObject* brush = dc->SelectStockObject(NULL_BRUSH);
  dc->Rectangle(from.x, from.y, from.x + dx, from.y + dy);
  if (brush) dc->SelectObject(brush);
}

// ---------------------------------------------------------------- freehand

void CPointTracker::Record(CPoint point, CDC* dc) {
  m_raw.push_back(point);
  // A column needs a previous point, so the first one is stored but not drawn.
  if (!dc || m_raw.size() < 2) return;
  const CPoint origin = Origin();
  const CPoint previous(m_raw[m_raw.size() - 2] - origin);
  const CPoint now(point - origin);
  if (m_dots) {
    CRect dot(now.x - 1, now.y - 1, now.x + 2, now.y + 2);
    CBrush blue(kFeedbackColour);
    dc->FillRect(&dot, &blue);
    return;
  }
  const CRect target = m_target - origin;
  // The column starts at the previous point's height, held within the target area even if its top
  // and bottom are swapped.
  const int top = std::clamp(previous.y, std::min(target.top, target.bottom), std::max(target.top, target.bottom));
  CRect column(std::min(previous.x, now.x), top, std::max(previous.x, now.x), target.bottom);
  CBrush blue(kFeedbackColour);
  const int rop = dc->SetROP2(R2_COPYPEN);
  dc->FillRect(&column, &blue);
  dc->SetROP2(rop);
}

void CPointTracker::Draw(CDC* dc, int, int) {
  // The offset is ignored and the live cursor read instead. Draw therefore has a side effect: each
  // call adds a point to the path, including the call OnMove makes for erasing.
  POINT cursor{};
  ::GetCursorPos(&cursor);
  if (m_pane) m_pane->ScreenToClient(&cursor);
  Record(CPoint(cursor) + Origin(), dc);
}

int CPointTracker::OnTick(int lastMove) {
  const int r = CPaneTracker::OnTick(lastMove);
  // The base tick still runs for its effects, but any nonzero lastMove turns the result into 1.
  return lastMove ? 1 : r;
}

void CPointTracker::FindEnds(POINT* start, POINT* end) {
  if (m_raw.empty()) return;
  CPoint left = m_raw.front(), right = m_raw.front();
  for (const CPoint& p : m_raw) {
    // Strict comparisons keep the earliest point among those with the same x.
    if (p.x < left.x) left = p;
    if (p.x > right.x) right = p;
  }
  if (right.x > m_startPoint.x) {
    *start = left;
    *end = right;
    m_u = left.y;
    m_v = right.y;
  } else {
    // Dragged to the left: the values run the other way and both ends are the leftmost point.
    *start = left;
    *end = left;
    m_u = right.y;
    m_v = left.y;
  }
}

BOOL CPointTracker::Begin(POINT* start, POINT* end) {
  const CPoint origin = Origin();
  m_raw.clear();
  // The press point goes in first, so the path is not empty and FindEnds has something to return
  // even if the cursor did not move.
  m_raw.emplace_back(start->x + origin.x, start->y + origin.y);
  const BOOL ended = CCurveTracker::Begin(start, end);
  POINT first{}, last{};
  FindEnds(&first, &last);
  // Both ends in client coordinates, as the other shapes give them.
  const CPoint now = Origin();
  *start = CPoint(CPoint(first) - now);
  // Unlike the base, this writes both ends after a cancelled drag too, so the caller must go by
  // the returned value.
  if (end) *end = CPoint(CPoint(last) - now);
  return ended;
}

void CPointTracker::SetRange(int x0, int x1, int y0, int y1) {
  m_x0 = std::min(x0, x1);
  m_x1 = std::max(x0, x1);
  m_y0 = y0;
  m_resampled.clear();
  for (const CPoint& p : m_raw) {
    // This maps height u to y0 and v to y1. With u = 200, v = 100, y0 = 0 and y1 = 127, a point at
    // 150 gives 127 - 63 = 64. A path with equal end heights would divide by zero and becomes y1
    // throughout.
    const int y = m_u == m_v ? y1 : y1 + (p.y - m_v) * (y0 - y1) / (m_u - m_v);
    m_resampled[p.x] = y;  // a later point at the same x replaces the earlier
  }
  m_extent = m_resampled.empty() ? 0 : m_resampled.rbegin()->first - m_resampled.begin()->first;
}

int CPointTracker::Evaluate(int x) {
  if (m_x0 == m_x1 || m_resampled.empty()) return m_y0;
  // The range is scaled to the path's width. For a range of 0 to 100 and a path 50 wide starting
  // at 300, x = 40 looks up 320. The loop then takes the last point at or left of that, without
  // interpolating.
  const int d = (x - m_x0) * m_extent / (m_x1 - m_x0);
  const int limit = m_resampled.begin()->first + d;
  int value = 0;
  for (const auto& [px, py] : m_resampled) {
    if (px > limit) break;
    value = py;
  }
  return value;
}

// ---------------------------------------------------------------- the factory

std::unique_ptr<CCurveTracker> CreateCurveTracker(BYTE shape, CRollWnd* pane, const RECT& target,
                                                  CPaneTracker::ScrollCallback scroll,
                                                  CPaneTracker::MoveCallback move) {
  std::unique_ptr<CCurveTracker> tracker;
  switch (shape) {
    case kPenLine: tracker.reset(new (std::nothrow) CLineTracker(pane, scroll)); break;
    case kPenFreehand: tracker.reset(new (std::nothrow) CPointTracker(pane, scroll, target)); break;
    case kPenRoot: tracker.reset(new (std::nothrow) CPowerCurveTracker(pane, scroll, true)); break;
    case kPenSquare: tracker.reset(new (std::nothrow) CPowerCurveTracker(pane, scroll, false)); break;
    case kPenSine: tracker.reset(new (std::nothrow) CSineCurveTracker(pane, scroll)); break;
    case kPenRandom: tracker.reset(new (std::nothrow) CRandomTracker(pane, scroll)); break;
    case kPenPoints: tracker.reset(new (std::nothrow) CPointTracker(pane, scroll, target, true)); break;
    // Shape 6, the count itself, has no case and ends here too; the points shape is 7.
    default: return nullptr;
  }
  if (tracker) tracker->m_move = move;
  return tracker;
}
