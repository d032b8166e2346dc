/*
 * Looks up wet levels in two fixed tables, clamping the value first so that no input reads outside
 * them.
 */
#include "effects/core/DryWet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace zep::fx {

namespace {

// Built at the first call. At 64 the entry is 362, so wet and dry are both about 0.707 there.
const std::array<int16_t, 129>& WetTable() {
  static const auto table = [] {
    std::array<int16_t, 129> t{};
    for (int v = 1; v <= 127; ++v)
      t[v] = static_cast<int16_t>(std::lround(512.0 * std::sin(3.14159265358979323846 / 2 * (v - 1) / 126.0)));
    // Replaces the rounded sine, which gives 357 here, so it must follow the loop.
    t[63] = 358;
    t[90] = 459;
    t[119] = 510;
    t[128] = 512;
    return t;
  }();
  return table;
}

const int16_t kWet[65] = {0,   0,   1,   1,   2,   3,   4,   5,   6,   8,   10,  13,  16,  19,  22,  25,  29,
                          33,  37,  42,  47,  52,  57,  62,  68,  74,  81,  87,  94,  101, 108, 116, 124, 132,
                          140, 149, 158, 167, 177, 186, 196, 206, 217, 228, 239, 250, 261, 273, 285, 297, 310,
                          322, 336, 349, 362, 376, 390, 405, 419, 434, 449, 464, 480, 496, 512};

}  // namespace

int ChorusWet(int v) { return WetTable()[v < 0 ? 0 : v > 128 ? 128 : v]; }

int WetCurve(int v) { return v >= 64 ? 512 : kWet[std::max(v, 0)]; }

}  // namespace zep::fx
