/*
 * Turns pitch-bend expressions into bend events in a block's event list. ConvToWrk decodes the
 * type byte into flags and picks a drawing method; that method works out the start, the end and
 * the time of return, then hands the drawing to WithRestore as a lambda. The form number set by
 * the constructor decides which fields matter: two positions, a position and a width, or a target
 * list. A result of 0 means done and anything else a failure, which travels back up to ConvToWrk
 * and is reported there.
 */
#include "kadel/expr/KadelExpPitch.h"

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkCrvUtil.h"
#include "kadel/work/KadelWrkUtil.h"

namespace et = zep::kadel::exptext;
using zep::kadel::text::kEditStage1;

// The second argument is the runtime base that MFC's IsKindOf follows, so it has to match the
// direct base in the class declaration.
IMPLEMENT_DYNAMIC(CKadelExpPitch, CKadelExpEvnt)
IMPLEMENT_DYNAMIC(CKadelExpPitchCrv, CKadelExpPitch)
IMPLEMENT_DYNAMIC(CKadelExpPitchNote, CKadelExpPitch)
IMPLEMENT_DYNAMIC(CKadelExpPitchCrv2, CKadelExpPitchNote)
IMPLEMENT_DYNAMIC(CKadelExpPitchSlide, CKadelExpPitchNote)
IMPLEMENT_DYNAMIC(CKadelExpPitchSlide2, CKadelExpPitchNote)

namespace {
// Computed times can fall before tick 0, for example a note at 100 with an offset of -120 gives
// -20, which becomes 0 here.
int64_t Clamped(int64_t t) { return t <= 0 ? 0 : t; }
constexpr BYTE kBend = 0xE0;

// The next note-on at or after `time` and whether there is one.
int NextOn(CKadelWrkBlk* blk, BYTE mode, int64_t time, int64_t* out, bool* found) {
  int f = 0;
  *out = time;
  // `out` carries the search start in and the result back, so it has to hold `time` before this
  // call. The found flag is passed on whatever the result code is; callers test the code first.
  const int rc = CKadelWrkUtil::GetNearNoteTime2(blk, mode, out, &f);
  *found = f != 0;
  return rc;
}
}  // namespace

// ---- the family base ----

CKadelExpPitch::CKadelExpPitch(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* start,
                               const CKadelMeas* end)
    : CKadelExpEvnt(owner, evntNo), m_targets(nullptr), m_type(type) {
  // A null position leaves the member as its default constructor made it.
  if (start) m_start = *start;
  if (end) m_end = *end;
  SetEvntType(1);
}

// The end position keeps its default in this form; the end is derived from the width when the
// curve is drawn.
CKadelExpPitch::CKadelExpPitch(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* start,
                               DWORD width)
    : CKadelExpEvnt(owner, evntNo), m_targets(nullptr), m_type(type), m_width(width) {
  if (start) m_start = *start;
  SetEvntType(2);
}

CKadelExpPitch::CKadelExpPitch(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type)
    : CKadelExpEvnt(owner, evntNo), m_targets(targets), m_type(type) {
  SetEvntType(3);
}

void CKadelExpPitch::CopyFrom(const CKadelExpPitch& other) {
  CKadelExpEvnt::CopyFrom(other);
  m_type = other.m_type;
  m_start = other.m_start;
  m_end = other.m_end;
  m_width = other.m_width;
  // The old targets go first, so a copy from a form 1 or form 2 event ends up without targets. The
  // source's list is read for form 3 alone.
  ClearEvntList();
  if (other.GetEvntType() == 3) CopyEvntList(other.GetWrkEvntListPtr());
}

// The level is read before `draw` runs because drawing changes the list it is read from, and the
// tick is cleared afterwards so that no drawn bend stays beside the restored level. If `draw`
// fails, its code is returned at once: nothing is cleared or restored, and what it had drawn
// stays. With `back` at -20 and `range` set, the level is read at -20 and written at 0;
// `readClamped` moves the reading to 0 as well.
template <class Draw>
int CKadelExpPitch::WithRestore(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t back, bool range, bool found, Draw draw,
                                bool readClamped) {
  CKadelEvntList* list = blk->GetEvntList();
  const int64_t at = range ? Clamped(back) : back;
  const short level = CKadelWrkUtil::GetPbLevel(list, readClamped ? at : back);
  if (int rc = draw()) return rc;
  if (range) {
    CKadelWrkUtil::DelPbTimeArea(list, at, back);
    // With no later note the search gives the end of the note sounding there: the level comes
    // back at that end, or the channel would play on bent after its last note.
    return found || back != KADEL_NO_TIME ? CKadelWrkUtil::CrePbTime(wrk, blk, at, 0, level) : 0;
  }
  // Without `range`, `at` equals `back`. The bend on that tick is removed even when no note was
  // found, but the level is written for a found one alone.
  CKadelWrkUtil::DelPbTime(list, at);
  return found ? CKadelWrkUtil::CrePbTime(wrk, blk, at, 0, level) : 0;
}

