// The block walks of the search-function base: first and last notes of a block, of a measure
// and of a measure window.
#include "kadel/rules/search/KadelSrchEvnt.h"

namespace {
// The high four bits alone are compared, so note-on events of every MIDI channel, 0x90 to 0x9F,
// count as notes.
bool IsNote(const CKadelWrkEvnt* e) { return e && (e->GetStatus() & 0xF0) == 0x90; }

DWORD MeasOf(const CKadelWrkEvnt* e) {
  DWORD m = 0;
  e->GetMeas(&m, nullptr, nullptr);
  return m;
}

// Walks the block from its head (forward) or tail; `visit` returns 1 to take the note, -1 to
// stop with none, 0 to go on.
template <typename F>
int Walk(CKadelWrkBlk* blk, bool forward, CKadelWrkEvnt** out, F visit) {
  // Cleared first, so a walk that finds nothing leaves null in the caller's pointer. `out` may
  // itself be null when only the return code matters.
  if (out) *out = nullptr;
  if (!blk) return 1;
  for (POSITION p = forward ? blk->GetHeadPos() : blk->GetTailPos(); p;) {
    // GetNext and GetPrev also move `p` on, which is why the loop has no step of its own and
    // `continue` cannot hang.
    CKadelWrkEvnt* e = forward ? blk->GetNext(p) : blk->GetPrev(p);
    if (!IsNote(e)) continue;
    const int v = visit(e);
    if (v < 0) return 1;
    if (v > 0) {
      if (out) *out = e;
      return 0;
    }
  }
  return 1;
}

// The window [start, end] of the measure holding `time`, shifted earlier by `offset`.
bool Window(CKadelWrk* w, int64_t time, int64_t offset, int64_t* start, int64_t* end) {
  DWORD m = 0;
  if (!w || w->GetEvntMeas(time, &m, nullptr, nullptr)) return false;
  if (w->GetEvntTime(m, 1, 0, start) || w->GetEvntTime(m + 1, 1, 0, end)) return false;
  // The next measure's start becomes an inclusive end: a measure from 1920 up to 3840 gives 1920
  // to 3839.
  if (*end > 0) --*end;
  if (*start >= offset) *start -= offset;
  // Each bound moves only if it stays at 0 or above. An offset of 480 turns 1920 to 3839 into 1440
  // to 3359, but 0 to 1919 into 0 to 1439, as the start cannot move.
  if (*end >= offset) *end -= offset;
  return true;
}
}  // namespace

// The note serves only to reach its block; a null note gives a null block, which Walk answers with
// 1.
int CKadelSrchEvnt::GetFirstWrkEvnt(CKadelWrkEvnt* note, CKadelWrkEvnt** out) {
  return Walk(note ? note->GetOwner() : nullptr, true, out, [](CKadelWrkEvnt*) { return 1; });
}

int CKadelSrchEvnt::GetLastWrkEvnt(CKadelWrkEvnt* note, CKadelWrkEvnt** out) {
  return Walk(note ? note->GetOwner() : nullptr, false, out, [](CKadelWrkEvnt*) { return 1; });
}

int CKadelSrchEvnt::GetFirstMeasWrkEvnt(CKadelWrkEvnt* note, CKadelWrkEvnt** out) {
  if (out) *out = nullptr;
  if (!note) return 1;
  const DWORD m = MeasOf(note);
  // Stopping at the first later measure relies on the block being in time order.
  return Walk(note->GetOwner(), true, out, [m](CKadelWrkEvnt* e) { return MeasOf(e) == m ? 1 : MeasOf(e) > m ? -1 : 0; });
}

int CKadelSrchEvnt::GetLastMeasWrkEvnt(CKadelWrkEvnt* note, CKadelWrkEvnt** out) {
  if (out) *out = nullptr;
  if (!note) return 1;
  const DWORD m = MeasOf(note);
  // Walking from the tail, the first match is the last note of the measure, and an earlier measure
  // ends the walk.
  return Walk(note->GetOwner(), false, out, [m](CKadelWrkEvnt* e) { return MeasOf(e) == m ? 1 : MeasOf(e) < m ? -1 : 0; });
}

int CKadelSrchEvnt::GetFirstMeasWrkEvnt(int64_t time, CKadelWrkEvnt** out) {
  if (out) *out = nullptr;
  CKadelWrkEvnt* current = GetCurrentNote();
  CKadelWrk* w = GetWrk();
  DWORD m = 0;
  // The current note supplies the block, while the measure comes from `time` and may be a
  // different one from the note's.
  if (!current || !w || w->GetEvntMeas(time, &m, nullptr, nullptr)) return 1;
  return Walk(current->GetOwner(), true, out, [m](CKadelWrkEvnt* e) { return MeasOf(e) == m ? 1 : MeasOf(e) > m ? -1 : 0; });
}

int CKadelSrchEvnt::GetLastMeasWrkEvnt(int64_t time, CKadelWrkEvnt** out) {
  if (out) *out = nullptr;
  CKadelWrkEvnt* current = GetCurrentNote();
  CKadelWrk* w = GetWrk();
  DWORD m = 0;
  if (!current || !w || w->GetEvntMeas(time, &m, nullptr, nullptr)) return 1;
  return Walk(current->GetOwner(), false, out, [m](CKadelWrkEvnt* e) { return MeasOf(e) == m ? 1 : MeasOf(e) < m ? -1 : 0; });
}

int CKadelSrchEvnt::GetFirstMeasWrkEvnt(int64_t time, int64_t offset, CKadelWrkEvnt** out) {
  if (out) *out = nullptr;
  CKadelWrkEvnt* current = GetCurrentNote();
  int64_t s = 0, e = 0;
  if (!current || !Window(GetWrk(), time, offset, &s, &e)) return 1;
  return Walk(current->GetOwner(), true, out, [s, e](CKadelWrkEvnt* n) {
    const int64_t t = n->GetTime();
    // Notes before the window are passed over, and the first one beyond its end stops the walk
    // with none found.
    return t > e ? -1 : t >= s ? 1 : 0;
  });
}

int CKadelSrchEvnt::GetLastMeasWrkEvnt(int64_t time, int64_t offset, CKadelWrkEvnt** out) {
  if (out) *out = nullptr;
  CKadelWrkEvnt* current = GetCurrentNote();
  int64_t s = 0, e = 0;
  if (!current || !Window(GetWrk(), time, offset, &s, &e)) return 1;
  return Walk(current->GetOwner(), false, out, [s, e](CKadelWrkEvnt* n) {
    const int64_t t = n->GetTime();
    // Both bounds belong to the window, so a note exactly at `s` or `e` is taken.
    return t < s ? -1 : t <= e ? 1 : 0;
  });
}
