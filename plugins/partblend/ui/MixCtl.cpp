/*
 * Draws the mixer's button, knob, program display and fader on the shared base CBaseCtl, and the
 * meter as a plain window of its own. Mouse, wheel and step commands change m_value and call
 * NotifyValueChanged, which clamps it, compares it with m_last and tells the parent through
 * WM_NOTIFY. SetValue is the silent way in, for values from outside. Each control paints through
 * its Draw, either into its own window or, by DrawAt, into the parent's device context.
 */
#include "plugins/partblend/ui/MixCtl.h"

#include <algorithm>

#include "platform/afx/ui/Gdi.h"
#include "plugins/partblend/doc/PartBlendIds.h"
#include "plugins/partblend/ui/MixControls.h"

namespace {

constexpr COLORREF kCurrentFrame = RGB(0, 255, 0);

}  // namespace

CSize partblend::PictureSize(const CBitmap& bitmap) {
  // A bitmap that isn't loaded counts as 0 by 0, which CSldCtl::Create turns into a fader without
  // travel.
  BITMAP info{};
  if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&info)) return CSize(0, 0);
  return CSize(info.bmWidth, info.bmHeight);
}

// Copies the part of the picture that starts at sx, sy; knobs and meters use this to pick from a
// larger bitmap. A picture that isn't loaded draws nothing.
void partblend::DrawPicture(CDC& dc, int x, int y, CSize size, CBitmap& picture, int sx, int sy) {
  CDC memory;
  if (!picture.GetSafeHandle() || !memory.CreateCompatibleDC(&dc)) return;
  CBitmap* old = memory.SelectObject(&picture);
  dc.BitBlt(x, y, size.cx, size.cy, &memory, sx, sy, SRCCOPY);
  // The picture must leave the memory context before that is destroyed, or it could not be
  // selected or deleted properly later.
  memory.SelectObject(old);
}

// ---- The base ----

BEGIN_MESSAGE_MAP(CBaseCtl, CWnd)
  ON_WM_PAINT()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEWHEEL()
  ON_WM_ERASEBKGND()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

BOOL CBaseCtl::Create(int left, int top, int right, int bottom, CWnd* parent, UINT id) {
  m_rect = CRect(left, top, right, bottom);
  m_notify = parent;
  m_id = id;
  return CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, m_rect, parent, id);
}

// Takes the value as given, without clamping, and asks only for a repaint; the parent hears
// nothing.
void CBaseCtl::SetValue(int value) {
  m_last = m_value;
  m_value = value;
  m_inParent = FALSE;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CBaseCtl::Step(int delta) {
  m_value += delta;
  NotifyValueChanged();
}

void CBaseCtl::NotifyValueChanged() {
  m_value = std::clamp(m_value, m_min, m_max);
  // At 127 with 127 already told, a step up makes 128, is clamped back and ends here without a
  // notification.
  if (m_value == m_last) return;
  // Set before notifying: the parent handles the message at once and may read or set this
  // control's value before Notify returns.
  m_last = m_value;
  if (GetSafeHwnd()) Invalidate(FALSE);
  Notify(static_cast<int>(NM_CLICK));
}

void CBaseCtl::EnableControl(BOOL enable) {
  m_enabled = enable ? TRUE : FALSE;
  EnableWindow(m_enabled);
  Invalidate(FALSE);
}

void CBaseCtl::OnStepCommand(UINT command) {
  if (const int step = mixcontrols::StepOf(command)) Step(step);
}

// Lets a parent draw the control into its own context. The flag makes Target answer in the
// parent's client coordinates and stays set until the next OnPaint or SetValue.
void CBaseCtl::DrawAt(CDC& dc, BOOL inParent) {
  m_inParent = inParent ? TRUE : FALSE;
  Draw(dc, Target());
}

CRect CBaseCtl::Target() const {
  CRect r;
  if (m_inParent) {
    GetWindowRect(&r);
    if (CWnd* parent = GetParent()) parent->ScreenToClient(&r);
  } else {
    GetClientRect(&r);
  }
  return r;
}

// The rectangle is expected in the parent's client coordinates.
BOOL CBaseCtl::IntersectsRect(const CRect& rect) const {
  CRect r;
  GetWindowRect(&r);
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&r);
  CRect both;
  return both.IntersectRect(&r, &rect);
}

