// The window's bitmap files: bitmaps that another program wrote (python3-PIL) are read, drawn
// pixel for pixel as it reads them, and written back to a file ImageMagick finds the same;
// damaged files are refused with their message and nothing allocated; resources attach.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kadel/shell/KadelMessage.h"
#include "kadel/ui/KadelDib.h"
#include "platform/afx/ui/App.h"
#include "testing/ToolCheck.h"

namespace {

using zep::kadel::ui::CDib;

// Messages collected by Record. SetUp empties the list, and the damage test empties it again
// before each read, so a comparison sees what that one read said.
std::vector<std::string> g_said;
// Installed as the message box hook, so a refusal is noted instead of waiting for a user. The
// result 1 is IDOK. A null text is stored as an empty string, because std::string cannot be built
// from a null pointer.
int Record(const char* text, const char*, UINT) {
  g_said.emplace_back(text ? text : "");
  return 1;
}

// Runs the command through the shell and returns its standard output. The exit status is dropped,
// and a command that cannot start looks like one that printed nothing, so callers compare the text
// itself.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The first Python that has PIL.
std::string PilPython() {
  // The python3 found on the path may be an installation without PIL while the system's own has
  // it, so both are tried in that order.
  for (const char* python : {"python3", "/usr/bin/python3"})
    if (zep::testing::CommandSucceeds(std::string(python) + " -c 'import PIL'")) return python;
  return "";
}

class DibFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    g_said.clear();
    zep::kadel::SetMessageBoxHook(Record);
    // mkdtemp replaces the X characters in place, so the template has to be a writable array and
    // not a string literal.
    char tmpl[] = "/tmp/kadel_dib_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    zep::kadel::SetMessageBoxHook(nullptr);
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  // Gives FALSE both for a file that cannot be opened and for one that CDib refuses.
  BOOL ReadFile(CDib& dib, const std::string& path) {
    CFile f;
    if (!f.Open(path.c_str(), CFile::modeRead)) return FALSE;
    return dib.Read(&f);
  }
  std::string dir;
};

TEST_F(DibFiles, OtherProgramsBitmapsReadDrawAndWriteBack) {
  const std::string python = PilPython();
  ZEP_REQUIRE_TOOL(!python.empty(), "python3-PIL (package python3-pil)");
  ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("identify") && zep::testing::HaveCommand("compare"),
                   "ImageMagick identify and compare (package imagemagick)");
  CWinApp app("DibFileTest");
  // Each mode at odd widths, so that rows need padding; PIL prints every pixel as it sees it.
  const std::string script = dir + "/make.py";
  // The stream is a temporary, destroyed at the end of this statement, so the script is flushed
  // and closed before Python runs it. The script prints pixels from the top row down as "r,g,b"
  // separated by blanks; in RGB mode pixel (1,1) is 70,109,51.
  std::ofstream(script) << R"(import sys
from PIL import Image
mode, w, h, path = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
im = Image.new('RGB', (w, h))
for y in range(h):
    for x in range(w):
        im.putpixel((x, y), ((x * 53 + y * 17) % 256, (x * 29 + 80 * y) % 256, (x * y * 11 + 40) % 256))
if mode == '1':
    im = im.convert('1')
elif mode == 'L':
    im = im.convert('L')
elif mode == 'P':
    im = im.convert('P', palette=Image.ADAPTIVE, colors=6)
