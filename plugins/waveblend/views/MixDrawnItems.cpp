/*
 * Turns a pointer position into a value, and a value into a picture, for three controls painted on
 * their owner's window. On the knob and the fader a press or drag goes through ValueFromPoint to
 * CMixItem::CommitValue, which clamps, redraws and notifies; drawing then maps the value back to a
 * frame or a thumb offset. The meter takes its level from SetLevel instead. The bitmaps are plain
 * pointers that are not deleted here, so they must outlive the controls.
 */
#include "plugins/waveblend/views/MixDrawnItems.h"

#include <algorithm>
#include <cmath>

#include "platform/afx/ui/DC.h"

namespace zep::mixview {

// ---- CMixRndItem ----

void CMixRndItem::Setup(const CRect& rect, CWnd* owner, int changeParam, int centreX, int centreY, CBitmap* normal,
                        CBitmap* focused, CBitmap* disabled, CBitmap* altNormal, CBitmap* altDisabled, int frameCount,
                        BOOL sendChange) {
  m_centreX = centreX;
  m_centreY = centreY;
  m_normal = normal;
  m_focused = focused;
  m_disabled = disabled;
  m_altNormal = altNormal;
  m_altDisabled = altDisabled;
  m_frames = std::max(1, frameCount);
  // Uses m_min and m_max as they stand now, since Init leaves the range alone. SetRange does not
  // rebuild the table, so a later change of range needs another BuildThresholds call.
  BuildThresholds(m_max);
  Init(rect, owner, changeParam, sendChange);
}

// Stores the lowest value each frame shows. For 0 to 127 and 31 frames, c0 is 64, j 15, q 4 and r
// 3: the lower entries run 0, 5, 10, 15, 19 and so on to 59, entry 15 is 64, and the upper ones
// run 65, 70, 75, 79 and so on to 123. The remainder r makes the first steps of each half one
// wider.
void CMixRndItem::BuildThresholds(int max) {
  const int n = m_frames, lo = m_min;
  m_thresholds.assign(static_cast<size_t>(n), lo);
  const int c0 = static_cast<int>(max * 0.5 + 0.5);
  const int centre = c0 + lo;
  const int j = static_cast<int>(n * 0.5 + 0.9) - 1;
  // One or two frames leave no step below the middle; the entries stay at the minimum and FrameOf
  // answers 0.
  if (j <= 0) {
    m_step = 0;
    return;
  }
  const int q = (max - c0) / j, r = (max - c0) % j;
  m_step = q;
  if (r == 0) {
    for (int i = 0; i < n; ++i) m_thresholds[static_cast<size_t>(i)] = lo + i * q;
    return;
  }
  int v = lo;
  for (int i = 0; i < j; ++i) {
    m_thresholds[static_cast<size_t>(i)] = v;
    v += i < r ? q + 1 : q;
  }
  m_thresholds[static_cast<size_t>(j)] = centre;
  // v stands at 63 in the example; adding 2 passes over the middle value, which keeps a frame of
  // its own.
  v += 2;
  for (int i = j + 1; i < n; ++i) {
    m_thresholds[static_cast<size_t>(i)] = v;
    v += i < j + r ? q + 1 : q;
  }
}

// Counts the thresholds at or below the value, then reverses the index because the maximum's frame
// is on top. In the 31 frame example 0 gives 30, 64 gives 15 and 127 gives 0.
int CMixRndItem::FrameOf(int value) const {
  value = std::clamp(value, m_min, std::max(m_min, m_max));
  int count = 0;
  while (count < static_cast<int>(m_thresholds.size()) && m_thresholds[static_cast<size_t>(count)] <= value) ++count;
  const int i = count - 1;
  return i < 0 ? m_frames - 1 : m_frames - 1 - i;
}

int CMixRndItem::ValueFromPoint(int x, int y) const {
  int value = 0;
  if (m_linear) {
    value = m_valueAtPress + (x - m_dragX) + (m_dragY - y);
  } else {
    // The dial is symmetrical about straight up: d grows from 0 at the top of the circle to mid at
    // three quarters of the radius below the centre, and is subtracted on the left and added on
    // the right. For 0 to 127, mid is 64, so straight up gives 64, due left 27 and due right 100.
    const int mid = m_min + (m_max - m_min + 1) / 2;
    const double dx = x - m_centreX, dy = y - m_centreY;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double l = r == 0 ? 1.0 : 1.75 * r;
    const double d = y < m_centreY + 0.75 * r ? mid * (y - m_centreY + r) / l : mid;
    value = static_cast<int>(x <= m_centreX ? mid - d : mid + d);
  }
  value = std::clamp(value, m_min, std::max(m_min, m_max));
  if (m_minimumOne && value < 1) value = 1;
  return value;
}

void CMixRndItem::OnLButtonDown(UINT flags, int x, int y) {
  // Recorded even when the click only focuses, so that a linear drag begun with that click has its
  // starting point and value.
  m_dragX = x;
  m_dragY = y;
  m_valueAtPress = m_value;
  m_pressed = this;
  // The first click only focuses.
  if (!IsFocused()) {
    CMixItem::OnLButtonDown(flags, x, y);
    return;
  }
  m_pressX = x;
  m_pressY = y;
  if (!m_enabled) return;
  m_value = ValueFromPoint(x, y);
  CommitValue();
}

void CMixRndItem::OnMouseMove(UINT flags, int x, int y) {
  // The dead zone is measured from the press throughout the drag, so coming back near that point
  // leaves the value as it last was.
  if (!m_enabled || !(flags & MK_LBUTTON) || m_pressed != this || !IsOutsideDeadZone(x, y)) return;
  m_previous = m_value;
  m_value = ValueFromPoint(x, y);
  CommitValue();
}

void CMixRndItem::OnLButtonUp(UINT flags, int x, int y) {
  m_pressed = nullptr;
  if (m_enabled) Redraw();
  CMixItem::OnLButtonUp(flags, x, y);
}

BOOL CMixRndItem::OnMouseWheel(UINT, short delta, int, int) {
  if (m_enabled) StepValue(delta > 0 ? 1 : -1);
  return TRUE;
}

void CMixRndItem::Draw(CDC* dc) {
  if (!m_visibility || !m_owner) return;
  m_frame = FrameOf(m_value);
  const bool focused = IsFocused();
  CBitmap* bitmap = nullptr;
  if (m_useAlternate) bitmap = m_enabled && focused ? m_focused : m_enabled ? m_altNormal : m_altDisabled;
  else bitmap = m_enabled && focused ? m_focused : m_enabled ? m_normal : m_disabled;
  const CPoint at = ScreenCorner();
  BlitBitmap(dc, at.x, at.y, m_rect.Width(), m_rect.Height(), bitmap, 0, m_rect.Height() * m_frame);
}

// ---- CMixSldItem ----

void CMixSldItem::Setup(const CRect& rect, CWnd* owner, int changeParam, int style, int trackWidth, int trackHeight,
                        int thumbWidth, int thumbHeight, CBitmap* track, CBitmap* altTrack, CBitmap* thumb,
                        CBitmap* focusedThumb, BOOL sendChange) {
  m_style = style;
  m_trackW = trackWidth;
  m_trackH = trackHeight;
  m_thumbW = thumbWidth;
  m_thumbH = thumbHeight;
  m_travel = std::max(0, Horizontal() ? trackWidth - thumbWidth : trackHeight - thumbHeight);
  m_track = track;
  m_altTrack = altTrack;
  m_thumb = thumb;
  m_focusedThumb = focusedThumb;
  Init(rect, owner, changeParam, sendChange);
  m_min = 0;
  m_max = 127;
  m_thumbPos = ThumbPosition(0);
}

void CMixSldItem::SetBitmaps(CBitmap* track, CBitmap* altTrack, CBitmap* thumb, CBitmap* focusedThumb) {
  if (track) m_track = track;
  if (altTrack) m_altTrack = altTrack;
  if (thumb) m_thumb = thumb;
  if (focusedThumb) m_focusedThumb = focusedThumb;
}

int CMixSldItem::ValueFromPoint(int x, int y) const {
  if (m_travel <= 0) return m_min;
  // Half the thumb is subtracted so that its middle follows the pointer. A vertical fader has its
  // maximum at the top: travel 100, thumb 20 and y 60 give p 50 and the value 127 - 63 = 64.
  const int p = std::clamp(Horizontal() ? x - m_thumbW / 2 : y - m_thumbH / 2, 0, m_travel);
  const int value = Horizontal() ? (m_max - m_min) * p / m_travel + m_min : m_max - m_max * p / m_travel;
  return std::clamp(value, m_min, std::max(m_min, m_max));
}

int CMixSldItem::ThumbPosition(int value) const {
  const int max = m_max > 0 ? m_max : 1;
  value = std::clamp(value, m_min, std::max(m_min, max));
  const int span = max - m_min;
  const int p = Horizontal() ? (span > 0 ? (value - m_min) * m_travel / span : 0) : m_travel - m_travel * value / max;
  return std::clamp(p, 0, m_travel);
}

void CMixSldItem::OnLButtonDown(UINT flags, int x, int y) {
  m_pressed = this;
  if (!IsFocused()) {
    CMixItem::OnLButtonDown(flags, x, y);
    return;
  }
  m_pressX = x;
  m_pressY = y;
  m_value = ValueFromPoint(x, y);
  CommitValue();
}

void CMixSldItem::OnMouseMove(UINT flags, int x, int y) {
  if (!(flags & MK_LBUTTON) || m_pressed != this || !IsOutsideDeadZone(x, y)) return;
  m_value = ValueFromPoint(x, y);
  CommitValue();
}

void CMixSldItem::OnLButtonUp(UINT flags, int x, int y) {
  m_pressed = nullptr;
  Redraw();
  CMixItem::OnLButtonUp(flags, x, y);
}

BOOL CMixSldItem::OnMouseWheel(UINT, short delta, int, int) {
  StepValue(delta > 0 ? 1 : -1);
  return TRUE;
}

// Composed off-screen in the track's size and copied once; the caller's full and incremental
// draws cost the same at these sizes, so both repaint the whole track.
void CMixSldItem::Paint(CDC* dc, BOOL) {
  if (!m_visibility || !m_owner || !dc) return;
  CDC mem;
  CBitmap canvas;
  if (!mem.CreateCompatibleDC(dc) || !canvas.CreateCompatibleBitmap(dc, m_trackW, m_trackH)) return;
  CBitmap* old = mem.SelectObject(&canvas);
  BlitBitmap(&mem, 0, 0, m_trackW, m_trackH, m_altTrackOn && m_altTrack ? m_altTrack : m_track, 0, 0);
  m_thumbPos = ThumbPosition(m_value);
  CBitmap* thumb = IsFocused() && m_focusedThumb ? m_focusedThumb : m_thumb;
  if (Horizontal()) BlitBitmap(&mem, m_thumbPos, (m_trackH - m_thumbH) / 2, m_thumbW, m_thumbH, thumb, 0, 0);
  else BlitBitmap(&mem, (m_trackW - m_thumbW) / 2, m_thumbPos, m_thumbW, m_thumbH, thumb, 0, 0);
  const CPoint at = ScreenCorner();
  dc->BitBlt(at.x, at.y, m_trackW, m_trackH, &mem, 0, 0, SRCCOPY);
  // canvas is destroyed before mem, and GDI does not delete a bitmap that is still selected.
  mem.SelectObject(old);
}

// ---- CMixMtrItem ----

void CMixMtrItem::SetLevel(int level, int peak, BOOL peakHold) {
  m_peakHold = peakHold;
  m_peak = std::clamp(peak, 0, 32);
  level = std::clamp(level, 0, 32);
  if (level == m_level) return;
  m_level = level;
  Redraw();
}

void CMixMtrItem::ResetMeter() {
  if (m_peak == 0) return;
  m_peakHold = FALSE;
  m_peak = m_level = 0;
  Redraw();
}

void CMixMtrItem::Draw(CDC* dc) {
  if (!m_visibility || !m_owner || !dc) return;
  const CPoint at = ScreenCorner();
  const int w = m_rect.Width(), h = m_rect.Height();
  // Handled apart because the formula below darkens at most 96 rows, and a taller control would
  // show lit rows under them.
  if (m_level == 0) {
    BlitBitmap(dc, at.x, at.y, w, h, m_dark, 0, 0);
  } else {
    // Each of the 32 steps is 3 pixels high: level 20 leaves 36 dark rows, and the lit image is
    // copied from row 36 down so that the two line up.
    const int dark = std::min(h, (32 - m_level) * 3);
    BlitBitmap(dc, at.x, at.y, w, dark, m_dark, 0, 0);
    BlitBitmap(dc, at.x, at.y + dark, w, h - dark, m_lit, 0, dark);
  }
  if (m_peakHold && m_peak > 0) {
    const int y = (32 - m_peak) * 3;
    BlitBitmap(dc, at.x, at.y + y, w, 3, m_lit, 0, y);
  }
}

}  // namespace zep::mixview