// ---- one curve over a stretch ----

void CKadelExpPitchCrv::CopyFrom(const CKadelExpPitchCrv& other) {
  CKadelExpPitch::CopyFrom(other);
  m_startAdd = other.m_startAdd;
  m_endAdd = other.m_endAdd;
  m_curve = other.m_curve;
  m_devide = other.m_devide;
}

// `blk` and `wrk` are filled on success alone, so a caller must not use them after false. The
// position lookups answer non-zero on failure.
bool CKadelExpPitchCrv::Stretch(CKadelWrkBlk** blk, CKadelWrk** wrk, int64_t* start, int64_t* end) {
  CKadelWrkBlk* b = GetMidWrkBlkPtr(0);
  CKadelWrk* w = b ? b->GetWrk() : nullptr;
  if (!GetOwnerBlk() || !w || !b->GetEvntList()) return false;
  CKadelMeas from = Start(), to = End();
  if (CKadelWrkUtil::GetTime(w, 0, &from, start)) return false;
  // Form 1 converts the end position. Form 2 adds the width in 64 bits, so a start of 480 with a
  // width of 240 ends at 720.
  if (GetEvntType() == 1) {
    if (CKadelWrkUtil::GetTime(w, 0, &to, end)) return false;
  } else {
    *end = *start + GetTimeW();
  }
  *blk = b;
  *wrk = w;
  return true;
}

// Callers pass as `range` the tick that WithRestore works on afterwards, which may lie later than
// `to`, the end of the curve itself.
int CKadelExpPitchCrv::Curve(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE add, BYTE cents, int64_t from, int64_t to,
                             int64_t range) {
  return CKadelWrkUtil::CrePitchCrv(wrk, blk, add, 1, 0, cents, from, to, range, kBend, m_startAdd, m_endAdd, m_curve,
                                    m_devide);
}

// The curve runs from s to e either way; `nextNote` moves the restore alone. For a stretch of 480
// to 720 with the next note at 960, the level returns at 960 with the flag and at 720 without it.
// Form 3 has no stretch and counts as done.
int CKadelExpPitchCrv::CreWrkPitchType0(BYTE add, BYTE nextNote, BYTE cents) {
  if (GetEvntType() == 3) return 0;
  CKadelWrkBlk* blk = nullptr;
  CKadelWrk* wrk = nullptr;
  int64_t s = 0, e = 0;
  if (!Stretch(&blk, &wrk, &s, &e)) return 1;
  if (!nextNote)
    return WithRestore(wrk, blk, e, false, true, [&] { return Curve(wrk, blk, add, cents, s, e, e); });
  int64_t n = 0;
  bool found = false;
  if (int rc = NextOn(blk, 1, e, &n, &found)) return rc;
  return WithRestore(wrk, blk, n, true, found, [&] { return Curve(wrk, blk, add, cents, s, e, Clamped(n)); });
}

// The curve starts at the note found near s and runs up to the later note, where the level also
// returns, so the second flag plays no part. Form 1 searches for the later note from the first
// one, form 2 from the end of the stretch.
int CKadelExpPitchCrv::CreWrkPitchType1(BYTE add, BYTE, BYTE cents) {
  if (GetEvntType() == 3) return 0;
  CKadelWrkBlk* blk = nullptr;
  CKadelWrk* wrk = nullptr;
  int64_t s = 0, e = 0;
  if (!Stretch(&blk, &wrk, &s, &e)) return 1;
  int64_t a = s;
  if (int rc = CKadelWrkUtil::GetNearNoteTime(blk, 0, &a)) return rc;
  int64_t n = 0;
  bool found = false;
  if (int rc = GetEvntType() == 1 ? NextOn(blk, 11, a, &n, &found) : NextOn(blk, 1, e, &n, &found)) return rc;
  // The level comes back at the next note as it stood at its clamped time before the curve.
  const int64_t at = Clamped(n);
  return WithRestore(
      wrk, blk, n, true, found, [&] { return Curve(wrk, blk, add, cents, Clamped(a), at, at); }, true);
}

