/*
 * Applies one gain, worked out from both channels together, to a mono or stereo signal. Handle
 * turns each parameter into signed words, and SetWord stores a word and publishes its scaled
 * float. Run copies those floats once on entry, so a change is heard from the next call. Parameter
 * numbers from 252 up act as commands that reload the register image, restart the envelope and
 * rebuild the derived words. The image has to go in before Recompute, since it would overwrite
 * words derived from the parameters.
 */
#include "effects/dsp/comp/CompressorBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/core/EffectDspCore.h"

namespace zep::fx {

namespace {

// Shifts let a 16-bit word stand for a gain above one. With shift 1, 16384 reads as 1.0; with
// shift 7, -7211 in register 31 reads as about -28.2. Changing an entry rescales every word
// written to that register.
const uint8_t kShift[CompressorBlock::kRegisters] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0..14
    4, 4,                                           // 15, 16
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,       // 17..30
    7, 4, 6, 5, 3, 2,                               // 31..36
    0, 0, 0, 0, 0,                                  // 37..41
    4, 4,                                           // 42, 43
    2, 2, 2};                                       // 44..46

const int16_t kDefaults[16] = {16, 2, 103, 1, 56};
const int16_t kLo[5] = {0, 0, 79, 0, 0};
const int16_t kHi[5] = {19, 15, 121, 7, 127};

const int16_t kAttack[5][20] = {
    {32033, 32398, 32521, 32582, 32619, 32644, 32662, 32675, 32685, 32693, 32706, 32714, 32721, 32726, 32730, 32735,
     32739, 32743, 32746, 32749},
    {31314, 32032, 32276, 32397, 32471, 32520, 32556, 32582, 32602, 32618, 32644, 32660, 32674, 32684, 32692, 32702,
     32710, 32718, 32724, 32730},
    {29920, 31310, 31789, 32029, 32175, 32274, 32345, 32397, 32437, 32468, 32520, 32552, 32580, 32600, 32616, 32636,
     32652, 32668, 32680, 32692},
    {32092, 32428, 32541, 32597, 32631, 32654, 32671, 32683, 32692, 32699, 32711, 32718, 32725, 32729, 32733, 32738,
     32741, 32745, 32748, 32751},
    {32428, 32598, 32654, 32682, 32699, 32711, 32719, 32725, 32730, 32734, 32740, 32743, 32746, 32749, 32751, 32753,
     32755, 32757, 32758, 32759}};

const int16_t kRelease[5][16] = {
    {32609, 32662, 32704, 32723, 32733, 32739, 32744, 32747, 32749, 32752, 32754, 32757, 32759, 32761, 32763, 32766},
    {32451, 32556, 32640, 32678, 32698, 32710, 32720, 32726, 32730, 32736, 32740, 32746, 32750, 32754, 32758, 32764},
    {32135, 32345, 32512, 32588, 32628, 32652, 32672, 32684, 32692, 32704, 32712, 32724, 32732, 32740, 32748, 32760},
    {32622, 32671, 32709, 32727, 32736, 32741, 32746, 32749, 32751, 32753, 32755, 32758, 32760, 32762, 32763, 32766},
    {32695, 32719, 32739, 32747, 32752, 32755, 32757, 32758, 32759, 32761, 32762, 32763, 32764, 32765, 32766, 32767}};

// Entries are changes of slope, not slopes: they add up as the level passes more knees, which is
// why the signs mix. Columns use different shifts, so their sizes can't be compared directly. Row
// 0 leaves the gain at register 30, just under 1.
const int16_t kRatio[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {-7211, -19702, 8767, 12736, 20281, 16148, 32534, 7493},
    {-10664, -22883, 13658, 17278, 24522, 17401, 30534, 6034},
    {-14018, -22385, 18554, 20622, 26085, 16497, 25264, 4290},
    {-16634, -19673, 22364, 22517, 25976, 14983, 20605, 3102},
    {-17736, -17943, 23952, 23138, 25660, 14228, 18692, 2673},
    {-18556, -16439, 25121, 23535, 25338, 13640, 17318, 2383},
    {-19505, -14468, 26460, 23927, 24886, 12941, 15791, 2078}};

const int16_t kThreshold[6] = {29193, 26008, 23170, 20643, 18390, 16384};

struct Image {
  uint8_t reg;
  int16_t word;
};
// Registers not listed are zero after a reload. Words 22..29 place the knees of the gain curve at
// 1/512, doubling up to 1/8, and then 1/2.
const Image kImage[] = {{0, 16384},   {2, 16384},   {13, 16384},  {14, 16384},  {17, 32704},  {18, 64},
                        {19, 32704},  {21, 2896},   {22, -64},    {23, -128},   {24, -256},   {25, -512},
                        {26, -1024},  {27, -2048},  {28, -4096},  {29, -16384}, {30, 32767},  {31, -16634},
                        {32, -19673}, {33, 22364},  {34, 22517},  {35, 25976},  {36, 14983},  {37, 20605},
                        {38, 3102},   {42, 8192},   {43, 8192},   {44, 16384},  {45, 16384}};

constexpr float kDetectorScale = 0.06309573f;

// A coefficient as a word with 14 fraction bits, rounded half away from zero.
int Round14(float v) { return static_cast<int>(std::lround(static_cast<double>(v) * 16384.0)); }

}  // namespace

