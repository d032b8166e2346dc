// Bitmap resources loaded with their 3-D greys in the current system colours.
#include <gtest/gtest.h>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/MappedBitmap.h"

namespace {

// Loads bitmap resource 300, selects it into a memory DC and compares its first five pixels with
// the live system colours, then checks that loading 301 fails and leaves the CBitmap without a
// handle.
CWinApp theApp("ZepMappedBitmapTest");

TEST(MappedBitmap, GreysBecomeSystemColoursOthersStay) {
  CBitmap bitmap;
  ASSERT_TRUE(AfxLoadMappedBitmap(bitmap, 300));
  BITMAP bm{};
  ASSERT_TRUE(bitmap.GetBitmap(&bm));
  ASSERT_EQ(bm.bmWidth, 5);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap* old = dc.SelectObject(&bitmap);
  EXPECT_EQ(dc.GetPixel(0, 0), ::GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(dc.GetPixel(1, 0), ::GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(dc.GetPixel(2, 0), ::GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(dc.GetPixel(3, 0), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(dc.GetPixel(4, 0), RGB(10, 200, 30));
  // Puts the DC's own bitmap back, so `bitmap` is not selected anywhere when the destructors run.
  dc.SelectObject(old);
}

TEST(MappedBitmap, MissingResourceFails) {
  CBitmap bitmap;
  EXPECT_FALSE(AfxLoadMappedBitmap(bitmap, 301));
  EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
}

}  // namespace
