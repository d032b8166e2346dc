#include "kadel/rules/search/KadelSrchArea.h"

#include "kadel/work/KadelWrkUtil.h"

using zep::kadel::srch::Trunc;

int CKadelSrchAreaType::Find(bool work) {
  double type = 0, from = 0, to = 0, key = 0;
  bool ok = ReadIn(1, &type);
  // A type other than 0 or 1 fails without naming.
  const bool typeOk = ok && type >= 0 && type <= 1;
  CKadelWrkEvnt* note = nullptr;
  ok = ReadWrkEvnt(GetInElm(2), &note) == 0 && typeOk;
  ok = ReadIn(3, &from) && ok;
  ok = ReadIn(4, &to) && ok;
  ok = ReadIn(5, &key) && ok;
  CKadelRulData* outNote = OutEvnt(1, &ok);
  CKadelRulData* outFound = OutVal(2, &ok);
  CKadelWrkEvnt* found = nullptr;
  int code = ok ? 0 : 1;
  if (ok) {
    const bool last = Trunc(type) == 1;
    // The window in 32 bits, never before 0.
    int64_t start = static_cast<int32_t>(static_cast<uint32_t>(note->GetTime()) + static_cast<uint32_t>(Trunc(from)));
    int64_t end = static_cast<int32_t>(static_cast<uint32_t>(note->GetTime()) + static_cast<uint32_t>(Trunc(to)));
    if (start < 0) start = 0;
    if (end < 0) end = 0;
    const int64_t k = Trunc(key);
    const BYTE pitch = static_cast<BYTE>(k < 0 ? 0 : k > 127 ? 127 : k);
    CKadelEvntList list;
    if (!work) {
      code = CKadelWrkUtil::GetAreaNote(note->GetOwner(), note, start, end, pitch, &list);
      if (code == 0 && !list.IsEmpty()) found = last ? list.GetTail() : list.GetHead();
    } else if (CKadelWrk* w = GetWrk()) {
      code = w->GetAreaEvntInEvntPosArray(start, end, 1, &list);
      for (POSITION p = last ? list.GetTailPosition() : list.GetHeadPosition(); p && !found;) {
        CKadelWrkEvnt* e = last ? list.GetPrev(p) : list.GetNext(p);
        if (e != note && e->GetPost1() == pitch) found = e;
      }
    } else {
      code = 1;
    }
    list.RemoveAll();
    if (code) found = nullptr;
  }
  if (outNote) Host()->SetEvnt(outNote, found);
  if (outFound) Host()->SetVal(outFound, found ? 1.0 : 0.0);
  return code;
}

int CKadelSrchProcArea::Search() {
  bool ok = true;
  CKadelRulData* outs[2] = {OutVal(1, &ok), OutVal(2, &ok)};
  int64_t start = 0, end = 0;
  if (ok) ok = GetRulSet() && Host()->GetProcArea(GetRulSet(), &start, &end) == 0;
  if (!ok) start = end = 0;
  if (outs[0]) Host()->SetVal(outs[0], static_cast<double>(start));
  if (outs[1]) Host()->SetVal(outs[1], static_cast<double>(end));
  return ok ? 0 : 1;
}
