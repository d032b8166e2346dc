/*
 * Rewrites the gate times of notes and turns the duration expressions into parameter strings. For
 * the kinds that work on targets, ConvToWrk walks the target list through EditTargets and
 * DurWrkNote computes the new gate of one note; a nonzero code goes through Failed, which reports
 * it. CKadelExpDurAll has no targets and selects notes by time from a block instead, but shares
 * the BreakPoint arithmetic with CKadelExpDurBp. Edits are made in place, so converting twice
 * scales or shifts a gate twice, while a fixed duration gives the same result again.
 */
#include "kadel/expr/KadelExpDur.h"

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"

namespace et = zep::kadel::exptext;

IMPLEMENT_DYNAMIC(CKadelExpDur, CKadelExpEvnt)
IMPLEMENT_DYNAMIC(CKadelExpDurAbs, CKadelExpDur)
IMPLEMENT_DYNAMIC(CKadelExpDurRel, CKadelExpDur)
IMPLEMENT_DYNAMIC(CKadelExpDurRel2, CKadelExpDur)
IMPLEMENT_DYNAMIC(CKadelExpDurBp, CKadelExpDur)
IMPLEMENT_DYNAMIC(CKadelExpDurAll, CKadelExpDur)

void CKadelExpDur::CopyFrom(const CKadelExpDur& other) {
  CKadelExpEvnt::CopyFrom(other);
  ClearEvntList();
  CopyEvntList(other.GetWrkEvntListPtr());
}

// Reports and hands rc back unchanged, so a caller can write the report and the return as one
// statement.
int CKadelExpDur::Failed(int rc) {
  Report(zep::kadel::text::kEditStage1, et::kNoteEditFailed, "ConvToWrk", "");
  return rc;
}

int CKadelExpDur::ConvToWrk() {
  // DurWrkNote is virtual, so this one walk applies whichever change the concrete class defines.
  return EditTargets([this](CKadelWrkEvnt* e) { return DurWrkNote(e); });
}

void CKadelExpDurAbs::CopyFrom(const CKadelExpDurAbs& other) {
  CKadelExpDur::CopyFrom(other);
  m_dur = other.m_dur;
}

int CKadelExpDurAbs::DurWrkNote(CKadelWrkEvnt* e) {
  if (!e) return 1;
  // Widening the unsigned value keeps durations above the signed 32-bit range positive.
  e->SetGateTime(static_cast<int64_t>(m_dur));
  return 0;
}

void CKadelExpDurRel::CopyFrom(const CKadelExpDurRel& other) {
  CKadelExpDur::CopyFrom(other);
  m_mag = other.m_mag;
}

// mag × 10.24 rounded, in whole numbers: the product is never within 0.02 of a half.
int CKadelExpDurRel::Factor(WORD mag) { return (static_cast<int>(mag) * 1024 + 50) / 100; }

int CKadelExpDurRel::DurWrkNote(CKadelWrkEvnt* e) {
  if (!e) return 1;
  const auto low = static_cast<int32_t>(e->GetGateTime());
  // Multiplying as unsigned makes overflow wrap instead of being undefined. At factor 1024 the
  // product stays in the positive signed range for gates up to 2097151.
  const auto product = static_cast<int32_t>(static_cast<uint32_t>(Factor(m_mag)) * static_cast<uint32_t>(low));
  // The shift divides by 1024 and drops the fraction. At 50 % the factor is 512, so a gate of 480
  // gives 245760 and then 240; at 33 % it is 338, giving 162240 and then 158.
  e->SetGateTime(product >> 10);
  return 0;
}

void CKadelExpDurRel2::CopyFrom(const CKadelExpDurRel2& other) {
  CKadelExpDur::CopyFrom(other);
  m_add = other.m_add;
}

int CKadelExpDurRel2::DurWrkNote(CKadelWrkEvnt* e) {
  if (!e) return 1;
  const auto sum = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(e->GetGateTime())) +
                                        static_cast<uint32_t>(m_add));
  // A shift larger than the gate ends at 0: gate 100 with -240 gives -140, stored as 0.
  e->SetGateTime(sum < 0 ? 0 : sum);
  return 0;
}

void CKadelExpDurBp::CopyFrom(const CKadelExpDurBp& other) {
  CKadelExpDur::CopyFrom(other);
  m_beatUnit = other.m_beatUnit;
  m_mag = other.m_mag;
}

