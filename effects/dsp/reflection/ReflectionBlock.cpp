/*
 * Builds a pattern of discrete reflections from a mono sum of the input. Handle() sends parameters
 * to Taps(), Allpasses() and CrossLines(), which turn tables of times and gains into address and
 * coefficient registers for the current sample rate. Run() filters the sum, diffuses it, writes it
 * to a long line together with damped feedback, and reads the pattern from that line. All lines
 * share one memory and are addressed relative to write_, so their start addresses must leave room
 * for the longest delay in between.
 */
#include "effects/dsp/reflection/ReflectionBlock.h"

#include <algorithm>
#include <cmath>

#include "effects/core/DryWet.h"

namespace zep::fx {

namespace {

const int16_t kDefaults[4][16] = {{0, 19, 5, 16, 64, 0, 46, 0, 0, 32, 5, 0, 10, 0, 0, 0},
                                  {2, 7, 10, 16, 64, 3, 46, 0, 0, 32, 5, 2, 10, 0, 0, 0},
                                  {0, 15, 6, 2, 64, 0, 44, 0, 0, 32, 4, 3, 10, 0, 0, 0},
                                  {1, 19, 8, 3, 64, 0, 47, 0, 0, 32, 6, 3, 10, 0, 0, 0}};

// The line starts leave space for the highest rate. At 96 kHz the 1420 all-pass delay is 1363
// frames, within the 1379 cells from 3951 to 5330, and the longest cross delay is 176 frames,
// within the 192 cells between 6719, 6911 and 7103.
const RegisterSet kSet = {{{109, 256}, {110, 256}, {160, 512}, {187, 512}},
                          {{44, 1898}, {45, 7103}, {46, 3951}, {52, 5330}, {61, 6719}, {62, 6911}}};

// Delays are in hundredths of a millisecond before room scaling. A negative gain inverts the tap,
// and its magnitude is an index into Shape(), not a level.
struct Pattern {
  int16_t delay[14];
  int16_t gain[14];
};
const Pattern kPatterns[10] = {
    {{0, 110, 180, 260, 550, 610, 670, 850, 1060, 1170, 1410, 1580, 1760, 2010},
     {255, 122, 93, 83, -95, 68, 63, 100, -83, 70, -60, 79, 68, 59}},
    {{0, 220, 460, 730, 1100, 1580, 1970, 2430, 2700, 3210, 3700, 4470, 4850, 5120},
     {255, 132, 108, -100, 92, -88, -84, 78, -74, 70, 66, 64, -60, 62}},
    {{0, 1050, 1650, 2550, 3050, 3750, 4310, 5000, 5570, 6250, 7290, 7980, 8510, 8900},
     {255, 112, 92, -116, 78, 84, -72, -88, -64, -70, -78, 70, 60, 56}},
    {{3390, 3950, 4240, 4550, 4880, 5220, 5660, 5920, 6100, 6450, 6790, 7020, 7270, 7697},
     {24, 26, -28, -30, 34, 38, 42, -48, 50, 56, 65, -93, 63, 255}},
    {{40, 60, 100, 140, 170, 200, 220, 300, 340, 380, 420, 500, 540, 610},
     {48, 53, 52, 57, 58, 56, 66, 69, 72, 80, 78, 88, 99, 103}},
    {{150, 450, 970, 1110, 1380, 1700, 1910, 2300, 2510, 2790, 3140, 3400, 3680, 4030},
     {22, 24, -30, 38, 42, 48, -56, 68, 60, -72, 78, 117, 126, 255}},
    {{0, 1050, 1650, 2550, 3050, 4310, 5000, 5570, 6250, 7290, 7980, 8510, 8900, 9380},
     {255, 112, 92, -116, 78, -72, -88, -64, -70, -78, 70, 60, 56, -60}},
    {{0, 1050, 1650, 2550, 3750, 4310, 5000, 5570, 7290, 7980, 8510, 8900, 9380, 10220},
     {255, 112, 92, -116, 84, -72, -88, -64, -78, 80, 68, 98, -77, -70}},
    {{2064, 2673, 3058, 3275, 3756, 4450, 4824, 5149, 5643, 6039, 6450, 6930, 7482, 8484},
     {18, 20, -22, -24, 26, 28, 31, -34, 37, 41, 46, -51, 58, 255}},
    {{3390, 3950, 4240, 4550, 4880, 5220, 5660, 5920, 6100, 6450, 6790, 7020, 7270, 7697},
     {23, 25, -27, -29, 33, 36, 40, -46, 47, 53, 60, -81, 79, 105}},
};

const uint8_t kShapeHead[164] = {
    1,   1,   1,   1,   1,   1,   1,   1,   1,   2,   2,   2,   3,   3,   4,   5,   6,   7,   8,   9,   10,
    11,  13,  15,  16,  18,  20,  22,  25,  27,  29,  32,  35,  38,  41,  44,  47,  50,  54,  57,  61,  64,
    68,  71,  75,  79,  83,  86,  90,  94,  98,  102, 105, 109, 113, 117, 120, 124, 128, 131, 135, 138, 142,
    145, 148, 152, 155, 158, 161, 164, 167, 170, 172, 175, 178, 180, 183, 185, 188, 190, 192, 195, 197, 199,
    201, 203, 205, 206, 208, 210, 212, 213, 215, 216, 218, 219, 220, 222, 223, 224, 225, 227, 228, 229, 230,
    231, 232, 233, 234, 234, 235, 236, 237, 237, 238, 239, 240, 240, 241, 241, 242, 242, 243, 243, 244, 244,
    245, 245, 246, 246, 247, 247, 247, 248, 248, 248, 249, 249, 249, 249, 250, 250, 250, 250, 251, 251, 251,
    251, 251, 252, 252, 252, 252, 252, 252, 253, 253, 253, 253, 253, 253, 253, 253, 253};

const int8_t kLiveness[11] = {-40, -30, -20, -12, -6, 0, 10, 20, 32, 45, 60};
const uint8_t kDamp[10] = {46, 48, 50, 51, 52, 53, 54, 55, 58, 60};
const uint8_t kCross[11] = {1, 3, 5, 8, 11, 16, 21, 31, 41, 61, 81};

struct Stage {
  int16_t delay, gain;
};
// Four all-passes per row, with delays in hundredths of a millisecond. The first two stages
// diffuse the input, the third serves the left output and the fourth the right.
const Stage kRows[3][4] = {{{1961, 276}, {575, 290}, {862, 324}, {875, 322}},
                           {{1961, 276}, {2122, 314}, {1420, 369}, {1430, 368}},
                           {{575, 290}, {1100, 292}, {700, 299}, {715, 286}}};

// Write and read address registers and the a, b, c, d coefficients of the four allpasses.
struct AllpassRegs {
  int write, read, a, b, c, d;
};
const AllpassRegs kAllpass[4] = {
    {42, 36, 127, 126, 124, 123}, {44, 40, 133, 132, 130, 129}, {46, 41, 140, 139, 137, 136}, {52, 43, 152, 151, 143, 142}};

// Entry j of a tap list belongs to entry j of the matching gain list, so the lists must keep the
// same order.
const int kLeftTaps[7] = {59, 58, 57, 56, 55, 54, 53}, kRightTaps[7] = {50, 49, 48, 47, 39, 38, 37};
const int kLeftGains[7] = {186, 185, 184, 183, 182, 181, 180}, kRightGains[7] = {159, 158, 157, 156, 155, 154, 153};

}  // namespace

// Maps a gain index to a level from 1 to 255. Indices outside the table are clamped, so a liveness
// offset may push them past either end.
int ReflectionBlock::Shape(int k) {
  k = std::clamp(k, 0, 191);
  if (k < 164) return kShapeHead[k];
  return k < 176 ? 254 : 255;  // twelve 254s, sixteen 255s
}

int ReflectionBlock::FramesFromHundredthsMs(int w) const {
  const unsigned u = static_cast<unsigned>(w);
  switch (RateIndex()) {
    case 1: return static_cast<int>((u * 28901u) >> 17);
    case 2: return static_cast<int>((u * 28901u) >> 18);
    case 4: return static_cast<int>((u * 31457u) >> 16);
    case 5: return static_cast<int>((u * 31457u) >> 15);
    default: return static_cast<int>((u * 28901u) >> 16);
  }
}

bool ReflectionBlock::Range(int n, int* lo, int* hi) const {
  if (type_ < 1 || type_ > 4) return false;
  // An upper limit of 0 marks a parameter that does not exist. Types 3 and 4 have two patterns
  // each, so their first parameter stops at 1.
  static const int16_t kLo[16] = {0, 0, 0, 0, 1, 0, 34, 0, 0, 1, 0, 0, 1, 0, 0, 0};
  static const int16_t kHi[16] = {5, 127, 10, 127, 127, 52, 60, 0, 0, 127, 10, 3, 10, 0, 0, 0};
  if (kHi[n] == 0) return false;
  *lo = kLo[n];
  *hi = n == 0 && type_ >= 3 ? 1 : kHi[n];
  return true;
}

const int16_t* ReflectionBlock::Defaults() const { return type_ >= 1 && type_ <= 4 ? kDefaults[type_ - 1] : nullptr; }

void ReflectionBlock::LoadTypeRegisters() { LoadRegisterSet(kSet); }

void ReflectionBlock::ClearProcessingState() { pre1x_ = pre1y_ = pre2y_ = dampx_ = dampy_ = fl_ = fr_ = 0; }

void ReflectionBlock::Taps() {
  // Types 1 and 2 share patterns 0 to 5, type 3 uses 6 and 7, and type 4 uses 8 and 9.
  const int pattern = P(1) + (type_ == 3 ? 6 : type_ == 4 ? 8 : 0);
  const Pattern& pt = kPatterns[std::clamp(pattern, 0, 9)];
  // Room size in tenths, from 1 to 200, so the pattern is stretched by 0.1 to 20. A value of 19
  // gives 31: a 110 tap is 48 frames at 44.1 kHz and becomes 48 * 31 / 10 = 148.
  const int room = static_cast<int>(std::lround(1 + P(2) * 199.0 / 127));
  // The initial delay covers 0.1 to 200 ms; a value of 16 gives 253, or 25.3 ms.
  const int initial = SamplesFromTenthsMs(static_cast<unsigned>(std::lround(1 + P(4) * 1999.0 / 127)));
  const int live = kLiveness[std::clamp(P(11), 0, 10)];
  for (int i = 0; i < 14; ++i) {
    const int g = pt.gain[i];
    // Liveness is added to the magnitude of the gain, and the sign is restored afterwards in
    // 10-bit form. With liveness 0, a gain of -95 becomes -219, stored as 805.
    int raw = g > 0 ? Shape(g + live) : (-Shape(live - g)) & 0x3FF;
    int32_t address = RawAddr(45) + initial + FramesFromHundredthsMs(pt.delay[i]) * room / 10;
    // A tap beyond the end of the memory is muted, since wrapping round would make it read another
    // line.
    if (address > 131071) {
      address = 131071;
      raw = 0;
    }
    // Pattern taps alternate between the channels: even ones go left, odd ones right.
    const int j = i / 2;
    SetCoef(i % 2 == 0 ? kLeftGains[j] : kRightGains[j], raw);
    SetAddr(i % 2 == 0 ? kLeftTaps[j] : kRightTaps[j], address);
  }
}

void ReflectionBlock::Allpasses() {
  static const int kRowOf[6] = {2, 1, 0, 2, 0, 0};  // rows 6, 5, 4, 6, 4, 4
  // The first parameter selects the row for types 1 and 2, which is why Handle() redoes the
  // all-passes together with the taps.
  const Stage* row = kRows[type_ >= 3 ? 0 : kRowOf[std::clamp(P(1), 0, 5)]];
  const int density = P(12);
  for (int k = 0; k < 4; ++k) {
    // With parameter 3 at 0, the right output stage takes the delay of the left one, for example
    // 862 instead of 875, so the two sides are not spread in time.
    const int delay = k == 3 && P(3) == 0 ? row[2].delay : row[k].delay;
    // At least one frame is needed, because Run() reads a stage's cell before it writes it.
    const int frames = std::max(1, FramesFromHundredthsMs(delay));
    const AllpassRegs& r = kAllpass[k];
    SetAddr(r.read, RawAddr(r.write) + frames);
    // Density switches stages on from the output end: 1 enables the two output stages, 2 adds the
    // second input stage, and 3 enables all four.
    const bool active = density == 3 || (density == 2 && k >= 1) || (density == 1 && k >= 2);
    const int g = row[k].gain;
    // An active stage with g = 276 gets a = -69, b = 197, c = 236 and d = 276. Since a + b is 128,
    // the gain of a bypassed stage, switching stages does not shift the level.
    const int a = active ? (-g) >> 2 : 128;
    SetCoef(r.a, a);
    SetCoef(r.b, active ? 128 - a : 0);
    SetCoef(r.c, active ? 512 - g : 0);
    SetCoef(r.d, active ? g : 0);
  }
}

void ReflectionBlock::CrossLines() {
  // The table is in frames at 44.1 kHz and is converted to the current rate, so 81 becomes 176 at
  // 96 kHz.
  int n = kCross[std::clamp(P(3), 0, 10)];
  switch (RateIndex()) {
    case 1: n >>= 1; break;
    case 2: n >>= 2; break;
    case 4: n = n * 480 / 441; break;
    case 5: n = n * 960 / 441; break;
    default: break;
  }
  // Halving or quartering a small entry can give 0, which would read the cell before it is
  // written.
  n = std::max(n, 1);
  // Register 60 reads the line of right sums for the left channel, and 51 reads the line of left
  // sums for the right.
  SetAddr(60, RawAddr(61) + n);
  SetAddr(51, RawAddr(62) + n);
}

void ReflectionBlock::Handle(int n) {
  switch (n + 1) {
    case 1:
      Taps();
      Allpasses();
      break;
    case 2: case 4: case 11: Taps(); break;
    case 3:
      CrossLines();
      Allpasses();
      break;
    case 5: SetCoef(134, FeedbackRaw(P(5))); break;
    case 6: DesignFilter(1, 1, P(6), 64, 0, {112, 111, 113}); break;
    case 7: DesignFilter(1, 0, P(7), 64, 0, {115, 114, 116}); break;
    case 10: {
      const int w = P(10);
      SetCoef(173, WetCurve(128 - w));
      SetCoef(177, WetCurve(128 - w));
      SetCoef(175, WetCurve(w));
      SetCoef(178, WetCurve(w));
      break;
    }
    case 12: Allpasses(); break;
    case 13: DesignFilter(1, 0, kDamp[std::clamp(P(13), 1, 10) - 1], 64, 0, {120, 119, 121}); break;
    default: break;
  }
}

void ReflectionBlock::HandleAll() {
  // Parameter 1 recomputes the taps and all-passes, which already takes in parameters 2, 4, 11 and
  // 12, so those are not listed.
  for (int number : {1, 3, 5, 6, 7, 10, 13}) Handle(number - 1);
  SetCoef(109, 256);
  SetCoef(110, 256);
}

void ReflectionBlock::Run(const float* in, float* out, int frames, int channels) {
  float* m = Memory();
  if (!m || frames <= 0) return;
  const float g = C(188);
  const float c109 = C(109), c110 = C(110);
  const float p1b0 = C(112), p1b1 = C(111), p1a1 = C(113), p2b0 = C(115), p2b1 = C(114), p2a1 = C(116);
  const float db0 = C(120), db1 = C(119), da1 = C(121), fb = C(134);
  float ap[4][4];
  int32_t apRead[4], apWrite[4];
  for (int k = 0; k < 4; ++k) {
    ap[k][0] = C(kAllpass[k].a);
    ap[k][1] = C(kAllpass[k].b);
    ap[k][2] = C(kAllpass[k].c);
    ap[k][3] = C(kAllpass[k].d);
    apRead[k] = A(kAllpass[k].read);
    apWrite[k] = A(kAllpass[k].write);
  }
  float lg[7], rg[7];
  int32_t lt[7], rt[7];
  for (int j = 0; j < 7; ++j) {
    lg[j] = C(kLeftGains[j]);
    rg[j] = C(kRightGains[j]);
    lt[j] = A(kLeftTaps[j]);
    rt[j] = A(kRightTaps[j]);
  }
  const float c187 = C(187), c160 = C(160);
  const int32_t a37 = A(37), a45 = A(45), a51 = A(51), a60 = A(60), a61 = A(61), a62 = A(62);
  const float dryL = g * C(173), wetL = g * C(175), dryR = g * C(177), wetR = g * C(178);
  float p1x = pre1x_, p1y = pre1y_, p2y = pre2y_, ux = dampx_, hy = dampy_, fl = fl_, fr = fr_;
  int32_t b = write_;
  // b is captured by reference, so the lambda follows the write position as it moves.
  auto at = [m, &b](int32_t address) -> float& { return m[(b + address) & kDelayMask]; };
  for (int n = 0; n < frames; ++n) {
    const float l = in[0];
    const float r = channels == 2 ? in[1] : l;
    in += channels;
    const float mono = l * c109 + r * c110;
    const float y1 = p1b0 * mono + p1b1 * p1x + p1a1 * p1y;
    // The first filter's previous output is also the second filter's previous input, so p1y must
    // keep its old value until x is computed.
    const float x = p2b0 * y1 + p2b1 * p1y + p2a1 * p2y;
    p1x = mono;
    p1y = y1;
    p2y = x;
    float v = at(apRead[2]);
    // The output all-passes work on the channel sums of the previous frame, held in fl and fr
    // until the end of the loop body.
    const float outL = fl * ap[2][0] + v * ap[2][1];
    at(apWrite[2]) = fl * ap[2][2] + v * ap[2][3];
    v = at(apRead[3]);
    const float outR = fr * ap[3][0] + v * ap[3][1];
    at(apWrite[3]) = fr * ap[3][2] + v * ap[3][3];
    v = at(apRead[0]);
    const float d1 = x * ap[0][0] + v * ap[0][1];
    at(apWrite[0]) = x * ap[0][2] + v * ap[0][3];
    v = at(apRead[1]);
    const float d2 = d1 * ap[1][0] + v * ap[1][1];
    at(apWrite[1]) = d1 * ap[1][2] + v * ap[1][3];
    // Register 37 is the last pattern tap, so the feedback time follows pattern, room size and
    // initial delay. It is read here without its tap gain, so muting that tap in Taps() does not
    // stop the feedback.
    const float u = at(a37);
    const float h = db0 * u + db1 * ux + da1 * hy;
    ux = u;
    hy = h;
    // The diffused input and the damped feedback enter the line before the taps are read, so a tap
    // at the line start hears the current frame.
    at(a45) = h * fb + d2;
    float tl = 0, tr = 0;
    for (int j = 0; j < 7; ++j) {
      tl += at(lt[j]) * lg[j];
      tr += at(rt[j]) * rg[j];
    }
    // Both cross reads come before the new sums are stored, which makes the cross delay exactly
    // the distance set in CrossLines().
    fl = tl + at(a60) * c187;
    fr = tr + at(a51) * c160;
    at(a62) = tl;
    at(a61) = tr;
    b = (b - 1) & kDelayMask;
    // The dry part is the unfiltered input; the pre-filters affect the reflections alone.
    out[0] = dryL * l + wetL * outL;
    out[1] = dryR * r + wetR * outR;
    out += 2;
  }
  pre1x_ = p1x; pre1y_ = p1y; pre2y_ = p2y; dampx_ = ux; dampy_ = hy; fl_ = fl; fr_ = fr;
  write_ = b;
}

}  // namespace zep::fx
