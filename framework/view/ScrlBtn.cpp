/*
 * Makes push buttons act at the press and repeat while held, for the bar's arrows and for zoom
 * buttons. A press calls Fire and starts a delay timer, which gives way to a repeat timer that
 * fires until the button is released, the cursor leaves or the mode is cancelled. At most one of
 * the two timers runs at a time, and their ids are 0 when stopped, which the mouse handlers use to
 * tell whether a repeat is going on.
 */
#include "framework/view/ScrlBtn.h"

#include <algorithm>

#include "framework/view/ScrlBar.h"
#include "platform/afx/ui/MappedBitmap.h"
#include "platform/afx/ui/WindowDC.h"

namespace {
// Timer ids belong to a window, so these do not clash with the equal ids of the bar.
constexpr UINT_PTR kDelayTimer = 1, kRepeatTimer = 2;
constexpr UINT kFirstRepeatMs = 400;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | 0x80;
}  // namespace

IMPLEMENT_DYNAMIC(CScrlBtn, CBitmapBtn)

BEGIN_MESSAGE_MAP(CScrlBtn, CBitmapBtn)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_MESSAGE(WM_CANCELMODE, &CScrlBtn::OnCancelMode)
END_MESSAGE_MAP()

BOOL CScrlBtn::Create(CWnd* parent, UINT id, const RECT& rect) {
  return CButton::Create("", kButtonStyle, rect, parent, id);
}

// The old faces go first, so a null normal face leaves the button with none. The other three may
// be null; a failed copy of one makes the result FALSE but the rest stay in use.
BOOL CScrlBtn::SetBitmaps(HBITMAP normal, HBITMAP selected, HBITMAP focus, HBITMAP disabled) {
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
  if (!normal) return FALSE;
  BOOL ok = CopyBitmap(m_bitmap, normal);
  if (selected && !CopyBitmap(m_bitmapSel, selected)) ok = FALSE;
  if (focus && !CopyBitmap(m_bitmapFocus, focus)) ok = FALSE;
  if (disabled && !CopyBitmap(m_bitmapDisabled, disabled)) ok = FALSE;
  if (GetSafeHwnd()) Invalidate(FALSE);
  return ok;
}

void CScrlBtn::Fire() {
  // Under a parent that is not a CScrlBar a press does nothing.
  if (auto* bar = dynamic_cast<CScrlBar*>(GetParent())) bar->OnArrow(GetDlgCtrlID());
}

void CScrlBtn::KillTimers() {
  if (m_delayTimer) KillTimer(m_delayTimer);
  if (m_repeatTimer) KillTimer(m_repeatTimer);
  m_delayTimer = m_repeatTimer = 0;
}

void CScrlBtn::OnLButtonDown(UINT nFlags, CPoint point) {
  Fire();
  SetCapture();
  m_delayTimer = SetTimer(kDelayTimer, kFirstRepeatMs);
  CBitmapBtn::OnLButtonDown(nFlags, point);
}

void CScrlBtn::OnLButtonDblClk(UINT nFlags, CPoint point) {
  SetFocus();
  Fire();
  SetCapture();
  // A timer left from the first press must not run on beside the new delay.
  KillTimers();
  m_delayTimer = SetTimer(kDelayTimer, kFirstRepeatMs);
  SendMessage(BM_SETSTATE, TRUE);
  CBitmapBtn::OnLButtonDblClk(nFlags, point);
}

void CScrlBtn::OnTimer(UINT_PTR nIDEvent) {
  if (m_delayTimer && nIDEvent == m_delayTimer) {
    KillTimer(m_delayTimer);
    m_delayTimer = 0;
    m_repeatTimer = SetTimer(kRepeatTimer, m_repeatInterval);
  } else if (m_repeatTimer && nIDEvent == m_repeatTimer) {
    Fire();
  }
}

void CScrlBtn::OnMouseMove(UINT nFlags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(point)) {
    // Leaving the button pauses the repeat and lifts its face, but the capture stays.
    KillTimers();
    SendMessage(BM_SETSTATE, FALSE);
  } else if ((nFlags & MK_LBUTTON) && GetCapture() == this && !m_delayTimer && !m_repeatTimer) {
    // Coming back with the button still held resumes at the repeat rate, without the 400 ms delay.
    // The capture test keeps out a press that began elsewhere.
    m_repeatTimer = SetTimer(kRepeatTimer, m_repeatInterval);
    SendMessage(BM_SETSTATE, TRUE);
  }
  CBitmapBtn::OnMouseMove(nFlags, point);
}

