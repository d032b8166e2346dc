/*
 * Keeps two memory device contexts, each with its own bitmap selected, and three flags that gate
 * the copies between them. CreateWindowed has to come first, because it starts by destroying both
 * bitmaps; LoadSurfaceBitmap then adds the background. In a paint, BltBackground, drawing through
 * GetSurfaceDC and Present follow in that order. Once m_lost is set all three refuse, until
 * CreateWindowed succeeds again and the background is reloaded.
 */
#include "plugins/arrange/ui/DrawingSurface.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<bool> g_refuseSurfaces{false};
}  // namespace

CDDBitmap::~CDDBitmap() { Destroy(); }

void CDDBitmap::RefuseSurfaces(BOOL refuse) { g_refuseSurfaces = refuse != FALSE; }

void CDDBitmap::Destroy() {
  // GDI does not delete a bitmap that is still selected into a device context, so the old ones go
  // back in first.
  if (m_oldOff) m_offDC.SelectObject(m_oldOff);
  if (m_oldBack) m_backDC.SelectObject(m_oldBack);
  m_oldOff = m_oldBack = nullptr;
  if (m_offDC.GetSafeHdc()) m_offDC.DeleteDC();
  if (m_backDC.GetSafeHdc()) m_backDC.DeleteDC();
  m_off.DeleteObject();
  m_back.DeleteObject();
  m_windowed = m_loaded = FALSE;
}

BOOL CDDBitmap::CreateWindowed(HWND, const RECT& rect) {
  Destroy();
  m_width = std::max<int>(10, rect.right - rect.left);
  m_height = std::max<int>(10, rect.bottom - rect.top);
  // The size is stored even when the surface is refused, so Width and Height already answer with
  // the new size.
  if (g_refuseSurfaces) return FALSE;
  if (!m_offDC.CreateCompatibleDC(nullptr) || !m_off.CreateCompatibleBitmap(&m_offDC, m_width, m_height)) return FALSE;
  m_oldOff = m_offDC.SelectObject(&m_off);
  m_windowed = TRUE;
  m_lost = FALSE;
  return TRUE;
}

BOOL CDDBitmap::LoadSurfaceBitmap(UINT id, int width, int height, COLORREF) {
  CBitmap picture;
  if (!picture.LoadBitmap(id)) return FALSE;
  BITMAP info{};
  picture.GetBitmap(&info);
  width = std::max(10, width);
  height = std::max(10, height);
  if (!m_backDC.CreateCompatibleDC(nullptr) || !m_back.CreateCompatibleBitmap(&m_backDC, width, height)) return FALSE;
  m_oldBack = m_backDC.SelectObject(&m_back);
  CDC source;
  if (source.CreateCompatibleDC(nullptr)) {
    CBitmap* old = source.SelectObject(&picture);
    m_backDC.StretchBlt(0, 0, width, height, &source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    source.SelectObject(old);
  }
  m_loaded = TRUE;
  return TRUE;
}

// (x, y) shifts the copy rather than placing it: with x 5 and r.left 100 the pixels land at 105,
// and with x and y 0 the area is restored in place.
HRESULT CDDBitmap::BltBackground(int x, int y, const RECT& r, DWORD) {
  if (!m_windowed || !m_loaded || m_lost) return E_FAIL;
  m_offDC.BitBlt(x + r.left, y + r.top, r.right - r.left, r.bottom - r.top, &m_backDC, r.left, r.top, SRCCOPY);
  return S_OK;
}

void CDDBitmap::Present(CDC* target, const RECT& dest, const RECT& source) {
  if (!target || !m_windowed || m_lost) return;
  target->BitBlt(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, &m_offDC, source.left, source.top,
                 SRCCOPY);
}

CDC* CDDBitmap::GetSurfaceDC() { return m_windowed && !m_lost ? &m_offDC : nullptr; }

void CDDBitmap::ReleaseSurfaceDC(CDC*) {}

BOOL arrange::DrawBitmapAt(CDC* dc, CBitmap& bitmap, int x, int y) {
  if (!dc || !bitmap.GetSafeHandle()) return FALSE;
  BITMAP info{};
  bitmap.GetBitmap(&info);
  CDC source;
  if (!source.CreateCompatibleDC(dc)) return FALSE;
  CBitmap* was = source.SelectObject(&bitmap);
  dc->BitBlt(x, y, info.bmWidth, info.bmHeight, &source, 0, 0, SRCCOPY);
  source.SelectObject(was);
  return TRUE;
}
