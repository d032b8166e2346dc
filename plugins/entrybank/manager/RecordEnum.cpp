/*
 * Hands out database records by position, where a position is the address of a record held in the
 * list. Find turns a position back into an iterator by walking the nodes, so a value that matches
 * none is refused with E_INVALIDARG instead of being dereferenced. CopyOut then fills the caller's
 * record, and GetNext and GetPrev move the caller's position on. A null position marks the end in
 * both directions, and an empty list starts with one.
 */
#include "plugins/entrybank/manager/RecordEnum.h"

namespace entrybank {

STDMETHODIMP CParameterRange::GetRange(short* minimum, short* maximum, short* defaultValue) {
  if (!minimum || !maximum || !defaultValue) return E_POINTER;
  *minimum = m_min;
  *maximum = m_max;
  *defaultValue = m_default;
  return S_OK;
}

STDMETHODIMP CParameterRange::GetUseDataLsb(BYTE* flag) {
  if (!flag) return E_POINTER;
  *flag = m_useDataLsb;
  return S_OK;
}

CRecordEnum::~CRecordEnum() {
  for (DatabaseRequest& r : m_records) {
    CoTaskMemFree(r.name);
    if (r.event.attach) r.event.attach->Release();
  }
}

CRecordEnum::Records::iterator CRecordEnum::Find(POSITION pos) {
  for (auto it = m_records.begin(); it != m_records.end(); ++it)
    if (static_cast<void*>(&*it) == static_cast<void*>(pos)) return it;
  return m_records.end();
}

HRESULT CRecordEnum::CopyOut(Records::iterator it, DatabaseRequest* out) {
  *out = *it;
  // The caller's copy holds its own reference to the attachment and has to release it. The name
  // pointer is copied as it is and dies with this enumerator.
  if (out->event.attach) out->event.attach->AddRef();
  return S_OK;
}

STDMETHODIMP CRecordEnum::GetHeadPosition(POSITION* out) {
  if (!out) return E_INVALIDARG;
  *out = m_records.empty() ? nullptr : reinterpret_cast<POSITION>(&m_records.front());
  return S_OK;
}

STDMETHODIMP CRecordEnum::GetNext(POSITION* pos, DatabaseRequest* out) {
  if (!pos || !*pos || !out) return E_INVALIDARG;
  auto it = Find(*pos);
  if (it == m_records.end()) return E_INVALIDARG;
  CopyOut(it, out);
  auto next = std::next(it);
  *pos = next == m_records.end() ? nullptr : reinterpret_cast<POSITION>(&*next);
  return S_OK;
}

STDMETHODIMP CRecordEnum::GetPrev(POSITION* pos, DatabaseRequest* out) {
  if (!pos || !*pos || !out) return E_INVALIDARG;
  auto it = Find(*pos);
  if (it == m_records.end()) return E_INVALIDARG;
  CopyOut(it, out);
  *pos = it == m_records.begin() ? nullptr : reinterpret_cast<POSITION>(&*std::prev(it));
  return S_OK;
}

STDMETHODIMP CRecordEnum::GetAt(POSITION pos, DatabaseRequest* out) {
  if (!pos || !out) return E_INVALIDARG;
  auto it = Find(pos);
  if (it == m_records.end()) return E_INVALIDARG;
  return CopyOut(it, out);
}

}  // namespace entrybank
