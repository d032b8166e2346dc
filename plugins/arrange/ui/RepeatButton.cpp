/*
 * Mouse, key and timer handlers meet in SetPressed, which repaints on a change of state and, with
 * repeat on, sends the command and runs the timers. m_captured marks a press that holds the mouse,
 * and m_timer is the id of the running timer, 0 for none. The command goes to the parent
 * synchronously, so its handler may take the focus or end the press before SendCommand returns;
 * the handlers check their state again for that reason.
 */
#include "plugins/arrange/ui/RepeatButton.h"

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Cursors.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/WindowDC.h"
#include "plugins/arrange/ui/DrawingSurface.h"
#include "plugins/arrange/ui/ModuleCursor.h"

namespace arrange {

BEGIN_MESSAGE_MAP(CRepeatButton, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_WM_SETCURSOR()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
END_MESSAGE_MAP()

BOOL CRepeatButton::CreateButton(CWnd* parent, const RECT& rect, UINT id, UINT bitmapId, BOOL repeat) {
  m_bitmapId = bitmapId;
  m_repeat = repeat;
  // A button of the form's template is already there.
  if (GetSafeHwnd()) {
    // On this path the parent and the id are ignored; the window keeps those it has.
    MoveWindow(&rect);
    return TRUE;
  }
  return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void CRepeatButton::SendCommand() {
  // The parent gets what a standard button would send. SendMessage returns after the parent has
  // handled it, so the state may have changed by then.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED),
                                                      reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CRepeatButton::StopTimer() {
  if (m_timer) KillTimer(m_timer);
  m_timer = 0;
}

// Compares the states as truth values, so a call that changes nothing sends no command.
// OnMouseMove relies on that, as it calls this for each move.
void CRepeatButton::SetPressed(BOOL pressed) {
  if ((pressed != 0) == (m_pressed != 0)) return;
  m_pressed = pressed;
  Invalidate(FALSE);
  // Paints the new look at once; otherwise it would wait until the command's handler has finished.
  UpdateWindow();
  if (!m_repeat) return;
  if (!pressed) {
    StopTimer();
    return;
  }
  SendCommand();
  m_timer = SetTimer(kFirstTimer, kFirstDelay) ? kFirstTimer : 0;
}

BOOL CRepeatButton::EnableButton(BOOL enable) {
  if (!enable) {
    // Ending a captured press goes through SetPressed, which repaints and stops the timer too.
    if (m_captured) {
      ::ReleaseCapture();
      m_captured = FALSE;
      SetPressed(FALSE);
    } else {
      StopTimer();
    }
  }
  return EnableWindow(enable);
}

void CRepeatButton::ShowCursor(UINT id) {
  if (m_look != kFlatLook) return;
  ShowModuleCursor(id);
}

BOOL CRepeatButton::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (m_look != kFlatLook) return CWnd::OnSetCursor(wnd, hitTest, message);
  ShowCursor(m_pressed ? kPressedHandCursor : kHandCursor);
  return TRUE;
}

void CRepeatButton::OnSetFocus(CWnd* old) {
  CWnd::OnSetFocus(old);
  Invalidate(FALSE);
}

void CRepeatButton::OnKillFocus(CWnd* next) {
  CWnd::OnKillFocus(next);
  // A press whose release goes elsewhere (the command opened a dialog) ends here; a held mouse
  // keeps the capture and ends the press itself.
  if (m_pressed && !m_captured) SetPressed(FALSE);
  Invalidate(FALSE);
}

void CRepeatButton::OnKeyDown(UINT key, UINT repeats, UINT flags) {
  if ((key != VK_SPACE && key != VK_RETURN) || !IsWindowEnabled()) return CWnd::OnKeyDown(key, repeats, flags);
  // A held key repeats its key-downs: the press is the first.
  if (m_pressed) return;
  SetPressed(TRUE);
  if (!m_repeat) SendCommand();
}

void CRepeatButton::OnKeyUp(UINT key, UINT repeats, UINT flags) {
  if (key != VK_SPACE && key != VK_RETURN) return CWnd::OnKeyUp(key, repeats, flags);
  SetPressed(FALSE);
}

// The capture is taken before SetPressed because the command may move the focus, and OnKillFocus
// spares a press only when m_captured is already set.
void CRepeatButton::OnLButtonDown(UINT, CPoint) {
  if (!IsWindowEnabled()) return;
  ShowCursor(kPressedHandCursor);
  if (m_repeat) {
    SetCapture();
    m_captured = TRUE;
  }
  SetPressed(TRUE);
  // Without repeat the command goes once, at the press.
  if (!m_repeat) SendCommand();
}

void CRepeatButton::OnLButtonUp(UINT, CPoint) {
  ShowCursor(kHandCursor);
  if (m_captured) {
    ::ReleaseCapture();
    m_captured = FALSE;
  }
  SetPressed(FALSE);
}

// Dragging off the button lifts the press and stops the repeats but keeps the capture. Coming back
// presses it anew: one command at once, then the 400 ms delay again.
void CRepeatButton::OnMouseMove(UINT, CPoint point) {
  if (!m_captured) return;
  CRect r;
  GetClientRect(&r);
  SetPressed(r.PtInRect(point));
}

void CRepeatButton::OnTimer(UINT_PTR id) {
  if (id == kFirstTimer && m_timer == kFirstTimer) {
    KillTimer(kFirstTimer);
    m_timer = 0;
    // The press can end inside the command SetPressed sends, before the timer is set. That timer
    // then runs out here without a command.
    if (!m_pressed) return;
    // The first repeat comes after the longer delay, the next ones after the shorter.
    SendCommand();
    m_timer = SetTimer(kRepeatTimer, kRepeatDelay) ? kRepeatTimer : 0;
  } else if (id == kRepeatTimer && m_timer == kRepeatTimer) {
    // Stops a repeat timer that was set after the press had ended during the command above.
    if (m_pressed) SendCommand();
    else StopTimer();
  }
}

void CRepeatButton::OnPaint() {
  CPaintDC paint(this);
  CRect r;
  GetClientRect(&r);
  CDC mem;
  CBitmap target;
  // Everything is drawn into a memory bitmap and copied in one step, which avoids flicker since
  // the background is not erased.
  if (!mem.CreateCompatibleDC(&paint) || !target.CreateCompatibleBitmap(&paint, r.Width(), r.Height())) return;
  CBitmap* old = mem.SelectObject(&target);
  if (m_look == kFlatLook) {
    // The bitmap alone: the next one while pressed, the one after while focused.
    CBitmap picture;
    // With m_bitmapId 500 this loads 501 while pressed, 502 while focused and 500 otherwise;
    // pressed wins over focused.
    const UINT id = m_bitmapId + (m_pressed ? 1 : CWnd::GetFocus() == this ? 2 : 0);
    mem.FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    if (m_bitmapId && picture.LoadBitmap(id)) DrawBitmapAt(&mem, picture, 0, 0);
    paint.BitBlt(0, 0, r.Width(), r.Height(), &mem, 0, 0, SRCCOPY);
    // GDI cannot delete a bitmap that is still selected, so the old one goes back before the
    // destructors run.
    mem.SelectObject(old);
    return;
  }
  mem.FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
  CRect frame = r;
  mem.DrawEdge(&frame, m_pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  CBitmap picture;
  // The disabled look is the next bitmap.
  if (m_bitmapId && picture.LoadBitmap(m_bitmapId + (IsWindowEnabled() ? 0 : 1))) {
    BITMAP info{};
    picture.GetBitmap(&info);
    CDC source;
    source.CreateCompatibleDC(&paint);
    CBitmap* was = source.SelectObject(&picture);
    const int shift = m_pressed ? 1 : 0;
    // Centres the picture, one pixel right and down while pressed: 16 pixels in a width of 24
    // start at 4, or at 5 pressed. Light grey, 0xC0C0C0, is left transparent.
    mem.TransparentBlt((r.Width() - info.bmWidth) / 2 + shift, (r.Height() - info.bmHeight) / 2 + shift, info.bmWidth,
                       info.bmHeight, &source, 0, 0, info.bmWidth, info.bmHeight, 0xC0C0C0);
    source.SelectObject(was);
  }
  paint.BitBlt(0, 0, r.Width(), r.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}

}  // namespace arrange
