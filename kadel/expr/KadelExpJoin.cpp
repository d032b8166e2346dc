/*
 * Prepares, regroups and cleans up notes that are being joined. Roots and Present derive their
 * lists from the current pair, Regroup then rewrites the references and keys of its entries, and
 * DeleteAbsorbed finally removes notes from their blocks. The lists hold borrowed pointers, which
 * can outlive the notes they point to.
 */
#include "kadel/expr/KadelExpJoin.h"

#include "kadel/work/KadelWrkUtil.h"

namespace zep::kadel::join {

// Only the pointers are dropped. Roots may enter one event in refs twice, so the lists cannot own
// what they hold.
Lists::~Lists() {
  pair.RemoveAll();
  refs.RemoveAll();
  present.RemoveAll();
}

void Lists::CopyFrom(const Lists& other) {
  for (auto [mine, theirs] : {std::pair{&pair, &other.pair}, std::pair{&refs, &other.refs},
                              std::pair{&present, &other.present}}) {
    mine->RemoveAll();
    for (POSITION p = theirs->GetHeadPosition(); p;)
      if (CKadelWrkEvnt* e = theirs->GetNext(p)) mine->AddTail(e);
  }
}

// Keeps repeated roots, one per entry. After a failure refs holds the roots found so far.
int Roots(CKadelWrk* wrk, Lists& lists) {
  lists.refs.RemoveAll();
  int seen = 0;
  for (POSITION p = lists.pair.GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = lists.pair.GetNext(p);
    if (!e) continue;
    CKadelWrkEvnt* root = nullptr;
    if (int rc = ref::Root(wrk, e, &root)) return rc;
    lists.refs.AddTail(root);
    ++seen;
  }
  return seen ? 0 : 1;
}

// Compares only with the previous non-null entry, so roots A A B A yield the first, third and
// fourth entries.
int Present(CKadelWrk* wrk, Lists& lists) {
  lists.present.RemoveAll();
  CKadelWrkEvnt* before = nullptr;
  for (POSITION p = lists.pair.GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = lists.pair.GetNext(p);
    if (!e) continue;
    CKadelWrkEvnt* root = nullptr;
    if (int rc = ref::Root(wrk, e, &root)) return rc;
    if (before) {
      CKadelWrkEvnt* prev = nullptr;
      if (int rc = ref::Root(wrk, before, &prev)) return rc;
      if (prev != root) lists.present.AddTail(e);
    } else {
      lists.present.AddTail(e);
    }
    before = e;
  }
  return before ? 0 : 1;
}

int Regroup(CKadelWrk* wrk, CKadelEvntList& pair, CKadelWrkEvnt* first, CKadelWrkEvnt* last, bool fromTail) {
  CKadelWrkEvnt *headRoot = nullptr, *tailRoot = nullptr;
  if (int rc = ref::Root(wrk, first, &headRoot)) return rc;
  if (int rc = ref::Root(wrk, last, &tailRoot)) return rc;
  BYTE headKey = 255, tailKey = 255;
  // Both outer keys are read before the loop, because the loop overwrites the keys and references
  // they come from.
  if (int rc = ref::KeyHead(wrk, headRoot, &headKey)) return rc;
  if (int rc = ref::KeyTail(wrk, tailRoot, &tailKey)) return rc;
  CKadelWrkEvnt* root = fromTail ? tailRoot : headRoot;
  for (POSITION p = fromTail ? pair.GetTailPosition() : pair.GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = fromTail ? pair.GetPrev(p) : pair.GetNext(p);
    if (!e) continue;
    if (fromTail) {
      if (int rc = ref::SetRef(wrk, e, root)) return rc;
    }
    if (int rc = ref::SetKeyHead(wrk, e, headKey)) return rc;
    if (int rc = ref::SetKeyTail(wrk, e, tailKey)) return rc;
    if (!fromTail) {
      if (int rc = ref::SetRef(wrk, e, root)) return rc;
    }
  }
  return 0;
}

CKadelWrkBlk* FirstBlock(const CKadelEvntList* list, const CKadelWrk* wrk) {
  if (!list || list->GetCount() < 2 || !wrk) return nullptr;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    // The list may still name a deleted note, so the work data is asked before the pointer is
    // dereferenced.
    if (e && wrk->IsEvntPos(e)) return e->GetOwner();
  }
  return nullptr;
}

// 40000 becomes 32767; a bare cast would wrap it to -25536.
short Amount(long v) { return static_cast<short>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

int HoldLevel(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t) {
  CKadelEvntList* list = blk->GetEvntList();
  // Must be read before the deletion below, which removes the bends at this time.
  const short level = CKadelWrkUtil::GetPbLevel(list, t);
  CKadelWrkUtil::DelPbTime(list, t);
  return CKadelWrkUtil::CrePbTime(wrk, blk, t, 0, level);
}

// Here 1 means yes, not failure. Entries are dereferenced directly, so they must still exist.
int SameBlock(const CKadelEvntList* list, bool fromTail) {
  if (!list || list->GetCount() < 2) return 0;
  CKadelWrkEvnt* end = fromTail ? list->GetTail() : list->GetHead();
  if (!end || !end->GetOwner()) return 0;
  for (POSITION p = fromTail ? list->GetTailPosition() : list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = fromTail ? list->GetPrev(p) : list->GetNext(p);
    if (!e || e->GetOwner() != end->GetOwner()) return 0;
  }
  return 1;
}

int DeleteAbsorbed(CKadelWrk* wrk, CKadelEvntList* list, bool keepLast) {
  if (!wrk || !list || list->GetCount() < 2) return 1;
  POSITION p = keepLast ? list->GetTailPosition() : list->GetHeadPosition();
  // Steps past the kept end, so the loop starts at its neighbour: with keepLast, n1 n2 n3 loses
  // n2, then n1.
  if (!ref::Raw(list, p, keepLast)) return 1;  // the kept end
  int deleted = 0;
  while (p) {
    // A note another expression deleted is no longer held and is left alone.
    CKadelWrkEvnt* e = ref::Held(wrk, ref::Raw(list, p, keepLast));
    if (!e) continue;
    CKadelWrkBlk* blk = e->GetOwner();
    if (!blk || !blk->GetWrk()) continue;
    POSITION at = e->GetPosEvnt();
    // Unlinked before the delete, or the block would keep a dangling pointer. The caller's list
    // does keep it.
    blk->Remove(at);
    delete e;
    ++deleted;
  }
  return deleted ? 0 : 1;
}

}  // namespace zep::kadel::join
