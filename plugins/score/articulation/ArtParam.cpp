/*
 * Codes fields inside fixed-length binary records held in strings, and moves values along a curve
 * to build lists of timed entries. Read and Write share one gate, Place, which turns a section
 * start and offset into a byte position after checking the record. On the curve side a time
 * becomes a step of 0 to 127, the step a shaped position, and the position a value between two
 * ends. The ramp makers set m_steps to 127 first, because StepPosition already delivers steps on
 * that scale.
 */
#include "plugins/score/articulation/ArtParam.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <type_traits>

#include "plugins/score/data/PosList1.h"
#include "plugins/score/data/Evnt.h"

namespace zep::score {

CString PackDword(DWORD v) {
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                         static_cast<char>(v)};
  return CString(bytes, 4);
}

// Keeps the low eight bits, so -3 is stored as 253; Read undoes this for fields marked as signed.
CString CArtCurve::ByteString(LONG value) {
  const char c = static_cast<char>(value & 0xFF);
  return CString(&c, 1);
}

CString CArtCurve::WordString(LONG value) {
  const char bytes[2] = {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
  return CString(bytes, 2);
}

// Accumulates in an unsigned type, so four bytes with the top bit set wrap into a negative LONG.
LONG CArtCurve::ToNumber(const CString& s) {
  DWORD v = 0;
  for (int i = 0; i < s.GetLength(); ++i) v = v * 256 + static_cast<BYTE>(s.GetAt(i));
  return static_cast<LONG>(v);
}

// The filler is the character "0", code 48, not a zero byte: a blank one-byte field reads as 48
// and a two-byte one as 12336.
CString CArtCurve::FillString(int count) { return CString('0', count & 0xFF); }

CString CArtCurve::Mid(const CString& s, int start, int count) {
  start &= 0xFF;
  count &= 0xFF;
  // The last byte needed is start + count - 1: in 21 bytes, start 19 with count 2 ends at 20 and
  // fits, start 20 does not.
  if (s.GetLength() == 0 || count == 0 || start + count - 1 >= s.GetLength()) return CString();
  CString out = FillString(count);
  for (int i = 0; i < count; ++i) out.SetAt(i, s.GetAt(start + i));
  return out;
}

LONG CArtCurve::ParseDecimal(const CString& s) {
  LONG v = 0;
  for (int i = 0; i < s.GetLength(); ++i) {
    const int c = static_cast<BYTE>(s.GetAt(i));
    v = v * 10 + (c >= '0' ? c - '0' : c);
  }
  return v;
}

BOOL CArtParam::GetFormat(const CString& record, BYTE* out) const {
  if (record.GetLength() == 0) return FALSE;
  *out = static_cast<BYTE>(record.GetAt(0));
  return TRUE;
}

// The exact length is the only sign of a record's shape, so a field of the 7-byte shape is refused
// in a 20-byte record. The position is written on success only.
BOOL CArtParam::Place(const CString& record, BYTE size, BYTE start, BYTE offset, BYTE width, int* position) const {
  BYTE format = 0, shape = 0;
  if (!GetFormat(record, &format) || format != kFormat) return FALSE;
  if (!Query(size, &shape) || record.GetLength() != shape) return FALSE;
  if (m_version != kFormat) return FALSE;
  const int at = static_cast<BYTE>(start + offset);
  if (at + width - 1 >= record.GetLength()) return FALSE;
  *position = at;
  return TRUE;
}

// Leaves `out` untouched on failure. Callers that load stored setups rely on this to keep the
// default they put there beforehand.
BOOL CArtParam::Read(const CString& record, BYTE size, BYTE start, BYTE offset, BYTE width, bool sign,
                     LONG* out) const {
  int at = 0;
  if (!Place(record, size, start, offset, width, &at)) return FALSE;
  LONG v = CArtCurve::ToNumber(CArtCurve::Mid(record, at, width));
  // A stored 253 becomes -3 here, while 127 and below stay as they are.
  if (sign && width == 1 && v > 127) v = CArtCurve::SignExtend8(v);
  if (sign && width == 2 && v > 32767) v = CArtCurve::SignExtend16(v);
  *out = v;
  return TRUE;
}

// A record that Place refuses comes back unchanged with no sign of failure, so a record of the
// right shape must exist before fields are set.
CString CArtParam::Write(const CString& record, BYTE size, BYTE start, BYTE offset, BYTE width, LONG value) const {
  CString copy = record;
  int at = 0;
  if (!Place(record, size, start, offset, width, &at)) return copy;
  // Any width other than 1 or 2 is written as four bytes, which suits the field tables with their
  // widths 1, 2 and 4.
  const CString bytes = width == 1   ? CArtCurve::ByteString(value)
                        : width == 2 ? CArtCurve::WordString(value)
                                     : PackDword(static_cast<DWORD>(value));
  for (int i = 0; i < width; ++i) copy.SetAt(at + i, bytes.GetAt(i));
  return copy;
}

}  // namespace zep::score

