// Drawing into memory DCs: raster operations, exact rectangle coverage, clipping, mapping,
// text measurement, block transfers, window painting, a two-page PDF print, and device-
// independent bitmaps (drawn, their palettes, bitmap resources as packed DIBs).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>

#include <climits>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Dib.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/HalftoneBrush.h"
#include "platform/afx/ui/Resource.h"

namespace {

// A memory DC with a w x h bitmap filled white.
struct Canvas {
  CDC dc;
  CBitmap bmp;
  CBitmap* old = nullptr;
  Canvas(int w, int h) {
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(&dc, w, h);
    old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
  }
  ~Canvas() { dc.SelectObject(old); }
  COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
  int Count(COLORREF c, int w, int h) {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += At(x, y) == c;
    return n;
  }
  std::vector<COLORREF> Row(int y, int w) {
    std::vector<COLORREF> r;
    for (int x = 0; x < w; ++x) r.push_back(At(x, y));
    return r;
  }
};

// Every pixel of the canvas as a string, to compare states.
std::string Snapshot(Canvas& c, int w, int h) {
  std::string s;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s += std::to_string(c.At(x, y)) + ",";
  return s;
}

TEST(Gdi, NotXorPenLineDrawnTwiceLeavesTheBitmapUnchanged) {
  Canvas c(64, 48);
  // A background with some structure, so the test is not only about white.
  c.dc.FillSolidRect(10, 10, 30, 20, RGB(30, 120, 200));
  c.dc.FillSolidRect(0, 30, 64, 5, RGB(250, 10, 10));
  std::string before = Snapshot(c, 64, 48);
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* old = c.dc.SelectObject(&pen);
  c.dc.SetROP2(R2_NOTXORPEN);
  c.dc.MoveTo(2, 3);
  c.dc.LineTo(60, 40);
  c.dc.Rectangle(5, 5, 50, 35);  // a rubber band rectangle too
  std::string drawn = Snapshot(c, 64, 48);
  EXPECT_NE(drawn, before);
  c.dc.MoveTo(2, 3);
  c.dc.LineTo(60, 40);
  c.dc.Rectangle(5, 5, 50, 35);
  EXPECT_EQ(Snapshot(c, 64, 48), before);
  c.dc.SelectObject(old);
}

TEST(Gdi, RasterOpsOfPensTable) {
  struct Case { int rop; COLORREF pen; COLORREF bg; COLORREF want; };
  const Case cases[] = {
      {R2_COPYPEN, RGB(10, 20, 30), RGB(255, 255, 255), RGB(10, 20, 30)},
      {R2_XORPEN, RGB(255, 0, 0), RGB(255, 255, 0), RGB(0, 255, 0)},
      {R2_NOTXORPEN, RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0)},
      {R2_NOTXORPEN, RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255)},
      {R2_NOT, RGB(0, 0, 0), RGB(0, 255, 0), RGB(255, 0, 255)},
      {R2_MASKPEN, RGB(255, 0, 0), RGB(255, 255, 0), RGB(255, 0, 0)},
      {R2_MERGEPEN, RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 0, 255)},
      {R2_NOP, RGB(0, 0, 0), RGB(1, 2, 3), RGB(1, 2, 3)},
  };
  for (const Case& k : cases) {
    Canvas c(8, 8);
    c.dc.FillSolidRect(0, 0, 8, 8, k.bg);
    CPen pen(PS_SOLID, 1, k.pen);
    CPen* old = c.dc.SelectObject(&pen);
    c.dc.SetROP2(k.rop);
    c.dc.MoveTo(0, 4);
    c.dc.LineTo(8, 4);
    EXPECT_EQ(c.At(3, 4), k.want) << "rop " << k.rop;
    EXPECT_EQ(c.At(3, 2), k.bg) << "rop " << k.rop;
    c.dc.SelectObject(old);
  }
}

TEST(Gdi, RectanglesCoverExactlyTheirPixels) {
  Canvas c(40, 40);
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  c.dc.FillSolidRect(5, 6, 10, 4, red);  // [5,15) x [6,10)
  EXPECT_EQ(c.Count(red, 40, 40), 40);
  EXPECT_EQ(c.At(5, 6), red);
  EXPECT_EQ(c.At(14, 9), red);
  EXPECT_EQ(c.At(15, 9), RGB(255, 255, 255));
  EXPECT_EQ(c.dc.GetBkColor(), red);  // FillSolidRect leaves the background colour set
  // Draw3dRect: the top-left colour on the top and left edges, the other on the right and bottom.
  c.dc.Draw3dRect(20, 20, 10, 8, red, blue);
  EXPECT_EQ(c.At(20, 20), red);
  EXPECT_EQ(c.At(28, 20), red);
  EXPECT_EQ(c.At(29, 20), blue);
  EXPECT_EQ(c.At(20, 27), blue);
  EXPECT_EQ(c.At(25, 24), RGB(255, 255, 255));
  // Rectangle with a pen: the outline inside [x1,x2) x [y1,y2).
  Canvas r(20, 20);
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CBrush brush(RGB(0, 255, 0));
  r.dc.SelectObject(&pen);
  r.dc.SelectObject(&brush);
  r.dc.Rectangle(2, 2, 12, 8);
  EXPECT_EQ(r.At(2, 2), RGB(0, 0, 0));
  EXPECT_EQ(r.At(11, 7), RGB(0, 0, 0));
  EXPECT_EQ(r.At(12, 7), RGB(255, 255, 255));
  EXPECT_EQ(r.At(5, 5), RGB(0, 255, 0));
  EXPECT_EQ(r.Count(RGB(0, 0, 0), 20, 20), 2 * 10 + 2 * 4);
}

TEST(Gdi, ClippingAndMappingModes) {
  Canvas c(50, 50);
  c.dc.IntersectClipRect(10, 10, 20, 20);
  c.dc.FillSolidRect(0, 0, 50, 50, RGB(0, 0, 0));
  EXPECT_EQ(c.Count(RGB(0, 0, 0), 50, 50), 100);
  CRect box;
  c.dc.GetClipBox(&box);
  EXPECT_EQ(box, CRect(10, 10, 20, 20));
  c.dc.SelectClipRgn(nullptr);
  // The viewport origin moves logical (0,0).
  c.dc.SetViewportOrg(30, 30);
  c.dc.SetPixel(1, 2, RGB(255, 0, 0));
  c.dc.SetViewportOrg(0, 0);
  EXPECT_EQ(c.At(31, 32), RGB(255, 0, 0));
  // Anisotropic: 100 logical units over 50 pixels.
  c.dc.SetMapMode(MM_ANISOTROPIC);
  c.dc.SetWindowExt(100, 100);
  c.dc.SetViewportExt(50, 50);
  CPoint p(40, 80);
  c.dc.LPtoDP(&p);
  EXPECT_EQ(p, CPoint(20, 40));
  c.dc.DPtoLP(&p);
  EXPECT_EQ(p, CPoint(40, 80));
  // Fixed modes: y grows upwards, 0.1 mm units at 96 dpi.
  c.dc.SetMapMode(MM_LOMETRIC);
  CPoint q(254, -254);
  c.dc.LPtoDP(&q);
  EXPECT_EQ(q, CPoint(96, 96));
}

