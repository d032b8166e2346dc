/*
 * Reshapes groups of notes: it stretches lengths until notes nearly meet, merges pairs into one
 * long note, bends that note through the pitches it replaces, or staggers a chord of three or
 * four. Merging takes two stages, ConvToWrkCombine to check the targets and walk the pairs and
 * ConvToWrk2 to delete the absorbed notes. The steps for one pair pass data through member lists
 * and, for bends, through saved range, time and level members, so their order is fixed. Keeping
 * the first note walks forwards, keeping the last walks backwards.
 */
#include "kadel/expr/KadelExpSlur.h"

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpJoin.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"

namespace et = zep::kadel::exptext;
namespace ref = zep::kadel::ref;
namespace join = zep::kadel::join;
using zep::kadel::text::kEditStage1;
using zep::kadel::text::kEditStage2;

// MFC's IsKindOf follows the second argument, so it has to name the class's direct base.
IMPLEMENT_DYNAMIC(CKadelExpArraySlur, CKadelExpArray)
IMPLEMENT_DYNAMIC(CKadelExpArraySlurDur, CKadelExpArraySlur)
IMPLEMENT_DYNAMIC(CKadelExpArrayJoin, CKadelExpArraySlur)
IMPLEMENT_DYNAMIC(CKadelExpArrayTie, CKadelExpArrayJoin)
IMPLEMENT_DYNAMIC(CKadelExpArraySlurPb, CKadelExpArrayJoin)
IMPLEMENT_DYNAMIC(CKadelExpArrayStop, CKadelExpArray)
IMPLEMENT_DYNAMIC(CKadelExpArrayUsrStop, CKadelExpArrayStop)

namespace {
// Lets callers chain from a block that may be null and test just the work pointer.
CKadelWrk* WrkOf(CKadelWrkBlk* blk) { return blk ? blk->GetWrk() : nullptr; }

// The first (last) non-null entry of a list, or null.
CKadelWrkEvnt* Head(CKadelEvntList& list) { return list.IsEmpty() ? nullptr : list.GetHead(); }
// MFC lists must not be asked for a head or tail while empty, hence the test first.
CKadelWrkEvnt* Tail(CKadelEvntList& list) { return list.IsEmpty() ? nullptr : list.GetTail(); }

// Appends the non-null entries of `from`.
void Append(const CKadelEvntList* from, CKadelEvntList* to) {
  // A null source adds nothing. `from` and `to` must be different lists, since walking a list
  // while adding to its tail would not come to an end.
  if (!from) return;
  for (POSITION p = from->GetHeadPosition(); p;)
    if (CKadelWrkEvnt* e = from->GetNext(p)) to->AddTail(e);
}
}  // namespace

// ---- the joining kinds' base ----

void CKadelExpArraySlur::CopyFrom(const CKadelExpArraySlur& other) {
  CKadelExpArray::CopyFrom(other);
  m_type = other.m_type;
}


int CKadelExpArraySlur::IsSameWrkBlkType0() const { return join::SameBlock(GetWrkEvntListPtr(), false); }
int CKadelExpArraySlur::IsSameWrkBlkType1() const { return join::SameBlock(GetWrkEvntListPtr(), true); }

CKadelWrkBlk* CKadelExpArraySlur::GetFirstWrkBlk() const {
  return join::FirstBlock(GetWrkEvntListPtr(), WrkOf(GetMidWrkBlkPtr(0)));
}

// ---- legato by length ----

void CKadelExpArraySlurDur::CopyFrom(const CKadelExpArraySlurDur& other) {
  CKadelExpArraySlur::CopyFrom(other);
  m_gap = other.m_gap;
}

// Sets a note's length to the distance to the next start less the gap. Starts at 0, 480 and 960
// with a gap of 10 give lengths of 470 and 470, and the last note keeps its own. Starts have to
// rise strictly, so two notes at the same time fail. Lengths set before a failure stay set.
int CKadelExpArraySlurDur::CreWrkSlurDur() {
  CKadelEvntList* list = GetWrkEvntListPtr();
  if (!list || list->GetCount() < 2 || !list->GetHead()) return 1;
  POSITION p = list->GetHeadPosition();
  CKadelWrkEvnt* a = list->GetNext(p);
  while (p) {
    CKadelWrkEvnt* b = list->GetNext(p);
    if (!b || b->GetTime() <= a->GetTime()) return 1;
    // The distance is narrowed to 32 bits before the gap is taken off in 64 bits. A gap as large
    // as the distance leaves no length and is refused.
    const int64_t length = static_cast<int64_t>(static_cast<int32_t>(b->GetTime() - a->GetTime())) - m_gap;
    if (length <= 0) return 1;
    a->SetGateTime(length);
    a = b;
  }
  return 0;
}

