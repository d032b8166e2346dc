// Resource bitmaps at their own size, cut to a smaller one, stretched, and missing.
#include <gtest/gtest.h>

#include "main/trackwin/ResBitmap.h"
#include "platform/afx/ui/App.h"

namespace {

CWinApp theApp("ZepResBitmapTest");

constexpr UINT kQuad = 7001;  // 4 x 2: red, green, blue, white over four greys

COLORREF At(CBitmap& target, int x, int y) { return target.GetPixel(x, y); }

// Draws the bitmap at (1, 1) into a 10 x 6 black surface and hands the surface back.
void DrawInto(CResBitmap& b, CBitmap& surface, BOOL& drawn) {
  CClientDC screen(nullptr);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  surface.CreateCompatibleBitmap(&screen, 10, 6);
  CBitmap* old = dc.SelectObject(&surface);
  dc.FillSolidRect(0, 0, 10, 6, RGB(0, 0, 0));
  drawn = b.Draw(&dc, 1, 1);
  dc.SelectObject(old);
}

TEST(ResBitmap, OwnSizeCutAndStretchedCopies) {
  CClientDC screen(nullptr);
  struct Row {
    const char* name;
    int width, height;
    BOOL stretch;
    int expectWidth, expectHeight;
    // Expected colours at surface points (offset 1, 1 by the draw).
    struct {
      int x, y;
      COLORREF c;
    } points[3];
  } rows[] = {
      {"own size", 0, 0, FALSE, 4, 2, {{1, 1, RGB(255, 0, 0)}, {4, 2, RGB(100, 110, 120)}, {5, 1, RGB(0, 0, 0)}}},
      {"cut from the top left", 2, 1, FALSE, 2, 1, {{2, 1, RGB(0, 255, 0)}, {3, 1, RGB(0, 0, 0)}, {1, 2, RGB(0, 0, 0)}}},
      {"stretched twice", 8, 4, TRUE, 8, 4, {{3, 2, RGB(0, 255, 0)}, {8, 4, RGB(100, 110, 120)}, {8, 1, RGB(255, 255, 255)}}},
      {"same size, stretch asked", 4, 2, TRUE, 4, 2, {{3, 1, RGB(0, 0, 255)}, {1, 2, RGB(10, 20, 30)}, {5, 3, RGB(0, 0, 0)}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CResBitmap b(&screen, kQuad, row.width, row.height, row.stretch);
    ASSERT_TRUE(b.IsLoaded());
    EXPECT_EQ(b.Width(), row.expectWidth);
    EXPECT_EQ(b.Height(), row.expectHeight);
    CBitmap surface;
    BOOL drawn = FALSE;
    DrawInto(b, surface, drawn);
    EXPECT_TRUE(drawn);
    for (const auto& p : row.points) EXPECT_EQ(At(surface, p.x, p.y), p.c) << p.x << "," << p.y;
  }
}

TEST(ResBitmap, AMissingResourceDrawsNothing) {
  CClientDC screen(nullptr);
  CResBitmap missing(&screen, 7999, 10, 10, TRUE);
  EXPECT_FALSE(missing.IsLoaded());
  CBitmap surface;
  BOOL drawn = TRUE;
  DrawInto(missing, surface, drawn);
  EXPECT_FALSE(drawn);
  EXPECT_EQ(At(surface, 1, 1), RGB(0, 0, 0));
  CResBitmap noContext(nullptr, kQuad);
  EXPECT_FALSE(noContext.IsLoaded());
}

}  // namespace
