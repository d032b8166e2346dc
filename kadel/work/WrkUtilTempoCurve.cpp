// Tempo curves of the editing toolkit: the tempo over a stretch multiplied by a magnification
// that moves along a shaped curve, sampled every few ticks and at each tempo change there.
#include <cmath>

#include "kadel/shell/KadelUtil.h"
#include "kadel/work/CurveDraw.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"
#include "kadel/work/ValueScale.h"

namespace text = zep::kadel::text;

namespace {

// Builds a tempo curve in three steps run by CreTempoRelCrv: gather the stretch's tempo events and
// give both ends one, sample the magnification into a separate curve list, then merge the lists
// and rescale the tempos. Curve events borrow the tempo format: until the merge their three data
// bytes hold a percentage, and Field and SetField handle either meaning. A step that returns
// nonzero keeps the later ones from running.
constexpr DWORD kDefaultTempo = 500000;

bool HasTempoData(const CKadelWrkEvnt* e) {
  BYTE* data = nullptr;
  return e->GetMeta(nullptr, &data) >= 3 && data;
}

// The tempo (or, in a curve event, the magnification) an event carries.
DWORD Field(const CKadelWrkEvnt* e) { return zep::kadel::TempoOf(e); }

void SetField(CKadelWrkEvnt* e, int64_t v) {
  BYTE data[3];
  // Three bytes hold the field, so the value is limited to 0..0xFFFFFF. At magnification 1 a tempo
  // of 500000 scales to 50000000 and is stored as 16777215.
  CKadelUtil::SetTempo(data, static_cast<DWORD>(zep::kadel::Clamp(v, 0, 0xFFFFFF)));
  e->SetMeta(0x51, data, 3);
}

int NewTempoEvent(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, int64_t field, bool insert, CKadelWrkEvnt** out) {
  const int r = zep::kadel::NewWorkEvent(wrk, blk, time, 0xFF, 0, 0, 0, false, out);
  if (r) return r;
  SetField(*out, field);
  if (insert) blk->Sort(*out, 1);
  return 0;
}

// The tempo under a magnification; a magnification of 0 leaves the tempo as it is.
int64_t Scaled(int64_t tempo, int64_t magnification) {
  if (magnification <= 0) return tempo;
  // A tempo is a time per beat, so a higher magnification divides it: 500000 at 200 gives 250000,
  // and at 300 gives 166666.67, rounded to 166667.
  const double v = std::trunc(tempo / (magnification * 0.01) + 0.5);
  return v < 0 ? 0 : static_cast<int64_t>(v);
}

}  // namespace

int CKadelWrkUtil::CreTempoRelCrv(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, WORD startMag,
                                  WORD endMag, char shape, WORD step) {
  if (!wrk || !blk) {
    ReportErr(text::kEditStage1, text::kTempoCurveFailed, "CKadelWrkUtil::CreTempoRelCrv", "");
    return 1;
  }
  if (start >= end) return 1;
  CKadelEvntList existing, curve;
  int r = CreTempoOrigWrkEvntList(wrk, blk, &existing, start, end);
  if (!r) r = CreTempoCrvWrkEvntList(wrk, blk, &existing, &curve, start, end, startMag, endMag, shape, step);
  if (!r) r = AddTempoCrvEvnt(wrk, blk, &existing, &curve, end);
  // Runs on failure too, since sampling that stopped halfway has already put events in the list.
  // The existing list is not deleted, because its events belong to the block.
  DelEvntList(&curve);
  return r;
}

int CKadelWrkUtil::CreTempoOrigWrkEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing,
                                           int64_t start, int64_t end) {
  if (!wrk || !existing || !blk || !blk->GetEvntList()) return 1;
  DWORD before = kDefaultTempo, last = kDefaultTempo;
  bool atStart = false, atEnd = false;
  // Relies on the block being in time order, as the last tempo met wins. With 500000 at tick 0 and
  // 400000 at 960, the stretch 480..1440 gets a new 500000 at 480 and a new 400000 at 1440.
  for (POSITION p = blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = blk->GetNext(p);
    if (!zep::kadel::IsTempoEvent(e)) continue;
    if (e->GetTime() < start) {
      before = last = Field(e);
      continue;
    }
    if (e->GetTime() > end) continue;
    existing->AddTail(e);
    last = Field(e);
    if (e->GetTime() == start) atStart = true;
    if (e->GetTime() == end) atEnd = true;
  }
  CKadelWrkEvnt* e = nullptr;
  if (!atStart) {
    const int r = NewTempoEvent(wrk, blk, start, before, true, &e);
    if (r) return r;
    existing->AddHead(e);
  }
  if (!atEnd) {
    const int r = NewTempoEvent(wrk, blk, end, last, true, &e);
    if (r) return r;
    existing->AddTail(e);
  }
  return 0;
}

LONG CKadelWrkUtil::CalcTempoCrvMag(int64_t position, int64_t length, LONG difference, LONG start, char shape) {
  return static_cast<LONG>(zep::kadel::ShapedLevel(position, length, difference, start, shape));
}

int CKadelWrkUtil::CreTempoCrvWrkEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing,
                                          CKadelEvntList* curve, int64_t start, int64_t end, WORD startMag,
                                          WORD endMag, char shape, WORD step) {
  if (!wrk || !blk || !existing || !curve) return 1;
  const int64_t length = end - start;
  const LONG difference = static_cast<LONG>(endMag) - startMag;
  return zep::kadel::SampleWithExisting(existing, start, end, step, HasTempoData, [&](int64_t t) {
    // The position counts from the start of the stretch. A negative level is stored as 0, which
    // Scaled later takes as "no change".
    const LONG mag = CalcTempoCrvMag(t - start, length, difference, startMag, shape);
    CKadelWrkEvnt* e = nullptr;
    const int r = NewTempoEvent(wrk, blk, t, mag < 0 ? 0 : mag, false, &e);
    if (!r) curve->AddTail(e);
    return r;
  });
}

int CKadelWrkUtil::AddTempoCrvEvnt(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing,
                                   CKadelEvntList* curve, int64_t) {
  if (!wrk || !blk || !existing || !curve) return 1;
  // Holds the unscaled tempo and the magnification in force between callbacks. Each callback reads
  // a tempo before overwriting it, so later samples scale the original: after 500000, samples of
  // 200 and 250 give 250000 and 200000, with no compounding.
  int64_t lastTempo = kDefaultTempo, lastMag = 100;
  zep::kadel::MergeCurve(
      blk, existing, curve,
      [&](CKadelWrkEvnt* oe, CKadelWrkEvnt* ce) {
        lastTempo = Field(oe);
        lastMag = Field(ce);
        SetField(oe, Scaled(lastTempo, lastMag));
      },
      [&](CKadelWrkEvnt* ce) {
        lastMag = Field(ce);
        SetField(ce, Scaled(lastTempo, lastMag));
      },
      // A tempo change that took no sample of its own keeps the magnification in force.
      [&](CKadelWrkEvnt* oe) {
        lastTempo = Field(oe);
        SetField(oe, Scaled(lastTempo, lastMag));
      });
  return 0;
}
