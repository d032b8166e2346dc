/*
 * Plain arithmetic for zoom steps, meter values and sideways scrolling; nothing here touches a
 * window. The caller keeps the state: zoom, scroll position and peak entry are passed in, and the
 * next value comes back. The zoom steps also report to the buttons, writing only those a step
 * affects. A meter level passes through AudioMeterValue or MidiMeterStep first, and
 * MeterSegmentsOf then divides the result into coloured segments.
 */
#include "main/trackwin/TrkGeometry.h"

#include <algorithm>

#include "platform/afx/ui/Messages.h"

namespace zep::trackwin {

int HorizontalZoomMaximum(int songEndTick, int clientWidth) {
  // 2LL makes the sum 64-bit, so a late song end cannot overflow it.
  const long long length = songEndTick > 0 ? songEndTick + songEndTick / 2LL : 0;
  if (length <= 0) return 512;
  const long long m = length / (clientWidth > 0 ? clientWidth : 1);
  if (m >= 65535) return 65534;
  if (m < 512) return 512;
  return static_cast<int>(m);
}

int StepHorizontalZoom(int z, int maximum, bool larger, ZoomButtons* buttons) {
  ZoomButtons local;
  ZoomButtons& b = buttons ? *buttons : local;
  if (larger) {
    if (z >= maximum) {
      b.larger = 0;
      return maximum;
    }
    if (z < 4) z += 1;
    else if (z < 12) z += 2;
    else if (z < 32) z += 4;
    else if (z < 96) z += 16;
    else z = z * 2 < maximum ? z * 2 : maximum;
    if (z >= maximum) {
      z = maximum;
      b.larger = 0;
    }
    if (z <= 2) b.smaller = 1;
    return z;
  }
  if (z <= 1) {
    b.smaller = 0;
    return 1;
  }
  // Shrinking tests with <= where growing tests with <, so the steps retrace: 12 grows to 16, and
  // 16 shrinks to 12, then 10.
  if (z <= 4) z -= 1;
  else if (z <= 12) z -= 2;
  else if (z <= 32) z -= 4;
  else if (z <= 96) z -= 16;
  else z /= 2;
  if (z < 2) b.smaller = 0;
  if (z < maximum) b.larger = 1;
  return z;
}

int StepVerticalZoom(int z, bool larger, ZoomButtons* buttons) {
  ZoomButtons local;
  ZoomButtons& b = buttons ? *buttons : local;
  if (larger) {
    if (z >= kMaxRowZoom) return kMaxRowZoom;
    ++z;
    if (z == kMaxRowZoom) b.larger = 0;
    if (z == 2) b.smaller = 1;
    return z;
  }
  if (z <= kMinRowZoom) return kMinRowZoom;
  --z;
  if (z == kMinRowZoom) b.smaller = 0;
  if (z == kMaxRowZoom - 1) b.larger = 1;
  return z;
}

int AudioMeterValue(double level) {
  static const double kThresholds[16] = {0.0,       0.000178,  0.0012915, 0.0034333, 0.0066287, 0.0125893,
                                         0.0232631, 0.0393766, 0.0610540, 0.0946652, 0.1308177, 0.1778279,
                                         0.2534231, 0.3548134, 0.4823178, 0.6932807};
  int n = 0;
  for (double t : kThresholds)
    if (level > t) ++n;
  // Sixteen thresholds at 8 each give 128 at full scale, capped to 127; level 0 passes none.
  return std::min(127, 8 * n);
}

int MidiMeterStep(int* entry, int level) {
  const int v = std::clamp(level, 0, 127);
  if (*entry < 0) {
    *entry = (v << 8) + v;
    return v;
  }
  const int last = *entry >> 8, shown = *entry & 0x7F;
  int next = v;
  if (v == 0) {
    next = std::max(shown - 32, 0);
    *entry = next;
  } else if (v == last) {
    // A repeated level is no new peak and decays: 100 held shows 100, 68, 36, 4, 0.
    next = std::max(shown - 32, 0);
    *entry = (v << 8) + next;
  } else {
    *entry = (last << 8) + v;
  }
  return next;
}

MeterSegments MeterSegmentsOf(int shown) {
  const int n = std::clamp(shown, 0, 127) / 14;
  MeterSegments s;
  // n segments in all: four green, four orange, the ninth red.
  s.green = std::min(n, 4);
  s.orange = std::clamp(n - 4, 0, 4);
  s.red = n >= 9 ? 1 : 0;
  return s;
}

bool HorizontalScrollStep(unsigned code, int thumb, int pos, int page, int origin, int* next, int* shift) {
  int p = pos, dx = 0;
  switch (code) {
    case SB_LINELEFT:
      if (p == 0) return false;
      --p;
      dx = -kScrollUnit;
      break;
    case SB_LINERIGHT:
      ++p;
      dx = kScrollUnit;
      break;
    case SB_PAGELEFT:
      if (p == 0) return false;
      dx = -(std::min(p, page) * kScrollUnit);
      p = std::max(0, p - page);
      break;
    case SB_PAGERIGHT:
      p += page;
      dx = page * kScrollUnit;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      p = thumb;
      // The shift is measured from the real pixel origin, so a partly scrolled unit is evened out:
      // thumb 3 at origin 50 gives 10.
      dx = p * kScrollUnit - origin;
      break;
    default:
      return false;
  }
  *next = p;
  *shift = dx;
  return true;
}

}  // namespace zep::trackwin