int CKadelExpArraySlurDur::ConvToWrk() {
  CKadelWrkBlk* blk = GetMidWrkBlkPtr(0);
  CKadelWrk* wrk = WrkOf(blk);
  CKadelEvntList* list = GetWrkEvntListPtr();
  int rc = 1;
  if (wrk && list) {
    // Fewer than two notes leave nothing to connect, which counts as done and is not reported.
    if (list->GetCount() < 2) return 0;
    // Runs before any length is changed, so a list holding something other than notes is reported
    // with the work data untouched.
    if (int bad = CKadelWrkUtil::CheckAllNoteEvnt(wrk, list)) {
      Report(kEditStage1, et::kNotAllNotes, "ConvToWrk -> CheckAllNoteEvnt", "");
      return bad;
    }
    rc = CreWrkSlurDur();
    if (rc == 0) return 0;
  }
  Report(kEditStage1, et::kSlurFailed, "ConvToWrk", "");
  return rc;
}

// ---- ties ----

CKadelExpArrayJoin::~CKadelExpArrayJoin() = default;

void CKadelExpArrayJoin::CopyFrom(const CKadelExpArrayJoin& other) {
  CKadelExpArraySlur::CopyFrom(other);
  m_lists.CopyFrom(other.m_lists);
}

int CKadelExpArrayJoin::SetRefEvntList(CKadelWrk* wrk) { return join::Roots(wrk, m_lists); }
int CKadelExpArrayJoin::SetPrsEvntList(CKadelWrk* wrk) { return join::Present(wrk, m_lists); }

int CKadelExpArrayJoin::ResetRefEvntList0(CKadelWrk* wrk, CKadelWrkEvnt* first, CKadelWrkEvnt* last) {
  return join::Regroup(wrk, m_lists.pair, first, last, false);
}

int CKadelExpArrayJoin::ResetRefEvntList1(CKadelWrk* wrk, CKadelWrkEvnt* first, CKadelWrkEvnt* last) {
  return join::Regroup(wrk, m_lists.pair, first, last, true);
}

// The first entry of the reference list is the note that stays; it grows to the end of the last
// one. Kept at 0 and last at 480 with length 240 gives a length of 720. The list has to be filled
// by SetRefEvntList beforehand.
int CKadelExpArrayTie::GrowWrkNote0(CKadelWrkBlk* blk) {
  if (!WrkOf(blk) || !blk->GetEvntList()) return 1;
  CKadelWrkEvnt *kept = Head(RefEvntList()), *last = Tail(RefEvntList());
  if (!kept || !last) return 1;
  const int64_t gate = last->GetTime() + last->GetGateTime() - kept->GetTime();
  kept->SetGateTime(gate < 0 ? 0 : gate);
  return 0;
}

// The mirror of the keep-first case: the last note stays and is pulled back to the first one's
// start while its end holds still. First at 0 and last at 480 with length 240 gives start 0 and
// length 720.
int CKadelExpArrayJoin::GrowWrkNote1(CKadelWrkBlk* blk) {
  if (!blk || !blk->GetEvntList()) return 1;
  CKadelWrkEvnt *first = Head(m_lists.refs), *last = Tail(m_lists.refs);
  if (!first || !last) return 1;
  // The length is worked out before SetTime because it needs the note's old start.
  last->SetGateTime(last->GetGateTime() + last->GetTime() - first->GetTime());
  last->SetTime(first->GetTime(), 1);
  // Comes after the new time is set, so the owning block handles the note at its new start.
  if (CKadelWrkBlk* owner = last->GetOwner()) owner->Move(last);
  return 0;
}

// The references come first because growing reads them. Regrouping comes last, once the kept note
// has its new length. A failing step ends this pair at once and its code is returned through the
// walk.
int CKadelExpArrayTie::CreWrkTieType0Twin() {
  CKadelWrkBlk* blk = GetFirstWrkBlk();
  CKadelWrk* wrk = WrkOf(blk);
  if (!wrk) return 1;
  if (int rc = SetRefEvntList(wrk)) return rc;
  if (int rc = GrowWrkNote0(blk)) return rc;
  if (int rc = SetPrsEvntList(wrk)) return rc;
  return ResetRefEvntList0(wrk, Head(EvntList2()), Tail(EvntList2()));
}

