// The reference chains of the work data's position records: every registered event's record
// names the event it stands for, and following the references ends at a root that stands for
// itself. Joined notes share a root; the key bytes of the records carry the pitches at the ends
// of a joined group. Results: 0 done, 1 without work data, event or record.
#pragma once

#include "kadel/work/KadelWrk.h"

namespace zep::kadel::ref {

// Walks from the event's record along its reference events to the root, handing each record to
// `visit`; 0 at the root. The work data keeps chains acyclic; the bound keeps a broken one
// finite.
template <class Visit>
int Along(CKadelWrk* wrk, CKadelWrkEvnt* e, Visit visit) {
  for (int guard = 0; guard < 4096; ++guard) {
    CKadelPos* record = nullptr;
    if (!wrk || !e || wrk->GetEvntPos(e, &record) != 0 || !record) return 1;
    visit(record);
    CKadelWrkEvnt* next = record->GetRefWrkEvntPtr();
    if (next == e) return 0;
    e = next;
  }
  return 1;
}

// The root of the event's chain (null first).
inline int Root(CKadelWrk* wrk, CKadelWrkEvnt* e, CKadelWrkEvnt** root) {
  *root = nullptr;
  CKadelWrkEvnt* last = nullptr;
  const int rc = Along(wrk, e, [&last](CKadelPos* r) { last = r->GetWrkEvntPtr(); });
  if (rc == 0) *root = last;
  return rc;
}

inline int SetRef(CKadelWrk* wrk, CKadelWrkEvnt* e, CKadelWrkEvnt* to) {
  CKadelPos* record = nullptr;
  if (!wrk || !e || wrk->GetEvntPos(e, &record) != 0 || !record) return 1;
  record->SetRefWrkEvnt(to);
  return 0;
}

// The record's own key bytes (255 first).
inline int KeyHead(CKadelWrk* wrk, CKadelWrkEvnt* e, BYTE* key) {
  *key = 255;
  CKadelPos* record = nullptr;
  if (!wrk || !e || wrk->GetEvntPos(e, &record) != 0 || !record) return 1;
  *key = record->GetKeyHead();
  return 0;
}
inline int KeyTail(CKadelWrk* wrk, CKadelWrkEvnt* e, BYTE* key) {
  *key = 255;
  CKadelPos* record = nullptr;
  if (!wrk || !e || wrk->GetEvntPos(e, &record) != 0 || !record) return 1;
  *key = record->GetKeyTail();
  return 0;
}

// The key stored in every record from the event's up to its root.
inline int SetKeyHead(CKadelWrk* wrk, CKadelWrkEvnt* e, BYTE key) {
  return Along(wrk, e, [key](CKadelPos* r) { r->SetKeyHead(key); });
}
inline int SetKeyTail(CKadelWrk* wrk, CKadelWrkEvnt* e, BYTE key) {
  return Along(wrk, e, [key](CKadelPos* r) { r->SetKeyTail(key); });
}

// Entries of event lists whose events another expression may have deleted: they are walked as
// stored and looked at only once the work data is known to hold them.
// The entry at `pos` as stored, moving `pos` on (or back).
inline CObject* Raw(CKadelEvntList* list, POSITION& pos, bool backwards = false) {
  CObList& stored = *list;
  return backwards ? stored.GetPrev(pos) : stored.GetNext(pos);
}
// The event of an entry while the work data holds it, else null.
inline CKadelWrkEvnt* Held(CKadelWrk* wrk, const CObject* entry) {
  if (!wrk || !entry) return nullptr;
  const CKadelEvntPosTable* all = wrk->GetEvntPosArray();
  for (int i = all->Next(0); i >= 0; i = all->Next(i + 1)) {
    CKadelPos* p = all->GetAt(i);
    if (p && p->GetWrkEvntPtr() && static_cast<const CObject*>(p->GetWrkEvntPtr()) == entry) return p->GetWrkEvntPtr();
  }
  return nullptr;
}

}  // namespace zep::kadel::ref
