// Controller offset curves of the editing toolkit: an offset that moves along a shaped curve
// is added to what a controller already does over a stretch, sampled every few ticks and at
// each of the controller's own events there.
#include "kadel/shell/KadelUtil.h"
#include "kadel/work/CurveDraw.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"
#include "kadel/work/ValueScale.h"

namespace text = zep::kadel::text;

namespace {

bool IsControl(const CKadelWrkEvnt* e, BYTE cc) { return e->GetStatus() == 0xB0 && e->GetPost1() == cc; }

// Takes a wide integer so that sums of value and offset can leave 0 to 127 before they are cut
// back; narrowing first would wrap them.
BYTE Value7(int64_t v) { return static_cast<BYTE>(zep::kadel::Clamp(v, 0, 127)); }

int NewControl(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE status, BYTE cc, int64_t time, BYTE value, bool insert,
               CKadelWrkEvnt** out) {
  return zep::kadel::NewWorkEvent(wrk, blk, time, status, cc, value, 0, insert, out);
}

}  // namespace

// The steps build on each other: the controller's own events are gathered first, the curve is
// sampled around them, and the two are merged. Last, the events in later get the constant
// endLevel, so the controller does not jump back where the curve stops. Only curve is cleaned up
// here, since existing refers to events that belong to the block.
int CKadelWrkUtil::ContCcTimeRelCrv(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, BYTE status,
                                    BYTE cc, char startLevel, char endLevel, char shape, WORD step,
                                    CKadelEvntList* later) {
  const char* member = "CKadelWrkUtil::ContCcTimeRelCrv";
  if (!wrk || !blk) {
    ReportErr(text::kEditStage1, text::kCcOffsetCurveFailed, member, "");
    return 1;
  }
  if (start >= end) return 1;
  CKadelEvntList existing, curve;
  int r = CreOrigWrkEvntList(wrk, blk, &existing, start, end, status, cc);
  if (!r) r = CreCrvWrkEvntList(wrk, blk, &existing, &curve, start, end, status, cc, startLevel, endLevel, shape, step);
  if (!r) r = AddCrvEvnt(blk, &existing, &curve, end);
  if (!r) r = MagAddEvntList(later, cc, endLevel);
  // Curve events that never joined the block go with the failed step.
  DelEvntList(&curve);
  if (r) ReportErr(text::kEditStage1, text::kCcOffsetCurveFailed, member, "");
  return r;
}

// Collects the controller's events from start to end, both included, and creates the missing edge
// points. With value 100 at time 0, value 80 at 600 and a range of 480 to 960, it adds 100 at 480
// and 80 at 960. The walk relies on the block being in time order, as before and latest simply
// keep the last value seen.
int CKadelWrkUtil::CreOrigWrkEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, int64_t start,
                                      int64_t end, BYTE status, BYTE cc) {
  if (!existing || status != 0xB0 || !blk || !blk->GetEvntList()) return 1;
  BYTE before = CKadelUtil::GetDefaultContVal(cc), latest = before;
  bool atStart = false, atEnd = false;
  for (POSITION p = blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = blk->GetNext(p);
    if (!IsControl(e, cc)) continue;
    if (e->GetTime() < start) {
      before = latest = e->GetPost2();
      continue;
    }
    if (e->GetTime() > end) continue;
    existing->AddTail(e);
    latest = e->GetPost2();
    if (e->GetTime() == start) atStart = true;
    if (e->GetTime() == end) atEnd = true;
  }
  CKadelWrkEvnt* e = nullptr;
  if (!atStart) {
    // Edge points are made after the walk, so they cannot be picked up by it and listed twice.
    const int r = NewControl(wrk, blk, 0xB0, cc, start, before, true, &e);
    if (r) return r;
    existing->AddHead(e);
  }
  if (!atEnd) {
    const int r = NewControl(wrk, blk, 0xB0, cc, end, latest, true, &e);
    if (r) return r;
    existing->AddTail(e);
  }
  return 0;
}

// The events made here carry offsets, not controller values, and are created with insert false to
// stay out of the block until the merge. A negative offset is stored as a byte, so -10 becomes
// 246, and AddCrvEvnt must read it back as signed char.
int CKadelWrkUtil::CreCrvWrkEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing,
                                     CKadelEvntList* curve, int64_t start, int64_t end, BYTE status, BYTE cc,
                                     char startLevel, char endLevel, char shape, WORD step) {
  if (!wrk || !blk || !existing || !curve) return 1;
  const int64_t length = end - start;
  const LONG difference = endLevel - startLevel;
  return zep::kadel::SampleWithExisting(
      existing, start, end, step, [](const CKadelWrkEvnt*) { return true; },
      [&](int64_t t) {
        CKadelWrkEvnt* e = nullptr;
        const int r = NewControl(wrk, blk, status, cc, t,
                                 static_cast<BYTE>(CalcCrvLevel(t - start, length, difference, startLevel, shape)),
                                 false, &e);
        if (!r) curve->AddTail(e);
        return r;
      });
}

// Keeps the last unshifted value and the last offset, so each side can fill in for the other. An
// own value of 100 meeting offset 10 becomes 110; a curve point alone with offset 20 then gives
// 120; an own event of 90 after that gives 110.
int CKadelWrkUtil::AddCrvEvnt(CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* curve, int64_t) {
  if (!blk || !existing || !curve) return 1;
  int64_t lastValue = 0, lastOffset = 0;
  zep::kadel::MergeCurve(
      blk, existing, curve,
      [&](CKadelWrkEvnt* oe, CKadelWrkEvnt* ce) {
        lastOffset = static_cast<signed char>(ce->GetPost2());
        // The original value is saved before it is overwritten; otherwise later curve points would
        // add their offset to an already shifted value.
        lastValue = oe->GetPost2();
        oe->SetPost2(Value7(lastValue + lastOffset));
      },
      [&](CKadelWrkEvnt* ce) {
        lastOffset = static_cast<signed char>(ce->GetPost2());
        ce->SetPost2(Value7(lastOffset + lastValue));
      },
      [&](CKadelWrkEvnt* oe) {
        lastValue = oe->GetPost2();
        oe->SetPost2(Value7(lastValue + lastOffset));
      });
  return 0;
}

// The controller number is not compared, so the list must already be limited to the events that
// should move. A null list or zero offset counts as success. Control values stop at 0 and 127,
// pitch bends at the signed 14-bit limits, and other kinds stay as they are.
int CKadelWrkUtil::MagAddEvntList(CKadelEvntList* list, BYTE, char offset) {
  if (!list || offset == 0) return 0;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (!e) continue;
    _WRK_EVNT r;
    e->Get(r);
    if (r.status == 0xB0)
      r.post2 = Value7(r.post2 + offset);
    else if (r.status == 0xE0)
      SetPitchBend(r, static_cast<short>(zep::kadel::Clamp(GetPitchBend(r) + offset, -8192, 8191)));
    else
      continue;
    e->Set(r);
  }
  return 0;
}
