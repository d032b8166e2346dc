/*
 * Changes the velocity of notes in the working data, either on listed target notes or on the notes
 * found at a time or over a time span. The list kinds hand each target to their ModWrkNoteVel
 * through EditTargets, while the time kinds turn a measure position into a time, optionally move
 * it to a near note, and then apply the change. The curve kind ramps from a start level to an end
 * level and can carry the end level on to later notes. Conversion returns 0 on success and nonzero
 * on failure. The functions at the end write each expression's parameters as text.
 */
#include "kadel/expr/KadelExpStres.h"

#include <cstdint>

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"

namespace et = zep::kadel::exptext;

IMPLEMENT_DYNAMIC(CKadelExpStres, CKadelExpEvnt)
IMPLEMENT_DYNAMIC(CKadelExpStresVelo, CKadelExpStres)
IMPLEMENT_DYNAMIC(CKadelExpStresVeloNote, CKadelExpStresVelo)
IMPLEMENT_DYNAMIC(CKadelExpStresVeloNoteAbs, CKadelExpStresVeloNote)
IMPLEMENT_DYNAMIC(CKadelExpStresVeloNoteRel, CKadelExpStresVeloNote)
IMPLEMENT_DYNAMIC(CKadelExpStresVeloTime, CKadelExpStresVelo)
IMPLEMENT_DYNAMIC(CKadelExpStresVeloTimeAbs, CKadelExpStresVeloTime)
IMPLEMENT_DYNAMIC(CKadelExpStresVeloTimeRel, CKadelExpStresVeloTime)
IMPLEMENT_DYNAMIC(CKadelExpStresVeloTimeRelCrv, CKadelExpStresVelo)

void CKadelExpStres::CopyFrom(const CKadelExpStres& other) {
  CKadelExpEvnt::CopyFrom(other);
  // Dropping the present targets first leaves the list with the other expression's targets rather
  // than a mixture of both.
  ClearEvntList();
  CopyEvntList(other.GetWrkEvntListPtr());
}

int CKadelExpStresVeloNote::ConvToWrk() {
  return EditTargets([this](CKadelWrkEvnt* e) { return ModWrkNoteVel(e); });
}

int CKadelExpStresVeloNote::Failed(int rc) {
  Report(zep::kadel::text::kEditStage1, et::kNoteEditFailed, "ConvToWrk", "");
  return rc;
}

void CKadelExpStresVeloNoteAbs::CopyFrom(const CKadelExpStresVeloNoteAbs& other) {
  CKadelExpStres::CopyFrom(other);
  m_velo = other.m_velo;
}

int CKadelExpStresVeloNoteAbs::ModWrkNoteVel(CKadelWrkEvnt* e) {
  // The whole status byte must equal 0x90, so a note status with channel bits set is refused as
  // well. A refused event keeps its velocity.
  if (!e || e->GetStatus() != 0x90) return 1;
  e->SetPost2(m_velo);
  return 0;
}

void CKadelExpStresVeloNoteRel::CopyFrom(const CKadelExpStresVeloNoteRel& other) {
  CKadelExpStres::CopyFrom(other);
  m_add = other.m_add;
}

int CKadelExpStresVeloNoteRel::ConvToWrk() {
  // Adding zero succeeds without visiting the targets, so null or non-note targets are not
  // reported in that case.
  return m_add == 0 ? 0 : EditTargets([this](CKadelWrkEvnt* e) { return ModWrkNoteVel(e); });
}

int CKadelExpStresVeloNoteRel::ModWrkNoteVel(CKadelWrkEvnt* e) {
  if (!e || e->GetStatus() != 0x90) return 1;
  // The cast makes the stored byte a signed amount whatever the signedness of its type: 0xF6 means
  // -10. The sum is formed in a wider type and then limited to 0..127, so 120 + 20 gives 127 and 5
  // - 10 gives 0.
  const auto sum = static_cast<short>(e->GetPost2() + static_cast<signed char>(m_add));
  e->SetPost2(static_cast<BYTE>(sum < 0 ? 0 : sum > 127 ? 127 : sum));
  return 0;
}

// The base gets no target list because the notes are found by time. A null position leaves m_pos
// at its default.
CKadelExpStresVeloTime::CKadelExpStresVeloTime(CKadelExpBlk* owner, unsigned long evntNo, BYTE type,
                                               const CKadelMeas* pos)
    : CKadelExpStresVelo(owner, evntNo, nullptr), m_type(type) {
  if (pos) m_pos = *pos;
}