// `offFound` matters in the branch without `next`, where it decides whether the level is written
// at the note-off. With `next` the curve still ends at the off, but the restore waits for the note
// found from there on.
int CKadelExpPitchCrv::ToNoteEnd(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE add, BYTE next, BYTE cents, int64_t from,
                                 int64_t off, bool offFound) {
  if (!next)
    return WithRestore(wrk, blk, off, false, offFound, [&] { return Curve(wrk, blk, add, cents, from, off, off); });
  int64_t n = 0;
  bool found = false;
  if (int rc = NextOn(blk, 1, Clamped(off), &n, &found)) return rc;
  return WithRestore(wrk, blk, n, true, found, [&] { return Curve(wrk, blk, add, cents, from, off, Clamped(n)); });
}

int CKadelExpPitchCrv::CreWrkPitchType3(BYTE add, BYTE nextNote, BYTE cents) {
  if (GetEvntType() == 3) return 0;
  CKadelWrkBlk* blk = nullptr;
  CKadelWrk* wrk = nullptr;
  int64_t s = 0, e = 0;
  if (!Stretch(&blk, &wrk, &s, &e)) return 1;
  int64_t a = s;
  if (int rc = CKadelWrkUtil::GetNearNoteTime(blk, 0, &a)) return rc;
  // The search mode and the time it starts from belong together: form 1 starts at the snapped
  // note, form 2 at the end of the stretch. Change one and the other has to follow.
  const BYTE mode = GetEvntType() == 1 ? 14 : 2;
  int64_t off = GetEvntType() == 1 ? a : e;
  bool found = true;
  // The found flag is fetched here because ToNoteEnd reads it when there is no next-note restore;
  // in the other branch it stays true and is not read.
  if (!nextNote) {
    int f = 0;
    if (int rc = CKadelWrkUtil::GetNearNoteTime2(blk, mode, &off, &f)) return rc;
    found = f != 0;
  } else if (int rc = CKadelWrkUtil::GetNearNoteTime(blk, mode, &off)) {
    return rc;
  }
  return ToNoteEnd(wrk, blk, add, nextNote, cents, Clamped(a), off, found);
}

// Bit 1 selects the near-note methods and bit 2, which counts only together with bit 1, the one
// that ends at the note's end. Bits 4 and 8 switch off the next-note and add flags, while bit 16
// switches cents on. Type 0 thus gives Type0 with add 1, next 1, cents 0; type 7 gives Type3 with
// add 1, next 0, cents 0.
int CKadelExpPitchCrv::ConvToWrk() {
  const BYTE type = GetType();
  const BYTE add = (type & 8) ? 0 : 1, next = (type & 4) ? 0 : 1, cents = (type & 16) ? 1 : 0;
  const bool near = (type & 1) != 0;
  const bool toEnd = near && (type & 2);
  const char* detail = near ? et::kPbNearRangeFailed : et::kPbInRangeFailed;
  const char* where = !near ? "ConvToWrk => CreWrkPitchType0"
                      : toEnd ? "ConvToWrk => CreWrkPitchType3"
                              : "ConvToWrk => CreWrkPitchType1";
  // A zero step is turned away before a drawing method runs, so the block stays as it was.
  if (m_devide == 0) {
    Report(kEditStage1, detail, where, "Devide = 0");
    return 1;
  }
  const int rc = !near ? CreWrkPitchType0(add, next, cents)
                 : toEnd ? CreWrkPitchType3(add, next, cents)
                         : CreWrkPitchType1(add, next, cents);
  if (rc) Report(kEditStage1, detail, where, "");
  return rc;
}

// ---- per-note curves ----

void CKadelExpPitchNote::CopyFrom(const CKadelExpPitchNote& other) {
  // The base copies its own m_start and m_end, which are positions. The members of the same names
  // below are tick offsets from the note and hide the base's, so both sets need copying.
  CKadelExpPitch::CopyFrom(other);
  m_start = other.m_start;
  m_end = other.m_end;
  m_startAdd = other.m_startAdd;
  m_endAdd = other.m_endAdd;
  m_curve = other.m_curve;
  m_devide = other.m_devide;
}