// ---- The curve engine ----

namespace zep::score {

namespace {

// A convex rise from 0 to 127 over the positions 0 .. 127.
constexpr BYTE kShape[128] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   0,   0,   0,   0,   0,   1,   1,   1,   1,
    1,  1,  1,  2,  2,  2,  2,  2,  3,  3,  3,  3,  4,  4,  4,  5,  5,   6,   6,   7,   7,   8,   8,   9,   9,   10,
    11, 12, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 27, 28,  30,  31,  33,  35,  36,  38,  40,  42,  44,
    47, 49, 51, 54, 56, 59, 62, 65, 68, 71, 74, 77, 80, 84, 88, 91, 95,  99,  104, 108, 112, 117, 122, 127};

}  // namespace

// Blends the straight line with the table in sixteenths: curve 0 gives p itself and 16 the table's
// value. Negative curves use the same table mirrored at both ends, so -16 gives 127 - kShape[127 -
// p]. Within -16 to 16 the ends stay 0 and 127.
int CArtCurve::Shape(int p, LONG k) {
  p = p < 0 ? 0 : p > 127 ? 127 : p;
  if (k >= 0) return static_cast<int>(((16 - k) * p + k * kShape[p]) >> 4);
  return static_cast<int>(127 - (((127 - p) * (16 + k) - k * kShape[127 - p]) >> 4));
}

// Time 240 in a span of 0 to 480 gives 240 * 127 / 480 = 63; a time before the start or an empty
// span gives 0.
int CArtCurve::StepPosition(LONG time, LONG start, LONG end) {
  if (start >= end || time < start) return 0;
  return static_cast<int>(int64_t{time - start} * 127 / (end - start));
}

namespace {
// The value at a step of `steps` (4 when 0) with the curve, in T's own signedness.
template <class T>
T InterpolateIn(LONG& steps, T start, T end, LONG step, LONG curve) {
  using Wide = std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>;
  // Both ends are returned as given, so rounding in the curve cannot miss them.
  if (step == 0) return start;
  if (step == steps) return end;
  // `steps` is a reference to m_steps, so the replacement value 4 stays in the engine after the
  // call.
  if (steps == 0) steps = 4;
  // With 127 steps the factor is 1 and the step is the position; with 3 steps it is 42, so step 2
  // sits at 84.
  const int64_t position = std::min<int64_t>(int64_t{step} * (128 / steps), 128);
  const auto s = static_cast<Wide>(CArtCurve::Shape(static_cast<int>(position), curve));
  // A falling move subtracts from the start, which keeps the unsigned form from going below zero:
  // 100 to 60 at position 63 gives 100 - 19 = 81.
  if (end < start) return static_cast<T>(Wide{start} - s * (Wide{start} - Wide{end}) / 127);
  return static_cast<T>(Wide{start} + (Wide{end} - Wide{start}) * s / 127);
}
}  // namespace

LONG CArtCurve::Interpolate(LONG start, LONG end, LONG step) { return InterpolateIn(m_steps, start, end, step, m_curve); }

DWORD CArtCurve::InterpolateTempo(DWORD start, DWORD end, LONG step, LONG curve) {
  return InterpolateIn(m_steps, start, end, step, curve);
}

// Interpolate reads the curve from the member, so the argument is swapped in for one call and the
// old value put back.
BYTE CArtCurve::InterpolateByte(BYTE start, BYTE end, LONG step, LONG curve) {
  const LONG saved = m_curve;
  m_curve = curve;
  const LONG v = Interpolate(start, end, step);
  m_curve = saved;
  return static_cast<BYTE>(v);
}

