/*
 * Equalises both channels, folds them into one delay line and reads it back through two modulated
 * taps, one per output, whose gains follow two offset views of the same LFO phase. Handle turns
 * parameters into raw registers, and Run loads the decoded values once at the start of a call.
 * Parameter 4 decides how others are encoded, so its case reruns 2 and 3 and, except for direction
 * 5, Shaping, which needs register 119 written first.
 */
#include "effects/dsp/autopan/AutoPanBlock.h"

#include <algorithm>
#include <cstring>

#include "effects/core/ShelvingEq.h"

namespace zep::fx {

namespace {

constexpr uint32_t kPhaseMask = (1u << 23) - 1;
constexpr float kPhaseScale = 4194304.0f;

const int16_t kDefaults[16] = {76, 80, 32, 5, 0, 28, 64, 46, 64, 127, 40, 64, 10, 0, 0, 0};

inline uint32_t Fixed(float c) { return static_cast<uint32_t>(static_cast<int32_t>(c * kPhaseScale)); }

// Distance on the phase circle, 0..1.
inline float Distance(uint32_t phase, uint32_t offset) {
  // The unsigned difference wraps and the mask puts it back on the 2^23-step circle. The upper
  // half is then folded, so 0x400000 becomes 0x3FFFFF and the result turns round without a jump.
  uint32_t d = (phase - offset) & kPhaseMask;
  if (d & (1u << 22)) d = ~d & kPhaseMask;
  return static_cast<float>(d) * (1.0f / kPhaseScale);
}

}  // namespace

bool AutoPanBlock::Range(int n, int* lo, int* hi) const {
  if (type_ != 13) return false;
  static const int16_t kLo[16] = {0, 0, 0, 0, 0, 8, 52, 28, 52, 0, 0, 0, 0, 0, 0, 0};
  static const int16_t kHi[16] = {127, 127, 127, 5, 0, 40, 76, 58, 76, 0, 0, 0, 0, 0, 0, 0};
  if (kHi[n] == 0) return false;
  *lo = kLo[n];
  *hi = kHi[n];
  return true;
}

const int16_t* AutoPanBlock::Defaults() const { return type_ == 13 ? kDefaults : nullptr; }

void AutoPanBlock::ClearProcessingState() {
  std::memset(eq_, 0, sizeof(eq_));
  phase_ = 0;
  s1_ = s2_ = 0;
  whole_[0] = whole_[1] = 0;
  frac_[0] = frac_[1] = 0;
  gain_[0] = gain_[1] = 1;
}

void AutoPanBlock::Shaping() {
  // Works from the stored raw of 119, so that register must be current. The cap at 10 keeps the
  // third value at 255 or below.
  const int r = RawCoef(119);
  const int third = std::min(r >> 4, 10) + 245;
  static const int kSets[2][4] = {{114, 113, 111, 115}, {124, 123, 122, 125}};
  for (const auto& set : kSets) {
    SetCoef(set[0], r);
    SetCoef(set[1], r);
    SetCoef(set[2], third);
    SetCoef(set[3], 960);
  }
}

void AutoPanBlock::Handle(int n) {
  const int direction = P(4);
  switch (n + 1) {
    case 1:
      SetCoef(119, kLfoRaw[P(1) & 127]);
      if (direction != 5) Shaping();
      break;
    case 2: {
      const int s = direction > 4 ? -P(2) : P(2);
      // Scales to ten-bit two's complement: 64 gives -258, stored as 766. Full depth is set apart
      // because 512 is the pattern of -512, so -127 stops at 511, and 127 at 513, which is -511.
      const int raw = s == 127 ? 513 : s == -127 ? 511 : (-s * 512 / 127) & 0x3FF;
      SetCoef(131, raw);
      SetCoef(148, raw);
      break;
    }
    case 3: {
      const int a = direction == 3 || direction == 4 ? P(3) >> 2 : 0;
      SetCoef(117, a * 128 / 127);
      SetCoef(133, a * 128 / 127);
      break;
    }
    case 4: {
      static const int kX[6] = {64, 84, 64, 94, 64, 64}, kY[6] = {124, 64, 84, 64, 94, 124};
      // Turns a position into a phase offset: 94 gives -256, stored as 768. The direction indexes
      // six entries, so it must stay within 0..5.
      SetCoef(110, ((64 - kX[direction]) * 512 / 60) & 0x3FF);
      SetCoef(121, ((64 - kY[direction]) * 512 / 60) & 0x3FF);
      if (direction == 5) {
        for (int c : {113, 114, 123, 124}) SetCoef(c, 1023);
        SetCoef(111, 832);
        SetCoef(122, 832);
        SetCoef(115, 512);
        SetCoef(125, 512);
      } else {
        Shaping();
      }
      // Handle takes zero-based numbers, so these are parameters 2 and 3, whose encoding depends
      // on the direction.
      Handle(1);
      Handle(2);
      break;
    }
    case 6: case 7: InputLowShelf(2, P(6), P(7)); break;
    case 8: case 9: InputHighShelf(P(8), P(9)); break;
    default: break;
  }
}

void AutoPanBlock::HandleAll() {
  const int scale = (WetScale(0, 13) * 362) >> 6;
  SetCoef(180, scale);
  SetCoef(185, scale);
  // Parameters 2 and 3 are reached through 4, and 7 and 9 share the cases of 6 and 8. Parameter 1
  // goes first because Shaping reads 119.
  for (int number : {1, 4, 6, 8}) Handle(number - 1);
}

void AutoPanBlock::Run(const float* in, float* out, int frames, int channels) {
  float* m = Memory();
  if (!m || frames <= 0) return;
  const float g = C(188);
  const uint32_t step = Fixed(C(119)), offL = Fixed(C(110)), offR = Fixed(C(121));
  const float c111 = C(111), c113 = C(113), c114 = C(114), c115 = C(115);
  const float c122 = C(122), c123 = C(123), c124 = C(124), c125 = C(125);
  const float centreL = C(118) * C(116), centreR = C(134) * C(132);
  const float depthL = C(117), depthR = C(133), gainL = C(131), gainR = C(148);
  const float outL = g * C(180), outR = g * C(185), c170 = C(170);
  const int32_t a40 = A(40), a45 = A(45), a58 = A(58);
  ShelvingEq left(*this, kLeftInputEq, eq_), right(*this, kRightInputEq, eq_ + 3);
  uint32_t phase = phase_;
  float s1 = s1_, s2 = s2_;
  int32_t b = write_;
  for (int n = 0; n < frames; ++n) {
    const float xL = in[0];
    const float xR = channels == 2 ? in[1] : xL;
    in += channels;
    const float yL = left(xL), yR = right(xR);
    // The LFO moves on every fourth frame. Offsets, fractions and gains are members, so a call
    // that starts between two updates goes on with the last ones.
    if ((b & 3) == 0) {
      phase = (phase + step) & kPhaseMask;
      const float vL = std::clamp(Distance(phase, offL) - c111, -1.0f, 1.0f);
      const float vR = std::clamp(Distance(phase, offR) - c122, -1.0f, 1.0f);
      s1 = c114 * vL + c113 * s1;
      s2 = c124 * vR + c123 * s2;
      const float t1 = std::clamp(4.0f * (s1 - c115), -1.0f, 1.0f);
      const float t2 = std::clamp(4.0f * (s2 - c125), -1.0f, 1.0f);
      const float dL = t1 * depthL - centreL, dR = t2 * depthR - centreR;
      whole_[0] = static_cast<int32_t>(dL);
      whole_[1] = static_cast<int32_t>(dR);
      frac_[0] = dL - static_cast<float>(whole_[0]);
      frac_[1] = dR - static_cast<float>(whole_[1]);
      gain_[0] = 1 + t1 * gainL;
      gain_[1] = 1 + t2 * gainR;
    }
    const int32_t pl = a40 + whole_[0] + b, pr = a45 + whole_[1] + b;
    const float vl = m[pl & kDelayMask] * (1 - frac_[0]) + m[(pl + 1) & kDelayMask] * frac_[0];
    const float vr = m[pr & kDelayMask] * (1 - frac_[1]) + m[(pr + 1) & kDelayMask] * frac_[1];
    out[0] = vl * outL * gain_[0];
    out[1] = vr * outR * gain_[1];
    out += 2;
    // Written after both reads; b then falls by one, so a higher address reaches an older sample.
    m[(b + a58) & kDelayMask] = yL + c170 * yR;
    b = (b - 1) & kDelayMask;
  }
  left.Store();
  right.Store();
  phase_ = phase;
  s1_ = s1;
  s2_ = s2;
  write_ = b;
}

}  // namespace zep::fx
