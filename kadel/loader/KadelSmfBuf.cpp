/*
 * Clones work events into a list the buffer owns and deletes them with it, so the source may be
 * emptied after copying.
 */
#include "kadel/loader/KadelSmfBuf.h"

CKadelSmfBuf::~CKadelSmfBuf() { ClearEvntList(&m_evnts); }

void CKadelSmfBuf::CopyEvntList(const CKadelEvntList* list) {
  if (!list) return;
  for (POSITION p = list->GetHeadPosition(); p;) {
    auto* e = new CKadelWrkEvnt;
    *e = *list->GetNext(p);
    // The count before the append is the index, so a second call continues the numbering.
    e->SetEvntNo(static_cast<DWORD>(m_evnts.GetCount()));
    m_evnts.AddTail(e);
  }
}

int CKadelSmfBuf::GetEvntList(CKadelEvntList** out) {
  if (out) *out = &m_evnts;
  return 1;
}

void CKadelSmfBuf::ClearEvntList(CKadelEvntList* list) {
  if (!list) return;
  while (!list->IsEmpty()) delete list->RemoveHead();
}
