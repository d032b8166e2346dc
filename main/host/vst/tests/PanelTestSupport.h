// Shared by the parameter control and panel tests: a window that records what the controls
// tell it, plain colour bitmaps, and pointer messages with client coordinates.
#pragma once

#include <string>
#include <vector>

#include "main/host/vst/ParamCtrl.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Gdi.h"

namespace paneltest {

inline LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// A bitmap of one colour.
inline void Solid(CBitmap& bitmap, int width, int height, COLORREF colour) {
  CClientDC screen(nullptr);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  bitmap.CreateCompatibleBitmap(&screen, width, height);
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, width, height, colour);
  dc.SelectObject(old);
}

struct Heard {
  UINT code;
  CParamCtrl* control;
  HWND from;
  UINT_PTR id;
};

// Records WM_NOTIFY and answers the focused-control question with `focused`.
class Owner : public CWnd {
 public:
  std::vector<Heard> heard;
  CParamCtrl* focused = nullptr;

  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_NOTIFY) {
      const auto* n = reinterpret_cast<const NMPARAMCTRL*>(l);
      heard.push_back({n->hdr.code, n->control, n->hdr.hwndFrom, n->hdr.idFrom});
      return 0;
    }
    if (m == WM_PARAMCTRL_GETFOCUSED) {
      if (focused) *reinterpret_cast<CParamCtrl**>(w) = focused;
      return 0;
    }
    return CWnd::WindowProc(m, w, l);
  }
  int Count(UINT code) const {
    int n = 0;
    for (const Heard& h : heard) n += h.code == code;
    return n;
  }
  COLORREF Pixel(int x, int y) {
    CClientDC dc(this);
    return dc.GetPixel(x, y);
  }
};

// The window's client area as 32-bit BGRA rows, top first.
inline std::vector<uint32_t> Capture(CWnd& wnd, int& width, int& height) {
  CRect client;
  wnd.GetClientRect(&client);
  width = client.Width();
  height = client.Height();
  CClientDC dc(&wnd);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap shot;
  shot.CreateCompatibleBitmap(&dc, width, height);
  CBitmap* old = mem.SelectObject(&shot);
  mem.BitBlt(0, 0, width, height, &dc, 0, 0, SRCCOPY);
  mem.SelectObject(old);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  shot.GetBitmapBits(static_cast<DWORD>(pixels.size() * 4), pixels.data());
  return pixels;
}

inline std::string ShotDir() {
  const char* d = std::getenv("ZEP_SHOT_DIR");
  return d && *d ? d : ::testing::TempDir();
}

}  // namespace paneltest
