/*
 * Builds the tool cursors from character pictures. MakeCursor turns a picture into the two bit
 * planes that CreateCursor expects, TrkToolCursor makes all five tool cursors together on the
 * first valid request and then picks by index, and TrkAuditionPlayingCursor keeps one more cursor
 * of its own.
 */
#include "main/trackwin/ToolCursors.h"

#include <array>
#include <mutex>

#include "main/trackwin/TrkBlkRoll.h"

namespace {
constexpr int kSide = 16;

// A picture: 'X' black, 'o' white, '.' clear; and where it points.
struct CursorArt {
  // Column and row of the pixel that counts as the pointer's position, from the top-left corner.
  int hotX, hotY;
  // Each row needs its full 16 characters, since MakeCursor reads every column without checking
  // the length.
  const char* rows[kSide];
};

// The hot spot (0, 15) is the bottom-left pixel, the pen's tip.
constexpr CursorArt kPen = {0, 15,
                            {"................", "...........XXXX.", "..........XXooX.", ".........XXoooX.",
                             "........XXoooXX.", ".......XXoooXX..", "......XXoooXX...", ".....XXoooXX....",
                             "....XXoooXX.....", "...XXoooXX......", "..XXoooXX.......", "..XoooXX........",
                             "..XooXX.........", "..XXXX..........", "XX..............", "XX.............."}};
constexpr CursorArt kEraser = {1, 14,
                               {".........XXX....", "........XXoXX...", ".......XXoooXX..", "......XXoooooXX.",
                                ".....XXoooooooXX", "....XXoooooooooX", "...XXoooooooooXX", "..XXoooooooooXX.",
                                ".XXoooooooooXX..", "XXXXoooooooXX...", "XXXXXoooooXX....", "XXXXXXoooXX.....",
                                "XXXXXXXoXX......", ".XXXXXXXX.......", "..XXXXXX........", "...XXXX........."}};
// The hot spot (7, 5) is the single black pixel where the blades cross, so a cut lands at the
// crossing.
constexpr CursorArt kScissors = {7, 5,
                                 {"...X.......X....", "...XX.....XX....", "....XX...XX.....", ".....XX.XX......",
                                  "......XXX.......", ".......X........", "......XXX.......", ".....XX.XX......",
                                  "....XX...XX.....", "..XXX.....XXX...", ".XX.XX...XX.XX..", ".X...X...X...X..",
                                  ".X...X...X...X..", ".XX.XX...XX.XX..", "..XXX.....XXX...", "................"}};
// Points with the top of the nozzle, row 0, column 7.
constexpr CursorArt kGlue = {7, 0,
                             {".......XX.......", "......XXXX......", "......XooX......", "......XooX......",
                              "......XooX......", "...XXXXooXXXX...", "...XooooooooX...", "...XooooooooX...",
                              "...XooooooooX...", "...XoXXXXXXoX...", "...XooooooooX...", "...XooooooooX...",
                              "...XooooooooX...", "...XooooooooX...", "...XooooooooX...", "...XXXXXXXXXX..."}};
// Shares its hot spot (8, 8) with kAuditionPlaying, so the picture does not jump when the two
// alternate.
constexpr CursorArt kAudition = {8, 8,
                                 {"................", "................", ".......XXX......", "......XXoX......",
                                  ".....XXooX..XX..", ".XXXXXoooX.X.XX.", ".XoooooooX.XX.X.", ".XoooooooX..X.X.",
                                  ".XoooooooX..X.X.", ".XoooooooX.XX.X.", ".XXXXXoooX.X.XX.", ".....XXooX..XX..",
                                  "......XXoX......", ".......XXX......", "................", "................"}};

// The speaker with its sound going out.
constexpr CursorArt kAuditionPlaying = {8, 8,
                                        {"..............X.", "...........X..X.", ".......XXX..X..X", "......XXoX...X.X",
                                         ".....XXooX.X..XX", ".XXXXXoooX..X.XX", ".XoooooooX.X.XXX", ".XoooooooX.XXX.X",
                                         ".XoooooooX.XXX.X", ".XoooooooX.X.XXX", ".XXXXXoooX..X.XX", ".....XXooX.X..XX",
                                         "......XXoX...X.X", ".......XXX..X..X", "...........X..X.", "..............X."}};

// Windows combines the planes with the screen, first AND, then XOR. A clear pixel has AND 1 and
// XOR 0 and leaves the screen as it is, a white one has AND 0 and XOR 1, and a black one has 0 in
// both, which is why 'X' sets no bit below.
HCURSOR MakeCursor(const CursorArt& art) {
  // Two bytes a row: 16 pixels, already on the 16-bit row boundary.
  BYTE andPlane[kSide * 2] = {}, xorPlane[kSide * 2] = {};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const char c = art.rows[y][x];
      // The leftmost pixel of a byte is its highest bit. For x = 10, y = 3 the byte is 3 * 2 + 10
      // / 8 = 7 and the bit 0x80 >> 2 = 0x20.
      const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
      const int at = y * 2 + x / 8;
      if (c == '.') andPlane[at] |= bit;
      else if (c == 'o') xorPlane[at] |= bit;
    }
  return CreateCursor(nullptr, art.hotX, art.hotY, kSide, kSide, andPlane, xorPlane);
}
}  // namespace

HCURSOR TrkToolCursor(int index) {
  static std::once_flag made;
  static std::array<HCURSOR, 5> cursors{};
  // This check also keeps the array access below in range, as index - kToolPen must come out as 0
  // to 4.
  if (index < kToolPen || index > kToolAudition) return LoadCursor(nullptr, IDC_ARROW);
  std::call_once(made, [] {
    // The order must follow the tool constants from kToolPen to kToolAudition, because the
    // position in this array is the tool's index minus kToolPen.
    const CursorArt* art[] = {&kPen, &kEraser, &kScissors, &kGlue, &kAudition};
    for (size_t i = 0; i < cursors.size(); ++i) cursors[i] = MakeCursor(*art[i]);
  });
  return cursors[static_cast<size_t>(index - kToolPen)];
}

HCURSOR TrkAuditionPlayingCursor() {
  // The static's initialisation runs once, even with several threads calling.
  static const HCURSOR cursor = MakeCursor(kAuditionPlaying);
  return cursor;
}
