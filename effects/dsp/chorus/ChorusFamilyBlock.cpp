/*
 * Mixes the equalised input with copies of it read from the delay memory at positions moved by
 * triangle LFOs. Run picks the loop by type: RunTaps with two or three taps and feedback, or
 * RunSymphonic with three taps driven by two LFOs; a type outside these groups is copied through.
 * Handle converts a parameter to raw registers, and DelayOffset also redoes the EQ and the mix for
 * the chorus and flanger groups. Phases, tap positions, EQ memories and the write position are
 * members and carry over between calls.
 */
#include "effects/dsp/chorus/ChorusFamilyBlock.h"

#include "effects/core/DryWet.h"
#include "effects/core/ShelvingEq.h"

#include <array>
#include <cmath>
#include <cstring>

namespace zep::fx {

namespace {

constexpr uint32_t kPhaseMask = (1u << 23) - 1;
constexpr uint32_t kHalf = 1u << 22;
constexpr float kPhaseScale = 4194304.0f;  // 2^22

struct TypeDefaults {
  uint8_t type;
  int16_t params[16];
};
// Looked up by type code, not by position. A type also needs a case in GroupOf, since the ranges,
// the handlers and the choice of loop go by group.
const TypeDefaults kDefaults[] = {
    {2, {6, 54, 77, 106, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 0, 0}},
    {3, {8, 63, 64, 30, 0, 28, 62, 42, 58, 64, 46, 64, 10, 0, 0, 0}},
    {4, {4, 44, 64, 110, 0, 28, 64, 46, 66, 64, 46, 64, 10, 0, 0, 0}},
    {20, {9, 32, 69, 104, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 1, 0}},
    {5, {12, 32, 64, 0, 0, 28, 64, 46, 64, 127, 40, 68, 10, 0, 0, 0}},
    {6, {28, 18, 90, 2, 0, 28, 62, 42, 60, 84, 40, 68, 10, 0, 0, 0}},
    {7, {4, 63, 44, 2, 0, 28, 64, 46, 68, 127, 40, 68, 10, 0, 0, 0}},
    {21, {8, 29, 64, 0, 0, 28, 64, 51, 66, 127, 40, 68, 10, 0, 1, 0}},
    {8, {14, 14, 104, 2, 0, 28, 64, 46, 64, 96, 40, 64, 10, 4, 1, 0}},
    {9, {32, 17, 26, 2, 0, 28, 64, 46, 60, 96, 40, 64, 10, 4, 1, 0}},
    {22, {4, 109, 109, 2, 0, 28, 64, 46, 64, 127, 40, 64, 10, 4, 1, 0}},
    {10, {12, 25, 16, 0, 0, 28, 64, 46, 64, 127, 46, 64, 10, 0, 0, 0}},
};

struct R {
  int16_t lo, hi;
};
// Ranges of param[0..15] for chorus/celeste, flanger and symphonic; {0, 0} is unused.
const R kRanges[3][16] = {
    {{0, 127}, {0, 127}, {1, 127}, {0, 127}, {0, 0}, {8, 40}, {52, 76}, {28, 58}, {52, 76}, {1, 127}, {0, 0}, {0, 0},
     {0, 0}, {0, 0}, {0, 1}, {0, 0}},
    {{0, 127}, {0, 127}, {1, 127}, {0, 127}, {0, 0}, {8, 40}, {52, 76}, {28, 58}, {52, 76}, {1, 127}, {0, 0}, {0, 0},
     {0, 0}, {4, 124}, {0, 0}, {0, 0}},
    {{0, 127}, {0, 127}, {0, 127}, {0, 0}, {0, 0}, {8, 40}, {52, 76}, {28, 58}, {52, 76}, {1, 127}, {0, 0}, {0, 0},
     {0, 0}, {0, 0}, {0, 0}, {0, 0}},
};

// Tenths of a millisecond for parameter values 101 to 127; up to 100 the value itself is the
// delay. 106 gives 171, or 17.1 ms.
const int16_t kDelayTail[27] = {111, 122, 133, 144, 155, 171, 186, 202, 218, 233, 249, 265, 280, 296,
                                312, 328, 343, 359, 375, 390, 406, 422, 437, 453, 469, 484, 500};

// Folds the upper half of the phase back, so the result stays within 0..2^22 - 1 and kHalf mirrors
// to kHalf - 1.
inline uint32_t Triangle(uint32_t p) { return p < kHalf ? p : kPhaseMask - p; }
// A negative offset has to pass through a signed integer, as converting a negative float straight
// to unsigned is undefined. Once masked, -0.5 becomes 6291456, three quarters of the way round the
// circle.
inline uint32_t PhaseOffset(float c) { return static_cast<uint32_t>(static_cast<int32_t>(c * kPhaseScale)); }

}  // namespace

int ChorusDelayTenths(int v) {
  if (v <= 100) return v < 0 ? 0 : v;
  return kDelayTail[(v > 127 ? 127 : v) - 101];
}

ChorusFamilyBlock::Group ChorusFamilyBlock::GroupOf() const {
  switch (type_) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 20: case 21: return Group::ChorusCeleste;
    case 8: case 9: case 22: return Group::Flanger;
    case 10: return Group::Symphonic;
    default: return Group::None;
  }
}

