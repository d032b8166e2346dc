// IMPEventList: the song's tracks, blocks and events for plug-ins, with the read and edit
// brackets of the manager's lock.
#include "main/host/PluginManager.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/TaskMemory.h"
#include "platform/com/Com.h"

using zep::host::EditLock;

STDMETHODIMP CPluginManager::EventListPart::BeginEdit(int mode, const WCHAR* undoName) {
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  if (!doc) return E_FAIL;
  if (mode == 0) {
    m_mgr->m_lock.EnterRead();
    return S_OK;
  }
  if (mode != 1) return E_INVALIDARG;
  if (!undoName) return E_POINTER;
  m_mgr->m_lock.EnterEdit();
  if (!doc->BeginUndo(WideToAnsi(undoName).c_str())) {
    EditLock::Entered closed;
    m_mgr->m_lock.Leave(&closed);
    return E_FAIL;
  }
  return S_OK;
}

STDMETHODIMP CPluginManager::EventListPart::EndEdit(BOOL commit) {
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  if (!doc) return E_FAIL;
  EditLock::Entered bracket;
  if (!m_mgr->m_lock.Innermost(&bracket)) return E_UNEXPECTED;
  const bool edit = bracket == EditLock::Entered::Edit || bracket == EditLock::Entered::JoinedEdit;
  // The undo step closes while the edit still holds the lock, so sinks reading in their
  // notification join it.
  if (edit) doc->EndUndo(TRUE);
  m_mgr->m_lock.Leave(&bracket);
  return !edit || commit ? S_OK : MP_S_NOCOMMIT;
}

// ---- Slots that wait for the record conversions ----
STDMETHODIMP CPluginManager::EventListPart::GetFirst(MPOBJECTID*, int, void*, POSITION*, DWORD) { return E_NOTIMPL; }
STDMETHODIMP CPluginManager::EventListPart::GetNext(MPOBJECTID*, int, void*, POSITION*, DWORD) { return E_NOTIMPL; }
STDMETHODIMP CPluginManager::EventListPart::GetPrev(MPOBJECTID*, int, void*, POSITION*, DWORD) { return E_NOTIMPL; }
STDMETHODIMP CPluginManager::EventListPart::Get(MPOBJECTID*, int, void*, DWORD) { return E_NOTIMPL; }
STDMETHODIMP CPluginManager::EventListPart::Set(MPOBJECTID*, int, const void*, DWORD) { return E_NOTIMPL; }
STDMETHODIMP CPluginManager::EventListPart::Insert(MPOBJECTID*, int, const void*) { return E_NOTIMPL; }
STDMETHODIMP CPluginManager::EventListPart::Move(int, MPOBJECTID*, MPOBJECTID*, int64_t, _MPTIME_FORMAT) { return E_NOTIMPL; }
STDMETHODIMP CPluginManager::EventListPart::Delete(int, MPOBJECTID*) { return E_NOTIMPL; }
STDMETHODIMP CPluginManager::EventListPart::Select(int, int, DWORD, MPOBJECTID*, DWORD, DWORD, DWORD, DWORD, DWORD) { return E_NOTIMPL; }
STDMETHODIMP CPluginManager::EventListPart::GetUndoName(WCHAR**, BOOL) { return E_NOTIMPL; }
STDMETHODIMP CPluginManager::EventListPart::Undo(BOOL) { return E_NOTIMPL; }
HRESULT CPluginManager::EventListPart::Walk(MPOBJECTID*, int, void*, POSITION*, DWORD, bool, bool) { return E_NOTIMPL; }