// The faces the program names are drawn in faces of their widths: "Arial", "Times New Roman" and
// "Courier New" measure the characters of a text as their own advance widths give them (per 1000
// of the em) and give the average character width their own tables hold (904, 821 and 1229 per
// 2048 of the em: 6, 5 and 8 pixels at 10 points); "MS Sans Serif" averages 5 pixels a character
// at 8 points (11 pixels to the em), within 5 %, over the letters and the space weighted by how
// often they come in English text.
TEST(Gdi, TheProgramsFacesMeasureAsTheirOwnWidths) {
  Canvas c(10, 10);
  const struct {
    const char* face;
    int helloWorld;  // the advances of "Hello World" at an em of 1000 pixels
    int average;     // tmAveCharWidth at 10 points (an em of 13 pixels)
  } kFaces[] = {{"Arial", 5167, 6}, {"Times New Roman", 5027, 5}, {"Courier New", 6600, 8}};
  for (const auto& f : kFaces) {
    SCOPED_TRACE(f.face);
    CFont font, ten;
    ASSERT_TRUE(font.CreateFont(-1000, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, f.face));
    ASSERT_TRUE(ten.CreateFont(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, f.face));
    CFont* old = c.dc.SelectObject(&font);
    int advances = 0;
    for (const char ch : std::string("Hello World")) advances += c.dc.GetTextExtent(&ch, 1).cx;
    EXPECT_NEAR(advances, f.helloWorld, f.helloWorld / 200);
    c.dc.SelectObject(&ten);
    TEXTMETRIC tm{};
    ASSERT_TRUE(c.dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmAveCharWidth, f.average);
    c.dc.SelectObject(old);
  }
  static const std::pair<char, int> kWeights[] = {
      {'a', 64}, {'b', 14}, {'c', 27}, {'d', 35}, {'e', 100}, {'f', 20}, {'g', 14}, {'h', 42}, {'i', 63},
      {'j', 3},  {'k', 6},  {'l', 35}, {'m', 20}, {'n', 56},  {'o', 56}, {'p', 17}, {'q', 4},  {'r', 49},
      {'s', 56}, {'t', 71}, {'u', 31}, {'v', 10}, {'w', 18},  {'x', 3},  {'y', 18}, {'z', 2},  {' ', 166}};
  // At a hundred times the size, so that no pixel rounding blurs the average.
  CFont sans, eight;
  ASSERT_TRUE(sans.CreateFont(-1100, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif"));
  ASSERT_TRUE(eight.CreatePointFont(80, "MS Sans Serif"));
  CFont* old = c.dc.SelectObject(&sans);
  double sum = 0;
  for (const auto& [ch, weight] : kWeights) sum += c.dc.GetTextExtent(&ch, 1).cx * weight;
  EXPECT_NEAR(sum / 1000 / 100, 5.0, 0.25);
  c.dc.SelectObject(&eight);
  TEXTMETRIC tm{};
  ASSERT_TRUE(c.dc.GetTextMetrics(&tm));
  EXPECT_EQ(tm.tmAveCharWidth, 5);
  c.dc.SelectObject(old);
}

// Widths are kept per font: the same text measured again in another font has that font's width,
// and a centred text lands at the same place each time it is drawn.
TEST(Gdi, TextWidthsBelongToTheirFont) {
  Canvas c(300, 100);
  CFont small, large;
  ASSERT_TRUE(small.CreatePointFont(80, "MS Sans Serif"));
  ASSERT_TRUE(large.CreatePointFont(240, "MS Sans Serif"));
  c.dc.SelectObject(&small);
  const int a = c.dc.GetTextExtent("Am7", 3).cx;
  c.dc.SelectObject(&large);
  const int b = c.dc.GetTextExtent("Am7", 3).cx;
  EXPECT_GT(b, 2 * a);
  c.dc.SelectObject(&small);
  EXPECT_EQ(c.dc.GetTextExtent("Am7", 3).cx, a);
  c.dc.SelectObject(&large);
  c.dc.SetBkMode(TRANSPARENT);
  auto leftInk = [&] {
    c.dc.FillSolidRect(0, 0, 300, 100, RGB(255, 255, 255));
    CRect r(0, 0, 300, 100);
    c.dc.DrawText("Am7", 3, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    for (int x = 0; x < 300; ++x)
      for (int y = 0; y < 100; ++y)
        if (c.At(x, y) != RGB(255, 255, 255)) return x;
    return -1;
  };
  const int first = leftInk();
  EXPECT_NEAR(first, (300 - b) / 2, 4);
  EXPECT_EQ(leftInk(), first);
  c.dc.SelectObject(&small);
  EXPECT_NEAR(leftInk(), (300 - a) / 2, 4) << "the small font's width centres it";
}

// DrawText leaves no pixel outside its rectangle, whatever part of the text fits, and a text that
// fits draws as it does unclipped; drawn again (its glyphs kept) it gives the same pixels.
TEST(Gdi, DrawTextKeepsToItsRectangle) {
  constexpr int W = 300, H = 100;
  Canvas c(W, H);
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(240, "MS Sans Serif"));
  c.dc.SelectObject(&font);
  c.dc.SetBkMode(TRANSPARENT);
  c.dc.SetTextColor(RGB(0, 0, 0));
  const char* text = "Wyjf";
  const CSize ext = c.dc.GetTextExtent(text, 4);
  ASSERT_GT(ext.cx, 20);
  const auto draw = [&](CRect r, UINT flags) {
    c.dc.FillSolidRect(0, 0, W, H, RGB(255, 255, 255));
    c.dc.DrawText(text, 4, &r, flags | DT_SINGLELINE);
    return Snapshot(c, W, H);
  };
  const auto inkOutside = [&](const CRect& r) {
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) n += !r.PtInRect(CPoint(x, y)) && c.At(x, y) != RGB(255, 255, 255);
    return n;
  };
  struct Case {
    const char* what;
    CRect rect;
    UINT flags;
  };
  const int half = ext.cx / 2;
  const Case cases[] = {
      {"room all round", CRect(20, 10, 280, 90), DT_LEFT | DT_VCENTER},
      {"room all round, centred", CRect(20, 10, 280, 90), DT_CENTER | DT_VCENTER},
      {"half the width", CRect(20, 10, 20 + half, 90), DT_LEFT | DT_VCENTER},
      {"half the width, right-aligned", CRect(20, 10, 20 + half, 90), DT_RIGHT | DT_VCENTER},
      {"half the width, centred", CRect(20, 10, 20 + half, 90), DT_CENTER | DT_VCENTER},
      {"the exact width", CRect(20, 10, 20 + ext.cx, 90), DT_LEFT | DT_VCENTER},
      {"a low strip", CRect(20, 45, 280, 52), DT_LEFT | DT_VCENTER},
      {"the top only", CRect(20, 10, 280, 10 + ext.cy / 2), DT_LEFT | DT_TOP},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string first = draw(k.rect, k.flags);
    EXPECT_EQ(inkOutside(k.rect), 0);
    EXPECT_GT(c.Count(RGB(0, 0, 0), W, H), 0) << "some of the text shows";
    EXPECT_EQ(draw(k.rect, k.flags), first) << "drawn again";
  }
  // A text with room to spare is the same clipped or not.
  const CRect roomy(20, 10, 280, 90);
  EXPECT_EQ(draw(roomy, DT_LEFT | DT_VCENTER), draw(roomy, DT_LEFT | DT_VCENTER | DT_NOCLIP));
  EXPECT_EQ(draw(roomy, DT_CENTER | DT_VCENTER), draw(roomy, DT_CENTER | DT_VCENTER | DT_NOCLIP));
}

TEST(Gdi, TextMeasureCalcRectAndEllipsis) {
  Canvas c(200, 100);
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(90, "MS Sans Serif"));
  c.dc.SelectObject(&font);
  TEXTMETRIC tm;
  ASSERT_TRUE(c.dc.GetTextMetrics(&tm));
  EXPECT_GT(tm.tmHeight, 8);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  CSize one = c.dc.GetTextExtent("Hello", 5);
  CSize two = c.dc.GetTextExtent("HelloHello", 10);
  EXPECT_NEAR(two.cx, 2 * one.cx, 1);
  EXPECT_EQ(one.cy, tm.tmHeight);
  // CALCRECT: one line per '\n', width of the widest; the text is not drawn.
  CRect r(0, 0, 0, 0);
  int h = c.dc.DrawText("Audio Device\nwas changed.", -1, &r, DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(h, 2 * tm.tmHeight);
  EXPECT_EQ(r.Height(), 2 * tm.tmHeight);
  EXPECT_EQ(r.Width(), std::max(c.dc.GetTextExtent("Audio Device", 12).cx, c.dc.GetTextExtent("was changed.", 12).cx));
  EXPECT_EQ(c.Count(RGB(255, 255, 255), 200, 100), 200 * 100);
  // Prefix: '&' is hidden (and underlines), '&&' shows one '&'.
  CRect p1(0, 0, 0, 0), p2(0, 0, 0, 0);
  c.dc.DrawText("&File", -1, &p1, DT_CALCRECT | DT_SINGLELINE);
  c.dc.DrawText("File", -1, &p2, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(p1.Width(), p2.Width());
  // END_ELLIPSIS keeps text inside its rectangle; VCENTER centres one line.
  c.dc.SetBkMode(TRANSPARENT);
  CRect narrow(10, 20, 60, 60);
  c.dc.DrawText("A rather long label that cannot fit", -1, &narrow, DT_SINGLELINE | DT_END_ELLIPSIS | DT_VCENTER);
  int inked = 0, outside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      if (c.At(x, y) != RGB(255, 255, 255)) (narrow.PtInRect(CPoint(x, y)) ? inked : outside)++;
  EXPECT_GT(inked, 20);
  EXPECT_EQ(outside, 0);
}

TEST(Gdi, BlitsBetweenMemoryDCs) {
  Canvas src(10, 10), dst(20, 20);
  src.dc.FillSolidRect(0, 0, 10, 10, RGB(0, 255, 0));
  src.dc.FillSolidRect(2, 2, 3, 3, RGB(255, 0, 255));
  dst.dc.FillSolidRect(0, 0, 20, 20, RGB(255, 0, 0));
  std::string before = Snapshot(dst, 20, 20);
  // SRCINVERT twice restores the destination.
  dst.dc.BitBlt(5, 5, 10, 10, &src.dc, 0, 0, SRCINVERT);
  EXPECT_EQ(dst.At(5, 5), RGB(255, 255, 0));
  dst.dc.BitBlt(5, 5, 10, 10, &src.dc, 0, 0, SRCINVERT);
  EXPECT_EQ(Snapshot(dst, 20, 20), before);
  dst.dc.BitBlt(0, 0, 10, 10, &src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.At(3, 3), RGB(255, 0, 255));
  EXPECT_EQ(dst.At(10, 10), RGB(255, 0, 0));
  // Colour-keyed copy leaves the key colour's pixels alone.
  Canvas keyed(20, 20);
  keyed.dc.FillSolidRect(0, 0, 20, 20, RGB(0, 0, 255));
  keyed.dc.TransparentBlt(0, 0, 10, 10, &src.dc, 0, 0, 10, 10, RGB(255, 0, 255));
  EXPECT_EQ(keyed.At(3, 3), RGB(0, 0, 255));
  EXPECT_EQ(keyed.At(0, 0), RGB(0, 255, 0));
  // Stretching doubles.
  Canvas big(20, 20);
  big.dc.StretchBlt(0, 0, 20, 20, &src.dc, 0, 0, 10, 10, SRCCOPY);
  EXPECT_EQ(big.At(5, 5), RGB(255, 0, 255));
  EXPECT_EQ(big.At(11, 11), RGB(0, 255, 0));
}

// A one-bit bitmap reads as two colours: what is light in it becomes the destination's
// background colour, the rest its text colour; a memory DC made for a printer maps its metric
// units at the printer's resolution, so a page drawn into it copies back at its own size.
TEST(Gdi, AOneBitPageOfAPrinterCopiesBackInTwoColours) {
  CBitmap page;
  CDC preview;
  ASSERT_TRUE(preview.CreatePreviewDC(&page, 2100, 2970, 100));
  ASSERT_GT(preview.StartDoc("mono"), 0);
  ASSERT_GT(preview.StartPage(), 0);
  preview.SetMapMode(MM_LOMETRIC);
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(&preview));
  EXPECT_EQ(mem.GetDeviceCaps(LOGPIXELSX), 100);
  CRect device(0, 0, 2100, -2970);
  preview.LPtoDP(&device);
  device.NormalizeRect();
  CBitmap bits;
  ASSERT_TRUE(bits.CreateBitmap(device.Width(), device.Height(), 1, 1, nullptr));
  CBitmap* old = mem.SelectObject(&bits);
  mem.PatBlt(0, 0, device.Width(), device.Height(), WHITENESS);
  mem.SetMapMode(MM_LOMETRIC);
  // Light grey, dark grey and a colour, 10 mm squares 10 mm apart from the top left.
  const COLORREF colours[] = {RGB(200, 200, 200), RGB(90, 90, 90), RGB(0, 0, 128)};
  for (int i = 0; i < 3; ++i) mem.FillSolidRect(CRect(100 + 200 * i, -100, 200 + 200 * i, -200), colours[i]);
  preview.SetTextColor(RGB(0, 0, 0));
  preview.SetBkColor(RGB(255, 255, 255));
  EXPECT_TRUE(preview.BitBlt(0, 0, 2100, -2970, &mem, 0, 0, SRCCOPY));
  mem.SelectObject(old);
  preview.EndPage();
  preview.EndDoc();
  BITMAP bm{};
  ASSERT_TRUE(page.GetBitmap(&bm));
  CDC read;
  read.CreateCompatibleDC(nullptr);
  CBitmap* before = read.SelectObject(&page);
  // At 100 dpi 10 mm is 39.4 pixels: each square's middle, and the paper between.
  const int middle = static_cast<int>(150 * 100 / 254.0);
  EXPECT_EQ(read.GetPixel(middle, middle), RGB(255, 255, 255)) << "light grey is the background";
  EXPECT_EQ(read.GetPixel(static_cast<int>(350 * 100 / 254.0), middle), RGB(0, 0, 0)) << "dark grey is the text colour";
  EXPECT_EQ(read.GetPixel(static_cast<int>(550 * 100 / 254.0), middle), RGB(0, 0, 0)) << "navy is the text colour";
  EXPECT_EQ(read.GetPixel(static_cast<int>(450 * 100 / 254.0), middle), RGB(255, 255, 255));
  // The square's edges where the metric units put them, within a pixel.
  for (int x = static_cast<int>(300 * 100 / 254.0) - 1; x <= static_cast<int>(300 * 100 / 254.0) + 2; ++x)
    if (read.GetPixel(x, middle) == RGB(0, 0, 0)) {
      EXPECT_NEAR(x, 300 * 100 / 254.0, 1.0);
      break;
    }
  read.SelectObject(before);
}

// Shrinking a picture of thin lines: by default rows are dropped and some lines vanish; with
// HALFTONE the rows are averaged and every line leaves a grey row.
TEST(Gdi, AHalftoneStretchKeepsEveryThinLineOfAShrunkPicture) {
  Canvas src(100, 100);
  for (int y = 5; y < 100; y += 10) src.dc.FillSolidRect(0, y, 100, 1, RGB(0, 0, 0));
  auto shownLines = [&](int mode) {
    Canvas dst(30, 30);
    EXPECT_EQ(dst.dc.SetStretchBltMode(mode), BLACKONWHITE);
    dst.dc.StretchBlt(0, 0, 30, 30, &src.dc, 0, 0, 100, 100, SRCCOPY);
    int lines = 0;
    for (int k = 0; k < 10; ++k) {
      // Line k lies at source row 10k + 5, about row 3k + 1.5 of the shrunk picture.
      bool seen = false;
      for (int y = std::max(0, 3 * k); y <= std::min(29, 3 * k + 2); ++y)
        seen = seen || GetRValue(dst.At(15, y)) < 230;
      lines += seen;
    }
    return lines;
  };
  EXPECT_LT(shownLines(COLORONCOLOR), 10);
  EXPECT_EQ(shownLines(HALFTONE), 10);
}

class Painter : public CWnd {
 public:
  int paints = 0;
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    ++paints;
    dc.FillSolidRect(&dc.m_ps.rcPaint, RGB(0, 0, 200));
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Painter, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(Gdi, TheHalftoneBrushInvertsEveryOtherPixelAndASecondPassRestores) {
  constexpr int kW = 20, kH = 12;
  Canvas c(kW, kH);
  const COLORREF kLeft = RGB(255, 255, 255), kRight = RGB(10, 20, 200);
  c.dc.FillSolidRect(10, 0, 10, kH, kRight);
  const std::string before = Snapshot(c, kW, kH);
  CBrush* halftone = GetHalftoneBrush();
  ASSERT_NE(halftone, nullptr);
  EXPECT_EQ(GetHalftoneBrush(), halftone) << "one brush for the program";
  CBrush* old = c.dc.SelectObject(halftone);
  const CRect band(2, 3, 17, 9);
  ASSERT_TRUE(c.dc.PatBlt(band.left, band.top, band.Width(), band.Height(), PATINVERT));
  int inverted = 0, kept = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const COLORREF was = x < 10 ? kLeft : kRight, now = c.At(x, y);
      if (!band.PtInRect(CPoint(x, y))) {
        EXPECT_EQ(now, was) << x << "," << y << " is outside the band";
        continue;
      }
      // Horizontal and vertical neighbours differ: a checkerboard.
      const bool flipped = now == (was ^ 0x00FFFFFFu);
      EXPECT_TRUE(flipped || now == was) << x << "," << y;
      EXPECT_EQ(flipped, (x + y) % 2 == 1) << x << "," << y;
      (flipped ? inverted : kept) += 1;
    }
  EXPECT_EQ(inverted, kept) << "half the band";
  ASSERT_TRUE(c.dc.PatBlt(band.left, band.top, band.Width(), band.Height(), PATINVERT));
  EXPECT_EQ(Snapshot(c, kW, kH), before) << "a second pass takes the band away";
  // Copied, the pattern itself shows: black and white pixels in turn.
  ASSERT_TRUE(c.dc.PatBlt(0, 0, 4, 2, PATCOPY));
  EXPECT_EQ(c.Row(0, 4), (std::vector<COLORREF>{RGB(0, 0, 0), kLeft, RGB(0, 0, 0), kLeft}));
  EXPECT_EQ(c.Row(1, 4), (std::vector<COLORREF>{kLeft, RGB(0, 0, 0), kLeft, RGB(0, 0, 0)}));
  c.dc.SelectObject(old);
}

TEST(Gdi, InvalidateAndUpdatePaintOnlyTheInvalidPart) {
  Painter w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr));
  w.UpdateWindow();
  EXPECT_EQ(w.paints, 1);
  w.UpdateWindow();
  EXPECT_EQ(w.paints, 1);  // nothing invalid: no WM_PAINT
  CClientDC client(&w);
  client.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
  CRect part(0, 0, 10, 10);
  w.InvalidateRect(&part, FALSE);
  CRect upd;
  EXPECT_TRUE(w.GetUpdateRect(&upd));
  EXPECT_EQ(upd, part);
  w.UpdateWindow();
  EXPECT_EQ(w.paints, 2);
  EXPECT_EQ(client.GetPixel(5, 5), RGB(0, 0, 200));
  EXPECT_EQ(client.GetPixel(15, 5), RGB(255, 255, 255));
  // Scrolling moves the pixels and invalidates the uncovered strip.
  w.ScrollWindow(0, 10);
  EXPECT_TRUE(w.GetUpdateRect(&upd));
  EXPECT_EQ(upd, CRect(0, 0, 40, 10));
  EXPECT_EQ(client.GetPixel(5, 15), RGB(0, 0, 200));
  w.DestroyWindow();
}

