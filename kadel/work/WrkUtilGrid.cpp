// Grid times, the piecewise-linear time mappings of swing figures, note moves and the swaps of
// note values with note-analysis values.
#include <cmath>
#include <string>

#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"

using namespace zep::kadel::text;

namespace {

// Always returns 1, so a caller can report and leave in a single return statement.
int Fail(const char* content, const char* member, const char* detail) {
  CKadelWrkUtil::ReportErr(kEditStage1, content, member, detail);
  return 1;
}

// Rounds halves up for values from zero on: 119.5 gives 120.
int64_t Round(double v) { return static_cast<int64_t>(std::trunc(v + 0.5)); }

}  // namespace

// The time is input and output. Mode 0 converts there and back, 1 goes to the start of the
// measure, 2 to the start of the beat, 3 to the next measure and 4 to the next beat. Modes 3 and 4
// move on even when the time already lies on such a line. A refused call sets the time to 0, so
// the old value is lost.
int CKadelWrkUtil::GetTime(CKadelWrk* wrk, BYTE mode, int64_t& time) {
  if (!wrk || mode > 4) {
    time = 0;
    return Fail(kNoData, "CKadelWrkUtil::GetTime", "");
  }
  DWORD m = 1, b = 1, t = 0;
  wrk->GetEvntMeas(time, &m, &b, &t);
  switch (mode) {
    case 1: b = 1; t = 0; break;
    case 2: t = 0; break;
    case 3: ++m; b = 1; t = 0; break;
    case 4: ++b; t = 0; break;
    default: break;
  }
  wrk->GetEvntTime(m, b, t, &time);
  return 0;
}

// Here the position comes as measure, beat and tick and is left unchanged. Mode 0 keeps all three,
// 1 drops to the measure start, 2 to the beat start; 3 and 4 do not exist in this form.
int CKadelWrkUtil::GetTime(CKadelWrk* wrk, BYTE mode, CKadelMeas* pos, int64_t* time) {
  if (!wrk || !pos || !time || mode > 2) {
    if (time) *time = 0;
    return Fail(kNoData, "CKadelWrkUtil::GetTime", "");
  }
  DWORD m, b, t;
  pos->Get(&m, &b, &t);
  if (mode >= 1) t = 0;
  if (mode == 1) b = 1;
  wrk->GetEvntTime(m, b, t, time);
  return 0;
}

int CKadelWrkUtil::GetMathGroupTime(int64_t start, DWORD unit, int64_t time, int64_t* out) {
  // A unit of 0 would never reach the time.
  if (time < start || unit == 0) {
    if (out) *out = 0;
    return Fail(kGroupFailed, "CKadelWrkUtil::GetMathGroupTime", kBeforeStartEarly);
  }
  // The integer division cuts down to the last full unit: start 100, unit 120 and time 400 give
  // 300 / 120 = 2, so 340.
  if (out) *out = start + (time - start) / unit * unit;
  return 0;
}

// Moves division point i of n to offset p and stretches both sides to fit, leaving the group's
// edges in place. With length 480, n 3, i 2 and p 240, the split is 320: offset 160 maps to 120,
// and offset 400 maps to 360.
int CKadelWrkUtil::GetMathCopyFig(int64_t start, int64_t end, int64_t time, BYTE n, BYTE i, int64_t p, int64_t* out) {
  const char* member = "CKadelWrkUtil::GetMathCopyFig";
  if (out) *out = 0;
  if (end <= start) return Fail(kMappingFailed, member, kStartNotBeforeEnd);
  if (n < 2) return Fail(kMappingFailed, member, kDivisionsBelow2);
  if (time < start) return Fail(kMappingFailed, member, kBeforeStart);
  const int64_t length = end - start;
  const int64_t split = Round(static_cast<double>(length) / n * i);
  // A division point on the group's edge would divide by zero.
  if (split <= 0 || split >= length) return Fail(kMappingFailed, member, kSplitAtEdge);
  const int64_t r = time - start;
  // A time past the end is not refused; it runs on along the second line's slope.
  const int64_t mapped = r <= split ? Round(static_cast<double>(p) / split * r)
                                    : Round(static_cast<double>(length - p) / (length - split) * (r - split) + p);
  if (out) *out = start + mapped;
  if (start + mapped < start) return Fail(kMappingFailed, member, kMappedBeforeStart);
  return 0;
}

