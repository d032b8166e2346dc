/*
 * Turns a window's mouse and key messages into value changes of controls that have no window, and
 * reports the changes back to that window. Dispatch adds the scroll offset, finds the control and
 * hands it a point relative to its own rectangle. A slider converts the point to a value;
 * ChangeValue then clamps it, repaints and sends WM_NOTIFY through the host. The host holds plain
 * pointers to its owner and controls, so its list must be emptied before the controls are deleted,
 * and Setup has to come before Add.
 */
#include "main/host/vst/ParamCtrl.h"

#include <algorithm>

#include "platform/afx/ui/Controls.h"

namespace {

CPoint PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// The point relative to the control's rectangle.
CPoint Relative(const CParamCtrl& c, CPoint scrolled) { return {scrolled.x - c.m_rect.left, scrolled.y - c.m_rect.top}; }

}  // namespace

// ---------------------------------------------------------------- host

CParamCtrlHost::~CParamCtrlHost() {
  if (m_sender.GetSafeHwnd()) m_sender.DestroyWindow();
}

// An existing sender window is kept, even when the owner changes. A null owner makes the host
// forget its controls and any press in progress.
void CParamCtrlHost::Setup(CWnd* owner, UINT id) {
  m_owner = owner;
  m_id = id;
  m_controls.clear();
  m_captured = nullptr;
  if (!m_sender.GetSafeHwnd() && owner && owner->GetSafeHwnd())
    m_sender.Create("STATIC", "", WS_CHILD, CRect(0, 0, 0, 0), owner, id);
}

void CParamCtrlHost::Add(CParamCtrl* control) {
  if (!control) return;
  control->SetHost(this);
  m_controls.push_back(control);
}

CParamCtrl* CParamCtrlHost::GetAt(int index) const {
  return index >= 0 && index < GetCount() ? m_controls[static_cast<size_t>(index)] : nullptr;
}

CPoint CParamCtrlHost::ScrollOffset() const {
  if (!m_owner || !m_owner->GetSafeHwnd()) return {0, 0};
  return {m_owner->GetScrollPos(SB_HORZ), m_owner->GetScrollPos(SB_VERT)};
}

// m_kind starts at 0, so a control cannot be found until SetRect has made it active.
CParamCtrl* CParamCtrlHost::ControlAt(CPoint point) const {
  for (CParamCtrl* c : m_controls)
    if (c->m_kind == CParamCtrl::kActive && c->HitTest(point) != CRectTracker::hitNothing) return c;
  return nullptr;
}

void CParamCtrlHost::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  // With the owner scrolled down by 26, a pointer at client y 10 becomes 36, and a control whose
  // top is 35 receives y 1.
  const CPoint at = PointOf(lParam) + ScrollOffset();
  const UINT flags = static_cast<UINT>(wParam);
  // m_captured counts only while the owner really holds the mouse. If the capture has gone to
  // another window, the remembered control is passed over and the pointer position decides.
  const bool captured = m_owner && CWnd::GetCapture() == m_owner;
  switch (message) {
    case WM_LBUTTONDOWN:
      if (CParamCtrl* c = ControlAt(at)) {
        m_owner->SetCapture();
        m_captured = c;
        c->OnLButtonDown(flags, Relative(*c, at));
      }
      break;
    case WM_LBUTTONUP: {
      CParamCtrl* c = nullptr;
      if (captured) {
        c = m_captured;
        m_captured = nullptr;
        ReleaseCapture();
      }
      if (!c) c = ControlAt(at);
      if (c) c->OnLButtonUp(flags, Relative(*c, at));
      break;
    }
    case WM_MOUSEMOVE: {
      CParamCtrl* c = captured && m_captured ? m_captured : ControlAt(at);
      if (c) c->OnMouseMove(flags, Relative(*c, at));
      break;
    }
    case WM_LBUTTONDBLCLK:
      if (CParamCtrl* c = ControlAt(at)) c->OnLButtonDblClk(flags, Relative(*c, at));
      break;
    case WM_RBUTTONUP:
      if (CParamCtrl* c = ControlAt(at)) c->OnRButtonUp(flags, Relative(*c, at));
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (CParamCtrl* c = GetFocusedControl()) {
        if (message == WM_KEYDOWN)
          c->OnKeyDown(flags, Relative(*c, at));
        else
          c->OnKeyUp(flags, Relative(*c, at));
      }
      break;
    default:  // right button down and double click, the wheel: nothing
      break;
  }
}

// SendMessage returns after the owner has handled the notice, so the record can live on the stack,
// and the owner must not keep its address.
void CParamCtrlHost::Notify(UINT code, CParamCtrl* control) {
  if (!m_owner || !m_owner->GetSafeHwnd() || m_id == 0) return;
  NMPARAMCTRL record{};
  record.hdr.hwndFrom = m_sender.GetSafeHwnd();
  record.hdr.idFrom = m_id;
  record.hdr.code = code;
  record.control = control;
  m_owner->SendMessage(WM_NOTIFY, m_id, reinterpret_cast<LPARAM>(&record));
}