void CKadelExpStresVeloTime::CopyFrom(const CKadelExpStresVeloTime& other) {
  CKadelExpStres::CopyFrom(other);
  m_type = other.m_type;
  m_pos = other.m_pos;
}

// Type 0 uses the position's exact time and type 1 the time of a near note; a higher type is
// reported and nothing is edited. The code of a failed step is returned unchanged after the
// report.
int CKadelExpStresVeloTime::ConvToWrk() {
  if (m_type > 1) {
    Report(zep::kadel::text::kEditStage1, et::kUnknownProcNo, "ConvToWrk", CString(et::kProcNoIs) + et::Num(m_type));
    return 1;
  }
  const int rc = m_type == 0 ? ResetWrkVeloType0() : ResetWrkVeloType1();
  if (rc)
    Report(zep::kadel::text::kEditStage1, m_type == 0 ? et::kVeloFromTimeFailed : et::kVeloFromNearFailed,
           m_type == 0 ? "ConvToWrk => ResetWrkVeloType0" : "ConvToWrk => ResetWrkVeloType1", "");
  return rc;
}

int CKadelExpStresVeloTime::ResetWrkVeloType0() { return Reset(false); }
int CKadelExpStresVeloTime::ResetWrkVeloType1() { return Reset(true); }

// Shared by both types. The position must become a time before the search for a near note, which
// takes that time as its input and overwrites it. The subclass's Apply then makes the absolute or
// relative change.
int CKadelExpStresVeloTime::Reset(bool nearest) {
  if (!GetOwnerBlk()) return 1;
  CKadelWrkBlk* blk = GetMidWrkBlkPtr(0);
  CKadelWrk* wrk = GetMidWrkPtr();
  if (!blk || !wrk) return 1;
  int64_t time = 0;
  if (int rc = CKadelWrkUtil::GetTime(wrk, 0, &m_pos, &time)) return rc;
  if (nearest) {
    int found = 0;
    if (int rc = CKadelWrkUtil::GetNearNoteTime2(blk, 0, &time, &found)) return rc;
    // Without a near note the conversion fails, unlike the curve kind, which goes on with the
    // computed time.
    if (!found) return 1;
  }
  return Apply(wrk, blk, time);
}

void CKadelExpStresVeloTimeAbs::CopyFrom(const CKadelExpStresVeloTimeAbs& other) {
  CKadelExpStresVeloTime::CopyFrom(other);
  m_velo = other.m_velo;
}

int CKadelExpStresVeloTimeAbs::Apply(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time) {
  return CKadelWrkUtil::NoteVeloTimeAbs(wrk, blk, time, m_velo);
}

void CKadelExpStresVeloTimeRel::CopyFrom(const CKadelExpStresVeloTimeRel& other) {
  CKadelExpStresVeloTime::CopyFrom(other);
  m_add = other.m_add;
}

int CKadelExpStresVeloTimeRel::Apply(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time) {
  return CKadelWrkUtil::NoteVeloTimeRel(wrk, blk, time, m_add);
}

CKadelExpStresVeloTimeRelCrv::CKadelExpStresVeloTimeRelCrv(CKadelExpBlk* owner, unsigned long evntNo, BYTE type,
                                                           CKadelEvntList* events, const CKadelMeas* start,
                                                           const CKadelMeas* end, char startAdd, char endAdd,
                                                           char curve)
    : CKadelExpStresVelo(owner, evntNo, events), m_type(type), m_startAdd(startAdd), m_endAdd(endAdd),
      m_curve(curve) {
  // Form 1 gives the end as a measure position; the other constructor sets form 2, where the end
  // is a length from the start. Times and the parameter text choose by this value.
  SetEvntType(1);
  if (start) m_start = *start;
  if (end) m_end = *end;
}

CKadelExpStresVeloTimeRelCrv::CKadelExpStresVeloTimeRelCrv(CKadelExpBlk* owner, unsigned long evntNo, BYTE type,
                                                           CKadelEvntList* events, const CKadelMeas* start,
                                                           DWORD length, char startAdd, char endAdd, char curve)
    : CKadelExpStresVelo(owner, evntNo, events), m_type(type), m_length(length), m_startAdd(startAdd),
      m_endAdd(endAdd), m_curve(curve) {
  SetEvntType(2);
  if (start) m_start = *start;
}

