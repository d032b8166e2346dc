/*
 * Keeps, for each state kind, a list of event copies in ascending time order and finds the copy in
 * force at a time, the next after it or the last before it. AddEvnt builds that order, and the
 * searches and DelEvnt rely on it to stop early. The lists own their copies, so a pointer handed
 * out holds until its copy is removed. A copy loses its owner before it is deleted, because the
 * event destructor follows the owner to the root's position entry.
 */
#include "kadel/work/KadelWrkCond.h"

#include "kadel/work/KadelWrkUtil.h"

namespace {
// A copy that refers back to the event it was made from.
CKadelWrkEvnt* CopyOf(const CKadelWrkEvnt* e) {
  // Owner and number go in here because the event's assignment below does not carry them over.
  auto* c = new CKadelWrkEvnt(e->GetOwner(), e->GetEvntNo());
  *c = *e;
  return c;
}
}  // namespace

CKadelWrkCond::CKadelWrkCond(CKadelWrk* root) : m_root(root) {
  for (auto*& l : m_lists) l = new CKadelEvntList(10);
}

CKadelWrkCond::~CKadelWrkCond() {
  for (auto*& l : m_lists) DeleteEvntList(l);
}

CKadelWrkCond& CKadelWrkCond::operator=(const CKadelWrkCond& o) {
  if (this == &o) return *this;
  for (int k = 0; k < kKinds; ++k) {
    // Emptied first, since CopyEvntList appends; m_root stays that of the target.
    ClearEvntList(m_lists[k]);
    CopyEvntList(o.m_lists[k], m_lists[k]);
  }
  return *this;
}

void CKadelWrkCond::Clear() {
  for (auto* l : m_lists) ClearEvntList(l);
}

int CKadelWrkCond::KindOf(const _WRK_EVNT& r) {
  if (r.status == 0xFF) {
    if (r.metaType == 0x58) return kBeat;
    if (r.metaType == 0x59) return kMeter;
    if (r.metaType == 0x51) return kTempo;
    return -1;
  }
  if (r.status == 0x20 && r.post1 == 0 && r.post2 == 0) return kPbRange;
  if (r.status == 0xB0 && r.post1 == 11) return kExpr;
  if (r.status == 0x90) return kNote;
  if (r.status == 0x30) return kVoice;
  return -1;
}

int CKadelWrkCond::ShiftEvntPbRange(int64_t from, int64_t to, short shift) {
  return CKadelWrkUtil::ShiftPackedEvnt(m_lists[kPbRange], 0x20, 0, 0, from, to, shift);
}

void CKadelWrkCond::ClearEvntList(CKadelEvntList* list) {
  if (!list) return;
  while (!list->IsEmpty()) {
    CKadelWrkEvnt* e = list->RemoveHead();
    e->SetOwner(nullptr);  // a copy: it must not detach its original's number
    delete e;
  }
}

void CKadelWrkCond::CopyEvntList(const CKadelEvntList* src, CKadelEvntList* dst) {
  if (!src || !dst) return;
  for (POSITION p = src->GetHeadPosition(); p;) dst->AddTail(CopyOf(src->GetNext(p)));
}

void CKadelWrkCond::DeleteEvntList(CKadelEvntList*& list) {
  ClearEvntList(list);
  delete list;
  list = nullptr;
}

int CKadelWrkCond::GetEvnt(CKadelEvntList* list, int64_t time, CKadelWrkEvnt** out) {
  if (!list) return 1;
  // Walking from the tail makes the first hit the latest one: with copies at 0, 480 and 960, time
  // 700 skips 960 and gives 480. On 1, `out` is left untouched.
  for (POSITION p = list->GetTailPosition(); p;) {
    CKadelWrkEvnt* e = list->GetPrev(p);
    if (e->GetTime() <= time) {
      if (out) *out = e;
      return 0;
    }
  }
  return 1;
}

int CKadelWrkCond::GetNextEvnt(CKadelEvntList* list, int64_t time, CKadelWrkEvnt** out) {
  if (!list) return 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (e->GetTime() > time) {
      if (out) *out = e;
      return 0;
    }
  }
  return 1;
}

int CKadelWrkCond::GetPrevEvnt(CKadelEvntList* list, int64_t time, CKadelWrkEvnt** out) {
  if (!list) return 1;
  for (POSITION p = list->GetTailPosition(); p;) {
    CKadelWrkEvnt* e = list->GetPrev(p);
    if (e->GetTime() < time) {
      if (out) *out = e;
      return 0;
    }
  }
  return 1;
}

int CKadelWrkCond::AddEvnt(CKadelEvntList* list, const CKadelWrkEvnt* e) {
  if (!list || !e) return 1;
  for (POSITION p = list->GetTailPosition(); p;) {
    // GetPrev moves p on, so the position of c is kept for InsertAfter.
    POSITION here = p;
    CKadelWrkEvnt* c = list->GetPrev(p);
    if (c->GetTime() == e->GetTime()) {
      *c = *e;
      // Assignment leaves these two alone; without them the copy would still refer to the event it
      // replaced.
      c->SetOwner(e->GetOwner());
      c->SetEvntNo(e->GetEvntNo());
      return 0;
    }
    if (c->GetTime() < e->GetTime()) {
      list->InsertAfter(here, CopyOf(e));
      return 0;
    }
  }
  // Reached when the list is empty or all its copies are later.
  list->AddHead(CopyOf(e));
  return 0;
}

int CKadelWrkCond::DelEvnt(CKadelEvntList* list, int64_t from, int64_t to) {
  if (!list) return 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    POSITION here = p;
    CKadelWrkEvnt* e = list->GetNext(p);
    // Both bounds are included, and the ascending order lets the walk end here.
    if (e->GetTime() > to) break;
    if (e->GetTime() >= from) {
      list->RemoveAt(here);
      e->SetOwner(nullptr);
      delete e;
    }
  }
  return 0;
}
