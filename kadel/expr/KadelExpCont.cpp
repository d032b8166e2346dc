/*
 * Turns the controller expressions into control change events in the work blocks, and lists their
 * parameters as texts. For the note kinds, ConvToWrk calls Convert, which decodes the type bits
 * into switches; ForNotes then hands over one note at a time, and the work ends in Place or, for
 * curves, in Curve. The position kinds work on the middle work block instead: Start and End turn
 * the stored positions into ticks before the events are created, shifted or scaled. Results are 0
 * for success, and a non-zero one travels up to ConvToWrk, which reports it. Where an earlier
 * value has to come back, it is read before the first event is deleted or written, because the
 * later steps would change what the lookup finds.
 */
#include "kadel/expr/KadelExpCont.h"

#include <cstdint>

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"

namespace et = zep::kadel::exptext;

// The second argument is the direct base, and MFC's IsKindOf follows this chain. A class put
// between two others needs its own entry here, and the entry of the class below it has to name it
// as the new base.
IMPLEMENT_DYNAMIC(CKadelExpStresCont, CKadelExpStres)
IMPLEMENT_DYNAMIC(CKadelExpStresContCc, CKadelExpStresCont)
IMPLEMENT_DYNAMIC(CKadelExpStresContCcNote, CKadelExpStresContCc)
IMPLEMENT_DYNAMIC(CKadelExpStresContCcNoteCreAbs, CKadelExpStresContCcNote)
IMPLEMENT_DYNAMIC(CKadelExpStresContCcNoteCreAbs2, CKadelExpStresContCcNoteCreAbs)
IMPLEMENT_DYNAMIC(CKadelExpStresContCcNoteCreRel, CKadelExpStresContCcNote)
IMPLEMENT_DYNAMIC(CKadelExpStresContCcNoteCreRel2, CKadelExpStresContCcNoteCreRel)
IMPLEMENT_DYNAMIC(CKadelExpStresContCcNoteCrv, CKadelExpStresContCcNote)
IMPLEMENT_DYNAMIC(CKadelExpStresContCcTime, CKadelExpStresContCc)
IMPLEMENT_DYNAMIC(CKadelExpStresContCcTimeAbs, CKadelExpStresContCcTime)
IMPLEMENT_DYNAMIC(CKadelExpStresContCcTimeRelFix, CKadelExpStresContCcTime)
IMPLEMENT_DYNAMIC(CKadelExpStresContCcTimeRel, CKadelExpStresContCcTime)
IMPLEMENT_DYNAMIC(CKadelExpStresContCcTimeRelAreaFix, CKadelExpStresContCcTimeRel)
IMPLEMENT_DYNAMIC(CKadelExpStresContCcTimeRelCrv, CKadelExpStresContCcTimeRel)

namespace {
// Stands for "no end" wherever a tick is expected. Adding 1 to it would overflow a signed 64-bit
// value, so code that may hold it goes through After or tests for it first.
constexpr int64_t kUnbounded = INT64_MAX;
// Offsets may be negative and reach before the start of the piece: a note at 100 with an offset of
// -300 gives -200, which becomes 0. An unbounded time passes through unchanged.
int64_t NotBelowZero(int64_t t) { return t < 0 ? 0 : t; }
// The tick after `t`; an unbounded time stays unbounded.
int64_t After(int64_t t) { return t == kUnbounded ? t : t + 1; }
}  // namespace

// The CopyFrom methods form a chain: the base copies its part first, then the level adds its own
// fields. A new field has to be added at its own level, or copies keep their old value for it.
void CKadelExpStresContCc::CopyFrom(const CKadelExpStresContCc& other) {
  CKadelExpStres::CopyFrom(other);
  m_cc = other.m_cc;
}

void CKadelExpStresContCcNote::CopyFrom(const CKadelExpStresContCcNote& other) {
  CKadelExpStresContCc::CopyFrom(other);
  m_type = other.m_type;
}

// The frame shared by the note kinds: a kind supplies Convert and, if the standard text does not
// fit, FailureDetail. The result code is handed back unchanged after the report. Nothing is rolled
// back, so events written before the failing step stay in the block.
int CKadelExpStresContCcNote::ConvToWrk() {
  const int rc = Convert();
  if (rc) Report(zep::kadel::text::kEditStage1, FailureDetail(), "ConvToWrk => CreWrkContCc", "");
  return rc;
}

const char* CKadelExpStresContCcNote::FailureDetail() const { return et::kCcAtTimeFailed; }

int64_t CKadelExpStresContCcNote::NextNote(CKadelWrkBlk* blk, int64_t time, int* found) {
  int64_t next = time;
  *found = 0;
  // An error of the search is treated like "no next note". Callers therefore need to look only at
  // `found`, and the unbounded result lets a clearing or shifting run to the end of the block.
  if (CKadelWrkUtil::GetNearNoteTime2(blk, 13, &next, found) != 0 || !*found) {
    *found = 0;
    return kUnbounded;
  }
  return next;
}