// Rate index 3 shares row 0 with index 0. The tables have five rows, while HighPass uses the rate
// index itself.
int CompressorBlock::RateRow() const {
  switch (rateIndex_) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 5: return 4;
    default: return 0;
  }
}

void CompressorBlock::SetWord(int n, int word) {
  words_[n] = static_cast<int16_t>(word);
  regs_[n].store(std::ldexp(static_cast<float>(words_[n]), kShift[n]) / 32768.0f, std::memory_order_relaxed);
}

void CompressorBlock::ApplyAll() {
  for (int n = 0; n < kRegisters; ++n) SetWord(n, words_[n]);
}

bool CompressorBlock::ParamRange(int i, int* lo, int* hi) const {
  if (i < 0 || i >= 5) return false;
  *lo = kLo[i];
  *hi = kHi[i];
  return true;
}

void CompressorBlock::LoadRegisterSet() {
  std::memset(words_, 0, sizeof(words_));
  for (const Image& im : kImage) words_[im.reg] = im.word;
  ApplyAll();
}

// b1 is -b0 so that a constant input cancels; the two rounded words must therefore not drift
// apart, or some of it would leak through. Registers 3, 4 and 6 serve the left channel, 8, 9 and
// 11 the right.
void CompressorBlock::HighPass() {
  const float w = EffectDspCore::PrewarpAt(rateIndex_, 0);
  const float G = EffectDspCore::GainOf(64);
  const float b0 = G / (w + 1), b1 = -b0, a1 = (1 - w) / (1 + w);
  int w0 = Round14(b0), w1 = Round14(b1);
  const double e0 = w0 - b0 * 16384.0, e1 = w1 - b1 * 16384.0;
  if (std::fabs(e0 + e1) > 0.5) {
    // The word with the larger error steps back toward its value.
    if (std::fabs(e0) >= std::fabs(e1)) w0 += e0 > 0 ? -1 : 1;
    else w1 += e1 > 0 ? -1 : 1;
  }
  const int wa = Round14(a1);
  for (int base : {3, 8}) {
    SetWord(base, w0);
    SetWord(base + 1, w1);
    SetWord(base + 3, wa);
  }
}

void CompressorBlock::Handle(int n) {
  const int row = RateRow();
  switch (n) {
    case 0: {
      // w is the feedback of the gain smoother, and the remainder is split between the current and
      // previous gain. For 32398 it is 370, giving 185 twice; the three words then total 32768, so
      // a steady gain passes unchanged.
      const int w = kAttack[row][params_[0]];
      SetWord(39, (32768 - w) >> 1);
      SetWord(40, (32768 - w) >> 1);
      SetWord(41, w);
      break;
    }
    case 1: {
      // Register 17 is the decay of the first envelope stage; 18 and 19 blend that stage into the
      // second with weights that total one, such as 64 and 32704.
      const int w = kRelease[row][params_[1]];
      SetWord(17, w);
      SetWord(19, w);
      SetWord(18, 32768 - w);
      break;
    }
    case 2: {
      const int p = params_[2];
      // Each step lowers the factor by about 1 dB, and six steps halve it. For 103, 23 % 6 is 5
      // and 23 / 6 is 3, so 16384 >> 3 gives 2048, or 0.0625. A smaller factor means a louder
      // signal is needed to reach the first knee.
      SetWord(21, p < 80 ? 32767 : kThreshold[(p - 80) % 6] >> ((p - 80) / 6));
      break;
    }
    case 3:
      for (int k = 0; k < 8; ++k) SetWord(31 + k, kRatio[params_[3]][k]);
      break;
    case 4: {
      // A level factor of 1 gives 16384, which reads as 2.0; Run multiplies it by register 42 or
      // 43, which read 4.0, for a total of 8.
      const int word = static_cast<int>(LevelFactor(params_[4]) * 16384.0f);
      SetWord(44, word);
      SetWord(45, word);
      break;
    }
    default: break;
  }
}

void CompressorBlock::Recompute() {
  HighPass();
  for (int n = 0; n < 5; ++n) Handle(n);
  // The image has no entry for these detector gains. Left at zero, they would hold the envelope at
  // zero and nothing would be compressed.
  SetWord(15, 7240);
  SetWord(16, 7240);
}

// Commands 252 and 253 keep the high-pass memories, 254 and up clear them, and odd numbers also
// restore the default parameters. The defaults must be in place before Recompute reads them. h_
// restarts at 1 so the signal does not fade in from silence.
int CompressorBlock::OnParam(int n) {
  if (n < 252) {
    Handle(n);
    return 0;
  }
  if (n >= 254) {
    hpx_[0] = hpx_[1] = hpy_[0] = hpy_[1] = 0;
  }
  LoadRegisterSet();
  if (n & 1) std::memcpy(params_, kDefaults, sizeof(params_));
  c_ = d_ = gPrev_ = 0;
  h_ = 1;
  Recompute();
  return 0;
}