namespace {

// One entry per interval from the start while before the end (only the first with no
// interval), then the end's own entry; `add(time, step)` answers false when it cannot append.
template <class Add>
CPosList1* Ramp(LONG startTime, LONG endTime, LONG interval, Add&& add) {
  auto* list = new (std::nothrow) CPosList1;
  if (!list) return nullptr;
  // The 64-bit counter can pass the largest LONG when the last interval is added, so the loop
  // still ends.
  for (int64_t t = startTime; t < endTime; t += interval) {
    const auto time = static_cast<LONG>(t);
    if (!add(list, time, CArtCurve::StepPosition(time, startTime, endTime))) return list;
    if (interval <= 0) break;
  }
  // The end entry follows even when the span is empty: 0 to 480 by 240 gives entries at 0, 240 and
  // 480.
  add(list, endTime, 127);
  return list;
}

}  // namespace

CPos1* NewEntry(CPosList1* list, LONG time, DWORD kind, BYTE b0, BYTE b1) {
  CPos1* e = nullptr;
  if (!list->AddNew(&e)) return nullptr;
  e->m_time = time;
  e->m_kind = kind;
  e->m_bytes[0] = b0;
  e->m_bytes[1] = b1;
  return e;
}

CPosList1* CArtCurve::MakeExpressionRamp(BYTE startValue, LONG startTime, BYTE endValue, LONG endTime,
                                         LONG interval) {
  m_steps = 127;
  return Ramp(startTime, endTime, interval, [&](CPosList1* list, LONG time, int step) {
    return NewEntry(list, time, kEvControl, 11, InterpolateByte(startValue, endValue, step, m_curve)) != nullptr;
  });
}

CPosList1* CArtCurve::MakeTempoRamp(LONG startTempo, LONG startTime, LONG endTempo, LONG endTime, LONG interval) {
  m_steps = 127;
  return Ramp(startTime, endTime, interval, [&](CPosList1* list, LONG time, int step) {
    CPos1* e = NewEntry(list, time, kEvData, 81, 3);
    const DWORD bpm = InterpolateTempo(static_cast<DWORD>(startTempo), static_cast<DWORD>(endTempo), step, m_curve);
    // 120 beats per minute give 500000 microseconds; a tempo of 0 is divided as 1.
    if (e) e->m_duration = 60000000u / (bpm > 0 ? bpm : 1);
    return e != nullptr;
  });
}

CPosList1* CArtCurve::MakeBendRamp(LONG startValue, LONG startTime, LONG endValue, LONG endTime, LONG interval) {
  m_steps = 127;
  return Ramp(startTime, endTime, interval, [&](CPosList1* list, LONG time, int step) {
    CPos1* e = NewEntry(list, time, kEvPitchBend, 0, 0);
    if (e) e->m_duration = static_cast<DWORD>(Interpolate(startValue, endValue, step));
    return e != nullptr;
  });
}

CPosList1* CArtCurve::MakePitchBendRamp(LONG startValue, LONG startTime, LONG endValue, LONG endTime, LONG,
                                        LONG firstEmitted, LONG interval) {
  m_steps = 127;
  return Ramp(startTime, endTime, interval, [&](CPosList1* list, LONG time, int step) {
    // Answering true skips the entry but lets the ramp go on.
    if (time < firstEmitted && time < endTime) return true;
    CPos1* e = NewEntry(list, time, kEvPitchBend, 0, 0);
    if (e) SetBendBytes(Interpolate(startValue, endValue, step), e);
    return e != nullptr;
  });
}

bool CArtCurve::IsFineEnough(LONG start, LONG end, LONG interval) {
  if (start >= end || interval == 0) return false;
  return (int64_t{end} - start) / interval >= 128;
}

void CArtCurve::SetBendBytes(LONG value, CPos1* entry) {
  Split14(std::clamp<LONG>(value, 0, 0x3FFF), &entry->m_bytes[0], &entry->m_bytes[1]);
}

// Joins two 7-bit halves; 8192 is low 0 and high 64, and Split14 takes it apart the same way.
LONG CArtCurve::Join14(BYTE low, BYTE high) { return static_cast<LONG>(((high & 0x7F) << 7) | (low & 0x7F)); }

bool CArtCurve::Split14(LONG value, BYTE* low, BYTE* high) {
  *low = static_cast<BYTE>(value & 0x7F);
  *high = static_cast<BYTE>((value >> 7) & 0x7F);
  return true;
}

// Symbol 5 gives 16 and symbol 16 gives 127. Outside that range `out` is not written.
BOOL CArtCurve::GetLevelExpression(BYTE symbol, BYTE* out) {
  static constexpr BYTE levels[] = {16, 16, 16, 32, 48, 64, 80, 96, 112, 127, 127, 127};
  if (symbol < 5 || symbol > 16) return FALSE;
  *out = levels[symbol - 5];
  return TRUE;
}

}  // namespace zep::score
