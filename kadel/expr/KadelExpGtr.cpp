/*
 * Turns a run of joined notes into one long note and writes pitch-bend events that carry it
 * through the pitches of the others. ConvToWrkCombine checks the targets, then CreWrkPitchType0 or
 * CreWrkPitchType1 passes join::Pairs a callback to the matching Twin method, which works on
 * m_lists.pair. A Twin shifts the bends already in the block, writes one Step per neighbouring
 * pair of notes, and finally sets the level at the edge of the joined note. m_lists, m_range and
 * the restore and first-note members carry results from one call to the next, so the order of
 * calls matters. ConvToWrk2 removes the absorbed notes afterwards.
 */
#include "kadel/expr/KadelExpGtr.h"

#include <cstdlib>

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"

namespace et = zep::kadel::exptext;
namespace ref = zep::kadel::ref;
namespace join = zep::kadel::join;

// The second name has to be the direct base class, because MFC's IsKindOf walks this chain.
IMPLEMENT_DYNAMIC(CKadelExpPitchGtr, CKadelExpPitch)
IMPLEMENT_DYNAMIC(CKadelExpPitchGtrBend, CKadelExpPitchGtr)
IMPLEMENT_DYNAMIC(CKadelExpPitchGtrSlide, CKadelExpPitchGtr)

namespace {
int64_t Clamped(int64_t t) { return t <= 0 ? 0 : t; }
CKadelWrk* WrkOf(CKadelWrkBlk* blk) { return blk ? blk->GetWrk() : nullptr; }
// The start of the block's first note at or after `time` (the largest time when none).
int64_t NextOn(CKadelWrkBlk* blk, int64_t time, bool* found = nullptr) {
  int f = 0;
  int64_t t = time;
  // t is both the time searched from and the result, so it must be loaded before the call.
  CKadelWrkUtil::GetNearNoteTime2(blk, 3, &t, &f);
  if (found) *found = f != 0;
  return t;
}
// 255 remains when KeyHead stores no key. Tail starts from the same value, so two missing keys
// differ by 0 semitones.
BYTE Head(CKadelWrk* wrk, CKadelWrkEvnt* e) {
  BYTE k = 255;
  ref::KeyHead(wrk, e, &k);
  return k;
}
BYTE Tail(CKadelWrk* wrk, CKadelWrkEvnt* e) {
  BYTE k = 255;
  ref::KeyTail(wrk, e, &k);
  return k;
}
CKadelWrkEvnt* Root(CKadelWrk* wrk, CKadelWrkEvnt* e) {
  CKadelWrkEvnt* r = nullptr;
  ref::Root(wrk, e, &r);
  return r;
}
}  // namespace

// Copies the settings and the note lists. Working values such as m_range and m_shift are left
// alone, because a combine pass sets them before it reads them.
void CKadelExpPitchGtr::CopyFrom(const CKadelExpPitchGtr& other) {
  CKadelExpPitch::CopyFrom(other);
  m_startTime = other.m_startTime;
  m_endTime = other.m_endTime;
  m_upCurve = other.m_upCurve;
  m_downCurve = other.m_downCurve;
  m_devide = other.m_devide;
  m_lists.CopyFrom(other.m_lists);
}

CKadelWrkBlk* CKadelExpPitchGtr::GetFirstTargetWrkBlk() const {
  return join::FirstBlock(GetWrkEvntListPtr(), WrkOf(GetMidWrkBlkPtr(0)));
}

// Where the bend towards this note starts. The sum is made in unsigned 32-bit arithmetic, where
// wrapping is defined, then read as signed and clamped: a note at 100 with m_startTime -120 gives
// -20, hence 0, while a note at 480 gives 360.
int64_t CKadelExpPitchGtr::S(const CKadelWrkEvnt* e) const {
  return Clamped(static_cast<int32_t>(static_cast<uint32_t>(e->GetTime()) + static_cast<uint32_t>(m_startTime)));
}
int64_t CKadelExpPitchGtr::E(const CKadelWrkEvnt* e) const {
  return Clamped(static_cast<int32_t>(static_cast<uint32_t>(e->GetTime()) + static_cast<uint32_t>(m_endTime)));
}
int CKadelExpPitchGtr::Unit() const { return m_range == 0 ? 0 : static_cast<int>(8192.0 / m_range + 0.5); }

