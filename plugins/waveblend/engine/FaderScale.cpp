/*
 * Two 128-entry tables, decibels and linear gains, are filled once on first use from straight
 * segments between knees; both lookups then just index them, sending a position outside 0..127 to
 * entry 0.
 */
#include "plugins/waveblend/engine/FaderScale.h"

#include <array>
#include <cmath>

namespace zep::mix {
namespace {

// Linear segments between the marked positions, each entry kept to four decimal places.
struct Scale {
  std::array<float, 128> db{};
  std::array<float, 128> gain{};
  Scale() {
    struct Knee {
      int position;
      double db;
    };
    static constexpr Knee kKnees[] = {{1, -72}, {6, -60}, {14, -40}, {24, -30}, {35, -20}, {57, -10}, {101, 0}, {127, 6}};
    db[0] = -99.9999f;
    for (size_t k = 0; k + 1 < std::size(kKnees); ++k) {
      const Knee a = kKnees[k], b = kKnees[k + 1];
      const double step = (b.db - a.db) / (b.position - a.position);
      // Position 25 gives -30 + 10/11 = -29.0909. A knee shared by two segments is written twice
      // with the same value.
      for (int p = a.position; p <= b.position; ++p)
        db[p] = static_cast<float>(std::round((a.db + step * (p - a.position)) * 10000.0) / 10000.0);
    }
    // Starts at 1 so that gain[0] stays exactly 0; -99.9999 dB would give about 0.00001.
    for (int p = 1; p < 128; ++p) gain[p] = static_cast<float>(std::pow(10.0, db[p] / 20.0));
  }
};

const Scale& TheScale() {
  static const Scale scale;
  return scale;
}

}  // namespace

float FaderToDecibel(int position) { return TheScale().db[position >= 0 && position < 128 ? position : 0]; }

float FaderGain(int position) { return TheScale().gain[position >= 0 && position < 128 ? position : 0]; }

}  // namespace zep::mix
