/*
 * Hosts a property page whose class and object come from the database. The choice itself stays in
 * the database: Choose and GetEvent talk to it, not to the page, with the tone generator and flags
 * kept by Open. Close gives everything back and also runs at the start of Open and in the
 * destructor.
 */
#include "framework/ui/EntryPageHost.h"

#include <cstring>

#include "framework/doc/EntryDatabase.h"
#include "platform/com/Com.h"

CEntryPageHost::~CEntryPageHost() { Close(); }

BOOL CEntryPageHost::Open(CWnd* parent, const RECT& rect, UINT id, IDatabaseManager* db, const BYTE toneGenerator[16],
                          DWORD flags) {
  Close();
  if (!db || !parent) return FALSE;
  DatabaseRequest r = EntryRequest(toneGenerator, flags);
  GUID clsid{};
  IUnknown* object = nullptr;
  if (FAILED(db->GetPageClass(&r, &clsid, &object)) || !object) {
    if (object) object->Release();
    return FALSE;
  }
  IPropertyPage* page = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                              IID_IPropertyPage, reinterpret_cast<void**>(&page))) ||
      !page) {
    object->Release();
    return FALSE;
  }
  if (!Create(parent, rect, id) || FAILED(SetPage(page, 1, &object))) {
    page->Release();
    object->Release();
    if (GetSafeHwnd()) DestroyWindow();
    return FALSE;
  }
  page->Release();  // the host keeps its own reference
  // The reference received from GetPageClass is taken over here without another AddRef; Close
  // releases it.
  m_object = object;
  m_db = db;
  m_db->AddRef();
  if (toneGenerator) memcpy(m_toneGenerator, toneGenerator, sizeof m_toneGenerator);
  m_flags = flags;
  return TRUE;
}

void CEntryPageHost::Choose(const tagMPEVENT& event) {
  if (!m_db) return;
  DatabaseRequest r = EntryRequest(m_toneGenerator, m_flags);
  r.event = event;
  m_db->NotifyChange(&r);
}

HRESULT CEntryPageHost::GetEvent(tagMPEVENT* event, CString* name) {
  return m_db ? GetEntryEvent(m_db, m_toneGenerator, m_flags, event, name) : E_FAIL;
}

void CEntryPageHost::OnPageStatusChange(DWORD flags) {
  CPropertyPageHost::OnPageStatusChange(flags);
  // Other status bits do not call the handler, and an empty handler is allowed.
  if ((flags & PROPPAGESTATUS_DIRTY) && m_onChange) m_onChange();
}

void CEntryPageHost::Close() {
  // The page goes first, while its window and object still exist. The pointers are cleared
  // afterwards, so a second call releases nothing twice.
  ReleasePage();
  if (GetSafeHwnd()) DestroyWindow();
  if (m_object) m_object->Release();
  m_object = nullptr;
  if (m_db) m_db->Release();
  m_db = nullptr;
}
