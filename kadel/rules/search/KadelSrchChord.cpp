#include "kadel/rules/search/KadelSrchChord.h"

#include "kadel/work/KadelWrkUtil.h"

using zep::kadel::srch::Trunc;

int CKadelSrchIsChord::Search() {
  CKadelWrkEvnt *a = nullptr, *b = nullptr;
  double margin = 0;
  bool ok = ReadWrkEvnt(GetInElm(1), &a) == 0;
  ok = ReadWrkEvnt(GetInElm(2), &b) == 0 && ok;
  ok = ReadIn(3, &margin) && ok;
  const int64_t m = Trunc(margin);
  const bool chord = ok && CKadelWrkUtil::GetIsChordWrkEvnt(a, b, m > 0 ? m : 0) == 1;
  ok = WriteVal(1, chord ? 1.0 : 0.0) && ok;
  return ok ? 0 : 1;
}

namespace {
using Scan = int (*)(CKadelWrkEvnt*, int64_t, CKadelWrkEvnt**);

template <typename Self>
int Harmo(Self* self, Scan scan) {
  CKadelWrkEvnt* note = nullptr;
  double margin = 0;
  bool ok = self->ReadWrkEvnt(self->GetInElm(1), &note) == 0;
  ok = self->ReadIn(2, &margin) && ok;
  // A margin of 0 or less fails without naming it.
  ok = ok && margin > 0;
  CKadelWrkEvnt* found = nullptr;
  if (ok) scan(note, Trunc(margin), &found);
  ok = self->WriteVal(1, found ? 1.0 : 0.0) && ok;
  return ok ? 0 : 1;
}
}  // namespace

int CKadelSrchHarmoNext::Search() { return Harmo(this, &CKadelWrkUtil::GetNextChordWrkEvnt); }
int CKadelSrchHarmoPre::Search() { return Harmo(this, &CKadelWrkUtil::GetPrevChordWrkEvnt); }
int CKadelSrchHarmoWrkNext::Search() { return Harmo(this, &CKadelWrkUtil::GetWrkNextChordWrkEvnt); }
int CKadelSrchHarmoWrkPre::Search() { return Harmo(this, &CKadelWrkUtil::GetWrkPrevChordWrkEvnt); }
