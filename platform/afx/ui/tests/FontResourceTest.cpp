// Font files added for the process: the face they give, and nothing standing in for it; glyph
// boxes measured from the outlines; a symbol font's bytes drawn as its own codes whatever the
// code page. Over a test font of known boxes (testdata/make_test_font.py).
#include <gtest/gtest.h>

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/afx/ui/FontResources.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/win32/CodePage.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

struct Canvas {
  CDC dc;
  CBitmap bmp;
  CBitmap* old = nullptr;
  Canvas(int w, int h) {
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(&dc, w, h);
    old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, w, h, kWhite);
  }
  ~Canvas() { dc.SelectObject(old); }
};

// The test face at 100 pixels to the em: a font unit is a tenth of a pixel.
struct TestFace {
  CFont font;
  CFont* old = nullptr;
  CDC& dc;
  explicit TestFace(CDC& d) : dc(d) {
    font.CreateFont(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, OUT_TT_PRECIS, CLIP_STROKE_PRECIS,
                    PROOF_QUALITY, VARIABLE_PITCH, "ZepTestSymbol");
    old = dc.SelectObject(&font);
  }
  ~TestFace() { dc.SelectObject(old); }
};

const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

std::string FontFile() {
  const char* f = std::getenv("ZEP_TEST_FONT");
  return f ? f : "";
}

TEST(FontResources, APrivateFileGivesItsFaceItsBoxesAndNoStandIn) {
  Canvas canvas(10, 10);
  GLYPHMETRICS gm{};
  {
    TestFace face(canvas.dc);
    EXPECT_EQ(GetGlyphOutline(canvas.dc, 0x97, GGO_METRICS, &gm, 0, nullptr, &kIdentity), GDI_ERROR)
        << "before the file is added no other face answers for it";
  }
  EXPECT_EQ(AddFontResourceEx("/nonexistent/font.ttf", FR_PRIVATE, nullptr), 0);
  ASSERT_EQ(AddFontResourceEx(FontFile().c_str(), FR_PRIVATE, nullptr), 1);
  {
    TestFace face(canvas.dc);
    struct Case {
      UINT ch;
      UINT w, h;
      LONG x, y;
      SHORT advance;
    };
    const Case cases[] = {{0x97, 40, 60, 10, 60, 60}, {0x87, 20, 50, 0, 30, 20}, {0x41, 10, 10, 5, 20, 20}};
    for (const Case& c : cases) {
      gm = {};
      ASSERT_EQ(GetGlyphOutline(canvas.dc, c.ch, GGO_METRICS, &gm, 0, nullptr, &kIdentity), 0u) << c.ch;
      EXPECT_EQ(gm.gmBlackBoxX, c.w) << c.ch;
      EXPECT_EQ(gm.gmBlackBoxY, c.h) << c.ch;
      EXPECT_EQ(gm.gmptGlyphOrigin.x, c.x) << c.ch;
      EXPECT_EQ(gm.gmptGlyphOrigin.y, c.y) << c.ch;
      EXPECT_EQ(gm.gmCellIncX, c.advance) << c.ch;
    }
    EXPECT_EQ(GetGlyphOutline(canvas.dc, 0x97, GGO_BITMAP, &gm, 0, nullptr, &kIdentity), 8u * 60u)
        << "rows of 40 bits padded to eight bytes";
    EXPECT_EQ(GetGlyphOutline(canvas.dc, 'B', GGO_METRICS, &gm, 0, nullptr, &kIdentity), GDI_ERROR)
        << "a byte the face lacks is not taken from another face";
  }
  // Added twice, removed twice: the face stays until the last removal.
  ASSERT_EQ(AddFontResourceEx(FontFile().c_str(), FR_PRIVATE, nullptr), 1);
  EXPECT_TRUE(RemoveFontResourceEx(FontFile().c_str(), FR_PRIVATE, nullptr));
  {
    TestFace face(canvas.dc);
    EXPECT_EQ(GetGlyphOutline(canvas.dc, 0x97, GGO_METRICS, &gm, 0, nullptr, &kIdentity), 0u);
  }
  EXPECT_TRUE(RemoveFontResourceEx(FontFile().c_str(), FR_PRIVATE, nullptr));
  EXPECT_FALSE(RemoveFontResourceEx(FontFile().c_str(), FR_PRIVATE, nullptr));
}