// The parent keeps which control is current; this asks it by message on each call, so its answer
// must be up to date before a repaint. Without a parent window the answer is FALSE.
BOOL CBaseCtl::IsCurrent() const {
  return m_notify && m_notify->GetSafeHwnd() &&
                 static_cast<UINT>(m_notify->SendMessage(partblend::kMsgCurrentControl, 0, 0)) == m_id
             ? TRUE
             : FALSE;
}

void CBaseCtl::Notify(int code) {
  if (!m_notify || !m_notify->GetSafeHwnd()) return;
  // The header lives on the stack, which works because SendMessage returns only after the parent
  // is done. A posted message would carry a dangling pointer.
  NMHDR header{m_hWnd, m_id, static_cast<UINT>(code)};
  m_notify->SendMessage(WM_NOTIFY, m_id, reinterpret_cast<LPARAM>(&header));
}

void CBaseCtl::OnPaint() {
  CPaintDC dc(this);
  m_inParent = FALSE;
  Draw(dc, Target());
}

void CBaseCtl::OnSetFocus(CWnd* old) {
  CWnd::OnSetFocus(old);
  // The parent is told first, so by the time the repaint comes IsCurrent can already be true for
  // this control.
  Notify(static_cast<int>(NM_SETFOCUS));
  Invalidate(FALSE);
}

void CBaseCtl::OnKillFocus(CWnd* next) {
  CWnd::OnKillFocus(next);
  Invalidate(FALSE);
  Notify(static_cast<int>(NM_KILLFOCUS));
}

void CBaseCtl::OnLButtonDown(UINT, CPoint) {}
void CBaseCtl::OnLButtonUp(UINT, CPoint) {}

BOOL CBaseCtl::OnMouseWheel(UINT, short delta, CPoint) {
  // One step a message, however far the wheel turned: a delta of 120 and one of 360 both add 1.
  Step(delta > 0 ? 1 : -1);
  return TRUE;
}

// Claims the erasing as done, so the background isn't cleared before Draw covers it, which would
// flicker.
BOOL CBaseCtl::OnEraseBkgnd(CDC*) { return TRUE; }
BOOL CBaseCtl::OnSetCursor(CWnd*, UINT, UINT) { return TRUE; }

// ---- The button ----

BEGIN_MESSAGE_MAP(CBtnCtl, CBaseCtl)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

BOOL CBtnCtl::Create(int left, int top, int right, int bottom, CWnd* parent, UINT id, int mode, UINT normal, UINT on,
                     UINT disabled, UINT pressed) {
  m_normal = normal;
  m_on = on;
  m_disabled = disabled;
  m_pressedId = pressed;
  m_mode = mode;
  m_pressed = FALSE;
  // Makes NotifyValueChanged clamp a button to 0 or 1, so wheel steps stop at the ends.
  SetRange(0, 1);
  return CBaseCtl::Create(left, top, right, bottom, parent, id);
}

void CBtnCtl::OnLButtonDown(UINT, CPoint) {
  m_pressed = TRUE;
  if (GetFocus() != this) SetFocus();
  SetCapture();
  // Only a momentary button changes its value on the way down; toggle and latch wait for the
  // release.
  if (m_mode == kMomentary) {
    m_last = m_value;
    m_value = 1;
    NotifyValueChanged();
  } else if (m_mode == kToggle) {
    Invalidate(FALSE);
  }
}

// Windows reports the second of two quick presses as a double-click, not as a button down; without
// this that press would be lost.
void CBtnCtl::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

void CBtnCtl::OnLButtonUp(UINT, CPoint) {
  // Only a press that began here holds the capture. The pointer's place isn't checked, so letting
  // go outside the button counts as well.
  if (GetCapture() != this) return;
  m_pressed = FALSE;
  ReleaseCapture();
  Invalidate(FALSE);
  // A toggle tells every flip, whatever was told before.
  if (m_mode == kToggle) m_last = m_value;
  m_value = mixcontrols::ValueAfterRelease(m_mode, m_value);
  NotifyValueChanged();
}

// An id of 0 means there is no such picture. Pressed goes before disabled, and disabled before on
// or normal.
UINT CBtnCtl::Shown() const {
  if (m_pressed && m_pressedId) return m_pressedId;
  const UINT current = m_value == 1 ? m_on : m_normal;
  return m_enabled || !m_disabled ? current : m_disabled;
}

