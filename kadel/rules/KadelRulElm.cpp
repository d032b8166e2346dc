/*
 * Copies and frees the operand trees of rule statements: an element may own a list of further
 * elements, which may own lists in turn. Copying recurses through CopyFrom and CopyList, deletion
 * through ClearList and the destructor, so both reach every level. The variable pointer is only
 * borrowed: copies share it and nothing here deletes it.
 */
#include "kadel/rules/KadelRulElm.h"

IMPLEMENT_DYNAMIC(CKadelRulElm, CObject)

void CKadelRulElm::CopyFrom(const CKadelRulElm& src) {
  m_data = src.m_data;
  m_type = src.m_type;
  m_sign = src.m_sign;
  m_plus = src.m_plus;
  m_value = src.m_value;
  m_str = src.m_str;
  DeleteRulElmList();
  // A source without a group leaves m_list null, while an empty group gives an empty list.
  if (src.m_list) {
    NewRulElmList();
    CopyList(src.m_list, m_list);
  }
}

void CKadelRulElm::Get(CKadelRulData** data, unsigned char* type, unsigned char* sign, int* plus, double* value,
                       CString* str, CKadelRulElmList** list) const {
  if (data) *data = m_data;
  if (type) *type = m_type;
  if (sign) *sign = m_sign;
  if (plus) *plus = m_plus;
  if (value) *value = m_value;
  if (str) *str = m_str;
  if (list) *list = m_list;
}

int CKadelRulElm::GetRulData(CKadelRulData** out) const {
  if (out) *out = m_data;
  return 1;
}

void CKadelRulElm::Set(CKadelRulData* data, unsigned char type, unsigned char sign, int plus, double value, CString str,
                       CKadelRulElmList* list) {
  m_data = data;
  m_type = type;
  m_sign = sign;
  m_plus = plus;
  m_value = value;
  m_str = str;
  SetRulElmList(list);
}

void CKadelRulElm::SetRulElmList(CKadelRulElmList* list) {
  // Setting the list already held must not delete it, or m_list would dangle.
  if (list == m_list) return;
  DeleteRulElmList();
  m_list = list;
}

void CKadelRulElm::NewRulElmList() {
  DeleteRulElmList();
  m_list = new CKadelRulElmList;
}

void CKadelRulElm::DeleteRulElmList() {
  ClearList(m_list);
  delete m_list;
  m_list = nullptr;
}

void CKadelRulElm::ClearRulElmList() { ClearList(m_list); }

void CKadelRulElm::CopyRulElmList(const CKadelRulElmList* src) {
  // With a null src the element still ends up with an allocated, empty list.
  if (!m_list) NewRulElmList();
  ClearList(m_list);
  CopyList(src, m_list);
}

void CKadelRulElm::ClearList(CKadelRulElmList* list) {
  if (!list) return;
  while (!list->IsEmpty()) delete list->RemoveHead();
}

void CKadelRulElm::CopyList(const CKadelRulElmList* src, CKadelRulElmList* dst) {
  if (!src || !dst) return;
  for (POSITION p = src->GetHeadPosition(); p;) {
    const CKadelRulElm* e = src->GetNext(p);
    // Null entries are dropped, so the copy can be shorter than src.
    if (!e) continue;
    auto* copy = new CKadelRulElm;
    copy->CopyFrom(*e);
    dst->AddTail(copy);
  }
}
