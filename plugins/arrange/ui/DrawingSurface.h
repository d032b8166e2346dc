// The canvas's drawing surface: an off-screen bitmap of the canvas size that every paint draws
// into, and a second bitmap holding the canvas background stretched once to that size. A paint
// copies the background into the off-screen bitmap, draws over it and copies the result to the
// window in one piece, so the many full redraws of the editing code never flicker.
#pragma once

#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/GdiObject.h"

class CDDBitmap {
 public:
  CDDBitmap() = default;
  ~CDDBitmap();
  CDDBitmap(const CDDBitmap&) = delete;
  CDDBitmap& operator=(const CDDBitmap&) = delete;

  // The off-screen bitmap for a window of the rectangle's size (at least 10 by 10).
  BOOL CreateWindowed(HWND window, const RECT& rect);
  // The background picture stretched to width by height; the key colour plays no part in any
  // copy.
  BOOL LoadSurfaceBitmap(UINT id, int width, int height, COLORREF key);
  // The background's part `source` copied into the off-screen bitmap at (x, y); a failure code
  // once the surface is lost or was never made.
  HRESULT BltBackground(int x, int y, const RECT& source, DWORD flags);
  // The off-screen bitmap's part `source` onto the window's device context at `dest`.
  void Present(CDC* target, const RECT& dest, const RECT& source);
  // The off-screen bitmap's device context, null once the surface is lost.
  CDC* GetSurfaceDC();
  void ReleaseSurfaceDC(CDC* dc);
  // The surface as a display change leaves it: every later copy fails until it is rebuilt.
  void Lose() { m_lost = TRUE; }
  // While set, no surface can be made, as when the display has no room left for one.
  static void RefuseSurfaces(BOOL refuse);
  int Width() const { return m_width; }
  int Height() const { return m_height; }

 private:
  void Destroy();
  CDC m_offDC, m_backDC;
  CBitmap m_off, m_back;
  CBitmap* m_oldOff = nullptr;
  CBitmap* m_oldBack = nullptr;
  int m_width = 0, m_height = 0;
  BOOL m_windowed = FALSE, m_loaded = FALSE, m_lost = FALSE;
};

namespace arrange {
// The bitmap copied at its own size with its top left at (x, y); FALSE without a loaded bitmap.
BOOL DrawBitmapAt(CDC* dc, CBitmap& bitmap, int x, int y);
}  // namespace arrange
