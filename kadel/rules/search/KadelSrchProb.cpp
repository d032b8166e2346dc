/*
 * Finds the nearest note with a probability for a given set, starting from the current note or a
 * given one, and reports the note with a found flag.
 */
#include "kadel/rules/search/KadelSrchProb.h"

#include "kadel/work/KadelWrkUtil.h"

using zep::kadel::srch::Trunc;

int CKadelSrchProb::Find(Order order, bool fromArgument) {
  double n = 0;
  bool ok = ReadIn(1, &n);
  CKadelWrkEvnt* start = nullptr;
  // Read before the outputs are resolved, so a bad event does not keep them from being looked up.
  if (fromArgument) ok = ReadWrkEvnt(GetInElm(2), &start) == 0 && ok;
  CKadelRulData* note = OutEvnt(1, &ok);
  CKadelRulData* flag = OutVal(2, &ok);
  const int64_t set = Trunc(n);
  if (!fromArgument) start = GetCurrentNote();
  // A negative set number or no start note fails without naming anything.
  ok = ok && set >= 0 && set <= INT32_MAX && start;
  CKadelWrkEvnt* found = nullptr;
  if (ok) {
    const int i = static_cast<int>(set);
    switch (order) {
      case kPre: found = CKadelWrkUtil::GetPrevSameGenProbNote(start, i); break;
      case kNext: found = CKadelWrkUtil::GetNextSameGenProbNote(start, i); break;
      case kWrkPre: found = CKadelWrkUtil::GetWrkPrevProbNote(start, i); break;
      case kWrkNext: found = CKadelWrkUtil::GetWrkNextProbNote(start, i); break;
    }
  }
  // Finding nothing is a success: the event output gets null, the flag 0.
  if (note) Host()->SetEvnt(note, found);
  if (flag) Host()->SetVal(flag, found ? 1.0 : 0.0);
  return ok ? 0 : 1;
}
