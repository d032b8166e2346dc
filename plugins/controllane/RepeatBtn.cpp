#include "plugins/controllane/RepeatBtn.h"

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/WindowDC.h"

BEGIN_MESSAGE_MAP(CRepeatBtn, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
END_MESSAGE_MAP()

BOOL CRepeatBtn::Create(CWnd* parent, const RECT& rect, UINT id, UINT bitmapId, Callback callback, DWORD style) {
  m_bitmapId = bitmapId & 0xFFFF;
  m_callback = callback;
  return CWnd::Create(nullptr, nullptr, style, rect, parent, id);
}

void CRepeatBtn::OnLButtonDown(UINT flags, CPoint point) {
  SetFocus();
  if (m_callback && m_callback(GetParent(), static_cast<UINT>(GetDlgCtrlID())) == 0) return;
  SetCapture();
  m_pressed = 1;
  m_timer = SetTimer(kTimer, kPeriod, nullptr);
  Invalidate(FALSE);
  CWnd::OnLButtonDown(flags, point);
}

void CRepeatBtn::OnTimer(UINT_PTR id) {
  if (id == m_timer && m_callback) m_callback(GetParent(), static_cast<UINT>(GetDlgCtrlID()));
}

void CRepeatBtn::OnLButtonUp(UINT flags, CPoint point) {
  if (m_pressed) {
    ::ReleaseCapture();
    KillTimer(m_timer);
    m_timer = 0;
    m_pressed = 0;
    if (CWnd* parent = GetParent()) {
      CRect r;
      GetWindowRect(&r);
      parent->ScreenToClient(&r);
      parent->InvalidateRect(&r, TRUE);
    }
    Invalidate(FALSE);  // the button's own window drops the pressed picture too
  }
  CWnd::OnLButtonUp(flags, point);
}

void CRepeatBtn::OnPaint() {
  CPaintDC dc(this);
  if (!m_pressed) {
    // The owner paints the unpressed look. Here the button's window covers the owner's drawing,
    // so the owner draws its background under the button into the button's DC.
    if (CWnd* parent = GetParent()) {
      CRect r;
      GetWindowRect(&r);
      parent->ScreenToClient(&r);
      dc.SetViewportOrg(-r.left, -r.top);
      parent->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    }
    return;
  }
  CRect clip;
  dc.GetClipBox(&clip);
  CBitmap bitmap;
  if (m_bitmapId && bitmap.LoadBitmap(m_bitmapId)) {
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* old = memory.SelectObject(&bitmap);
    dc.BitBlt(0, 0, clip.Width(), clip.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
    bitmap.DeleteObject();
    return;
  }
  // Without its picture the pressed look is a sunken face.
  CRect r;
  GetClientRect(&r);
  dc.DrawEdge(&r, EDGE_SUNKEN, BF_RECT);
}
