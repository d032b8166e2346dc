#include "main/trackwin/TrkGeometry.h"

namespace zep::trackwin {

int HorizontalZoomMaximum(int songEndTick, int clientWidth) {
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

}  // namespace zep::trackwin
