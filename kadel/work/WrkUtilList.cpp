// Event list operations of the editing toolkit: creating, deleting, copying, storing,
// locating, relinking, sorting, picking and the point edits of controllers, pitch bends and
// packed parameters.
#include <cstring>
#include <vector>

#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"

namespace {

// The low four bits are masked off, so 0x90 to 0x9F all count as notes.
bool IsNote(const CKadelWrkEvnt* e) { return (e->GetStatus() & 0xF0) == 0x90; }

// A free-standing copy with its own data.
CKadelWrkEvnt* FreeCopy(const CKadelWrkEvnt* e) {
  auto* c = new CKadelWrkEvnt();
  *c = *e;
  return c;
}

// The controller number matters for 0xB0 only; other statuses ignore cc. The event must not be
// null.
bool Matches(const CKadelWrkEvnt* e, BYTE status, BYTE cc) {
  return e->GetStatus() == status && (status != 0xB0 || e->GetPost1() == cc);
}

// Removes and deletes the events that `hit` picks, stopping at the first later than `to`.
template <class F>
int DeleteWhere(CKadelEvntList* list, int64_t to, F hit) {
  if (!list) return 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    POSITION here = p;
    CKadelWrkEvnt* e = list->GetNext(p);
    // Relies on time order: events behind the first late one are not looked at.
    if (e->GetTime() > to) break;
    if (hit(e)) {
      // The node goes before its event is deleted, and p has already moved on, so the walk never
      // reads a freed node.
      list->RemoveAt(here);
      delete e;
    }
  }
  return 0;
}

// Hands each record between from and to, both included, to the change function and writes it back
// only if that returns true. The list must be in time order.
template <class F>
int ChangeWhere(CKadelEvntList* list, int64_t from, int64_t to, F change) {
  if (!list) return 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (e->GetTime() > to) break;
    if (e->GetTime() < from) continue;
    _WRK_EVNT r;
    e->Get(r);
    if (change(r)) e->Set(r);
  }
  return 0;
}

BYTE Clamp7(int v) { return static_cast<BYTE>(v < 0 ? 0 : v > 127 ? 127 : v); }

// Takes all events out first and puts them back one by one, because the insert functions need a
// list that is already sorted. The events themselves are neither copied nor deleted.
void Rebuild(CKadelEvntList* list, POSITION (*insert)(CKadelEvntList*, CKadelWrkEvnt*, int), int arg) {
  std::vector<CKadelWrkEvnt*> all;
  while (!list->IsEmpty()) all.push_back(list->RemoveHead());
  for (CKadelWrkEvnt* e : all) insert(list, e, arg);
}

}  // namespace

// Gives a new event of the block a free event number. Status, time and values are still to be set;
// callers here do that and then call blk->Sort to place it.
int CKadelWrkUtil::CreateWrkEvnt(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt** out) {
  if (!wrk || !blk || !out) return 1;
  *out = new CKadelWrkEvnt(blk, wrk->GetFreeEvntNo());
  return 0;
}

void CKadelWrkUtil::ClearEvntList(CKadelEvntList* list) {
  if (list) list->RemoveAll();
}

void CKadelWrkUtil::DelObList(CObList* list) {
  if (!list) return;
  // Each object goes with its destructor, and no pointer to it is left behind.
  while (!list->IsEmpty()) delete list->RemoveHead();
}

void CKadelWrkUtil::DelEvntList(CKadelEvntList* list) {
  if (!list) return;
  // The step to the next node happens before the delete. This walk removes no nodes, so
  // ClearEvntList has to follow before the list is read again.
  for (POSITION p = list->GetHeadPosition(); p;) delete list->GetNext(p);
}

// Shortens the list from the tail until pos is the last node; the event at pos stays. A position
// that is not in the list would empty it completely.
void CKadelWrkUtil::DelEvntList(CKadelEvntList* list, POSITION pos) {
  if (!list || !pos) return;
  while (!list->IsEmpty() && list->GetTailPosition() != pos) delete list->RemoveTail();
}

// Both limits are included. The walk goes through to the end, so this form works on unsorted lists
// too.
int CKadelWrkUtil::DelEvntList(CKadelEvntList* list, int64_t from, int64_t to, BYTE status, BYTE cc) {
  if (!list) return 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    POSITION here = p;
    CKadelWrkEvnt* e = list->GetNext(p);
    if (Matches(e, status, cc) && e->GetTime() >= from && e->GetTime() <= to) {
      list->RemoveAt(here);
      delete e;
    }
  }
  return 0;
}

