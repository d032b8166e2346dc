// Work event queries of the editing toolkit: measures, areas, neighbours by string and by
// event number, rests, chords and harmony.
#include <cstring>

#include "kadel/work/KadelWrkUtil.h"

namespace {

// Masking off the low nibble accepts any channel, and a null event answers false, so lookup
// results can be passed straight in.
bool IsNote(const CKadelWrkEvnt* e) { return e && (e->GetStatus() & 0xF0) == 0x90; }
int64_t End(const CKadelWrkEvnt* e) { return e->GetTime() + e->GetGateTime(); }
// An event without finger info counts as string 0 and so matches every other note that reads as
// string 0.
BYTE StringOf(const CKadelWrkEvnt* e) { return e->GetFngrInfo() ? e->GetFngrInfo()->GetGen() : 0; }

// A null event and an event without an owner block both end as null, so callers test only the work
// before they read the event.
CKadelWrk* WorkOf(const CKadelWrkEvnt* e) {
  CKadelWrkBlk* b = e ? e->GetOwner() : nullptr;
  return b ? b->GetWrk() : nullptr;
}

// Walks the owner block from the event (exclusive) and calls f on every note on its string
// until f answers true; gives the note it stopped at.
template <class F>
CKadelWrkEvnt* WalkString(CKadelWrkEvnt* e, bool forward, F f) {
  CKadelWrkBlk* blk = e ? e->GetOwner() : nullptr;
  if (!blk || !e->GetPosEvnt()) return nullptr;
  CKadelEvntList* list = blk->GetEvntList();
  POSITION p = e->GetPosEvnt();
  // The event's own position is the starting point, so one step is taken before the loop to leave
  // the event itself out.
  forward ? list->GetNext(p) : list->GetPrev(p);
  const BYTE string = StringOf(e);
  while (p) {
    CKadelWrkEvnt* x = forward ? list->GetNext(p) : list->GetPrev(p);
    if (IsNote(x) && StringOf(x) == string && f(x)) return x;
  }
  return nullptr;
}

// The nearest note comes first in either direction. Answers 0 only when the full count was found:
// with 3 wanted and 2 present, the 2 are still appended and the answer is 1.
int CollectString(CKadelWrkEvnt* e, int count, CKadelEvntList* list, bool forward) {
  if (!e || !list || count <= 0 || !e->GetOwner()) return 1;
  int found = 0;
  WalkString(e, forward, [&](CKadelWrkEvnt* x) {
    list->AddTail(x);
    return ++found == count;
  });
  return found == count ? 0 : 1;
}

// Steps through the work's table by event number, so unlike WalkString it is not bound to one
// string. A negative number from the table ends the search.
CKadelWrkEvnt* ProbNote(CKadelWrkEvnt* e, int index, bool forward) {
  CKadelWrk* wrk = WorkOf(e);
  if (!wrk || index < 0) return nullptr;
  const CKadelEvntPosTable* table = wrk->GetEvntPosArray();
  const int from = static_cast<int>(e->GetEvntNo());
  if (!forward && from > table->GetSize()) return nullptr;
  for (int no = forward ? table->Next(from + 1) : table->Prev(from - 1); no >= 0;
       no = forward ? table->Next(no + 1) : table->Prev(no - 1)) {
    CKadelWrkEvnt* x = wrk->GetEvntOf(static_cast<DWORD>(no), 1);
    if (IsNote(x) && x->GetProb(index) > 0.0) return x;
  }
  return nullptr;
}

}  // namespace

int CKadelWrkUtil::IsCopyEvnt(CKadelWrkEvnt* e, DWORD ch, DWORD portAdrs) {
  if (!e) return 0;
  switch (e->GetStatus() & 0xF0) {
    case 0xB0: case 0xC0: case 0x10: case 0x20: case 0x30: return 1;
    default: break;
  }
  if (e->GetStatus() != 0xF0) return 0;
  BYTE* d = nullptr;
  const DWORD n = e->GetSys(&d);
  // The length test has to come before the indexed reads. The fifth byte packs port and channel:
  // portAdrs 1 with ch 3 must read 19.
  return d && n > 6 && d[0] == 0x43 && d[1] == 0x10 && d[2] == 0x4C && (d[3] == 0x08 || d[3] == 0x0A) &&
                 d[4] == static_cast<BYTE>(portAdrs * 16 + ch)
             ? 1
             : 0;
}