TEST(FontResources, SymbolTextIsDrawnByteForByteUnderEitherCodePage) {
  ASSERT_EQ(AddFontResourceEx(FontFile().c_str(), FR_PRIVATE, nullptr), 1);
  for (UINT codePage : {1252u, 932u}) {
    SCOPED_TRACE(codePage);
    zep::SetAnsiCodePage(codePage);
    Canvas canvas(200, 120);
    TestFace face(canvas.dc);
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.SetTextColor(kBlack);
    // Top alignment: the baseline lies the ascent (80 pixels) below y. 0x97 covers x 30-70,
    // y 30-90; the next byte starts one advance (60) on, its box x 85-95, y 70-80.
    ASSERT_TRUE(canvas.dc.TextOut(20, 10, "\x97\x41", 2));
    struct Probe {
      int x, y;
      COLORREF colour;
    };
    const Probe probes[] = {{50, 60, kBlack}, {31, 31, kBlack}, {68, 88, kBlack}, {25, 60, kWhite},
                            {75, 60, kWhite}, {50, 25, kWhite}, {50, 95, kWhite}, {90, 75, kBlack},
                            {90, 65, kWhite}, {83, 75, kWhite}, {97, 75, kWhite}};
    for (const Probe& p : probes) EXPECT_EQ(canvas.dc.GetPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    const CSize extent = canvas.dc.GetTextExtent("\x97\x41", 2);
    EXPECT_EQ(extent.cx, 80) << "both advances";
  }
  zep::SetAnsiCodePage(1252);
  EXPECT_TRUE(RemoveFontResourceEx(FontFile().c_str(), FR_PRIVATE, nullptr));
}

// One byte at a time (how a score draws its glyphs) gives the pixels that byte gets at the head
// of a run, and its advance, for every alignment and background mode.
TEST(FontResources, ASymbolByteDrawnAloneMatchesTheSameByteAtTheHeadOfARun) {
  ASSERT_EQ(AddFontResourceEx(FontFile().c_str(), FR_PRIVATE, nullptr), 1);
  struct Case {
    const char* run;  // the byte, then one that follows it
    int advance;
    UINT align;
    int bk;
  };
  const Case cases[] = {{"\x97\x41", 60, TA_TOP | TA_LEFT, TRANSPARENT},
                        {"\x97\x41", 60, TA_BASELINE | TA_LEFT, TRANSPARENT},
                        {"\x41\x97", 20, TA_BOTTOM | TA_LEFT, OPAQUE},
                        {"\x41\x97", 20, TA_TOP | TA_UPDATECP, TRANSPARENT},
                        {"\x87\x41", 20, TA_BASELINE | TA_LEFT, OPAQUE}};
  constexpr int kLeft = 20, kY = 100, kW = 240, kH = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<int>(static_cast<unsigned char>(c.run[0])) << " align "
                                    << c.align);
    auto draw = [&](int n) {
      auto canvas = std::make_unique<Canvas>(kW, kH);
      TestFace face(canvas->dc);
      canvas->dc.SetBkMode(c.bk);
      canvas->dc.SetBkColor(RGB(200, 220, 240));
      canvas->dc.SetTextColor(RGB(0, 0, 128));
      canvas->dc.SetTextAlign(c.align);
      canvas->dc.MoveTo(kLeft, kY);
      EXPECT_TRUE(canvas->dc.TextOut(kLeft, kY, c.run, n));
      // The head byte's cell, its background included: the next byte's begins after it.
      std::vector<COLORREF> pixels;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kLeft + c.advance; ++x) pixels.push_back(canvas->dc.GetPixel(x, y));
      return std::make_pair(pixels, canvas->dc.GetCurrentPosition().x);
    };
    const auto run = draw(2), single = draw(1);
    EXPECT_EQ(single.first, run.first);
    if (c.align & TA_UPDATECP) {
      EXPECT_EQ(single.second, kLeft + c.advance) << "the current position moves one advance";
    }
    size_t ink = 0;
    for (COLORREF px : single.first) ink += px == RGB(0, 0, 128);
    EXPECT_GT(ink, 50u) << "the glyph is drawn";
  }
  EXPECT_TRUE(RemoveFontResourceEx(FontFile().c_str(), FR_PRIVATE, nullptr));
}