int CKadelExpStresContCcNote::ReturnPoint(CKadelWrkBlk* blk, int64_t t, int64_t gate, BYTE fromEnd, LONG timeR,
                                          int64_t* back, int* found) {
  // Only 0 and 1 are accepted; a larger value fails before anything is searched.
  if (fromEnd > 1) return 1;
  // With a note at 480, a gate of 240 and `fromEnd` set, the search starts from 720. If the next
  // note is at 960 and `timeR` is -10, the return point is 950. Without `fromEnd` a note at 600
  // would already be taken, giving 590.
  const int64_t next = NextNote(blk, fromEnd ? t + gate : t, found);
  *back = *found ? NotBelowZero(next + timeR) : kUnbounded;
  return 0;
}

BYTE CKadelExpStresContCcNote::ValueAt(CKadelWrkBlk* blk, int64_t time) const {
  // The lookup leaves out events at the very tick it is given, so the extra 1 makes an event
  // exactly at `time` count. `time` must not be the unbounded value, since the addition would
  // overflow; Place calls this only when a next note was found.
  return CKadelWrkUtil::GetFrontContVal(blk->GetEvntList(), time + 1, GetContNo());
}

// The common end of the fixed and shifted kinds. The order matters: read the old value, replace
// the event at `start`, treat the events in between, then put the old value back. `clear` wins
// over `shift` when both are set, and with neither the events in between stay as they are. A
// failing step returns at once.
int CKadelExpStresContCcNote::Place(CKadelWrkBlk* blk, int64_t start, int64_t back, int found, BYTE value, BYTE restore,
                                    BYTE clear, BYTE shift, short add) {
  if (!GetOwnerBlk() || !blk) return 1;
  CKadelWrk* wrk = blk->GetWrk();
  CKadelEvntList* list = blk->GetEvntList();
  if (!wrk || !list) return 1;
  const BYTE cc = GetContNo();
  back = NotBelowZero(back);
  // Read before anything changes; only a point that exists gets its value back.
  const BYTE old = restore && found ? ValueAt(blk, back) : 0;
  // An event of this controller already at `start` is removed first, so that the new value does
  // not stand beside an old one on the same tick.
  if (int rc = CKadelWrkUtil::DelContCcTime(blk, start, cc)) return rc;
  if (int rc = CKadelWrkUtil::CreContCcTime(wrk, blk, start, cc, value)) return rc;
  // The stretch in between ends one tick before the return point. An unbounded end is kept as it
  // is, as subtracting would turn it into an ordinary tick.
  const int64_t last = back == kUnbounded ? kUnbounded : back - 1;
  if (clear) {
    // With `restore` the clearing includes the return point, because its value is written anew
    // below. For a start at 480 and a return at 960 it covers 481 to 960; without `restore` it
    // stops at 959 and an event at 960 survives.
    if (int rc = CKadelWrkUtil::DelContCcTimeArea(list, start + 1, restore ? back : last, cc)) return rc;
  } else if (shift) {
    if (int rc = CKadelWrkUtil::ShiftCcEvnt(list, cc, start + 1, last, add)) return rc;
  }
  if (!restore) return 0;
  // After clearing, the return point is already empty. In the other cases an event there still has
  // to go before the old value is written. Shifting stopped short of this point, so the value that
  // comes back is the unshifted one.
  if (!clear && found)
    if (int rc = CKadelWrkUtil::DelContCcTime(blk, back, cc)) return rc;
  return found ? CKadelWrkUtil::CreContCcTime(wrk, blk, back, cc, old) : 0;
}

// ---- fixed value ----

void CKadelExpStresContCcNoteCreAbs::CopyFrom(const CKadelExpStresContCcNoteCreAbs& other) {
  CKadelExpStresContCcNote::CopyFrom(other);
  m_time = other.m_time;
  m_value = other.m_value;
}

// The type bits switch things off: type 0 restores and clears, type 1 only clears, type 2 only
// restores, and type 3 just sets the value.
int CKadelExpStresContCcNoteCreAbs::Convert() { return CreWrkContCc((GetType() & 1) ? 0 : 1, (GetType() & 2) ? 0 : 1); }

int CKadelExpStresContCcNoteCreAbs::CreWrkContCc(BYTE restore, BYTE clear) {
  return ForNotes([&](CKadelWrkBlk* blk, CKadelWrkEvnt* e) {
    // The note's own time is passed beside the start because the next note is searched from the
    // note, not from the start. With a note at 480 and an offset of -20 the value is set at 460; a
    // search from there would find the note at 480 itself as the next one.
    return CreWrkContCc(blk, NotBelowZero(e->GetTime() + m_time), e->GetTime(), restore, clear);
  });
}

int CKadelExpStresContCcNoteCreAbs::CreWrkContCc(CKadelWrkBlk* blk, int64_t start, int64_t t, BYTE restore,
                                                 BYTE clear) {
  if (!blk) return 1;
  int found = 0;
  const int64_t next = NextNote(blk, t, &found);
  return Place(blk, start, next, found, m_value, restore, clear, 0, 0);
}

void CKadelExpStresContCcNoteCreAbs2::CopyFrom(const CKadelExpStresContCcNoteCreAbs2& other) {
  CKadelExpStresContCcNoteCreAbs::CopyFrom(other);
  m_timeR = other.m_timeR;
}

