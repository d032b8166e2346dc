// Paste envelope and thinning of the editing toolkit: a pasted course rises over an attack and
// falls over a release, and a dense course of the block is thinned to a minimum spacing.
#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelWrkUtil.h"
#include "kadel/work/ValueScale.h"

namespace {

using zep::kadel::ScaledKind;

// A null event never matches. The controller number is compared for 0xB0 only, so for bends post1,
// which holds part of the level, cannot spoil the match.
bool OfKind(const CKadelWrkEvnt* e, BYTE status, BYTE post1) {
  return e && e->GetStatus() == status && (status != 0xB0 || e->GetPost1() == post1);
}

// Bends come back as one signed level, every other kind as its post2 byte.
int ValueOf(const CKadelWrkEvnt* e) {
  _WRK_EVNT r;
  e->Get(r);
  return r.status == 0xE0 ? CKadelWrkUtil::GetPitchBend(r) : r.post2;
}

// The whole record is read, changed in one value and written back, so time and the other bytes
// stay. The status must already be set, as it decides where the value goes.
void SetValue(CKadelWrkEvnt* e, int v) {
  _WRK_EVNT r;
  e->Get(r);
  if (r.status == 0xE0)
    CKadelWrkUtil::SetPitchBend(r, static_cast<short>(v));
  else
    r.post2 = static_cast<BYTE>(v);
  e->Set(r);
}

// Controller 10 is pan, whose neutral value lies in the middle; it must be scaled as a centred
// kind or a fade would pull it to one side.
ScaledKind KindOf(BYTE status, BYTE post1) {
  if (status == 0xE0) return ScaledKind::kPitchBend;
  return post1 == 10 ? ScaledKind::kCentredController : ScaledKind::kController;
}

// Scales every event of the kind in [from, to] by the factor its time gives; with
// `skipFrom` the events at `from` are left as they are.
template <class F>
int Ramp(CKadelEvntList* list, BYTE status, BYTE post1, int64_t from, int64_t to, F factor, bool skipFrom = false) {
  // Both edges get an event before scaling starts, so the ramp has a value to work on there even
  // if the course has no change at those times.
  int r = CKadelWrkUtil::CreateWrkEvnt(list, status, post1, from);
  if (!r) r = CKadelWrkUtil::CreateWrkEvnt(list, status, post1, to);
  if (r) return r;
  const ScaledKind kind = KindOf(status, post1);
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (!e || e->GetTime() < from || (skipFrom && e->GetTime() == from)) continue;
    // The walk stops at the first later event, so the list must be in time order.
    if (e->GetTime() > to) break;
    if (OfKind(e, status, post1)) SetValue(e, zep::kadel::ScaleValue(kind, ValueOf(e), factor(e->GetTime()), 0));
  }
  return 0;
}

// Measures each event against the last one kept, not against its neighbour. With spacing 10 and
// times 0, 4, 10, 12, 13, the events at 4 and 12 go; 13 stays because it is the last.
int Thin(CKadelWrkBlk* blk, BYTE status, BYTE cc, int64_t start, int64_t end, WORD spacing) {
  if (!blk || !blk->GetEvntList()) return 1;
  CKadelEvntList course;
  // The final 0 asks for the block's own events instead of copies, which is why removing them
  // below changes the block.
  CKadelWrkUtil::CopyEvntList(blk->GetEvntList(), &course, status, cc, start, end, 0);
  const CKadelWrkEvnt* reference = nullptr;
  for (POSITION p = course.GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = course.GetNext(p);
    if (!reference || !p) {  // the first and the last stay
      reference = e;
      continue;
    }
    if (e->GetTime() < reference->GetTime() + spacing) {
      POSITION at = e->GetPosEvnt();
      if (at && e->GetOwner() == blk)
        blk->Remove(at);
      else
        blk->Remove(e, nullptr);
      delete e;
    } else {
      reference = e;
    }
  }
  return 0;
}

}  // namespace

