/*
 * Loads button faces into screen-compatible bitmaps, scales them with GDI and filters the messages
 * the button sees. LoadBitmaps passes each resource bitmap to CopyBitmap, which draws it through
 * StretchBitmap into a bitmap made for the screen. StretchBitmap works through StretchOnce, first
 * directly and then, if allowed, by way of an intermediate bitmap. WindowProc offers each message
 * to the tool tip relay before the button acts on it.
 */
#include "framework/ui/BitmapBtn.h"

#include "platform/afx/ui/WindowDC.h"

IMPLEMENT_DYNAMIC(CBitmapBtn, CBitmapButton)

CBitmapBtn::~CBitmapBtn() {
  if (m_toolTip.GetSafeHwnd()) m_toolTip.DestroyWindow();
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
}

void ZepRelayToolTipMouse(CToolTipCtrl& tip, CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!tip.GetSafeHwnd()) return;
  if (message < WM_MOUSEMOVE || message > WM_MBUTTONUP) return;
  // The range above ends at WM_MBUTTONUP, which already leaves out the middle double click and the
  // wheel; the left and right double clicks lie inside it and need this test.
  if (message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK) return;
  MSG msg{};
  msg.hwnd = wnd->GetSafeHwnd();
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  tip.SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

LRESULT CBitmapBtn::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  ZepRelayToolTipMouse(m_toolTip, this, message, wParam, lParam);
  switch (message) {
    case WM_LBUTTONDOWN:
      if (SendMessage(BM_GETSTATE) & BST_PUSHED) return 0;
      break;
    // The key is consumed even when there is no parent, so the base class gets no WM_KEYDOWN and
    // the space bar does not push the button.
    case WM_KEYDOWN:
      if (CWnd* parent = GetParent()) parent->SetFocus();
      return 0;
    default:
      break;
  }
  return CBitmapButton::WindowProc(message, wParam, lParam);
}

namespace {

// The rectangle the image takes in a width x height target when its aspect is kept.
CRect FittedRect(int width, int height, int srcWidth, int srcHeight) {
  // srcHeight / height >= srcWidth / width, compared without rounding.
  if (static_cast<long long>(srcHeight) * width >= static_cast<long long>(srcWidth) * height) {
    // Height is the limit here. A 50 x 50 source in a 200 x 100 target compares 10000 with 5000,
    // is drawn 100 wide and starts at x = 100 - 50 = 50.
    const int drawn = static_cast<int>(static_cast<long long>(height) * srcWidth / srcHeight);
    const int x = static_cast<int>(width / 2 - drawn * 0.5);
    return CRect(x, 0, x + drawn, height);
  }
  // Width is the limit here. A 100 x 50 source in a 100 x 100 target is drawn 50 high and starts
  // at y = 50 - 25 = 25.
  const int drawn = static_cast<int>(static_cast<long long>(width) * srcHeight / srcWidth);
  const int y = static_cast<int>(height / 2 - drawn * 0.5);
  return CRect(0, y, width, y + drawn);
}

BOOL StretchOnce(CDC* pDC, int width, int height, HBITMAP source, const BITMAP& bm, BOOL keepAspect) {
  CRect target(0, 0, width, height);
  if (keepAspect) {
    pDC->FillSolidRect(&target, RGB(0, 0, 0));
    target = FittedRect(width, height, bm.bmWidth, bm.bmHeight);
  }
  CDC src;
  if (!src.CreateCompatibleDC(pDC)) return FALSE;
  // A bitmap can be selected into only one memory DC at a time, so source must not be selected
  // elsewhere; it is deselected again below before src is destroyed.
  HGDIOBJ old = src.SelectObject(static_cast<HGDIOBJ>(source));
  const BOOL ok = pDC->StretchBlt(target.left, target.top, target.Width(), target.Height(), &src, 0, 0,
                                  bm.bmWidth, bm.bmHeight, SRCCOPY);
  src.SelectObject(old);
  return ok;
}

}  // namespace

BOOL CBitmapBtn::StretchBitmap(CDC* pDC, int width, int height, HBITMAP source, BOOL keepAspect,
                               BOOL allowTwoSteps) {
  if (!pDC || !source || width == 0 || height == 0) return FALSE;
  BITMAP bm{};
  if (!::GetObject(source, sizeof bm, &bm) || bm.bmWidth == 0 || bm.bmHeight == 0) return FALSE;
  if (StretchOnce(pDC, width, height, source, bm, keepAspect)) return TRUE;
  if (!allowTwoSteps) return FALSE;
  // The intermediate size is the mean of source and target: 16 pixels stretched to 48 go through
  // 32.
  const int midWidth = (width + bm.bmWidth) / 2, midHeight = (height + bm.bmHeight) / 2;
  CBitmap mid;
  CDC midDC;
  if (!midDC.CreateCompatibleDC(pDC) || !mid.CreateCompatibleBitmap(pDC, midWidth, midHeight)) return FALSE;
  CBitmap* old = midDC.SelectObject(&mid);
  const BOOL first = StretchOnce(&midDC, midWidth, midHeight, source, bm, keepAspect);
  // mid has to leave midDC before the second pass, because StretchOnce selects it into a DC of its
  // own.
  midDC.SelectObject(old);
  if (!first) return FALSE;
  BITMAP midBm{};
  mid.GetBitmap(&midBm);
  return StretchOnce(pDC, width, height, static_cast<HBITMAP>(mid.GetSafeHandle()), midBm, keepAspect);
}

BOOL CBitmapBtn::LoadBitmaps(UINT up, UINT pressed, UINT focused, UINT disabled) {
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
  // The resource bitmap lives only as long as this call; the face keeps the copy.
  auto load = [](CBitmap& face, UINT id) {
    CBitmap loaded;
    return loaded.LoadBitmap(id) && CopyBitmap(face, static_cast<HBITMAP>(loaded.m_hObject));
  };
  if (!load(m_bitmap, up)) return FALSE;
  BOOL ok = TRUE;
  if (pressed && !load(m_bitmapSel, pressed)) ok = FALSE;
  if (focused && !load(m_bitmapFocus, focused)) ok = FALSE;
  if (disabled && !load(m_bitmapDisabled, disabled)) return FALSE;
  if (m_hWnd) SetBitmap(m_bitmap);
  return ok;
}

// source must not be target's own bitmap: target is deleted before source is drawn.
BOOL CBitmapBtn::CopyBitmap(CBitmap& target, HBITMAP source) {
  BITMAP bm{};
  if (!source || !::GetObject(source, sizeof bm, &bm)) return FALSE;
  CClientDC screen(nullptr);
  if (!screen.GetSafeHdc()) return FALSE;
  CDC mem;
  if (!mem.CreateCompatibleDC(&screen)) return FALSE;
  target.DeleteObject();
  if (!target.CreateCompatibleBitmap(&screen, bm.bmWidth, bm.bmHeight)) return FALSE;
  CBitmap* old = mem.SelectObject(&target);
  // At equal sizes the fitted rectangle is the whole target. An odd width works too: for 15, 7 -
  // 7.5 = -0.5 is truncated to x = 0.
  const BOOL ok = StretchBitmap(&mem, bm.bmWidth, bm.bmHeight, source, TRUE, TRUE);
  mem.SelectObject(old);
  // On failure target is left empty, not half drawn. GDI cannot delete a bitmap that is still
  // selected, hence the deselection first.
  if (!ok) target.DeleteObject();
  return ok;
}
