// The registry list of window plug-ins and MIDI plug-ins, built once at start-up from the two
// plug-in keys of HKEY_LOCAL_MACHINE and the class keys of HKEY_CLASSES_ROOT.
#pragma once

#include "main/host/PluginTable.h"
#include "platform/com/Register.h"
#include "platform/win32/Registry.h"

// Scanned in this order.
inline constexpr const char* kPluginKeys[] = {zep::com::kPluginsKey, zep::com::kMidiPluginsKey};

class CPluginEnumrater : public CPluginList {
 public:
  CPluginEnumrater();
  // The entry whose list index is n, or null.
  CPluginTable* FindByIndex(DWORD n) const;
};

// One entry from the registry, or null when the class has no display name or no folder.
CPluginTable* CreatePluginEntry(LPCTSTR clsid, LPCTSTR rootKey);

// The application's registry list, which every manager opens plug-ins from (null: none).
void SetPluginRegistry(CPluginEnumrater* list);
CPluginEnumrater* GetPluginRegistry();
