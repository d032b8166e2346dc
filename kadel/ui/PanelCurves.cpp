// The pages' curve previews: the vibrato wave, the crescendo shapes and the pitch curves of the
// bends and slides, worked out from what the sliders show at the moment.
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

#include "kadel/ui/ProcDialog.h"

namespace zep::kadel::ui {

namespace {

// The bends' easing table: 128 steps of the rise, the slow start first.
constexpr std::array<int, 128> BendTable() {
  // The runs fill indices 0 to 76 and the tail's 51 numbers fill 77 to 127, so together they set
  // each of the 128 entries once. Whoever changes the length of either part must move the 77 below
  // to match.
  std::array<int, 128> s{};
  struct Run {
    int first, last, value;
  };
  constexpr Run runs[] = {{0, 47, 0},  {48, 54, 1}, {55, 59, 2}, {60, 63, 3}, {64, 66, 4},
                          {67, 68, 5}, {69, 70, 6}, {71, 72, 7}, {73, 74, 8}, {75, 76, 9}};
  for (const Run& r : runs)
    for (int i = r.first; i <= r.last; ++i) s[static_cast<size_t>(i)] = r.value;
  constexpr int tail[] = {10, 11, 12, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 27, 28, 30,
                          31, 33, 35, 36, 38, 40, 42, 44, 47, 49, 51, 54, 56, 59, 62, 65, 68, 71, 74,
                          77, 80, 84, 88, 91, 95, 99, 104, 108, 112, 117, 122, 127};
  for (int i = 0; i < static_cast<int>(std::size(tail)); ++i) s[static_cast<size_t>(77 + i)] = tail[i];
  return s;
}
constexpr std::array<int, 128> kBendTable = BendTable();

}  // namespace

// Averages a straight line with the easing table, read backwards, and returns 0 at x = 0 and 1 at
// x = 1. For x = 0.5, u is 63.5 and entry 63 is 3, so k = (508 + 24) >> 4 = 33 and the result is
// 94 / 127, about 0.74: the rise is quick first and flattens towards the end.
double CProcDialog::BendShape(double x) {
  x = std::clamp(x, 0.0, 1.0);
  const double u = 127.0 * (1.0 - x);
  const int i = std::clamp(static_cast<int>(u), 0, 127);
  const int k = (static_cast<int>(8.0 * u) + 8 * kBendTable[static_cast<size_t>(i)]) >> 4;
  return (127 - k) / 127.0;
}

// Reads the control, not the parameter set, and gives 0 for a slider whose page was not created.
double CProcDialog::SliderShown(UINT id) const {
  CSliderGroup* g = GetSlider(id);
  return g ? g->GetRealValue() : 0.0;
}

// Takes t from 0 at the left edge to 1 at the right and returns a height, 0 at the bottom and 1 at
// the top. Results may leave that range, and CurveY cuts them.
double CProcDialog::CurveValue(int curve, int kind, double t) const {
  switch (curve) {
    case 0: return (std::sin(SliderShown(2111) * 0.2 * t) * (SliderShown(2110) * 0.002) + 1.0) * 0.5;
    case 1:
    case 2:
    case 3: {
      // h is the pitch distance as a part of an octave: five semitones unless a slider gives it in
      // 1/1200 steps.
      double s = 0, d = 0, h = 5.0 / 12.0;
      if (curve == 1 && kind == 1) {
        s = SliderShown(2250) * 0.1;
        d = SliderShown(2251) * 0.1;
      } else if (curve == 1 && kind == 2) {
        d = SliderShown(2252) * 0.1;
      } else if (curve != 1 && kind == 0) {
        s = SliderShown(curve == 2 ? 2300 : 2350) * 0.1;
        d = SliderShown(curve == 2 ? 2301 : 2351) * 0.1;
        h = SliderShown(curve == 2 ? 2302 : 2352) / 1200.0;
      } else {
        return 0.0;
      }
      // Flat for s, rising for d, then at the top; a delay of 2 and a time of 5 rise from 0.2 to
      // 0.7 of the width. With d = 0 the middle branch is never reached, so nothing is divided by
      // zero.
      const double g = t < s ? 0.0 : t < s + d ? BendShape(std::min((t - s) / d, 1.0)) : 1.0;
      return (g - 1.0) * h + 1.0;
    }
    case 4: {
      if (kind != 1 && kind != 2) return 0.0;
      const double c = SliderShown(kind == 1 ? 2400 : 2402) * 0.1;
      const double h = kind == 1 ? SliderShown(2401) / 1200.0 : 5.0 / 12.0;
      const int n = static_cast<int>(h * 12.0);
      // Cuts the way into n whole semitones. With h = 0.5, n is 6; at half of the time trunc(3) /
      // 6 gives f = 0.5. The tests on c and n keep both divisions off zero, and a negative h
      // starts above the target and falls.
      const double f = t < c && n != 0 ? std::trunc(n * t / c) / n : 1.0;
      return kind == 1 ? ((f - 1.0) * h + 1.0) * 0.5 : (f - 1.0) * h + 0.5;
    }
    case 5:
    case 7: {
      const double b = SliderShown(curve == 5 ? 2210 : 2212) / 110.0;
      double r = SliderShown(curve == 5 ? 2211 : 2213);
      if (r == 0.0) r = 1.0;
      // The graph's width stands for 128 bars, so a rate of 32 draws four triangle waves and a
      // rate of 128 draws one.
      const double q = 128.0 * t / r;
      const double p = q - std::floor(q);
      return (1.0 - b) / 2.0 + 2.0 * b * (p < 0.5 ? p : 1.0 - p);
    }
    case 6: {
      const double a = SliderShown(2214) * 0.01, e = SliderShown(2215) * 0.01;
      // A straight line between the two ends, with 0 at mid-height: a start of 50 lies at 0.75.
      return (a + (e - a) * t + 1.0) * 0.5;
    }
    default: return 0.0;
  }
}

int CProcDialog::CurveY(const CRect& r, int curve, int kind, double t) const {
  const double v = CurveValue(curve, kind, t) * (r.bottom - r.top);
  // The value is made finite and bounded before the cast, because converting an out-of-range
  // double to int is undefined.
  const double cut = std::isfinite(v) ? std::clamp(std::trunc(v), -1e6, 1e6) : 0.0;
  return std::clamp(r.bottom - static_cast<int>(cut), static_cast<int>(r.top), static_cast<int>(r.bottom) - 1);
}

void CProcDialog::DrawCurve(CDC* dc, const RECT* rect, int curve, int kind, int baseline) {
  if (!dc || !rect) return;
  const CRect r(*rect);
  CPen grey(PS_SOLID, 1, RGB(128, 128, 128));
  // curvePen keeps the pen the caller had selected. It is put back before the curve is drawn, so
  // the curve takes the caller's colour and the local grey pen is no longer selected when it is
  // destroyed.
  CPen* curvePen = dc->SelectObject(&grey);
  if (baseline) {
    dc->MoveTo(r.left, r.top);
    dc->LineTo(r.right - 1, r.top);
  }
  // Both slides end at value 0.5, so this line marks their target pitch.
  if (curve == 4) {
    const int mid = r.bottom - (r.bottom - r.top) / 2;
    dc->MoveTo(r.left, mid);
    dc->LineTo(r.right, mid);
  }
  dc->SelectObject(curvePen);
  const int width = r.right - r.left;
  int last = CurveY(r, curve, kind, 0.0);
  dc->MoveTo(r.left, last);
  // Runs up to and including r.right, because LineTo leaves out its end point.
  for (int x = r.left + 1; x <= r.right; ++x) {
    const int y = CurveY(r, curve, kind, width ? static_cast<double>(x - r.left) / width : 0.0);
    // The slides step from semitone to semitone.
    if (curve == 4 && y != last) dc->LineTo(x - 1, y);
    dc->LineTo(x, y);
    last = y;
  }
}

// Clears the area to black and draws the curves that belong to the type and kind; a pair without
// curves leaves it black. argA switches on the grey line along the top.
void CProcDialog::DrawGraph(CDC* dc, const CRect& rect, int type, int kind, int argA, int) {
  if (!dc) return;
  dc->FillSolidRect(&rect, RGB(0, 0, 0));
  CPen lavender(PS_SOLID, 1, RGB(203, 185, 231)), lightBlue(PS_SOLID, 1, RGB(30, 165, 254)),
      yellow(PS_SOLID, 1, RGB(255, 255, 0)), lightGreen(PS_SOLID, 1, RGB(128, 253, 193)), red(PS_SOLID, 1, RGB(255, 0, 0));
  struct Curve {
    int curve, kind;
    CPen* pen;
  };
  std::vector<Curve> curves;
  switch (type) {
    case 0: curves = {{0, 0, &lavender}}; break;
    case 1:
      if (kind == 1) curves = {{1, 1, &lightBlue}};
      if (kind == 2) curves = {{1, 2, &lavender}};
      break;
    case 2:
    case 3:
      if (kind == 0) curves = {{type, 0, &lavender}};
      break;
    case 4:
      if (kind == 1) curves = {{4, 1, &lightBlue}};
      if (kind == 2) curves = {{4, 2, &lavender}};
      break;
    // Drawn in this order, so where they cross, red covers green and green covers yellow.
    case 5: curves = {{5, 0, &yellow}, {6, 0, &lightGreen}, {7, 0, &red}}; break;
    default: break;
  }
  for (const Curve& c : curves) {
    CPen* old = dc->SelectObject(c.pen);
    DrawCurve(dc, &rect, c.curve, c.kind, argA);
    dc->SelectObject(old);
  }
}

}  // namespace zep::kadel::ui
