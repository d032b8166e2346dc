/*
 * Runs one stereo delay network whose coefficient and address registers turn it into four
 * different effects. Handle() translates a parameter into those registers, leaving the input EQ to
 * Eq() and the output levels to Mix(), and HandleAll() replays a type's parameters in an order
 * that respects their dependencies. Run() then equalises the input, reads four taps, mixes the
 * output and writes two lines with damped feedback, keeping its position in write_ between calls.
 * P() takes 1-based parameter numbers, while Range() and Handle() take a 0-based index.
 */
#include "effects/dsp/echo/EchoDelayBlock.h"

#include "effects/core/DryWet.h"
#include "effects/core/ShelvingEq.h"

#include <algorithm>

namespace zep::fx {

namespace {

// Rows are types 14 to 17 and column n holds parameter n + 1. Delay times are in tenths of a
// millisecond, so the first 3333 is 333.3 ms.
const int16_t kDefaults[4][16] = {
    {3333, 1667, 5000, 5000, 74, 100, 10, 0, 0, 32, 0, 60, 28, 64, 46, 64},
    {2500, 3750, 3752, 3750, 87, 10, 0, 0, 0, 32, 0, 60, 28, 64, 46, 64},
    {1700, 80, 1780, 80, 10, 1700, 1780, 0, 0, 40, 0, 60, 28, 64, 46, 64},
    {1700, 1750, 111, 1, 10, 0, 0, 0, 0, 32, 0, 60, 28, 64, 46, 64},
};

struct R {
  int16_t lo, hi;
};
// Ranges of parameters 1..16 for types 14..17; {0, 0} does not exist.
const R kRanges[4][16] = {
    {{1, 7200}, {1, 7200}, {1, 7200}, {1, 7200}, {1, 127}, {0, 127}, {1, 10}, {0, 0}, {0, 0}, {1, 127}, {0, 0}, {0, 0},
     {8, 40}, {52, 76}, {28, 58}, {52, 76}},
    {{1, 7200}, {1, 7200}, {1, 7200}, {1, 7200}, {1, 127}, {1, 10}, {0, 0}, {0, 0}, {0, 0}, {1, 127}, {0, 0}, {0, 0},
     {8, 40}, {52, 76}, {28, 58}, {52, 76}},
    {{1, 3600}, {1, 127}, {1, 3600}, {1, 127}, {1, 10}, {1, 3600}, {1, 3600}, {0, 127}, {0, 0}, {1, 127}, {0, 0},
     {0, 0}, {8, 40}, {52, 76}, {28, 58}, {52, 76}},
    {{1, 3600}, {1, 3600}, {1, 127}, {0, 2}, {1, 10}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 127}, {0, 0}, {0, 0},
     {8, 40}, {52, 76}, {28, 58}, {52, 76}},
};

}  // namespace


bool EchoDelayBlock::Range(int n, int* lo, int* hi) const {
  if (type_ < 14 || type_ > 17) return false;
  const R r = kRanges[type_ - 14][n];
  // Both ends are tested because a real range such as {0, 127} also starts at 0.
  if (r.lo == 0 && r.hi == 0) return false;
  *lo = r.lo;
  *hi = r.hi;
  return true;
}

const int16_t* EchoDelayBlock::Defaults() const {
  return type_ >= 14 && type_ <= 17 ? kDefaults[type_ - 14] : nullptr;
}

// The delay memory and write_ are left alone here; just the filter memories are zeroed.
void EchoDelayBlock::ClearProcessingState() {
  for (float& v : eq_) v = 0;
  ta_ = tb_ = 0;
}

// A shelf is designed from its frequency and gain together, so either number of a pair redoes the
// whole shelf.
void EchoDelayBlock::Eq(int number) {
  if (number == 13 || number == 14) InputLowShelf(2, P(13), P(14));
  else InputHighShelf(P(15), P(16));
}