int CKadelExpStresContCcNoteCreAbs2::Convert() {
  // Bits 1 and 2 switch off restoring and clearing as in the base kind, while bit 4 switches
  // something on: the next note is then searched from the note's end instead of its start.
  return CreWrkContCc((GetType() & 1) ? 0 : 1, (GetType() & 2) ? 0 : 1, (GetType() & 4) ? 1 : 0);
}

int CKadelExpStresContCcNoteCreAbs2::CreWrkContCc(BYTE restore, BYTE clear, BYTE fromEnd) {
  return ForNotes([&](CKadelWrkBlk* blk, CKadelWrkEvnt* e) {
    return CreWrkContCc(blk, NotBelowZero(e->GetTime() + GetTime()), e->GetTime(), e->GetGateTime(), restore, clear,
                        fromEnd);
  });
}

int CKadelExpStresContCcNoteCreAbs2::CreWrkContCc(CKadelWrkBlk* blk, int64_t start, int64_t t, int64_t gate,
                                                  BYTE restore, BYTE clear, BYTE fromEnd) {
  if (!blk) return 1;
  int64_t back = 0;
  int found = 0;
  if (int rc = ReturnPoint(blk, t, gate, fromEnd, m_timeR, &back, &found)) return rc;
  return Place(blk, start, back, found, GetVal(), restore, clear, 0, 0);
}

// ---- shifted value ----

void CKadelExpStresContCcNoteCreRel::CopyFrom(const CKadelExpStresContCcNoteCreRel& other) {
  CKadelExpStresContCcNote::CopyFrom(other);
  m_time = other.m_time;
  m_add = other.m_add;
}

BYTE CKadelExpStresContCcNoteCreRel::Shifted(CKadelWrkBlk* blk, int64_t start) const {
  // The cast keeps a negative add negative even where plain char is unsigned. The sum is formed as
  // int and then limited, so 120 with an add of 20 gives 127 and 10 with an add of -20 gives 0,
  // with no wrap in the BYTE.
  const int v = ValueAt(blk, start) + static_cast<signed char>(m_add);
  return static_cast<BYTE>(v < 0 ? 0 : v > 127 ? 127 : v);
}

int CKadelExpStresContCcNoteCreRel::Convert() {
  const BYTE type = GetType();
  // Bit 2 turns clearing off, and only then does bit 4 matter: type 0 clears the events up to the
  // return point, type 2 shifts them by the add, and type 6 leaves them untouched. Bit 1 turns
  // restoring off in all three cases.
  return CreWrkContCc((type & 1) ? 0 : 1, (type & 2) ? 0 : 1, (type & 2) && !(type & 4) ? 1 : 0);
}

int CKadelExpStresContCcNoteCreRel::CreWrkContCc(BYTE restore, BYTE clear, BYTE shift) {
  return ForNotes([&](CKadelWrkBlk* blk, CKadelWrkEvnt* e) {
    return CreWrkContCc(blk, NotBelowZero(e->GetTime() + m_time), e->GetTime(), restore, clear, shift);
  });
}

int CKadelExpStresContCcNoteCreRel::CreWrkContCc(CKadelWrkBlk* blk, int64_t start, int64_t t, BYTE restore, BYTE clear,
                                                 BYTE shift) {
  if (!blk || !blk->GetEvntList()) return 1;
  int found = 0;
  const int64_t next = NextNote(blk, t, &found);
  // Shifted is evaluated as an argument, so it reads the value in force at `start` before Place
  // deletes the event there. Reading it later would lose an event lying exactly on `start`.
  return Place(blk, start, next, found, Shifted(blk, start), restore, clear, shift, static_cast<signed char>(m_add));
}

void CKadelExpStresContCcNoteCreRel2::CopyFrom(const CKadelExpStresContCcNoteCreRel2& other) {
  CKadelExpStresContCcNoteCreRel::CopyFrom(other);
  m_timeR = other.m_timeR;
}

int CKadelExpStresContCcNoteCreRel2::Convert() {
  const BYTE type = GetType();
  // The same decoding as in the base kind, with bit 8 added for searching the next note from the
  // note's end. Bit 4 is taken by the shift switch here, unlike in the fixed kind with a return
  // offset.
  return CreWrkContCc((type & 1) ? 0 : 1, (type & 2) ? 0 : 1, (type & 2) && !(type & 4) ? 1 : 0, (type & 8) ? 1 : 0);
}

int CKadelExpStresContCcNoteCreRel2::CreWrkContCc(BYTE restore, BYTE clear, BYTE shift, BYTE fromEnd) {
  return ForNotes([&](CKadelWrkBlk* blk, CKadelWrkEvnt* e) {
    return CreWrkContCc(blk, NotBelowZero(e->GetTime() + GetTime()), e->GetTime(), e->GetGateTime(), restore, clear,
                        shift, fromEnd);
  });
}

int CKadelExpStresContCcNoteCreRel2::CreWrkContCc(CKadelWrkBlk* blk, int64_t start, int64_t t, int64_t gate,
                                                  BYTE restore, BYTE clear, BYTE shift, BYTE fromEnd) {
  if (!blk || !blk->GetEvntList()) return 1;
  int64_t back = 0;
  int found = 0;
  if (int rc = ReturnPoint(blk, t, gate, fromEnd, m_timeR, &back, &found)) return rc;
  return Place(blk, start, back, found, Shifted(blk, start), restore, clear, shift, static_cast<signed char>(GetAdd()));
}