// DCs still out when their window is destroyed: drawing through them does nothing, they answer
// no pixels, and releasing them afterwards frees what they held.
TEST(Gdi, ClientDCsOutliveTheirWindow) {
  Painter w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr));
  auto client = std::make_unique<CClientDC>(&w);
  auto second = std::make_unique<CClientDC>(&w);
  client->FillSolidRect(0, 0, 40, 30, RGB(0, 255, 0));
  EXPECT_EQ(second->GetPixel(5, 5), RGB(0, 255, 0));
  w.DestroyWindow();
  client->FillSolidRect(0, 0, 40, 30, RGB(255, 0, 0));
  client->MoveTo(0, 0);
  client->LineTo(39, 29);
  client->TextOut(2, 2, "gone", 4);
  EXPECT_EQ(client->GetPixel(5, 5), 0xFFFFFFFFu);
  second.reset();
  client.reset();
}

// The ink of a canvas: its box, and the row of the box with the most ink.
struct Ink {
  CRect box{INT_MAX, INT_MAX, -1, -1};
  int widestRow = -1;
};
Ink InkOf(Canvas& c, int w, int h) {
  c.dc.SetMapMode(MM_TEXT);  // pixels are read in device units
  Ink ink;
  int best = 0;
  for (int y = 0; y < h; ++y) {
    int n = 0;
    for (int x = 0; x < w; ++x) {
      if (c.At(x, y) == RGB(255, 255, 255)) continue;
      ++n;
      ink.box.left = std::min<int>(ink.box.left, x);
      ink.box.right = std::max<int>(ink.box.right, x + 1);
      ink.box.top = std::min<int>(ink.box.top, y);
      ink.box.bottom = std::max<int>(ink.box.bottom, y + 1);
    }
    if (n > best) best = n, ink.widestRow = y;
  }
  return ink;
}