// ---- keeping the first note ----

int CKadelExpPitchGtr::GrowWrkNote0(CKadelWrkBlk* blk) {
  m_curKey = 0;
  m_range = 2;
  m_shift = 0;
  m_restoreLevel = 0;
  CKadelWrkEvnt *first = m_lists.pair.GetHead(), *last = m_lists.pair.GetTail();
  m_curKey = first->GetPost1();
  // The restore point is the next note start at or after the end of the last note; bends up to
  // there belong to the joined note.
  m_restoreTime = Clamped(NextOn(blk, last->GetTime() + last->GetGateTime()));
  m_range = CKadelWrkUtil::GetPbRange(blk, last->GetTime());
  // Must be read before ShiftWrkPitch0 and the bend steps alter the list, otherwise the altered
  // level would be restored.
  m_restoreLevel = CKadelWrkUtil::GetPbLevel(blk->GetEvntList(), m_restoreTime);
  CKadelWrkEvnt *kept = m_lists.refs.GetHead(), *end = m_lists.refs.GetTail();
  // The kept note is stretched to the end of the last one: starts at 480 and 960 with a last gate
  // of 240 give 960 + 240 - 480 = 720.
  const int64_t gate = end->GetTime() + end->GetGateTime() - kept->GetTime();
  kept->SetGateTime(gate < 0 ? 0 : gate);
  return 0;
}

// Moves the bends already under the last note by the distance between the two ends of the root of
// the note before it. Needs two notes in the pair list, else returns 1.
int CKadelExpPitchGtr::ShiftWrkPitch0(CKadelWrk* wrk, CKadelWrkBlk* blk) {
  POSITION q = m_lists.pair.GetTailPosition();
  CKadelWrkEvnt* l = m_lists.pair.GetPrev(q);
  CKadelWrkEvnt* before = q ? m_lists.pair.GetAt(q) : nullptr;
  if (!before || !l) return 1;
  CKadelWrkEvnt* root = Root(wrk, before);
  const int64_t t0 = Clamped(l->GetTime());
  const int64_t te = Clamped(NextOn(blk, l->GetTime() + l->GetGateTime()));
  m_range = CKadelWrkUtil::GetPbRange(blk, t0);
  // Uses the m_range set just above: a root running from key 60 to key 61 with range 2 gives 1 *
  // 4096.
  m_shift = static_cast<LONG>(Tail(wrk, root) - Head(wrk, root)) * Unit();
  return CKadelWrkUtil::ShiftPbEvnt(blk->GetEvntList(), t0, te, join::Amount(m_shift));
}

// Bends from the end pitch of p to the start pitch of n. With range 12, a distance of 3 semitones
// and a base of 100, the target is 3 * 683 + 100 = 2149.
int CKadelExpPitchGtr::CreWrkPitchBend0(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt* p, CKadelWrkEvnt* n,
                                        bool last, char curve) {
  const short diff = static_cast<short>(Head(wrk, n) - Tail(wrk, p));
  CKadelEvntList* list = blk->GetEvntList();
  const short level = CKadelWrkUtil::GetPbLevel(list, S(n));
  const short base = last ? 0 : level;
  const short target = join::Amount(static_cast<long>(Unit()) * diff + base);
  // Later bends are raised first, from E(n) + 1 on, so that the events Step is about to write up
  // to E(n) are not shifted as well.
  CKadelWrkUtil::ShiftPbEvnt(list, E(n) + 1, m_restoreTime, target);
  if (int rc = Step(wrk, blk, S(n), E(n), base, target, static_cast<short>(std::abs(diff)), curve)) return rc;
  m_curKey = n->GetPost1();
  return 0;
}

int CKadelExpPitchGtr::CreWrkLastPitchBend0(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt* l) {
  bool found = false;
  const int64_t end = l->GetTime() + l->GetGateTime();
  const int64_t next = NextOn(blk, end, &found);
  // Without a later note the level comes back where the joined note ends: the channel would
  // otherwise play on bent.
  const int64_t from = Clamped(found ? next : end);
  // Clears the bend at the restore point before a new one is written there, so that two levels do
  // not compete at one time.
  CKadelWrkUtil::DelPbTimeArea(blk->GetEvntList(), from, found ? next : from);
  return CKadelWrkUtil::CrePbTime(wrk, blk, from, 0, m_restoreLevel);
}