// Targets are drawn in list order, and those sharing a block see the bends drawn for earlier ones.
// A failure part way leaves the earlier notes' curves in place. A list without a usable entry
// returns the initial 1.
int CKadelExpPitchNote::CreWrkPitch(const Flags& flags) {
  CKadelEvntList* list = GetWrkEvntListPtr();
  if (!list) return 1;
  int result = 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (!e || !e->GetOwner()) continue;
    const int64_t t = e->GetTime();
    const auto low = static_cast<uint32_t>(t);
    // The sum is made in 32 bits, unsigned so that it wraps without signed overflow, then read as
    // signed and clamped. A note at 480 with offsets -120 and 240 gives 360 to 720. A sum past the
    // 32-bit signed maximum turns negative and becomes 0.
    const int64_t start = Clamped(static_cast<int32_t>(low + static_cast<uint32_t>(m_start)));
    const int64_t end = Clamped(static_cast<int32_t>(low + static_cast<uint32_t>(m_end)));
    // An empty or reversed stretch ends the whole walk, not just this note.
    if (static_cast<uint64_t>(start) >= static_cast<uint64_t>(end)) return 1;
    result = CreWrkPitch(e->GetOwner(), start, end, t, flags);
    if (result) return result;
  }
  return result;
}

// The bits differ from those of the single-curve kind: here 2 clears add, 4 clears next, 1 sets
// cents and 8 clears fromNote. fromNote also needs an offset above 0, since otherwise no gap lies
// between the note and its curve. Type 0 with an offset of 120 gives 1, 1, 0, 1. The initialisers
// must follow the field order of Flags.
int CKadelExpPitchNote::ConvToWrk() {
  const BYTE type = GetType();
  Flags flags{static_cast<BYTE>((type & 2) ? 0 : 1), static_cast<BYTE>((type & 4) ? 0 : 1),
              static_cast<BYTE>(!Plain() && (type & 1) ? 1 : 0),
              static_cast<BYTE>(!Plain() && !(type & 8) && m_start > 0 ? 1 : 0)};
  int rc = 1;
  if (m_devide != 0) rc = CreWrkPitch(flags);
  if (rc) Report(kEditStage1, et::kPbInRangeFailed, "ConvToWrk => CreWrkPitch", m_devide ? "" : "Devide = 0");
  return rc;
}

int CKadelExpPitchNote::NoteParam(CStringList& params) const {
  if (int rc = EventsParam(params)) return rc;
  params.AddTail(et::Num(GetType()));
  params.AddTail(et::Num(m_start));
  params.AddTail(et::Num(m_end));
  params.AddTail(et::Num(m_startAdd));
  params.AddTail(et::Num(m_endAdd));
  // Whether plain char is signed depends on the platform; the cast makes a shape of -1 come out as
  // -1 and not 255.
  params.AddTail(et::Num(static_cast<signed char>(m_curve)));
  params.AddTail(et::Num(m_devide));
  return 0;
}

namespace {
// The block's usable pieces for one note's curve.
bool Usable(const CKadelExpEvnt* e, CKadelWrkBlk* blk, CKadelWrk** wrk) {
  *wrk = blk ? blk->GetWrk() : nullptr;
  // A work pointer can be non-null only when the block is, so the block's list is read after that
  // test.
  return e->GetOwnerBlk() && *wrk && blk->GetEvntList();
}
}  // namespace

int CKadelExpPitchCrv2::CreWrkPitch(CKadelWrkBlk* blk, int64_t start, int64_t end, int64_t noteTime,
                                    const Flags& f) {
  CKadelWrk* wrk = nullptr;
  if (!Usable(this, blk, &wrk)) return 1;
  const int64_t t = Clamped(noteTime);
  auto curve = [&](int64_t to, int64_t range) {
    return f.fromNote ? CKadelWrkUtil::CrePitchCrvI(wrk, blk, f.add, 1, 1, f.cents, t, start, to, range, kBend,
                                                    GetStartAdd(), GetEndAdd(), Shape(), GetDevide())
                      : CKadelWrkUtil::CrePitchCrv(wrk, blk, f.add, 1, 1, f.cents, start, to, range, kBend,
                                                   GetStartAdd(), GetEndAdd(), Shape(), GetDevide());
  };
  if (!f.next) {
    // When the level returns at `end`, a curve with a non-zero end value stops one step earlier,
    // because the restore replaces the bend on that tick. With end 720 and a step of 10 it stops
    // at 710. If `end` is not beyond one step the result is 0, which the next test rejects, as it
    // does a stretch too short for the step.
    const int64_t early = end > GetDevide() ? (GetEndAdd() != 0 ? end - GetDevide() : end) : 0;
    if (early <= start) return 1;
    return WithRestore(wrk, blk, end, false, true, [&] { return curve(early, end); });
  }
  int64_t n = 0;
  bool found = false;
  if (int rc = NextOn(blk, 1, end, &n, &found)) return rc;
  return WithRestore(wrk, blk, n, true, found, [&] { return curve(end, Clamped(n)); });
}

