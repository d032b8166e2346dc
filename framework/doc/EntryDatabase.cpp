/*
 * Finds the database that supplies event choices and their names, and asks it for the current one.
 * A database served by the host is queried afresh on each call; only one created here goes into
 * the caller's cache. Each successful lookup adds a reference that the caller must release, while
 * ReleaseEntryDatabase gives up the cache's own.
 */
#include "framework/doc/EntryDatabase.h"

#include <cstring>

#include "framework/doc/Lists.h"
#include "framework/doc/PlugModule.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

IDatabaseManager* GetEntryDatabase(CPlugDoc* doc, IDatabaseManager** cache) {
  if (doc && doc->m_pServices2) {
    IUnknown* served = nullptr;
    if (SUCCEEDED(doc->m_pServices2->GetDatabaseManager(&served)) && served) {
      IDatabaseManager* db = nullptr;
      // The host hands its pointer without a reference; the query adds ours.
      served->QueryInterface(IID_IDatabaseManager, reinterpret_cast<void**>(&db));
      if (db) return db;
    }
  }
  if (cache && *cache) {
    (*cache)->AddRef();
    return *cache;
  }
  CStringArray names;
  if (!EnumRegSubKeys(kDatabaseManagerKey, names, HKEY_LOCAL_MACHINE) || names.GetSize() == 0) return nullptr;
  CLSID clsid{};
  if (FAILED(CLSIDFromString(zep::ToUtf16(static_cast<LPCTSTR>(names[0])).c_str(), &clsid))) return nullptr;
  IDatabaseManager* made = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDatabaseManager, reinterpret_cast<void**>(&made))) ||
      !made)
    return nullptr;
  if (FAILED(made->Connect(doc ? doc->m_pHost : nullptr))) {
    made->Release();
    return nullptr;
  }
  if (cache) {
    // Two references now exist, one for the cache and one for the caller, so releasing the
    // returned pointer leaves the cached one alive.
    made->AddRef();
    *cache = made;
  }
  return made;
}

void ReleaseEntryDatabase(IDatabaseManager** cache) {
  if (!cache || !*cache) return;
  (*cache)->Disconnect();
  (*cache)->Release();
  *cache = nullptr;
}

DatabaseRequest EntryRequest(const BYTE toneGenerator[16], DWORD flags) {
  // A null tone generator leaves the device bytes zero.
  DatabaseRequest r{};
  if (toneGenerator) memcpy(&r.device, toneGenerator, sizeof r.device);
  r.flags = flags;
  return r;
}

HRESULT GetEntryEvent(IDatabaseManager* db, const BYTE toneGenerator[16], DWORD flags, tagMPEVENT* event,
                      CString* name) {
  if (!db || !event) return E_INVALIDARG;
  DatabaseRequest r = EntryRequest(toneGenerator, flags);
  const HRESULT hr = db->GetCurrentEvent(&r);
  if (SUCCEEDED(hr)) {
    *event = r.event;
    if (name) *name = r.name ? CString(zep::FromUtf16(r.name).c_str()) : CString();
  } else {
    // Nobody receives the event on failure, so what the call left in it is freed here; on success
    // the plain copy handed ownership to the caller.
    ClearEventRecord(&r.event);
  }
  CoTaskMemFree(r.name);
  return hr;
}