int CKadelExpPitchGtr::CreWrkPitchType0Twin() {
  CKadelWrkBlk* blk = GetFirstTargetWrkBlk();
  CKadelWrk* wrk = WrkOf(blk);
  if (!wrk || !blk->GetEvntList()) return 1;
  // GrowWrkNote0 reads m_lists.refs without a check, so a failure here has to end the pass first.
  if (int rc = join::Roots(wrk, m_lists)) return rc;
  GrowWrkNote0(blk);
  // Also sets the m_range from which CreWrkPitchBend0 derives its unit.
  if (int rc = ShiftWrkPitch0(wrk, blk)) return rc;
  if (int rc = join::Present(wrk, m_lists)) return rc;
  const int count = m_lists.present.GetCount();
  int index = 0;
  POSITION p = m_lists.present.GetHeadPosition();
  CKadelWrkEvnt* prev = p ? m_lists.present.GetNext(p) : nullptr;
  while (p) {
    CKadelWrkEvnt* n = m_lists.present.GetNext(p);
    ++index;
    // Equal keys count as rising and take the up curve.
    const char curve = n->GetPost1() >= prev->GetPost1() ? m_upCurve : m_downCurve;
    if (int rc = CreWrkPitchBend0(wrk, blk, prev, n, index >= count - 1, curve)) return rc;
    prev = n;
  }
  // Comes after the loop, since the steps shift bends up to m_restoreTime and would move the
  // restored level too.
  CreWrkLastPitchBend0(wrk, blk, m_lists.pair.GetTail());
  return join::Regroup(wrk, m_lists.pair, m_lists.pair.GetHead(), m_lists.pair.GetTail(), false);
}

// ---- keeping the last note ----

int CKadelExpPitchGtr::ShiftWrkPitch1(CKadelWrk* wrk, CKadelWrkBlk* blk) {
  // Counterpart of ShiftWrkPitch0: here the first note's bends, up to one before the second note,
  // are moved by the second note's root. Fewer than two notes return 1.
  POSITION p = m_lists.pair.GetHeadPosition();
  CKadelWrkEvnt* f = m_lists.pair.GetNext(p);
  CKadelWrkEvnt* s = p ? m_lists.pair.GetAt(p) : nullptr;
  if (!f || !s) return 1;
  CKadelWrkEvnt* root = Root(wrk, s);
  const int64_t t0 = Clamped(f->GetTime()), t1 = Clamped(s->GetTime());
  m_range = CKadelWrkUtil::GetPbRange(blk, t0);
  m_shift = static_cast<LONG>(Head(wrk, root) - Tail(wrk, root)) * Unit();
  join::HoldLevel(wrk, blk, t0);
  return CKadelWrkUtil::ShiftPbEvnt(blk->GetEvntList(), t0, t1 - 1, join::Amount(m_shift));
}