// Unlike the keep-first form, this one answers 0 in every case. The kept note is moved only if the
// present list has an entry.
int CKadelExpArrayTie::CreWrkTieType1Twin() {
  CKadelWrkBlk* blk = GetFirstWrkBlk();
  CKadelWrk* wrk = WrkOf(blk);
  if (!wrk) return 0;
  SetRefEvntList(wrk);
  SetPrsEvntList(wrk);
  if (Tail(PrsEvntList())) GrowWrkNote1(blk);
  ResetRefEvntList1(wrk, Head(EvntList2()), Tail(EvntList2()));
  return 0;
}

// A twin takes no arguments: it finds its pair in the member lists that are handed to the pair
// walk here. As a template used by two classes, this definition has to stay visible in the same
// source file as its callers.
template <class Twin>
int CKadelExpArrayJoin::Walk(bool backwards, Twin twin) {
  if (!GetOwnerBlk()) return 1;
  return join::Pairs(WrkOf(GetFirstWrkBlk()), GetWrkEvntListPtr(), backwards, (GetType() & KADEL_SLUR_LAST_VELO) != 0,
                     m_lists.pair, twin);
}

int CKadelExpArrayTie::CreWrkTieType0() { return Walk(false, [this] { return CreWrkTieType0Twin(); }); }
int CKadelExpArrayTie::CreWrkTieType1() { return Walk(true, [this] { return CreWrkTieType1Twin(); }); }

// All checks come before the walk, so a refused target list leaves the notes unchanged. The
// absorbed notes still exist when this returns.
int CKadelExpArrayTie::ConvToWrkCombine() {
  CKadelWrk* wrk = WrkOf(GetFirstWrkBlk());
  CKadelEvntList* list = GetWrkEvntListPtr();
  if (!wrk || !list) return 1;
  const char* stage = et::kEditStage1b;
  if (int rc = CKadelWrkUtil::CheckAllNoteEvnt(wrk, list)) {
    Report(stage, et::kNotAllNotes, "ConvToWrkCombine -> CheckAllNoteEvnt", "");
    return rc;
  }
  // Notes of different pitch or from different blocks are refused unless the matching type bit
  // lifts that check. The check that all targets are notes cannot be lifted.
  if (!(GetType() & KADEL_SLUR_ANY_KEY)) {
    if (int rc = CKadelWrkUtil::CheckSameNoteNo(wrk, list)) {
      Report(stage, et::kNotSameNoteNo, "ConvToWrkCombine -> CheckSameNoteNo", "");
      return rc;
    }
  }
  if (!(GetType() & KADEL_SLUR_ANY_BLOCK)) {
    if (int rc = CKadelWrkUtil::CheckSameBlk(wrk, list)) {
      Report(stage, et::kNotSameBlk, "ConvToWrkCombine -> CheckSameBlk", "");
      return rc;
    }
  }
  const int rc = KeepLast() ? CreWrkTieType1() : CreWrkTieType0();
  if (rc)
    Report(stage, KeepLast() ? et::kKeepLastFailed : et::kKeepFirstFailed,
           KeepLast() ? "ConvToWrkCombine => CreWrkTieType1" : "ConvToWrkCombine => CreWrkTieType0", "");
  return rc;
}


int CKadelExpArrayJoin::DelWrkNoteType0(CKadelWrk* wrk) { return join::DeleteAbsorbed(wrk, GetWrkEvntListPtr(), false); }
int CKadelExpArrayJoin::DelWrkNoteType1(CKadelWrk* wrk) { return join::DeleteAbsorbed(wrk, GetWrkEvntListPtr(), true); }

int CKadelExpArrayJoin::ConvToWrk2() {
  // An error already recorded on the expression ends this stage with 0, and no note is deleted.
  if (GetError()) return 0;
  CKadelWrk* wrk = WrkOf(GetFirstWrkBlk());
  if (!wrk) return 1;
  const int rc = KeepLast() ? DelWrkNoteType1(wrk) : DelWrkNoteType0(wrk);
  if (rc)
    Report(kEditStage2, KeepLast() ? et::kKeepLastFailed : et::kKeepFirstFailed,
           KeepLast() ? "ConvToWrk2 => DelWrkNoteType1" : "ConvToWrk2 => DelWrkNoteType0", "");
  return rc;
}

// ---- pitch-bend slurs ----

namespace {
int64_t NotBelowZero(int64_t t) { return t < 0 ? 0 : t; }
// The start of the block's first note at or after `time` (the largest time when none).
int NextNote(CKadelWrkBlk* blk, int64_t time, int64_t* next, int* found) {
  *next = time;
  // `next` is both the search start and the result, so it is preset to `time`.
  return CKadelWrkUtil::GetNearNoteTime2(blk, 3, next, found);
}
}  // namespace