TEST(Gdi, TextStandsUprightUnderAMetricMapping) {
  // 0.1 mm units, y up, at the memory DC's 96 dpi: 254 units are 96 pixels.
  CFont font;
  ASSERT_TRUE(font.CreateFont(-254, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, "Times New Roman"));
  {
    Canvas c(400, 300);
    c.dc.SetMapMode(MM_LOMETRIC);
    c.dc.SelectObject(&font);
    c.dc.SetBkMode(TRANSPARENT);
    // The size is logical, as the font's height.
    CSize extent = c.dc.GetTextExtent("T", 1);
    EXPECT_GT(extent.cy, 254);
    EXPECT_LT(extent.cy, 400);
    c.dc.TextOut(254, -254, "T", 1);
    Ink ink = InkOf(c, 400, 300);
    // The cell hangs down the page from the point; the bar of the T is its top.
    EXPECT_GE(ink.box.top, 96);
    EXPECT_LT(ink.box.bottom, 96 + 130);
    EXPECT_LT(ink.widestRow, ink.box.top + ink.box.Height() / 4);
    c.dc.SelectStockObject(SYSTEM_FONT);
  }
  {
    // A rectangle from y 0 down to -1270: one line at its bottom, centred.
    Canvas c(1000, 500);
    c.dc.SetMapMode(MM_LOMETRIC);
    c.dc.SelectObject(&font);
    c.dc.SetBkMode(TRANSPARENT);
    CRect r(0, 0, 2540, -1270);
    c.dc.DrawText("T", 1, &r, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    Ink ink = InkOf(c, 1000, 500);
    EXPECT_NEAR((ink.box.left + ink.box.right) / 2, 480, 8);
    EXPECT_LE(ink.box.bottom, 480);
    EXPECT_GT(ink.box.top, 480 - 130);
    EXPECT_LT(ink.widestRow, ink.box.top + ink.box.Height() / 4);
    c.dc.SelectStockObject(SYSTEM_FONT);
  }
}

// A tie's lens: two curves between the same ends, the upper one through y 15 at the middle,
// the lower one through 19.5, in units of s; then a triangle drawn with lines.
void DrawLensAndTriangle(CDC& dc, int s, bool stroke) {
  CBrush black(RGB(0, 0, 0));
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CBrush* oldBrush = dc.SelectObject(&black);
  CPen* oldPen = dc.SelectObject(&red);
  const POINT upper[] = {{20 * s, 10 * s}, {40 * s, 10 * s}, {50 * s, 30 * s}};
  const POINT lower[] = {{40 * s, 16 * s}, {20 * s, 16 * s}, {10 * s, 30 * s}};
  dc.BeginPath();
  dc.MoveTo(10 * s, 30 * s);
  dc.PolyBezierTo(upper, 3);
  dc.PolyBezierTo(lower, 3);
  dc.EndPath();
  dc.FillPath();
  dc.BeginPath();
  dc.MoveTo(60 * s, 5 * s);
  dc.LineTo(90 * s, 5 * s);
  dc.LineTo(75 * s, 35 * s);
  dc.EndPath();
  if (stroke) dc.StrokeAndFillPath();
  else dc.FillPath();
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

TEST(Gdi, PathsRecordInsteadOfDrawingAndFillOnce) {
  Canvas c(100, 40);
  CBrush black(RGB(0, 0, 0));
  CBrush* old = c.dc.SelectObject(&black);
  EXPECT_FALSE(c.dc.FillPath());  // no path yet
  c.dc.BeginPath();
  c.dc.MoveTo(5, 5);
  c.dc.LineTo(30, 5);
  c.dc.LineTo(30, 30);
  const POINT square[] = {{40, 5}, {60, 5}, {60, 25}, {40, 25}};
  c.dc.Polygon(square, 4);
  // Inside the bracket nothing reaches the bitmap.
  EXPECT_EQ(c.Count(RGB(255, 255, 255), 100, 40), 100 * 40);
  EXPECT_TRUE(c.dc.EndPath());
  EXPECT_TRUE(c.dc.FillPath());
  EXPECT_EQ(c.At(25, 10), RGB(0, 0, 0));   // the open triangle is closed for the fill
  EXPECT_EQ(c.At(10, 25), RGB(255, 255, 255));
  EXPECT_EQ(c.At(50, 15), RGB(0, 0, 0));
  EXPECT_FALSE(c.dc.FillPath());  // used up
  EXPECT_FALSE(c.dc.EndPath());   // no bracket open
  c.dc.SelectObject(old);
}

TEST(Gdi, FilledCurvesOnBitmapAndPdfAgree) {
  struct Probe { int x, y; bool ink; };
  // Between the lens's curves, above and below it, inside and outside the triangle.
  const Probe probes[] = {{30, 17, true}, {30, 12, false}, {30, 24, false},
                          {20, 20, true}, {75, 15, true}, {62, 30, false}};
  Canvas c(100, 40);
  DrawLensAndTriangle(c.dc, 1, true);
  for (const Probe& p : probes) EXPECT_EQ(c.At(p.x, p.y) != RGB(255, 255, 255), p.ink) << p.x << "," << p.y;
  EXPECT_EQ(c.At(75, 5), RGB(255, 0, 0));  // StrokeAndFillPath outlines with the pen

  // The same at four times the size on a PDF page of 72 dpi (one unit a point).
  std::string dir = ::testing::TempDir();
  std::string base = dir + "/zep-path-" + std::to_string(getpid());
  std::string pdf = base + ".pdf";
  {
    CDC dc;
    ASSERT_TRUE(dc.CreatePdfDC(pdf.c_str(), 2100, 2970, 72));
    ASSERT_GT(dc.StartDoc("Paths"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    DrawLensAndTriangle(dc, 4, false);
    dc.EndPage();
    ASSERT_GT(dc.EndDoc(), 0);
  }
  ASSERT_EQ(std::system(("pdftoppm -r 72 -gray -singlefile " + pdf + " " + base).c_str()), 0);
  FILE* f = std::fopen((base + ".pgm").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  int w = 0, h = 0, maxv = 0;
  ASSERT_EQ(std::fscanf(f, "P5 %d %d %d", &w, &h, &maxv), 3);
  std::fgetc(f);
  std::vector<unsigned char> px(static_cast<size_t>(w * h));
  ASSERT_EQ(std::fread(px.data(), 1, px.size(), f), px.size());
  std::fclose(f);
  for (const Probe& p : probes)
    EXPECT_EQ(px[static_cast<size_t>(p.y * 4 * w + p.x * 4)] < 128, p.ink) << p.x << "," << p.y;
}

TEST(Printing, TwoPagesToPdfReadBackWithPdftoppm) {
  std::string dir = ::testing::TempDir();  // shared: names carry the process id
  std::string pdf = dir + "/zep-print-" + std::to_string(getpid()) + ".pdf";
  std::remove(pdf.c_str());
  CDC dc;
  ASSERT_TRUE(dc.CreatePdfDC(pdf.c_str(), 2100, 2970, 72));
  EXPECT_TRUE(dc.IsPrinting());
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 72);
  int w = dc.GetDeviceCaps(HORZRES), h = dc.GetDeviceCaps(VERTRES);
  EXPECT_NEAR(w, 595, 1);
  ASSERT_GT(dc.StartDoc("Staff"), 0);
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(dc.StartPage(), 0);
    // Page 1 black on the left half, page 2 on the right half.
    dc.FillSolidRect(page ? w / 2 : 0, 0, w / 2, h, RGB(0, 0, 0));
    dc.TextOut(20, 20, page ? "Page 2" : "Page 1", 6);
    dc.EndPage();
  }
  ASSERT_GT(dc.EndDoc(), 0);
  dc.DeleteDC();
  std::string base = dir + "/zep-print-" + std::to_string(getpid());
  std::string cmd = "pdftoppm -r 10 -gray " + pdf + " " + base;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // pdftoppm names pages base-1.pgm, base-2.pgm; a third page must not exist.
  auto readPgm = [](const std::string& path, int* pw, int* ph) {
    std::vector<unsigned char> px;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return px;
    int maxv = 0;
    if (std::fscanf(f, "P5 %d %d %d", pw, ph, &maxv) == 3) {
      std::fgetc(f);
      px.resize(static_cast<size_t>(*pw * *ph));
      if (std::fread(px.data(), 1, px.size(), f) != px.size()) px.clear();
    }
    std::fclose(f);
    return px;
  };
  int pw = 0, ph = 0;
  auto p1 = readPgm(base + "-1.pgm", &pw, &ph);
  ASSERT_FALSE(p1.empty());
  auto p2 = readPgm(base + "-2.pgm", &pw, &ph);
  ASSERT_FALSE(p2.empty());
  EXPECT_TRUE(readPgm(base + "-3.pgm", &pw, &ph).empty());
  int y = ph / 2;
  EXPECT_LT(p1[static_cast<size_t>(y * pw + pw / 4)], 60);
  EXPECT_GT(p1[static_cast<size_t>(y * pw + 3 * pw / 4)], 200);
  EXPECT_GT(p2[static_cast<size_t>(y * pw + pw / 4)], 200);
  EXPECT_LT(p2[static_cast<size_t>(y * pw + 3 * pw / 4)], 60);
}

// A DIB in one block: header, colour table, rows padded to 32 bits.
struct Dib {
  std::vector<BYTE> block;
  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(block.data()); }
  BYTE* Bits() { return block.data() + 40 + 4 * colors; }
  DWORD colors = 0;
  Dib(int w, int h, WORD bpp, std::vector<RGBQUAD> table, std::vector<std::vector<BYTE>> rows) : colors(table.size()) {
    const size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    block.resize(40 + 4 * table.size() + stride * rows.size());
    BITMAPINFOHEADER hdr{40, w, h, 1, bpp, BI_RGB, 0, 0, 0, static_cast<DWORD>(table.size()), 0};
    std::memcpy(block.data(), &hdr, 40);
    if (!table.empty()) std::memcpy(block.data() + 40, table.data(), 4 * table.size());
    for (size_t r = 0; r < rows.size(); ++r) std::memcpy(Bits() + r * stride, rows[r].data(), rows[r].size());
  }
};

constexpr RGBQUAD kRed{0, 0, 255, 0}, kGreen{0, 255, 0, 0}, kBlue{255, 0, 0, 0}, kBlack{0, 0, 0, 0};

TEST(Dib, IndexedAndTrueColourRowsLandTheRightWayUp) {
  CWinApp app("DibTest");
  struct Case {
    const char* what;
    Dib dib;
    std::vector<COLORREF> top, bottom;
  } cases[] = {
      // Bottom-up: the first row in memory is the bottom row on the screen.
      {"8 bits bottom-up", Dib(3, 2, 8, {kRed, kGreen, kBlue}, {{0, 1, 2}, {2, 2, 0}}),
       {RGB(0, 0, 255), RGB(0, 0, 255), RGB(255, 0, 0)}, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}},
      {"8 bits top-down", Dib(3, -2, 8, {kRed, kGreen, kBlue}, {{0, 1, 2}, {2, 2, 0}}),
       {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}, {RGB(0, 0, 255), RGB(0, 0, 255), RGB(255, 0, 0)}},
      {"24 bits", Dib(2, 2, 24, {}, {{10, 20, 30, 40, 50, 60}, {1, 2, 3, 4, 5, 6}}),
       {RGB(3, 2, 1), RGB(6, 5, 4)}, {RGB(30, 20, 10), RGB(60, 50, 40)}},
      {"1 bit", Dib(3, 2, 1, {kBlack, kGreen}, {{0xA0}, {0x40}}),
       {RGB(0, 0, 0), RGB(0, 255, 0), RGB(0, 0, 0)}, {RGB(0, 255, 0), RGB(0, 0, 0), RGB(0, 255, 0)}},
      {"4 bits", Dib(2, 1, 4, {kRed, kGreen, kBlue}, {{0x21}}), {RGB(0, 0, 255), RGB(0, 255, 0)},
       {RGB(0, 0, 255), RGB(0, 255, 0)}},
  };
  for (Case& c : cases) {
    Canvas canvas(4, 3);
    const int w = c.dib.Info()->bmiHeader.biWidth, h = std::abs(c.dib.Info()->bmiHeader.biHeight);
    EXPECT_EQ(SetDIBitsToDevice(canvas.dc, 0, 0, w, h, 0, 0, 0, h, c.dib.Bits(), c.dib.Info(), DIB_RGB_COLORS), h)
        << c.what;
    EXPECT_EQ(canvas.Row(0, w), c.top) << c.what;
    EXPECT_EQ(canvas.Row(h - 1, w), c.bottom) << c.what;
    EXPECT_EQ(canvas.dc.GetPixel(w, 0), RGB(255, 255, 255)) << c.what;
  }
  // A part: the source point of a bottom-up DIB counts from its lower left.
  Dib dib(3, 2, 8, {kRed, kGreen, kBlue}, {{0, 1, 2}, {2, 2, 0}});
  Canvas canvas(4, 3);
  SetDIBitsToDevice(canvas.dc, 1, 1, 2, 1, 1, 0, 0, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS);
  EXPECT_EQ(canvas.Row(1, 4), (std::vector<COLORREF>{RGB(255, 255, 255), RGB(0, 255, 0), RGB(0, 0, 255),
                                                      RGB(255, 255, 255)}));
  EXPECT_EQ(canvas.Row(0, 4)[1], RGB(255, 255, 255));
  // Compressed or odd layouts draw nothing.
  dib.Info()->bmiHeader.biCompression = 1;
  EXPECT_EQ(SetDIBitsToDevice(canvas.dc, 0, 0, 3, 2, 0, 0, 0, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 0);
}

TEST(Dib, PalettesKeepTheirEntries) {
  std::vector<BYTE> block(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 3;
  for (BYTE i = 0; i < 3; ++i) lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(10 * i), 20, 30, 0};
  HPALETTE pal = CreatePalette(lp);
  ASSERT_NE(pal, nullptr);
  EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 3u);
  PALETTEENTRY got[3] = {};
  EXPECT_EQ(GetPaletteEntries(pal, 1, 5, got), 2u);
  EXPECT_EQ(got[0].peRed, 10);
  EXPECT_EQ(got[1].peRed, 20);
  EXPECT_TRUE(DeleteObject(pal));
  lp->palVersion = 0x200;
  EXPECT_EQ(CreatePalette(lp), nullptr);
}

TEST(Dib, ABitmapResourceIsItsPackedDib) {
  CWinApp app("DibResourceTest");
  HRSRC found = FindResource(AfxGetResourceHandle(), MAKEINTRESOURCE(300), RT_BITMAP);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(FindResource(AfxGetResourceHandle(), MAKEINTRESOURCE(300), MAKEINTRESOURCE(3)), nullptr);
  EXPECT_EQ(FindResource(AfxGetResourceHandle(), MAKEINTRESOURCE(301), RT_BITMAP), nullptr);
  auto* info = static_cast<BITMAPINFO*>(LockResource(LoadResource(AfxGetResourceHandle(), found)));
  ASSERT_NE(info, nullptr);
  // greys.bmp: 5 x 1, 24 bits: black, grey, silver, white, green.
  EXPECT_EQ(info->bmiHeader.biSize, 40u);
  EXPECT_EQ(info->bmiHeader.biWidth, 5);
  EXPECT_EQ(info->bmiHeader.biBitCount, 24);
  EXPECT_EQ(SizeofResource(AfxGetResourceHandle(), found), 56u);
  Canvas canvas(5, 1);
  const BYTE* bits = reinterpret_cast<const BYTE*>(info) + 40;
  SetDIBitsToDevice(canvas.dc, 0, 0, 5, 1, 0, 0, 0, 1, bits, info, DIB_RGB_COLORS);
  EXPECT_EQ(canvas.Row(0, 5), (std::vector<COLORREF>{RGB(0, 0, 0), RGB(128, 128, 128), RGB(192, 192, 192),
                                                      RGB(255, 255, 255), RGB(10, 200, 30)}));
}

// Rounded rectangles come from images made once per size and look: each must be the pixels the
// curve itself draws, wherever it is put, with and without outline or fill, and again from the
// image once made.
TEST(Gdi, RoundRectsDrawTheirCurvesPixelForPixel) {
  const struct {
    int w, h, ex, ey;
  } shapes[] = {{2, 10, 10, 10}, {3, 10, 10, 10}, {9, 10, 10, 10}, {10, 10, 10, 10}, {60, 10, 10, 10},
                {300, 23, 10, 10}, {40, 30, 4, 8}, {17, 9, 0, 0}, {25, 25, 30, 30}};
  const struct {
    bool pen, brush;
  } looks[] = {{true, true}, {false, true}, {true, false}};
  constexpr int W = 340, H = 60;
  for (const auto& s : shapes)
    for (const auto& look : looks)
      for (const int at : {3, 8}) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " corner " << s.ex << "x" << s.ey << " pen " << look.pen
                                        << " brush " << look.brush << " at " << at);
        QImage want(W, H, QImage::Format_RGB32);
        want.fill(Qt::white);
        {
          QPainter q(&want);
          QPen pen(QColor(10, 20, 30));
          pen.setWidth(1);
          pen.setCosmetic(true);
          pen.setCapStyle(Qt::FlatCap);
          pen.setJoinStyle(Qt::MiterJoin);
          q.setPen(look.pen ? pen : QPen(Qt::NoPen));
          q.setBrush(look.brush ? QBrush(QColor(0, 0, 255)) : QBrush(Qt::NoBrush));
          q.drawRoundedRect(QRect(at + 5, at, s.w - 1, s.h - 1), s.ex / 2.0, s.ey / 2.0);
        }
        for (int round = 0; round < 2; ++round) {
          Canvas c(W, H);
          CPen pen(look.pen ? PS_SOLID : PS_NULL, 1, RGB(10, 20, 30));
          CBrush brush(RGB(0, 0, 255));
          c.dc.SelectObject(&pen);
          if (look.brush) c.dc.SelectObject(&brush);
          else c.dc.SelectStockObject(NULL_BRUSH);
          // Through the window origin: the image lands at whole pixels of the device.
          c.dc.SetViewportOrg(5, 0);
          c.dc.RoundRect(at, at, at + s.w, at + s.h, s.ex, s.ey);
          c.dc.SetViewportOrg(0, 0);
          int wrong = 0;
          for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
              const QRgb p = want.pixel(x, y);
              wrong += c.At(x, y) != RGB(qRed(p), qGreen(p), qBlue(p));
            }
          EXPECT_EQ(wrong, 0) << (round ? "drawn again" : "drawn first");
          c.dc.SelectStockObject(BLACK_PEN);
          c.dc.SelectStockObject(WHITE_BRUSH);
        }
      }
}

}  // namespace

