/*
 * Mixes the input to mono, runs it through two first-order filters and a chain of clipping stages,
 * shapes the result with three more filters and adds it to the dry stereo signal. Types 5 and 6
 * share one parameter layout; type 7 has its own, in which a record picked by the second parameter
 * supplies most filter settings. Handle refreshes the coefficients that depend on one parameter,
 * while HandleAll sets up the whole type. Run reads the coefficients once per call and carries the
 * filter memories over to the next.
 */
#include "effects/dsp/distortion/DistortionBlock.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "effects/core/DryWet.h"

namespace zep::fx {

namespace {

const int16_t kDefaults[3][16] = {{18, 21, 67, 53, 70, 0, 43, 69, 15, 127, 38, 12, 0, 0, 0, 0},
                                  {12, 24, 65, 47, 72, 0, 42, 72, 15, 127, 0, 12, 0, 0, 0, 0},
                                  {15, 1, 48, 64, 0, 0, 0, 0, 0, 127, 30, 12, 0, 0, 0, 0}};

struct R {
  int16_t lo, hi;
};
// A {0, 0} pair marks a slot the type does not have, and Range then returns false. The second row
// is for type 7; its 0..3 slot selects one of the four kAmps records.
const R kRanges[2][16] = {
    {{0, 127}, {8, 40}, {52, 76}, {34, 60}, {0, 127}, {0, 0}, {28, 54}, {52, 76}, {10, 120}, {1, 127}, {0, 127},
     {0, 24}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0, 127}, {0, 3}, {34, 60}, {0, 127}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 127}, {0, 127}, {0, 24},
     {0, 0}, {0, 0}, {0, 0}, {0, 0}},
};

const RegisterSet kSet = {{{109, 512}, {110, 512}}, {{60, 256}}};

struct Filter {
  int kind, frequency, gain, q;
};
struct AmpRecord {
  Filter pre1, pre2, postC, postB;
  int lowPassGain;
};
const AmpRecord kAmps[4] = {
    {{11, 0, 70, 0}, {11, 0, 70, 0}, {11, 0, 64, 0}, {11, 0, 64, 0}, 70},
    {{1, 25, 70, 0}, {0, 48, 70, 0}, {2, 25, 76, 0}, {3, 41, 76, 0}, 62},
    {{1, 23, 70, 0}, {0, 51, 70, 0}, {2, 26, 69, 0}, {10, 34, 58, 19}, 70},
    {{1, 26, 70, 0}, {0, 41, 70, 0}, {2, 15, 76, 0}, {10, 43, 76, 20}, 69},
};

constexpr float kClip = 32767.0f;

}  // namespace

// Steps are 1 dB with 12 as unity: 24 gives about 3.98 and 0 about 0.25. The table is built on the
// first call.
float DistortionBlock::Sensitivity(int p12) {
  static const auto table = [] {
    std::array<float, 25> t{};
    for (int i = 0; i < 25; ++i) t[i] = static_cast<float>(std::pow(10.0, (i - 12) / 20.0));
    return t;
  }();
  return table[std::clamp(p12, 0, 24)];
}

bool DistortionBlock::Range(int n, int* lo, int* hi) const {
  if (type_ < 5 || type_ > 7) return false;
  const R r = kRanges[type_ == 7 ? 1 : 0][n];
  if (r.lo == 0 && r.hi == 0) return false;
  *lo = r.lo;
  *hi = r.hi;
  return true;
}

const int16_t* DistortionBlock::Defaults() const { return type_ >= 5 && type_ <= 7 ? kDefaults[type_ - 5] : nullptr; }

void DistortionBlock::LoadTypeRegisters() { LoadRegisterSet(kSet); }

void DistortionBlock::ClearProcessingState() {
  pre1x_ = pre1y_ = pre2y_ = ax_ = ay_ = bx1_ = bx2_ = by1_ = by2_ = cy_ = 0;
}