// With start 0, end 960, attack 240 and release 240, the factor is 0.5 at 120, 1 from 240 to 720,
// and 0.5 again at 840. Events between the two ramps are not touched. Both lengths at 0 mean no
// envelope and count as success.
int CKadelWrkUtil::EgSmfEvntList(CKadelEvntList* list, int64_t start, int64_t end, int64_t, int64_t attack,
                                 int64_t release, BYTE status, BYTE post1) {
  if (!list) return 1;
  if (attack == 0 && release == 0) return 0;
  if (end <= start) return 1;
  const int64_t full = start + attack;
  const int64_t releaseStart = end - release < 0 ? 0 : end - release;
  // A release reaching back to the start or beyond leaves no room for a ramp pair, so the whole
  // list goes to its neutral value.
  if (releaseStart <= start) return Calc0SmgEvntList(list, status, post1);
  double level = 1.0;
  bool attackReachedRelease = false;
  if (attack > 0) {
    // The slope is set by full, but the ramp ends early if the release begins first.
    const int r = AttackEvntList(list, status, post1, start, full, full < releaseStart ? full : releaseStart);
    if (r) return r;
    if (releaseStart <= full) {
      // The release takes over at the height the attack got to: attack 480 from start 0 with the
      // release starting at 240 gives 0.5.
      level = static_cast<double>(releaseStart - start) / attack;
      attackReachedRelease = true;
    }
  }
  if (release <= 0) return attack > 0 ? 0 : 1;
  // Keeps the span below from being zero, which can come about only when the release start was
  // raised to 0.
  if (end - releaseStart <= 0) return 1;
  // Where the attack ended at the release start its event already has the release's level.
  const double span = static_cast<double>(end - releaseStart);
  return Ramp(
      list, status, post1, releaseStart, end, [&](int64_t t) { return level * (1 - (t - releaseStart) / span); },
      attackReachedRelease);
}

int CKadelWrkUtil::AttackEvntList(CKadelEvntList* list, BYTE status, BYTE post1, int64_t start, int64_t full,
                                  int64_t stop) {
  if (!list || full - start <= 0) return 1;
  const double span = static_cast<double>(full - start);
  return Ramp(list, status, post1, start, stop, [&](int64_t t) { return (t - start) / span; });
}

// Falls from level at start to 0 at end. The event at start is scaled too, unlike in the
// overlapping case of EgSmfEvntList.
int CKadelWrkUtil::ReleaseEvntList(CKadelEvntList* list, BYTE status, BYTE post1, int64_t start, int64_t end,
                                   double level) {
  if (!list || end - start <= 0) return 1;
  const double span = static_cast<double>(end - start);
  return Ramp(list, status, post1, start, end, [&](int64_t t) { return level * (1 - (t - start) / span); });
}

// Neutral is 0 for bends, 64 for controller 10 and 0 for other controllers.
int CKadelWrkUtil::Calc0SmgEvntList(CKadelEvntList* list, BYTE status, BYTE post1) {
  if (!list) return 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (OfKind(e, status, post1)) SetValue(e, status == 0xE0 ? 0 : post1 == 10 ? 64 : 0);
  }
  return 0;
}

// Makes sure there is an event at the time without altering the course: the new event repeats the
// value of the last earlier one of its kind, or the default if there is none. An event already
// there is left alone. The list must be in time order.
int CKadelWrkUtil::CreateWrkEvnt(CKadelEvntList* list, BYTE status, BYTE post1, int64_t time) {
  if (!list) return 1;
  int value = status == 0xE0 ? 0 : CKadelUtil::GetDefaultContVal(post1);
  POSITION later = nullptr;
  for (POSITION p = list->GetHeadPosition(); p;) {
    POSITION here = p;
    const CKadelWrkEvnt* e = list->GetNext(p);
    if (!OfKind(e, status, post1)) continue;
    if (e->GetTime() == time) return 0;
    if (e->GetTime() > time) {
      later = here;
      break;
    }
    value = ValueOf(e);
  }
  auto* e = new CKadelWrkEvnt();
  e->SetStatus(status);
  e->SetTime(time, 0);
  e->SetPost3(0);
  e->SetPost4(0);
  if (status != 0xE0) e->SetPost1(post1);
  // Must follow SetStatus, because SetValue reads the status to choose between bend and post2.
  SetValue(e, value);
  if (later)
    list->InsertBefore(later, e);
  else
    list->AddTail(e);
  return 0;
}

// The controller number 0 is a mere filler; matching ignores it for bends.
int CKadelWrkUtil::ResoContPb(CKadelWrk*, CKadelWrkBlk* blk, int64_t start, int64_t end, WORD spacing) {
  return Thin(blk, 0xE0, 0, start, end, spacing);
}

int CKadelWrkUtil::ResoContCc(CKadelWrk*, CKadelWrkBlk* blk, BYTE cc, int64_t start, int64_t end, WORD spacing) {
  return Thin(blk, 0xB0, cc, start, end, spacing);
}