// Same idea with two points and three lines. With length 480, n 4, points 1 and 3 moved to 160 and
// 320, the splits are 120 and 360: offset 60 maps to 80, 240 stays at 240 and 420 maps to 400.
int CKadelWrkUtil::GetMathCopyFig2(int64_t start, int64_t end, int64_t time, BYTE n, BYTE i1, int64_t p1, BYTE i2,
                                   int64_t p2, int64_t* out) {
  const char* member = "CKadelWrkUtil::GetMathCopyFig2";
  if (out) *out = 0;
  // Refused here only when the group and the points are both out of order; a group without
  // length is refused below, where its division points fall on its edge.
  if (end <= start && p2 <= p1)
    return Fail(kMappingFailed, member, (std::string(kEndNotAfterStart) + kSecondPointNotAfterFirst).c_str());
  if (n < 3) return Fail(kMappingFailed, member, kDivisionsBelow3);
  if (time < start) return Fail(kMappingFailed, member, kBeforeStart);
  const int64_t length = end - start;
  const int64_t split1 = Round(static_cast<double>(length) / n * i1);
  const int64_t split2 = Round(static_cast<double>(length) / n * i2);
  // These three conditions keep every divisor below positive.
  if (split1 <= 0 || split2 <= split1 || split2 >= length) return Fail(kMappingFailed, member, kSplitAtEdge);
  const int64_t r = time - start;
  double mapped;
  if (r <= split1) mapped = static_cast<double>(p1) / split1 * r;
  else if (r <= split2) mapped = static_cast<double>(p2 - p1) / (split2 - split1) * (r - split1) + p1;
  else mapped = static_cast<double>(length - p2) / (length - split2) * (r - split2) + p2;
  const int64_t result = start + Round(mapped);
  if (out) *out = result;
  if (result < start) return Fail(kMappingFailed, member, kMappedBeforeStart);
  return 0;
}

// Accepts note-ons of exactly 0x90. Equal times are allowed and give a gate time of 0.
int CKadelWrkUtil::ResetNoteOnOff(CKadelWrkEvnt* e, int64_t on, int64_t off) {
  const char* member = "CKadelWrkUtil::ResetNoteOnOff";
  if (!e) return Fail(kResetNoteFailed, member, kNoEvent);
  if (e->GetStatus() != 0x90) return Fail(kResetNoteFailed, member, kNotNote);
  if (off < on) return Fail(kResetNoteFailed, member, kOnAfterOff);
  e->SetTime(on, 1);
  e->SetGateTime(off - on);
  // The block is told only after the new time is set, so that it can place the event by it. An
  // event without an owner just gets the values.
  if (CKadelWrkBlk* blk = e->GetOwner()) blk->Move(e);
  return 0;
}

namespace {
template <class Read, class Write>
int Swap(CKadelWrkEvnt* e, int i, LONG low, LONG high, Read read, Write write) {
  // Only the note-info slots 0 to 9 can take part.
  if (!e || i < 0 || i > 9) return 1;
  LONG v = e->GetNoteInfo(i);
  // The event's value goes into the slot as read, while the slot's old value is limited before it
  // goes into the event. Velocity 100 against a stored 300 leaves 100 in the slot and 127 in the
  // event, so a second swap does not bring the 300 back.
  e->SetNoteInfo(i, read(e));
  if (v < low) v = low;
  if (v > high) v = high;
  write(e, v);
  return 0;
}
}  // namespace

// Unlike ResetNoteOnOff, this makes no Move call on the owning block.
int CKadelWrkUtil::SwapOnTime(CKadelWrkEvnt* e, int i) {
  return Swap(
      e, i, 0, INT32_MAX, [](CKadelWrkEvnt* x) { return static_cast<int>(static_cast<uint32_t>(x->GetTime())); },
      [](CKadelWrkEvnt* x, LONG v) { x->SetTime(v, 1); });
}

int CKadelWrkUtil::SwapGateTime(CKadelWrkEvnt* e, int i) {
  return Swap(
      e, i, 0, INT32_MAX, [](CKadelWrkEvnt* x) { return static_cast<int>(static_cast<uint32_t>(x->GetGateTime())); },
      [](CKadelWrkEvnt* x, LONG v) { x->SetGateTime(v); });
}

int CKadelWrkUtil::SwapNote(CKadelWrkEvnt* e, int i) {
  return Swap(
      e, i, 0, 127, [](CKadelWrkEvnt* x) { return static_cast<int>(x->GetPost1()); },
      [](CKadelWrkEvnt* x, LONG v) { x->SetPost1(static_cast<BYTE>(v)); });
}

int CKadelWrkUtil::SwapVelo(CKadelWrkEvnt* e, int i) {
  return Swap(
      e, i, 0, 127, [](CKadelWrkEvnt* x) { return static_cast<int>(x->GetPost2()); },
      [](CKadelWrkEvnt* x, LONG v) { x->SetPost2(static_cast<BYTE>(v)); });
}