// The event itself is collected too when it is a note. The answer is 0 even for a missing block or
// list, so callers learn the outcome from the list alone.
int CKadelWrkUtil::GetSameMeasNote(CKadelWrkEvnt* e, CKadelEvntList* list) {
  CKadelWrkBlk* blk = e ? e->GetOwner() : nullptr;
  if (!blk || !list) return 0;
  DWORD meas;
  e->GetMeas(&meas, nullptr, nullptr);
  CKadelEvntList* events = blk->GetEvntList();
  for (POSITION p = events->GetHeadPosition(); p;) {
    CKadelWrkEvnt* x = events->GetNext(p);
    DWORD m;
    x->GetMeas(&m, nullptr, nullptr);
    // Stopping here relies on the block list being in time order; a note of the same measure
    // behind a later one would be missed.
    if (m > meas) break;
    if (m == meas && IsNote(x)) list->AddTail(x);
  }
  return 0;
}

int CKadelWrkUtil::GetSameWrkMeasNote(CKadelWrkEvnt* e, CKadelEvntList* list) {
  CKadelWrk* wrk = WorkOf(e);
  if (!wrk || !list) return 1;
  DWORD meas;
  e->GetMeas(&meas, nullptr, nullptr);
  wrk->GetSameMeasEvntInEvntPosArray(meas, 1, list);
  return 0;
}

// Only the start time counts, and both limits belong to the area. For 480 to 960, notes starting
// at 480 and 960 are taken, but one starting at 479 is not, however long it sounds.
int CKadelWrkUtil::GetAreaNote(CKadelWrkBlk* blk, int64_t from, int64_t to, CKadelEvntList* list) {
  if (!blk || !list) return 1;
  CKadelEvntList* events = blk->GetEvntList();
  for (POSITION p = events->GetHeadPosition(); p;) {
    CKadelWrkEvnt* x = events->GetNext(p);
    if (x->GetTime() > to) break;
    if (IsNote(x) && x->GetTime() >= from) list->AddTail(x);
  }
  return 0;
}

int CKadelWrkUtil::GetAreaNote(CKadelWrkBlk* blk, CKadelWrkEvnt* skip, int64_t from, int64_t to, BYTE note,
                               CKadelEvntList* list) {
  if (!blk || !list) return 1;
  CKadelEvntList* events = blk->GetEvntList();
  for (POSITION p = events->GetHeadPosition(); p;) {
    CKadelWrkEvnt* x = events->GetNext(p);
    if (x->GetTime() > to) break;
    if (x != skip && IsNote(x) && x->GetTime() >= from && x->GetPost1() == note) list->AddTail(x);
  }
  return 0;
}

int CKadelWrkUtil::GetNextNote(CKadelWrkEvnt* e, int count, CKadelEvntList* list) {
  return CollectString(e, count, list, true);
}

int CKadelWrkUtil::GetPrevNote(CKadelWrkEvnt* e, int count, CKadelEvntList* list) {
  return CollectString(e, count, list, false);
}

CKadelWrkEvnt* CKadelWrkUtil::GetNextSameGenNote(CKadelWrkEvnt* e) {
  return WalkString(e, true, [](CKadelWrkEvnt*) { return true; });
}

CKadelWrkEvnt* CKadelWrkUtil::GetPrevSameGenNote(CKadelWrkEvnt* e) {
  return WalkString(e, false, [](CKadelWrkEvnt*) { return true; });
}

CKadelWrkEvnt* CKadelWrkUtil::GetNextSameGenProbNote(CKadelWrkEvnt* e, int index) {
  if (index < 0) return nullptr;
  return WalkString(e, true, [index](CKadelWrkEvnt* x) { return x->GetProb(index) > 0.0; });
}

CKadelWrkEvnt* CKadelWrkUtil::GetPrevSameGenProbNote(CKadelWrkEvnt* e, int index) {
  if (index < 0) return nullptr;
  return WalkString(e, false, [index](CKadelWrkEvnt* x) { return x->GetProb(index) > 0.0; });
}

int CKadelWrkUtil::GetWrkNextNote(CKadelWrkEvnt* e, int count, CKadelEvntList* list) {
  CKadelWrk* wrk = WorkOf(e);
  if (!wrk || !list || count <= 0) return 1;
  return wrk->GetNextEvntInEvntPosArray(e->GetEvntNo(), count, 1, list);
}

int CKadelWrkUtil::GetWrkPrevNote(CKadelWrkEvnt* e, int count, CKadelEvntList* list) {
  CKadelWrk* wrk = WorkOf(e);
  if (!wrk || !list || count <= 0) return 1;
  return wrk->GetPrevEvntInEvntPosArray(e->GetEvntNo(), count, 1, list);
}

CKadelWrkEvnt* CKadelWrkUtil::GetWrkNextNoteEvnt(CKadelWrkEvnt* e) { return GetWrkNthNextNote(e, 1); }
CKadelWrkEvnt* CKadelWrkUtil::GetWrkPrevNoteEvnt(CKadelWrkEvnt* e) { return GetWrkNthPrevNote(e, 1); }