// ---- curve ----

void CKadelExpStresContCcNoteCrv::CopyFrom(const CKadelExpStresContCcNoteCrv& other) {
  CKadelExpStresContCcNote::CopyFrom(other);
  m_start = other.m_start;
  m_end = other.m_end;
  m_startAdd = other.m_startAdd;
  m_endAdd = other.m_endAdd;
  m_curve = other.m_curve;
  m_devide = other.m_devide;
}

const char* CKadelExpStresContCcNoteCrv::FailureDetail() const { return et::kCcInRangeFailed; }

int CKadelExpStresContCcNoteCrv::Convert() {
  const BYTE type = GetType();
  // The first two switches are on when their bit is clear, the last when its bit is set. The third
  // also needs a positive start offset: with an offset of 0 or less the plain curve writer is used
  // whatever bit 4 says.
  return CreWrkContCc((type & 1) ? 0 : 1, (type & 2) ? 0 : 1, !(type & 4) && m_start > 0 ? 1 : 0, (type & 8) ? 1 : 0);
}

int CKadelExpStresContCcNoteCrv::CreWrkContCc(BYTE mode, BYTE restoreNext, BYTE fromNote, BYTE flag) {
  return ForNotes([&](CKadelWrkBlk* blk, CKadelWrkEvnt* n) {
    const int64_t s = NotBelowZero(n->GetTime() + m_start);
    const int64_t e = NotBelowZero(n->GetTime() + m_end);
    // The comparison comes after the limit to 0, so a stretch lying wholly before the start also
    // fails: a note at 100 with offsets -300 and -150 gives 0 and 0. The failure stops the walk,
    // and later notes get no curve.
    if (s >= e) return 1;
    return CreWrkContCc(blk, s, e, n->GetTime(), mode, restoreNext, fromNote, flag);
  });
}

int CKadelExpStresContCcNoteCrv::Curve(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE fromNote, BYTE flag,
                                       int64_t t, int64_t s, int64_t e, int64_t rangeEnd) {
  const BYTE cc = GetContNo();
  // The two writers differ in the arguments given here by the note's own time `t`, which only the
  // first one takes. 0xB0 is the MIDI status of a control change.
  return fromNote == 1 ? CKadelWrkUtil::CreContCcCrvI(wrk, blk, mode, 1, 1, flag, t, s, e, rangeEnd, 0xB0, cc,
                                                      m_startAdd, m_endAdd, m_curve, m_devide)
                       : CKadelWrkUtil::CreContCcCrv(wrk, blk, mode, 1, 1, flag, s, e, rangeEnd, 0xB0, cc, m_startAdd,
                                                     m_endAdd, m_curve, m_devide);
}

int CKadelExpStresContCcNoteCrv::CreWrkContCc(CKadelWrkBlk* blk, int64_t s, int64_t e, int64_t t, BYTE mode,
                                              BYTE restoreNext, BYTE fromNote, BYTE flag) {
  if (!GetOwnerBlk() || !blk) return 1;
  CKadelWrk* wrk = blk->GetWrk();
  CKadelEvntList* list = blk->GetEvntList();
  if (!wrk || !list) return 1;
  t = NotBelowZero(t);
  const BYTE cc = GetContNo();
  if (restoreNext == 1) {
    // The first note at or after the end, else the first note-off there, else
    // the end itself.
    int64_t r = e;
    int found = 0;
    // An error, the "no time" mark or a tick before the end all fall back to the end itself, so
    // the range given to the curve never ends before the curve does.
    if (CKadelWrkUtil::GetNearNoteTime2(blk, 1, &r, &found) != 0 || r == KADEL_NO_TIME || r < e) r = e;
    r = NotBelowZero(r);
    // Must be read before the curve is written, because afterwards the lookup could find a curve
    // point instead of the earlier value.
    const BYTE old = ValueAt(blk, r);
    if (int rc = Curve(wrk, blk, mode, fromNote, flag, t, s, e, r)) return rc;
    if (int rc = CKadelWrkUtil::DelContCcTimeArea(list, r, r, cc)) return rc;
    // The earlier value is written only if the search reported a find. Otherwise the point stays
    // without an event of this controller, as the line above has removed it.
    return found ? CKadelWrkUtil::CreContCcTime(wrk, blk, r, cc, old) : 0;
  }
  if (restoreNext != 0) return 0;
  // The curve stops a step early so that the earlier value can take the end
  // point.
  const int64_t x = e > m_devide ? (m_endAdd != 0 ? e - m_devide : e) : 0;
  if (x <= s) return 1;
  const BYTE old = ValueAt(blk, e);
  if (int rc = Curve(wrk, blk, mode, fromNote, flag, t, s, x, e)) return rc;
  if (int rc = CKadelWrkUtil::DelContCcTime(blk, e, cc)) return rc;
  return CKadelWrkUtil::CreContCcTime(wrk, blk, e, cc, old);
}

// ---- at positions ----