im.save(path)
rgb = im.convert('RGB')
print(' '.join('%d,%d,%d' % rgb.getpixel((x, y)) for y in range(h) for x in range(w)))
)";
  // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits take 9 bytes and become 12, 7
  // pixels of 8 bits become 8, and 9 pixels of 1 bit take 2 bytes and become 4.
  struct Case {
    const char* mode;
    int w, h;
    int bits;
  } cases[] = {{"RGB", 3, 2, 24}, {"RGB", 5, 4, 24}, {"L", 7, 3, 8}, {"P", 5, 5, 8}, {"1", 9, 2, 1}};
  for (const Case& c : cases) {
    const std::string what = std::string(c.mode) + " " + std::to_string(c.w) + "x" + std::to_string(c.h);
    const std::string made = dir + "/made.bmp", again = dir + "/again.bmp";
    const std::string pixels = Output(python + " " + script + " " + c.mode + " " + std::to_string(c.w) + " " +
                                   std::to_string(c.h) + " " + made);
    CDib dib;
    ASSERT_TRUE(ReadFile(dib, made)) << what;
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(g_said.empty()) << what << ": " << g_said.front();
    EXPECT_EQ(dib.Header()->biBitCount, c.bits) << what;
    EXPECT_EQ(Output("identify -format '%w %h' " + made), std::to_string(dib.GetSize().cx) + " " +
                                                           std::to_string(dib.GetSize().cy))
        << what;
    // Up to 8 bits the pixels are indexes into a colour table, so a palette is expected; 24-bit
    // pixels hold their colours themselves.
    EXPECT_EQ(dib.Palette() != nullptr, c.bits <= 8) << what;
    // Drawn as PIL reads the file.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dc, c.w, c.h);
    CBitmap* old = dc.SelectObject(&bmp);
    EXPECT_TRUE(dib.Draw(&dc, 0, 0, 0, 0, c.w, c.h));
    std::string drawn;
    // Goes from the top row down, as the script prints, although these files store the bottom row
    // first. A picture drawn upside down would therefore not match.
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const COLORREF p = dc.GetPixel(x, y);
        // Red comes first here while the file stores blue first, so swapped channels would show as
        // a mismatch too.
        drawn += (drawn.empty() ? "" : " ") + std::to_string(GetRValue(p)) + "," + std::to_string(GetGValue(p)) + "," +
                 std::to_string(GetBValue(p));
      }
    // The bitmap must be out of the device context before bmp is destroyed at the end of the pass.
    dc.SelectObject(old);
    // The added newline is the one that Python's print puts after the pixels.
    EXPECT_EQ(drawn + "\n", pixels) << what;
    // Written back, the same picture.
    {
      // The inner block closes the file, so its contents are on disk before compare and the second
      // read open it.
      CFile out;
      ASSERT_TRUE(out.Open(again.c_str(), CFile::modeCreate | CFile::modeWrite)) << what;
      EXPECT_TRUE(dib.Write(&out)) << what;
    }
    // compare writes its metric to standard error, hence the redirection. AE counts the pixels
    // that differ, and "null:" throws the difference image away.
    EXPECT_EQ(Output("compare -metric AE " + made + " " + again + " null: 2>&1"), "0") << what;
    CDib back;
    ASSERT_TRUE(ReadFile(back, again)) << what;
    // Compares the 40 bytes of the info header together with the colour table of 4 bytes per
    // entry; with 256 colours that is 1064 bytes.
    EXPECT_EQ(std::memcmp(back.Header(), dib.Header(), 40 + 4 * dib.ColorCount()), 0) << what;
    EXPECT_EQ(std::memcmp(back.Bits(), dib.Bits(), dib.ImageSize()), 0) << what;
  }
}

