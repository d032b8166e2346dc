/*
 * Turns mouse, focus and key input on the bars' controls into WM_NOTIFY messages for the window in
 * m_notify. CBarCtl reports plain codes and handles the value range; CBarButton adds the press
 * state, the capture and the repeat timer, and sends its own longer structure. SendMessage returns
 * after the receiver has handled the message, so the structures can live on the stack, and a
 * receiver must not keep their address. Painting goes through ShownBitmap, which derives the
 * picture from the current flags, so a state change needs just an Invalidate.
 */
#include "plugins/playdeck/BarButton.h"

#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Wnd.h"

void DrawBitmapResource(CDC* dc, UINT id, int x, int y) {
  CBitmap bitmap;
  if (!dc || !bitmap.LoadBitmap(id)) return;
  BITMAP info{};
  bitmap.GetBitmap(&info);
  CDC source;
  source.CreateCompatibleDC(dc);
  CBitmap* old = source.SelectObject(&bitmap);
  dc->BitBlt(x, y, info.bmWidth, info.bmHeight, &source, 0, 0, SRCCOPY);
  // GDI cannot delete a bitmap that is still selected into a DC, so the old one goes back before
  // the locals are destroyed.
  source.SelectObject(old);
}

// ---------------------------------------------------------------- CBarCtl

BEGIN_MESSAGE_MAP(CBarCtl, CButton)
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

void CBarCtl::SendPlain(UINT code) {
  if (!m_notify || !m_notify->m_hWnd) return;
  NMHDR hdr{m_hWnd, m_id, code};
  m_notify->SendMessage(WM_NOTIFY, m_id, reinterpret_cast<LPARAM>(&hdr));
}

// With the default range of 0 to 127, a value of 125 raised by 10 is clamped to 127 and told;
// raising it again gives 127 once more and sends nothing.
void CBarCtl::NotifyValueChanged() {
  m_value = m_value < m_min ? m_min : m_value > m_max ? m_max : m_value;
  if (m_value == m_lastNotified) return;
  // Stored before sending, so a handler that calls back in here with the same value ends at the
  // test above.
  m_lastNotified = m_value;
  Invalidate(FALSE);
  SendPlain(NM_CLICK);
}

void CBarCtl::EnableControl(BOOL enable) {
  EnableWindow(enable);
  m_enabled = enable;
  Invalidate(FALSE);
}

BOOL CBarCtl::PreTranslateMessage(MSG* msg) {
  if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && (::GetKeyState(VK_CONTROL) & 0x8000)) {
    int delta = 0;
    switch (msg->wParam) {
      case VK_PRIOR: delta = 10; break;
      case VK_NEXT: delta = -10; break;
      case VK_UP: delta = 1; break;
      case VK_DOWN: delta = -1; break;
      default: break;
    }
    if (delta) {
      m_value += delta;
      NotifyValueChanged();
    }
    // A key-down with Ctrl held ends here, even when it leaves the value alone.
    return TRUE;
  }
  return CButton::PreTranslateMessage(msg);
}

void CBarCtl::OnSetFocus(CWnd*) {
  Invalidate(FALSE);
  SendPlain(NM_SETFOCUS);
}

void CBarCtl::OnKillFocus(CWnd*) {
  Invalidate(FALSE);
  SendPlain(NM_KILLFOCUS);
}

void CBarCtl::OnRButtonUp(UINT, CPoint) { SendPlain(NM_RCLICK); }

// ---------------------------------------------------------------- CBarButton

BEGIN_MESSAGE_MAP(CBarButton, CBarCtl)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
END_MESSAGE_MAP()

BOOL CBarButton::Create(int left, int top, int right, int bottom, CWnd* parent, UINT id, UINT normal, UINT pressed,
                        UINT on, UINT disabled) {
  m_min = 0;
  m_max = 1;
  m_normal = normal;
  m_pressedBitmap = pressed;
  m_on = on;
  m_disabled = disabled;
  m_rect.SetRect(left, top, right, bottom);
  m_id = id;
  m_notify = parent;
  m_value = 0;
  return CButton::Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, m_rect, parent, id);
}

// Sends no notification, so a panel can copy the host's state in without getting an echo.
void CBarButton::SetState(int value) {
  m_value = value;
  if (m_hWnd) Invalidate(FALSE);
}

void CBarButton::EnableControl(BOOL enable) {
  EnableWindow(enable);
  m_enabled = enable;
  ShowWindow(enable ? SW_SHOW : SW_HIDE);
  Invalidate(FALSE);
}

// Disabled wins over pressed, and pressed over on; the on picture needs a value of exactly 1.
UINT CBarButton::ShownBitmap() const {
  if (!m_enabled) return m_disabled;
  if (m_pressedLook) return m_pressedBitmap;
  return m_value == 1 ? m_on : m_normal;
}

void CBarButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* dc = CDC::FromHandle(dis->hDC);
  DrawBitmapResource(dc, ShownBitmap() & 0xFFFF, 0, 0);
}

void CBarButton::Send(int action, int repeat) {
  if (!m_notify || !m_notify->m_hWnd) return;
  BarButtonNotify n{{m_hWnd, m_id, NM_CLICK}, action, m_value, repeat};
  m_notify->SendMessage(WM_NOTIFY, m_id, reinterpret_cast<LPARAM>(&n));
}

void CBarButton::OnLButtonDown(UINT, CPoint) {
  // With the capture held, the release arrives here even when the mouse has left the button.
  SetCapture();
  m_pressedLook = TRUE;
  if (m_autoRepeat) {
    // The count delays the first repeat: at 25 ms a tick it reaches 0 after 16 ticks, nominally
    // 400 ms.
    m_repeatCount = -16;
    m_timer = SetTimer(kRepeatTimer, kRepeatPeriod);
  }
  Invalidate(FALSE);
  m_pressed = TRUE;
  Send(1, 0);
}

// Windows sends a double-click message in place of the second press, so without this every other
// fast click would be lost.
void CBarButton::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

void CBarButton::OnLButtonUp(UINT, CPoint) {
  if (CWnd::GetCapture() != this) return;
  ::ReleaseCapture();
  Invalidate(FALSE);
  m_pressedLook = FALSE;
  if (m_timer) KillTimer(m_timer);
  m_timer = 0;
  m_pressed = FALSE;
  Send(0, 0);
  ::SetFocus(nullptr);
}

void CBarButton::OnTimer(UINT_PTR id) {
  // KillTimer leaves a WM_TIMER that is already queued, so one arriving after the release is
  // dropped here.
  if (id != kRepeatTimer || !m_timer) return;
  ++m_repeatCount;
  // Counts 0, 2, 4 and so on send, one per 50 ms; from 20, about 900 ms after the press, each tick
  // sends.
  if (m_repeatCount >= 20 || (m_repeatCount >= 0 && m_repeatCount % 2 == 0)) Send(m_pressed, 1);
}