CKadelExpStresContCcTime::CKadelExpStresContCcTime(CKadelExpBlk* owner, unsigned long evntNo, BYTE type,
                                                   const CKadelMeas* pos, BYTE cc)
    : CKadelExpStresContCc(owner, evntNo, nullptr, cc), m_type(type) {
  // Without a position, `m_pos` keeps its default state. The base gets no event list, since these
  // kinds work from a position and not from notes.
  if (pos) m_pos = *pos;
}

void CKadelExpStresContCcTime::CopyFrom(const CKadelExpStresContCcTime& other) {
  CKadelExpStresContCc::CopyFrom(other);
  m_type = other.m_type;
  m_pos = other.m_pos;
}

int CKadelExpStresContCcTime::Start(CKadelWrk* wrk, CKadelWrkBlk* blk, bool nearest, bool needNote, int64_t* time) {
  if (int rc = CKadelWrkUtil::GetTime(wrk, 0, &m_pos, time)) return rc;
  if (!nearest) return 0;
  int found = 0;
  if (int rc = CKadelWrkUtil::GetNearNoteTime2(blk, 0, time, &found)) return rc;
  // Only the fixed value insists on a note. The shifting kind passes false and goes on with the
  // tick that the search left in `time`.
  if (needNote && !found) return 1;
  *time = NotBelowZero(*time);
  return 0;
}

void CKadelExpStresContCcTime::ReportStep(BYTE step) {
  Report(zep::kadel::text::kEditStage1, step == 0 ? et::kCcAtTimeFailed : et::kCcAtNearFailed,
         step == 0 ? "ConvToWrk => CreWrkContCcType0" : "ConvToWrk => CreWrkContCcType1", "");
}

void CKadelExpStresContCcTimeAbs::CopyFrom(const CKadelExpStresContCcTimeAbs& other) {
  CKadelExpStresContCcTime::CopyFrom(other);
  m_value = other.m_value;
}

int CKadelExpStresContCcTimeAbs::ConvToWrk() {
  const BYTE type = GetType();
  // Checked before the conversion so that an unknown type gets its own report with the number, and
  // ReportStep sees just 0 or 1.
  if (type > 1) {
    Report(zep::kadel::text::kEditStage1, et::kUnknownProcNo, "ConvToWrk", CString(et::kProcNoIs) + et::Num(type));
    return 1;
  }
  const int rc = type == 0 ? CreWrkContCcType0() : CreWrkContCcType1();
  if (rc) ReportStep(type);
  return rc;
}

int CKadelExpStresContCcTimeAbs::CreWrkContCcType0() { return Create(false); }
int CKadelExpStresContCcTimeAbs::CreWrkContCcType1() { return Create(true); }