int64_t CKadelExpDurBp::BreakPoint(int64_t gate, DWORD beatUnit, WORD mag) {
  int32_t result;
  // A gate equal to beatUnit takes the scaling branch. The two branches meet there: with beatUnit
  // 480 and mag 80, a gate of 480 scales to 384, and the cut of 96 taken from longer gates would
  // give the same.
  if (gate > static_cast<int64_t>(beatUnit)) {
    // The cut depends on beatUnit and not on the gate: 480 at 80 % gives 96, so 960 becomes 864.
    // Above 100 % it turns negative and lengthens the note: at 120 % it is -96 and 960 becomes
    // 1056.
    const auto cut = static_cast<int32_t>((100 - static_cast<int32_t>(mag)) * static_cast<double>(beatUnit) * 0.01);
    result = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(gate)) - static_cast<uint32_t>(cut));
  } else {
    result = static_cast<int32_t>(static_cast<double>(mag) * static_cast<double>(gate) * 0.01);
  }
  // A negative gate lands in the scaling branch, stays negative and is raised to 0 here.
  return result < 0 ? 0 : result;
}

int CKadelExpDurBp::DurWrkNote(CKadelWrkEvnt* e) {
  if (!e) return 1;
  e->SetGateTime(BreakPoint(e->GetGateTime(), m_beatUnit, m_mag));
  return 0;
}

CKadelExpDurAll::CKadelExpDurAll(CKadelExpBlk* owner, unsigned long evntNo, const CKadelMeas* start,
                                 const CKadelMeas* end, DWORD beatUnit, WORD mag)
    : CKadelExpDur(owner, evntNo, nullptr), m_beatUnit(beatUnit), m_mag(mag) {
  // A null position leaves the member as its default constructor made it.
  if (start) m_start = *start;
  if (end) m_end = *end;
}

void CKadelExpDurAll::CopyFrom(const CKadelExpDurAll& other) {
  CKadelExpDur::CopyFrom(other);
  m_start = other.m_start;
  m_end = other.m_end;
  m_beatUnit = other.m_beatUnit;
  m_mag = other.m_mag;
}

int CKadelExpDurAll::DurWrkNote(CKadelWrkEvnt* e) {
  if (!e) return 1;
  e->SetGateTime(CKadelExpDurBp::BreakPoint(e->GetGateTime(), m_beatUnit, m_mag));
  return 0;
}

int CKadelExpDurAll::ConvToWrk() {
  CKadelWrkBlk* blk = GetMidWrkBlkPtr(0);
  CKadelWrk* wrk = GetMidWrkPtr();
  CKadelEvntList* list = blk ? blk->GetEvntList() : nullptr;
  if (!wrk || !list) return Failed(1);
  int64_t from = 0, to = 0;
  // Both positions are resolved before the first edit, so a failure here leaves the notes
  // untouched.
  if (int rc = CKadelWrkUtil::GetTime(wrk, 0, &m_start, &from)) return rc;
  if (int rc = CKadelWrkUtil::GetTime(wrk, 0, &m_end, &to)) return rc;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    // Notes are chosen by their start alone and both bounds are inclusive: one starting exactly at
    // the end position is still changed, however far it sounds beyond it. 0x90 is the MIDI note-on
    // status; other events are skipped.
    if (!e || e->GetStatus() != 0x90 || e->GetTime() < from || e->GetTime() > to) continue;
    if (int rc = DurWrkNote(e)) return rc;
  }
  return 0;
}

// ---- parameter texts ----

int CKadelExpUtil::GetExpDurAbsParam(CKadelExpDurAbs* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(static_cast<long>(e->GetDur())));
  return 0;
}

int CKadelExpUtil::GetExpDurRelParam(CKadelExpDurRel* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(e->GetMag()));
  return 0;
}

int CKadelExpUtil::GetExpDurRel2Param(CKadelExpDurRel2* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(e->GetAdd()));
  return 0;
}

int CKadelExpUtil::GetExpDurBpParam(CKadelExpDurBp* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(static_cast<long>(e->GetBeatUnit())));
  params.AddTail(et::Num(e->GetMag()));
  return 0;
}

int CKadelExpUtil::GetExpDurAllParam(CKadelExpDurAll* e, CStringList& params) {
  if (!e) return 1;
  // The two positions stand where the other duration expressions list their targets, so
  // EventsParam is not called.
  params.AddTail(et::Meas(e->Start()));
  params.AddTail(et::Meas(e->End()));
  params.AddTail(et::Num(static_cast<long>(e->GetBeatUnit())));
  params.AddTail(et::Num(e->GetMag()));
  return 0;
}
