#include "kadel/shell/KadelCash.h"

namespace {
struct CacheState {
  CKadelSmfBufList* list = nullptr;
  int users = 0;
};
CacheState& C() {
  static CacheState state;
  return state;
}
}  // namespace

void CKadelCash::Attach() {
  if (C().users++ == 0 || !C().list) Clear();
}

void CKadelCash::Detach() {
  if (C().users > 0 && --C().users == 0) Delete();
}

void CKadelCash::Clear() {
  DeleteSmfBufList();
  C().list = new CKadelSmfBufList(10);
}

void CKadelCash::Delete() { DeleteSmfBufList(); }

int CKadelCash::IsSmfBuf(CString path, CKadelSmfBuf** out) {
  if (!out) return 0;
  *out = nullptr;
  if (!C().list || path.IsEmpty()) return 1;
  for (POSITION p = C().list->GetHeadPosition(); p;) {
    CKadelSmfBuf* b = C().list->GetNext(p);
    if (b->GetFullPath() == path) {
      *out = b;
      break;
    }
  }
  return 1;
}

int CKadelCash::GetSmfBufList(CKadelSmfBufList** out) {
  if (!out) return 0;
  *out = C().list;
  return 1;
}

void CKadelCash::ClearSmfBufList() {
  if (!C().list) return;
  while (!C().list->IsEmpty()) delete C().list->RemoveHead();
}

void CKadelCash::DeleteSmfBufList() {
  ClearSmfBufList();
  delete C().list;
  C().list = nullptr;
}

void CKadelArrayCh::InitOrigiCh() {
  if (m_entries) ClearOrigiCh();
  m_entries = new CArray<CKadelChInfo*, CKadelChInfo*>;
}

void CKadelArrayCh::ClearOrigiCh() {
  if (!m_entries) return;
  for (int i = 0; i < m_entries->GetSize(); ++i) delete m_entries->GetAt(i);
  delete m_entries;
  m_entries = nullptr;
}

int CKadelArrayCh::SearchOrigiCh(DWORD key) const {
  if (!m_entries) return -1;
  for (int i = 0; i < m_entries->GetSize(); ++i)
    if (m_entries->GetAt(i) && m_entries->GetAt(i)->m_key == key) return i;
  return -1;
}

int CKadelArrayCh::UpdateOrigiCh(DWORD key) {
  if (!m_entries) m_entries = new CArray<CKadelChInfo*, CKadelChInfo*>;
  const int i = SearchOrigiCh(key);
  if (i >= 0) return i;
  auto* info = new CKadelChInfo;
  info->m_key = key;
  return m_entries->Add(info);
}

int CKadelArrayCh::UpdateVoice(DWORD key, BYTE CKadelChInfo::*field, BYTE v) {
  if (!m_entries) m_entries = new CArray<CKadelChInfo*, CKadelChInfo*>;
  const int i = SearchOrigiCh(key);
  if (i >= 0) {
    m_entries->GetAt(i)->*field = v;
    return i;
  }
  auto* info = new CKadelChInfo;
  info->m_key = key;
  info->*field = v;
  m_entries->Add(info);
  return m_entries->GetSize();
}

int CKadelArrayCh::UpdateProNo(DWORD key, BYTE v) { return UpdateVoice(key, &CKadelChInfo::m_proNo, v); }
int CKadelArrayCh::UpdateBSelMsb(DWORD key, BYTE v) { return UpdateVoice(key, &CKadelChInfo::m_bselMsb, v); }
int CKadelArrayCh::UpdateBSelLsb(DWORD key, BYTE v) { return UpdateVoice(key, &CKadelChInfo::m_bselLsb, v); }

void CKadelArrayCh::SortOrigiCh() {
  if (!m_entries) return;
  const int n = m_entries->GetSize();
  for (int i = 0; i < n; ++i) {
    if (!m_entries->GetAt(i)) continue;
    for (int j = i + 1; j < n; ++j) {
      CKadelChInfo* a = m_entries->GetAt(i);
      CKadelChInfo* b = m_entries->GetAt(j);
      if (b && b->m_key < a->m_key) {
        m_entries->SetAt(i, b);
        m_entries->SetAt(j, a);
      }
    }
  }
}

int CKadelArrayCh::GetOrigiChNum() const { return m_entries ? m_entries->GetSize() : 0; }

int CKadelArrayCh::GetOrigiCh(int index) const {
  CKadelChInfo* info = GetInfo(index);
  return info ? static_cast<int>(info->m_key) : -1;
}

CKadelChInfo* CKadelArrayCh::GetInfo(int index) const {
  if (!m_entries || index < 0 || index >= m_entries->GetSize()) return nullptr;
  return m_entries->GetAt(index);
}