// Bend units per semitone, where 8192 is half of the 14-bit pitch-bend scale and the range is in
// semitones. Adding 0.5 before the cut rounds to the nearest: range 2 gives 4096, range 12 gives
// 683 from 682.67. Range 0 gives 0, which avoids the division and makes later shifts zero.
int CKadelExpArraySlurPb::Unit(LONG range) {
  return range == 0 ? 0 : static_cast<int>(8192.0 / range + 0.5);
}

// Besides growing the kept note, this saves what the later steps need: the time of the note after
// the pair, the bend level there and the bend range. It has to run before any shift, because the
// saved level must be the one from before the bends are changed.
int CKadelExpArraySlurPb::GrowWrkNote0(CKadelWrkBlk* blk) {
  // Defaults for the members in case one of the early returns below is taken.
  m_range = 2;
  m_nextLevel = 0;
  CKadelEvntList& pair = EvntList2();
  if (!WrkOf(blk) || !blk->GetEvntList() || !Tail(pair)) return 1;
  CKadelWrkEvnt* b = Tail(pair);
  int64_t next = 0;
  int found = 0;
  if (int rc = NextNote(blk, b->GetTime() + b->GetGateTime(), &next, &found)) return rc;
  m_nextTime = next > 0 ? next : 0;
  m_range = CKadelWrkUtil::GetPbRange(blk, b->GetTime());
  m_nextLevel = CKadelWrkUtil::GetPbLevel(blk->GetEvntList(), m_nextTime);
  CKadelWrkEvnt *kept = Head(RefEvntList()), *last = Tail(RefEvntList());
  if (!kept || !last) return 1;
  const int64_t gate = last->GetTime() + last->GetGateTime() - kept->GetTime();
  kept->SetGateTime(gate < 0 ? 0 : gate);
  return 0;
}

namespace {
// The four entries the shifts need: head, second, second-last and tail.
bool Ends(CKadelEvntList& pair, CKadelWrkEvnt** second, CKadelWrkEvnt** secondLast) {
  // With exactly two entries the second is also the tail and the second-last is also the head, so
  // the callers work on a plain pair without a special case.
  if (pair.GetCount() < 2 || !pair.GetHead() || !pair.GetTail()) return false;
  POSITION p = pair.GetHeadPosition();
  pair.GetNext(p);
  *second = pair.GetAt(p);
  POSITION q = pair.GetTailPosition();
  pair.GetPrev(q);
  *secondLast = pair.GetAt(q);
  return *second && *secondLast;
}
}  // namespace

// Carries over the pitch change the group already has, so that the new note starts from the
// group's current bend. Head key 60 and tail key 62 at range 12 give 2 * 683 = 1366, applied from
// the new note's start up to the next note.
int CKadelExpArraySlurPb::ShiftWrkPitch0(CKadelWrk* wrk, CKadelWrkBlk* blk) {
  CKadelWrkEvnt *second = nullptr, *secondLast = nullptr;
  if (!blk || !blk->GetEvntList() || !Ends(EvntList2(), &second, &secondLast)) return 1;
  CKadelWrkEvnt* b = Tail(EvntList2());
  CKadelWrkEvnt* root = nullptr;
  if (int rc = ref::Root(wrk, secondLast, &root)) return rc;
  BYTE head = 255, tail = 255;
  ref::KeyHead(wrk, root, &head);
  ref::KeyTail(wrk, root, &tail);
  // A negative start is clamped, as the shift must not begin before tick 0.
  const int64_t from = NotBelowZero(b->GetTime());
  int64_t to = 0;
  int found = 0;
  if (int rc = NextNote(blk, b->GetTime() + b->GetGateTime(), &to, &found)) return rc;
  if (to <= 0) to = 0;
  const long shift = static_cast<long>(tail - head) * Unit(CKadelWrkUtil::GetPbRange(blk, from));
  return CKadelWrkUtil::ShiftPbEvnt(blk->GetEvntList(), from, to, join::Amount(shift));
}

// Adds the interval between the two notes on top of what ShiftWrkPitch0 applied. With p's tail key
// 62, c's head key 65 and range 12 the step is 3 * 683 = 2049; together with the earlier 1366 that
// makes 3415, the five semitones from 60 to 65. It relies on m_range and m_nextTime from
// GrowWrkNote0.
int CKadelExpArraySlurPb::CreWrkPitchBend0(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt* p, CKadelWrkEvnt* c) {
  if (!wrk || !blk || !c || !blk->GetEvntList()) return 1;
  BYTE head = 255, tail = 255;
  ref::KeyHead(wrk, c, &head);
  ref::KeyTail(wrk, p, &tail);
  const long step = static_cast<long>(head - tail) * Unit(m_range);
  const int64_t t = c->GetTime();
  // HoldLevel has to precede the shift, as both work on the same bend list from this tick on.
  if (int rc = join::HoldLevel(wrk, blk, t)) return rc;
  return CKadelWrkUtil::ShiftPbEvnt(blk->GetEvntList(), t, m_nextTime, join::Amount(step));
}