void EchoDelayBlock::Mix() {
  // Parameter 10 runs from 1 to 127, which keeps 128 - P(10) in the same range; at 64 dry and wet
  // read the same point of the curve.
  const int dry = WetCurve(128 - P(10));
  const int wet = WetCurve(P(10));
  SetCoef(178, dry);
  SetCoef(184, dry);
  switch (type_) {
    case 16:
      SetCoef(180, wet);
      SetCoef(185, wet);
      // Parameter 8 scales the second pair of taps, C on the left and D on the right, relative to
      // the first pair A and B.
      SetCoef(181, static_cast<int>(static_cast<float>(wet) * LevelFactor(P(8))));
      SetCoef(187, static_cast<int>(static_cast<float>(wet) * LevelFactor(P(8))));
      break;
    case 15:
      SetCoef(181, wet >> 1);
      SetCoef(187, wet >> 1);
      break;
    case 14: {
      // Tap C goes to the left, tap B to the right, and tap D, scaled by parameter 6, to both. Tap
      // A has no output level here because it serves the feedback.
      const int h = wet >> 1;
      SetCoef(181, h);
      SetCoef(185, h);
      SetCoef(182, static_cast<int>(static_cast<float>(h) * LevelFactor(P(6))));
      SetCoef(187, static_cast<int>(static_cast<float>(h) * LevelFactor(P(6))));
      break;
    }
    case 17: {
      // Modes 0 and 1 sum both channels into one line, so the wet level is halved; mode 2 keeps
      // the channels apart and uses the full level.
      const int w = P(4) < 2 ? wet >> 1 : wet;
      SetCoef(180, w);
      SetCoef(185, w);
      break;
    }
    default: break;
  }
}

void EchoDelayBlock::Handle(int n) {
  const int number = n + 1;
  // Tap addresses are a line's write address plus a delay, so these must hold the current line
  // starts before a delay parameter is handled.
  const int b58 = RawAddr(58), b59 = RawAddr(59);
  if (number >= 13) {
    Eq(number);
    return;
  }
  switch (type_) {
    case 16:
      switch (number) {
        case 1: SetAddr(40, b58 + D(P(1))); break;
        case 2: SetCoef(171, FeedbackRaw(P(2))); break;
        case 3: SetAddr(45, b59 + D(P(3))); break;
        case 4: SetCoef(175, FeedbackRaw(P(4))); break;
        case 5:
          DesignDamping(0, P(5), 64, 159, 158);
          DesignDamping(0, P(5), 64, 161, 160);
          break;
        case 6: SetAddr(51, b58 + D(P(6))); break;
        case 7: SetAddr(56, b59 + D(P(7))); break;
        case 8: case 10: Mix(); break;
        default: break;
      }
      break;
    case 15:
      switch (number) {
        case 1: SetAddr(51, b58 + D(P(1))); break;
        case 2: SetAddr(56, b58 + D(P(2))); break;
        case 3: SetAddr(40, b58 + D(P(3))); break;
        case 4: SetAddr(45, b58 + D(P(4))); break;
        case 5: {
          // Centred on 64 and wrapped to 10 bits: 64 gives 0, 127 gives 246, and 1 gives -247,
          // stored as 777. Both damped taps return to the same line, so they share the value.
          const int raw = (((P(5) - 64) * 125) >> 5) & 0x3FF;
          SetCoef(171, raw);
          SetCoef(172, raw);
          break;
        }
        case 6:
          DesignDamping(0, P(6), 64, 159, 158);
          DesignDamping(0, P(6), 64, 161, 160);
          break;
        case 10: Mix(); break;
        default: break;
      }
      break;
    case 14:
      switch (number) {
        case 1: SetAddr(51, b58 + D(P(1))); break;
        case 2: SetAddr(45, b58 + D(P(2))); break;
        case 3: SetAddr(56, b58 + D(P(3))); break;
        case 4: SetAddr(40, b58 + D(P(4))); break;
        case 5: SetCoef(171, FeedbackRaw(P(5))); break;
        case 6: case 10: Mix(); break;
        case 7: DesignDamping(0, P(7), 64, 159, 158); break;
        default: break;
      }
      break;
    case 17: {
      const int s = P(4);
      switch (number) {
        // Mode 2 sends the right input to the second line; the other modes add it to the left
        // input on the first.
        case 4:
          SetCoef(170, s == 2 ? 0 : 512);
          SetCoef(173, s == 2 ? 512 : 0);
          // Mode 1 swaps the two line starts. Tap B still reads the line starting at 1 and tap A
          // the one at 65536, so parameters 1 and 2 need no recalculation when the mode changes.
          SetAddrRaw(58, s == 1 ? 65536 : 1);
          SetAddrRaw(59, s == 1 ? 1 : 65536);
          ApplyAddresses({58, 59});
          // Feedback routing (parameter 3) and the wet level (parameter 10) both depend on the
          // mode, so they are redone after it.
          Handle(2);
          Handle(9);
          break;
        case 1: SetAddr(45, (s == 1 ? b59 : b58) + D(P(1))); break;
        case 2: SetAddr(40, (s == 1 ? b58 : b59) + D(P(2))); break;
        case 3: {
          // The pair of coefficients follows the swapped lines, so a line is fed by the tap of the
          // other line in all three modes.
          const int f = FeedbackRaw(P(3));
          SetCoef(171, s == 1 ? 0 : f);
          SetCoef(175, s == 1 ? 0 : f);
          SetCoef(172, s == 1 ? f : 0);
          SetCoef(174, s == 1 ? f : 0);
          break;
        }
        case 5:
          DesignDamping(0, P(5), 64, 159, 158);
          DesignDamping(0, P(5), 64, 161, 160);
          break;
        case 10: Mix(); break;
        default: break;
      }
      break;
    }
    default: break;
  }
}

