#include "plugins/staff/plugin/StaffInput.h"

#include <algorithm>

namespace zep::staff {

int InputLength(const StaffInputSetting& setting, int q) {
  if (q <= 0) q = 480;
  int length = (4 * q) >> std::min<int>(setting.note, 30);
  if (setting.dot != 0) {
    length += length / 2;
  } else if (setting.tuplet <= 12) {
    const int m = setting.tuplet + 3;
    int k = 0;
    for (int v = m; v > 1; v /= 2) ++k;
    length = length * (1 << k) / m;
  }
  return length;
}

int ZoomOutStep(int zoom) {
  if (zoom >= 32) return 32;
  return std::min(32, zoom < 4 ? zoom + 1 : zoom < 12 ? zoom + 2 : zoom + 4);
}

int ZoomInStep(int zoom) {
  if (zoom <= 1) return 1;
  return std::max(1, zoom <= 4 ? zoom - 1 : zoom <= 12 ? zoom - 2 : zoom <= 32 ? zoom - 4 : zoom - 16);
}

int CursorUp(int p, const StaveRange& r) {
  if (r.present) {
    if (p == r.first) return p;
    if (p < r.first) p = r.first + 1;
    if (r.twoStep) {
      p -= 2;
      if (p >= r.first && p <= r.last && p % 2 == 0) ++p;
      return p;
    }
    return p - 1;
  }
  if (p == 0) return p;
  if (p < 0) p = 1;
  return p - 1;
}

int CursorDown(int p, const StaveRange& r) {
  const int last = r.present ? r.last : 74;
  if (p == last) return p;
  if (p > last) p = last - 1;
  if (r.present && r.twoStep) {
    p += 2;
    if (p >= r.first && p <= r.last && p % 2 == 0) --p;
    return p;
  }
  return p + 1;
}

}  // namespace zep::staff