// Puts back the level saved in m_nextLevel, so the shifts made for the pair do not carry into the
// following note. The tick is cleared first, which leaves the restored level as its one bend. The
// search is repeated here and not taken from m_nextTime because the found flag decides where the
// level goes.
int CKadelExpArraySlurPb::CreWrkLastPitchBend0(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt* b) {
  if (!wrk || !blk || !b || !blk->GetEvntList()) return 1;
  int64_t next = 0;
  int found = 0;
  const int64_t end = b->GetTime() + b->GetGateTime();
  if (int rc = NextNote(blk, end, &next, &found)) return rc;
  // Without a later note the level comes back where the joined note ends: the channel would
  // otherwise play on bent.
  if (!found) next = NotBelowZero(end);
  const int64_t from = NotBelowZero(next);
  CKadelWrkUtil::DelPbTimeArea(blk->GetEvntList(), from, next);
  return CKadelWrkUtil::CrePbTime(wrk, blk, from, 0, m_nextLevel);
}

// GrowWrkNote0 saves the old level before the two shifts change the list, and the last-bend step
// restores it after them. Regrouping follows the key lookups because those read the reference
// chains of the notes.
int CKadelExpArraySlurPb::CreWrkPitchType0Twin() {
  CKadelWrkBlk* blk = GetFirstWrkBlk();
  CKadelWrk* wrk = WrkOf(blk);
  if (!wrk) return 1;
  if (int rc = SetRefEvntList(wrk)) return rc;
  if (int rc = GrowWrkNote0(blk)) return rc;
  if (int rc = ShiftWrkPitch0(wrk, blk)) return rc;
  if (int rc = SetPrsEvntList(wrk)) return rc;
  CKadelEvntList& pair = EvntList2();
  if (int rc = CreWrkPitchBend0(wrk, blk, Head(pair), Tail(pair))) return rc;
  CreWrkLastPitchBend0(wrk, blk, Tail(pair));
  return ResetRefEvntList0(wrk, Head(pair), Tail(pair));
}

// Fixes the bend level at the start of the pair's notes before anything is shifted. A pair without
// a single non-null entry counts as a failure.
int CKadelExpArraySlurPb::SetWrkPbAllNote(CKadelWrk* wrk, CKadelWrkBlk* blk) {
  if (!wrk || !blk || !blk->GetEvntList()) return 1;
  int seen = 0;
  for (POSITION p = EvntList2().GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = EvntList2().GetNext(p);
    if (!e) continue;
    if (int rc = join::HoldLevel(wrk, blk, e->GetTime())) return rc;
    ++seen;
  }
  return seen ? 0 : 1;
}

// The kept note has the last pitch, so the earlier stretch is bent by head minus tail. If the
// second note's group runs from 62 to 64 at range 12, the first stretch moves by -2 * 683 = -1366.
int CKadelExpArraySlurPb::ShiftWrkPitch1(CKadelWrk* wrk, CKadelWrkBlk* blk) {
  CKadelWrkEvnt *second = nullptr, *secondLast = nullptr;
  if (!blk || !blk->GetEvntList() || !Ends(EvntList2(), &second, &secondLast)) return 1;
  CKadelWrkEvnt* root = nullptr;
  if (int rc = ref::Root(wrk, second, &root)) return rc;
  BYTE head = 255, tail = 255;
  ref::KeyHead(wrk, root, &head);
  ref::KeyTail(wrk, root, &tail);
  const int64_t from = NotBelowZero(Head(EvntList2())->GetTime());
  const int64_t to = NotBelowZero(second->GetTime());
  const long shift = static_cast<long>(head - tail) * Unit(CKadelWrkUtil::GetPbRange(blk, from));
  if (int rc = join::HoldLevel(wrk, blk, from)) return rc;
  // The shift stops one tick before the second note starts, which leaves the level at that start
  // alone.
  return CKadelWrkUtil::ShiftPbEvnt(blk->GetEvntList(), from, to - 1, join::Amount(shift));
}

