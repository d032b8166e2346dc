/*
 * Runs both channels through two shelves and a resonant filter whose frequency factor follows a
 * triangle LFO, then mixes the equalised signal with the band output. Handle writes raw registers
 * and Run reads the decoded values once per call, while Sweep reads its three on every LFO update.
 * Filter memories, phase, frame counter and the last sweep value are members, so consecutive calls
 * join up; the delay memory is not used.
 */
#include "effects/dsp/autowah/AutoWahBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/core/DryWet.h"

namespace zep::fx {

namespace {

constexpr uint32_t kPhaseMask = 0x7FFFFF;
constexpr float kPhaseScale = 4194304.0f;

const int16_t kDefaults[16] = {70, 56, 39, 25, 0, 28, 66, 46, 64, 127, 0, 0, 0, 0, 0, 0};

const RegisterSet kSet = {{{110, 512}, {127, 512}, {136, 128}, {138, 513}, {151, 513}, {139, 512}, {141, 512},
                           {152, 512}, {154, 512}, {149, 128}},
                          {{59, 256}}};

const int16_t kOffset[128] = {
    0,   1023, 1018, 1011, 1004, 996, 988, 978, 969, 960, 955, 948, 943, 936, 929, 922, 915, 907, 899, 893, 889,
    884, 879,  874,  868,  862,  856, 850, 843, 837, 831, 827, 823, 819, 815, 810, 806, 801, 796, 791, 785, 780,
    774, 768,  765,  762,  758,  755, 751, 748, 744, 740, 736, 732, 727, 723, 718, 714, 709, 704, 701, 699, 696,
    693, 690,  687,  684,  681,  677, 674, 671, 667, 663, 660, 656, 652, 648, 644, 640, 637, 635, 633, 631, 628,
    626, 623,  621,  618,  615,  612, 610, 607, 604, 601, 598, 594, 591, 588, 584, 581, 577, 575, 573, 571, 569,
    567, 565,  563,  561,  559,  557, 554, 552, 550, 547, 545, 543, 540, 538, 535, 532, 530, 527, 524, 521, 518,
    515, 513};

}  // namespace

bool AutoWahBlock::Range(int n, int* lo, int* hi) const {
  if (type_ != 9) return false;
  static const int16_t kLo[16] = {0, 0, 0, 10, 0, 8, 52, 28, 52, 1, 0, 0, 0, 0, 0, 0};
  static const int16_t kHi[16] = {127, 127, 127, 120, 0, 40, 76, 58, 76, 127, 0, 0, 0, 0, 0, 0};
  if (kHi[n] == 0) return false;
  *lo = kLo[n];
  *hi = kHi[n];
  return true;
}

const int16_t* AutoWahBlock::Defaults() const { return type_ == 9 ? kDefaults : nullptr; }

void AutoWahBlock::LoadTypeRegisters() { LoadRegisterSet(kSet); }

void AutoWahBlock::ClearProcessingState() {
  std::memset(eq_, 0, sizeof(eq_));
  band_[0] = band_[1] = low_[0] = low_[1] = 0;
  phase_ = counter_ = 0;
  sweep_ = 0;
}

void AutoWahBlock::Handle(int n) {
  switch (n + 1) {
    case 1: SetCoef(126, kLfoRaw[P(1) & 127]); break;
    case 2: case 3: {
      const int a = kOffset[P(3) & 127];
      SetCoef(135, a);
      // Parameter 2 scales the distance between the offset and 512, so a change of either
      // parameter has to recompute this register. Values 56 and 39 give 791 - 512 = 279, then 279
      // * 56 / 127 = 123.
      SetCoef(134, ((a - 512) & 0x3FF) * P(2) / 127);
      break;
    }
    case 4: {
      // Inversely proportional to the parameter: 25 gives -204, stored as 820. Values up to 10 are
      // held at 513, which is -511 in ten bits; this also keeps zero out of the division.
      const int raw = P(4) <= 10 ? 513 : (-5120 / P(4)) & 0x3FF;
      SetCoef(137, raw);
      SetCoef(150, raw);
      break;
    }
    case 6: case 7: DesignPair(2, P(6), P(7), {112, 111, 113}, {129, 128, 130}); break;
    case 8: case 9: DesignPair(3, P(8), P(9), {115, 114, 116}, {132, 131, 133}); break;
    case 10:
      SetCoef(171, ChorusDry(P(10)));
      SetCoef(185, ChorusDry(P(10)));
      SetCoef(173, ChorusWet(P(10)));
      SetCoef(186, ChorusWet(P(10)));
      break;
    default: break;
  }
}

void AutoWahBlock::HandleAll() {
  // Parameters 3, 7 and 9 share the cases of 2, 6 and 8.
  for (int number : {1, 2, 4, 6, 8, 10}) Handle(number - 1);
}

float AutoWahBlock::Sweep(uint32_t triangle) const {
  const float m = static_cast<float>(triangle) * (C(134) * (1.0f / kPhaseScale)) - C(135);
  // Approximates 2^m for positive m: the whole part picks the octave and the fraction rises
  // linearly within it. For m = 2.5, o is 2 and the factor is 1.5 * 4 = 6, against 5.66 exactly.
  const int o = static_cast<int>(m);
  const float e = (m - static_cast<float>(o) + 1.0f) * std::ldexp(1.0f, o) * C(191);
  return std::clamp(e, -1.0f, 1.0f);
}

void AutoWahBlock::Run(const float* in, float* out, int frames, int channels) {
  if (frames <= 0) return;
  // b0, b1, a1 of the low and high shelves per channel.
  const float lo[2][3] = {{C(129), C(128), C(130)}, {C(112), C(111), C(113)}};
  const float hi[2][3] = {{C(132), C(131), C(133)}, {C(115), C(114), C(116)}};
  const float c136 = C(136), c148 = C(148), c149 = C(149);
  const float fa[2] = {C(139), C(152)}, fb[2] = {C(137), C(150)}, fc[2] = {C(138), C(151)}, fd[2] = {C(141), C(154)};
  const float dryL = C(185), wetL = C(186), dryR = C(171), wetR = C(173);
  const uint32_t step = static_cast<uint32_t>(static_cast<int32_t>(C(126) * kPhaseScale));
  float e = sweep_;
  for (int n = 0; n < frames; ++n) {
    float x[2] = {in[0], channels == 2 ? in[1] : in[0]};
    in += channels;
    if ((counter_ & 3) == 0) {
      phase_ = (phase_ + step) & kPhaseMask;
      const uint32_t t = phase_ < 0x400000 ? phase_ : phase_ ^ kPhaseMask;
      e = Sweep(t);
    }
    // The wrap length is a multiple of four, so the update on every fourth frame keeps its spacing
    // across the wrap.
    counter_ = (counter_ + 1) & kDelayMask;
    for (int c = 0; c < 2; ++c) {
      float* s = eq_ + 6 * c;  // low x1, low y1, high y1
      const float yl = lo[c][0] * x[c] + lo[c][1] * s[0] + lo[c][2] * s[1];
      // s[1] still holds the previous low shelf output, which is this stage's previous input; the
      // memories may move on only after both stages are computed.
      const float yh = hi[c][0] * yl + hi[c][1] * s[1] + hi[c][2] * s[2];
      s[0] = x[c];
      s[1] = yl;
      s[2] = yh;
      x[c] = yh;
    }
    const float w[2] = {x[0] * c136, x[1] * c149 + x[0] * c148};
    for (int c = 0; c < 2; ++c) {
      // The band state is updated first and the low state then integrates the new band value;
      // swapping the two lines changes the filter.
      band_[c] = band_[c] * fa[c] + e * (w[c] + band_[c] * fb[c] + low_[c] * fc[c]);
      low_[c] = low_[c] * fd[c] + e * band_[c];
    }
    out[0] = x[0] * dryL + band_[0] * wetL;
    out[1] = x[1] * dryR + band_[1] * wetR;
    out += 2;
  }
  sweep_ = e;
}

}  // namespace zep::fx
