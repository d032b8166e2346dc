/*
 * Loads a bitmap resource and recolours it in place through a memory DC, changing only pixels that
 * exactly equal a table colour.
 */
#include "platform/afx/ui/MappedBitmap.h"

BOOL AfxLoadMappedBitmap(CBitmap& bitmap, UINT nID) {
  // LoadBitmap attaches a new handle, so a bitmap already held is released first.
  bitmap.DeleteObject();
  if (!bitmap.LoadBitmap(nID)) return FALSE;
  BITMAP bm{};
  if (!bitmap.GetBitmap(&bm)) return FALSE;
  const struct {
    COLORREF from;
    int sysColor;
  } map[] = {{RGB(0, 0, 0), COLOR_BTNTEXT},
             {RGB(128, 128, 128), COLOR_BTNSHADOW},
             {RGB(192, 192, 192), COLOR_BTNFACE},
             {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT}};
  CDC dc;
  if (!dc.CreateCompatibleDC(nullptr)) return FALSE;
  CBitmap* old = dc.SelectObject(&bitmap);
  for (int y = 0; y < bm.bmHeight; ++y) {
    for (int x = 0; x < bm.bmWidth; ++x) {
      const COLORREF c = dc.GetPixel(x, y);
      for (const auto& m : map) {
        if (c == m.from) {
          dc.SetPixel(x, y, ::GetSysColor(m.sysColor));
          break;
        }
      }
    }
  }
  // A bitmap can be selected into only one DC at a time, so it is released for the caller.
  dc.SelectObject(old);
  return TRUE;
}
