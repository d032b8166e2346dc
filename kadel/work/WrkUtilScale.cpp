// Event list scaling and repetition of the editing toolkit: controller and pitch-bend values
// scaled, times stretched, shifted and laid end to end, closing and opening events, and lists
// brought from their own tempo to the song's.
#include <cmath>

#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelWrkUtil.h"
#include "kadel/work/ValueScale.h"

namespace {

using zep::kadel::ScaledKind;

// For values from 0 up, halves round up: 2.4 gives 2 and 2.5 gives 3.
int64_t HalfUp(double v) { return static_cast<int64_t>(std::trunc(v + 0.5)); }

// Scales one controller or pitch-bend event; others are left alone.
void Scale(CKadelWrkEvnt* e, double factor, int added, BYTE centred) {
  _WRK_EVNT r;
  e->Get(r);
  if (r.status == 0xB0) {
    r.post2 = static_cast<BYTE>(zep::kadel::ScaleValue(
        centred == 1 ? ScaledKind::kCentredController : ScaledKind::kController, r.post2, factor, added));
  } else if (r.status == 0xE0) {
    CKadelWrkUtil::SetPitchBend(
        r, static_cast<short>(zep::kadel::ScaleValue(ScaledKind::kPitchBend, CKadelWrkUtil::GetPitchBend(r), factor,
                                                     added)));
  } else {
    return;
  }
  e->Set(r);
}

// A free-standing copy that owns its data, at another time.
CKadelWrkEvnt* CopyAt(const CKadelWrkEvnt* e, int64_t time) {
  auto* c = new CKadelWrkEvnt();
  *c = *e;
  c->SetTime(time, 0);
  return c;
}

double RandomFactor(WORD percent, WORD randomPercent) {
  return (1 + CKadelUtil::Rand1() * randomPercent * 0.01) * percent * 0.01;
}

// Refills the list with its own events laid end to end. Times count from 0, and from and to only
// set the length: events at 0, 240 and 480 over a length of 1000 become 0, 240, 480, 720 and 960.
void Repeat(CKadelEvntList* list, BYTE status, BYTE cc, int64_t from, int64_t to, BYTE centred, WORD percent,
            WORD randomPercent, bool scaled) {
  if (!list || to <= from) return;
  CKadelEvntList pattern;
  // The list is both source and target, so the pattern has to be copied before the list is
  // emptied.
  CKadelWrkUtil::CopyEvntList(list, &pattern, status, cc);
  CKadelWrkUtil::DelEvntList(list);
  list->RemoveAll();
  // The last event's time is the length of one pass. If it is 0 or the pattern is empty, the
  // offset could never advance, so the loop is not entered and the list stays empty.
  const int64_t period = pattern.IsEmpty() ? 0 : pattern.GetTail()->GetTime();
  const int64_t span = to - from;
  for (int64_t offset = 0; period > 0; offset += period) {
    // Drawn once per pass, so the events of one pass share a factor while the passes can differ.
    const double factor = scaled ? RandomFactor(percent, randomPercent) : 1.0;
    int64_t reached = 0;
    bool first = true;
    for (POSITION p = pattern.GetHeadPosition(); p;) {
      const CKadelWrkEvnt* e = pattern.GetNext(p);
      // The pass's opening event takes the place of the previous pass's closing one.
      if (first && e->GetTime() == 0 && !list->IsEmpty()) delete list->RemoveTail();
      first = false;
      reached = e->GetTime() + offset;
      if (reached > span) break;
      CKadelWrkEvnt* added = CopyAt(e, reached);
      if (scaled) CKadelWrkUtil::MagEvnt(added, factor, centred);
      list->AddTail(added);
    }
    if (reached > span) break;
  }
  CKadelWrkUtil::DelEvntList(&pattern);
}

}  // namespace

void CKadelWrkUtil::MagEvntList(CKadelEvntList* list, WORD percent, BYTE centred) {
  if (!list || percent == 100) return;
  for (POSITION p = list->GetHeadPosition(); p;)
    if (CKadelWrkEvnt* e = list->GetNext(p)) Scale(e, percent * 0.01, 0, centred);
}

void CKadelWrkUtil::MagEvntList(CKadelEvntList* list, WORD percent, WORD randomPercent, BYTE centred) {
  if (!list || (percent == 100 && randomPercent == 0)) return;
  const double factor = RandomFactor(percent, randomPercent);
  for (POSITION p = list->GetHeadPosition(); p;)
    if (CKadelWrkEvnt* e = list->GetNext(p)) Scale(e, factor, 0, centred);
}

void CKadelWrkUtil::MagEvnt(CKadelWrkEvnt* e, double factor, BYTE centred) {
  if (!e || factor == 1.0) return;
  Scale(e, factor, 0, centred);
}

void CKadelWrkUtil::MagAddEvntList(CKadelEvntList* list, int64_t from, int64_t to, WORD percent, short added,
                                   BYTE centred) {
  if (!list || (percent == 100 && added == 0)) return;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (e && e->GetTime() >= from && e->GetTime() <= to) Scale(e, percent * 0.01, added, centred);
  }
}