// Sensitivity multiplies the gain before the clipper and divides the one after it, so it changes
// how hard the signal clips more than how loud quiet parts are. h offsets the drive in the same
// way: drive 18 gives d = 30 and h = 13 / 30, about 0.43. Above 43, h stays at 0.25, so further
// drive no longer lowers the output gain.
void DistortionBlock::DriveAndLevel() {
  const int drive = P(1);
  const int level = type_ == 7 ? P(4) : P(5);
  const float s = Sensitivity(P(12));
  const int d = static_cast<int>(static_cast<float>(drive * 499) * 0.0019685039f + 13.0f);
  const float h = drive > 43 ? 0.25f : 13.0f / static_cast<float>(d);
  int r161 = static_cast<int>(static_cast<float>(static_cast<int>(h * LevelFactor(level) * 512.0f)) / s);
  // Truncation could turn a low level into 0; the smallest step keeps it audible.
  if (r161 == 0 && level != 0) r161 = 1;
  SetCoef(118, static_cast<int>(static_cast<float>(d) * s));
  SetCoef(122, d);
  SetCoef(161, r161);
}

// 102 is about a fifth of 512, so the five stages are averaged. The word for 125 is the inverse of
// their mean gain, with 128 counting as a stage gain of 1: e = 127 gives x = 1 and 512, e = 0
// gives a mean of about 6.12 and 83.
void DistortionBlock::Edge() {
  const int e = P(11);
  SetCoef(145, 0);
  for (int c = 146; c <= 150; ++c) SetCoef(c, 102);
  SetCoef(131, 512);
  for (int c : {135, 138, 141, 144}) SetCoef(c, 255 - e);
  const float x = static_cast<float>(255 - e) / 128.0f;
  SetCoef(125, static_cast<int>(512.0f / ((1 + x + x * x + x * x * x + x * x * x * x) * 0.2f)));
  SetCoef(128, 512);
}

void DistortionBlock::DryWet() {
  const int w = P(10);
  SetCoef(173, ChorusDry(w));
  SetCoef(177, ChorusDry(w));
  // The shift makes a WetScale of 64 neutral.
  const int wet = (WetScale(2, type_) * ChorusWet(w)) >> 6;
  SetCoef(176, wet);
  SetCoef(179, wet);
}

// For type 7 the gain comes from the selected record, so AmpType has to call this as well when the
// selection changes.
void DistortionBlock::LowPass() {
  if (type_ == 7) {
    DesignFilter(1, 0, P(3), kAmps[std::clamp(P(2), 0, 3)].lowPassGain, 0, {163, 162, 164});
  } else {
    DesignFilter(1, 0, P(4), 67, 0, {163, 162, 164});
  }
}

void DistortionBlock::AmpType() {
  const AmpRecord& a = kAmps[std::clamp(P(2), 0, 3)];
  // Registers are listed in the order b0, b1, a1, matching how Run reads them; the second-order
  // filter below uses b0, b1, b2, a1, a2. Run adds the feedback terms, so their sign is already
  // part of the coefficient.
  DesignFilter(1, a.pre1.kind, a.pre1.frequency, a.pre1.gain, 0, {112, 111, 113});
  DesignFilter(1, a.pre2.kind, a.pre2.frequency, a.pre2.gain, 0, {115, 114, 116});
  DesignFilter(1, a.postC.kind, a.postC.frequency, a.postC.gain, 0, {171, 170, 172});
  DesignFilter(2, a.postB.kind, a.postB.frequency, a.postB.gain, a.postB.q, {169, 168, 167, 166, 165});
  LowPass();
}

// Parameters that feed the same calculation share a case, because each helper reads all of its
// inputs again.
void DistortionBlock::Handle(int n) {
  const int number = n + 1;
  if (type_ == 7) {
    switch (number) {
      case 1: case 4: case 12: DriveAndLevel(); break;
      case 2: AmpType(); break;
      case 3: LowPass(); break;
      case 10: DryWet(); break;
      case 11: Edge(); break;
      default: break;
    }
    return;
  }
  switch (number) {
    case 1: case 5: case 12: DriveAndLevel(); break;
    case 2: case 3: DesignFilter(1, 2, P(2), P(3), 0, {171, 170, 172}); break;
    case 4: LowPass(); break;
    case 7: case 8: case 9: DesignFilter(2, 10, P(7), P(8), P(9), {169, 168, 167, 166, 165}); break;
    case 10: DryWet(); break;
    case 11: Edge(); break;
    default: break;
  }
}