CBitmap* CBtnCtl::Picture(UINT id) {
  const UINT ids[4] = {m_normal, m_on, m_pressedId, m_disabled};
  for (int i = 0; i < 4; ++i)
    if (ids[i] == id) {
      // Loaded at first use and then kept in the slot of its id; a later call finds the handle and
      // skips the loading.
      if (!m_pictures[i].GetSafeHandle()) m_pictures[i].LoadBitmap(id & 0xFFFF);
      return &m_pictures[i];
    }
  return nullptr;
}

void CBtnCtl::Draw(CDC& dc, const CRect& target) {
  const UINT shown = Shown();
  if (CBitmap* picture = Picture(shown)) partblend::DrawPicture(dc, target.left, target.top, target.Size(), *picture);
  if (m_focusFrame && (m_pressed || IsCurrent())) {
    CBrush green(kCurrentFrame);
    CRect frame = target;
    dc.FrameRect(&frame, &green);
  }
}

// ---- The knob ----

BEGIN_MESSAGE_MAP(CRndCtl, CBaseCtl)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

BOOL CRndCtl::Create(int left, int top, int right, int bottom, CWnd* parent, UINT id, CPoint centre, int frames,
                     UINT normal, UINT focus, UINT disabled, UINT selected, UINT selectedDisabled) {
  m_centre = centre;
  SetRange(0, 127);
  // Needs the range set just before. The maximum serves as the span because the minimum is 0.
  m_thresholds = mixcontrols::BuildFrameTable(m_max, m_min, frames);
  // Draw picks strips by these positions: 0 normal, 1 focus, 2 disabled, 3 selected, 4 selected
  // and disabled.
  const UINT ids[5] = {normal, focus, disabled, selected, selectedDisabled};
  for (int i = 0; i < 5; ++i) m_strips[i].LoadBitmap(ids[i]);
  return CBaseCtl::Create(left, top, right, bottom, parent, id);
}

void CRndCtl::SetSelected(BOOL selected) {
  m_selected = selected ? TRUE : FALSE;
  Invalidate(FALSE);
}

int CRndCtl::Frame() const { return mixcontrols::FrameForValue(m_thresholds, m_value, m_min, m_max); }

int CRndCtl::ValueFromPoint(CPoint point) const {
  return mixcontrols::KnobValueFromPoint(m_operation, {m_centre, m_press, m_pressValue}, point, m_min, m_max);
}

void CRndCtl::OnLButtonDown(UINT, CPoint point) {
  if (GetFocus() != this) SetFocus();
  SetCapture();
  m_press = point;
  m_last = m_value;
  // Must be stored before ValueFromPoint uses it. A drag is measured from the press, so pressing
  // alone changes nothing; in turning mode the knob jumps to the pointer's angle at once.
  m_pressValue = m_value;
  m_value = ValueFromPoint(point);
  NotifyValueChanged();
}

void CRndCtl::OnMouseMove(UINT flags, CPoint point) {
  // Moves count only while the button is down and this knob holds the capture.
  if (!(flags & MK_LBUTTON) || GetCapture() != this) return;
  m_last = m_value;
  m_value = ValueFromPoint(point);
  NotifyValueChanged();
}

void CRndCtl::OnLButtonUp(UINT, CPoint) {
  if (GetCapture() == this) ReleaseCapture();
  Invalidate(FALSE);
}

void CRndCtl::Draw(CDC& dc, const CRect& target) {
  const BOOL current = GetFocus() == this || IsCurrent();
  // The current knob's picture wins over the selected strip's, and only the others distinguish
  // enabled from disabled.
  CBitmap& strip = current ? m_strips[1] : m_selected ? m_strips[m_enabled ? 3 : 4] : m_strips[m_enabled ? 0 : 2];
  CRect client;
  GetClientRect(&client);
  // The pictures lie below each other, each as high as the window: at height 40, picture 15 starts
  // at row 600.
  partblend::DrawPicture(dc, target.left, target.top, client.Size(), strip, 0, client.Height() * Frame());
}

// ---- The program display ----

BEGIN_MESSAGE_MAP(CPCWnd, CBaseCtl)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

BOOL CPCWnd::Create(CWnd* parent, const CRect& rect, int channel, UINT id, CFont* font) {
  m_channel = channel;
  // Kept but not owned; with none, Draw tries the parent's font and then whatever the context has.
  m_font = font;
  return CBaseCtl::Create(rect.left, rect.top, rect.right, rect.bottom, parent, id);
}