void CScrlBtn::OnLButtonUp(UINT nFlags, CPoint point) {
  // After a release outside the button the timers are already 0, so only the base class handles
  // it. Otherwise the focus goes to the window that owns the bar, not to the bar.
  if (m_delayTimer || m_repeatTimer) {
    KillTimers();
    SendMessage(BM_SETSTATE, FALSE);
    if (GetCapture() == this) {
      ::ReleaseCapture();
      if (CWnd* bar = GetParent())
        if (CWnd* owner = bar->GetParent()) owner->SetFocus();
    }
  }
  CBitmapBtn::OnLButtonUp(nFlags, point);
}

LRESULT CScrlBtn::OnCancelMode(WPARAM, LPARAM) {
  // No button release may follow a cancelled mode, so the repeat has to end here.
  KillTimers();
  return Default();
}

// ---- Zoom button ----

namespace {
constexpr WORD kZoomRepeatMs = 50;

// One face: the resource bitmap, its 3-D greys in the system colours, centred on the button face.
BOOL MakeZoomFace(CBitmap& face, UINT resourceId, int cx, int cy, bool pushed) {
  CBitmap source;
  if (!AfxLoadMappedBitmap(source, resourceId)) return FALSE;
  CClientDC screen(nullptr);
  CDC mem, src;
  if (!mem.CreateCompatibleDC(&screen) || !src.CreateCompatibleDC(&screen)) return FALSE;
  if (!face.CreateCompatibleBitmap(&screen, cx, cy)) return FALSE;
  CBitmap* oldFace = mem.SelectObject(&face);
  CRect all(0, 0, cx, cy);
  mem.FillSolidRect(&all, ::GetSysColor(COLOR_BTNFACE));
  BITMAP bm{};
  source.GetBitmap(&bm);
  CBitmap* oldSrc = src.SelectObject(&source);
  const int shift = pushed ? 1 : 0;
  // The picture keeps its pixels: one larger than the face inside its edge loses its margins
  // instead of being shrunk, which would drop its one-pixel strokes.
  const int w = std::min<int>(bm.bmWidth, cx - 2), h = std::min<int>(bm.bmHeight, cy - 2);
  if (w > 0 && h > 0)
    mem.BitBlt((cx - w) / 2 + shift, (cy - h) / 2 + shift, w, h, &src, (bm.bmWidth - w) / 2, (bm.bmHeight - h) / 2,
               SRCCOPY);
  src.SelectObject(oldSrc);
  if (pushed) {
    CBrush shadow(::GetSysColor(COLOR_BTNSHADOW));
    mem.FrameRect(&all, &shadow);
  } else {
    mem.DrawEdge(&all, EDGE_RAISED, BF_RECT);
  }
  mem.SelectObject(oldFace);
  return TRUE;
}
}  // namespace

IMPLEMENT_DYNAMIC(CZoomBtn, CScrlBtn)

BEGIN_MESSAGE_MAP(CZoomBtn, CScrlBtn)
  ON_WM_CREATE()
END_MESSAGE_MAP()

CZoomBtn::CZoomBtn(UINT normalId, UINT pushedId, UINT disabledId)
    : m_normalId(normalId), m_pushedId(pushedId), m_disabledId(disabledId) {
  m_repeatInterval = kZoomRepeatMs;
}

BOOL CZoomBtn::Create(CWnd* parent, UINT id, const RECT& rect, ZoomCallback callback) {
  // Set before the window exists, so the callback is in place for its first message.
  m_callback = callback;
  return CScrlBtn::Create(parent, id, rect);
}

int CZoomBtn::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CScrlBtn::OnCreate(lpCreateStruct) == -1) return -1;
  if (m_toolTip.Create(this)) {
    CString text;
    // The tip's text is the string resource with the button's own control id. A missing string or
    // tip window does not stop the creation.
    if (!text.LoadString(GetDlgCtrlID())) text.Empty();
    m_toolTip.AddTool(this, text);
    m_toolTip.Activate(TRUE);
  }
  return 0;
}

BOOL CZoomBtn::MakeBitmaps(int cx, int cy) {
  CBitmap normal, pushed, disabled;
  MakeZoomFace(normal, m_normalId, cx, cy, false);
  MakeZoomFace(pushed, m_pushedId, cx, cy, true);
  MakeZoomFace(disabled, m_disabledId, cx, cy, false);
  auto handle = [](CBitmap& b) { return static_cast<HBITMAP>(b.GetSafeHandle()); };
  // The normal face also serves as the focus face, so focus does not change the look. Without a
  // pushed or disabled picture the button still gets its normal one.
  return SetBitmaps(handle(normal), handle(pushed), handle(normal), handle(disabled));
}

void CZoomBtn::Fire() {
  // A button that is disabled while held, for instance by its own callback, ends its repeat at the
  // next tick.
  if (!IsWindowEnabled()) {
    KillTimers();
    return;
  }
  if (m_callback) m_callback(GetParent(), GetDlgCtrlID());
}
