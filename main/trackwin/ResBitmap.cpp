/*
 * Copies a bitmap resource into a memory device context in the constructor, and Draw then blits
 * from that copy. If a step before the copy fails, m_loaded stays FALSE and Draw refuses.
 */
#include "main/trackwin/ResBitmap.h"

CResBitmap::CResBitmap(CDC* reference, UINT resourceId, int width, int height, BOOL stretch) {
  CBitmap resource;
  if (!reference || !resource.LoadBitmap(resourceId)) return;
  BITMAP info{};
  resource.GetBitmap(&info);
  if (width == 0 && height == 0) {
    width = info.bmWidth;
    height = info.bmHeight;
  }
  if (width <= 0 || height <= 0 || !m_memory.CreateCompatibleDC(reference) ||
      !m_bitmap.CreateCompatibleBitmap(reference, width, height))
    return;
  m_width = width;
  m_height = height;
  // The bitmap selected before is kept for the destructor: GDI does not delete a bitmap that is
  // still selected into a device context, so the old one must go back first.
  m_old = m_memory.SelectObject(&m_bitmap);
  CDC source;
  source.CreateCompatibleDC(reference);
  CBitmap* oldSource = source.SelectObject(&resource);
  if (stretch && (width != info.bmWidth || height != info.bmHeight)) {
    m_memory.StretchBlt(0, 0, width, height, &source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  } else {
    m_memory.BitBlt(0, 0, width, height, &source, 0, 0, SRCCOPY);
  }
  source.SelectObject(oldSource);
  m_loaded = TRUE;
}

CResBitmap::~CResBitmap() {
  if (m_old) m_memory.SelectObject(m_old);
  m_bitmap.DeleteObject();
  m_memory.DeleteDC();
}

BOOL CResBitmap::Draw(CDC* dc, int x, int y) {
  if (!m_loaded || !dc) return FALSE;
  return dc->BitBlt(x, y, m_width, m_height, &m_memory, 0, 0, SRCCOPY);
}
