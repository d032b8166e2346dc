#include "framework/doc/EntryDatabase.h"

#include "framework/doc/PlugModule.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

IDatabaseManager* GetEntryDatabase(CPlugDoc* doc, IDatabaseManager** cache) {
  if (doc && doc->m_pServices2) {
    IUnknown* served = nullptr;
    if (SUCCEEDED(doc->m_pServices2->GetDatabaseManager(&served)) && served) {
      IDatabaseManager* db = nullptr;
      served->QueryInterface(IID_IDatabaseManager, reinterpret_cast<void**>(&db));
      served->Release();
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