// Works backwards: l is the later note and e the one before it. Bends under e are shifted so that
// e's pitch sounds from the kept last note, then Step leads back to the level of l.
int CKadelExpPitchGtr::CreWrkPitchBend1(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt* l, CKadelWrkEvnt* e,
                                        bool first, char curve) {
  CKadelEvntList* list = blk->GetEvntList();
  // Negative when the line rises: from key 60 to key 62 this is -2, as the kept upper note must be
  // bent down to sound the lower one.
  const int semitones = Tail(wrk, e) - Head(wrk, l);
  const BYTE kept = first ? l->GetPost1() : m_keptKey;
  const short shift = static_cast<short>(CKadelWrkUtil::GetPitchSft(blk, e->GetTime(), static_cast<char>(semitones)));
  const int64_t s = S(l), end = E(l);
  // Both edges are held before anything is shifted, because the shifts below stop at s and the
  // level at end is read afterwards.
  join::HoldLevel(wrk, blk, s);
  join::HoldLevel(wrk, blk, end);
  if (s != l->GetTime()) CKadelWrkUtil::DelPbTime(list, l->GetTime());
  CKadelWrkUtil::ShiftPbEvnt(list, Clamped(e->GetTime()), s <= 1 ? 0 : s - 1, shift);
  // Matters when the bend starts before l. The previous round shifted from l's own time on, so the
  // stretch from s up to l still needs that round's shift.
  if (!first) CKadelWrkUtil::ShiftPbEvnt(list, s, l->GetTime() - 1, m_lastShift);
  const short level = CKadelWrkUtil::GetPbLevel(list, s - 1);
  const short atEnd = CKadelWrkUtil::GetPbLevel(list, end);
  // The start is relative to the level at the end of the step: 1000 before and 200 at the end give
  // a step from 800 to 0.
  if (int rc = Step(wrk, blk, s, end, join::Amount(level - atEnd), 0, static_cast<short>(std::abs(semitones)), curve))
    return rc;
  // Handed to the next, earlier round; after the last round these describe the first note, which
  // CreWrkFirstPitchBend1 uses.
  m_firstTime = e->GetTime();
  m_keptKey = kept;
  m_lastShift = shift;
  m_firstLevel = CKadelWrkUtil::GetPbLevel(list, e->GetTime());
  return 0;
}

int CKadelExpPitchGtr::CreWrkFirstPitchBend1(CKadelWrk* wrk, CKadelWrkBlk* blk) {
  if (!wrk || !blk || !blk->GetEvntList()) return 0;
  CKadelWrkUtil::DelPbTimeArea(blk->GetEvntList(), Clamped(m_firstTime), m_firstTime);
  return CKadelWrkUtil::CrePbTime(wrk, blk, Clamped(m_firstTime), 0, m_firstLevel);
}

int CKadelExpPitchGtr::CreWrkPitchType1Twin() {
  CKadelWrkBlk* blk = GetFirstTargetWrkBlk();
  CKadelWrk* wrk = WrkOf(blk);
  if (!wrk || !blk->GetEvntList()) return 1;
  if (int rc = join::Roots(wrk, m_lists)) return rc;
  // Levels are held at the note starts before ShiftWrkPitch1 moves the bends of the first note.
  for (POSITION p = m_lists.pair.GetHeadPosition(); p;)
    if (CKadelWrkEvnt* e = m_lists.pair.GetNext(p)) join::HoldLevel(wrk, blk, e->GetTime());
  if (int rc = ShiftWrkPitch1(wrk, blk)) return rc;
  if (int rc = join::Present(wrk, m_lists)) return rc;
  POSITION p = m_lists.present.GetTailPosition();
  CKadelWrkEvnt* l = p ? m_lists.present.GetPrev(p) : nullptr;
  bool first = true;
  while (p) {
    CKadelWrkEvnt* e = m_lists.present.GetPrev(p);
    const char curve = l->GetPost1() >= e->GetPost1() ? m_upCurve : m_downCurve;
    if (int rc = CreWrkPitchBend1(wrk, blk, l, e, first, curve)) return rc;
    first = false;
    l = e;
  }
  // The kept last note starts where the first started.
  CKadelWrkEvnt *from = m_lists.refs.GetHead(), *kept = m_lists.refs.GetTail();
  // The gate must be computed before SetTime, as it uses the old start: starts at 480 and 960 with
  // gate 240 give 720, so the end stays at 1200.
  kept->SetGateTime(kept->GetGateTime() + kept->GetTime() - from->GetTime());
  kept->SetTime(from->GetTime(), 1);
  if (CKadelWrkBlk* owner = kept->GetOwner()) owner->Move(kept);
  CreWrkFirstPitchBend1(wrk, blk);
  return join::Regroup(wrk, m_lists.pair, m_lists.pair.GetHead(), m_lists.pair.GetTail(), true);
}

// ---- the passes ----

int CKadelExpPitchGtr::CreWrkPitchType0() {
  // The callback takes no arguments; it finds its notes in m_lists.pair, which is passed by
  // reference here.
  if (!GetOwnerBlk()) return 1;
  return join::Pairs(WrkOf(GetFirstTargetWrkBlk()), GetWrkEvntListPtr(), false, (GetType() & 2) != 0, m_lists.pair,
                     [this] { return CreWrkPitchType0Twin(); });
}