void EchoDelayBlock::HandleAll() {
  // The lists hold 1-based numbers. Parameter 10 is absent where another entry already calls
  // Mix(): 8 for type 16, 6 for type 14, and 4 for type 17, which also covers 3. For type 17, 4
  // must come first because 1 and 2 read the line starts it sets.
  static const int kOrder16[] = {1, 2, 3, 4, 5, 6, 7, 8, 13, 15};
  static const int kOrder15[] = {1, 2, 3, 4, 5, 6, 10, 13, 15};
  static const int kOrder14[] = {1, 2, 3, 4, 5, 6, 7, 13, 15};
  static const int kOrder17[] = {4, 1, 2, 5, 13, 15};
  auto run = [this](const int* first, const int* last) {
    for (const int* p = first; p != last; ++p) Handle(*p - 1);
  };
  switch (type_) {
    case 16:
      // Parameters 3 and 7 add their delays to this start, so it is set before the list runs.
      SetAddrRaw(59, 65536);
      run(std::begin(kOrder16), std::end(kOrder16));
      break;
    case 15: run(std::begin(kOrder15), std::end(kOrder15)); break;
    case 14: run(std::begin(kOrder14), std::end(kOrder14)); break;
    case 17: run(std::begin(kOrder17), std::end(kOrder17)); break;
    default: break;
  }
}

void EchoDelayBlock::Run(const float* in, float* out, int frames, int channels) {
  float* m = Memory();
  // On this early return out is left unwritten.
  if (!m || frames <= 0) return;
  // The gain of register 188 is folded into the output coefficients alone, so the lines and their
  // feedback keep running when it is zero.
  const float g = C(188);
  const float c158 = C(158), c159 = C(159), c160 = C(160), c161 = C(161);
  const float c170 = C(170), c171 = C(171), c172 = C(172), c173 = C(173), c174 = C(174), c175 = C(175);
  const float o178 = g * C(178), o179 = g * C(179), o180 = g * C(180), o181 = g * C(181), o182 = g * C(182);
  const float o183 = g * C(183), o184 = g * C(184), o185 = g * C(185), o186 = g * C(186), o187 = g * C(187);
  const int32_t a40 = A(40), a45 = A(45), a51 = A(51), a56 = A(56), a58 = A(58), a59 = A(59);
  ShelvingEq left(*this, kLeftInputEq, eq_), right(*this, kRightInputEq, eq_ + 3);
  float tap = ta_, tbp = tb_;
  int32_t b = write_;
  for (int n = 0; n < frames; ++n) {
    const float xL = in[0];
    const float xR = channels == 2 ? in[1] : xL;
    in += channels;
    const float yL = left(xL), yR = right(xR);
    // Because b falls by one per frame, a cell written at offset a58 is found k frames later at
    // a58 + k. The distance between a read and a write offset is therefore the delay in frames.
    const float tA = m[(b + a40) & kDelayMask], tB = m[(b + a45) & kDelayMask];
    const float tC = m[(b + a51) & kDelayMask], tD = m[(b + a56) & kDelayMask];
    out[0] = o178 * yL + o179 * yR + o180 * tA + o181 * tC + o182 * tD;
    out[1] = o183 * yL + o184 * yR + o185 * tB + o186 * tC + o187 * tD;
    out += 2;
    // Damping is a two-point filter on the current and previous raw tap. It is not recursive, so
    // tap and tbp store the tap values, not dA and dB.
    const float dA = c159 * tA + c158 * tap, dB = c161 * tB + c160 * tbp;
    tap = tA; tbp = tB;
    // Writing after the four reads makes a distance of k exactly k frames old.
    m[(b + a58) & kDelayMask] = yL + c170 * yR + c171 * dA + c172 * dB;
    m[(b + a59) & kDelayMask] = c173 * yR + c174 * dA + c175 * dB;
    b = (b - 1) & kDelayMask;
  }
  left.Store();
  right.Store();
  ta_ = tap;
  tb_ = tbp;
  write_ = b;
}

}  // namespace zep::fx
