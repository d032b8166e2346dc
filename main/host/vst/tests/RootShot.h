// The X server's root window as xwd writes it, read back for the tests that look at what a
// plug-in drew into its own window (the toolkit's pictures do not hold it).
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/afx/ui/Gdi.h"

// The root window as xwd writes it (ZPixmap, 3 or 4 bytes per pixel as the server's pixmap format
// has them, each line padded to its stated length).
struct RootShot {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  bool Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    auto be = [&](size_t at) {
      return static_cast<uint32_t>(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
    };
    if (b.size() < 100) return false;
    // Depth 24 comes in 24- or 32-bit pixels (the bits per pixel tell), and a line may be longer
    // than its pixels.
    const uint32_t headerSize = be(0), format = be(8), byteOrder = be(28), bits = be(44), line = be(48);
    const uint32_t redMask = be(56), greenMask = be(60), blueMask = be(64), colours = be(76);
    width = static_cast<int>(be(16));
    height = static_cast<int>(be(20));
    const size_t data = headerSize + colours * 12, step = bits / 8;
    if (format != 2 || width <= 0 || height <= 0 || (bits != 24 && bits != 32) ||
        line < static_cast<uint32_t>(width) * step || b.size() < data + static_cast<size_t>(line) * height)
      return false;
    auto shift = [](uint32_t mask) {
      int s = 0;
      while (mask && !(mask & 1)) mask >>= 1, ++s;
      return s;
    };
    rgb.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const size_t at = data + static_cast<size_t>(y) * line + static_cast<size_t>(x) * step;
        uint32_t v = 0;
        for (size_t i = 0; i < step; ++i)
          v |= uint32_t{b[at + i]} << (byteOrder == 0 ? 8 * i : 8 * (step - 1 - i));
        const uint32_t r = (v & redMask) >> shift(redMask), g = (v & greenMask) >> shift(greenMask),
                       bl = (v & blueMask) >> shift(blueMask);
        rgb[static_cast<size_t>(y) * width + x] = 0xFF000000u | r << 16 | g << 8 | bl;
      }
    return true;
  }
  size_t Colours(const CRect& r) const {
    std::set<uint32_t> seen;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) seen.insert(rgb[static_cast<size_t>(y) * width + x]);
    return seen.size();
  }
};
