/*
 * Compares one property of a note with rule arguments and writes 1 or 0, or looks up the voice of
 * the note's track. Compare serves the duration, key, velocity and time classes, while
 * NoteInfoTest serves the numbered fields with a test passed in as a lambda. Arguments are read
 * before the note is touched, because the note pointer is usable only while the success flag
 * holds. A comparison that is false still returns 0; 1 means the call failed.
 */
#include "kadel/rules/search/KadelSrchNoteCmp.h"

#include <cmath>
#include <cstdint>

#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelWrkUtil.h"

using zep::kadel::srch::Trunc;

namespace {
// Tick counts are the low 32 bits of the truncated number, unsigned; keys and velocities the
// low 8 bits.
int64_t Ticks(double v) { return zep::kadel::srch::ULow32(v); }
// Values wrap rather than clamp: 300 becomes 44.
int64_t Byte(double v) { return zep::kadel::srch::Low8(v); }
}  // namespace

int CKadelSrchNoteCmp::GetTime(DWORD measure, DWORD beat, DWORD tick, int64_t* time) {
  CKadelWrk* w = GetWrk();
  return w ? w->GetEvntTime(measure, beat, tick, time) : 1;
}

// Inputs are read in argument order, then the output is resolved, and only then is the note
// compared. Each read stands left of "&& ok" so that it still runs after an earlier failure.
int CKadelSrchNoteCmp::Compare(Quantity q, Test t) {
  const bool timeArg = q == kOnTime || q == kOffTime;
  // Keys have no tolerance argument, so kCmp on a key means plain equality and the output follows
  // the second input directly.
  const bool tolerance = t == kCmp && q != kKey;
  CKadelWrkEvnt* note = nullptr;
  bool ok = ReadWrkEvnt(GetInElm(1), &note) == 0;
  double value = 0.0, tol = 0.0;
  CString text;
  bool isText = false;
  if (!timeArg) {
    ok = ReadIn(2, &value) && ok;
  } else if (GetData(GetInElm(2), &value) != 0) {
    // A time is a number of ticks or a position text "measure/beat/tick".
    if (GetData(GetInElm(2), &text) == 0) {
      isText = true;
    } else {
      // The argument is marked only after it has failed both as a number and as a text.
      SetErrInfo(GetInElm(2));
      ok = false;
    }
  }
  if (tolerance) ok = ReadIn(3, &tol) && ok;
  CKadelRulData* out = OutVal(1, &ok);
  int64_t ref = 0;
  if (ok && isText) {
    CExString position(text);
    DWORD m = 0, b = 0, k = 0;
    // An unreadable position fails at once and leaves the variable as it was.
    if (CKadelUtil::GetMeas(position, &m, &b, &k) || GetTime(m, b, k, &ref)) return 1;
  }
  bool holds = false;
  if (ok) {
    int64_t have = 0;
    switch (q) {
      case kDur: have = note->GetGateTime(); break;
      case kKey: have = note->GetPost1(); break;
      case kVelo: have = note->GetPost2(); break;
      case kOnTime: have = note->GetTime(); break;
      case kOffTime: have = note->GetTime() + note->GetGateTime(); break;
    }
    const bool bytes = q == kKey || q == kVelo;
    // A position text has already been converted to ticks in ref; only numeric arguments are
    // reduced here.
    if (!isText) ref = bytes ? Byte(value) : Ticks(value);
    if (t == kMore) {
      holds = have > ref;
    } else if (t == kLess) {
      holds = have < ref;
    } else if (!tolerance) {
      holds = have == ref;
    } else {
      // The sign of the tolerance is dropped, so -10 acts like 10.
      const int64_t d = bytes ? Byte(std::fabs(tol)) : Ticks(std::fabs(tol));
      // The window stops at 0: a reference of 5 with tolerance 10 accepts 0 to 15.
      const int64_t lower = ref > d ? ref - d : 0;
      int64_t upper = ref + d;
      // Velocity 120 with tolerance 10 accepts 110 to 127.
      if (q == kVelo && upper > 127) upper = 127;
      holds = lower <= have && have <= upper;
    }
  }
  if (out) Host()->SetVal(out, holds ? 1.0 : 0.0);
  return ok ? 0 : 1;
}

// ---- note-information fields ----

namespace {
// The field of a note as read by the note-information comparisons; false for a field outside
// 0 to 9.
bool Field(CKadelWrkEvnt* note, double field, double* out) {
  // The fraction is cut before the range check, so 9.9 reads field 9 and 10 is refused.
  const int64_t f = Trunc(field);
  if (f < 0 || f > 9) return false;
  *out = note->GetNoteInfo(static_cast<int>(f));
  return true;
}
}  // namespace

CKadelSrchNoteInfoValCmp::CKadelSrchNoteInfoValCmp(CKadelRulSet* set, int no, const CKadelRulElm* e,
                                                   const CKadelRulElm* f, const CKadelRulElm* v,
                                                   const CKadelRulElm* t, const CKadelRulElm* o)
    : CKadelSrchValCmp(set, no, 4, {e, f, v, t, o}) {}

CKadelSrchNoteInfoValMore::CKadelSrchNoteInfoValMore(CKadelRulSet* set, int no, const CKadelRulElm* e,
                                                     const CKadelRulElm* f, const CKadelRulElm* v,
                                                     const CKadelRulElm* o)
    : CKadelSrchValMore(set, no, 3, {e, f, v, o}) {}

CKadelSrchNoteInfoValLess::CKadelSrchNoteInfoValLess(CKadelRulSet* set, int no, const CKadelRulElm* e,
                                                     const CKadelRulElm* f, const CKadelRulElm* v,
                                                     const CKadelRulElm* o)
    : CKadelSrchValLess(set, no, 3, {e, f, v, o}) {}