int CKadelExpPitchGtr::CreWrkPitchType1() {
  if (!GetOwnerBlk()) return 1;
  return join::Pairs(WrkOf(GetFirstTargetWrkBlk()), GetWrkEvntListPtr(), true, (GetType() & 2) != 0, m_lists.pair,
                     [this] { return CreWrkPitchType1Twin(); });
}

int CKadelExpPitchGtr::ConvToWrkCombine() {
  const bool last = (GetType() & 1) != 0;
  const char* stage = et::kEditStage1b;
  if (!join::SameBlock(GetWrkEvntListPtr(), last)) {
    Report(stage, et::kNotInOneBlk, last ? "ConvToWrkCombine => IsSameWrkBlkType1" : "ConvToWrkCombine => IsSameWrkBlkType0",
           "");
    return 1;
  }
  const char* where = last ? "ConvToWrkCombine => CreWrkPitchType1" : "ConvToWrkCombine => CreWrkPitchType0";
  const char* detail = last ? et::kKeepLastFailed : et::kKeepFirstFailed;
  // Refused before any bend is written, so the work data is still unchanged by this pass.
  if (m_devide == 0) {
    Report(stage, detail, where, "Devide = 0");
    return 1;
  }
  const int rc = last ? CreWrkPitchType1() : CreWrkPitchType0();
  if (rc) Report(stage, detail, where, "");
  return rc;
}

int CKadelExpPitchGtr::ConvToWrk2() {
  // After an error the notes were not joined, so nothing is deleted and the pass counts as done.
  if (GetError()) return 0;
  CKadelWrk* wrk = WrkOf(GetFirstTargetWrkBlk());
  if (!wrk) return 1;
  const bool last = (GetType() & 1) != 0;
  const int rc = join::DeleteAbsorbed(wrk, GetWrkEvntListPtr(), last);
  if (rc)
    Report(zep::kadel::text::kEditStage2, last ? et::kKeepLastFailed : et::kKeepFirstFailed,
           last ? "ConvToWrk2 => DelWrkNoteType1" : "ConvToWrk2 => DelWrkNoteType0", "");
  return rc;
}

// Draws one continuous curve as pitch bend (MIDI status 0xE0); the semitone count is not needed
// for that.
int CKadelExpPitchGtrBend::Step(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, short from, short to,
                                short, char curve) {
  return CKadelWrkUtil::CrePitchCrv(wrk, blk, 1, 0, 2, 0, start, end, end, 0xE0, from, to, curve, GetDevide());
}

// Unlike the bend, passes on the number of semitones crossed, which is unsigned in effect:
// CreWrkPitchBend0 and CreWrkPitchBend1 take the absolute value.
int CKadelExpPitchGtrSlide::Step(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, short from, short to,
                                 short semitones, char curve) {
  return CKadelWrkUtil::CrePitchGtrSlide(wrk, blk, start, end, from, to, semitones, curve, GetDevide());
}

// ---- parameter texts ----

int CKadelExpPitchGtr::GtrParam(CStringList& params) const {
  // The order of the entries is the parameter order of the text form, with the target notes first.
  if (int rc = EventsParam(params)) return rc;
  params.AddTail(et::Num(GetType()));
  params.AddTail(et::Num(m_startTime));
  params.AddTail(et::Num(m_endTime));
  // Whether plain char is signed depends on the compiler; the cast keeps a curve of -10 from being
  // written as 246.
  params.AddTail(et::Num(static_cast<signed char>(m_upCurve)));
  params.AddTail(et::Num(static_cast<signed char>(m_downCurve)));
  params.AddTail(et::Num(m_devide));
  return 0;
}

int CKadelExpUtil::GetExpPitchGtrBendParam(CKadelExpPitchGtrBend* e, CStringList& params) {
  return e ? e->GtrParam(params) : 1;
}
int CKadelExpUtil::GetExpPitchGtrSlideParam(CKadelExpPitchGtrSlide* e, CStringList& params) {
  return e ? e->GtrParam(params) : 1;
}
