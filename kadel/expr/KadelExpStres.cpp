#include "kadel/expr/KadelExpStres.h"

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

void CKadelExpStres::CopyFrom(const CKadelExpStres& other) {
  CKadelExpEvnt::CopyFrom(other);
  ClearEvntList();
  CopyEvntList(other.GetWrkEvntListPtr());
}

int CKadelExpStresVeloNote::ConvToWrk() {
  const int rc = Targets().Walk([this](CKadelWrkEvnt* e) { return ModWrkNoteVel(e); });
  if (rc) Report(zep::kadel::text::kEditStage1, et::kNoteEditFailed, "ConvToWrk", "");
  return rc;
}

void CKadelExpStresVeloNoteAbs::CopyFrom(const CKadelExpStresVeloNoteAbs& other) {
  CKadelExpStres::CopyFrom(other);
  m_velo = other.m_velo;
}

int CKadelExpStresVeloNoteAbs::ModWrkNoteVel(CKadelWrkEvnt* e) {
  if (!e || e->GetStatus() != 0x90) return 1;
  e->SetPost2(m_velo);
  return 0;
}

void CKadelExpStresVeloNoteRel::CopyFrom(const CKadelExpStresVeloNoteRel& other) {
  CKadelExpStres::CopyFrom(other);
  m_add = other.m_add;
}

int CKadelExpStresVeloNoteRel::ConvToWrk() { return m_add == 0 ? 0 : CKadelExpStresVeloNote::ConvToWrk(); }

int CKadelExpStresVeloNoteRel::ModWrkNoteVel(CKadelWrkEvnt* e) {
  if (!e || e->GetStatus() != 0x90) return 1;
  const auto sum = static_cast<short>(e->GetPost2() + static_cast<signed char>(m_add));
  e->SetPost2(static_cast<BYTE>(sum < 0 ? 0 : sum > 127 ? 127 : sum));
  return 0;
}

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
