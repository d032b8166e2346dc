// A white memory bitmap the staff tests draw into and read back pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/WindowImage.h"

// Boxes in failure messages as their edges.
inline void PrintTo(const CRect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}

namespace zep::staff::test {

struct Canvas {
  static constexpr COLORREF kWhite = RGB(255, 255, 255);
  CDC dc;
  CBitmap bmp;
  CBitmap* old = nullptr;
  int w, h;
  Canvas(int width, int height) : w(width), h(height) {
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(&dc, w, h);
    old = dc.SelectObject(&bmp);
    Clear();
  }
  ~Canvas() { dc.SelectObject(old); }
  void Clear() { dc.FillSolidRect(0, 0, w, h, kWhite); }
  bool Dark(int x, int y) { return (dc.GetPixel(x, y) & 0xFFFFFF) != kWhite; }
  std::vector<uint32_t> Pixels() {
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    bmp.GetBitmapBits(static_cast<DWORD>(px.size() * 4), px.data());
    return px;
  }
  int Ink() {
    int n = 0;
    for (uint32_t p : Pixels()) n += (p & 0xFFFFFF) != 0xFFFFFF;
    return n;
  }
  int InkIn(const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Dark(x, y);
    return n;
  }
  // The rows of column x in [from, to) that hold ink.
  std::vector<int> InkRows(int x, int from, int to) {
    std::vector<int> rows;
    for (int y = from; y < to; ++y)
      if (Dark(x, y)) rows.push_back(y);
    return rows;
  }
  // The box of the pixels of a colour inside `area` that are not of that colour in `before` (all
  // of them without it); empty when there are none.
  CRect ColourBox(COLORREF colour, const RECT& area, Canvas* before = nullptr) {
    return BoxOf(area, [&](int x, int y) {
      return (dc.GetPixel(x, y) & 0xFFFFFF) == colour && !(before && (before->dc.GetPixel(x, y) & 0xFFFFFF) == colour);
    });
  }
  // The box of the inked pixels inside `area`, the smoothed edges of glyphs included.
  CRect InkBox(const RECT& area) {
    return BoxOf(area, [&](int x, int y) { return Dark(x, y); });
  }
  // The box of the points of `area` on the canvas that `hit` takes; empty when there are none.
  template <typename Hit>
  CRect BoxOf(const RECT& area, Hit hit) {
    CRect box(0, 0, 0, 0);
    for (int y = std::max<int>(0, area.top); y < std::min<int>(h, area.bottom); ++y)
      for (int x = std::max<int>(0, area.left); x < std::min<int>(w, area.right); ++x) {
        if (!hit(x, y)) continue;
        if (box.IsRectEmpty()) {
          box = CRect(x, y, x + 1, y + 1);
        } else {
          box.left = std::min<LONG>(box.left, x);
          box.right = std::max<LONG>(box.right, x + 1);
          box.top = std::min<LONG>(box.top, y);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
      }
    return box;
  }
  BOOL Save(const std::string& path) {
    const std::vector<uint32_t> px = Pixels();
    return CWindowImage::FromRgb32(px.data(), w, h).SavePng(path);
  }
  // Into the folder of the tests' pictures, when there is one.
  void SaveShot(const char* name) {
    if (const char* dir = std::getenv("ZEP_SHOT_DIR")) {
      EXPECT_TRUE(Save(std::string(dir) + "/" + name));
    }
  }
};

// A canvas with the music font selected, as the staff draws.
struct MusicCanvas : Canvas {
  CFont music;
  CFont* oldFont = nullptr;
  MusicCanvas(int width, int height, int musicHeight) : Canvas(width, height) {
    dc.SetBkMode(TRANSPARENT);
    music.CreateFont(musicHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 4, 2, 2, VARIABLE_PITCH, "ZVmusic3");
    oldFont = dc.SelectObject(&music);
  }
  ~MusicCanvas() { dc.SelectObject(oldFont); }
  // The rows of column x that hold ink.
  std::vector<int> InkRows(int x) { return Canvas::InkRows(x, 0, h); }
};

}  // namespace zep::staff::test
