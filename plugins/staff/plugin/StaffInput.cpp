/*
 * Pure integer arithmetic for the staff view: every result depends on the arguments alone, so the
 * caller keeps the zoom, cursor position and setting between steps.
 */
#include "plugins/staff/plugin/StaffInput.h"

#include <algorithm>
#include <cstdint>

namespace zep::staff {

int InputLength(const StaffInputSetting& setting, int q) {
  if (q <= 0) q = 480;
  int length = (4 * q) >> std::min<int>(setting.note, 30);
  // A dot wins over a tuplet. With q 480 and note 2 the base is 480: dotted it is 720, while
  // tuplet 0 gives m = 3, k = 1 and 480 * 2 / 3 = 320.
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

StaffInputSetting AdvanceSetting(StaffInputSetting input, int palettePage, const StaffNoteSetting& tool) {
  if (palettePage == 0 && tool.kind == 1) input.note = tool.detail == 1 ? 2 : tool.detail == 2 || tool.detail == 3 ? 3 : 4;
  return input;
}

int NoteLengthOfIndex(int index, int q) {
  if (index < 0 || index >= 15 * 7) return 0;
  const int row = index / 7, column = index % 7;
  if (row <= 2) {
    int length = row == 0 ? 4 * q : row == 1 ? 4 * q + 2 * q : (q / 3) * 8;
    for (int c = 0; c < column; ++c) length /= 2;
    return length;
  }
  // With q 480, index 30 is row 4, column 2: n = 5, unit = 120, and 120 * 16 / 5 = 384.
  const int n = row + 1;
  const int64_t unit = row <= 6 ? q / 4 : q / 2;
  return static_cast<int>(unit * (int64_t{1} << (6 - column)) / n);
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
      // An even landing inside the range is pulled back by one, so in 0..74 position 9 goes to 7
      // but 10 only to 9.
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