bool ChorusFamilyBlock::Range(int n, int* lo, int* hi) const {
  const Group g = GroupOf();
  if (g == Group::None) return false;
  const R r = kRanges[g == Group::ChorusCeleste ? 0 : g == Group::Flanger ? 1 : 2][n];
  if (r.lo == 0 && r.hi == 0) return false;
  *lo = r.lo;
  *hi = r.hi;
  return true;
}

const int16_t* ChorusFamilyBlock::Defaults() const {
  for (const auto& d : kDefaults)
    if (d.type == type_) return d.params;
  return nullptr;
}

void ChorusFamilyBlock::ClearProcessingState() {
  std::memset(eq_, 0, sizeof(eq_));
  phase_ = phase2_ = 0;
  std::memset(whole_, 0, sizeof(whole_));
  std::memset(frac_, 0, sizeof(frac_));
  std::memset(smooth_, 0, sizeof(smooth_));
}

void ChorusFamilyBlock::DelayOffset() {
  const int s = SamplesFromTenthsMs(static_cast<unsigned>(ChorusDelayTenths(params_[GroupOf() == Group::Symphonic ? 2 : 3])));
  const int32_t a58 = RawAddr(58);
  switch (GroupOf()) {
    case Group::ChorusCeleste: {
      // The loops write at address 58 and step the position down, so a larger address reads an
      // older sample: with s = 100 this tap is 101 frames behind the write. Addresses are set in
      // neighbouring pairs, but the loops load just the first of each, as Tap adds one itself.
      SetAddr(40, a58 + s + 1);
      SetAddr(41, a58 + s + 2);
      SetAddr(51, a58 + s + 65);
      SetAddr(52, a58 + s + 66);
      SetCoef(170, Stereo() ? 0 : 512);
      // 65536 is half of the delay memory, which gives the right channel a line of its own. This
      // write must come before the RawAddr(59) read, as the right taps are placed from that value.
      SetAddr(59, Stereo() ? 65536 : 0);
      const int32_t a59 = RawAddr(59);
      SetAddr(45, a59 + s + 1);
      SetAddr(46, a59 + s + 2);
      SetAddr(56, a59 + s + 65);
      SetAddr(57, a59 + s + 66);
      // HandleAll relies on these three calls: for this group and the flanger it does not handle
      // the EQ and mix parameters itself.
      Eq(5);
      Eq(7);
      DryWet();
      break;
    }
    case Group::Flanger:
      SetAddr(40, a58 + s + 1);
      SetAddr(41, a58 + s + 2);
      SetCoef(170, 0);
      SetAddr(59, 65536);
      SetAddr(45, 65536 + s + 1);
      SetAddr(46, 65536 + s + 2);
      Eq(5);
      Eq(7);
      DryWet();
      break;
    case Group::Symphonic:
      SetAddr(40, a58 + s + 1);
      SetAddr(41, a58 + s + 2);
      SetAddr(51, a58 + s + 65);
      SetAddr(52, a58 + s + 66);
      // The three taps share the line at 58, spaced 64 samples apart at 1, 65 and 129 beyond the
      // delay. The EQ and the mix are not redone here, so HandleAll runs 5, 7 and 9 for this
      // group.
      SetAddr(45, a58 + s + 129);
      SetAddr(46, a58 + s + 130);
      break;
    default: break;
  }
}

void ChorusFamilyBlock::Eq(int n) {
  if (n == 5 || n == 6) {
    int kind = 2;
    if (GroupOf() == Group::Flanger || (GroupOf() == Group::ChorusCeleste && Stereo())) kind = 0x13;
    InputLowShelf(kind, params_[5], params_[6]);
  } else {
    InputHighShelf(params_[7], params_[8]);
  }
}

