/*
 * Lays a shaped curve of controller or pitch-bend events over the events a block already holds,
 * adding the two together. CurveAdd runs the passes in a fixed order: gather the existing events
 * of the course, sample the curve, trim it, give it a sample at the existing times, then merge by
 * sum. Between gathering and merging, the events carry a wide working level instead of a playable
 * value, and Finish turns the sum back into one. The steps return 0 for success and pass a nonzero
 * result up, which stops the passes after it.
 */
#include "kadel/work/CurveDraw.h"

#include <cmath>

#include "kadel/shell/KadelUtil.h"
#include "kadel/work/ValueScale.h"

namespace zep::kadel {

DWORD TempoOf(const CKadelWrkEvnt* e) {
  BYTE* data = nullptr;
  // 500000 microseconds per quarter note, 120 beats a minute, stands when the event has fewer than
  // three meta bytes.
  DWORD us = 500000;
  if (e->GetMeta(nullptr, &data) >= 3 && data) CKadelUtil::GetTempo(data, &us);
  return us;
}

bool CurveFamily::Matches(const CKadelWrkEvnt* e) const {
  if (!e) return false;
  return Controller() ? (e->GetStatus() & 0xF0) == 0xB0 && e->GetPost1() == cc : e->GetStatus() == 0xE0;
}

// The value taken to be in force before the first matching event; for pitch bend that is 0, the
// centre.
int CurveFamily::Default() const { return Controller() ? CKadelUtil::GetDefaultContVal(cc) : 0; }

int CurveFamily::Value(const CKadelWrkEvnt* e) const {
  _WRK_EVNT r;
  e->Get(r);
  return Controller() ? r.post2 : CKadelWrkUtil::GetPitchBend(r);
}

// The working level, as SetLevel stores it. For controllers this differs from Value, which reads
// the plain data byte post2.
int CurveFamily::Level(const CKadelWrkEvnt* e) const {
  _WRK_EVNT r;
  e->Get(r);
  return Controller() ? CKadelWrkUtil::GetEvntLevel(r) : CKadelWrkUtil::GetPitchBend(r);
}

// Controllers get the whole signed 16-bit range here, not 0 to 127, so that a curve part may be
// negative or too large until it is summed.
void CurveFamily::SetLevel(CKadelWrkEvnt* e, int level) const {
  _WRK_EVNT r;
  e->Get(r);
  if (Controller())
    CKadelWrkUtil::SetEvntLevel(r, static_cast<short>(Clamp(level, -32768, 32767)));
  else
    CKadelWrkUtil::SetPitchBend(r, static_cast<short>(Clamp(level, -8192, 8191)));
  e->Set(r);
}

// Ends the working form: a controller sum of 140 is stored as 127 and one of -5 as 0, and post3 is
// cleared so that nothing of the working level stays in it.
void CurveFamily::Finish(CKadelWrkEvnt* e, int64_t sum) const {
  _WRK_EVNT r;
  e->Get(r);
  if (Controller()) {
    r.post2 = static_cast<BYTE>(Clamp(sum, 0, 127));
    r.post3 = 0;
  } else {
    CKadelWrkUtil::SetPitchBend(r, static_cast<short>(Clamp(sum, -8192, 8191)));
  }
  e->Set(r);
}

int CurveFamily::Sample(int64_t position, int64_t length, int difference, int from, char shape) const {
  if (Controller())
    return CKadelWrkUtil::CalcCrvLevel(position, length, difference, from, shape) + (centred ? 64 : 0);
  return CKadelWrkUtil::CalcPitchCrvLevel(position, length, difference, from, shape);
}

// Applies the same limits as SetLevel, but while the value is still 64 bits wide, so that
// narrowing it to int cannot wrap.
int CurveFamily::ClampLevel(int64_t level) const {
  return static_cast<int>(Controller() ? Clamp(level, -32768, 32767) : Clamp(level, -8192, 8191));
}

int NewWorkEvent(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE status, BYTE p1, BYTE p2, BYTE p3,
                 bool insert, CKadelWrkEvnt** out) {
  CKadelWrkEvnt* e = nullptr;
  const int r = CKadelWrkUtil::CreateWrkEvnt(wrk, blk, &e);
  if (r) return r;
  e->SetStatus(status);
  e->SetTime(time, 1);
  e->SetPost1(p1);
  e->SetPost2(p2);
  e->SetPost3(p3);
  e->SetPost4(0);
  // Sorting comes after the time is set, since the block places the event by it. Without insert
  // the caller has to keep the event through out.
  if (insert) blk->Sort(e, 1);
  if (out) *out = e;
  return 0;
}

// Empties the list into the block. An event from another block gets its new owner and has its
// measure set again from its time; when the block has a work, the events also take fresh numbers
// from it.
void JoinBlock(CKadelWrkBlk* blk, CKadelEvntList* list) {
  CKadelWrk* wrk = blk->GetWrk();
  while (!list->IsEmpty()) {
    CKadelWrkEvnt* e = list->RemoveHead();
    if (e->GetOwner() != blk) {
      e->SetOwner(blk);
      e->SetMeas(e->GetTime());
    }
    if (wrk) e->SetEvntNo(wrk->GetFreeEvntNo());
    blk->Sort(e, 1);
  }
}

int ClearCourse(const CurveFamily& f, CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE status, int64_t first, int64_t stop) {
  if (!blk || !blk->GetEvntList()) return 1;
  CKadelEvntList* list = blk->GetEvntList();
  int r = CKadelWrkUtil::DelEvntList(list, first, stop, f.Controller() ? BYTE{0xB0} : status, f.cc);
  if (r) return r;
  if (f.Controller()) {
    r = CKadelWrkUtil::CreCcTime(wrk, blk, first, f.cc, 0);
    return r ? r : CKadelWrkUtil::CreCcTime(wrk, blk, stop, f.cc, 0);
  }
  // Bends standing at the two edges are removed first, so that the zero bends created next are not
  // added beside them.
  r = CKadelWrkUtil::DelPbTime(list, first);
  if (!r) r = CKadelWrkUtil::DelPbTime(list, stop);
  if (!r) r = CKadelWrkUtil::CrePbTime(wrk, blk, first, 0, 0);
  return r ? r : CKadelWrkUtil::CrePbTime(wrk, blk, stop, 0, 0);
}

int NewCurveEvent(const CurveFamily& f, CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, int level, bool insert,
                  CKadelWrkEvnt** out) {
  // Insertion is held back until the level is set. Unlike in NewWorkEvent, out must not be null,
  // because the level is written through it.
  const int r = NewWorkEvent(wrk, blk, time, f.status, f.Controller() ? f.cc : 0, 0, 0, false, out);
  if (r) return r;
  f.SetLevel(*out, level);
  if (insert) blk->Sort(*out, 1);
  return 0;
}

// Collects the block's matching events from first to stop in time order and puts them into working
// form. The list borrows them: they stay in the block. Both edges are sure to have an event
// afterwards. With a value of 90 at 100, first 480, stop 960 and nothing between, new events of 90
// are made at 480 and 960.
int CurveOrigList(const CurveFamily& f, CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, int64_t first,
                  int64_t end, int64_t rangeEnd) {
  if (!wrk || !blk || !existing || !blk->GetEvntList()) return 1;
  const int64_t stop = end > rangeEnd ? end : rangeEnd;
  int before = f.Default(), last = before;
  bool atFirst = false, atStop = false;
  for (POSITION p = blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = blk->GetNext(p);
    if (!f.Matches(e)) continue;
    const int64_t t = e->GetTime();
    if (t < first) {
      // The latest value before the range is what holds at its first edge, and at its last edge
      // too if no event follows.
      before = last = f.Value(e);
      continue;
    }
    if (t > stop) continue;
    last = f.Value(e);
    f.SetLevel(e, last);
    existing->AddTail(e);
    if (t == first) {
      atFirst = true;
      before = last;
    }
    if (t == stop) atStop = true;
  }
  CKadelWrkEvnt* e = nullptr;
  if (!atFirst) {
    const int r = NewCurveEvent(f, wrk, blk, first, before, true, &e);
    if (r) return r;
    existing->AddHead(e);
  }
  if (!atStop) {
    const int r = NewCurveEvent(f, wrk, blk, stop, last, true, &e);
    if (r) return r;
    existing->AddTail(e);
  }
  return 0;
}

int CurveSamples(const CurveFamily& f, CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* curve, int64_t start,
                 int64_t end, int from, int to, char shape, WORD step) {
  if (!wrk || !blk || !curve) return 1;
  const int64_t length = end - start;
  const int difference = to - from;
  // A step of 0 would never advance: one sample at each end.
  const int64_t stride = step ? step : (length > 0 ? length : 1);
  // The end gets a sample even when the step misses it: from 0 to 100 by 30 gives 0, 30, 60, 90
  // and then 100.
  bool reachedEnd = false;
  CKadelWrkEvnt* e = nullptr;
  for (int64_t t = start; t <= end; t += stride) {
    const int r = NewCurveEvent(f, wrk, blk, t, f.Sample(t - start, length, difference, from, shape), false, &e);
    if (r) return r;
    curve->AddTail(e);
    if (t == end) {
      reachedEnd = true;
      break;
    }
  }
  if (!reachedEnd) {
    const int r = NewCurveEvent(f, wrk, blk, end, f.Sample(length, length, difference, from, shape), false, &e);
    if (r) return r;
    curve->AddTail(e);
  }
  return 0;
}

// Cuts the flat run before the curve leaves from, or after it first reaches to, and stretches the
// rest over the full span. With levels 0, 0, 5, 10, 10 at 0, 25, 50, 75, 100 and both trims on, 50
// to 75 is kept and scaled by 4, so those samples land on 0 and 100. When from equals to, nothing
// is cut.
int CurveTrim(const CurveFamily& f, CKadelEvntList* curve, int64_t start, int64_t end, int from, int to,
              int trimStart, int trimEnd) {
  if (!trimStart && !trimEnd) return 0;
  if (!curve) return 1;
  int64_t newStart = start, newEnd = end;
  bool startFound = false, endFound = false;
  for (POSITION p = curve->GetHeadPosition(); p && from != to;) {
    const CKadelWrkEvnt* e = curve->GetNext(p);
    if (!f.Matches(e)) continue;
    const int v = f.Compared(f.Level(e));
    if (trimStart && !startFound && (to > from ? v > from : v < from)) {
      newStart = e->GetTime();
      startFound = true;
    }
    if (trimEnd && !endFound && (to > from ? v >= to : v <= to)) {
      newEnd = e->GetTime();
      endFound = true;
    }
  }
  // An empty or reversed span leaves the curve as it is, which also keeps the division below from
  // dividing by zero.
  if ((newStart == start && newEnd == end) || newEnd - newStart <= 0) return 0;
  const double scale = static_cast<double>(end - start) / static_cast<double>(newEnd - newStart);
  for (POSITION p = curve->GetHeadPosition(); p;) {
    // GetNext has already moved p on, so the sample's own position is kept for RemoveAt.
    POSITION here = p;
    CKadelWrkEvnt* e = curve->GetNext(p);
    if (e->GetTime() < newStart || e->GetTime() > newEnd) {
      curve->RemoveAt(here);
      delete e;
      continue;
    }
    e->SetTime(start + static_cast<int64_t>(std::trunc((e->GetTime() - newStart) * scale + 0.5)), 1);
  }
  return 0;
}

// Gives the curve a sample wherever an existing event lacks one, holding the level of the sample
// before it rather than interpolating: with samples of 0 at 0 and 12 at 30, an existing event at
// 20 gets 0. Times before the first sample get from. Both lists must be in time order, as one
// cursor walks forward through the curve.
int CurveAtExisting(const CurveFamily& f, CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing,
                    CKadelEvntList* curve, int from) {
  if (!wrk || !blk || !existing || !curve) return 1;
  int current = from;
  POSITION cursor = curve->GetHeadPosition();
  for (POSITION p = existing->GetHeadPosition(); p;) {
    const int64_t at = existing->GetNext(p)->GetTime();
    while (cursor && curve->GetAt(cursor)->GetTime() < at) {
      current = f.Compared(f.Level(curve->GetAt(cursor)));
      curve->GetNext(cursor);
    }
    if (cursor && curve->GetAt(cursor)->GetTime() == at) {
      current = f.Compared(f.Level(curve->GetAt(cursor)));
      continue;
    }
    CKadelWrkEvnt* e = nullptr;
    // The held level is on the scale of from and to, so a centred controller needs its 64 added
    // back, as Sample does.
    const int level = f.ClampLevel(static_cast<int64_t>(current) + (f.Controller() && f.centred ? 64 : 0));
    const int r = NewCurveEvent(f, wrk, blk, at, level, false, &e);
    if (r) return r;
    if (cursor)
      curve->InsertBefore(cursor, e);
    else
      curve->AddTail(e);
  }
  return 0;
}

int CurveMerge(const CurveFamily& f, CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* curve,
               BYTE restore, int64_t end, int64_t rangeEnd) {
  if (!blk || !existing || !curve) return 1;
  const int64_t stop = end > rangeEnd ? end : rangeEnd;
  // The last level seen on either side carries forward, so an event present in one list alone is
  // still summed with what the other holds at that time.
  int64_t lastExisting = 0, lastCurve = 0;
  MergeCurve(
      blk, existing, curve,
      [&](CKadelWrkEvnt* oe, CKadelWrkEvnt* ce) {
        // With restore set, the event at stop gets its own level back without the curve's share,
        // so the curve's offset ends there.
        if (restore && oe->GetTime() == stop) {
          f.Finish(oe, f.Level(oe));
          return;
        }
        lastExisting = f.Level(oe);
        lastCurve = f.Level(ce);
        f.Finish(oe, lastExisting + lastCurve);
      },
      [&](CKadelWrkEvnt* ce) {
        lastCurve = f.Level(ce);
        f.Finish(ce, lastCurve + lastExisting);
      },
      [&](CKadelWrkEvnt* oe) {
        lastExisting = f.Level(oe);
        f.Finish(oe, lastExisting + lastCurve);
      });
  return 0;
}

int CurveBuild(const CurveFamily& f, CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE kind, BYTE initial,
               CKadelEvntList* existing, CKadelEvntList* curve, int64_t start, int64_t end, int64_t rangeEnd, int from,
               int to, char shape, WORD step) {
  // Trimming must come before the samples at existing times are added, because it moves samples
  // and would pull those off the events they match.
  int r = CurveSamples(f, wrk, blk, curve, start, end, from, to, shape, step);
  if (r) return r;
  int trimStart = 0, trimEnd = 0;
  if (kind == 1) {
    // For kind 1, a curve from 0 with positive shape is trimmed at the start and one with negative
    // shape at the end; a curve stopping short of rangeEnd is trimmed at the end too. Kinds other
    // than 1 and 2 are left untrimmed.
    trimStart = initial == 1 || (from == 0 && shape > 0);
    trimEnd = (from == 0 && shape < 0) || end != rangeEnd;
  } else if (kind == 2) {
    trimStart = trimEnd = 1;
  }
  r = CurveTrim(f, curve, start, end, from, to, trimStart, trimEnd);
  return r ? r : CurveAtExisting(f, wrk, blk, existing, curve, from);
}

int CurveAdd(const CurveFamily& f, CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE restore, BYTE kind, BYTE initial,
             int64_t first, int64_t start, int64_t end, int64_t rangeEnd, int from, int to, char shape, WORD step) {
  if (!blk || start >= end) return 1;
  // Only curve is cleaned up below: the events in existing belong to the block and must outlive
  // this list.
  CKadelEvntList existing, curve;
  int r = CurveOrigList(f, wrk, blk, &existing, first, end, rangeEnd);
  if (!r) r = CurveBuild(f, wrk, blk, kind, initial, &existing, &curve, start, end, rangeEnd, from, to, shape, step);
  if (!r) r = CurveMerge(f, blk, &existing, &curve, restore, end, rangeEnd);
  // Curve events that never joined the block go with the failed step.
  CKadelWrkUtil::DelEvntList(&curve);
  return r;
}

}  // namespace zep::kadel