int CKadelExpStresContCcTimeAbs::Create(bool nearest) {
  if (!GetOwnerBlk()) return 1;
  CKadelWrkBlk* blk = GetMidWrkBlkPtr(0);
  CKadelWrk* wrk = blk ? blk->GetWrk() : nullptr;
  if (!wrk) return 1;
  int64_t t = 0;
  if (int rc = Start(wrk, blk, nearest, true, &t)) return rc;
  CKadelWrkEvnt* e = nullptr;
  if (int rc = CKadelWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return rc;
  // The event is filled in completely before it is sorted, as its place in the block depends on
  // its time. The two post bytes carry the controller number and the value. Unlike Place, this
  // path does not delete an event of the same controller on that tick.
  e->SetStatus(0xB0);
  e->SetTime(t, 1);
  e->SetPost1(GetContNo());
  e->SetPost2(m_value);
  blk->Sort(e, 1);
  return blk->SetCondPos(e);
}

void CKadelExpStresContCcTimeRelFix::CopyFrom(const CKadelExpStresContCcTimeRelFix& other) {
  CKadelExpStresContCcTime::CopyFrom(other);
  m_add = other.m_add;
}

int CKadelExpStresContCcTimeRelFix::ConvToWrk() {
  const BYTE type = GetType();
  // Only the two low bits count: bit 1 moves the start to the nearest note, and bit 2 drops the
  // limit at the next expression mark. Type 3 does both.
  const BYTE unlimited = (type & 2) ? 1 : 0;
  const int rc = (type & 1) ? CreWrkContCcType1(unlimited, 0) : CreWrkContCcType0(unlimited, 0);
  if (rc) ReportStep(type & 1);
  return rc;
}

int CKadelExpStresContCcTimeRelFix::CreWrkContCcType0(BYTE unlimited, BYTE) { return Shift(false, unlimited); }
int CKadelExpStresContCcTimeRelFix::CreWrkContCcType1(BYTE unlimited, BYTE) { return Shift(true, unlimited); }

int CKadelExpStresContCcTimeRelFix::Shift(bool nearest, BYTE unlimited) {
  // Nothing to change is a failure, not a silent success.
  if (!GetOwnerBlk()) return 1;
  CKadelWrkBlk* blk = GetMidWrkBlkPtr(0);
  CKadelWrk* wrk = blk ? blk->GetWrk() : nullptr;
  if (!wrk || !blk->GetEvntList() || !blk->GetCond()) return 1;
  int64_t start = 0;
  if (int rc = Start(wrk, blk, nearest, false, &start)) return rc;
  constexpr int64_t kNoMark = 4294967295;
  // Stays in force when the change is unlimited, when the search for a mark fails, or when there
  // is no mark after the start.
  int64_t limit = kNoMark;
  CKadelWrkEvnt* mark = nullptr;
  if (!unlimited && blk->GetCond()->GetNextEvntExpr(start, &mark) == 0 && mark) limit = mark->GetTime();
  return CKadelWrkUtil::ContCcTimeRelFix(wrk, blk, start, limit, unlimited, 0, GetContNo(), 100, m_add);
}

// ---- over a stretch ----

CKadelExpStresContCcTimeRel::CKadelExpStresContCcTimeRel(CKadelExpBlk* owner, unsigned long evntNo, BYTE type,
                                                         const CKadelMeas* start, const CKadelMeas* end, BYTE cc)
    : CKadelExpStresContCcTime(owner, evntNo, type, start, cc) {
  // The event type decides which of `m_end` and `m_length` is valid. End, HeadParam and WithBlock
  // go by it, so a constructor has to set it to match the field it fills.
  SetEvntType(1);
  if (end) m_end = *end;
}

CKadelExpStresContCcTimeRel::CKadelExpStresContCcTimeRel(CKadelExpBlk* owner, unsigned long evntNo, BYTE type,
                                                         const CKadelMeas* start, DWORD length, BYTE cc)
    : CKadelExpStresContCcTime(owner, evntNo, type, start, cc), m_length(length) {
  SetEvntType(2);
}

void CKadelExpStresContCcTimeRel::CopyFrom(const CKadelExpStresContCcTimeRel& other) {
  CKadelExpStresContCcTime::CopyFrom(other);
  m_end = other.m_end;
  m_length = other.m_length;
}

int CKadelExpStresContCcTimeRel::End(CKadelWrk* wrk, int64_t start, int64_t* end) {
  if (GetEvntType() == 1) return CKadelWrkUtil::GetTime(wrk, 0, &m_end, end);
  if (GetEvntType() != 2) return 1;
  *end = start + static_cast<int64_t>(m_length);
  return 0;
}

template <class F>
int CKadelExpStresContCcTimeRel::WithBlock(F step) {
  if (!GetOwnerBlk()) return 1;
  CKadelWrkBlk* blk = GetMidWrkBlkPtr(0);
  CKadelWrk* wrk = blk ? blk->GetWrk() : nullptr;
  if (!wrk || !blk->GetEvntList()) return 1;
  if (GetEvntType() != 1 && GetEvntType() != 2) return 1;
  CKadelEvntList scratch;  // borrowed pointers; the events stay the block's
  // A `return` inside the step leaves only the lambda, so the scratch list is emptied after a
  // failure too. The step must not keep the list, which lives only for this call.
  const int rc = step(wrk, blk, blk->GetEvntList(), &scratch);
  scratch.RemoveAll();
  return rc;
}

void CKadelExpStresContCcTimeRel::ReportRange(BYTE step) {
  const char* detail = step == 0   ? et::kCcInRangeFailed
                       : step == 1 ? et::kCcNearRangeFailed
                                   : et::kCcNearOffRangeFailed;
  const char* where = step == 0   ? "ConvToWrk => CreWrkContCcType0"
                      : step == 1 ? "ConvToWrk => CreWrkContCcType1"
                                  : "ConvToWrk => CreWrkContCcType3";
  Report(zep::kadel::text::kEditStage1, detail, where, "");
}

int CKadelExpStresContCcTimeRel::HeadParam(CStringList& params) {
  params.AddTail(et::Num(GetType()));
  params.AddTail(et::Meas(Pos()));
  // Just one of the two is added, so the text at this place is a position or a number depending on
  // the event type. For another event type there is neither, and the list is one text shorter.
  if (GetEvntType() == 1) params.AddTail(et::Meas(m_end));
  if (GetEvntType() == 2) params.AddTail(et::Num(static_cast<long>(m_length)));
  params.AddTail(et::Num(GetContNo()));
  return 0;
}

void CKadelExpStresContCcTimeRelAreaFix::CopyFrom(const CKadelExpStresContCcTimeRelAreaFix& other) {
  CKadelExpStresContCcTimeRel::CopyFrom(other);
  m_mag = other.m_mag;
  m_add = other.m_add;
}

int CKadelExpStresContCcTimeRelAreaFix::ConvToWrk() {
  // Only bits 1 and 8 are decoded here; Area reads bits 2 and 4 from the type itself.
  const BYTE type = GetType();
  const BYTE flag = (type & 8) ? 1 : 0;
  const int rc = (type & 1) ? CreWrkContCcType1(flag) : CreWrkContCcType0(flag);
  if (rc) ReportRange(type & 1);
  return rc;
}

int CKadelExpStresContCcTimeRelAreaFix::CreWrkContCcType0(BYTE flag) { return Area(false, flag); }
int CKadelExpStresContCcTimeRelAreaFix::CreWrkContCcType1(BYTE flag) { return Area(true, flag); }

int CKadelExpStresContCcTimeRelAreaFix::Area(bool nearest, BYTE flag) {
  return WithBlock([&](CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* list, CKadelEvntList* scratch) {
    const BYTE type = GetType();
    const bool toMark = !(type & 4);
    int64_t at = 0, start = 0, end = 0;
    if (int rc = Start(wrk, blk, false, false, &at)) return rc;
    start = at;
    if (nearest) {
      if (int rc = CKadelWrkUtil::GetNearNoteTime(blk, 0, &start)) return rc;
    }
    if (nearest && GetEvntType() == 1) {
      // The nearest note's area: to the next note-on, or to the note's
      // note-off.
      end = at;
      // Type 1 gives mode 111, type 3 gives 114, type 5 gives 11 and type 7 gives 14. The stored
      // end position is not used in this case, and the search starts from the stored position, not
      // from the note that `start` was moved to.
      const BYTE mode = static_cast<BYTE>(((type & 2) ? 14 : 11) + (toMark ? 100 : 0));
      if (int rc = CKadelWrkUtil::GetNearNoteTime(blk, mode, &end)) return rc;
    } else {
      // A length counts from the stored position even when `start` has moved: with a position at
      // 1000, a nearest note at 960 and a length of 480, the area runs from 960 to 1480.
      if (int rc = End(wrk, at, &end)) return rc;
      if (toMark)
        if (int rc = CKadelWrkUtil::GetNearNoteTime(blk, 120, &end)) return rc;
    }
    const BYTE cc = GetContNo();
    // Both values are read while the list is unchanged. The first is the one in force just before
    // the area. The second looks from the tick after the end, so an event exactly on the end
    // counts.
    const BYTE before = CKadelWrkUtil::GetFrontContVal(list, start, cc);
    const BYTE after = CKadelWrkUtil::GetFrontContVal(list, After(end), cc);
    CKadelWrkUtil::CopyEvntList(list, scratch, 0xB0, cc, start, end, 0);
    return CKadelWrkUtil::CcTimeRelAreaFix(wrk, blk, scratch, start, end, 0xB0, cc, m_mag, m_add, 0, flag, before,
                                           after);
  });
}

void CKadelExpStresContCcTimeRelCrv::CopyFrom(const CKadelExpStresContCcTimeRelCrv& other) {
  CKadelExpStresContCcTimeRel::CopyFrom(other);
  m_startAdd = other.m_startAdd;
  m_endAdd = other.m_endAdd;
  m_curve = other.m_curve;
  m_devide = other.m_devide;
}

int CKadelExpStresContCcTimeRelCrv::ConvToWrk() {
  // The two low bits are one number here, not two switches: 0, 1 and 3 are known and 2 is refused.
  // Bit 4 is separate, so type 5 is kind 1 with restoring, and type 6 is refused like type 2.
  const BYTE kind = GetType() & 3;
  const BYTE restore = (GetType() & 4) ? 1 : 0;
  if (kind == 2) {
    Report(zep::kadel::text::kEditStage1, et::kUnknownProcNo, "ConvToWrk", CString(et::kProcNoIs) + et::Num(GetType()));
    return 1;
  }
  const int rc = kind == 0   ? CreWrkContCcType0(restore)
                 : kind == 1 ? CreWrkContCcType1(restore)
                             : CreWrkContCcType3(restore);
  if (rc) ReportRange(kind);
  return rc;
}

int CKadelExpStresContCcTimeRelCrv::CreWrkContCcType0(BYTE restore) { return Curve(0, restore); }
int CKadelExpStresContCcTimeRelCrv::CreWrkContCcType1(BYTE restore) { return Curve(1, restore); }
int CKadelExpStresContCcTimeRelCrv::CreWrkContCcType3(BYTE restore) { return Curve(3, restore); }

int CKadelExpStresContCcTimeRelCrv::Curve(BYTE kind, BYTE restore) {
  return WithBlock([&](CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* list, CKadelEvntList* scratch) {
    int64_t at = 0, start = 0, end = 0;
    if (int rc = Start(wrk, blk, false, false, &at)) return rc;
    start = at;
    if (kind != 0) {
      if (int rc = CKadelWrkUtil::GetNearNoteTime(blk, 0, &start)) return rc;
      start = NotBelowZero(start);
    }
    if (kind != 0 && GetEvntType() == 1) {
      end = at;
      // In these kinds with event type 1 the note's surroundings give the end, and the stored end
      // position is ignored. With event type 2 the length applies, counted from the stored
      // position.
      if (int rc = CKadelWrkUtil::GetNearNoteTime(blk, kind == 1 ? 11 : 14, &end)) return rc;
    } else if (int rc = End(wrk, at, &end)) {
      return rc;
    }
    const BYTE cc = GetContNo();
    if (restore) {
      // The value in force at the end, including an event on that tick, is saved before the curve
      // overwrites it. The curve's own last point is then deleted, so that only the old value
      // stands there.
      const BYTE old = CKadelWrkUtil::GetFrontContVal(list, After(end), cc);
      if (int rc = CKadelWrkUtil::ContCcTimeRelCrv(wrk, blk, start, end, 0xB0, cc, m_startAdd, m_endAdd, m_curve,
                                                   m_devide, nullptr))
        return rc;
      if (int rc = CKadelWrkUtil::DelContCcTime(blk, end, cc)) return rc;
      return CKadelWrkUtil::CreContCcTime(wrk, blk, end, cc, old);
    }
    // Without restoring, the controller's events after the curve, up to the limit found here, are
    // collected and handed to the curve writer. They are collected before the curve is written, so
    // no new points get among them.
    const int64_t limit = CKadelWrkUtil::GetEndTime(blk, After(end), 0xB0, cc);
    CKadelWrkUtil::CopyEvntList(list, scratch, 0xB0, cc, After(end), limit, 0);
    return CKadelWrkUtil::ContCcTimeRelCrv(wrk, blk, start, end, 0xB0, cc, m_startAdd, m_endAdd, m_curve, m_devide,
                                           scratch);
  });
}

// ---- parameter texts ----

namespace {
// events; type; controller number; time
int NoteHead(CKadelExpStresContCcNote* e, LONG time, CStringList& params) {
  // The order of the texts is fixed by the order of these calls, and the kinds append their own
  // values after it. If the events cannot be written, nothing else is added.
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(e->GetType()));
  params.AddTail(et::Num(e->GetContNo()));
  params.AddTail(et::Num(time));
  return 0;
}
}  // namespace

