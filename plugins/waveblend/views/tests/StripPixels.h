// How much of a mixer button's current picture a grabbed view shows where the button lies.
#pragma once

#include "platform/afx/ui/WindowImage.h"
#include "plugins/waveblend/views/MixItem.h"

namespace zep::mixview {

// The pixels of `part` (view client coordinates, inside the button) that differ from the
// button's picture at the same place.
inline int PixelsUnlikeTheButton(const CWindowImage& shot, CMixBtnItem* button, const CRect& part) {
  CBitmap* look = button->CurrentBitmap();
  if (!look) return part.Width() * part.Height();
  const CRect area = button->GetRect();
  int unlike = 0;
  for (int y = part.top; y < part.bottom; ++y)
    for (int x = part.left; x < part.right; ++x) {
      const uint32_t p = shot.Pixel(x, y);
      const COLORREF seen = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      if (seen != look->GetPixel(x - area.left, y - area.top)) ++unlike;
    }
  return unlike;
}

}  // namespace zep::mixview