// Fills and shapes are written into the image in place: they keep to what the painter would let
// through, the image's edges, the DC's clip region and a paint's invalid region, each of one or
// more rectangles.
namespace clipped {

constexpr int W = 48, H = 32;

// A fill, a rounded rectangle and the same shape again (from the last image) around `at`.
void DrawThree(CDC& dc, QPoint at) {
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CBrush brush(RGB(0, 0, 255));
  CPen* oldPen = dc.SelectObject(&pen);
  CBrush* oldBrush = dc.SelectObject(&brush);
  dc.FillSolidRect(at.x() + 2, at.y() + 1, 9, 7, RGB(255, 0, 0));
  dc.RoundRect(at.x(), at.y(), at.x() + 12, at.y() + 10, 10, 10);
  dc.RoundRect(at.x() + 3, at.y() + 5, at.x() + 15, at.y() + 15, 10, 10);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

QImage Want(const QRegion& clip, QPoint at) {
  QImage want(W, H, QImage::Format_RGB32);
  want.fill(Qt::white);
  QPainter q(&want);
  if (!clip.isEmpty()) q.setClipRegion(clip);
  q.fillRect(QRect(at.x() + 2, at.y() + 1, 9, 7), QColor(255, 0, 0));
  QPen pen(QColor(0, 0, 0));
  pen.setCosmetic(true);
  q.setPen(pen);
  q.setBrush(QColor(0, 0, 255));
  q.drawRoundedRect(QRect(at, QSize(11, 9)), 5, 5);
  q.drawRoundedRect(QRect(at + QPoint(3, 5), QSize(11, 9)), 5, 5);
  return want;
}

int Wrong(const QImage& want, const std::function<COLORREF(int, int)>& at) {
  int wrong = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const QRgb p = want.pixel(x, y);
      wrong += at(x, y) != RGB(qRed(p), qGreen(p), qBlue(p));
    }
  return wrong;
}

QRegion RegionOf(const std::vector<QRect>& rects) {
  QRegion r;
  for (const QRect& q : rects) r += q;
  return r;
}

// The union of the rectangles as the DC's clip region; none for no rectangles.
void SelectRegion(CDC& dc, const std::vector<QRect>& rects) {
  if (rects.empty()) return;
  CRgn region;
  region.CreateRectRgn(0, 0, 0, 0);
  for (const QRect& r : rects) {
    CRgn part;
    part.CreateRectRgn(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    region.CombineRgn(&region, &part, RGN_OR);
  }
  dc.SelectClipRgn(&region);
}

class ClippedPainter : public CWnd {
 public:
  QPoint at;
  std::vector<QRect> clip;
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    // What the erase left, white again (inside the invalid region only).
    dc.FillSolidRect(&dc.m_ps.rcPaint, RGB(255, 255, 255));
    SelectRegion(dc, clip);
    DrawThree(dc, at);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ClippedPainter, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

}  // namespace clipped

TEST(Gdi, FillsAndShapesWrittenInPlaceKeepToTheClip) {
  using namespace clipped;
  const struct {
    const char* name;
    std::vector<QRect> rects;
  } clips[] = {{"none", {}}, {"one", {QRect(5, 4, 30, 20)}}, {"two", {QRect(0, 0, 12, 40), QRect(20, 10, 30, 8)}}};
  // Inside, and over each edge of the image.
  const QPoint places[] = {{10, 8}, {-4, -3}, {40, 25}, {44, -6}, {-9, 26}};
  for (const auto& clip : clips)
    for (const QPoint at : places) {
      SCOPED_TRACE(testing::Message() << "clip " << clip.name << " at " << at.x() << "," << at.y());
      Canvas c(W, H);
      SelectRegion(c.dc, clip.rects);
      DrawThree(c.dc, at);
      EXPECT_EQ(Wrong(Want(RegionOf(clip.rects), at), [&](int x, int y) { return c.At(x, y); }), 0) << "memory DC";

      // In a paint of two invalid rectangles, under the same clip region.
      ClippedPainter w;
      w.at = at;
      w.clip = clip.rects;
      ASSERT_TRUE(w.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, W, H, nullptr, nullptr));
      w.ValidateRect(nullptr);
      CClientDC client(&w);
      client.FillSolidRect(0, 0, W, H, RGB(255, 255, 255));
      const QRect invalid[] = {QRect(0, 0, 20, 14), QRect(16, 12, 30, 20)};
      for (const QRect& r : invalid) {
        CRect part(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        w.InvalidateRect(&part, FALSE);
      }
      w.UpdateWindow();
      QRegion painted = QRegion(invalid[0]) + QRegion(invalid[1]);
      if (!clip.rects.empty()) painted &= RegionOf(clip.rects);
      EXPECT_EQ(Wrong(Want(painted, at), [&](int x, int y) { return client.GetPixel(x, y); }), 0) << "paint DC";
      w.DestroyWindow();
    }
}

// One-pixel lines along an axis are written in place: copied or mixed by exclusive or, they
// cover the pixels the painter's line does (the end left out), in each direction, clipped and
// through a moved origin; the two-point lines of a PolyPolyline those of the painter's polyline.
TEST(Gdi, AxisLinesWrittenInPlaceCoverThePaintersPixels) {
  constexpr int W = 24, H = 20;
  const struct {
    QPoint from, to;
  } lines[] = {{{5, 3}, {5, 15}}, {{6, 15}, {6, 3}}, {{2, 7}, {20, 7}}, {{20, 8}, {2, 8}},
               {{9, 9}, {9, 10}}, {{10, 10}, {10, 10}}, {{-5, 2}, {30, 2}}, {{3, -4}, {3, 40}}};
  const int rops[] = {R2_COPYPEN, R2_XORPEN};
  const QRect clips[] = {QRect(), QRect(4, 5, 10, 6)};
  for (const bool poly : {false, true})
  for (const auto& line : lines)
    for (const int rop : rops)
      for (const QRect& clip : clips)
        for (const int shift : {0, 3}) {
          SCOPED_TRACE(testing::Message() << (poly ? "PolyPolyline " : "LineTo ") << "(" << line.from.x() << ","
                                          << line.from.y() << ")-(" << line.to.x() << "," << line.to.y() << ") rop "
                                          << rop << " clipped " << !clip.isNull() << " shift " << shift);
          // A background of many colours, so that a mix shows on each pixel.
          auto background = [](int x, int y) { return RGB(10 * x, 12 * y, (x * y) & 0xFF); };
          QImage want(W, H, QImage::Format_RGB32);
          Canvas c(W, H);
          for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
              const COLORREF b = background(x, y);
              want.setPixel(x, y, qRgb(GetRValue(b), GetGValue(b), GetBValue(b)));
              c.dc.SetPixel(x, y, b);
            }
          {
            QPainter q(&want);
            if (!clip.isNull()) q.setClipRect(clip);
            q.translate(shift, 0);
            QPen pen(QColor(200, 40, 120));
            pen.setWidth(1);
            pen.setCosmetic(true);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            q.setPen(pen);
            q.setCompositionMode(rop == R2_XORPEN ? QPainter::RasterOp_SourceXorDestination
                                                  : QPainter::CompositionMode_SourceOver);
            if (poly) {
              const QPoint both[2] = {line.from, line.to};
              q.drawPolyline(both, 2);
            } else {
              q.drawLine(line.from, line.to);
            }
          }
          CPen pen(PS_SOLID, 1, RGB(200, 40, 120));
          CPen* old = c.dc.SelectObject(&pen);
          if (!clip.isNull()) c.dc.IntersectClipRect(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1);
          c.dc.SetViewportOrg(shift, 0);
          const int oldRop = c.dc.SetROP2(rop);
          if (poly) {
            const POINT both[2] = {{line.from.x(), line.from.y()}, {line.to.x(), line.to.y()}};
            const DWORD count = 2;
            c.dc.PolyPolyline(both, &count, 1);
          } else {
            c.dc.MoveTo(line.from.x(), line.from.y());
            c.dc.LineTo(line.to.x(), line.to.y());
          }
          c.dc.SetROP2(oldRop);
          c.dc.SetViewportOrg(0, 0);
          c.dc.SelectObject(old);
          int wrong = 0;
          for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
              const QRgb p = want.pixel(x, y);
              wrong += c.At(x, y) != RGB(qRed(p), qGreen(p), qBlue(p));
            }
          EXPECT_EQ(wrong, 0);
        }
}