// A 3 x 2 bitmap of 24 bits: rows of 12 bytes (9 and 3 of padding).
std::vector<BYTE> SmallFile() {
  // 54 is the file header of 14 bytes plus the info header of 40; 24 is two rows of 12.
  std::vector<BYTE> f(54 + 24);
  BITMAPFILEHEADER fh{kBitmapFileType, static_cast<DWORD>(f.size()), 0, 0, 54};
  // The image size is left 0, which the format allows for uncompressed bitmaps, so the reader has
  // to work out the 24 bytes from width, height and depth.
  BITMAPINFOHEADER ih{40, 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(f.data(), &fh, 14);
  std::memcpy(f.data() + 14, &ih, 40);
  // The bytes run from 54 to 77, so the pixels differ from each other and none equals the
  // background RGB(1, 2, 3) that the drawing test fills in.
  for (size_t i = 54; i < f.size(); ++i) f[i] = static_cast<BYTE>(i);
  return f;
}

// The reference points into the vector's storage and ends with the next resize, so it is meant for
// use within one statement.
BITMAPFILEHEADER& FileHeader(std::vector<BYTE>& f) { return *reinterpret_cast<BITMAPFILEHEADER*>(f.data()); }
// The info header of a file image, edited through a copy written back at the end of the statement
// (it starts at byte 14, off its alignment).
class InfoHeader {
 public:
  explicit InfoHeader(std::vector<BYTE>& f) : m_file(f) { std::memcpy(&m_header, f.data() + 14, sizeof m_header); }
  ~InfoHeader() { std::memcpy(m_file.data() + 14, &m_header, sizeof m_header); }
  // A copy would write its own header back when destroyed and could overwrite the edits made
  // through the other.
  InfoHeader(const InfoHeader&) = delete;
  InfoHeader& operator=(const InfoHeader&) = delete;
  BITMAPINFOHEADER* operator->() { return &m_header; }

 private:
  std::vector<BYTE>& m_file;
  BITMAPINFOHEADER m_header;
};

TEST_F(DibFiles, DamagedFilesAreRefusedBeforeAnythingIsAllocated) {
  // A row names the damage, applies it to a fresh small file and gives the exact message. With
  // biClrUsed 2 the table would end at 54 + 8 = 62, past the bits at 54. With 0x40000000 entries
  // the table's size is 2^32 bytes, which is 0 in 32 bits, so the count must be checked before
  // such a product is trusted.
  struct Case {
    const char* what;
    void (*damage)(std::vector<BYTE>&);
    // Upper and lower case matter: a file too short for its 14-byte file header says "read error
    // 1", a shortage found later says "Read error 1".
    const char* said;
  } cases[] = {
      {"empty", [](std::vector<BYTE>& f) { f.clear(); }, "read error 1"},
      {"short header", [](std::vector<BYTE>& f) { f.resize(13); }, "read error 1"},
      {"not BM", [](std::vector<BYTE>& f) { f[0] = 'X'; }, "Invalid bitmap file"},
      {"offset inside the headers", [](std::vector<BYTE>& f) { FileHeader(f).bfOffBits = 40; }, "Invalid bitmap file"},
      {"offset past the file", [](std::vector<BYTE>& f) { FileHeader(f).bfOffBits = 4000; }, "Read error 1"},
      {"info header cut off", [](std::vector<BYTE>& f) { f.resize(30); }, "Read error 1"},
      {"core header", [](std::vector<BYTE>& f) { InfoHeader(f)->biSize = 12; }, "Invalid bitmap file"},
      {"table past the offset", [](std::vector<BYTE>& f) { InfoHeader(f)->biClrUsed = 2; }, "Invalid bitmap file"},
      {"huge table", [](std::vector<BYTE>& f) { InfoHeader(f)->biClrUsed = 0x40000000; }, "Invalid bitmap file"},
      {"zero width", [](std::vector<BYTE>& f) { InfoHeader(f)->biWidth = 0; }, "Invalid bitmap file"},
      {"zero height", [](std::vector<BYTE>& f) { InfoHeader(f)->biHeight = 0; }, "Invalid bitmap file"},
      {"rows overflowing 32 bits",
       [](std::vector<BYTE>& f) {
         // Each statement has its own InfoHeader, so the width is written back before the next one
         // copies the header, and both edits stay.
         InfoHeader(f)->biWidth = 0x7FFFFFFF;
         InfoHeader(f)->biHeight = 0x7FFFFFFF;
       },
       "Invalid bitmap file"},
      {"image size past the file", [](std::vector<BYTE>& f) { InfoHeader(f)->biSizeImage = 0xFFFFFFF0; },
       "Read error 1"},
      {"image size short of the rows", [](std::vector<BYTE>& f) { InfoHeader(f)->biSizeImage = 4; },
       "Invalid bitmap file"},
      {"bits cut off", [](std::vector<BYTE>& f) { f.resize(f.size() - 1); }, "Read error 1"},
      {"only the headers", [](std::vector<BYTE>& f) { f.resize(54); }, "Read error 1"},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> f = SmallFile();
    c.damage(f);
    g_said.clear();
    CMemFile file(f.empty() ? nullptr : f.data(), static_cast<UINT>(f.size()));
    CDib dib;
    EXPECT_FALSE(dib.Read(&file)) << c.what;
    // Compares the whole list, so a second message for the same file would fail as well.
    EXPECT_EQ(g_said, std::vector<std::string>{c.said}) << c.what;
    EXPECT_EQ(dib.Header(), nullptr) << c.what;
    EXPECT_EQ(dib.Bits(), nullptr) << c.what;
  }
  // The undamaged file: rows padded to 12 bytes, no colour table, no palette.
  std::vector<BYTE> f = SmallFile();
  CMemFile file(f.data(), static_cast<UINT>(f.size()));
  CDib dib;
  ASSERT_TRUE(dib.Read(&file));
  // The header gave 0, so this is the computed size: two rows of 9 bytes, padded to 12.
  EXPECT_EQ(dib.ImageSize(), 24u);
  EXPECT_EQ(dib.ColorCount(), 0u);
  EXPECT_EQ(dib.Palette(), nullptr);
}

// However far the source rectangle reaches past the picture, drawing reads only the rows and
// the colours the file gave (their blocks are exactly that long) and paints only the picture's
// own pixels.
TEST_F(DibFiles, DrawingReadsNoFurtherThanTheBitsTheFileGave) {
  CWinApp app("DibDrawTest");
  std::vector<BYTE> bottomUp = SmallFile(), topDown = SmallFile();
  // A negative height marks rows stored from the top down; the picture still has two rows.
  InfoHeader(topDown)->biHeight = -2;
  // Two colours at 8 bits: the bytes of the rows index far past the table.
  std::vector<BYTE> twoColours(54 + 8 + 8);
  {
    // The bits start at 62, after two table entries of 4 bytes each.
    BITMAPFILEHEADER fh{kBitmapFileType, static_cast<DWORD>(twoColours.size()), 0, 0, 54 + 8};
    BITMAPINFOHEADER ih{40, 3, 2, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
    std::memcpy(twoColours.data(), &fh, 14);
    std::memcpy(twoColours.data() + 14, &ih, 40);
    const BYTE table[8] = {10, 20, 30, 0, 200, 100, 50, 0};
    std::memcpy(twoColours.data() + 54, table, 8);
    // Two rows of three indexes and one padding byte. 250 and 99 lie beyond the two-entry table,
    // so looking them up unchecked would read past it.
    const BYTE rows[8] = {0, 1, 250, 0, 1, 0, 99, 0};
    std::memcpy(twoColours.data() + 62, rows, 8);
  }
  struct Source {
    int x, y, w, h;
  };
  // In order: the exact picture, one running over the far edges, one starting before the picture,
  // one starting just past its last pixel, one far too large, and an empty one.
  const Source sources[] = {{0, 0, 3, 2}, {1, 1, 3, 3}, {-4, -4, 20, 20}, {3, 2, 5, 5}, {2, 0, 100000, 100000}, {0, 0, 0, 0}};
  for (std::vector<BYTE>* f : {&bottomUp, &topDown, &twoColours}) {
    CMemFile file(f->data(), static_cast<UINT>(f->size()));
    CDib dib;
    ASSERT_TRUE(dib.Read(&file));
    for (const Source& s : sources) {
      SCOPED_TRACE(::testing::Message() << dib.Header()->biBitCount << " bits, height " << dib.Header()->biHeight
                                        << ", from " << s.x << "," << s.y << " " << s.w << "x" << s.h);
      CDC dc;
      dc.CreateCompatibleDC(nullptr);
      CBitmap bmp;
      bmp.CreateCompatibleBitmap(&dc, 12, 12);
      CBitmap* old = dc.SelectObject(&bmp);
      dc.FillSolidRect(0, 0, 12, 12, RGB(1, 2, 3));
      // TRUE is expected even where the source does not touch the picture, as with {3, 2, 5, 5};
      // having nothing to paint is no failure.
      EXPECT_TRUE(dib.Draw(&dc, 4, 4, s.x, s.y, s.w, s.h));
      int painted = 0;
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) painted += (dc.GetPixel(x, y) & 0xFFFFFF) != RGB(1, 2, 3);
      dc.SelectObject(old);
      // The picture has 3 x 2 = 6 pixels, so a higher count means that something outside it was
      // painted. The next check wants all six when the source is exactly the picture.
      EXPECT_LE(painted, 6);
      if (s.x == 0 && s.y == 0 && s.w == 3) EXPECT_EQ(painted, 6);
    }
  }
  // An empty bitmap draws nothing.
  CDib empty;
  EXPECT_FALSE(empty.Draw(nullptr, 0, 0, 0, 0, 3, 2));
}

TEST_F(DibFiles, AnEightBitBitmapWithoutACountHasAllItsColours) {
  // One pixel of 8 bits: 256 table entries of 4 bytes, then a single row of one byte padded to 4.
  // The colour count in the header is 0, which stands for all 2^8 entries.
  std::vector<BYTE> f(54 + 256 * 4 + 4);
  BITMAPFILEHEADER fh{kBitmapFileType, static_cast<DWORD>(f.size()), 0, 0, 54 + 256 * 4};
  BITMAPINFOHEADER ih{40, 1, 1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(f.data(), &fh, 14);
  std::memcpy(f.data() + 14, &ih, 40);
  CMemFile file(f.data(), static_cast<UINT>(f.size()));
  CDib dib;
  ASSERT_TRUE(dib.Read(&file));
  EXPECT_EQ(dib.ColorCount(), 256u);
  ASSERT_NE(dib.Palette(), nullptr);
  // Asked for no entries and given no buffer, GetPaletteEntries returns how many the palette
  // holds.
  EXPECT_EQ(GetPaletteEntries(dib.Palette(), 0, 0, nullptr), 256u);
  // Without a table that fits, the same file is refused.
  FileHeader(f).bfOffBits = 54 + 255 * 4;
  // The bits would now start at 1074 while the full table ends at 1078. A second file object is
  // used because the first has already been read.
  CMemFile shorter(f.data(), static_cast<UINT>(f.size()));
  EXPECT_FALSE(dib.Read(&shorter));
}

TEST_F(DibFiles, ABitmapResourceAttachesUnowned) {
  CWinApp app("DibResourceTest");
  CDib dib;
  ASSERT_TRUE(dib.AttachResource(30001));  // the menu pictures
  EXPECT_EQ(dib.GetSize().cy, 15);
  EXPECT_GT(dib.GetSize().cx, 0);
  EXPECT_FALSE(dib.AttachResource(1));
  // The failed attach also lets go of the resource attached before, so no old picture remains
  // behind a FALSE.
  EXPECT_EQ(dib.Header(), nullptr);
}

}  // namespace
