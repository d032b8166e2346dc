// CResBitmap: a bitmap resource copied once into a memory device context of a chosen size
// (stretched when asked), drawn from there as often as needed.
#pragma once

#include "platform/afx/ui/Gdi.h"

class CResBitmap {
 public:
  // Width and height both 0 take the bitmap's own size; with stretch and another size the
  // bitmap is scaled, else copied from its top-left corner.
  CResBitmap(CDC* reference, UINT resourceId, int width = 0, int height = 0, BOOL stretch = FALSE);
  CResBitmap(const CResBitmap&) = delete;
  CResBitmap& operator=(const CResBitmap&) = delete;
  ~CResBitmap();

  // Copies width x height to (x, y); FALSE when nothing was loaded.
  BOOL Draw(CDC* dc, int x, int y);
  BOOL IsLoaded() const { return m_loaded; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

 private:
  CDC m_memory;
  CBitmap m_bitmap;
  CBitmap* m_old = nullptr;
  int m_height = 0;
  int m_width = 0;
  BOOL m_loaded = FALSE;
};
