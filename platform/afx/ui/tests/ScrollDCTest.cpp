// ScrollDC: the pixels inside the scroll and clip rectangles move, the uncovered part is reported.
#include <gtest/gtest.h>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ScrollDC.h"

namespace {

CWinApp theApp("ZepScrollDCTest");

// Each column gets its own red value, so a pixel read back names the column it came from: column 7
// gives RGB(70, 0, 0).
COLORREF Column(int x) { return RGB(x * 10, 0, 0); }

TEST(ScrollDC, MovesPixelsAndReportsTheUncoveredStrip) {
  const struct {
    const char* name;
    int dx, dy;
    RECT clip;
    RECT uncovered;
    int from;  // the source column that lands on column 10
  } rows[] = {
      {"right by 3", 3, 0, {0, 0, 20, 4}, {0, 0, 3, 4}, 7},
      {"left by 2", -2, 0, {0, 0, 20, 4}, {18, 0, 20, 4}, 12},
      {"right inside a clip", 3, 0, {5, 0, 15, 4}, {5, 0, 8, 4}, 7},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 20, 4));
    CBitmap* old = dc.SelectObject(&bitmap);
    for (int x = 0; x < 20; ++x) dc.FillSolidRect(x, 0, 1, 4, Column(x));
    RECT all{0, 0, 20, 4}, update{};
    ASSERT_TRUE(::ScrollDC(dc.GetSafeHdc(), row.dx, row.dy, &all, &row.clip, nullptr, &update));
    EXPECT_EQ(CRect(update), CRect(row.uncovered));
    EXPECT_EQ(dc.GetPixel(10, 2), Column(row.from));
    // With a clip starting at 5, column 2 lies outside it and keeps its own colour. Otherwise
    // column 19 is read: after the move right by 3 it holds column 16, and after the move left by
    // 2 it lies in the uncovered strip, where the old colour 19 is still expected.
    EXPECT_EQ(dc.GetPixel(row.clip.left > 0 ? 2 : 19, 1), Column(row.clip.left > 0 ? 2 : (row.dx > 0 ? 16 : 19)))
        << "outside the clip nothing changes; inside, a column moved there";
    // The bitmap is destroyed before dc at the end of the pass, so it must be deselected first.
    dc.SelectObject(old);
  }
}

TEST(ScrollDC, NoSurfaceFails) {
  RECT update{};
  EXPECT_FALSE(::ScrollDC(nullptr, 1, 0, nullptr, nullptr, nullptr, &update));
}

}  // namespace
