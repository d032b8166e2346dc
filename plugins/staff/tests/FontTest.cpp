// The staff's music fonts as the module adds them at load: Setup's measurements at each
// display size, ink for every character the staff draws, the faces' names, and a chart.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/afx/ui/FontResources.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/WindowImage.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/tests/StaffCanvas.h"
#include "plugins/staff/tests/StaffHostFixture.h"
#include "testing/ToolCheck.h"

namespace zep::staff::test {
namespace {

// The module loaded as the host loads it: its fonts are added while it is.
class StaffFonts : public ::testing::Test {
 protected:
  // RTLD_NOW resolves the module's symbols here, so an unresolved one fails the load with
  // dlerror's text and not midway through a test. When the assertion fails, the test body is
  // skipped but TearDown still runs, hence its null check.
  void SetUp() override {
    m_module = dlopen(StaffPath().c_str(), RTLD_NOW);
    ASSERT_NE(m_module, nullptr) << dlerror();
  }
  void TearDown() override {
    if (m_module) dlclose(m_module);
  }
  void* m_module = nullptr;
};

// A music font of the given face at a display size, selected for the canvas's life.
struct Face {
  CFont font;
  CFont* old;
  CDC& dc;
  Face(CDC& d, LPCSTR name, int sizeIndex) : dc(d) {
    // sizeIndex is used unchecked and must be a valid index into kStaffDisplaySizes.
    // SYMBOL_CHARSET makes the character bytes select the font's own symbols, not letters of a
    // text code page.
    font.CreateFont(kStaffDisplaySizes[sizeIndex].musicFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET,
                    OUT_TT_PRECIS, CLIP_STROKE_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, name);
    old = dc.SelectObject(&font);
  }
  // The old font goes back before the member font is destroyed, since a font should not be deleted
  // while a DC has it selected. The DC is held by reference and must outlive the Face.
  ~Face() { dc.SelectObject(old); }
};

// Characters the stave header, the note-head picker and the page drawing use directly.
std::vector<BYTE> DirectSymbolChars() {
  // Hex and decimal entries are mixed, so 0x87 and 87 are two different characters. With the three
  // ranges below the list comes to 77 characters, none repeated.
  std::vector<BYTE> v = {0x97, 0xA8, 0xC8, 0xFA, 0xC6, 0x87, 0x88, 0x83, 0xFB, 0x9C, 0xAD, 0xAE, 0xAC, 0xAA, 0xAB,
                         0x28, 0x29, 0x98, 0x9B, 0x8C, 0x92, 0x91, 0x94, 0x93, 0x9F, 0xB8, 0xB7, 0xB6, 0xC9, 0xCA,
                         0xCB, 0xEE, 87,   71,   38,   39,   34,   65,   66,   64};
  // The counter is an int and is narrowed only when stored; both ends of the range are included,
  // giving six characters here.
  for (int c = 0xA0; c <= 0xA5; ++c) v.push_back(static_cast<BYTE>(c));
  for (int c = 0xAF; c <= 0xB4; ++c) v.push_back(static_cast<BYTE>(c));
  for (int c = 0xCD; c <= 0xE5; ++c) v.push_back(static_cast<BYTE>(c));
  return v;
}
// These belong to the other face, ZVmusic2, so a byte also found in DirectSymbolChars stands for a
// separate glyph to check.
std::vector<BYTE> DirectMarkChars() {
  std::vector<BYTE> v = {93, 94, 210, 189, 209, 175, 206, 208, 205, 207};
  for (int c = 0xA0; c <= 0xA6; ++c) v.push_back(static_cast<BYTE>(c));
  return v;
}

TEST_F(StaffFonts, SetupAtTheSmallestSizeMeasuresEveryGlyphOnce) {
  CStaffFont font;
  ASSERT_EQ(font.SetupSize(3), 1);
  EXPECT_EQ(font.m_staffSpace, 6);
  EXPECT_EQ(font.m_musicFontHeight, -28);
  // Heights for codes 14 to 20, indexed by code - 14: codes 14 and 15 expect 3, codes 16 to 20
  // expect 20.
  const int rests[] = {3, 3, 20, 20, 20, 20, 20};
  for (int code = 0; code < kSymbolCodes; ++code) {
    // Outside the rests, 69 and 70 have heights of their own and the remaining codes expect 6, one
    // staff space at this size.
    const int expected = code >= 14 && code <= 20 ? rests[code - 14] : code == 69 ? 12 : code == 70 ? 16 : 6;
    EXPECT_EQ(font.GetGlyphSize(code).cy, expected) << code;
    EXPECT_GT(font.GetGlyphSize(code).cx, 0) << code;
  }
  // Codes outside a table give an empty size instead of reading past it. Accidental boxes exist
  // for 7 to 11 only, so 6 and 12 probe both sides.
  EXPECT_EQ(font.GetGlyphSize(73), CSize(0, 0));
  EXPECT_EQ(font.GetGlyphSize(-1), CSize(0, 0));
  EXPECT_EQ(font.GetAccidentalBox(12), CSize(0, 0));
  EXPECT_EQ(font.GetAccidentalBox(6), CSize(0, 0));
  for (int code = 7; code <= 11; ++code) EXPECT_GT(font.GetAccidentalBox(code).cy, 0) << code;
  EXPECT_GT(font.GetMarkBox(174).cx, 0);
  EXPECT_EQ(font.GetMarkBox(175), CSize(0, 0));
  EXPECT_EQ(font.GetGraceHeadBox(), font.GetMarkBox(88));
  // The four words are measured in the bold italic text font, their origin at their height.
  Canvas canvas(10, 10);
  // GetTextExtent measures with the selected font, so the text font must be in the DC before the
  // comparison. Nothing is drawn, which is why a 10 x 10 canvas is enough.
  CFont* old = canvas.dc.SelectObject(font.m_textFont);
  const char* words[] = {"cresc.", "decresc.", "dim.", "sim."};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(font.GetMarkBox(158 + k), canvas.dc.GetTextExtent(words[k], static_cast<int>(strlen(words[k])))) << k;
    EXPECT_EQ(font.GetMarkOrigin(158 + k).y, font.GetMarkBox(158 + k).cy) << k;
  }
  canvas.dc.SelectObject(old);
  LOGFONT lf{};
  font.m_textFont->GetLogFont(&lf);
  // A negative lfHeight asks for a character height of 15, without the internal leading.
  EXPECT_EQ(lf.lfHeight, -15);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_TRUE(lf.lfItalic);
}

TEST_F(StaffFonts, EveryCodeAndEveryDirectCharacterHasInkAtEachSize) {
  Canvas canvas(200, 200);
  canvas.dc.SetBkMode(TRANSPARENT);
  for (int size = 0; size < kDisplaySizes; ++size) {
    SCOPED_TRACE(size);
    CStaffFont font;
    ASSERT_EQ(font.SetupSize(size), 1);
    {
      Face face(canvas.dc, "ZVmusic3", size);
      for (int code = 0; code < kSymbolCodes; ++code) {
        // The canvas is shared by all the checks, so without this the previous glyph's ink would
        // let a blank one pass.
        canvas.Clear();
        RECT r{};
        ASSERT_EQ(font.DrawGlyphBox(&canvas.dc, code, 80, 80, RGB(0, 0, 0), &r), 1);
        EXPECT_GT(canvas.Ink(), 0) << "symbol code " << code;
      }
      for (BYTE ch : DirectSymbolChars()) {
        canvas.Clear();
        // The byte is not null-terminated; the explicit length of 1 keeps TextOut from reading
        // beyond it.
        canvas.dc.TextOut(80, 80, reinterpret_cast<const char*>(&ch), 1);
        EXPECT_GT(canvas.Ink(), 0) << "ZVmusic3 character " << int(ch);
      }
    }
    // The ZVmusic3 Face has ended with its block, so mark codes are drawn with the canvas's
    // earlier font selected again.
    for (int code = 0; code < kMarkCodes; ++code) {
      canvas.Clear();
      RECT r{};
      font.DrawMarkBox(&canvas.dc, code, 120, 120, RGB(0, 0, 0), &r);
      EXPECT_GT(canvas.Ink(), 0) << "mark code " << code;
      EXPECT_GT(font.GetMarkBox(code).cx, 0) << "mark code " << code;
    }
    Face marks(canvas.dc, "ZVmusic2", size);
    for (BYTE ch : DirectMarkChars()) {
      canvas.Clear();
      canvas.dc.TextOut(80, 80, reinterpret_cast<const char*>(&ch), 1);
      EXPECT_GT(canvas.Ink(), 0) << "ZVmusic2 character " << int(ch);
    }
  }
}

TEST_F(StaffFonts, TheFilesNameTheirFamiliesAndAChartShowsThem) {
  // A chart of both tables at the largest size, looked at by people: symbol codes, then mark codes.
  CStaffFont font;
  ASSERT_EQ(font.SetupSize(0), 1);
  constexpr int kCell = 48, kColumns = 25;
  // Three rows of 25 hold up to 75 symbol codes and seven rows up to 175 mark codes. The canvas is
  // 1200 x 500, the extra 20 pixels being the gap between the tables.
  Canvas canvas(kColumns * kCell, (3 + 7) * kCell + 20);
  canvas.dc.SetBkMode(TRANSPARENT);
  {
    Face face(canvas.dc, "ZVmusic3", 0);
    for (int code = 0; code < kSymbolCodes; ++code) {
      RECT r{};
      font.DrawGlyphBox(&canvas.dc, code, (code % kColumns) * kCell + 8, (code / kColumns) * kCell + 4, RGB(0, 0, 0), &r);
    }
  }
  for (int code = 0; code < kMarkCodes; ++code) {
    RECT r{};
    // Mark code 30 falls in column 5, row 1 of its table: x = 5 * 48 + 40 = 280, y = (3 + 1) * 48
    // + 56 = 248.
    font.DrawMarkBox(&canvas.dc, code, (code % kColumns) * kCell + 40, (3 + code / kColumns) * kCell + 36 + 20,
                     RGB(0, 0, 128), &r);
  }
  if (const char* dir = std::getenv("ZEP_SHOT_DIR")) {
    EXPECT_TRUE(canvas.Save(std::string(dir) + "/staff_fonts.png"));
  }

  // This comes after the chart, so a machine without the tool still gets its picture.
  ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("fc-query"), "fc-query (package fontconfig)");
  for (const char* family : {"ZVmusic3", "ZVmusic2"}) {
    // The format has no newline, so the output can be compared with the family name as it is. The
    // single quotes keep the shell from interpreting the braces.
    const std::string cmd = "fc-query -f '%{family}' '" + BinDir() + "/staff/" + family + ".ttf'";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[256];
      while (fgets(buf, sizeof buf, p)) out += buf;
      pclose(p);
    }
    // If popen fails, out stays empty and the mismatch is reported here.
    EXPECT_EQ(out, family);
  }
}

}  // namespace
}  // namespace zep::staff::test