CKadelWrkEvnt* CKadelWrkUtil::GetWrkNthNextNote(CKadelWrkEvnt* e, int n) {
  CKadelWrk* wrk = WorkOf(e);
  return wrk ? wrk->GetNextEvntInEvntPosArray(e->GetEvntNo(), n, 1) : nullptr;
}

CKadelWrkEvnt* CKadelWrkUtil::GetWrkNthPrevNote(CKadelWrkEvnt* e, int n) {
  CKadelWrk* wrk = WorkOf(e);
  return wrk ? wrk->GetPrevEvntInEvntPosArray(e->GetEvntNo(), n, 1) : nullptr;
}

CKadelWrkEvnt* CKadelWrkUtil::GetWrkNextProbNote(CKadelWrkEvnt* e, int index) { return ProbNote(e, index, true); }
CKadelWrkEvnt* CKadelWrkUtil::GetWrkPrevProbNote(CKadelWrkEvnt* e, int index) { return ProbNote(e, index, false); }

// Gives the distance from the latest end among the earlier notes to this note's start. With this
// note at 960 and earlier ones ending at 720 and 900, the gaps are 240 and 60 and the answer is
// 60. An answer of 0 also stands for no earlier note and for an overlap.
int64_t CKadelWrkUtil::GetPrevRest(CKadelWrkEvnt* e) {
  if (!IsNote(e) || !e->GetOwner() || !e->GetPosEvnt()) return 0;
  const int64_t t = e->GetTime();
  CKadelEvntList* list = e->GetOwner()->GetEvntList();
  POSITION p = e->GetPosEvnt();
  list->GetPrev(p);
  bool any = false;
  int64_t best = 0;
  while (p) {
    CKadelWrkEvnt* x = list->GetPrev(p);
    // Notes starting together with this one do not count as earlier. The walk goes on to the head
    // because a long early note can end later than a nearer short one.
    if (!IsNote(x) || x->GetTime() >= t) continue;
    const int64_t gap = t - End(x);
    if (gap < 0) return 0;
    // The flag is needed because best starts at 0, which no gap of 0 or more could undercut.
    if (!any || gap < best) best = gap;
    any = true;
  }
  return any ? best : 0;
}

int64_t CKadelWrkUtil::GetWrkPrevRest(CKadelWrkEvnt* e) {
  CKadelWrk* wrk = WorkOf(e);
  if (!wrk || !IsNote(e)) return 0;
  int64_t rest = 0;
  wrk->GetPrevRestInEvntPosArray(e->GetEvntNo(), &rest);
  return rest;
}

// The shared time is the earlier end minus the later start and has to exceed the tolerance. Notes
// from 0 to 480 and 400 to 900 share 80, which is a chord at tolerance 79 but not at 80. Separate
// notes give a negative value.
int CKadelWrkUtil::GetIsChordWrkEvnt(CKadelWrkEvnt* a, CKadelWrkEvnt* b, int64_t tolerance) {
  if (!a || !b) return 0;
  const int64_t end = End(a) < End(b) ? End(a) : End(b);
  const int64_t start = a->GetTime() > b->GetTime() ? a->GetTime() : b->GetTime();
  return end - start > tolerance ? 1 : 0;
}

int CKadelWrkUtil::GetPrevChordWrkEvnt(CKadelWrkEvnt* e, int64_t tolerance, CKadelWrkEvnt** out) {
  if (out) *out = nullptr;
  if (!IsNote(e) || !e->GetOwner() || !e->GetPosEvnt()) return 1;
  const int64_t t = e->GetTime(), end = End(e);
  CKadelEvntList* list = e->GetOwner()->GetEvntList();
  POSITION p = e->GetPosEvnt();
  list->GetPrev(p);
  while (p) {
    CKadelWrkEvnt* r = list->GetPrev(p);
    if (!IsNote(r) || r->GetTime() >= t) continue;
    // The overlap is cut at this note's end. For a note from 480 to 960, one from 0 to 600
    // overlaps by 120 and one from 0 to 1200 by 480.
    const int64_t overlap = End(r) < t ? 0 : (End(r) < end ? End(r) : end) - t;
    if (overlap > tolerance) {
      if (out) *out = r;
      return 0;
    }
  }
  return 1;
}

