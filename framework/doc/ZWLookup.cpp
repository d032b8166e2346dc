/*
 * Finds the component's class through the registry, creates it at first use and hands later
 * callers the cached pointer.
 */
#include "framework/doc/ZWLookup.h"

#include <string>

#include "framework/doc/PlugModule.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

BOOL GetZWDatabase(IZWDatabase** cache, IZWDatabase** out) {
  if (!cache || !out) return FALSE;
  *out = nullptr;
  if (*cache) {
    (*cache)->AddRef();
    *out = *cache;
    return TRUE;
  }
  CStringArray names;
  if (!EnumRegSubKeys(kZWDatabaseKey, names, HKEY_LOCAL_MACHINE) || names.GetSize() == 0) return FALSE;
  CLSID clsid{};
  // The subkey's name is itself the class id text; only the first one listed is tried.
  const std::u16string text = zep::ToUtf16(static_cast<LPCSTR>(names[0]));
  if (FAILED(CLSIDFromString(reinterpret_cast<LPCOLESTR>(text.c_str()), &clsid))) return FALSE;
  IZWDatabase* made = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IZWDatabase, reinterpret_cast<void**>(&made))) ||
      !made)
    return FALSE;
  *cache = made;
  // The creation reference stays with the cache; this one is the caller's.
  made->AddRef();
  *out = made;
  return TRUE;
}