// Deletes an event only if it has a position in a block that belongs to a work. Anything else, a
// null event included, is reported and left alone.
int CKadelWrkUtil::DelEvnt(CKadelWrkEvnt* e) {
  CKadelWrkBlk* blk = e ? e->GetOwner() : nullptr;
  if (e && e->GetPosEvnt() && blk && blk->GetWrk()) {
    POSITION p = e->GetPosEvnt();
    blk->Remove(p);
    delete e;
    return 0;
  }
  ReportErr(zep::kadel::text::kEditStage2, zep::kadel::text::kDeleteFailed, "CKadelWrkUtil::DelEvnt", "");
  return 1;
}

void CKadelWrkUtil::CopyEvntList(CKadelEvntList* src, CKadelEvntList* dst, BYTE status, BYTE cc) {
  if (!src || !dst) return;
  for (POSITION p = src->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = src->GetNext(p);
    if (Matches(e, status, cc)) dst->AddTail(FreeCopy(e));
  }
}

// With copy 0 the target holds the same events as the source, so deleting one through either list
// leaves the other with a dead pointer. Any other value gives independent copies.
void CKadelWrkUtil::CopyEvntList(CKadelEvntList* src, CKadelEvntList* dst, BYTE status, BYTE cc, int64_t from,
                                 int64_t to, int copy) {
  if (!src || !dst) return;
  for (POSITION p = src->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = src->GetNext(p);
    if (Matches(e, status, cc) && e->GetTime() >= from && e->GetTime() <= to) dst->AddTail(copy ? FreeCopy(e) : e);
  }
}

// Also finds the extent of what was copied. Text metas of exactly three bytes, SOD and EOD,
// override the first and last times and are not copied themselves. Without them a note at 480 with
// gate 240 gives first 480 and last 720; an EOD at 960 makes last 960. If nothing matches, both
// times are 0.
void CKadelWrkUtil::CopyEvntList(CKadelEvntList* src, CKadelEvntList* dst, BYTE status, BYTE cc, int64_t from,
                                 int64_t to, int64_t* first, int64_t* last, int copy) {
  int64_t f = 0, l = 0;
  bool firstSet = false, lastFixed = false;
  if (src && dst) {
    for (POSITION p = src->GetHeadPosition(); p;) {
      CKadelWrkEvnt* e = src->GetNext(p);
      const bool inArea = e->GetTime() >= from && e->GetTime() <= to;
      BYTE* data = nullptr;
      BYTE type = 0;
      if (inArea && e->GetStatus() == 0xFF && e->GetMeta(&type, &data) == 3 && type == 1 && data) {
        if (std::memcmp(data, "SOD", 3) == 0) {
          f = e->GetTime();
          firstSet = true;
          continue;
        }
        if (std::memcmp(data, "EOD", 3) == 0) {
          if (!firstSet) f = e->GetTime();
          firstSet = true;
          l = e->GetTime();
          lastFixed = true;
          continue;
        }
      }
      if (!Matches(e, status, cc) || !inArea) continue;
      if (!firstSet) {
        f = e->GetTime();
        firstSet = true;
      }
      const int64_t end = e->GetStatus() == 0x90 ? e->GetTime() + e->GetGateTime() : e->GetTime();
      // Compared because a later short note can end before an earlier long one. Once EOD has been
      // met, the end stays fixed.
      if (!lastFixed && end > l) l = end;
      dst->AddTail(copy ? FreeCopy(e) : e);
    }
  }
  if (first) *first = f;
  if (last) *last = l;
}

// Puts the source's own events into the target, not copies.
void CKadelWrkUtil::CopyMetaEvntList(CKadelEvntList* src, CKadelEvntList* dst, BYTE status, BYTE metaType,
                                     int64_t from, int64_t to) {
  if (!src || !dst) return;
  for (POSITION p = src->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = src->GetNext(p);
    if (e->GetStatus() == status && e->GetMetaType() == metaType && e->GetTime() >= from && e->GetTime() <= to)
      dst->AddTail(e);
  }
}

// Writes copies of the list into the block, shifted by offset. Metas are skipped, and the result
// starts at 1, so an empty list or one with nothing but metas counts as failure.
int CKadelWrkUtil::StoreEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* list, int64_t offset) {
  if (!wrk || !blk || !list) return 1;
  int result = 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* src = list->GetNext(p);
    if (src->GetStatus() == 0xFF) continue;
    CKadelWrkEvnt* e = nullptr;
    if ((result = CreateWrkEvnt(wrk, blk, &e)) != 0) return result;
    _WRK_EVNT r;
    src->Get(r);
    e->Set(r);
    // The new event owns its bytes rather than aliasing the list's.
    if (r.data && r.length) e->SetMeta(r.metaType, r.data, r.length);
    // A shift to before zero is held at 0: time 100 with offset -240 is stored at 0, and several
    // events can meet there.
    const int64_t t = src->GetTime() + offset;
    e->SetTime(t < 0 ? 0 : t, 1);
    // Sorting comes last because it needs the final time.
    blk->Sort(e, 1);
    result = 0;
  }
  return result;
}

