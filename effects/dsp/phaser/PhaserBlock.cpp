/*
 * Sweeps two chains of all-pass stages with a triangle LFO and mixes their taps with the equalised
 * dry signal. Handle() writes parameters into coefficient registers, and Stage() picks the chain
 * taps that give the wanted stage count. Run() loads those registers once per call, so a parameter
 * change takes effect at the next block. Whether the chains run in series or side by side is
 * decided by the register set and by the type branches in Handle() and Stage(), not by Run(),
 * whose signal path is the same for both.
 */
#include "effects/dsp/phaser/PhaserBlock.h"

#include <cmath>
#include <cstring>

#include "effects/core/DryWet.h"
#include "effects/core/ShelvingEq.h"

namespace zep::fx {

namespace {

// The LFO phase is a 23-bit counter that wraps by masking. A coefficient of 1.0 times kPhaseScale
// is 2^22, which is half a cycle.
constexpr uint32_t kPhaseMask = (1u << 23) - 1;
constexpr uint32_t kHalf = 1u << 22;
constexpr float kPhaseScale = 4194304.0f;

const int16_t kDefaults[2][16] = {{8, 111, 74, 104, 0, 28, 64, 46, 64, 64, 6, 1, 64, 0, 0, 0},
                                  {8, 111, 74, 108, 0, 28, 64, 46, 64, 64, 5, 1, 4, 0, 0, 0}};

// Registers 132 and 133 mix both channels equally into the first chain, and 160 passes the left
// tap on to the second chain.
const RegisterSet kPhaser1 = {
    {{122, 512}, {132, 256}, {133, 256}, {137, 512}, {138, 512}, {141, 512}, {142, 512}, {145, 512},
     {146, 512}, {149, 512}, {150, 512}, {153, 512}, {154, 512}, {160, 512}, {169, 512}, {170, 512},
     {173, 512}, {174, 512}, {177, 512}, {178, 512}, {181, 512}, {182, 512}, {185, 512}, {186, 512}},
    {{62, 256}}};
// Here 132 and 159 give each chain its own channel at full level.
const RegisterSet kPhaser2 = {
    {{122, 512}, {132, 512}, {137, 512}, {138, 512}, {141, 512}, {142, 512}, {145, 512}, {146, 512},
     {149, 512}, {150, 512}, {153, 512}, {154, 512}, {159, 512}, {169, 512}, {170, 512}, {173, 512},
     {174, 512}, {177, 512}, {178, 512}, {181, 512}, {182, 512}, {185, 512}, {186, 512}},
    {{62, 256}}};

// Rises from 0 to 4194303 and falls back to 0. The peak value occurs twice, so the scaled result
// stays below 1.0.
inline uint32_t Triangle(uint32_t p) { return p < kHalf ? p : kPhaseMask - p; }

}  // namespace

// Splits x into whole octaves k and a remainder that is interpolated linearly, which avoids a
// power function per frame. For example, x = 4.5 gives 1 - 1.5 * 16 / 256 = 0.90625, and x = 8
// gives 0.
float PhaserBlock::AllPassCoefficient(float x) {
  const int k = static_cast<int>(x);
  return 1.0f - (1.0f + (x - static_cast<float>(k))) * std::ldexp(1.0f, k) / 256.0f;
}

bool PhaserBlock::Range(int n, int* lo, int* hi) const {
  if (type_ != 1 && type_ != 2) return false;
  static const int16_t kLo[16] = {0, 0, 0, 1, 0, 8, 52, 28, 52, 1, 3, 0, 4, 0, 0, 0};
  static const int16_t kHi[16] = {127, 127, 127, 127, 0, 40, 76, 58, 76, 127, 10, 0, 124, 0, 0, 0};
  // An upper limit of 0 marks a parameter that does not exist; index 12, the LFO phase difference,
  // belongs to type 2.
  if (kHi[n] == 0 || (n == 12 && type_ != 2)) return false;
  *lo = kLo[n];
  *hi = kHi[n];
  return true;
}

const int16_t* PhaserBlock::Defaults() const {
  return type_ == 1 || type_ == 2 ? kDefaults[type_ - 1] : nullptr;
}

void PhaserBlock::LoadTypeRegisters() { LoadRegisterSet(type_ == 2 ? kPhaser2 : kPhaser1); }

void PhaserBlock::ClearProcessingState() {
  std::memset(eq_, 0, sizeof(eq_));
  std::memset(left_, 0, sizeof(left_));
  std::memset(right_, 0, sizeof(right_));
  phase_ = 0;
}

void PhaserBlock::Stage() {
  const int s = params_[10];
  const int wet = ChorusWet(params_[9]);
  // Clearing all six selectors first keeps a previously chosen tap from adding to the new one.
  for (int c = 123; c <= 128; ++c) SetCoef(c, 0);
  if (type_ == 1) {
    // In series the stage counts add up: 6 is 3 + 3, 7 is 4 + 3, 8 is 5 + 3, 9 is 4 + 5 and 10 is
    // 5 + 5. Values below 6 behave as 6. The left output is taken one stage before the right one,
    // from sr[2] through 164 or sr[4] through 165, and the unused one of the two is set to 0.
    int l = 123, r = 126, c164 = wet, c165 = 0;
    if (s == 7) l = 124;
    else if (s == 8) l = 125;
    else if (s == 9) { l = 124; r = 128; c164 = 0; c165 = wet; }
    else if (s >= 10) { l = 125; r = 128; c164 = 0; c165 = wet; }
    SetCoef(l, 512);
    SetCoef(r, 512);
    SetCoef(164, c164);
    SetCoef(165, c165);
  } else {
    // Side by side, both chains use the same tap: 3, 4 or 5 stages, with values above 5 held at 5.
    const int k = s <= 3 ? 0 : s == 4 ? 1 : 2;
    SetCoef(123 + k, 512);
    SetCoef(126 + k, 512);
  }
}

void PhaserBlock::Handle(int n) {
  switch (n) {
    case 0: SetCoef(121, kLfoRaw[params_[0] & 127]); break;
    case 1: case 2: {
      // The width is a share of what the centre leaves, so centre plus width cannot pass 512. With
      // params_[2] = 74 and params_[1] = 111, u is 298 and w is 187, together 485.
      const int u = params_[2] * 512 / 127;
      const int w = (512 - u) * params_[1] / 127;
      SetCoef(130, u);
      SetCoef(131, w);
      if (type_ == 1) {
        SetCoef(157, u);
        SetCoef(158, w);
      } else {
        // The second chain uses a slightly lower centre, 279 instead of 298 for the value 74, so
        // the two sweeps differ.
        const int u2 = params_[2] * 480 / 127;
        SetCoef(157, u2);
        SetCoef(158, (512 - u2) * params_[1] / 127);
      }
      break;
    }
    case 3: {
      // Signed feedback around 64, wrapped to 10 bits: 64 gives 0, 104 gives 312, and 1 gives
      // -493, stored as 531.
      const int f = (((params_[3] * 125) >> 4) - 500) & 0x3FF;
      if (type_ == 1) {
        // Type 1 closes the loop from the end of the second chain to the input of the first; type
        // 2 gives each chain its own loop.
        SetCoef(135, f);
      } else {
        SetCoef(134, f);
        SetCoef(161, f);
      }
      break;
    }
    case 5: case 6: DesignPair(2, params_[5], params_[6], {110, 109, 111}, {116, 115, 117}); break;
    case 7: case 8: DesignPair(3, params_[7], params_[8], {113, 112, 114}, {119, 118, 120}); break;
    case 9: {
      const int v = params_[9];
      SetCoef(162, ChorusDry(v));
      SetCoef(166, ChorusDry(v));
      SetCoef(167, ChorusWet(v));
      if (type_ == 1) {
        // The test must agree with Stage(), which moves the left wet tap from 164 to 165 at 9
        // stages.
        SetCoef(params_[10] < 9 ? 164 : 165, ChorusWet(v));
      } else {
        SetCoef(163, ChorusWet(v));
      }
      break;
    }
    case 10: Stage(); break;
    case 12:
      // 64 means no phase difference, and 34 gives 256. The ends 4 and 124 give 512 and -512,
      // which are the same 10-bit value.
      if (type_ == 2) SetCoef(156, ((64 - params_[12]) * 512 / 60) & 0x3FF);
      break;
    default: break;
  }
}

void PhaserBlock::HandleAll() {
  // One index of each pair is enough, since 1 also covers 2, 5 covers 6 and 7 covers 8.
  for (int n : {0, 1, 3, 5, 7, 9, 10}) Handle(n);
  if (type_ == 2) Handle(12);
  if (type_ == 1) {
    SetCoef(132, 256);
    SetCoef(133, 256);
  }
}

void PhaserBlock::Run(const float* in, float* out, int frames, int channels) {
  if (frames <= 0) return;
  const float g = C(188);
  // Going through int32_t lets a negative coefficient wrap in unsigned arithmetic, and the later
  // masking then yields the right phase.
  const uint32_t step = static_cast<uint32_t>(static_cast<int32_t>(C(121) * kPhaseScale));
  const uint32_t lag = static_cast<uint32_t>(static_cast<int32_t>(C(156) * kPhaseScale));
  const float centreL = C(130), widthL = C(131), centreR = C(157), widthR = C(158);
  const float c132 = C(132), c133 = C(133), c159 = C(159);
  const float c134 = C(134), c135 = C(135), c160 = C(160), c161 = C(161);
  const float t123 = C(123), t124 = C(124), t125 = C(125), t126 = C(126), t127 = C(127), t128 = C(128);
  // The output gate scales the dry signal only; the chains' taps reach the output as they are.
  const float w163 = C(163), w164 = C(164), w165 = C(165), w167 = C(167);
  const float dryL = g * C(162), dryR = g * C(166);
  // The register triples must match the ones handed to DesignPair() in Handle().
  ShelvingEq left(*this, {110, 109, 111, 113, 112, 114}, eq_), right(*this, {116, 115, 117, 119, 118, 120}, eq_ + 3);
  float sl[6], sr[6];
  std::memcpy(sl, left_, sizeof(sl));
  std::memcpy(sr, right_, sizeof(sr));
  uint32_t phase = phase_;
  for (int n = 0; n < frames; ++n) {
    const float xL = in[0];
    const float xR = channels == 2 ? in[1] : xL;
    in += channels;
    const float yL = left(xL), yR = right(xR);
    const float inL = c132 * yL + c133 * yR, inR = c159 * yR;
    phase = (phase + step) & kPhaseMask;
    const uint32_t phaseR = (phase - lag) & kPhaseMask;
    const float aL = AllPassCoefficient(static_cast<float>(Triangle(phase)) * (1.0f / kPhaseScale) * widthL + centreL);
    const float aR = AllPassCoefficient(static_cast<float>(Triangle(phaseR)) * (1.0f / kPhaseScale) * widthR + centreR);
    // The taps are read before the stages advance, so feedback and the link from the left to the
    // right chain are one frame old. That delay is what makes the loops computable.
    const float tapL = t123 * sl[3] + t124 * sl[4] + t125 * sl[5];
    const float tapR = t126 * sr[3] + t127 * sr[4] + t128 * sr[5];
    const float wetL = w163 * tapL + w164 * sr[2] + w165 * sr[4];
    const float wetR = w167 * tapR;
    const float vL = inL + c134 * tapL + c135 * tapR;
    const float vR = inR + c161 * tapR + c160 * tapL;
    float prevL = sl[0], prevR = sr[0];  // the stage inputs one frame earlier
    sl[0] = vL;
    sr[0] = vR;
    for (int k = 1; k <= 5; ++k) {
      const float oldL = sl[k], oldR = sr[k];
      // First-order all-pass: y = a * (previous y - x) + previous x. Slot k - 1 already holds this
      // frame's input, which is why its old value has to be carried along in prevL and prevR.
      sl[k] = aL * (oldL - sl[k - 1]) + prevL;
      sr[k] = aR * (oldR - sr[k - 1]) + prevR;
      prevL = oldL;
      prevR = oldR;
    }
    out[0] = dryL * yL + wetL;
    out[1] = dryR * yR + wetR;
    out += 2;
  }
  left.Store();
  right.Store();
  std::memcpy(left_, sl, sizeof(sl));
  std::memcpy(right_, sr, sizeof(sr));
  phase_ = phase;
}

}  // namespace zep::fx