int CKadelExpUtil::GetExpStresContCcNoteCreAbsParam(CKadelExpStresContCcNoteCreAbs* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = NoteHead(e, e->GetTime(), params)) return rc;
  params.AddTail(et::Num(e->GetVal()));
  return 0;
}

int CKadelExpUtil::GetExpStresContCcNoteCreAbs2Param(CKadelExpStresContCcNoteCreAbs2* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = NoteHead(e, e->GetTime(), params)) return rc;
  params.AddTail(et::Num(e->GetTimeR()));
  params.AddTail(et::Num(e->GetVal()));
  return 0;
}

int CKadelExpUtil::GetExpStresContCcNoteCreRelParam(CKadelExpStresContCcNoteCreRel* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = NoteHead(e, e->GetTime(), params)) return rc;
  params.AddTail(et::Num(static_cast<signed char>(e->GetAdd())));
  return 0;
}

int CKadelExpUtil::GetExpStresContCcNoteCreRel2Param(CKadelExpStresContCcNoteCreRel2* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = NoteHead(e, e->GetTime(), params)) return rc;
  params.AddTail(et::Num(e->GetTimeR()));
  params.AddTail(et::Num(static_cast<signed char>(e->GetAdd())));
  return 0;
}

int CKadelExpUtil::GetExpStresContCcNoteCrvParam(CKadelExpStresContCcNoteCrv* e, CStringList& params) {
  if (!e) return 1;
  // The start offset takes the place that the other note kinds use for their time.
  if (int rc = NoteHead(e, e->GetStart(), params)) return rc;
  params.AddTail(et::Num(e->GetEnd()));
  params.AddTail(et::Num(e->GetStartAdd()));
  params.AddTail(et::Num(e->GetEndAdd()));
  // GetCurve returns a BYTE, so -5 arrives as 251; the cast turns it back into -5 before it
  // becomes text. The two adds are shorts and need no cast.
  params.AddTail(et::Num(static_cast<signed char>(e->GetCurve())));
  params.AddTail(et::Num(e->GetDevide()));
  return 0;
}