// Handle indexes its tables without a check, so the limits tested here must match their sizes: 20
// attack, 16 release and 8 ratio entries. A rejected value returns 1 and changes nothing. For
// commands the value is ignored.
int CompressorBlock::SetParam(int n, int value) {
  if (n < 252) {
    int lo, hi;
    if (!ParamRange(n, &lo, &hi) || value < lo || value > hi) return 1;
    params_[n] = static_cast<int16_t>(value);
  }
  return OnParam(n);
}

// Command 253 leaves the high-pass memories alone, so they are cleared here. The rate index is set
// first because the command derives words from it.
int CompressorBlock::Reset() {
  rateIndex_ = 0;
  hpx_[0] = hpx_[1] = hpy_[0] = hpy_[1] = 0;
  SetParam(253, 0xFFFF);
  ApplyAll();
  return 0;
}

// An unsupported rate returns 1 and keeps the old setup. Otherwise the words are rebuilt for the
// new rate from the current parameters.
int CompressorBlock::SetSampleRate(uint32_t rate) {
  const int index = EffectDspCore::RateIndexOf(rate);
  if (index < 0) return 1;
  rateIndex_ = index;
  SetParam(254, 0xFFFF);
  ApplyAll();
  return 0;
}

int CompressorBlock::Meters(float* values, int max) const {
  const int n = std::min(max, 5);
  for (int i = 0; i < n; ++i) values[i] = meters_[i];
  return n;
}

void CompressorBlock::Run(const float* in, float* out, int frames, int channels) {
  float r[kRegisters];
  for (int k = 0; k < kRegisters; ++k) r[k] = Reg(k);
  const float inL = r[0], inR = r[2];
  const float bL0 = r[13] * r[3], bL1 = r[13] * r[4], aL1 = r[13] * r[6];
  const float bR0 = r[14] * r[8], bR1 = r[14] * r[9], aR1 = r[14] * r[11];
  const float wL = r[15] * kDetectorScale, wR = r[16] * kDetectorScale;
  const float r17 = r[17], r18 = r[18], r19 = r[19], r21 = r[21], r30 = r[30];
  const float r39 = r[39], r40 = r[40], r41 = r[41];
  const float outL = r[44] * r[42], outR = r[45] * r[43];
  float offset[8], slope[8];
  for (int k = 0; k < 8; ++k) {
    offset[k] = r[22 + k];
    slope[k] = r[31 + k];
  }
  float xl = hpx_[0], xr = hpx_[1], yl = hpy_[0], yr = hpy_[1];
  float c = c_, d = d_, h = h_, gp = gPrev_;
  // Chunks only set the span of the meters: 300 frames end with a chunk of 44, and its values are
  // the ones left to read. Filter and envelope state run straight through.
  for (int start = 0; start < frames; start += 128) {
    const int end = std::min(frames, start + 128);
    float pin[2] = {0, 0}, pout[2] = {0, 0}, lowest = 1.0f;
    for (int n = start; n < end; ++n) {
      const float a = in[0];
      const float b = channels == 2 ? in[1] : a;
      in += channels;
      pin[0] = std::max(pin[0], a * a);
      pin[1] = std::max(pin[1], b * b);
      const float xL = a * inL, xR = b * inR;
      const float hL = bL0 * xL + bL1 * xl + aL1 * yl;
      const float hR = bR0 * xR + bR1 * xr + aR1 * yr;
      xl = xL; yl = hL; xr = xR; yr = hR;
      const float s = std::min(std::fabs(hL * wL + hR * wR), 1.0f);
      // c jumps to a new peak at once and then decays. d follows c more slowly but never falls
      // below s, so the attack time comes from the smoothing of h, not from here.
      c = std::min(std::max(c * r17, s), 1.0f);
      d = std::min(std::max(c * r18 + d * r19, s), 1.0f);
      const float x = d * r21;
      float g = r30;
      // A term stays zero until x passes its knee. At ratio 1 and x = 1/256 just the first counts:
      // 1 - 28.17 / 512 is about 0.945.
      for (int k = 0; k < 8; ++k) g += slope[k] * std::min(std::max(x + offset[k], 0.0f), 1.0f);
      g = std::min(std::max(g, 0.0f), 1.0f);
      lowest = std::min(lowest, g);
      h = r39 * g + r40 * gp + r41 * h;
      gp = g;
      const float oL = hL * outL * h, oR = hR * outR * h;
      pout[0] = std::max(pout[0], oL * oL);
      pout[1] = std::max(pout[1], oR * oR);
      out[0] = oL;
      out[1] = oR;
      out += 2;
    }
    meters_[0] = pin[0];
    meters_[1] = pin[1];
    meters_[2] = pout[0];
    meters_[3] = pout[1];
    meters_[4] = lowest;
  }
  hpx_[0] = xl; hpx_[1] = xr; hpy_[0] = yl; hpy_[1] = yr;
  c_ = c; d_ = d; h_ = h; gPrev_ = gp;
}

}  // namespace zep::fx
