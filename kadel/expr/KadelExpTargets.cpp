/*
 * Keeps an expression's private list of event pointers and matches it to other work data when the
 * expression is relinked. Adding, clearing and deleting change only this list, while the exptext
 * helpers turn numbers and positions into parameter texts.
 */
#include "kadel/expr/KadelExpTargets.h"

#include <string>

#include "kadel/expr/KadelExpEvnt.h"
#include "kadel/loader/ExString.h"
#include "kadel/work/KadelWrkUtil.h"

CKadelExpTargets::CKadelExpTargets(CKadelEvntList* from) : m_list(new CKadelEvntList) { Append(from); }

void CKadelExpTargets::Set(CKadelEvntList* list) {
  // Handing back the list already held must change nothing, because Delete would free it and
  // m_list would then point at freed memory.
  if (list == m_list) return;
  Delete();
  m_list = list;
}

void CKadelExpTargets::Clear() {
  if (m_list) m_list->RemoveAll();
}

void CKadelExpTargets::Append(CKadelEvntList* from) {
  if (!m_list || !from) return;
  for (POSITION p = from->GetHeadPosition(); p;)
    if (CKadelWrkEvnt* e = from->GetNext(p)) m_list->AddTail(e);
}

void CKadelExpTargets::Delete() {
  delete m_list;
  m_list = nullptr;
}

int CKadelExpTargets::ReLink(CKadelWrk* wrk) {
  if (!wrk || !m_list) return 1;
  // The pointers are set aside first, since m_list is emptied and then serves as the output of the
  // relinking.
  CKadelEvntList old;
  for (POSITION p = m_list->GetHeadPosition(); p;) old.AddTail(m_list->GetNext(p));
  m_list->RemoveAll();
  CKadelWrkUtil::ReLinkEvntList(wrk, &old, m_list);
  return 0;
}

int CKadelExpTargets::ReLink2(CKadelWrk* wrk) {
  if (!wrk || !m_list) return 1;
  CKadelEvntList old;
  for (POSITION p = m_list->GetHeadPosition(); p;) old.AddTail(m_list->GetNext(p));
  m_list->RemoveAll();
  CKadelWrkUtil::ReLinkEvntList2(wrk, &old, m_list);
  return 0;
}

int CKadelExpTargets::Param(const CKadelExpEvnt* owner, CStringList& params) const {
  CString text;
  if (int rc = CKadelWrkUtil::GetWrkEvntListParam(owner ? owner->GetParamWrk() : nullptr, m_list, text)) return rc;
  params.AddTail(text);
  return 0;
}

namespace zep::kadel::exptext {
CString Num(long value) {
  CExString s;
  s.FromLong(static_cast<int32_t>(value), 10);
  return s;
}

// 3000000000 stays 3000000000 here, while Num would narrow it to int32_t and give -1294967296.
CString NumU(unsigned long value) { return CString(std::to_string(static_cast<uint32_t>(value)).c_str()); }

CString Meas(const CKadelMeas& m) {
  CString s;
  s.Format("%u/%u/%u", m.GetMeas(), m.GetBeat(), m.GetTick());
  return s;
}
}  // namespace zep::kadel::exptext