int CKadelExpUtil::GetExpStresContCcTimeAbsParam(CKadelExpStresContCcTimeAbs* e, CStringList& params) {
  if (!e) return 1;
  params.AddTail(et::Num(e->GetType()));
  params.AddTail(et::Meas(e->Pos()));
  params.AddTail(et::Num(e->GetContNo()));
  params.AddTail(et::Num(e->GetContVal()));
  return 0;
}

int CKadelExpUtil::GetExpStresContCcTimeRelFixParam(CKadelExpStresContCcTimeRelFix* e, CStringList& params) {
  if (!e) return 1;
  params.AddTail(et::Num(e->GetType()));
  params.AddTail(et::Meas(e->Pos()));
  params.AddTail(et::Num(e->GetContNo()));
  params.AddTail(et::Num(static_cast<signed char>(e->GetAdd())));
  return 0;
}

int CKadelExpUtil::GetExpStresContCcTimeRelAreaFixParam(CKadelExpStresContCcTimeRelAreaFix* e, CStringList& params) {
  if (!e) return 1;
  // The result can be ignored because HeadParam has no failing path; it returns 0 in every case.
  e->HeadParam(params);
  params.AddTail(et::Num(e->GetMag()));
  params.AddTail(et::Num(static_cast<signed char>(e->GetAdd())));
  return 0;
}

int CKadelExpUtil::GetExpStresContCcTimeRelCrvParam(CKadelExpStresContCcTimeRelCrv* e, CStringList& params) {
  if (!e) return 1;
  e->HeadParam(params);
  // The start add, the end add and the curve come back as BYTE here, so all three need the cast to
  // show negative values.
  params.AddTail(et::Num(static_cast<signed char>(e->GetStartAdd())));
  params.AddTail(et::Num(static_cast<signed char>(e->GetEndAdd())));
  params.AddTail(et::Num(static_cast<signed char>(e->GetCurve())));
  params.AddTail(et::Num(e->GetDevide()));
  return 0;
}