// Bends the stretch of q by the interval from r's head key to q's tail key: 60 against 62 is -2
// semitones. Following the group shift of -2 in ShiftWrkPitch1, the note kept at 64 sounds as 60
// there. Note starts are read here, so this runs before GrowWrkNote1 moves a note.
int CKadelExpArraySlurPb::CreWrkPitchBend1(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt* r, CKadelWrkEvnt* q) {
  if (!wrk || !blk || !r || !q || !blk->GetEvntList()) return 1;
  BYTE head = 255, tail = 255;
  ref::KeyTail(wrk, q, &tail);
  ref::KeyHead(wrk, r, &head);
  // Note numbers lie between 0 and 127, so their difference fits a signed char. GetPitchSft
  // converts it to bend units at q's time.
  const long shift = CKadelWrkUtil::GetPitchSft(blk, q->GetTime(), static_cast<char>(tail - head));
  const int64_t t = r->GetTime();
  if (int rc = join::HoldLevel(wrk, blk, t)) return rc;
  const int64_t from = NotBelowZero(q->GetTime());
  const int64_t to = t <= 1 ? 0 : t - 1;
  // The stretch ends one tick before r, whose own level was held above. If q does not start before
  // r there is nothing to shift.
  if (from <= to) CKadelWrkUtil::ShiftPbEvnt(blk->GetEvntList(), from, to, join::Amount(shift));
  m_firstTime = q->GetTime();
  // Read after the shift, so the saved level already contains the bend that belongs to q's start.
  m_firstLevel = CKadelWrkUtil::GetPbLevel(blk->GetEvntList(), q->GetTime());
  return 0;
}

// Writes the level saved by CreWrkPitchBend1 at the start of the joined note again, clearing the
// tick first so that a single bend remains. The twin calls it after the kept note has been moved.
int CKadelExpArraySlurPb::CreWrkFirstPitchBend1(CKadelWrk* wrk, CKadelWrkBlk* blk) {
  if (!wrk || !blk || !blk->GetEvntList()) return 0;
  const int64_t from = NotBelowZero(m_firstTime);
  CKadelWrkUtil::DelPbTimeArea(blk->GetEvntList(), from, m_firstTime);
  return CKadelWrkUtil::CrePbTime(wrk, blk, from, 0, m_firstLevel);
}

// Levels are held first, then the first stretch is shifted, and the kept note moves after the
// interval bend has used the old starts. Failures in the bend steps are returned; a missing owner
// or work data counts as done.
int CKadelExpArraySlurPb::CreWrkPitchType1Twin() {
  CKadelWrkBlk* blk = GetFirstWrkBlk();
  CKadelWrk* wrk = WrkOf(blk);
  if (!GetOwnerBlk() || !wrk) return 0;
  SetRefEvntList(wrk);
  if (int rc = SetWrkPbAllNote(wrk, blk)) return rc;
  if (int rc = ShiftWrkPitch1(wrk, blk)) return rc;
  SetPrsEvntList(wrk);
  CKadelEvntList& present = PrsEvntList();
  if (Tail(present)) {
    // GetPrev returns the tail and steps p back, so p is null when the list has one entry. In that
    // case q stays null and the interval bend is skipped.
    POSITION p = present.GetTailPosition();
    CKadelWrkEvnt* r = present.GetPrev(p);
    CKadelWrkEvnt* q = p ? present.GetAt(p) : nullptr;
    if (q) {
      if (int rc = CreWrkPitchBend1(wrk, blk, r, q)) return rc;
    }
    if (int rc = GrowWrkNote1(blk)) return rc;
    if (int rc = CreWrkFirstPitchBend1(wrk, blk)) return rc;
  }
  ResetRefEvntList1(wrk, Head(EvntList2()), Tail(EvntList2()));
  return 0;
}

int CKadelExpArraySlurPb::CreWrkPitchType0() { return Walk(false, [this] { return CreWrkPitchType0Twin(); }); }
int CKadelExpArraySlurPb::CreWrkPitchType1() { return Walk(true, [this] { return CreWrkPitchType1Twin(); }); }

// Bends are written to the list of a single block, so targets spread over several blocks are
// refused, with no type bit to lift that. Pitches are not compared as they are for ties, since
// bridging different keys is what the bends do.
int CKadelExpArraySlurPb::ConvToWrkCombine() {
  const char* stage = et::kEditStage1b;
  const bool last = KeepLast();
  if (!(last ? IsSameWrkBlkType1() : IsSameWrkBlkType0())) {
    Report(stage, et::kNotInOneBlk, last ? "ConvToWrkCombine => IsSameWrkBlkType1" : "ConvToWrkCombine => IsSameWrkBlkType0",
           "");
    return 1;
  }
  const int rc = last ? CreWrkPitchType1() : CreWrkPitchType0();
  if (rc)
    Report(stage, last ? et::kKeepLastFailed : et::kKeepFirstFailed,
           last ? "ConvToWrkCombine => CreWrkPitchType1" : "ConvToWrkCombine => CreWrkPitchType0", "");
  return rc;
}

