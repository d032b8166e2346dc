// Registry helpers for self-registration: class keys under HKEY_CLASSES_ROOT\CLSID and the
// discovery keys under HKEY_LOCAL_MACHINE through which hosts find their components.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/win32/Registry.h"
#include "platform/com/Unknown.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_com)

namespace zep::com {

// Discovery keys under HKEY_LOCAL_MACHINE; each subkey is named by a class identifier.
inline constexpr const char kPluginsKey[] = "Software\\Veltra\\Merlune\\Plugins";
inline constexpr const char kMidiPluginsKey[] = "Software\\MIDI Plugins";
inline constexpr const char kCoreKey[] = "Software\\Veltra\\Merlune\\Core";
inline constexpr const char kEffectsKey[] = "Software\\Veltra\\FX";
inline constexpr const char kDatabaseManagerKey[] = "Software\\Veltra\\DatabaseManager";
inline constexpr const char kControlSectionKey[] = "Software\\Veltra\\Merlune\\ControlSection";
inline constexpr const char kCondTrackSectionKey[] = "Software\\Veltra\\Merlune\\RediruVadoz";

// Reads a REG_SZ / REG_EXPAND_SZ value (null name: the default value) of root\subkey.
bool ReadString(HKEY root, const char* subkey, const char* name, std::string* out);

// Create root\subkey when missing and write the value (null name: the default value); texts
// are stored with their terminating zero. ERROR_SUCCESS or the registry's error code.
LONG SetStringValue(HKEY root, const char* subkey, const char* name, const char* value);
LONG SetDwordValue(HKEY root, const char* subkey, const char* name, DWORD value);

// Deletes root\subkey with everything below it, depth first; the registry's result code
// (ERROR_FILE_NOT_FOUND when the key does not exist).
LONG DeleteKeyTree(HKEY root, const char* subkey);

// HKEY_CLASSES_ROOT\CLSID\{clsid}: default value `name`; InprocServer32: default value
// `modulePath`, "ThreadingModel" = `threadingModel` unless it is null. S_OK or E_FAIL.
HRESULT RegisterServer(REFCLSID clsid, const char* name, const char* threadingModel,
                       const char* modulePath);
// Removes HKEY_CLASSES_ROOT\CLSID\{clsid} with its subkeys; E_FAIL when it is not there.
HRESULT UnregisterServer(REFCLSID clsid);
// HKEY_CLASSES_ROOT\CLSID\<clsidText>\DefaultIcon: default value "<modulePath>,<index>".
// S_OK or E_FAIL.
HRESULT RegisterDefaultIcon(const char* clsidText, const char* modulePath, int index);

struct DwordValue {
  const char* name;
  DWORD value;
};
// HKEY_LOCAL_MACHINE\<key>\{clsid} with an optional default text and DWORD values, e.g.
// RegisterDiscovery(kPluginsKey, CLSID_Doc, nullptr, {{"Type", 0x52}, {"NativeType", 1}}).
HRESULT RegisterDiscovery(const char* key, REFCLSID clsid, const char* defaultValue,
                          std::initializer_list<DwordValue> values = {});
// Removes HKEY_LOCAL_MACHINE\<key>\{clsid} with its subkeys; E_FAIL when it is not there.
HRESULT UnregisterDiscovery(const char* key, REFCLSID clsid);
// Creates in process, for `iid`, the class that the first subkey of HKEY_LOCAL_MACHINE\<key>
// names; null when the key, the subkey or the class is missing.
void* CreateFirstDiscovered(const char* key, REFIID iid);

}  // namespace zep::com

ZEP_PUBLIC_END(zep_com)
