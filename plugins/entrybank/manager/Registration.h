// The module's registration: the manager class, its CustomDB and ZVDatabase entries and the
// data-entry page classes.
#pragma once

#include "platform/win32/Types.h"

namespace entrybank {

inline constexpr const char* kManagerName = "EntryBank Database Manager";
inline constexpr const char* kCustomDbKey = "Software\\Veltra\\CustomDB";
inline constexpr const char* kZvDatabaseKey = "Software\\Veltra\\ZVDatabase";
inline constexpr const char* kDeviceIdText = "{7D244920-E0D4-4daa-8CE8-9EF778FF9AA4}";

struct PageClass {
  const CLSID* clsid;
  const char* name;
};
// The eleven page classes in registration order.
const PageClass* PageClasses(int* count);

// Every step in order; the first failure ends with SELFREG_E_CLASS.
HRESULT RegisterEntryBank(const char* modulePath);
// The CustomDB entry, then the class keys; a key already gone ends with SELFREG_E_CLASS.
HRESULT UnregisterEntryBank();

}  // namespace entrybank
