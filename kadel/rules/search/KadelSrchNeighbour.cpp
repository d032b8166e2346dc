/*
 * Answers rule questions about the notes around a given note and writes the answer into the rule's
 * output variable. Arguments are read first, with failures collected in one flag, then
 * CKadelWrkUtil walks the block or the whole work. After a failed read the output, if it resolved,
 * still receives 0 or a null event, and the call returns 1.
 */
#include "kadel/rules/search/KadelSrchNeighbour.h"

#include "kadel/work/KadelWrkUtil.h"

using zep::kadel::srch::Trunc;
using zep::kadel::srch::ULow32;

CKadelWrkEvnt* CKadelSrchIs::Neighbour(CKadelWrkEvnt* note, Order order) {
  if (!note) return nullptr;
  switch (order) {
    case kPre: return CKadelWrkUtil::GetPrevSameGenNote(note);
    case kNext: return CKadelWrkUtil::GetNextSameGenNote(note);
    case kWrkPre: return CKadelWrkUtil::GetWrkPrevNoteEvnt(note);
    case kWrkNext: return CKadelWrkUtil::GetWrkNextNoteEvnt(note);
  }
  return nullptr;
}

// A missing neighbour is a valid answer: it writes 0 and returns 0. Only an argument failure
// returns 1.
int CKadelSrchIs::Test(Order order) {
  CKadelWrkEvnt* note = nullptr;
  bool ok = ReadWrkEvnt(GetInElm(1), &note) == 0;
  CKadelRulData* out = OutVal(1, &ok);
  if (out) Host()->SetVal(out, ok && Neighbour(note, order) ? 1.0 : 0.0);
  return ok ? 0 : 1;
}

int CKadelSrchIsEvnt::Search() {
  CKadelWrkEvnt* note = nullptr;
  const bool found = ReadWrkEvnt(GetInElm(1), &note) == 0;
  const bool written = WriteVal(1, found ? 1.0 : 0.0);
  return found && written ? 0 : 1;
}

int CKadelSrchNum::Find(Order order) {
  CKadelWrkEvnt* note = nullptr;
  double count = 0;
  bool ok = ReadWrkEvnt(GetInElm(1), &note) == 0;
  ok = ReadIn(2, &count) && ok;
  CKadelRulData* out = OutEvnt(1, &ok);
  CKadelWrkEvnt* found = nullptr;
  if (ok) {
    // The count is truncated, so 2.9 takes two steps. With 0 or less no step is taken and nothing
    // is found, not even the note itself.
    int64_t n = Trunc(count);
    if (n > 0) {
      found = note;
      while (found && n-- > 0) found = Neighbour(found, order);
    }
    // Not found: the current note carries the set's error flag.
    if (!found) SetErrInfo();
  }
  // Running out of neighbours writes a null event but still returns 0.
  if (out) Host()->SetEvnt(out, found);
  return ok ? 0 : 1;
}

int CKadelSrchIsSameEvnt::Search() {
  CKadelWrkEvnt *a = nullptr, *b = nullptr;
  bool ok = ReadWrkEvnt(GetInElm(1), &a) == 0;
  ok = ReadWrkEvnt(GetInElm(2), &b) == 0 && ok;
  CKadelRulData* out = OutVal(1, &ok);
  if (out) Host()->SetVal(out, ok && a == b ? 1.0 : 0.0);
  return ok ? 0 : 1;
}

namespace {
template <typename Self>
int RestTest(Self* self, int64_t (*rest)(CKadelWrkEvnt*)) {
  CKadelWrkEvnt* note = nullptr;
  double length = 0;
  bool ok = self->ReadWrkEvnt(self->GetInElm(1), &note) == 0;
  ok = self->ReadIn(2, &length) && ok;
  // The length loses its fraction first, so a rest of 480 satisfies 480.7. The test on ok keeps
  // rest from running on an unread note.
  const bool holds = ok && rest(note) >= static_cast<int64_t>(ULow32(length));
  ok = self->WriteVal(1, holds ? 1.0 : 0.0) && ok;
  return ok ? 0 : 1;
}

template <typename Self>
int NonChord(Self* self, int (*scan)(CKadelWrkEvnt*, int64_t, int, CKadelWrkEvnt**)) {
  CKadelWrkEvnt* note = nullptr;
  double margin = 0;
  bool ok = self->ReadWrkEvnt(self->GetInElm(1), &note) == 0;
  ok = self->ReadIn(2, &margin) && ok;
  CKadelWrkEvnt* found = nullptr;
  if (ok) {
    const int64_t m = Trunc(margin);
    // A negative margin counts as 0. If scan leaves found untouched, a null event is written.
    scan(note, m > 0 ? m : 0, 1, &found);
  }
  ok = self->WriteEvnt(1, found) && ok;
  return ok ? 0 : 1;
}
}  // namespace

int CKadelSrchPreRest::Search() { return RestTest(this, &CKadelWrkUtil::GetPrevRest); }
int CKadelSrchWrkPreRest::Search() { return RestTest(this, &CKadelWrkUtil::GetWrkPrevRest); }
int CKadelSrchNonChord::Search() { return NonChord(this, &CKadelWrkUtil::GetNonChordWrkEvnt); }
int CKadelSrchWrkNonChord::Search() { return NonChord(this, &CKadelWrkUtil::GetWrkNonChordWrkEvnt); }