void CKadelExpStresVeloTimeRelCrv::CopyFrom(const CKadelExpStresVeloTimeRelCrv& other) {
  CKadelExpStres::CopyFrom(other);
  m_type = other.m_type;
  m_start = other.m_start;
  m_end = other.m_end;
  m_length = other.m_length;
  m_startAdd = other.m_startAdd;
  m_endAdd = other.m_endAdd;
  m_curve = other.m_curve;
}

int CKadelExpStresVeloTimeRelCrv::ConvToWrk() {
  CKadelEvntList* list = GetWrkEvntListPtr();
  // The first target serves only to find the block. The curve then works on that block's notes by
  // time, whether or not they are targets. An empty list, a null first target or one without an
  // owner fails and is reported.
  CKadelWrkEvnt* first = list && !list->IsEmpty() ? list->GetHead() : nullptr;
  CKadelWrkBlk* blk = first ? first->GetOwner() : nullptr;
  int rc = 1;
  if (blk) {
    const BYTE replace = (m_type & kReplace) ? 1 : 0;
    const BYTE extend = (m_type & kExtend) ? 1 : 0;
    rc = (m_type & kNearest) ? CreWrkVeloType1(blk, replace, extend) : CreWrkVeloType0(blk, replace, extend);
  }
  if (rc) Report(zep::kadel::text::kEditStage1, "", "ConvToWrk", "");
  return rc;
}

int CKadelExpStresVeloTimeRelCrv::Times(CKadelWrkBlk* blk, bool nearest, int64_t* start, int64_t* end) {
  CKadelWrk* wrk = blk ? blk->GetWrk() : nullptr;
  if (!wrk) return 1;
  const BYTE form = GetEvntType();
  if (form != 1 && form != 2) return 1;
  if (int rc = CKadelWrkUtil::GetTime(wrk, 0, &m_start, start)) return rc;
  if (form == 1) {
    if (int rc = CKadelWrkUtil::GetTime(wrk, 0, &m_end, end)) return rc;
  } else {
    *end = *start + static_cast<int64_t>(m_length);
  }
  // Start and end are moved separately, after a length has been added to the unmoved start. With
  // start 960 and length 480 the end is sought near 1440, even if the start moves to 970, so the
  // span can change.
  if (nearest) {
    int found = 0;  // a time without a note near it stays as computed
    if (int rc = CKadelWrkUtil::GetNearNoteTime2(blk, 0, start, &found)) return rc;
    if (int rc = CKadelWrkUtil::GetNearNoteTime2(blk, 0, end, &found)) return rc;
  }
  return 0;
}

int CKadelExpStresVeloTimeRelCrv::CreWrkVelo(CKadelWrkBlk* blk, bool nearest, BYTE replace, BYTE extend) {
  int64_t start = 0, end = 0;
  if (int rc = Times(blk, nearest, &start, &end)) return rc;
  return replace ? ReplaceVeloCrv(blk, start, end, extend) : AddVeloCrv(blk, start, end, extend);
}

int CKadelExpStresVeloTimeRelCrv::CreWrkVeloType0(CKadelWrkBlk* blk, BYTE replace, BYTE extend) {
  return CreWrkVelo(blk, false, replace, extend);
}

int CKadelExpStresVeloTimeRelCrv::CreWrkVeloType1(CKadelWrkBlk* blk, BYTE replace, BYTE extend) {
  return CreWrkVelo(blk, true, replace, extend);
}

int CKadelExpStresVeloTimeRelCrv::AddVeloCrv(CKadelWrkBlk* blk, int64_t start, int64_t end, BYTE extend) {
  return WriteCurve(blk, start, end, extend, false);
}

int CKadelExpStresVeloTimeRelCrv::ReplaceVeloCrv(CKadelWrkBlk* blk, int64_t start, int64_t end, BYTE extend) {
  return WriteCurve(blk, start, end, extend, true);
}