// A symbol glyph drawn at the image's edges shows the part of it that falls inside, its cell
// reaching in or only its ink; one wholly beyond the image changes nothing and still moves the
// current position by its advance.
TEST(FontResources, ASymbolGlyphAtTheImagesEdgeShowsItsPartInside) {
  ASSERT_EQ(AddFontResourceEx(FontFile().c_str(), FR_PRIVATE, nullptr), 1);
  constexpr int kW = 120, kH = 120;
  struct Case {
    const char* what;
    int x, y;
    bool inked;
  };
  const Case cases[] = {
      {"inside", 30, 30, true},
      {"over the left edge", -30, 30, true},
      {"over the top edge", 30, -70, true},
      {"over the right and bottom edges", 90, 90, true},
      {"far left", -1000, 30, false},
      {"far below", 30, 1000, false},
      {"far right and above", 1000, -1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(kW, kH);
    TestFace face(canvas.dc);
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.SetTextColor(kBlack);
    canvas.dc.SetTextAlign(TA_TOP | TA_UPDATECP);
    canvas.dc.MoveTo(c.x, c.y);
    EXPECT_TRUE(canvas.dc.TextOut(0, 0, "\x97", 1));
    EXPECT_EQ(canvas.dc.GetCurrentPosition().x, c.x + 60) << "one advance on";
    int ink = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) ink += canvas.dc.GetPixel(x, y) != kWhite;
    EXPECT_EQ(ink > 0, c.inked) << ink;
  }
  EXPECT_TRUE(RemoveFontResourceEx(FontFile().c_str(), FR_PRIVATE, nullptr));
}

