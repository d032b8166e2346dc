// The one scaling rule of controller and pitch-bend values: a factor, then an added value,
// then the kind's range. Centred controllers scale around 64; rounding is half up for plain
// controllers and half away from zero where the value can be negative.
#pragma once

#include <cmath>
#include <cstdint>

namespace zep::kadel {

enum class ScaledKind { kController, kCentredController, kPitchBend };

inline int64_t HalfAway(double v) { return static_cast<int64_t>(v < 0 ? std::trunc(v - 0.5) : std::trunc(v + 0.5)); }

inline int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

inline int ScaleValue(ScaledKind kind, int value, double factor, int added) {
  switch (kind) {
    case ScaledKind::kCentredController:
      return static_cast<int>(Clamp(added + HalfAway(factor * (value - 64)), -64, 63) + 64);
    case ScaledKind::kController:
      return static_cast<int>(Clamp(added + static_cast<int64_t>(std::trunc(factor * value + 0.5)), 0, 127));
    case ScaledKind::kPitchBend:
      return static_cast<int>(Clamp(added + HalfAway(factor * value), -8192, 8191));
  }
  return value;
}

}  // namespace zep::kadel

namespace zep::kadel {

// The curve-shape table: a steep rise from 0 to 127 over 128 indices.
inline constexpr unsigned char kCurveShape[128] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  1,  1,  1,  1,
    1,  1,  1,  2,  2,  2,  2,  2,  3,  3,  3,  3,  4,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  9,  10,
    11, 12, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 27, 28, 30, 31, 33, 35, 36, 38, 40, 42, 44,
    47, 49, 51, 54, 56, 59, 62, 65, 68, 71, 74, 77, 80, 84, 88, 91, 95, 99, 104, 108, 112, 117, 122, 127};

// The shaped level of a curve at `position` of `length`: shape 0 a straight line, 16 the
// table, -16 its point mirror, blends between. Positions outside the curve read its ends.
inline int64_t ShapedLevel(int64_t position, int64_t length, int64_t difference, int64_t start, int shape) {
  int x = length == 0 ? 0 : static_cast<int>(std::trunc(static_cast<double>(position) / length * 127 + 0.5));
  x = x < 0 ? 0 : x > 127 ? 127 : x;
  int g;
  if (shape >= 0)
    g = (shape * kCurveShape[x] + (16 - shape) * x) >> 4;
  else
    g = 127 - (((127 - x) * (16 + shape) - shape * kCurveShape[127 - x]) >> 4);
  g = static_cast<signed char>(g);
  const double moved = static_cast<double>(g) * static_cast<double>(difference) / 127;
  return start + static_cast<int64_t>(difference >= 0 ? std::trunc(moved + 0.5) : std::trunc(moved - 0.5));
}

}  // namespace zep::kadel
