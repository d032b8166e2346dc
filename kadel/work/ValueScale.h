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