// A one-bit bitmap of a page's resolution holds text with no greys, and a stroke thinner than a
// pixel (a rule or a stem of 0.14 mm, 0.4 pixels at 72 dpi and 0.55 at 100) stays whole at
// every phase against the pixels, one or two pixels across with no lone pixel beside it, once the
// bitmap is copied to colour: the byte drawn alone, in a run, and twice over, the second time
// half a byte on (as a score lays its staff segments). Into a colour bitmap the same text keeps
// its greys.
TEST(FontResources, ThinStrokesDrawnIntoAOneBitBitmapStayWhole) {
  ASSERT_EQ(AddFontResourceEx(FontFile().c_str(), FR_PRIVATE, nullptr), 1);
  constexpr int kW = 500, kH = 300;
  struct Case {
    const char* what;
    const char* text;
    int n;
    bool rule;  // a rule (0x5F) across, or a stem (0x7C) down
    int again;  // drawn a second time this far (tenths of a millimetre) along the stroke, or once
  };
  const Case cases[] = {
      {"a rule alone", "\x5F", 1, true, 0},
      {"rules in a run", "\x5F\x5F\x5F", 3, true, 0},
      {"a rule drawn twice, half a byte apart", "\x5F", 1, true, 35},
      {"a stem alone", "\x7C", 1, false, 0},
      {"stems in a run", "\x7C\x7C", 2, false, 0},
      {"a stem drawn twice, a third of its height apart", "\x7C", 1, false, 19},
  };
  for (int dpi : {72, 100}) {
    for (bool oneBit : {true, false}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (oneBit ? ", one bit, " : ", colour, ") + std::to_string(dpi) + " dpi");
        CDC printer;
        ASSERT_TRUE(printer.CreatePdfDC(nullptr, 2100, 2970, dpi));
        CDC mem;
        ASSERT_TRUE(mem.CreateCompatibleDC(&printer));
        CBitmap target;
        ASSERT_TRUE(oneBit ? target.CreateBitmap(kW, kH, 1, 1, nullptr) : target.CreateBitmap(kW, kH, 1, 32, nullptr));
        CBitmap* oldTarget = mem.SelectObject(&target);
        mem.PatBlt(0, 0, kW, kH, WHITENESS);
        mem.SetMapMode(MM_LOMETRIC);
        mem.SetBkMode(TRANSPARENT);
        mem.SetTextColor(kBlack);
        // 7 mm to the em: a font unit is 0.007 mm, the stroke 1.4 tenths of a millimetre.
        CFont font;
        ASSERT_TRUE(font.CreateFont(-70, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, OUT_TT_PRECIS, CLIP_STROKE_PRECIS,
                                    PROOF_QUALITY, VARIABLE_PITCH, "ZepTestSymbol"));
        CFont* oldFont = mem.SelectObject(&font);
        // Seven copies, each 1.3 mm past the one before, so that the strokes meet the pixels at
        // as many phases.
        constexpr int kCopies = 7, kGap = 13;
        const int step = c.rule ? 26 + kGap : 70 * c.n + kGap;
        for (int k = 0; k < kCopies; ++k)
          for (int t = 0; t < (c.again ? 2 : 1); ++t) {
            if (c.rule) mem.TextOut(20 + t * c.again, -20 - k * step, c.text, c.n);
            else mem.TextOut(20 + k * step, -20 - t * c.again, c.text, c.n);
          }
        mem.SelectObject(oldFont);
        mem.SetMapMode(MM_TEXT);
        // Copied to colour as a one-bit page is shown.
        CDC shown;
        shown.CreateCompatibleDC(nullptr);
        CBitmap colour;
        colour.CreateBitmap(kW, kH, 1, 32, nullptr);
        CBitmap* oldColour = shown.SelectObject(&colour);
        shown.SetTextColor(kBlack);
        shown.SetBkColor(kWhite);
        ASSERT_TRUE(shown.BitBlt(0, 0, kW, kH, &mem, 0, 0, SRCCOPY));
        auto px = [&](double tenths) { return static_cast<int>(std::lround(tenths * dpi / 254.0)); };
        int broken = 0, thick = 0, grey = 0, lone = 0;
        // A rule lies 33.6 to 35 tenths below its cell's top, across the run (70 a byte); each
        // stem 34.3 to 35.7 right of its byte's left, 0 to 56 below the top.
        auto measure = [&](double top, double left, int stems) {
          for (int j = 0; j < stems; ++j) {
            const double x = left + 70 * j;
            const int along0 = c.rule ? px(left) + 2 : px(top) + 2;
            const int along1 = c.rule ? px(left + 70 * c.n + c.again) - 2 : px(top + 56 + c.again) - 2;
            const int across0 = c.rule ? px(top + 33.6) - 3 : px(x + 34.3) - 3;
            const int across1 = c.rule ? px(top + 35) + 3 : px(x + 35.7) + 3;
            for (int a = along0; a <= along1; ++a) {
              int set = 0;
              for (int b = across0; b <= across1; ++b) {
                auto at = [&](int along, int across) {
                  return c.rule ? shown.GetPixel(along, across) : shown.GetPixel(across, along);
                };
                const COLORREF p = at(a, b);
                set += p == kBlack;
                grey += p != kBlack && p != kWhite;
                lone += p == kBlack && at(a - 1, b) != kBlack && at(a + 1, b) != kBlack;
              }
              broken += set == 0;
              thick += set > 2;
            }
          }
        };
        for (int k = 0; k < kCopies; ++k) {
          if (c.rule) measure(20 + k * step, 20, 1);
          else measure(20, 20 + k * step, c.n);
        }
        if (oneBit) {
          EXPECT_EQ(broken, 0) << "pixels along the strokes with none of them set";
          EXPECT_EQ(thick, 0) << "more than two pixels across a stroke";
          EXPECT_EQ(lone, 0) << "pixels set beside a stroke with none set next to them along it";
        } else {
          EXPECT_GT(grey, 0) << "the colour bitmap's text lost its edge smoothing";
        }
        shown.SelectObject(oldColour);
        mem.SelectObject(oldTarget);
      }
    }
  }
  EXPECT_TRUE(RemoveFontResourceEx(FontFile().c_str(), FR_PRIVATE, nullptr));
}

}  // namespace