CParamCtrl* CParamCtrlHost::GetFocusedControl() const {
  CParamCtrl* focused = nullptr;
  if (m_owner && m_owner->GetSafeHwnd())
    m_owner->SendMessage(WM_PARAMCTRL_GETFOCUSED, reinterpret_cast<WPARAM>(&focused), 0);
  return focused;
}

// ---------------------------------------------------------------- base control

void CParamCtrl::OnLButtonUp(UINT, CPoint) {}
void CParamCtrl::OnLButtonDown(UINT, CPoint point) {
  m_press = point;
  Focus();
}
void CParamCtrl::OnMouseMove(UINT, CPoint) {}
void CParamCtrl::OnLButtonDblClk(UINT, CPoint) {}
void CParamCtrl::OnRButtonUp(UINT, CPoint) {
  if (m_owner && m_host) m_host->Notify(NM_RCLICK, this);
}
void CParamCtrl::OnKeyUp(UINT, CPoint) {}
void CParamCtrl::OnKeyDown(UINT, CPoint) {}
void CParamCtrl::Draw(CDC*) {}

// m_rowRect is reset to the control's own rectangle here, so a wider row has to be assigned after
// this call.
void CParamCtrl::SetRect(int left, int top, int right, int bottom, CWnd* owner, UINT id) {
  m_kind = kActive;
  m_tip.Empty();
  m_rect = CRect(left, top, right, bottom);
  m_rowRect = m_rect;
  m_owner = owner;
  m_id = id;
}

// With both fields equal, no NM_CLICK follows. The owner can therefore set values from inside its
// NM_CLICK handler without starting another round. The value is not clamped.
void CParamCtrl::SetValue(int v) {
  m_value = m_prevValue = v;
  Repaint();
}

void CParamCtrl::ChangeValue() {
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires; with a range of 5 to 3 the value becomes 5.
  m_value = std::clamp(m_value, m_min, std::max(m_min, m_max));
  if (m_value == m_prevValue) return;
  m_prevValue = m_value;
  Repaint();
  if (m_owner && m_host) m_host->Notify(NM_CLICK, this);
}

void CParamCtrl::Focus() {
  if (m_owner && m_owner->GetSafeHwnd()) {
    m_owner->SetFocus();
    if (m_host) m_host->Notify(NM_SETFOCUS, this);
  }
  Repaint();
}

void CParamCtrl::Repaint() {
  if (!m_owner || !m_owner->GetSafeHwnd()) return;
  CClientDC dc(m_owner);
  Draw(&dc);
}

BOOL CParamCtrl::MovedBeyondPress(int x, int y) const {
  if (m_pressed != this) return TRUE;
  const bool inX = x >= m_press.x - 2 && x < m_press.x + 2;
  const bool inY = y >= m_press.y - 2 && y < m_press.y + 2;
  return inX && inY ? FALSE : TRUE;
}

// ---------------------------------------------------------------- slider

void CParamSlider::Setup(const RECT& rect, CWnd* owner, UINT id, int orientation, int backWidth, int backHeight,
                         int thumbWidth, int thumbHeight, CBitmap* back, CBitmap* backSelected, CBitmap* thumb,
                         CBitmap* thumbFocused) {
  m_min = 0;
  m_max = 100;
  m_orientation = orientation;
  m_backWidth = backWidth;
  m_backHeight = backHeight;
  m_thumbWidth = thumbWidth;
  m_thumbHeight = thumbHeight;
  // A background 144 wide and a thumb 16 wide leave 128 pixels of travel. PositionOf, called
  // below, needs this and m_max already set.
  m_travel = orientation == kHorizontal ? backWidth - thumbWidth : backHeight - thumbHeight;
  m_back = back;
  m_backSelected = backSelected;
  m_thumb = thumb;
  m_thumbFocused = thumbFocused;
  m_thumbPos = PositionOf(0);
  SetRect(rect.left, rect.top, rect.right, rect.bottom, owner, id);
}

// With 128 pixels of travel, value 50 gives 50 * 128 / 100 = 64. The formula takes the range to
// start at 0.
int CParamSlider::PositionOf(int value) const {
  if (m_max <= 0 || m_travel <= 0) return 0;
  return std::clamp(value * m_travel / m_max, 0, m_travel);
}

