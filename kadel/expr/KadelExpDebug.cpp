#include "kadel/expr/KadelExpDebug.h"

#include "kadel/expr/KadelExpUtil.h"

namespace et = zep::kadel::exptext;

IMPLEMENT_DYNAMIC(CKadelExpDebug, CKadelExpEvnt)
IMPLEMENT_DYNAMIC(CKadelExpDebug_d, CKadelExpDebug)
IMPLEMENT_DYNAMIC(CKadelExpDebug_i, CKadelExpDebug)
IMPLEMENT_DYNAMIC(CKadelExpDebug_i2, CKadelExpDebug)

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
  params.AddTail(CString("\"") + e->GetInfo() + "\"");
  params.AddTail(et::Num(e->GetValue()));
  return 0;
}
