/*
 * Imitates rotation by moving four interpolated taps along one delay line with triangle LFOs.
 * Handle() derives LFO speed, smoothing and depth registers from the parameters. Run() updates the
 * modulation on every fourth write position and holds delays and gains in members in between, so a
 * block may end in the middle of such a group. Three taps follow the first LFO and also vary in
 * level, while the fourth follows a second LFO and varies in delay alone.
 */
#include "effects/dsp/rotary/RotaryBlock.h"

#include <cstring>

#include "effects/core/DryWet.h"
#include "effects/core/ShelvingEq.h"

namespace zep::fx {

namespace {

constexpr uint32_t kPhaseMask = (1u << 23) - 1;
constexpr uint32_t kHalf = 1u << 22;
constexpr float kPhaseScale = 4194304.0f;

const int16_t kDefaults[16] = {81, 35, 0, 0, 0, 24, 60, 45, 54, 127, 33, 52, 30, 0, 0, 0};

struct R {
  int16_t lo, hi;
};
const R kRanges[16] = {{0, 127}, {0, 127}, {0, 0},   {0, 0},  {0, 0},   {8, 40}, {52, 76}, {28, 58},
                       {52, 76}, {1, 127}, {0, 0},   {0, 0},  {0, 0},   {0, 0},  {0, 0},   {0, 0}};

inline uint32_t Triangle(uint32_t p) { return p < kHalf ? p : kPhaseMask - p; }
// A coefficient of 1.0 becomes half an LFO cycle. The step through int32_t lets negative values
// wrap correctly under kPhaseMask.
inline uint32_t Fixed(float c) { return static_cast<uint32_t>(static_cast<int32_t>(c * kPhaseScale)); }

}  // namespace

bool RotaryBlock::Range(int n, int* lo, int* hi) const {
  // An upper limit of 0 marks a parameter that does not exist, even where kDefaults holds a value.
  if (type_ != 11 || kRanges[n].hi == 0) return false;
  *lo = kRanges[n].lo;
  *hi = kRanges[n].hi;
  return true;
}

const int16_t* RotaryBlock::Defaults() const { return type_ == 11 ? kDefaults : nullptr; }

void RotaryBlock::ClearProcessingState() {
  std::memset(eq_, 0, sizeof(eq_));
  phase1_ = phase2_ = 0;
  std::memset(smooth_, 0, sizeof(smooth_));
  std::memset(frac_, 0, sizeof(frac_));
  std::memset(whole_, 0, sizeof(whole_));
  // The gains start at 1 because up to three frames can pass before the next modulation update;
  // zeros would mute three taps until then.
  gain_[0] = gain_[1] = gain_[2] = 1;
}

void RotaryBlock::Handle(int n) {
  switch (n) {
    case 0: {
      const int l = kLfoRaw[params_[0] & 127];
      SetCoef(119, l);
      // The raw value has a 7-bit mantissa below a 3-bit exponent. Halving just the mantissa keeps
      // the exponent bits: 0xC0 becomes 0xA0.
      const int halved = (l & ~0x7F) | ((l & 0x7F) >> 1);
      const int e = (l >> 7) & 7;
      // Adds one to the exponent, so 0xC0 becomes 0x140, and saturates at 0x37F so that the
      // exponent cannot pass 6.
      const int raised = e + 1 >= 7 ? 0x37F : (l & 0x7F) | ((e + 1) << 7);
      // Per tap, in the order b, a, c, e as Run() names them. The smoothing thus follows the LFO
      // speed.
      const int quads[3][4] = {{114, 113, 111, 115}, {124, 123, 122, 125}, {139, 138, 137, 140}};
      for (const auto& q : quads) {
        SetCoef(q[0], halved);
        SetCoef(q[1], l);
        SetCoef(q[2], 256);
        SetCoef(q[3], 960);
      }
      SetCoef(144, l);
      SetCoef(143, raised);
      SetCoef(142, 256);
      SetCoef(145, 960);
      break;
    }
    case 1: {
      const int p = params_[1];
      // The level modulation reaches its maximum at 32, whereas the delay modulation below keeps
      // growing up to 127.
      const int d = p < 32 ? 4 * p : 127;
      // The full depth is special because -512 in 10 bits is the same pattern as +512; 513 stands
      // for -511 and keeps the sign. A value of 31 gives d = 124 and -499, stored as 525.
      const int raw = d == 127 ? 513 : (-d * 512 / 127) & 0x3FF;
      for (int c : {131, 148, 164}) SetCoef(c, raw);
      const int h = p >> 1;
      for (int c : {117, 133, 149, 165}) SetCoef(c, h * 128 / 127);
      break;
    }
    case 5: case 6: InputLowShelf(2, params_[5], params_[6]); break;
    case 7: case 8: InputHighShelf(params_[7], params_[8]); break;
    case 9: {
      const int v = params_[9];
      SetCoef(178, ChorusDry(v));
      SetCoef(184, ChorusDry(v));
      const int w = (WetScale(0, 11) * (7 * ChorusWet(v) / 10)) >> 6;
      for (int c : {180, 181, 182, 185, 186, 187}) SetCoef(c, w);
      break;
    }
    default: break;
  }
}

void RotaryBlock::HandleAll() {
  for (int n : {0, 1, 5, 7, 9}) Handle(n);
}

void RotaryBlock::Run(const float* in, float* out, int frames, int channels) {
  float* m = Memory();
  if (!m || frames <= 0) return;
  const float g = C(188);
  const float dryL = g * C(178), dryR = g * C(184);
  const float w180 = g * C(180), w181 = g * C(181), w182 = g * C(182);
  const float w185 = g * C(185), w186 = g * C(186), w187 = g * C(187);
  const float c170 = C(170);
  const uint32_t step1 = Fixed(C(119)), step2 = Fixed(C(191));
  const uint32_t off[4] = {Fixed(C(110)), Fixed(C(121)), Fixed(C(136)), Fixed(C(141))};
  const float a[4] = {C(113), C(123), C(138), C(143)}, b[4] = {C(114), C(124), C(139), C(144)};
  const float c[4] = {C(111), C(122), C(137), C(142)}, e[4] = {C(115), C(125), C(140), C(145)};
  const float depth[4] = {4 * C(117), 4 * C(133), 4 * C(149), 4 * C(165)};
  const float gainDepth[3] = {4 * C(131), 4 * C(148), 4 * C(164)};
  const int32_t base[4] = {A(40), A(45), A(51), A(56)};
  const int32_t a58 = A(58);
  ShelvingEq left(*this, kLeftInputEq, eq_), right(*this, kRightInputEq, eq_ + 3);
  uint32_t p1 = phase1_, p2 = phase2_;
  int32_t w = write_;
  for (int n = 0; n < frames; ++n) {
    const float xL = in[0];
    const float xR = channels == 2 ? in[1] : xL;
    in += channels;
    const float yL = left(xL), yR = right(xR);
    // One LFO step covers four frames. Testing the write position instead of n keeps the updates
    // evenly spaced whatever the block length.
    if ((w & 3) == 0) {
      p1 = (p1 + step1) & kPhaseMask;
      p2 = (p2 + step2) & kPhaseMask;
      for (int k = 0; k < 4; ++k) {
        const uint32_t u = ((k < 3 ? p1 : p2) - off[k]) & kPhaseMask;
        const float t = static_cast<float>(Triangle(u)) * (1.0f / kPhaseScale);
        // Smoothing rounds the corners of the triangle, which would otherwise be heard as sudden
        // changes in pitch.
        smooth_[k] = a[k] * smooth_[k] + b[k] * (t - c[k]);
        float f = depth[k] * (smooth_[k] - e[k]);
        if (k < 3) gain_[k] = 1 + gainDepth[k] * (smooth_[k] - e[k]);
        // The delay is split for interpolation: 5.75 becomes 5 and 0.75, so the output is a
        // quarter of cell 5 and three quarters of cell 6.
        whole_[k] = static_cast<int32_t>(f);
        frac_[k] = f - static_cast<float>(whole_[k]);
      }
    }
    float x[4];
    for (int k = 0; k < 4; ++k) {
      const float m0 = m[(base[k] + whole_[k] + w) & kDelayMask];
      const float m1 = m[(base[k] + 1 + whole_[k] + w) & kDelayMask];
      x[k] = m0 + (m1 - m0) * frac_[k];
      if (k < 3) x[k] *= gain_[k];
    }
    m[(a58 + w) & kDelayMask] = yL + c170 * yR;
    // The first tap feeds the left output and the second the right, while the third and fourth go
    // to both.
    out[0] = dryL * yL + w180 * x[0] + w181 * x[2] + w182 * x[3];
    out[1] = dryR * yR + w185 * x[1] + w186 * x[2] + w187 * x[3];
    out += 2;
    w = (w - 1) & kDelayMask;
  }
  left.Store();
  right.Store();
  phase1_ = p1;
  phase2_ = p2;
  write_ = w;
}

}  // namespace zep::fx