// Looks at neighbouring pairs of a time-ordered list. An exact hit fills out alone; a time between
// two events fills out with the earlier and second with the later one. If no pair fits, out stays
// null and second gets the tail; a list with a single event has no pair and ends the same way.
void CKadelWrkUtil::SearchWrkEvntList(CKadelEvntList* list, int64_t time, CKadelWrkEvnt** out,
                                      CKadelWrkEvnt** second) {
  if (out) *out = nullptr;
  if (second) *second = nullptr;
  if (!list || list->IsEmpty()) return;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* a = list->GetNext(p);
    if (!p) break;
    CKadelWrkEvnt* b = list->GetAt(p);
    if (!a || !b) continue;
    if (a->GetTime() == time) {
      if (out) *out = a;
      return;
    }
    if (b->GetTime() == time) {
      if (out) *out = b;
      return;
    }
    if (a->GetTime() < time && time < b->GetTime()) {
      if (out) *out = a;
      if (second) *second = b;
      return;
    }
  }
  if (second) *second = list->GetTail();
}

// Searches by note number in list order, and the first fitting pair wins. Neighbours may rise or
// fall, so 62 is found between 60 and 64 as well as between 64 and 60; out is the pair's first
// event, not its lower one.
void CKadelWrkUtil::SearchWrkEvntList(CKadelEvntList* list, BYTE note, CKadelWrkEvnt** out,
                                      CKadelWrkEvnt** second) {
  if (out) *out = nullptr;
  if (second) *second = nullptr;
  if (!list || list->IsEmpty()) return;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* a = list->GetNext(p);
    if (!p) break;
    CKadelWrkEvnt* b = list->GetAt(p);
    if (!a || !b) continue;
    const BYTE na = a->GetPost1(), nb = b->GetPost1();
    if (na == note || nb == note) {
      if (out) *out = na == note ? a : b;
      return;
    }
    if ((na < note && note < nb) || (nb < note && note < na)) {
      if (out) *out = a;
      if (second) *second = b;
      return;
    }
  }
  if (second) *second = list->GetTail();
}

// Translates a list into the given work's events by their numbers, keeping the order. Numbers the
// work does not know are left out, so the target can be shorter.
void CKadelWrkUtil::ReLinkEvntList(CKadelWrk* wrk, CKadelEvntList* src, CKadelEvntList* dst) {
  if (!wrk || !src || !dst) return;
  for (POSITION p = src->GetHeadPosition(); p;)
    if (CKadelWrkEvnt* e = wrk->GetEvntOf(src->GetNext(p)->GetEvntNo(), 0)) dst->AddTail(e);
}

void CKadelWrkUtil::ReLinkEvntList2(CKadelWrk* wrk, CKadelEvntList* src, CKadelEvntList* dst) {
  if (!wrk || !src || !dst) return;
  for (POSITION p = src->GetHeadPosition(); p;) {
    const DWORD no = src->GetNext(p)->GetEvntNo();
    CKadelWrkEvnt* e = wrk->GetEvntOf(no, 1);
    if (!e) {
      // Here an unknown number gets a fresh event without an owner, made known to the work through
      // SetEvntPos, so the target has one entry for each source event.
      e = new CKadelWrkEvnt(nullptr, no);
      wrk->SetEvntPos(e);
    }
    dst->AddTail(e);
  }
}

// The list must already be sorted in the same direction. Rising, the search runs from the tail and
// an equal key goes behind those present; falling, it runs from the head and an equal key goes in
// front of them.
POSITION CKadelWrkUtil::SortByKey(CKadelEvntList* list, CKadelWrkEvnt* e, int ascending) {
  if (!list || !e) return nullptr;
  if (ascending) {
    for (POSITION p = list->GetTailPosition(); p;) {
      POSITION here = p;
      if (list->GetPrev(p)->GetPost1() <= e->GetPost1()) return list->InsertAfter(here, e);
    }
    return list->AddHead(e);
  }
  for (POSITION p = list->GetHeadPosition(); p;) {
    POSITION here = p;
    if (list->GetNext(p)->GetPost1() <= e->GetPost1()) return list->InsertBefore(here, e);
  }
  return list->AddTail(e);
}

