// A white memory bitmap the staff tests draw into and read back pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/WindowImage.h"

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

}  // namespace zep::staff::test