// One number per group is enough, for example 1 also covers 5 and 12. For types 5 and 6 the two
// filters ahead of the clipper depend on the type alone and are set just here, so Handle cannot
// bring them up to date.
void DistortionBlock::HandleAll() {
  if (type_ == 7) {
    for (int number : {1, 2, 3, 10, 11}) Handle(number - 1);
    return;
  }
  const bool distortion = type_ == 5;
  DesignFilter(1, 1, distortion ? 0 : 8, 70, 0, {112, 111, 113});
  DesignFilter(1, 0, distortion ? 54 : 44, 70, 0, {115, 114, 116});
  for (int number : {1, 2, 4, 7, 10, 11}) Handle(number - 1);
}

void DistortionBlock::Run(const float* in, float* out, int frames, int channels) {
  const float g = C(188);
  const float c109 = C(109), c110 = C(110);
  const float p1b0 = C(112), p1b1 = C(111), p1a1 = C(113), p2b0 = C(115), p2b1 = C(114), p2a1 = C(116);
  const float k0 = C(118) * 32768.0f;
  const float k[6] = {0, C(131), C(135), C(138), C(141), C(144)};
  const float w[6] = {C(145), C(146), C(147), C(148), C(149), C(150)};
  const float scale = C(161) / 32768.0f;
  const float ab0 = C(163), ab1 = C(162), aa1 = C(164);
  const float bb0 = C(169), bb1 = C(168), bb2 = C(167), ba1 = C(166), ba2 = C(165);
  const float cb0 = C(171), cb1 = C(170), ca1 = C(172);
  const float dryL = g * C(173), dryR = g * C(177), wetL = g * C(176), wetR = g * C(179);
  float p1x = pre1x_, p1y = pre1y_, p2y = pre2y_, ax = ax_, ay = ay_;
  float bx1 = bx1_, bx2 = bx2_, by1 = by1_, by2 = by2_, cy = cy_;
  for (int n = 0; n < frames; ++n) {
    const float l = in[0];
    const float r = channels == 2 ? in[1] : l;
    in += channels;
    const float m = l * c109 + r * c110;
    const float y1 = p1b0 * m + p1b1 * p1x + p1a1 * p1y;
    // p1y still holds the first filter's previous output, which is this filter's previous input.
    // The memories may move on only after both results exist.
    const float y2 = p2b0 * y1 + p2b1 * p1y + p2a1 * p2y;
    p1x = m;
    p1y = y1;
    p2y = y2;
    // The gain brings the signal to 16-bit scale, where kClip is full scale, and scale undoes this
    // later. Each stage clips the result of the one before, so with stage gains above 1 later
    // stages saturate at lower inputs and the sum bends gradually.
    float c = std::clamp(y2 * k0, -kClip, kClip);
    float shaped = w[0] * c;
    for (int j = 1; j <= 5; ++j) {
      c = std::clamp(c * k[j], -kClip, kClip);
      shaped += w[j] * c;
    }
    shaped *= scale;
    const float ya = ab0 * shaped + ab1 * ax + aa1 * ay;
    ax = shaped;
    const float yb = bb0 * ya + bb1 * bx1 + bb2 * bx2 + ba1 * by1 + ba2 * by2;
    bx2 = bx1;
    bx1 = ya;
    // by1 is still the previous yb here, shared as input history by this filter, so it must be
    // shifted afterwards.
    const float yc = cb0 * yb + cb1 * by1 + ca1 * cy;
    by2 = by1;
    by1 = yb;
    ay = ya;
    cy = yc;
    // The wet signal is the same on both sides, while the dry part keeps its channels. Output is
    // stereo even for mono input.
    out[0] = dryL * l + wetL * yc;
    out[1] = dryR * r + wetR * yc;
    out += 2;
  }
  pre1x_ = p1x; pre1y_ = p1y; pre2y_ = p2y; ax_ = ax; ay_ = ay;
  bx1_ = bx1; bx2_ = bx2; by1_ = by1; by2_ = by2; cy_ = cy;
}

}  // namespace zep::fx