namespace {

// Each family the enumeration reports, with its record; the walk stops after `stopAfter`.
struct Families {
  std::vector<LOGFONT> fonts;
  size_t stopAfter = 1000;
  static int Take(const LOGFONT* font, const void*, DWORD, LPARAM data) {
    auto* self = reinterpret_cast<Families*>(data);
    self->fonts.push_back(*font);
    return self->fonts.size() < self->stopAfter ? 1 : 0;
  }
  bool Has(const char* face) const {
    for (const LOGFONT& f : fonts)
      if (std::string(f.lfFaceName) == face) return true;
    return false;
  }
};

}  // namespace

TEST(FontResources, TheFamiliesAreListedWithTheAddedFacesAndByName) {
  Canvas canvas(10, 10);
  ASSERT_EQ(AddFontResourceEx(FontFile().c_str(), FR_PRIVATE, nullptr), 1);
  LOGFONT all{};
  all.lfCharSet = DEFAULT_CHARSET;
  Families every;
  EXPECT_EQ(EnumFontFamiliesEx(canvas.dc, &all, &Families::Take, reinterpret_cast<LPARAM>(&every), 0), 1);
  EXPECT_TRUE(every.Has("ZepTestSymbol")) << "the added face is listed";
  ASSERT_GT(every.fonts.size(), 1u);
  for (size_t i = 1; i < every.fonts.size(); ++i)
    EXPECT_LT(strcasecmp(every.fonts[i - 1].lfFaceName, every.fonts[i].lfFaceName), 0) << "sorted, each once";
  EXPECT_EQ(every.fonts[0].lfWeight, 400);

  LOGFONT named{};
  std::strcpy(named.lfFaceName, "zeptestsymbol");
  named.lfCharSet = SYMBOL_CHARSET;
  Families one;
  EnumFontFamiliesEx(canvas.dc, &named, &Families::Take, reinterpret_cast<LPARAM>(&one), 0);
  ASSERT_EQ(one.fonts.size(), 1u) << "by its name, case ignored";
  EXPECT_STREQ(one.fonts[0].lfFaceName, "ZepTestSymbol");
  EXPECT_EQ(one.fonts[0].lfCharSet, SYMBOL_CHARSET);

  std::strcpy(named.lfFaceName, "No Such Face Anywhere");
  Families none;
  EXPECT_EQ(EnumFontFamiliesEx(canvas.dc, &named, &Families::Take, reinterpret_cast<LPARAM>(&none), 0), 1);
  EXPECT_TRUE(none.fonts.empty());

  Families stopped;
  stopped.stopAfter = 2;
  EXPECT_EQ(EnumFontFamiliesEx(canvas.dc, &all, &Families::Take, reinterpret_cast<LPARAM>(&stopped), 0), 0);
  EXPECT_EQ(stopped.fonts.size(), 2u) << "a callback answering 0 ends the walk";
  EXPECT_TRUE(RemoveFontResourceEx(FontFile().c_str(), FR_PRIVATE, nullptr));
}