void ChorusFamilyBlock::DryWet() {
  const int v = params_[9];
  const int scale = WetScale(0, type_);
  switch (GroupOf()) {
    case Group::ChorusCeleste: {
      // Stereo() decides whether the dry or the wet part is cut to 7/10. Multiplying first matters
      // in integer arithmetic: 100 gives 70, while 7 / 10 alone would be zero.
      const int dry = Stereo() ? ChorusDry(v) * 7 / 10 : ChorusDry(v);
      const int wet = Stereo() ? ChorusWet(v) : ChorusWet(v) * 7 / 10;
      SetCoef(178, dry);
      SetCoef(184, dry);
      const int w = (scale * wet) >> 6;
      SetCoef(180, w);
      SetCoef(185, w);
      if (type_ >= 5) {
        // Gains of the third tap, which is added only when RunTaps is called with threePhase.
        SetCoef(181, w);
        SetCoef(187, w);
      }
      break;
    }
    case Group::Flanger: {
      const int dry = ChorusDry(v) * 7 / 10;
      SetCoef(178, dry);
      SetCoef(184, dry);
      const int w = (scale * ChorusWet(v)) >> 6;
      SetCoef(180, w);
      SetCoef(185, w);
      break;
    }
    case Group::Symphonic: {
      SetCoef(178, ChorusDry(v));
      SetCoef(184, ChorusDry(v));
      // Each output adds two taps at this gain. A wet value of 512 is halved to 256, and 10/7
      // brings it to 365.
      const int wet = (ChorusWet(v) >> 1) * 10 / 7;
      const int w = (scale * wet) >> 6;
      for (int c : {180, 181, 185, 186}) SetCoef(c, w);
      break;
    }
    default: break;
  }
}

void ChorusFamilyBlock::Handle(int n) {
  const Group g = GroupOf();
  switch (n) {
    case 0: {
      const int r = kLfoRaw[params_[0] & 127];
      SetCoef(119, r);
      if (g == Group::Symphonic) {
        // Halves the low seven bits and keeps those above them: 0x1C5 becomes 0x1A2. The result
        // weights the input of each smoother in RunSymphonic, while the unchanged raw sets its
        // feedback.
        const int halved = (r & ~0x7F) | ((r & 0x7F) >> 1);
        const int quads[3][4] = {{114, 113, 111, 115}, {124, 123, 122, 125}, {139, 138, 137, 140}};
        for (const auto& q : quads) {
          SetCoef(q[0], halved);
          SetCoef(q[1], r);
          SetCoef(q[2], 256);
          SetCoef(q[3], 960);
        }
      }
      break;
    }
    case 1:
      if (g == Group::ChorusCeleste) {
        const int d = (2 * params_[1]) * 128 / 127;
        for (int c : {117, 133, 149, 165}) SetCoef(c, d);
      } else if (g == Group::Flanger) {
        const int d = params_[1] * 128 / 127;
        SetCoef(117, d);
        SetCoef(133, d);
      } else if (g == Group::Symphonic) {
        // 127 gives 158 and 47, then 159 and 47 after the 128/127 scaling. The first set is the
        // depth of the smoothed LFO, the second that of the plain one.
        const int a = ((5 * params_[1]) >> 2) & 0xFF, b = (3 * params_[1]) >> 3;
        for (int c : {117, 133, 149}) SetCoef(c, a * 128 / 127);
        for (int c : {118, 134, 150}) SetCoef(c, b * 128 / 127);
      }
      break;
    case 2:
      if (g == Group::Symphonic) {
        DelayOffset();
      } else {
        // The centre value 64 gives zero in both formulas, and 127 gives 492 for the flanger and
        // 370 for the chorus. The shift rounds down, so a chorus value of 1 gives -371, stored as
        // 653.
        const int f = g == Group::Flanger ? (((params_[2] * 125) >> 4) - 500) & 0x3FF
                                          : (((params_[2] - 64) * 94) >> 4) & 0x3FF;
        SetCoef(171, f);
        SetCoef(175, f);
      }
      break;
    case 3:
      if (g != Group::Symphonic) DelayOffset();
      break;
    case 5: case 6: case 7: case 8: Eq(n); break;
    case 9: DryWet(); break;
    case 14:
      // The input mode decides the line layout, the EQ kind and the mix: re-derive them so
      // the registers always follow the stored mode.
      if (g == Group::ChorusCeleste) DelayOffset();
      break;
    case 13:
      // 64 gives zero and 94 gives -256, stored as 768. The ends of the range, 4 and 124, both
      // give the raw 512, as 512 and -512 share one ten-bit pattern.
      if (g == Group::Flanger) SetCoef(121, ((64 - params_[13]) * 512 / 60) & 0x3FF);
      break;
    default: break;
  }
}

