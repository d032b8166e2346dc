/*
 * One routine serves the whole family: it reads the inputs that the scope calls for, checks the
 * output variable, then looks the note up, in the current or given note's block through the base
 * class or in the work's position array. The result goes to the output even after a failure, as
 * null, so no earlier note stays there.
 */
#include "kadel/rules/search/KadelSrchFirstLast.h"

using zep::kadel::srch::Trunc;

int CKadelSrchFirstLast::Run(bool last, bool work, Scope scope) {
  CKadelWrkEvnt* note = nullptr;
  double time = 0, offset = 0;
  bool ok = true;
  // The work-wide kAll form has no input at all, so no event may be read for it.
  const bool byEvent = scope == kMeas || (scope == kAll && !work);
  auto readTick = [this, &ok](int k, double* v) {
    if (!ReadIn(k, v)) {
      ok = false;
    } else if (*v < 0) {
      // The test comes before the cut to whole ticks: -0.5 is refused here, though Trunc would
      // make it 0.
      SetErrInfo(GetInElm(k));
      ok = false;
    }
  };
  if (byEvent) ok = ReadWrkEvnt(GetInElm(1), &note) == 0;
  if (scope == kMeas2 || scope == kMeas3) readTick(1, &time);
  if (scope == kMeas3) readTick(2, &offset);
  CKadelRulData* out = OutEvnt(1, &ok);
  CKadelWrkEvnt* found = nullptr;
  if (ok) {
    const int64_t t = Trunc(time), o = Trunc(offset);
    if (work) {
      CKadelWrk* w = GetWrk();
      if (w) {
        switch (scope) {
          case kAll: found = last ? w->GetLastEvntInEvntPosArray(1) : w->GetFirstEvntInEvntPosArray(1); break;
          case kMeas:
            found = last ? w->GetLastMeasEvntInEvntPosArray(note, 1) : w->GetFirstMeasEvntInEvntPosArray(note, 1);
            break;
          case kMeas2: found = last ? w->GetLastMeasEvntInEvntPosArray(t, 1) : w->GetFirstMeasEvntInEvntPosArray(t, 1); break;
          case kMeas3:
            found = last ? w->GetLastMeasEvntInEvntPosArray(t, o, 1) : w->GetFirstMeasEvntInEvntPosArray(t, o, 1);
            break;
        }
      }
    } else {
      switch (scope) {
        case kAll: last ? GetLastWrkEvnt(note, &found) : GetFirstWrkEvnt(note, &found); break;
        case kMeas: last ? GetLastMeasWrkEvnt(note, &found) : GetFirstMeasWrkEvnt(note, &found); break;
        case kMeas2: last ? GetLastMeasWrkEvnt(t, &found) : GetFirstMeasWrkEvnt(t, &found); break;
        case kMeas3: last ? GetLastMeasWrkEvnt(t, o, &found) : GetFirstMeasWrkEvnt(t, o, &found); break;
      }
    }
    // A search without a result still returns 0.
    if (!found && scope != kAll) SetErrInfo();
  }
  if (out) Host()->SetEvnt(out, found);
  return ok ? 0 : 1;
}
