/*
 * Marks one note, or the notes between two events, as searched for a rule set.
 */
#include "kadel/rules/search/KadelSrchSearched.h"

#include <utility>

using zep::kadel::srch::Trunc;

int CKadelSrchSearchedBase::Mark(bool area, bool own) {
  int k = 1;
  double sw = 0;
  bool ok = ReadIn(k++, &sw);
  CKadelWrkEvnt *a = nullptr, *b = nullptr;
  ok = ReadWrkEvnt(GetInElm(k++), &a) == 0 && ok;
  if (area) ok = ReadWrkEvnt(GetInElm(k++), &b) == 0 && ok;
  int64_t set = 0;
  if (!own) {
    double n = 0;
    // An unreadable or negative set number is named and ends the call at once.
    if (!ReadIn(k, &n)) return 1;
    if (n < 0) {
      SetErrInfo(GetInElm(k));
      return 1;
    }
    set = Trunc(n);
  }
  if (!ok) return 1;
  if (own) set = Host()->GetSetNo(GetRulSet());
  if (own && !area && set < 0) return 1;
  CKadelWrk* w = area ? GetWrk() : nullptr;
  if (area && !w) return 1;
  // A switch below 1 succeeds without marking, but only after the arguments have been checked.
  if (sw < 1 || set < 0 || set > INT32_MAX) return 0;
  const int index = static_cast<int>(set);
  if (!area) {
    a->SetSearch(index, 1);
    return 0;
  }
  DWORD low = a->GetEvntNo(), high = b->GetEvntNo();
  // The two events may be given in either order.
  if (low > high) std::swap(low, high);
  for (DWORD no = low;; ++no) {
    CKadelWrkEvnt* e = w->GetEvntOf(no, 1);
    if (e && (e->GetStatus() & 0xF0) == 0x90) e->SetSearch(index, 1);
    // Leaving at equality instead of looping on `no <= high` also ends when `high` is the largest
    // DWORD, where `++no` would wrap to 0.
    if (no == high) break;
  }
  return 0;
}