// The first event stays put as the base and the distances to it are scaled. Base 100, an event at
// 300 and 150 percent give a distance of 300, so the event moves to 400; if to - from is under
// 300, it is dropped instead.
void CKadelWrkUtil::TimeMagEvntList(CKadelEvntList* list, WORD percent, int64_t from, int64_t to) {
  if (!list) return;
  const CKadelWrkEvnt* base = nullptr;
  for (POSITION p = list->GetHeadPosition(); p;) {
    POSITION here = p;
    CKadelWrkEvnt* e = list->GetNext(p);
    if (!e) continue;
    if (!base) {
      base = e;
      continue;
    }
    const int64_t d = HalfUp(static_cast<double>(e->GetTime() - base->GetTime()) * percent * 0.01);
    if (d <= to - from) {
      _WRK_EVNT r;
      e->Get(r);
      r.time = base->GetTime() + d;
      e->Set(r);
    } else {
      list->RemoveAt(here);
      // An event with an owner still belongs to its block, so only free-standing ones are deleted
      // here.
      if (!e->GetOwner()) delete e;
    }
  }
}

// Scales the times from 0 so that the last event lands on to - from: with the last at 480 and a
// length of 960, an event at 120 moves to 240.
int CKadelWrkUtil::ExpsEvntList(CKadelEvntList* list, int64_t from, int64_t to) {
  if (!list || list->IsEmpty() || !list->GetTail()) return 0;
  const int64_t last = list->GetTail()->GetTime();
  // A last event at 0 or before gives nothing to stretch against.
  if (last <= 0) return 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (!e) continue;
    const int64_t t = HalfUp(static_cast<double>(e->GetTime()) * static_cast<double>(to - from) / last);
    e->SetTime(t < 0 ? 0 : t, 0);
  }
  return 0;
}

void CKadelWrkUtil::ShiftTimeEvntList(CKadelEvntList* list, int64_t shift) {
  if (!list) return;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (!e) continue;
    _WRK_EVNT r;
    e->Get(r);
    // Times stop at 0, so a shift of -100 puts events at 40 and 150 on 0 and 50, and shifting back
    // does not restore their distance.
    r.time = r.time + shift < 0 ? 0 : r.time + shift;
    e->Set(r);
  }
}

void CKadelWrkUtil::RepEvntList(CKadelEvntList* list, BYTE status, BYTE cc, int64_t from, int64_t to) {
  Repeat(list, status, cc, from, to, 0, 100, 0, false);
}

void CKadelWrkUtil::RepEvntList(CKadelEvntList* list, BYTE status, BYTE cc, BYTE centred, WORD percent,
                                WORD randomPercent, int64_t from, int64_t to) {
  Repeat(list, status, cc, from, to, centred, percent, randomPercent, true);
}

// The copy goes to the tail unsorted, so time must not lie before the last event if the list is to
// stay in order. With reset the copy carries a neutral value: 64 for a centred controller, 0 for
// any other controller or a bend.
void CKadelWrkUtil::DupLastEvntList(CKadelEvntList* list, int64_t time, int reset, int centred) {
  if (!list || list->IsEmpty() || !list->GetTail()) return;
  CKadelWrkEvnt* copy = CopyAt(list->GetTail(), time);
  if (reset) {
    _WRK_EVNT r;
    copy->Get(r);
    if (r.status == 0xB0) r.post2 = centred ? 64 : 0;
    if (r.status == 0xE0) SetPitchBend(r, 0);
    copy->Set(r);
  }
  list->AddTail(copy);
}

// The copy goes to the front unsorted, so time must not lie after the present first event if order
// is to hold.
void CKadelWrkUtil::AddInitEvntList(CKadelEvntList* list, int64_t time) {
  if (!list || list->IsEmpty() || !list->GetHead()) return;
  list->AddHead(CopyAt(list->GetHead(), time));
}

int CKadelWrkUtil::CopyEvntListByTempo(CKadelWrk* wrk, int64_t time, CKadelEvntList* src, CKadelEvntList* dst) {
  if (!wrk || !src || !dst || wrk->GetCount() == 0) return 0;
  CKadelWrkTrk* first = wrk->GetTrkAt(0);
  if (!first) return 0;
  // A first track without blocks plays at the default tempo.
  const DWORD song =
      first->GetCount() ? GetCurrentTempo(first->GetBlkAt(0), time) : CKadelUtil::GetDefaultTempo();
  // One ratio, read at the given time, serves the whole list. A source tempo value half the song's
  // gives 0.5, so an event at 480 moves to 240. A song tempo of 0 is replaced by 1 to avoid
  // dividing by zero.
  const double ratio = static_cast<double>(GetCurrentTempo(src, time)) / (song ? song : 1);
  for (POSITION p = src->GetHeadPosition(); p;) {
    const CKadelWrkEvnt* e = src->GetNext(p);
    if (!e) continue;
    const int64_t t = HalfUp(static_cast<double>(e->GetTime()) * ratio);
    CKadelWrkEvnt* c = CopyAt(e, t < 0 ? 0 : t);
    // A note's length has to shrink or grow with its start time, or notes would overlap or leave
    // gaps.
    if (e->GetStatus() == 0x90) c->SetGateTime(HalfUp(static_cast<double>(e->GetGateTime()) * ratio));
    dst->AddTail(c);
  }
  return 0;
}