// Walks the block's events once, writing the curve between start and end, both included. With
// extend set to 1, later notes before the limit get the end level.
int CKadelExpStresVeloTimeRelCrv::WriteCurve(CKadelWrkBlk* blk, int64_t start, int64_t end, BYTE extend,
                                             bool replace) {
  if (!blk) return 1;
  CKadelWrkEvnt mark;
  mark.SetStatus(0x90);
  LONG v = 0, next = 0;
  // The position found after the end is an exclusive limit for the extension; if none is found
  // there is no limit. Going through uint32_t keeps a value with its top bit set from turning
  // negative.
  const int64_t limit = blk->GetNextCondPos(&mark, end, &v, &next) == 0
                            ? static_cast<int64_t>(static_cast<uint32_t>(next))
                            : INT64_MAX;
  // A span that begins at or after the limit changes nothing and counts as success.
  if (start >= limit) return 0;
  const int64_t length = end - start;
  const LONG from = static_cast<signed char>(m_startAdd);
  const LONG to = static_cast<signed char>(m_endAdd);
  const auto put = [replace](CKadelWrkEvnt* e, LONG value) {
    // In replace mode the curve value is the new velocity, otherwise it is added to the old one.
    // Both are limited to 0..127, so a replacing level of -5 stores 0.
    const LONG v = replace ? value : e->GetPost2() + value;
    e->SetPost2(static_cast<BYTE>(v < 0 ? 0 : v > 127 ? 127 : v));
  };
  CKadelEvntList* list = blk->GetEvntList();
  for (POSITION p = list ? list->GetHeadPosition() : nullptr; p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (!e) continue;
    const int64_t t = e->GetTime();
    const bool note = (e->GetStatus() & 0xF0) == 0x90;
    if (t >= start && t <= end) {
      // A span of no length writes nothing here, which also keeps a zero length out of the curve
      // calculation. For a span 0..480 going from -10 to 20, a note at 240 passes offset 240,
      // length 480, change 30 and base -10.
      if (note && start < end) put(e, CKadelWrkUtil::CalcCrvLevel(t - start, length, to - from, from, m_curve));
    } else if (extend == 1) {
      // With end 480 and limit 960, a note at 700 gets the full end level and a note at 960 is
      // left alone.
      if (note && t > end && t < limit) put(e, to);
    } else if (extend == 0) {
      // Stopping at the first event past the end relies on the list being in time order.
      if (t > end) break;
    }
  }
  return 0;
}

// ---- parameter texts ----

int CKadelExpUtil::GetExpStresVeloNoteAbsParam(CKadelExpStresVeloNoteAbs* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(e->GetVelo()));
  return 0;
}

int CKadelExpUtil::GetExpStresVeloNoteRelParam(CKadelExpStresVeloNoteRel* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  // The signed cast makes a lowering amount appear as a negative number, such as -10 rather than
  // 246.
  params.AddTail(et::Num(static_cast<signed char>(e->GetAdd())));
  return 0;
}

int CKadelExpUtil::GetExpStresVeloTimeAbsParam(CKadelExpStresVeloTimeAbs* e, CStringList& params) {
  if (!e) return 1;
  params.AddTail(et::Num(e->GetType()));
  params.AddTail(et::Meas(e->Pos()));
  params.AddTail(et::Num(e->GetVelo()));
  return 0;
}

int CKadelExpUtil::GetExpStresVeloTimeRelParam(CKadelExpStresVeloTimeRel* e, CStringList& params) {
  if (!e) return 1;
  params.AddTail(et::Num(e->GetType()));
  params.AddTail(et::Meas(e->Pos()));
  params.AddTail(et::Num(static_cast<signed char>(e->GetAdd())));
  return 0;
}

// The end position or the length is written in the same place, depending on the form, so a reader
// needs the form to interpret that parameter. If the targets' text fails, the type has already
// been added to params.
int CKadelExpUtil::GetExpStresVeloTimeRelCrvParam(CKadelExpStresVeloTimeRelCrv* e, CStringList& params) {
  if (!e) return 1;
  params.AddTail(et::Num(e->GetType()));
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Meas(e->StartPos()));
  if (e->GetEvntType() == 1) params.AddTail(et::Meas(e->EndPos()));
  if (e->GetEvntType() == 2) params.AddTail(et::Num(static_cast<long>(e->GetTimeW())));
  params.AddTail(et::Num(static_cast<signed char>(e->GetStartAdd())));
  params.AddTail(et::Num(static_cast<signed char>(e->GetEndAdd())));
  params.AddTail(et::Num(static_cast<signed char>(e->GetCurve())));
  return 0;
}