namespace {
// Event, field, value(, tolerance), &value: reads all, compares the field with `test`.
template <typename Self, typename Test>
int NoteInfoTest(Self* self, int inputs, Test test) {
  CKadelWrkEvnt* note = nullptr;
  // Argument k lands in in[k - 2]: field, value, tolerance. With three inputs the tolerance slot
  // stays 0 and the tests ignore it.
  double in[4] = {};
  bool ok = self->ReadWrkEvnt(self->GetInElm(1), &note) == 0;
  for (int k = 2; k <= inputs; ++k) ok = self->ReadIn(k, &in[k - 2]) && ok;
  double have = 0;
  // A refused field number counts as a failure: 0 is written and the call returns 1.
  ok = ok && Field(note, in[0], &have);
  ok = self->WriteVal(1, ok && test(have, in[1], in[2]) ? 1.0 : 0.0) && ok;
  return ok ? 0 : 1;
}
}  // namespace

// Both bounds are inclusive, and the comparison stays in doubles, so fractions of value and
// tolerance count here, unlike in Compare.
int CKadelSrchNoteInfoValCmp::Search() {
  return NoteInfoTest(this, 4, [](double have, double value, double tol) {
    const double t = std::fabs(tol);
    return value - t <= have && have <= value + t;
  });
}

int CKadelSrchNoteInfoValMore::Search() {
  return NoteInfoTest(this, 3, [](double have, double value, double) { return have > value; });
}

int CKadelSrchNoteInfoValLess::Search() {
  return NoteInfoTest(this, 3, [](double have, double value, double) { return have < value; });
}

// ---- neighbours ----

int CKadelSrchKeySummit::Search() {
  CKadelWrkEvnt* note = nullptr;
  bool ok = ReadWrkEvnt(GetInElm(1), &note) == 0;
  CKadelRulData* out = OutVal(1, &ok);
  bool summit = false;
  if (ok) {
    CKadelWrkEvnt* next = CKadelWrkUtil::GetNextSameGenNote(note);
    CKadelWrkEvnt* prev = CKadelWrkUtil::GetPrevSameGenNote(note);
    // Both neighbours must exist and be strictly lower. Keys 60, 64, 62 make 64 a summit; 60, 64,
    // 64 do not, nor can the first or last note of the sequence be one.
    summit = next && prev && prev->GetPost1() < note->GetPost1() && next->GetPost1() < note->GetPost1();
  }
  if (out) Host()->SetVal(out, summit ? 1.0 : 0.0);
  return ok ? 0 : 1;
}

int CKadelSrchDurCont::Search() {
  CKadelWrkEvnt* note = nullptr;
  double length = 0, count = 0, tol = 0;
  bool ok = ReadWrkEvnt(GetInElm(1), &note) == 0;
  ok = ReadIn(2, &length) && ok;
  const bool countRead = ReadIn(3, &count);
  // The limit is tested before truncation: 1.9 is refused, while 2.9 passes and later counts as 2.
  if (countRead && count < 2) SetErrInfo(GetInElm(3));
  ok = countRead && count >= 2 && ok;
  const bool tolRead = ReadIn(4, &tol);
  if (tolRead && tol < 0) SetErrInfo(GetInElm(4));
  ok = tolRead && tol >= 0 && ok;
  CKadelRulData* out = OutVal(1, &ok);
  bool same = false;
  if (ok) {
    // Signed 32-bit range, no clamping at 0.
    const int64_t d = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Trunc(length))));
    const int64_t t = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Trunc(tol))));
    const int64_t n = Trunc(count);
    same = true;
    CKadelWrkEvnt* e = note;
    // The note itself is the first one tested, so a count of 3 covers it and two followers. Length
    // 480 with tolerance 10 needs each of them within 470 to 490.
    for (int64_t i = 0; i < n && same; ++i) {
      // A sequence that ends before the count is reached gives 0, not a failure.
      if (!e) {
        same = false;
        break;
      }
      const int64_t dur = static_cast<int32_t>(static_cast<uint32_t>(e->GetGateTime()));
      same = d - t <= dur && dur <= d + t;
      e = CKadelWrkUtil::GetNextSameGenNote(e);
    }
  }
  if (out) Host()->SetVal(out, same ? 1.0 : 0.0);
  return ok ? 0 : 1;
}

int CKadelSrchProNum::Search() {
  CKadelWrkEvnt* e = nullptr;
  bool ok = ReadWrkEvnt(GetInElm(1), &e) == 0;
  // The outputs are resolved up front so that a bad one ends the call before any of the three is
  // written.
  for (int k = 1; k <= 3; ++k) OutVal(k, &ok);
  if (!ok) return 1;
  CKadelWrkBlk* blk = e->GetOwner();
  CKadelWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
  CKadelEditorMgr* mgr = nullptr;
  CKadelEditorUtil::GetEditorMgr(&mgr);
  CKadelArrayCh* table = mgr ? mgr->GetClientArrayCh() : nullptr;
  if (!trk || !table) return 1;
  // Port and channel are packed into one search key: port 1 with channel 9 gives 265.
  const DWORD key = trk->GetCh() + 256 * trk->GetPort();
  const CKadelChInfo* voice = table->GetInfo(table->SearchOrigiCh(key));
  if (!voice) return 1;
  WriteVal(1, voice->m_proNo);
  WriteVal(2, voice->m_bselMsb);
  WriteVal(3, voice->m_bselLsb);
  return 0;
}