void CPCWnd::SetProgram(int program) {
  // Kept to seven bits, so 128 becomes 0.
  m_program = static_cast<BYTE>(program & 0x7F);
  m_inParent = FALSE;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CPCWnd::OnLButtonDown(UINT, CPoint) {
  if (GetFocus() != this) SetFocus();
}

void CPCWnd::OnLButtonDblClk(UINT, CPoint) { Notify(static_cast<int>(NM_DBLCLK)); }

void CPCWnd::Draw(CDC& dc, const CRect& target) {
  CFont* font = m_font ? m_font : GetParent() ? GetParent()->GetFont() : nullptr;
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  const int mode = dc.SetBkMode(TRANSPARENT);
  const COLORREF colour = dc.SetTextColor(RGB(255, 128, 64));
  dc.FillSolidRect(&target, RGB(0, 0, 0));
  CString text;
  // Programs are shown from 1: 0 reads 001 and 127 reads 128.
  text.Format("%03d", m_program + 1);
  CRect r = target;
  dc.DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (IsCurrent()) {
    CBrush green(kCurrentFrame);
    dc.FrameRect(&r, &green);
  }
  // Font, colour and mode are put back because the context may be the parent's, lent through
  // DrawAt.
  if (old) dc.SelectObject(old);
  dc.SetTextColor(colour);
  dc.SetBkMode(mode);
}

// ---- The meter ----

BEGIN_MESSAGE_MAP(CMeterWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CMeterWnd::Create(int left, int top, int right, int bottom, CWnd* parent, int minimum, int maximum, int scaleTop,
                       int pixelsPerLevel, int decayStep) {
  m_min = minimum;
  m_max = maximum;
  m_top = scaleTop;
  m_pixels = pixelsPerLevel;
  m_decay = decayStep;
  return CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(left, top, right, bottom), parent, 0);
}

void CMeterWnd::SetPictures(UINT lit, UINT unlit) {
  m_lit.LoadBitmap(lit);
  m_unlit.LoadBitmap(unlit);
}

void CMeterWnd::SetLevel(int level, BOOL hold) {
  m_hold = hold ? TRUE : FALSE;
  // Brings in levels outside the range, such as the -1 a caller's own decay can reach.
  m_requested = std::clamp(level, m_min, m_max);
  m_peak = m_hold ? std::max(m_peak, m_requested) : 0;
  if (m_requested == m_level) return;
  m_level = m_requested;
  if (m_level != m_drawn && GetSafeHwnd()) {
    Invalidate(FALSE);
    // Paints at once, so the meter follows the level without waiting for the message queue to run
    // empty.
    UpdateWindow();
  }
}

void CMeterWnd::Decay() {
  if (m_level <= 0) return;
  // Can pass below zero: 1 less a step of 2 gives -1, which DrawLevel shows as empty.
  m_level -= m_decay;
  if (GetSafeHwnd()) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

void CMeterWnd::DrawLevel(CDC& dc, int level) {
  CRect client;
  GetClientRect(&client);
  if (level <= 0) {
    partblend::DrawPicture(dc, 0, 0, client.Size(), m_unlit);
    return;
  }
  // The height of the dark part on top. With a scale of 32 and 3 pixels a level, level 25 leaves
  // 21 rows unlit; the lit picture is read from that same row, so its colours stay at their
  // heights.
  const int h = std::clamp((m_top - level) * m_pixels, 0, client.Height());
  partblend::DrawPicture(dc, 0, 0, CSize(client.Width(), h), m_unlit);
  partblend::DrawPicture(dc, 0, h, CSize(client.Width(), client.Height() - h), m_lit, 0, h);
}

void CMeterWnd::Draw(CDC& dc) {
  DrawLevel(dc, m_level);
  if (m_hold) DrawLevel(dc, m_peak);
  // SetLevel compares with this to spare a repaint of a level already on screen.
  m_drawn = m_level;
}

void CMeterWnd::OnPaint() {
  CPaintDC dc(this);
  Draw(dc);
}

BOOL CMeterWnd::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- The fader ----

BEGIN_MESSAGE_MAP(CSldCtl, CBaseCtl)
  ON_WM_SETFOCUS()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

BOOL CSldCtl::Create(int left, int top, int right, int bottom, CWnd* parent, UINT id, UINT background, UINT selected,
                     UINT thumb, UINT focusThumb) {
  m_background.LoadBitmap(background);
  m_selectedBackground.LoadBitmap(selected);
  m_thumb.LoadBitmap(thumb);
  m_focusThumb.LoadBitmap(focusThumb);
  const CSize back = partblend::PictureSize(m_background), knob = partblend::PictureSize(m_thumb);
  m_width = back.cx;
  m_height = back.cy;
  m_thumbHeight = knob.cy;
  // The thumb's top can move by the background's height less its own. With pictures missing this
  // is 0, and the pointer then gives the maximum.
  m_travel = std::max(0, m_height - m_thumbHeight);
  SetRange(0, 127);
  return CBaseCtl::Create(left, top, right, bottom, parent, id);
}

int CSldCtl::ThumbPosition() const { return mixcontrols::FaderThumbPosition(m_value, m_travel, m_max); }

int CSldCtl::ValueFromPoint(int y) const {
  return std::clamp(mixcontrols::FaderValueFromPoint(y, m_thumbHeight, m_travel, m_max), m_min, m_max);
}

void CSldCtl::NotifyValueChanged() {
  const int told = m_last, value = std::clamp(m_value, m_min, m_max);
  // The signed change, +4 for 60 to 64. It is worked out before the base call because that
  // overwrites m_last and notifies the parent.
  if (value != told) m_lastChange = value - told;
  CBaseCtl::NotifyValueChanged();
}

void CSldCtl::SetSelected(BOOL selected) {
  m_selected = selected ? TRUE : FALSE;
  Invalidate(FALSE);
}

void CSldCtl::OnSetFocus(CWnd* old) {
  // A negative key state means the left button is down now, so the focus came with a press.
  // OnLButtonDown uses this when the fader is already focused by the time it runs.
  m_focusedByPress = ::GetKeyState(VK_LBUTTON) < 0 ? TRUE : FALSE;
  CBaseCtl::OnSetFocus(old);
}

void CSldCtl::OnLButtonDown(UINT, CPoint point) {
  m_drag = 1;
  SetCapture();
  // The first press only focuses the fader.
  const BOOL first = GetFocus() != this || m_focusedByPress;
  m_focusedByPress = FALSE;
  if (first) {
    if (GetFocus() != this) SetFocus();
    // SetFocus has just run OnSetFocus, which set the flag again; left set, it would swallow the
    // next press too. The capture stays, so dragging on from this first press does move the fader.
    m_focusedByPress = FALSE;
    return;
  }
  m_last = m_value;
  m_value = ValueFromPoint(point.y);
  NotifyValueChanged();
}

void CSldCtl::OnMouseMove(UINT flags, CPoint point) {
  // 1 means pressed, 2 moved since the press, 0 released.
  if (m_drag) m_drag = 2;
  if ((flags & MK_LBUTTON) && GetCapture() == this) {
    m_last = m_value;
    m_value = ValueFromPoint(point.y);
    NotifyValueChanged();
  }
}

void CSldCtl::OnLButtonUp(UINT, CPoint) {
  if (GetCapture() == this) ReleaseCapture();
  Invalidate(FALSE);
  m_drag = 0;
}

void CSldCtl::Draw(CDC& dc, const CRect& target) {
  // Background and thumb are put together off screen and copied in one go, so the thumb doesn't
  // flicker while it is dragged.
  CDC work;
  CBitmap canvas;
  if (!work.CreateCompatibleDC(&dc) || !canvas.CreateCompatibleBitmap(&dc, m_width, m_height)) return;
  CBitmap* old = work.SelectObject(&canvas);
  partblend::DrawPicture(work, 0, 0, CSize(m_width, m_height), m_selected ? m_selectedBackground : m_background);
  CBitmap& thumb = GetFocus() == this || IsCurrent() ? m_focusThumb : m_thumb;
  partblend::DrawPicture(work, 0, ThumbPosition(), CSize(m_width, m_thumbHeight), thumb);
  dc.BitBlt(target.left, target.top, m_width, m_height, &work, 0, 0, SRCCOPY);
  // The canvas is destroyed before the context, being declared after it, and a bitmap still
  // selected could not be deleted.
  work.SelectObject(old);
}