void ChorusFamilyBlock::HandleAll() {
  switch (GroupOf()) {
    case Group::ChorusCeleste: for (int n : {0, 1, 2, 3}) Handle(n); break;
    case Group::Flanger: for (int n : {0, 1, 2, 3, 13}) Handle(n); break;
    case Group::Symphonic:
      for (int n : {0, 1, 2, 5, 7, 9}) Handle(n);
      break;
    default: break;
  }
}

void ChorusFamilyBlock::Run(const float* in, float* out, int frames, int channels) {
  if (!Memory() || frames <= 0) return;
  switch (GroupOf()) {
    case Group::ChorusCeleste: {
      const bool threePhase = !(type_ == 2 || type_ == 3 || type_ == 4 || type_ == 20);
      RunTaps(in, out, frames, channels, threePhase);
      break;
    }
    case Group::Flanger: RunTaps(in, out, frames, channels, false); break;
    case Group::Symphonic: RunSymphonic(in, out, frames, channels); break;
    default:
      for (int n = 0; n < frames; ++n) {
        out[2 * n] = in[n * channels];
        // channels - 1 picks the second channel of a stereo frame and the only channel of a mono
        // one.
        out[2 * n + 1] = in[n * channels + channels - 1];
      }
      break;
  }
}

namespace {

inline float Tap(const float* m, int32_t base, int32_t whole, int32_t i, float frac) {
  const float a = m[(base + whole + i) & kDelayMask];
  // The next address holds the sample written one frame earlier, so a growing frac moves the tap
  // towards the older one. The mask keeps the index inside the memory even when the sum is
  // negative.
  const float b = m[(base + whole + i + 1) & kDelayMask];
  return a + (b - a) * frac;
}

}  // namespace

void ChorusFamilyBlock::RunTaps(const float* in, float* out, int frames, int channels, bool threePhase) {
  float* m = Memory();
  const float g = C(188);
  ShelvingEq left(*this, kLeftInputEq, eq_), right(*this, kRightInputEq, eq_ + 3);
  const float dryL = g * C(178), dryR = g * C(184), wetL1 = g * C(180), wetR1 = g * C(185);
  const float wetL2 = g * C(181), wetR2 = g * C(187);
  const float c170 = C(170), c171 = C(171), c175 = C(175);
  const int32_t a40 = A(40), a45 = A(45), a51 = A(51), a56 = A(56), a58 = A(58), a59 = A(59);
  const uint32_t inc = static_cast<uint32_t>(static_cast<int32_t>(C(119) * kPhaseScale));
  const uint32_t off[3] = {0, PhaseOffset(C(121)), PhaseOffset(C(136))};
  const int64_t depth[3] = {static_cast<int32_t>(C(117)), static_cast<int32_t>(C(133)), static_cast<int32_t>(C(149))};
  const int taps = threePhase ? 3 : 2;
  uint32_t phase = phase_;
  int32_t i = write_;
  for (int n = 0; n < frames; ++n) {
    const float xL = in[0];
    const float xR = channels == 2 ? in[1] : xL;
    in += channels;
    const float yL = left(xL), yR = right(xR);
    // Tap positions are recomputed on every fourth frame and held in between, so inc is the phase
    // step for four frames, not one.
    if ((i & 3) == 0) {
      phase = (phase + inc) & kPhaseMask;
      for (int k = 0; k < taps; ++k) {
        // The product can pass 2^31 once the depth exceeds 512, hence 64 bits. The bits from 22 up
        // are whole samples and those below are the fraction: depth 3 at triangle 2^21 gives 1 and
        // 0.5.
        const int64_t q = static_cast<int64_t>(Triangle((phase + off[k]) & kPhaseMask)) * depth[k];
        whole_[k] = static_cast<int32_t>(q >> 22);
        frac_[k] = static_cast<float>(q & (kHalf - 1)) * (1.0f / kPhaseScale);
      }
    }
    const float tL1 = Tap(m, a40, whole_[0], i, frac_[0]);
    const float tR1 = Tap(m, a45, whole_[1], i, frac_[1]);
    float oL = dryL * yL + wetL1 * tL1, oR = dryR * yR + wetR1 * tR1;
    if (threePhase) {
      // Both outputs use the third LFO position, but read it from different base addresses, 51 and
      // 56.
      oL += wetL2 * Tap(m, a51, whole_[2], i, frac_[2]);
      oR += wetR2 * Tap(m, a56, whole_[2], i, frac_[2]);
    }
    // Feedback takes the taps just read, before the wet gains are applied, so the reads have to
    // come before these writes.
    m[(a58 + i) & kDelayMask] = yL + c170 * yR + c171 * tL1;
    m[(a59 + i) & kDelayMask] = yR + c175 * tR1;
    out[0] = oL;
    out[1] = oR;
    out += 2;
    i = (i - 1) & kDelayMask;
  }
  phase_ = phase;
  write_ = i;
  left.Store();
  right.Store();
}