int CKadelExpUtil::GetExpArraySlurPbParam(CKadelExpArraySlurPb* e, CStringList& params) {
  if (!e) return 1;
  // The type is appended after the events' text, and not at all if that text fails.
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(e->GetType()));
  return 0;
}

// ---- chord stops ----

CKadelExpArrayStop::CKadelExpArrayStop(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets,
                                       char direction, DWORD directionTime, DWORD allowableTime)
    : CKadelExpArray(owner, evntNo, targets), m_direction(direction), m_directionTime(directionTime),
      m_allowableTime(allowableTime) {
  // Stop addresses notes by index, so the order made here decides which notes sound early and
  // which late.
  if (GetWrkEvntListPtr()) CKadelWrkUtil::SortByKey(GetWrkEvntListPtr(), 1);
}

void CKadelExpArrayStop::CopyFrom(const CKadelExpArrayStop& other) {
  CKadelExpArray::CopyFrom(other);
  m_direction = other.m_direction;
  m_directionTime = other.m_directionTime;
  m_allowableTime = other.m_allowableTime;
}

CKadelWrkEvnt* CKadelExpArrayStop::At(int index) const {
  CKadelEvntList* list = GetWrkEvntListPtr();
  // FindIndex gives null for an index past the end, so callers get null and not a wrong note.
  POSITION p = list ? list->FindIndex(index) : nullptr;
  return p ? list->GetAt(p) : nullptr;
}

int CKadelExpArrayStop::AtLeastAllowable(CKadelWrkEvnt* e, const char* where) {
  if (!e) {
    DispErrMsg(kEditStage1, et::kLimitFailed, where, "");
    return 1;
  }
  // Raises short and even negative lengths to the minimum; longer ones are left alone.
  if (e->GetGateTime() < static_cast<int64_t>(m_allowableTime)) e->SetGateTime(m_allowableTime);
  return 0;
}

// Moves the start to t and keeps the end: a note at 490 with length 470 moved to 480 gets length
// 480. The length is worked out before SetTime because it needs the old start. A note that ended
// before t gets length 0.
int CKadelExpArrayStop::ResetWrkTime(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t, int index) {
  CKadelWrkEvnt* e = At(index);
  if (!wrk || !blk || !e) return 1;
  const int64_t gate = e->GetTime() + e->GetGateTime() - t;
  e->SetGateTime(gate < 0 ? 0 : gate);
  e->SetTime(t, 1);
  return 0;
}

// Makes the note end m_allowableTime after the later group starts. With t = 480, a direction time
// of 60 and an allowable time of 30 it ends at 570, so it overlaps the group starting at 540 by 30
// ticks.
int CKadelExpArrayStop::ContractWrkDuration(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t, int index) {
  CKadelWrkEvnt* e = At(index);
  if (!wrk || !blk || !e) return 1;
  e->SetGateTime(t + m_directionTime + m_allowableTime - e->GetTime());
  return AtLeastAllowable(e, "ContractWrkDuration");
}

// Delays the start by the direction time and keeps the end: 480 with length 480 and a delay of 60
// becomes 540 with length 420. A note too short for the delay ends later than before, because the
// minimum length is applied.
int CKadelExpArrayStop::ShiftWrkTime(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t, int index) {
  CKadelWrkEvnt* e = At(index);
  if (!wrk || !blk || !e) return 1;
  const int64_t start = t + m_directionTime;
  e->SetGateTime(e->GetTime() + e->GetGateTime() - start);
  e->SetTime(start, 1);
  return AtLeastAllowable(e, "ShiftWrkTime");
}