// Centres the thumb on the pointer: with a thumb of 16 and a travel of 128, 72 becomes 72 - 8 =
// 64, and 64 * 100 / 128 = 50. Both directions truncate, so a round trip can lose one: value 1 is
// drawn at pixel 1, which reads back as 0.
int CParamSlider::ValueAt(int along) const {
  if (m_travel <= 0) return 0;
  const int thumb = m_orientation == kHorizontal ? m_thumbWidth : m_thumbHeight;
  const int q = std::clamp(along - thumb / 2, 0, m_travel);
  return std::clamp(q * m_max / m_travel, 0, m_max);
}

// A press on a slider without the focus asks for the focus and leaves the value alone; a press on
// the focused one moves the thumb to the pointer.
void CParamSlider::OnLButtonDown(UINT flags, CPoint point) {
  m_pressed = this;
  if (m_host && m_host->GetFocusedControl() == this) {
    m_value = ValueAt(m_orientation == kHorizontal ? point.x : point.y);
    ChangeValue();
  } else {
    CParamCtrl::OnLButtonDown(flags, point);
  }
}

void CParamSlider::OnMouseMove(UINT flags, CPoint point) {
  if ((flags & MK_LBUTTON) && m_pressed == this && MovedBeyondPress(point.x, point.y)) {
    m_value = ValueAt(m_orientation == kHorizontal ? point.x : point.y);
    ChangeValue();
  }
}

void CParamSlider::OnLButtonUp(UINT, CPoint) {
  m_pressed = nullptr;
  Repaint();
}

// Composes [from, to) along the slider in an off-screen bitmap of the background's size and
// copies that strip to the window.
void CParamSlider::DrawStrip(CDC* dc, int from, int to) {
  // m_thumbPos is overwritten here, so Draw has to read the old position before it calls this.
  const int newPos = PositionOf(m_value);
  m_thumbPos = newPos;
  CBitmap* back = m_selected && m_backSelected ? m_backSelected : m_back;
  CBitmap* thumb = m_thumbFocused && m_host && m_host->GetFocusedControl() == this ? m_thumbFocused : m_thumb;
  if (!dc || m_backWidth <= 0 || m_backHeight <= 0) return;
  CDC compose, source;
  if (!compose.CreateCompatibleDC(dc) || !source.CreateCompatibleDC(dc)) return;
  CBitmap surface;
  if (!surface.CreateCompatibleBitmap(dc, m_backWidth, m_backHeight)) return;
  CBitmap* oldCompose = compose.SelectObject(&surface);
  const bool horizontal = m_orientation == kHorizontal;
  const int length = horizontal ? m_backWidth : m_backHeight;
  from = std::clamp(from, 0, length);
  to = std::clamp(to, from, length);
  const CRect strip = horizontal ? CRect(from, 0, to, m_backHeight) : CRect(0, from, m_backWidth, to);
  CBitmap* oldSource = nullptr;
  if (back) {
    oldSource = source.SelectObject(back);
    compose.BitBlt(strip.left, strip.top, strip.Width(), strip.Height(), &source, strip.left, strip.top, SRCCOPY);
  }
  if (thumb) {
    CBitmap* previous = source.SelectObject(thumb);
    // The first bitmap swapped out is the one the DC started with. It goes back in at the end, so
    // that the shared bitmaps do not stay selected in source.
    if (!oldSource) oldSource = previous;
    const int x = horizontal ? newPos : 0, y = horizontal ? 0 : newPos;
    compose.BitBlt(x, y, m_thumbWidth, m_thumbHeight, &source, 0, 0, SRCCOPY);
  }
  if (oldSource) source.SelectObject(oldSource);
  const CPoint scroll = m_host ? m_host->ScrollOffset() : CPoint(0, 0);
  dc->BitBlt(m_rect.left - scroll.x + strip.left, m_rect.top - scroll.y + strip.top, strip.Width(), strip.Height(),
             &compose, strip.left, strip.top, SRCCOPY);
  // surface is declared after compose and so destroyed before it, and GDI does not delete a bitmap
  // that is still selected in a DC.
  compose.SelectObject(oldCompose);
}

// Going from 50 to 60 with a travel of 128 moves the thumb from 64 to 76, so with a thumb of 16
// the strip is 64 to 92. An unchanged position still redraws the thumb, which lets a change of
// focus show.
void CParamSlider::Draw(CDC* dc) {
  const int oldPos = m_thumbPos, newPos = PositionOf(m_value);
  const int thumb = m_orientation == kHorizontal ? m_thumbWidth : m_thumbHeight;
  DrawStrip(dc, std::min(oldPos, newPos), std::max(oldPos, newPos) + thumb);
}

void CParamSlider::PaintFull(CDC* dc, const RECT& clip) {
  const CPoint scroll = m_host ? m_host->ScrollOffset() : CPoint(0, 0);
  CRect shown = m_rect - scroll, meet;
  if (!meet.IntersectRect(&shown, &clip)) return;
  DrawStrip(dc, 0, m_orientation == kHorizontal ? m_backWidth : m_backHeight);
}
