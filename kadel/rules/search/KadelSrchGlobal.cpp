/*
 * Gets and puts share one course: read the arguments, check what was read, then reach the global
 * through the host or the value through the note's fingering information. A failed get writes 0 to
 * a usable output, while a failed put returns 1 before it changes anything in the note.
 */
#include "kadel/rules/search/KadelSrchGlobal.h"

using zep::kadel::srch::Low8;
using zep::kadel::srch::Trunc;

namespace {
// A global's number: unreadable is named, a negative one fails without naming.
bool ReadIndex(CKadelSrchEvnt* f, DWORD* n) {
  double v = 0;
  if (!f->ReadIn(1, &v) || v < 0) return false;
  // Cuts 2.9 to 2 and limits larger numbers to 0xFFFFFF before the narrowing to DWORD.
  const int64_t t = Trunc(v);
  *n = t > 0xFFFFFF ? 0xFFFFFF : static_cast<DWORD>(t);
  return true;
}
}  // namespace

int CKadelSrchGetGlobal::Search() {
  DWORD n = 0;
  bool ok = ReadIndex(this, &n);
  CKadelRulData* out = OutVal(1, &ok);
  double value = 0;
  if (ok) ok = Host()->GetGlobal(GetRulSet(), n, &value) == 0;
  if (out) Host()->SetVal(out, ok ? value : 0.0);
  return ok ? 0 : 1;
}

int CKadelSrchPutGlobal::Search() {
  DWORD n = 0;
  const bool index = ReadIndex(this, &n);
  double value = 0;
  if (!ReadIn(2, &value)) return 1;
  if (!index || !GetRulSet()) return 1;
  return Host()->SetGlobal(GetRulSet(), n, value) == 0 ? 0 : 1;
}

int CKadelSrchFngr::Get(bool position) {
  CKadelWrkEvnt* note = nullptr;
  bool ok = ReadWrkEvnt(GetInElm(1), &note) == 0;
  CKadelRulData* out = OutVal(1, &ok);
  const CKadelFngrInfo* f = ok ? note->GetFngrInfo() : nullptr;
  ok = ok && f;
  if (out) Host()->SetVal(out, f ? (position ? f->GetPos() : f->GetGen()) : 0.0);
  return ok ? 0 : 1;
}

int CKadelSrchFngr::Put(bool position, bool withSwitch) {
  int k = 1;
  double sw = 1, value = 0;
  bool ok = true;
  // The switch shifts the others: event and value are inputs 2 and 3 with it, else 1 and 2.
  if (withSwitch) ok = ReadIn(k++, &sw);
  CKadelWrkEvnt* note = nullptr;
  ok = ReadWrkEvnt(GetInElm(k++), &note) == 0 && ok;
  if (!ReadIn(k, &value)) return 1;
  if (!ok) return 1;
  CKadelFngrInfo* f = note->GetFngrInfo();
  if (!f) return 1;
  // A zero switch succeeds without writing, but only after every argument and the fingering
  // information passed.
  if (sw == 0) return 0;
  if (position) f->SetPos(Low8(value));
  else f->SetGen(Low8(value));
  return 0;
}