// The chord's earliest start is the common time for all steps. Changes made before a failing step
// stay.
int CKadelExpArrayStop::Stop(int count) {
  CKadelEvntList* list = GetWrkEvntListPtr();
  CKadelWrkBlk* blk = GetMidWrkBlkPtr(0);
  CKadelWrk* wrk = WrkOf(blk);
  if (!GetOwnerBlk() || !list || !wrk || list->GetCount() != count) return 1;
  // The time search works on a copy without null entries, so the stored list and its index order
  // stay out of its reach.
  CKadelEvntList copy;
  Append(list, &copy);
  int64_t t = 0;
  if (int rc = CKadelWrkUtil::GetFirstTime(&copy, &t)) {
    DispErrMsg(et::kOperationStage, et::kNoFirstTime, "CKadelWrkUtil::GetFirstTime", "");
    return rc;
  }
  // The sign gives the side to start from; 0 gives none and fails before any note is changed.
  if (m_direction == 0) return 1;
  // Which notes start at the chord's start and are shortened, and which follow.
  const bool up = m_direction > 0;
  const int first = up ? 0 : 2;
  const int second = up ? count - 2 : 0;  // the later group's first index
  enum Step { kReset, kContract, kShift };
  struct Op {
    Step step;
    int index;
  };
  // With three notes the middle one is just moved to the chord's start and keeps its end, so it
  // sounds under both sides. Upwards, note 0 is shortened and note 2 delayed; downwards they swap.
  const Op three[] = {{kReset, first}, {kContract, first}, {kReset, 1}, {kShift, up ? 2 : 0}};
  // With four notes two are shortened and two delayed. Upwards `first` is 0 and `second` 2, so
  // notes 0 and 1 sound first; downwards 2 and 3 do.
  const Op four[] = {{kReset, first},    {kContract, first},      {kReset, first + 1},
                     {kContract, first + 1}, {kShift, second}, {kShift, second + 1}};
  const Op* ops = count == 3 ? three : four;
  const int n = count == 3 ? 4 : 6;
  for (int i = 0; i < n; ++i) {
    const Op& op = ops[i];
    const int rc = op.step == kReset      ? ResetWrkTime(wrk, blk, t, op.index)
                   : op.step == kContract ? ContractWrkDuration(wrk, blk, t, op.index)
                                          : ShiftWrkTime(wrk, blk, t, op.index);
    if (rc) return rc;
  }
  return 0;
}

int CKadelExpArrayStop::CreWrkNoteStop3() { return Stop(3); }
int CKadelExpArrayStop::CreWrkNoteStop4() { return Stop(4); }

// Other chord sizes count as done and are neither changed nor reported. A null list keeps the
// initial 1 and is reported.
int CKadelExpArrayStop::ConvToWrk() {
  CKadelEvntList* list = GetWrkEvntListPtr();
  int rc = 1;
  if (list) {
    if (list->GetCount() == 3) rc = CreWrkNoteStop3();
    else if (list->GetCount() == 4) rc = CreWrkNoteStop4();
    else return 0;
    if (rc == 0) return 0;
  }
  Report(et::kOperationStage, et::kOperationFailed, "ConvToOpe", "");
  return rc;
}

// A null text becomes an empty one, and null positions leave the members at their defaults.
CKadelExpArrayUsrStop::CKadelExpArrayUsrStop(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets,
                                             const char* text, BYTE dummy, const CKadelMeas* pos,
                                             const CKadelMeas* end, char direction, DWORD directionTime,
                                             DWORD allowableTime)
    : CKadelExpArrayStop(owner, evntNo, targets, direction, directionTime, allowableTime),
      m_text(text ? text : ""), m_dummy(dummy) {
  if (pos) m_pos = *pos;
  if (end) m_end = *end;
}

void CKadelExpArrayUsrStop::CopyFrom(const CKadelExpArrayUsrStop& other) {
  CKadelExpArrayStop::CopyFrom(other);
  m_text = other.m_text;
  m_dummy = other.m_dummy;
  m_pos = other.m_pos;
  m_end = other.m_end;
}

// ---- parameter texts ----

int CKadelExpUtil::GetExpArraySlurDurParam(CKadelExpArraySlurDur* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(e->GetType()));
  params.AddTail(et::Num(e->GetGap()));
  return 0;
}

int CKadelExpUtil::GetExpArrayTieParam(CKadelExpArrayTie* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(e->GetType()));
  return 0;
}

namespace {
// The direction goes through signed char, so a downward -1 prints as -1 even where plain char is
// unsigned. The times are written as signed 32-bit numbers, so a value above 2147483647 comes out
// negative.
void StopValues(const CKadelExpArrayStop* e, CStringList& params) {
  params.AddTail(et::Num(static_cast<signed char>(e->GetDirection())));
  params.AddTail(et::Num(static_cast<int32_t>(e->GetDirectionTime())));
  params.AddTail(et::Num(static_cast<int32_t>(e->GetAllowableTime())));
}
}  // namespace

int CKadelExpUtil::GetExpArrayStopParam(CKadelExpArrayStop* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  StopValues(e, params);
  return 0;
}

// Writes the quoted text, the number and both positions first, then the same three closing values
// as the plain chord stop.
int CKadelExpUtil::GetExpArrayUsrStopParam(CKadelExpArrayUsrStop* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail("\"" + e->GetStrDummy() + "\"");
  params.AddTail(et::Num(e->GetDummy()));
  params.AddTail(et::Meas(e->Pos()));
  params.AddTail(et::Meas(e->End()));
  StopValues(e, params);
  return 0;
}