// Returns 1 even for a null list, so here 1 is no sign of failure as it is elsewhere in the
// toolkit.
int CKadelWrkUtil::SortByKey(CKadelEvntList* list, int ascending) {
  if (list)
    Rebuild(list, [](CKadelEvntList* l, CKadelWrkEvnt* e, int a) { return SortByKey(l, e, a); }, ascending);
  return 1;
}

// At equal times notes stand behind other events and rise by number: a note 62 goes between 60 and
// 64. An event that is no note goes in front of everything already at its time.
POSITION CKadelWrkUtil::SortByTime(CKadelEvntList* list, CKadelWrkEvnt* e) {
  if (!list || !e) return nullptr;
  const bool note = IsNote(e);
  for (POSITION p = list->GetTailPosition(); p;) {
    POSITION here = p;
    const CKadelWrkEvnt* c = list->GetPrev(p);
    if (c->GetTime() < e->GetTime() ||
        (c->GetTime() == e->GetTime() && note && (!IsNote(c) || c->GetPost1() < e->GetPost1())))
      return list->InsertAfter(here, e);
  }
  return list->AddHead(e);
}

int CKadelWrkUtil::SortByTime(CKadelEvntList* list) {
  if (list) Rebuild(list, [](CKadelEvntList* l, CKadelWrkEvnt* e, int) { return SortByTime(l, e); }, 0);
  return 1;
}

// Kind 0 picks the earliest, 1 the latest, 2 the lowest and 3 the highest note; on a tie the first
// in the list wins. With an empty list or an unknown kind, out is not written, so the caller has
// to preset it.
void CKadelWrkUtil::GetEvnt(CKadelEvntList* list, int kind, CKadelWrkEvnt** out) {
  if (!list || list->IsEmpty() || kind < 0 || kind > 3) return;
  CKadelWrkEvnt* best = nullptr;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (!e) continue;
    if (!best) {
      best = e;
      continue;
    }
    const bool better = kind == 0   ? e->GetTime() < best->GetTime()
                        : kind == 1 ? e->GetTime() > best->GetTime()
                        : kind == 2 ? e->GetPost1() < best->GetPost1()
                                    : e->GetPost1() > best->GetPost1();
    if (better) best = e;
  }
  if (best && out) *out = best;
}

// KADEL_NO_TIME serves as the starting maximum and as the answer for an empty list. CreCcTime and
// CrePbTime take that value as nothing to do.
int64_t CKadelWrkUtil::GetFirstTime(CKadelEvntList* list) {
  int64_t t = KADEL_NO_TIME;
  if (!list) return t;
  for (POSITION p = list->GetHeadPosition(); p;) {
    const CKadelWrkEvnt* e = list->GetNext(p);
    if (e->GetTime() < t) t = e->GetTime();
  }
  return t;
}

int CKadelWrkUtil::DelPbTime(CKadelEvntList* list, int64_t time) {
  return DeleteWhere(list, time, [time](CKadelWrkEvnt* e) { return e->GetStatus() == 0xE0 && e->GetTime() == time; });
}

int CKadelWrkUtil::DelPbTimeArea(CKadelEvntList* list, int64_t from, int64_t to) {
  return DeleteWhere(list, to, [from](CKadelWrkEvnt* e) { return e->GetStatus() == 0xE0 && e->GetTime() >= from; });
}

int CKadelWrkUtil::DelContCcTime(CKadelEvntList* list, int64_t time, BYTE cc) {
  return DeleteWhere(list, time, [=](CKadelWrkEvnt* e) {
    return e->GetStatus() == 0xB0 && e->GetPost1() == cc && e->GetTime() == time;
  });
}

int CKadelWrkUtil::DelContCcTimeArea(CKadelEvntList* list, int64_t from, int64_t to, BYTE cc) {
  return DeleteWhere(list, to, [=](CKadelWrkEvnt* e) {
    return e->GetStatus() == 0xB0 && e->GetPost1() == cc && e->GetTime() >= from;
  });
}

// The high and low bytes name the parameter and must both match; the value itself sits in post3.
int CKadelWrkUtil::DelPackedTime(CKadelEvntList* list, int64_t time, BYTE status, BYTE high, BYTE low) {
  return DeleteWhere(list, time, [=](CKadelWrkEvnt* e) {
    return e->GetStatus() == status && e->GetPost1() == high && e->GetPost2() == low && e->GetTime() == time;
  });
}

int CKadelWrkUtil::DelPackedTimeArea(CKadelEvntList* list, int64_t from, int64_t to, BYTE status, BYTE high,
                                     BYTE low) {
  return DeleteWhere(list, to, [=](CKadelWrkEvnt* e) {
    return e->GetStatus() == status && e->GetPost1() == high && e->GetPost2() == low && e->GetTime() >= from;
  });
}

