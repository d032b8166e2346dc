// Drawing in a state: an image-list image as an icon, drawn normally and embossed, an embossed
// text, and the menu font of the frame metrics.
#include <gtest/gtest.h>

#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ImageList.h"

namespace {

CWinApp theApp("ZepDrawStateTest");

// Each test gets a new window and a new one-image list; reads and clears open their own client DC,
// separate from the one that draws.
class DrawStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_POPUP | WS_VISIBLE, 0, 0, 120, 80, nullptr, nullptr));
    // A 16 x 16 red square inside a one-pixel frame of the mask grey.
    std::vector<DWORD> bits(16 * 16, 0x00FF0000);
    // Bitmap words are 0x00RRGGBB while COLORREF puts red lowest; this grey has equal channels, so
    // it matches the mask RGB(192, 192, 192) passed to Add either way.
    for (int i = 0; i < 16; ++i) bits[i] = bits[15 * 16 + i] = bits[i * 16] = bits[i * 16 + 15] = 0x00C0C0C0;
    ASSERT_TRUE(bitmap.CreateBitmap(16, 16, 1, 32, bits.data()));
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR8 | ILC_MASK, 4, 4));
    ASSERT_EQ(images.Add(&bitmap, RGB(192, 192, 192)), 0);
  }
  void TearDown() override { wnd.DestroyWindow(); }
  COLORREF At(int x, int y) {
    CClientDC dc(&wnd);
    return dc.GetPixel(x, y);
  }
  void Clear() {
    CClientDC dc(&wnd);
    dc.FillSolidRect(0, 0, 120, 80, RGB(255, 255, 255));
  }
  CWnd wnd;
  CBitmap bitmap;
  CImageList images;
};

TEST_F(DrawStateTest, IconsNormalAndEmbossed) {
  HICON icon = images.ExtractIcon(0);
  ASSERT_NE(icon, nullptr);
  // The list holds one image, although it was created with room for four.
  EXPECT_EQ(images.ExtractIcon(5), nullptr);
  Clear();
  {
    CClientDC dc(&wnd);
    EXPECT_TRUE(dc.DrawState(CPoint(10, 10), CSize(16, 16), icon, DSS_NORMAL));
  }
  // Window (18, 18) is image pixel (8, 8), well inside the red.
  EXPECT_EQ(At(18, 18), RGB(255, 0, 0));
  EXPECT_EQ(At(10, 10), RGB(255, 255, 255)) << "the masked frame stays transparent";
  Clear();
  {
    CClientDC dc(&wnd);
    EXPECT_TRUE(dc.DrawState(CPoint(10, 10), CSize(16, 16), icon, DSS_DISABLED));
  }
  EXPECT_EQ(At(18, 18), ::GetSysColor(COLOR_BTNSHADOW)) << "the shadow on top";
  // The red covers image pixels 1 to 14, so window 11 to 24; the highlight, one further, covers 12
  // to 25. Only the highlight reaches (25, 25), while at (18, 18) both fall and the shadow wins.
  EXPECT_EQ(At(25, 25), ::GetSysColor(COLOR_BTNHIGHLIGHT)) << "the highlight one pixel right and down";
  EXPECT_EQ(At(10, 18), RGB(255, 255, 255));
  ::DestroyIcon(icon);
}

TEST_F(DrawStateTest, EmbossedTextIsDrawnInTheShadow) {
  Clear();
  {
    CClientDC dc(&wnd);
    // The zero size and zero length leave both to be worked out from the string.
    EXPECT_TRUE(dc.DrawState(CPoint(4, 4), CSize(0, 0), "&Menu item", DSS_DISABLED, TRUE, 0));
  }
  // Counted over an area, since which pixels the glyphs cover depends on the font.
  int shadow = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 110; ++x) shadow += At(x, y) == ::GetSysColor(COLOR_BTNSHADOW);
  EXPECT_GT(shadow, 0) << "the text in the 3-D shadow over its highlight";
}

TEST(FrameMetrics, MenuFontIsTheToolkits) {
  NONCLIENTMETRICS m{};
  m.cbSize = sizeof m;
  ASSERT_TRUE(::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0));
  // Five 60-byte LOGFONTs and ten 4-byte integers make 340.
  EXPECT_EQ(m.cbSize, 340u);
  EXPECT_LT(m.lfMenuFont.lfHeight, 0) << "a pixel height";
  EXPECT_NE(m.lfMenuFont.lfFaceName[0], '\0');
  CFont font;
  EXPECT_TRUE(font.CreateFontIndirect(&m.lfMenuFont));
}

}  // namespace