// Unlike the curve kind, the slide is given the full `end` in both branches; `flag` tells the
// toolkit which branch it is. The fromNote variant additionally receives the note's clamped start.
int CKadelExpPitchSlide::CreWrkPitch(CKadelWrkBlk* blk, int64_t start, int64_t end, int64_t noteTime,
                                     const Flags& f) {
  CKadelWrk* wrk = nullptr;
  if (!Usable(this, blk, &wrk)) return 1;
  const int64_t t = Clamped(noteTime);
  const BYTE flag = f.next ? 0 : 1;
  auto slide = [&](int64_t range) {
    return f.fromNote ? CKadelWrkUtil::CrePitchSlideI(wrk, blk, f.add, flag, f.cents, t, start, end, range, kBend,
                                                      GetStartAdd(), GetEndAdd(), Shape(), GetDevide())
                      : CKadelWrkUtil::CrePitchSlide(wrk, blk, f.add, flag, f.cents, start, end, range, kBend,
                                                     GetStartAdd(), GetEndAdd(), Shape(), GetDevide());
  };
  if (!f.next) return WithRestore(wrk, blk, end, false, true, [&] { return slide(end); });
  int64_t n = 0;
  bool found = false;
  if (int rc = NextOn(blk, 1, end, &n, &found)) return rc;
  return WithRestore(wrk, blk, n, true, found, [&] { return slide(Clamped(n)); });
}

int CKadelExpPitchSlide2::CreWrkPitch(CKadelWrkBlk* blk, int64_t start, int64_t end, int64_t noteTime,
                                      const Flags& f) {
  CKadelWrk* wrk = nullptr;
  if (!Usable(this, blk, &wrk)) return 1;
  int64_t first = Clamped(noteTime);
  // Takes the earlier of the note's start and the slide's start. A note at 480 with a slide from
  // 600 gives 480; with a slide from 360 it gives 360.
  if (first >= start) first = start;
  auto slide = [&](BYTE flag, int64_t range) {
    return CKadelWrkCrvUtil::CrePitchSlide(wrk, blk, f.add, flag, first, start, end, range, GetStartAdd(),
                                           GetEndAdd(), Shape(), GetDevide());
  };
  if (!f.next) return WithRestore(wrk, blk, end, false, true, [&] { return slide(1, end); });
  int64_t n = 0;
  bool found = false;
  if (int rc = NextOn(blk, 1, end, &n, &found)) return rc;
  return WithRestore(wrk, blk, n, true, found, [&] { return slide(0, Clamped(n)); });
}

// ---- parameter texts ----

int CKadelExpUtil::GetExpPitchCrvParam(CKadelExpPitchCrv* e, CStringList& params) {
  if (!e) return 1;
  params.AddTail(et::Num(e->GetType()));
  params.AddTail(et::Meas(e->Start()));
  // The number of values depends on the form: form 1 writes the end position here, form 2 the
  // width, and form 3 nothing, so the values after it move up.
  if (e->GetEvntType() == 1) params.AddTail(et::Meas(e->End()));
  else if (e->GetEvntType() == 2) params.AddTail(et::Num(static_cast<long>(e->GetTimeW())));
  params.AddTail(et::Num(e->GetStartAdd()));
  params.AddTail(et::Num(e->GetEndAdd()));
  params.AddTail(et::Num(static_cast<signed char>(e->GetCurve())));
  params.AddTail(et::Num(e->GetDevide()));
  return 0;
}

// A null event gives 1 and leaves `params` untouched, here and in the two functions below.
int CKadelExpUtil::GetExpPitchCrv2Param(CKadelExpPitchCrv2* e, CStringList& params) {
  return e ? e->NoteParam(params) : 1;
}
int CKadelExpUtil::GetExpPitchSlideParam(CKadelExpPitchSlide* e, CStringList& params) {
  return e ? e->NoteParam(params) : 1;
}
int CKadelExpUtil::GetExpPitchSlide2Param(CKadelExpPitchSlide2* e, CStringList& params) {
  return e ? e->NoteParam(params) : 1;
}
