// The glyph primitives drawn into memory DCs with the module's fonts, checked pixel by pixel.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/afx/ui/Gdi.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/tests/StaffHostFixture.h"

namespace zep::staff::test {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

struct Canvas {
  CDC dc;
  CBitmap bmp;
  CBitmap* old = nullptr;
  CFont music;
  CFont* oldFont = nullptr;
  int w, h;
  Canvas(int width, int height, int musicHeight) : w(width), h(height) {
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(&dc, w, h);
    old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, w, h, kWhite);
    dc.SetBkMode(TRANSPARENT);
    music.CreateFont(musicHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 4, 2, 2, VARIABLE_PITCH, "ZVmusic3");
    oldFont = dc.SelectObject(&music);
  }
  ~Canvas() {
    dc.SelectObject(oldFont);
    dc.SelectObject(old);
  }
  bool Dark(int x, int y) { return (dc.GetPixel(x, y) & 0xFFFFFF) != kWhite; }
  // The rows of column x that hold ink.
  std::vector<int> InkRows(int x) {
    std::vector<int> rows;
    for (int y = 0; y < h; ++y)
      if (Dark(x, y)) rows.push_back(y);
    return rows;
  }
};

class Primitives : public ::testing::Test {
 protected:
  void SetUp() override {
    m_module = dlopen(StaffPath().c_str(), RTLD_NOW);
    ASSERT_NE(m_module, nullptr) << dlerror();
    ASSERT_EQ(m_font.SetupSize(0), 1);
  }
  void TearDown() override {
    if (m_module) dlclose(m_module);
  }
  void* m_module = nullptr;
  CStaffFont m_font;
};

TEST_F(Primitives, LedgerLinesFollowTheStaffPositionOnTheFirstStave) {
  const int s = m_font.m_staffSpace;
  struct Case {
    int position, lines;
  };
  const Case cases[] = {{35, 1}, {34, 1}, {33, 2}, {36, 0}, {41, 0}, {46, 0}, {47, 1}, {48, 1}, {49, 2}};
  for (const Case& c : cases) {
    Canvas canvas(100, 40 * s, -47);
    m_font.m_baseY = 38 * s;
    m_font.DrawLedgerLines(&canvas.dc, c.position, 40, 0);
    EXPECT_EQ(canvas.InkRows(45).size(), size_t(c.lines)) << c.position;
  }
  // Switched off for the TAB pass.
  Canvas canvas(100, 40 * s, -47);
  m_font.m_ledgerLines = FALSE;
  m_font.DrawLedgerLines(&canvas.dc, 30, 40, 0);
  EXPECT_TRUE(canvas.InkRows(45).empty());
  m_font.m_ledgerLines = TRUE;
}

TEST_F(Primitives, StemsFlagsAndBeamsKeepTheirGeometry) {
  // A stem of -3.5 spaces at s = 12 ends 42 pixels above its start; 3.5 at s = 7 truncates 24.5.
  Canvas canvas(200, 200, -47);
  m_font.m_baseY = 150;
  const int y0 = m_font.PositionY(1);
  EXPECT_EQ(m_font.DrawStem(&canvas.dc, 1, 20, -3.5), y0 - 42);
  EXPECT_TRUE(canvas.Dark(20, y0 - 20));
  EXPECT_FALSE(canvas.Dark(20, y0 - 44));
  m_font.m_staffSpace = 7;
  EXPECT_EQ(m_font.DrawStem(&canvas.dc, 1, 30, 3.5), y0 + 24);
  m_font.m_staffSpace = 12;
  // No flags draws nothing.
  Canvas flags(100, 100, -47);
  EXPECT_EQ(m_font.DrawFlag(&flags.dc, 50, 40, -3.5, 0), 0);
  int ink = 0;
  for (int x = 0; x < 100; ++x) ink += int(flags.InkRows(x).size());
  EXPECT_EQ(ink, 0);
  EXPECT_EQ(m_font.DrawFlag(&flags.dc, 80, 40, 3.5, 2), 1) << "a down flag of two";
  // Level 2 of a beam lies one space from level 1, towards the heads.
  struct Case {
    BOOL up;
    int level1Top, level2Top;
  };
  for (const Case& c : {Case{TRUE, 100, 112}, Case{FALSE, 100, 88}}) {
    Canvas beams(200, 200, -47);
    m_font.DrawBeam(&beams.dc, 1, 20, 120, c.up, 0.0, 100.0);
    m_font.DrawBeam(&beams.dc, 2, 20, 120, c.up, 0.0, 100.0);
    const std::vector<int> rows = beams.InkRows(70);
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(beams.Dark(70, c.level2Top + (c.up ? 2 : -2))) << (c.up ? "up" : "down");
    EXPECT_TRUE(beams.Dark(70, c.level1Top + (c.up ? 2 : -2))) << (c.up ? "up" : "down");
    EXPECT_FALSE(beams.Dark(70, c.up ? 106 : 94)) << "a gap between the levels";
  }
}

TEST_F(Primitives, GlyphsAndPercussionHeadsReportTheirOwnBoxes) {
  Canvas canvas(300, 200, -47);
  RECT r{};
  EXPECT_EQ(m_font.DrawGlyph(&canvas.dc, 73, 10, 10, kBlack), 0);
  EXPECT_EQ(m_font.DrawGlyph(&canvas.dc, 4, 40000, 10, kBlack), 0);
  ASSERT_EQ(m_font.DrawGlyphBox(&canvas.dc, 4, 20, 50, kBlack, &r), 1);
  EXPECT_EQ(r.right - r.left, m_font.GetGlyphSize(4).cx);
  // The head's ink lies inside its box (its top at the cell top).
  EXPECT_TRUE(canvas.Dark((r.left + r.right) / 2, r.top + m_font.m_staffSpace / 2));
  for (int code = 21; code <= 30; ++code) {
    RECT head{};
    ASSERT_EQ(m_font.DrawPercHead(&canvas.dc, code, 100, 50, kBlack, &head), 1) << code;
    EXPECT_EQ(head.right - head.left, m_font.GetGlyphSize(code).cx) << code;
    EXPECT_EQ(head.bottom - head.top, m_font.GetGlyphSize(code).cy) << code;
  }
  EXPECT_EQ(m_font.DrawPercHead(&canvas.dc, 20, 100, 50, kBlack, &r), 0);
  EXPECT_EQ(m_font.DrawPercHead(&canvas.dc, 31, 100, 50, kBlack, &r), 0);
  // A mark's box ends at x and spans its ink.
  RECT mark{};
  ASSERT_EQ(m_font.DrawMarkBox(&canvas.dc, 19, 250, 150, kBlack, &mark), 1);
  EXPECT_EQ(mark.right, 250);
  EXPECT_EQ(mark.right - mark.left, m_font.GetMarkBox(19).cx);
  EXPECT_TRUE(canvas.Dark((mark.left + mark.right) / 2, (mark.top + mark.bottom) / 2) ||
              canvas.Dark(mark.left + 2, mark.bottom - 2));
}

}  // namespace
}  // namespace zep::staff::test