void ChorusFamilyBlock::RunSymphonic(const float* in, float* out, int frames, int channels) {
  float* m = Memory();
  const float g = C(188);
  ShelvingEq left(*this, kLeftInputEq, eq_), right(*this, kRightInputEq, eq_ + 3);
  const float dryL = g * C(178), dryR = g * C(184);
  const float w180 = g * C(180), w181 = g * C(181), w185 = g * C(185), w186 = g * C(186);
  const float c170 = C(170);
  const int32_t base[3] = {A(40), A(45), A(51)};
  const int32_t a58 = A(58);
  const uint32_t inc1 = static_cast<uint32_t>(static_cast<int32_t>(C(119) * kPhaseScale));
  const uint32_t inc2 = static_cast<uint32_t>(static_cast<int32_t>(C(191) * kPhaseScale));
  const uint32_t off1[3] = {PhaseOffset(C(110)), PhaseOffset(C(121)), PhaseOffset(C(136))};
  const uint32_t off2[3] = {PhaseOffset(C(116)), PhaseOffset(C(132)), PhaseOffset(C(141))};
  const float a[3] = {C(113), C(123), C(138)}, b[3] = {C(114), C(124), C(139)};
  const float c[3] = {C(111), C(122), C(137)}, e[3] = {C(115), C(125), C(140)};
  const float depth[3] = {C(117), C(133), C(149)}, depth2[3] = {C(118), C(134), C(150)};
  uint32_t p1 = phase_, p2 = phase2_;
  int32_t i = write_;
  for (int n = 0; n < frames; ++n) {
    const float xL = in[0];
    const float xR = channels == 2 ? in[1] : xL;
    in += channels;
    const float yL = left(xL), yR = right(xR);
    if ((i & 3) == 0) {
      p1 = (p1 + inc1) & kPhaseMask;
      p2 = (p2 + inc2) & kPhaseMask;
      for (int k = 0; k < 3; ++k) {
        const float u = static_cast<float>(Triangle((p1 + off1[k]) & kPhaseMask)) * (1.0f / kPhaseScale);
        const float v = static_cast<float>(Triangle((p2 + off2[k]) & kPhaseMask)) * (1.0f / kPhaseScale);
        // One-pole smoothing of the first LFO, run once per update. The second LFO is not
        // smoothed; it adds its own sweep through depth2 when the position is formed.
        smooth_[k] = a[k] * smooth_[k] + (u - c[k]) * b[k];
        const float pos = (smooth_[k] - e[k]) * 4.0f * depth[k] + v * depth2[k];
        whole_[k] = static_cast<int32_t>(pos);
        frac_[k] = pos - static_cast<float>(whole_[k]);
      }
    }
    const float t1 = Tap(m, base[0], whole_[0], i, frac_[0]);
    const float t2 = Tap(m, base[1], whole_[1], i, frac_[1]);
    const float t3 = Tap(m, base[2], whole_[2], i, frac_[2]);
    m[(a58 + i) & kDelayMask] = yL + c170 * yR;
    out[0] = dryL * yL + w180 * t1 + w181 * t3;
    out[1] = dryR * yR + w185 * t2 + w186 * t3;
    out += 2;
    i = (i - 1) & kDelayMask;
  }
  phase_ = p1;
  phase2_ = p2;
  write_ = i;
  left.Store();
  right.Store();
}

}  // namespace zep::fx