int CKadelWrkUtil::DelPackedTimeArea(CKadelWrkBlk* blk, int64_t from, int64_t to, BYTE status, BYTE high, BYTE low) {
  if (!blk) return 1;
  const int r = DelPackedTimeArea(blk->GetEvntList(), from, to, status, high, low);
  // For status 0x20 with parameter 0/0 the block also keeps condition entries, which
  // ConvToPBFromCent reads as the bend range. They have to go together with the events, or later
  // conversions would use a range that is no longer there.
  if (r == 0 && status == 0x20 && high == 0 && low == 0) {
    _WRK_EVNT rpn;
    rpn.status = 0x20;
    return blk->DelCondPos(rpn, from, to);
  }
  return r;
}

int CKadelWrkUtil::ShiftPbEvnt(CKadelEvntList* list, int64_t from, int64_t to, short shift) {
  return ChangeWhere(list, from, to, [shift](_WRK_EVNT& r) {
    if (r.status != 0xE0) return false;
    // The sum is made as int and limited before the cast: 8000 shifted by 500 gives 8191.
    const int v = GetPitchBend(r) + shift;
    SetPitchBend(r, static_cast<short>(v < -8192 ? -8192 : v > 8191 ? 8191 : v));
    return true;
  });
}

int CKadelWrkUtil::ShiftCcEvnt(CKadelEvntList* list, BYTE cc, int64_t from, int64_t to, short shift) {
  return ChangeWhere(list, from, to, [=](_WRK_EVNT& r) {
    if (r.status != 0xB0 || r.post1 != cc) return false;
    // Controller values stop at the edges, so 120 shifted by 20 gives 127. Shifting back does not
    // restore 120.
    r.post2 = Clamp7(r.post2 + shift);
    return true;
  });
}

int CKadelWrkUtil::ShiftPackedEvnt(CKadelEvntList* list, BYTE status, BYTE high, BYTE low, int64_t from, int64_t to,
                                   short shift) {
  return ChangeWhere(list, from, to, [=](_WRK_EVNT& r) {
    if (r.status != status || r.post1 != high || r.post2 != low) return false;
    r.post3 = Clamp7(r.post3 + shift);
    return true;
  });
}

int CKadelWrkUtil::ShiftPackedEvnt(CKadelWrkBlk* blk, BYTE status, BYTE high, BYTE low, int64_t from, int64_t to,
                                   short shift) {
  if (!blk) return 1;
  const int r = ShiftPackedEvnt(blk->GetEvntList(), status, high, low, from, to, shift);
  // The condition entries of parameter 0/0 move by the same shift, so that they agree with the
  // events.
  if (r == 0 && status == 0x20 && high == 0 && low == 0) {
    _WRK_EVNT rpn;
    rpn.status = 0x20;
    return blk->ShiftCondPos(rpn, from, to, shift);
  }
  return r;
}

int CKadelWrkUtil::CreCcTime(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE cc, BYTE value) {
  // No time means there is nothing to create, which counts as success even without a work or
  // block.
  if (time == KADEL_NO_TIME) return 0;
  CKadelWrkEvnt* e = nullptr;
  const int r = !wrk || !blk ? 1 : CreateWrkEvnt(wrk, blk, &e);
  if (r) {
    ReportErr(zep::kadel::text::kEditStage1, zep::kadel::text::kCreateCcFailed, "CKadelWrkUtil::CreCcTime", "");
    return r;
  }
  e->SetStatus(0xB0);
  e->SetTime(time, 1);
  e->SetPost1(cc);
  e->SetPost2(value);
  blk->Sort(e, 1);
  return 0;
}

int CKadelWrkUtil::CrePbTime(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, char semitones, short value) {
  if (time == KADEL_NO_TIME) return 0;
  CKadelWrkEvnt* e = nullptr;
  const int r = !wrk || !blk ? 1 : CreateWrkEvnt(wrk, blk, &e);
  if (r) {
    ReportErr(zep::kadel::text::kEditStage1, zep::kadel::text::kCreatePbFailed, "CKadelWrkUtil::CrePbTime", "");
    return r;
  }
  // Worked out for the event's own time before the event is filled in.
  const LONG level = CalcPbLevel(blk, time, semitones, value);
  e->SetStatus(0xE0);
  e->SetTime(time, 1);
  _WRK_EVNT rec;
  // Read after status and time are set, because the Set below writes the whole record back.
  e->Get(rec);
  SetPitchBend(rec, static_cast<short>(level));
  e->Set(rec);
  blk->Sort(e, 1);
  return 0;
}
