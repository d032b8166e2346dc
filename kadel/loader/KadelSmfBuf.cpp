#include "kadel/loader/KadelSmfBuf.h"

CKadelSmfBuf::~CKadelSmfBuf() {
  while (!m_evnts.IsEmpty()) delete m_evnts.RemoveHead();
}

void CKadelSmfBuf::CopyEvntList(const CKadelEvntList* list) {
  while (!m_evnts.IsEmpty()) delete m_evnts.RemoveHead();
  if (!list) return;
  for (POSITION p = list->GetHeadPosition(); p;) {
    auto* e = new CKadelWrkEvnt;
    *e = *list->GetNext(p);
    m_evnts.AddTail(e);
  }
}

int CKadelSmfBuf::GetEvntList(CKadelEvntList** out) {
  if (out) *out = &m_evnts;
  return 1;
}
