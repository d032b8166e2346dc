// The steps that draw a shaped curve of pitch bend or of one controller into a work block:
// the block's own events over the stretch (with boundary events), the sampled curve, its
// trimming, curve values at the existing times, and the merge that sums both and inserts the
// surviving curve events. One family object says how its events keep a value meanwhile.
#pragma once

#include "kadel/work/KadelWrkUtil.h"

namespace zep::kadel {

// A new numbered event of the block with its data bytes, put into the block in time order
// (and registered) when `insert`.
int NewWorkEvent(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE status, BYTE p1, BYTE p2, BYTE p3,
                 bool insert, CKadelWrkEvnt** out);
// Moves the list's events into the block in time order, each under a number of its own.
void JoinBlock(CKadelWrkBlk* blk, CKadelEvntList* list);

struct CurveFamily;
// Clears a course over [first, stop] and writes the centre (pitch bend) or 0 (controller) at
// both ends.
int ClearCourse(const CurveFamily& f, CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE status, int64_t first, int64_t stop);

inline bool IsTempoEvent(const CKadelWrkEvnt* e) { return e->GetStatus() == 0xFF && e->GetMetaType() == 0x51; }
// The microseconds per quarter of a tempo event, 500000 without tempo data.
DWORD TempoOf(const CKadelWrkEvnt* e);

// Walks the block's events of a stretch and a curve's events together in time order:
// `same(o, c)` where both stand at one time (the curve event then goes), `curveOnly(c)` and
// `existingOnly(o)` where one comes first. The surviving curve events then join the block.
template <class Same, class CurveOnly, class ExistingOnly>
void MergeCurve(CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* curve, Same same, CurveOnly curveOnly,
                ExistingOnly existingOnly) {
  POSITION o = existing->GetHeadPosition(), c = curve->GetHeadPosition();
  while (o && c) {
    CKadelWrkEvnt* oe = existing->GetAt(o);
    CKadelWrkEvnt* ce = curve->GetAt(c);
    if (oe->GetTime() == ce->GetTime()) {
      same(oe, ce);
      POSITION gone = c;
      curve->GetNext(c);
      curve->RemoveAt(gone);
      delete ce;
      existing->GetNext(o);
    } else if (ce->GetTime() < oe->GetTime()) {
      curveOnly(ce);
      curve->GetNext(c);
    } else {
      existingOnly(oe);
      existing->GetNext(o);
    }
  }
  JoinBlock(blk, curve);
}

struct CurveFamily {
  BYTE status;          // 0xE0 pitch bend, 0xB0 controller
  BYTE cc = 0;          // the controller
  bool centred = false;  // controller levels sampled around 64

  bool Controller() const { return status == 0xB0; }
  bool Matches(const CKadelWrkEvnt* e) const;
  int Default() const;
  // The event's value as the song has it, and its level while a curve is drawn.
  int Value(const CKadelWrkEvnt* e) const;
  int Level(const CKadelWrkEvnt* e) const;
  void SetLevel(CKadelWrkEvnt* e, int level) const;
  // Turns a level sum back into the event's value.
  void Finish(CKadelWrkEvnt* e, int64_t sum) const;
  int Sample(int64_t position, int64_t length, int difference, int from, char shape) const;
  // A level as compared with the curve's from and to values.
  int Compared(int level) const { return Controller() && centred ? level - 64 : level; }
  int ClampLevel(int64_t level) const;
};

// A curve event (or a boundary event when `insert`) at `time` with a level.
int NewCurveEvent(const CurveFamily& f, CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, int level, bool insert,
                  CKadelWrkEvnt** out);
int CurveOrigList(const CurveFamily& f, CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, int64_t first,
                  int64_t end, int64_t rangeEnd);
int CurveSamples(const CurveFamily& f, CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* curve, int64_t start,
                 int64_t end, int from, int to, char shape, WORD step);
int CurveTrim(const CurveFamily& f, CKadelEvntList* curve, int64_t start, int64_t end, int from, int to,
              int trimStart, int trimEnd);
int CurveAtExisting(const CurveFamily& f, CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing,
                    CKadelEvntList* curve, int from);
int CurveMerge(const CurveFamily& f, CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* curve,
               BYTE restore, int64_t end, int64_t rangeEnd);
// Sampling, trimming by curve kind and values at the existing times.
int CurveBuild(const CurveFamily& f, CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE kind, BYTE initial,
               CKadelEvntList* existing, CKadelEvntList* curve, int64_t start, int64_t end, int64_t rangeEnd, int from,
               int to, char shape, WORD step);
// The addition over [first, the later of end and range end].
int CurveAdd(const CurveFamily& f, CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE restore, BYTE kind, BYTE initial,
             int64_t first, int64_t start, int64_t end, int64_t rangeEnd, int from, int to, char shape, WORD step);

// Samples a stretch every `step` ticks from start to end, and also at the time of each
// existing event inside it that `usable` accepts; an existing event on a sample shares it.
// `make(t)` creates the sample at t.
template <class Usable, class Make>
int SampleWithExisting(CKadelEvntList* existing, int64_t start, int64_t end, WORD step, Usable usable, Make make) {
  const int64_t length = end - start;
  const int64_t stride = step ? step : (length > 0 ? length : 1);
  bool reachedEnd = false;
  POSITION pointer = existing->GetHeadPosition();
  for (int64_t r = start; r <= end;) {
    if (r == end) reachedEnd = true;
    while (pointer && (existing->GetAt(pointer)->GetTime() == start || existing->GetAt(pointer)->GetTime() == end))
      existing->GetNext(pointer);
    const CKadelWrkEvnt* next = pointer ? existing->GetAt(pointer) : nullptr;
    if (next && usable(next) && next->GetTime() < r) {
      existing->GetNext(pointer);
      const int failed = make(next->GetTime());
      if (failed) return failed;
      continue;
    }
    if (next && usable(next) && next->GetTime() == r) existing->GetNext(pointer);
    const int failed = make(r);
    if (failed) return failed;
    if (reachedEnd) break;
    r += stride;
  }
  return reachedEnd ? 0 : make(end);
}

}  // namespace zep::kadel
