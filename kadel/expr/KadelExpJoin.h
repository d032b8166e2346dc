// What the expressions that join notes into one share (ties, pitch-bend slurs, guitar bends and
// slides): the pair being joined, the roots of its notes and the entries where a new root
// begins; the walk over neighbouring targets; regrouping a pair under one root; and deleting
// the absorbed notes that the work data still holds. Results: 0 done, non-zero failure.
#pragma once

#include "kadel/expr/KadelExpRef.h"

namespace zep::kadel::join {

struct Lists {
  CKadelEvntList pair, refs, present;
  Lists() = default;
  Lists(const Lists&) = delete;
  ~Lists();
  // Takes the other's pointers, each list emptied first.
  void CopyFrom(const Lists& other);
};

// The roots of the pair's non-null entries, in order (1 when there is none).
int Roots(CKadelWrk* wrk, Lists& lists);
// The pair's non-null entries whose root differs from the entry's before them (the first
// always).
int Present(CKadelWrk* wrk, Lists& lists);
// Every entry of the pair gets the keys of the group from `first` to `last` and refers to the
// root of `first` (walking from the head) or of `last` (from the tail).
int Regroup(CKadelWrk* wrk, CKadelEvntList& pair, CKadelWrkEvnt* first, CKadelWrkEvnt* last, bool fromTail);
// The block of the first entry `wrk` holds; null for fewer than two entries or no work data.
CKadelWrkBlk* FirstBlock(const CKadelEvntList* list, const CKadelWrk* wrk);
// A pitch-bend shift limited to the signed 16-bit range the toolkit takes.
short Amount(long v);
// The bends at exactly `t` replaced by one event of the level in force there; the toolkit's
// result of making it.
int HoldLevel(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t);
// 1 when the list has two or more entries, none null, all in the block of the first (last).
int SameBlock(const CKadelEvntList* list, bool fromTail);
// Deletes every entry but the kept end one that the work data still holds; 0 when one went.
int DeleteAbsorbed(CKadelWrk* wrk, CKadelEvntList* list, bool keepLast);

// Every two neighbouring targets of different roots become the pair and `twin` runs, from the
// head or from the tail; a failure stops the walk. Then the joined note's velocity: with
// `lastVelo` the first's root takes the last target's (head walk only), without the last's
// root takes the first target's (tail walk only).
template <class Twin>
int Pairs(CKadelWrk* wrk, CKadelEvntList* list, bool backwards, bool lastVelo, CKadelEvntList& pair, Twin twin) {
  if (!wrk || !list || list->GetCount() < 2) return 1;
  POSITION p = backwards ? list->GetTailPosition() : list->GetHeadPosition();
  CKadelWrkEvnt* one = backwards ? list->GetPrev(p) : list->GetNext(p);
  while (p) {
    CKadelWrkEvnt* other = backwards ? list->GetPrev(p) : list->GetNext(p);
    CKadelWrkEvnt* a = backwards ? other : one;  // the earlier of the pair
    CKadelWrkEvnt* b = backwards ? one : other;
    one = other;
    if (!a || !b) continue;
    CKadelWrkEvnt *ra = nullptr, *rb = nullptr;
    if (int rc = ref::Root(wrk, a, &ra)) return rc;
    if (int rc = ref::Root(wrk, b, &rb)) return rc;
    if (ra == rb) continue;  // already joined
    pair.RemoveAll();
    pair.AddTail(a);
    pair.AddTail(b);
    if (int rc = twin()) return rc;
  }
  if (backwards == lastVelo) return 0;
  CKadelWrkEvnt* root = nullptr;
  if (int rc = ref::Root(wrk, backwards ? list->GetTail() : list->GetHead(), &root)) return rc;
  CKadelWrkEvnt* from = backwards ? list->GetHead() : list->GetTail();
  if (from) root->SetPost2(from->GetPost2());
  return 0;
}

}  // namespace zep::kadel::join
