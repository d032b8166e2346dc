/*
 * Turns effect parameters into the coefficient and address registers that signal processing reads.
 * SetParam checks and stores a value, OnParam passes it to Handle, and SetCoef, SetAddr and the
 * Design methods record the resulting register values. Each coefficient is held as a raw number or
 * a direct float, becomes a nominal value, and reaches SetEff after scaling for the sample rate.
 * During a full load frozen_ holds back these writes, and ApplyAll then publishes the type's
 * registers in one pass.
 */
#include "effects/core/EffectDspCore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

namespace zep::fx {

namespace {

using FormatTable = std::array<uint8_t, 192>;

// A range of register numbers with both ends included.
struct Span {
  int lo, hi;
};

// Codes how DecodeCoefficient reads each register: 0 divides by 512, 1 by 128, 2 is a small float
// and 255 marks a register the program lacks. The lists are applied in turn, so a register named
// twice takes the code of the later list.
FormatTable MakeFormats(std::initializer_list<Span> f1, std::initializer_list<Span> f2,
                        std::initializer_list<Span> none) {
  FormatTable t{};
  for (auto s : f1) for (int i = s.lo; i <= s.hi; ++i) t[i] = 1;
  for (auto s : f2) for (int i = s.lo; i <= s.hi; ++i) t[i] = 2;
  for (auto s : none) for (int i = s.lo; i <= s.hi; ++i) t[i] = 255;
  return t;
}

// Coefficients 1-8, 17-21, 43-46, 48, 49, 58-61, 63, 64, 71-74, 76, 77, 83, 84 and 190 are
// four-times values in every program; 0, 16, 25, 38, 39, 53, 54, 67, 68, 85, 86, 107 and 108
// exist in none.
#define ZEP_COMMON_F1 {1, 8}, {17, 21}, {43, 46}, {48, 49}, {58, 61}, {63, 64}, {71, 74}, {76, 77}, {83, 84}, {190, 190}
#define ZEP_COMMON_NONE {0, 0}, {16, 16}, {25, 25}, {38, 39}, {53, 54}, {67, 68}, {85, 86}, {107, 108}

// One table per program, 0 to 3, indexed by Format.
const std::array<FormatTable, 4>& Formats() {
  static const std::array<FormatTable, 4> tables = {
      MakeFormats({ZEP_COMMON_F1, {109, 109}, {112, 112}, {126, 127}, {152, 153}, {155, 156}, {167, 168}},
                  {{9, 9}, {113, 114}, {119, 119}, {123, 124}, {138, 139}, {143, 144}},
                  {ZEP_COMMON_NONE, {129, 130}, {135, 135}, {146, 147}, {151, 151}, {162, 163}, {166, 166},
                   {176, 177}}),
      MakeFormats({ZEP_COMMON_F1, {109, 110}, {112, 113}, {115, 116}, {118, 119}}, {{9, 9}, {121, 121}},
                  {ZEP_COMMON_NONE, {136, 136}, {139, 140}, {143, 144}, {147, 148}, {151, 152}, {155, 155},
                   {168, 168}, {171, 172}, {175, 176}, {179, 180}, {183, 184}, {187, 187}, {191, 191}}),
      MakeFormats({ZEP_COMMON_F1, {111, 112}, {114, 115}, {117, 120}, {122, 122}, {125, 128}, {131, 133},
                   {135, 135}, {138, 141}, {144, 144}, {151, 152}, {162, 163}, {165, 171}},
                  {{9, 9}}, {ZEP_COMMON_NONE}),
      MakeFormats({ZEP_COMMON_F1, {111, 112}, {114, 115}, {120, 121}, {124, 125}, {128, 129}, {131, 132},
                   {136, 136}, {148, 149}, {163, 164}, {177, 178}},
                  {{9, 9}, {126, 126}},
                  {ZEP_COMMON_NONE, {140, 140}, {142, 142}, {153, 153}, {155, 155}}),
  };
  return tables;
}
#undef ZEP_COMMON_F1
#undef ZEP_COMMON_NONE

bool ProgramZeroAddress(int j) {
  return (j >= 0 && j <= 35) || j == 40 || j == 41 || j == 45 || j == 46 || j == 51 || j == 52 ||
         (j >= 56 && j <= 59) || j == 63;
}

const int kFrequencies[61] = {20,   22,   25,   28,   32,   36,   40,   45,   50,    56,    63,    70,   80,
                              90,   100,  110,  125,  140,  160,  180,  200,  225,   250,   280,   315,  355,
                              400,  450,  500,  560,  630,  700,  800,  900,  1000,  1100,  1200,  1400, 1600,
                              1800, 2000, 2200, 2500, 2800, 3200, 3600, 4000, 4500,  5000,  5600,  6300, 7000,
                              8000, 9000, 10000, 11000, 12000, 14000, 16000, 18000, 20000};

// Index 3 has no rate: RateIndexOf does not return it, and its prewarp row stays zero.
const uint32_t kRates[6] = {44100, 22050, 11025, 0, 48000, 96000};

// Prewarped frequencies per rate index, computed once.
const std::array<std::array<float, 61>, 6>& PrewarpTables() {
  static const auto tables = [] {
    std::array<std::array<float, 61>, 6> t{};
    for (int r = 0; r < 6; ++r) {
      if (!kRates[r]) continue;
      for (int i = 0; i < 61; ++i) {
        int f = kFrequencies[i];
        // Frequencies are held below half the sample rate, where the tangent would run off to
        // infinity and change sign. At 22050 the 20000 Hz entry is computed as 11000 Hz.
        if (r == 1) f = std::min(f, 11000);
        if (r == 2) f = std::min(f, 5000);
        t[r][i] = static_cast<float>(std::tan(3.14159265358979323846 * f / kRates[r]));
      }
    }
    return t;
  }();
  return tables;
}

// Starting registers for program 0, coefficients first and addresses second. Entries must lie
// within 109 to 187 and 36 to 62, the ranges LoadRegisterSet clears and ApplyAll writes.
const RegisterSet kSets[11] = {
    {{}, {{62, 256}}},
    {{{109, 128}, {112, 128}, {127, 128}, {153, 128}, {156, 128}, {168, 128}, {178, 512}, {184, 512}}, {{62, 256}}},
    {{{109, 128}, {111, 256}, {112, 128}, {113, 1023}, {114, 927}, {115, 960}, {120, 512}, {121, 512}, {122, 256},
      {123, 1023}, {124, 927}, {125, 960}, {159, 512}, {161, 512}, {173, 512}},
     {{58, 1}, {62, 256}}},
    {{{109, 128}, {111, 256}, {112, 128}, {113, 1023}, {114, 927}, {115, 960}, {120, 512}, {121, 683}, {122, 256},
      {123, 1023}, {124, 927}, {125, 960}, {136, 341}, {137, 256}, {138, 1023}, {139, 927}, {140, 960}, {141, 341},
      {142, 256}, {143, 1023}, {144, 927}, {145, 960}, {159, 512}, {161, 512}, {173, 512}},
     {{58, 1}, {62, 256}}},
    {{{109, 128}, {111, 256}, {112, 128}, {113, 1023}, {114, 927}, {115, 960}, {120, 512}, {122, 256}, {123, 1023},
      {124, 927}, {125, 960}, {159, 512}, {161, 512}, {173, 512}},
     {{58, 1}, {62, 256}}},
    {{{109, 512}, {112, 256}, {120, 512}, {121, 683}, {132, 683}, {136, 341}, {141, 341}, {142, 256}, {143, 1023},
      {144, 927}, {145, 960}, {170, 512}},
     {{58, 1}, {62, 256}}},
    {{{109, 256}, {112, 128}, {120, 512}, {121, 683}, {136, 341}, {141, 768}, {170, 512}},
     {{40, 2}, {41, 3}, {45, 2}, {46, 3}, {51, 2}, {52, 3}, {56, 2}, {57, 3}, {58, 1}, {62, 256}}},
    {{{116, 1008}, {118, 512}, {120, 512}, {132, 1008}, {134, 512}, {173, 512}, {180, 512}, {185, 512}},
     {{40, 2}, {41, 3}, {58, 1}, {62, 256}}},
    {{{116, 1008}, {118, 512}, {120, 512}, {132, 1008}, {134, 512}, {170, 512}, {180, 256}, {185, 256}},
     {{40, 2}, {41, 3}, {45, 2}, {46, 3}, {58, 1}, {62, 256}}},
    {{{109, 128}, {112, 128}, {170, 512}}, {{58, 1}, {62, 256}}},
    {{{109, 128}, {112, 128}, {173, 512}}, {{58, 1}, {62, 256}}},
};

// Maps a type code to its entry in kSets: types 5, 6, 7 and 21 share set 3. A new type needs an
// entry here, in kWetScale and in the bounds of 23 below.
const uint8_t kSetOfType[23] = {0, 1, 2, 2, 2, 3, 3, 3, 4, 4, 5, 6, 7, 8, 9, 9, 10, 10, 9, 1, 2, 3, 4};

// Rows shorter than 23 are filled with zeros, so program 1 gives 0 from type 3 on.
const uint8_t kWetScale[4][23] = {
    {0, 45, 63, 63, 63, 48, 48, 48, 45, 45, 37, 56, 56, 45, 45, 45, 45, 45, 45, 45, 63, 48, 45},
    {0, 45, 45},
    {0, 45, 45, 45, 45, 63, 63, 63, 45},
    {0, 45, 45, 45, 45, 45, 45, 45, 45, 45},
};

}  // namespace

// The jumps keep the steps even when the values are read in format 2: 120 means 120 units of
// 2^-22, and 192 has exponent 1 and mantissa 64, which is 128 of the same units.
const uint16_t kLfoRaw[128] = {
    0,   8,   16,  24,  32,  40,  48,  56,  64,  72,  80,  88,  96,  104, 112, 120, 192, 196, 200, 204, 208, 212,
    216, 220, 224, 228, 232, 236, 240, 244, 248, 252, 320, 322, 324, 326, 328, 330, 332, 334, 336, 338, 340, 342,
    344, 346, 348, 350, 352, 354, 356, 358, 360, 362, 364, 366, 368, 370, 372, 374, 376, 378, 380, 382, 448, 450,
    452, 454, 456, 458, 460, 462, 464, 466, 468, 470, 472, 476, 480, 484, 488, 492, 496, 500, 504, 508, 576, 578,
    580, 584, 588, 592, 596, 600, 604, 608, 612, 616, 620, 624, 628, 632, 704, 708, 712, 716, 720, 724, 728, 732,
    736, 740, 744, 748, 756, 764, 834, 838, 842, 846, 850, 854, 858, 862, 866, 870, 878, 886};

// A type code outside the table falls back to set 0, so the reference is valid for any input.
const RegisterSet& ProgramZeroSet(int typeCode) {
  return kSets[typeCode >= 0 && typeCode < 23 ? kSetOfType[typeCode] : 0];
}

// A square law with a floor: 64 gives about 0.254, while 1 to 5 would fall below 1/512 and are
// raised to it. Zero and negative values are silent; values above 127 are not capped.
float LevelFactor(int v) {
  if (v <= 0) return 0.0f;
  const float f = static_cast<float>(v) / 127.0f;
  return std::max(f * f, 1.0f / 512.0f);
}

int WetScale(int program, int typeCode) {
  if (program < 0 || program > 3 || typeCode < 0 || typeCode >= 23) return 0;
  return kWetScale[program][typeCode];
}

EffectDspCore::EffectDspCore() {
  // Relaxed order makes each register's value whole but sets no order between registers, so a
  // reader on another thread may see a mix of old and new ones.
  for (auto& e : eff_) e.store(0, std::memory_order_relaxed);
  for (auto& a : effAddr_) a.store(0, std::memory_order_relaxed);
}

EffectDspCore::~EffectDspCore() = default;

float EffectDspCore::DecodeCoefficient(int format, int raw) {
  if (format == 2) {
    // Bits 7 to 9 are the exponent and the low 7 bits the mantissa. Exponent 7 is a linear case:
    // 927 has mantissa 31 and gives 31 / 128, about 0.242.
    int e = (raw >> 7) & 7, m = raw & 0x7F;
    if (e == 7) return static_cast<float>(m) / 128.0f;
    return std::ldexp(static_cast<float>(m), e - 22);
  }
  int v = raw & 0x3FF;
  // Ten-bit values above 512 are negative, but 512 itself stays positive so that 1.0 can be
  // expressed in format 0. In format 1, 1008 becomes -16 and decodes to -0.125.
  if (v > 512) v -= 1024;
  return format == 1 ? static_cast<float>(v) / 128.0f : static_cast<float>(v) / 512.0f;
}

int EffectDspCore::SamplesFromTenthsMs(int rateIndex, unsigned t) {
  // Sixteen bits times 19661 still fits in 32 bits, so the products below cannot overflow.
  t &= 0xFFFF;
  switch (rateIndex) {
    case 1: return static_cast<int>((t * 18063u) >> 13);
    case 2: return static_cast<int>((t * 18063u) >> 14);
    case 4: return static_cast<int>((t * 19661u) >> 12);
    case 5: return static_cast<int>((t * 19661u) >> 11);
    // 18063 / 4096 is about 4.41 samples per tenth of a millisecond. The shift truncates: 10 ms is
    // t = 100 and gives 440, not 441. Halving or doubling the rate moves the shift by one.
    default: return static_cast<int>((t * 18063u) >> 12);
  }
}

float EffectDspCore::GainOf(int g) {
  // 64 means 0 dB and each step 1 dB, limited to 12 dB either way: 52 gives about 0.25 and 76
  // about 3.98.
  g = std::clamp(g, 52, 76);
  return static_cast<float>(std::pow(10.0, (g - 64) / 20.0));
}

// Only the frequency index is clamped; the rate index must already lie within 0 to 5.
float EffectDspCore::PrewarpAt(int rateIndex, int frequencyIndex) {
  return PrewarpTables()[rateIndex][std::clamp(frequencyIndex, 0, 60)];
}

int EffectDspCore::RateIndexOf(uint32_t rate) {
  switch (rate) {
    case 44100: return 0;
    case 22050: return 1;
    case 11025: return 2;
    case 48000: return 4;
    case 96000: return 5;
    default: return -1;
  }
}

int EffectDspCore::Format(int i) const { return Formats()[program_ & 3][i]; }

// Program 0 has a list of its own, program 1 takes 0 to 35 and 63, and programs 2 and 3 take all
// 64.
bool EffectDspCore::AddressAllowed(int j) const {
  if (j < 0 || j >= 64) return false;
  if (program_ == 0) return ProgramZeroAddress(j);
  if (program_ == 1) return j <= 35 || j == 63;
  return true;
}

void EffectDspCore::RefreshRateFactors() {
  // kQ is 44100 divided by the rate, for amounts applied per sample; kP is 2048 times the inverse
  // ratio, for amounts that grow with the rate. At 48000 they are 0.91875 and about 2229.1.
  static const float kQ[6] = {1.0f, 2.0f, 4.0f, 1.0f, 0.91875f, 0.459375f};
  static const float kP[6] = {2048.0f, 1024.0f, 512.0f, 2048.0f, 2229.1157f, 4458.2314f};
  q_ = kQ[rateIndex_];
  p_ = kP[rateIndex_];
}

// Computes the effective values that depend on the rate or on several registers. It reads nominal_
// and leaves it unchanged, so applying a register again does not compound the scaling. A change to
// any factor of a product recomputes the whole product.
void EffectDspCore::PostProcess(int i) {
  RefreshRateFactors();
  const float* n = nominal_;
  switch (i) {
    case 1: case 13: SetEff(1, n[13] * n[1]); return;
    case 9: SetEff(9, n[9] * q_ * 4); return;
    case 22: case 190: SetEff(190, n[190] * n[22]); return;
    case 26: case 40: case 55: SetEff(i, n[i] * p_); return;
    default: break;
  }
  switch (program_) {
    case 0:
      switch (i) {
        case 109: case 112: SetEff(191, q_ * n[119] * n[112] * n[109] * 4); return;
        // This group and the next scale by 4 * q_ and are limited to 0 to 1. At 11025 the factor
        // is 16, so a nominal value above 0.0625 reaches the limit.
        case 113: case 123: case 138: case 143: SetEff(i, std::max(0.0f, 1 - n[i] * q_ * 4)); return;
        case 114: case 124: case 139: case 144: SetEff(i, std::min(1.0f, n[i] * q_ * 4)); return;
        case 117: case 118: case 133: case 134: case 149: case 150: case 165: SetEff(i, n[i] * p_); return;
        case 119:
          SetEff(119, n[119] * q_ * 4);
          // Register 191 has no raw value of its own here; it is refreshed whenever 109, 112 or
          // 119 is written.
          SetEff(191, q_ * n[119] * n[112] * n[109] * 4);
          return;
        default: return;
      }
    case 1:
      if (i == 121) SetEff(121, n[121] * q_);
      else if (i == 130 || i == 131 || i == 157 || i == 158) SetEff(i, n[i] * 8);
      return;
    case 2:
      // The product of all four registers lands in 118, whichever of them changed.
      if (i == 118 || i == 122 || i == 125 || i == 128) SetEff(118, n[128] * n[125] * n[122] * n[118]);
      else if (i >= 145 && i <= 150) SetEff(191, n[145] + n[146] + n[147] + n[148] + n[149] + n[150]);
      else if (i == 161) SetEff(161, n[161]);
      return;
    case 3:
      if (i == 126) {
        SetEff(126, n[126] * q_ * 4);
        SetEff(191, q_ / 256);
      } else if (i == 134 || i == 135) {
        SetEff(i, n[i] * 8);
      }
      return;
    default: return;
  }
}

void EffectDspCore::WriteCoefficient(int i, int raw) {
  int f = Format(i);
  if (f == 255) return;
  float v = DecodeCoefficient(f, raw);
  // Must be stored before PostProcess, which reads it and may replace the plain value set on the
  // next line.
  nominal_[i] = v;
  SetEff(i, v);
  PostProcess(i);
}

void EffectDspCore::WriteAddress(int j, int32_t value) {
  // A register the current program lacks is ignored without an error.
  if (AddressAllowed(j)) effAddr_[j].store(value, std::memory_order_relaxed);
}

void EffectDspCore::ApplyCoefficients(std::initializer_list<int> list) {
  // While frozen the values stay in the raw and direct arrays, and ApplyAll picks them up later.
  if (frozen_) return;
  for (int i : list) {
    // Designed values are already floats and skip both the decoding and the format check.
    if (directFlag_[i]) {
      nominal_[i] = direct_[i];
      SetEff(i, direct_[i]);
      PostProcess(i);
    } else {
      WriteCoefficient(i, rawCoef_[i]);
    }
  }
}

void EffectDspCore::ApplyAddresses(std::initializer_list<int> list) {
  if (frozen_) return;
  for (int j : list) WriteAddress(j, rawAddr_[j]);
}

void EffectDspCore::ApplyAll() {
  if (frozen_) return;
  // Covers the same ranges that LoadRegisterSet resets. Registers outside them, such as the gates,
  // keep their effective values through a type change.
  for (int j = 36; j <= 62; ++j) WriteAddress(j, rawAddr_[j]);
  for (int i = 109; i <= 187; ++i) {
    if (directFlag_[i]) {
      nominal_[i] = direct_[i];
      SetEff(i, direct_[i]);
      PostProcess(i);
    } else {
      WriteCoefficient(i, rawCoef_[i]);
    }
  }
}

void EffectDspCore::LoadRegisterSet(const RegisterSet& set) {
  for (int i = 109; i <= 187; ++i) {
    rawCoef_[i] = 0;
    // Without this, a filter designed for the previous type would hide the raw value loaded below.
    directFlag_[i] = 0;
  }
  for (int j = 36; j <= 62; ++j) rawAddr_[j] = 0;
  for (auto r : set.coefficients) rawCoef_[r.reg] = static_cast<int16_t>(r.value);
  for (auto r : set.addresses) rawAddr_[r.reg] = r.value;
}

void EffectDspCore::SetCoef(int i, int raw) {
  rawCoef_[i] = static_cast<int16_t>(raw);
  // The latest write wins: a raw value replaces an earlier designed one.
  directFlag_[i] = 0;
  if (!frozen_) WriteCoefficient(i, raw);
}

void EffectDspCore::SetAddr(int j, int32_t raw) {
  rawAddr_[j] = raw;
  if (!frozen_) WriteAddress(j, raw);
}

void EffectDspCore::Gate(int n, bool mute) {
  // Each gate register is followed by a partner, 12, 88 and 189. An open gate is set to 512 minus
  // the partner's raw value, so the two add up to 1.0: a partner at 128 gives 384, or 0.75.
  static const int kGate[3] = {11, 87, 188};
  for (int k = 0; k < 3; ++k) {
    // 255 addresses all three gates at once.
    if (n != 255 && n != k) continue;
    int g = kGate[k];
    rawCoef_[g] = static_cast<int16_t>(mute ? 0 : 512 - rawCoef_[g + 1]);
    directFlag_[g] = 0;
    // Written directly, so a gate also moves while frozen_ is set.
    WriteCoefficient(g, rawCoef_[g]);
  }
}

void EffectDspCore::DesignDamping(int mode, int a, int g, int c, int e) {
  // This is (a + 8) / 18: a = 1 gives 0.5 and a = 10 gives 1. In mode 0 the two results add up to
  // G; in mode 1 the second is subtracted, so it is negative for x below 1.
  float x = static_cast<float>(a) / 18.0f + 8.0f / 18.0f;
  float G = GainOf(g);
  float cv = 0, ev = 0;
  switch (mode) {
    case 0: cv = x * G; ev = (1 - x) * G; break;
    case 1: cv = x * G; ev = (x - 1) * G; break;
    case 2: cv = G; ev = 0; break;
    default: break;
  }
  // The split is used only at 44100 (index 0); at other rates the pair becomes a plain gain G,
  // whatever the mode.
  if (rateIndex_ != 0) {
    cv = G;
    ev = 0;
  }
  direct_[c] = cv;
  direct_[e] = ev;
  directFlag_[c] = directFlag_[e] = 1;
  ApplyCoefficients({c, e});
}

// Computes a filter from a prewarped frequency and stores it in the listed registers, in the order
// b0, b1, a1 for order 1 or b0, b1, b2, a1, a2 for order 2. The a values are added in the
// feedback, not subtracted. Kinds 4 to 10 are second-order designs and need order 2; an unknown
// kind gives all zeros, which is silence.
void EffectDspCore::DesignFilter(int order, int kind, int frequencyIndex, int g, int q,
                                 std::initializer_list<int> list) {
  const float w = Prewarp(frequencyIndex);
  const float G = GainOf(g);
  const bool cut = g < 64;
  const float w2 = w * w;
  // q counts in tenths, so 10 means a Q of 1; 0 drops the damping term instead of dividing by
  // zero.
  const float F = q ? 10.0f * w / static_cast<float>(q) : 0.0f;
  const float n4 = 1.0f / (w2 + F + 1.0f);
  float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  switch (kind) {
    case 0:
      b0 = b1 = G * w / (w + 1);
      a1 = (1 - w) / (1 + w);
      break;
    case 1:
      b0 = G / (w + 1);
      b1 = -b0;
      a1 = (1 - w) / (1 + w);
      break;
    case 2: case 18: case 19: {
      // Low shelf with gain G at the bottom and 1 at the top. For a cut G divides the pole side
      // instead of scaling the zero side, so a cut exactly undoes the matching boost.
      float x = cut ? w / G : w;
      float wp = cut ? w : w * G;
      float d = x + 1;
      b0 = (wp + 1) / d;
      b1 = (wp - 1) / d;
      a1 = (1 - x) / d;
      if (kind != 2) {
        // Kinds 18 and 19 are the same shelf, about 3 dB louder.
        b0 *= 1.4142f;
        b1 *= 1.4142f;
      }
      break;
    }
    case 3: case 13: case 14: case 15: case 16: case 17: {
      // High shelf: the gain is 1 at zero frequency and v / h = G at the top, for boost and cut
      // alike.
      float v = cut ? 1.0f : G;
      float h = cut ? 1.0f / G : 1.0f;
      float l = w + h;
      b0 = (w + v) / l;
      b1 = (w - v) / l;
      a1 = (h - w) / l;
      break;
    }
    case 4:
      // Low-pass; the next kind is the matching high-pass. Both have a passband gain of G.
      b0 = b2 = G * n4 * w2;
      b1 = 2 * b0;
      a1 = (2 - 2 * w2) * n4;
      a2 = (F - 1 - w2) * n4;
      break;
    case 5:
      b0 = b2 = G * n4;
      b1 = -2 * b0;
      a1 = (2 - 2 * w2) * n4;
      a2 = (F - 1 - w2) * n4;
      break;
    case 6:
      if (cut) {
        // Second-order low shelf: the square root makes the squared frequency ratio, and so the
        // gain at zero frequency, come out as G.
        float v = w * std::sqrt(1.0f / G);
        float n = 1.0f / (v * v + 2 * v + 1);
        b0 = (w2 + 2 * w + 1) * n;
        b1 = (2 * w2 - 2) * n;
        b2 = (w2 - 2 * w + 1) * n;
        a1 = (2 - 2 * v * v) * n;
        a2 = (2 * v - 1 - v * v) * n;
      } else {
        float v = w * std::sqrt(G);
        float n = 1.0f / (w2 + 2 * w + 1);
        b0 = (v * v + 2 * v + 1) * n;
        b1 = (2 * v * v - 2) * n;
        b2 = (v * v - 2 * v + 1) * n;
        a1 = (2 - 2 * w2) * n;
        a2 = (2 * w - 1 - w2) * n;
      }
      break;
    case 7:
      if (cut) {
        // Second-order high shelf, built like kind 6 but with the gain at the top of the range.
        float s = std::sqrt(1.0f / G);
        float n = 1.0f / ((s + w) * (s + w));
        b0 = (w2 + 2 * w + 1) * n;
        b1 = (2 * w2 - 2) * n;
        b2 = (w2 - 2 * w + 1) * n;
        a1 = (2 / G - 2 * w2) * n;
        a2 = -(s - w) * (s - w) * n;
      } else {
        float s = std::sqrt(G);
        float n = 1.0f / (w2 + 2 * w + 1);
        b0 = (s + w) * (s + w) * n;
        b1 = (2 * w2 - 2 * G) * n;
        b2 = (s - w) * (s - w) * n;
        a1 = (2 - 2 * w2) * n;
        a2 = (2 * w - 1 - w2) * n;
      }
      break;
    case 8:
      // Band-pass with a gain of 1 at the centre frequency; g has no effect here or in the notch
      // that follows.
      b0 = F * n4;
      b1 = 0;
      b2 = -b0;
      a1 = (2 - 2 * w2) * n4;
      a2 = (F - 1 - w2) * n4;
      break;
    case 9:
      b0 = b2 = (w2 + 1) * n4;
      b1 = (2 * w2 - 2) * n4;
      a1 = -b1;
      a2 = (F - 1 - w2) * n4;
      break;
    case 10:
      if (cut) {
        // Peak filter reaching G at its centre; the cut form is again the inverse of the boost.
        float n = 1.0f / (w2 + F / G + 1);
        b0 = (w2 + F + 1) * n;
        b2 = (w2 - F + 1) * n;
        a2 = (F / G - 1 - w2) * n;
        b1 = (2 * w2 - 2) * n;
      } else {
        float n = 1.0f / (w2 + F + 1);
        b0 = (w2 + F * G + 1) * n;
        b2 = (w2 - F * G + 1) * n;
        a2 = (F - 1 - w2) * n;
        b1 = (2 * w2 - 2) * n;
      }
      a1 = -b1;
      break;
    case 11:
      b0 = G;
      break;
    default:
      break;
  }
  const float first[3] = {b0, b1, a1};
  const float second[5] = {b0, b1, b2, a1, a2};
  const float* values = order == 1 ? first : second;
  int k = 0;
  for (int i : list) {
    direct_[i] = values[k++];
    directFlag_[i] = 1;
    if (k == (order == 1 ? 3 : 5)) break;
  }
  // The design is kept in direct_ even when frozen, so ApplyAll can publish it after the load.
  if (frozen_) return;
  for (int i : list) {
    nominal_[i] = direct_[i];
    SetEff(i, direct_[i]);
    PostProcess(i);
  }
}

// Gives both channels the same first-order filter. These kinds do not use q, so 0 is passed.
void EffectDspCore::DesignPair(int kind, int frequencyIndex, int g, std::initializer_list<int> left,
                               std::initializer_list<int> right) {
  DesignFilter(1, kind, frequencyIndex, g, 0, left);
  DesignFilter(1, kind, frequencyIndex, g, 0, right);
}

void EffectDspCore::ClearMemoryAndState() {
  // The memory may not exist yet, since Reset allocates it and a rate change can also lead here.
  if (mem_) std::memset(mem_.get(), 0, sizeof(float) * kDelaySize);
  write_ = 0;
  ClearProcessingState();
}

int EffectDspCore::Reset() {
  // The old buffer is freed first, so two never exist together. If the allocation then fails, mem_
  // stays null and Reset returns -1.
  mem_.reset();
  mem_.reset(new (std::nothrow) float[kDelaySize]);
  if (!mem_) return -1;
  // Reset goes back to 44100, so another rate has to be set again afterwards.
  rateIndex_ = 0;
  frozen_ = 0;
  ClearMemoryAndState();
  SetParam(253, DefaultTypeWord());
  ApplyAll();
  // ApplyAll does not reach the gate registers, so gate 2 is opened separately.
  Gate(2, false);
  return 0;
}

int EffectDspCore::SetParam(int n, int value) {
  if (n < 252) {
    int lo = 0, hi = 0;
    // A refused value changes nothing and runs no handler.
    if (n < 0 || n >= 16 || !Defaults() || !Range(n, &lo, &hi) || value < lo || value > hi) return 1;
    // From 252 on, value is a type word: the low byte is the type and bits 8 and 9 the program, so
    // 0x0105 selects type 5 of program 1. A low word of 0xFFFF, such as -1, keeps the current
    // type.
    params_[n] = static_cast<int16_t>(value);
  } else if ((value & 0xFFFF) != 0xFFFF) {
    type_ = static_cast<uint8_t>(value & 0xFF);
    program_ = static_cast<uint8_t>((value >> 8) & 0x03);
  }
  return OnParam(n);
}

int EffectDspCore::OnParam(int n) {
  if (n < 252) {
    if (Defaults()) Handle(n & 0xFF);
    return 0;
  }
  // 252 reloads the registers only, 253 also restores the default parameters, 254 also clears the
  // memory, and 255 does both.
  if (n >= 254) ClearMemoryAndState();
  LoadTypeRegisters();
  const int16_t* defaults = Defaults();
  if ((n & 1) && defaults) std::memcpy(params_, defaults, sizeof(params_));
  // A type without defaults has no handlers to run; its registers were loaded but are not
  // published.
  if (!defaults) return 0;
  // The handlers may design the same register in several steps; frozen, they only record values,
  // and ApplyAll publishes the final ones.
  frozen_ = 1;
  HandleAll();
  frozen_ = 0;
  ApplyAll();
  return 0;
}

int EffectDspCore::SetSampleRate(uint32_t rate) {
  const int index = RateIndexOf(rate);
  if (index < 0) return 1;
  rateIndex_ = static_cast<uint8_t>(index);
  RefreshRateFactors();
  // 254 with -1 keeps type and parameters but clears the delay memory, whose samples belong to the
  // old rate, and recomputes the registers for the new one.
  SetParam(254, -1);
  ApplyAll();
  return 0;
}

}  // namespace zep::fx
