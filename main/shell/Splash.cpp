/*
 * Runs one picture window through static calls that share a single pointer, g_splash.
 * ShowSplashScreen creates and paints it, SetStatusText draws straight onto it, and
 * HideSplashScreen destroys it. EnableSplashScreen has to be called first, because g_enabled
 * starts as FALSE and nothing is shown until it is set.
 */
#include "main/shell/Splash.h"

#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/WindowDC.h"

namespace {
CSplashWnd* g_splash = nullptr;
BOOL g_enabled = FALSE;
}  // namespace

BEGIN_MESSAGE_MAP(CSplashWnd, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CSplashWnd::EnableSplashScreen(BOOL enable) { g_enabled = enable; }

CSplashWnd* CSplashWnd::Current() { return g_splash; }

void CSplashWnd::ShowSplashScreen(CWnd* parent) {
  if (!g_enabled || g_splash) return;
  g_splash = new CSplashWnd;
  if (!g_splash->Create(parent)) {
    delete g_splash;
    g_splash = nullptr;
    return;
  }
  // HideSplashScreen puts WS_POPUP back before it destroys the window.
  g_splash->ModifyStyle(WS_POPUP, 0);
  g_splash->UpdateWindow();
}

BOOL CSplashWnd::Create(CWnd* parent) {
  if (!m_bitmap.LoadBitmap(IDB_SPLASH)) return FALSE;
  BITMAP bm{};
  m_bitmap.GetBitmap(&bm);
  const LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
  // Centred on the screen.
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - bm.bmWidth) / 2, y = (::GetSystemMetrics(SM_CYSCREEN) - bm.bmHeight) / 2;
  // The window takes exactly the bitmap's size, which lets OnPaint use the same coordinates for
  // source and target.
  return CreateEx(0, cls, nullptr, WS_POPUP | WS_VISIBLE, CRect(x, y, x + bm.bmWidth, y + bm.bmHeight), parent, 0);
}

void CSplashWnd::SetStatusText(LPCTSTR text) {
  if (g_splash && g_splash->m_hWnd) g_splash->DrawStatus(text ? text : "");
}

BOOL CSplashWnd::HideSplashScreen() {
  if (!g_splash) return FALSE;
  CSplashWnd* splash = g_splash;
  if (splash->m_hWnd) {
    splash->ModifyStyle(0, WS_POPUP);
    splash->DestroyWindow();  // the object goes with its window
  } else {
    delete splash;
  }
  // PostNcDestroy has already cleared the pointer on the window path; this line matters after the
  // plain delete.
  g_splash = nullptr;
  return TRUE;
}

void CSplashWnd::PostNcDestroy() {
  if (g_splash == this) g_splash = nullptr;
  delete this;
}

void CSplashWnd::OnPaint() {
  CPaintDC dc(this);
  CDC memory;
  if (!memory.CreateCompatibleDC(&dc)) return;
  CBitmap* old = memory.SelectObject(&m_bitmap);
  CRect clip;
  dc.GetClipBox(&clip);
  dc.BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &memory, clip.left, clip.top, SRCCOPY);
  // m_bitmap must be out of the memory DC before that DC is destroyed.
  memory.SelectObject(old);
}

void CSplashWnd::DrawStatus(LPCTSTR text) {
  // The picture back where the last text was.
  if (!m_textRect.IsRectEmpty()) {
    InvalidateRect(&m_textRect, FALSE);
    // Paints now, so that the erased area is not repainted later over the new text.
    UpdateWindow();
  }
  CClientDC dc(this);
  const int mode = dc.SetBkMode(TRANSPARENT);
  CRect measure(0, 0, 0, 0);
  dc.DrawText(text, -1, &measure, DT_CALCRECT);
  CRect client;
  GetClientRect(&client);
  // Kept for the next call to erase. In a client area 200 high, text of 80 by 16 gets (1, 183, 81,
  // 199).
  m_textRect = CRect(1, client.Height() - 1 - measure.Height(), measure.Width() + 1, client.Height() - 1);
  const COLORREF colour = dc.SetTextColor(RGB(255, 255, 255));
  dc.DrawText(text, -1, &m_textRect, 0);
  dc.SetTextColor(colour);
  dc.SetBkMode(mode);
}