int CKadelWrkUtil::GetNextChordWrkEvnt(CKadelWrkEvnt* e, int64_t tolerance, CKadelWrkEvnt** out) {
  if (out) *out = nullptr;
  if (!IsNote(e) || !e->GetOwner() || !e->GetPosEvnt()) return 1;
  const int64_t t = e->GetTime(), end = End(e);
  CKadelEvntList* list = e->GetOwner()->GetEvntList();
  POSITION p = e->GetPosEvnt();
  list->GetNext(p);
  while (p) {
    CKadelWrkEvnt* r = list->GetNext(p);
    if (!IsNote(r) || r->GetTime() < t || r->GetTime() > end) continue;
    if ((End(r) < end ? End(r) : end) - r->GetTime() > tolerance) {
      if (out) *out = r;
      return 0;
    }
  }
  return 1;
}

// Answers 0 whenever the search could be made, so unlike with GetPrevChordWrkEvnt a caller has to
// look at what out received.
int CKadelWrkUtil::GetWrkPrevChordWrkEvnt(CKadelWrkEvnt* e, int64_t tolerance, CKadelWrkEvnt** out) {
  if (out) *out = nullptr;
  CKadelWrk* wrk = WorkOf(e);
  if (!IsNote(e) || !wrk) return 1;
  if (out) *out = wrk->GetPrevOverlapNote(e->GetEvntNo(), tolerance);
  return 0;
}

int CKadelWrkUtil::GetWrkNextChordWrkEvnt(CKadelWrkEvnt* e, int64_t tolerance, CKadelWrkEvnt** out) {
  if (out) *out = nullptr;
  CKadelWrk* wrk = WorkOf(e);
  if (!IsNote(e) || !wrk) return 1;
  if (out) *out = wrk->GetNextOverlapNote(e->GetEvntNo(), tolerance);
  return 0;
}

// Takes the first event in the list that starts after this note's end less the tolerance. An end
// of 960 and a tolerance of 30 give 930, so a start at 931 qualifies and one at 930 does not. The
// note itself stays out as long as the tolerance is no larger than its gate time.
int CKadelWrkUtil::GetNonChordWrkEvnt(CKadelWrkEvnt* e, int64_t tolerance, int notesOnly, CKadelWrkEvnt** out) {
  if (out) *out = nullptr;
  if (!IsNote(e) || !e->GetOwner()) return 1;
  int64_t limit = End(e) - tolerance;
  if (limit < 0) limit = 0;
  CKadelEvntList* list = e->GetOwner()->GetEvntList();
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* x = list->GetNext(p);
    if (x->GetTime() > limit && (!notesOnly || IsNote(x))) {
      if (out) *out = x;
      return 0;
    }
  }
  return 1;
}

int CKadelWrkUtil::GetWrkNonChordWrkEvnt(CKadelWrkEvnt* e, int64_t tolerance, int notesOnly, CKadelWrkEvnt** out) {
  if (out) *out = nullptr;
  CKadelWrk* wrk = WorkOf(e);
  if (!IsNote(e) || !wrk) return 1;
  int64_t limit = End(e) - tolerance;
  // The clamp has to come before the cast to DWORD, where a limit of -10 would turn into
  // 4294967286.
  if (limit < 0) limit = 0;
  CKadelWrkEvnt* found = nullptr;
  if (!wrk->GetNextTimeInEvntPosArray(static_cast<DWORD>(limit), notesOnly, &found)) return 1;
  if (out) *out = found;
  return 0;
}

int CKadelWrkUtil::GetWrkHarmoNote(CKadelWrkEvnt* e, int64_t tolerance, CKadelEvntList* list) {
  CKadelWrk* wrk = WorkOf(e);
  if (!wrk || !list) return 1;
  // Emptied before the note test, so an event that is not a note leaves an empty list and not an
  // old result.
  list->RemoveAll();
  if (!IsNote(e)) return 1;
  const int64_t low = e->GetTime() + tolerance;
  const int64_t high = End(e) > 0 ? End(e) : 0;
  if (low > high) return 0;
  const CKadelEvntPosTable* table = wrk->GetEvntPosArray();
  for (int no = table->Next(0); no >= 0; no = table->Next(no + 1)) {
    CKadelWrkEvnt* x = wrk->GetEvntOf(static_cast<DWORD>(no), 1);
    if (!IsNote(x)) continue;
    if (x->GetTime() > high) break;
    // A note from 480 to 960 with tolerance 30 gives the window 510 to 960. A note ending at 500
    // is out, one ending at 510 or starting at 960 is in, and one from 400 to 1000 spans it. The
    // note itself is listed too, since its end is the window's end.
    const bool startsIn = x->GetTime() >= low && x->GetTime() <= high;
    const bool endsIn = End(x) >= low && End(x) <= high;
    const bool spans = x->GetTime() < low && End(x) > high;
    if (startsIn || endsIn || spans) list->AddTail(x);
  }
  return 0;
}
