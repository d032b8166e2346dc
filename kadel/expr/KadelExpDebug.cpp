/*
 * Copies debug and note-creation expressions, turns their values into parameter strings and
 * creates the notes. Each CopyFrom runs its parent's first, so the target list is replaced at the
 * base level and the subclasses add just their own fields. The parameter functions share one
 * shape: 1 for a null expression, then the strings from EventsParam, then the values, stopping at
 * a nonzero code. ConvToWrk walks the targets and hands them to CreWrkNote, which places the new
 * note.
 */
#include "kadel/expr/KadelExpDebug.h"

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"

namespace et = zep::kadel::exptext;

IMPLEMENT_DYNAMIC(CKadelExpDebug, CKadelExpEvnt)
IMPLEMENT_DYNAMIC(CKadelExpDebug_d, CKadelExpDebug)
IMPLEMENT_DYNAMIC(CKadelExpDebug_i, CKadelExpDebug)
IMPLEMENT_DYNAMIC(CKadelExpDebug_i2, CKadelExpDebug)
IMPLEMENT_DYNAMIC(CKadelExpCre, CKadelExpEvnt)
IMPLEMENT_DYNAMIC(CKadelExpCreNote, CKadelExpCre)

void CKadelExpDebug::CopyFrom(const CKadelExpDebug& other) {
  CKadelExpEvnt::CopyFrom(other);
  ClearEvntList();
  CopyEvntList(other.GetWrkEvntListPtr());
}

void CKadelExpDebug_d::CopyFrom(const CKadelExpDebug_d& other) {
  CKadelExpDebug::CopyFrom(other);
  m_value = other.m_value;
}

void CKadelExpDebug_i::CopyFrom(const CKadelExpDebug_i& other) {
  CKadelExpDebug::CopyFrom(other);
  m_value = other.m_value;
}

void CKadelExpDebug_i2::CopyFrom(const CKadelExpDebug_i2& other) {
  CKadelExpDebug::CopyFrom(other);
  m_info = other.m_info;
  m_value = other.m_value;
}

int CKadelExpUtil::GetExpDebug_dParam(CKadelExpDebug_d* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  CExString v;
  v.FromDouble(e->GetValue(), 7);
  params.AddTail(v);
  return 0;
}

int CKadelExpUtil::GetExpDebug_iParam(CKadelExpDebug_i* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(e->GetValue()));
  return 0;
}

int CKadelExpUtil::GetExpDebug_i2Param(CKadelExpDebug_i2* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  // The label is wrapped in double quotes and stays a separate entry from the number, so label and
  // value take two places in the list.
  params.AddTail(CString("\"") + e->GetInfo() + "\"");
  params.AddTail(et::Num(e->GetValue()));
  return 0;
}

void CKadelExpCre::CopyFrom(const CKadelExpCre& other) {
  CKadelExpEvnt::CopyFrom(other);
  ClearEvntList();
  CopyEvntList(other.GetWrkEvntListPtr());
  m_type = other.m_type;
}

void CKadelExpCreNote::CopyFrom(const CKadelExpCreNote& other) {
  CKadelExpCre::CopyFrom(other);
  m_time = other.m_time;
  m_dur = other.m_dur;
  m_key = other.m_key;
  m_velo = other.m_velo;
}

int CKadelExpCreNote::CreWrkNote(CKadelWrkEvnt* target) {
  // A null target, a target without a block and a block without a work all end in the same result,
  // 1.
  CKadelWrkBlk* blk = target ? target->GetOwner() : nullptr;
  CKadelWrk* wrk = blk ? blk->GetWrk() : nullptr;
  if (!wrk) return 1;
  // Widening to 64 bits before adding lets a negative offset give a negative sum instead of
  // wrapping: a target at 100 with offset -480 gives -380, which the next line raises to 0.
  const int64_t start = static_cast<int64_t>(static_cast<DWORD>(target->GetTime())) + m_time;
  return CKadelWrkUtil::CreNoteTime(wrk, blk, start < 0 ? 0 : start, m_key, m_velo, m_dur);
}

int CKadelExpCreNote::ConvToWrk() {
  const int rc = Targets().Walk([this](CKadelWrkEvnt* e) { return CreWrkNote(e); });
  if (rc) Report(zep::kadel::text::kEditStage1, et::kNoteEditFailed, "ConvToWrk", "");
  return rc;
}

int CKadelExpUtil::GetExpCreNoteParam(CKadelExpCreNote* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  // Same order as the constructor arguments that follow the targets.
  params.AddTail(et::Num(e->GetType()));
  params.AddTail(et::Num(e->GetTime()));
  params.AddTail(et::Num(static_cast<int32_t>(e->GetDur())));
  params.AddTail(et::Num(e->GetKey()));
  params.AddTail(et::Num(e->GetVelo()));
  return 0;
}
