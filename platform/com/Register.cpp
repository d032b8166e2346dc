/*
 * Reads and writes the registry entries that let hosts find in-process COM classes, and creates a
 * class found that way. The writers meet in SetValue, which creates the key if needed and stores
 * one value; registration composes its key paths on top of it, and removal goes through
 * DeleteKeyTree. Low-level helpers return registry codes, while the registration functions reduce
 * them to S_OK or E_FAIL, so the exact cause is lost there. Registration stops at the first
 * failing write and leaves earlier writes in place.
 */
#include "platform/com/Register.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include "platform/com/Com.h"
#include "platform/com/Module.h"

namespace zep::com {

namespace {

// Closes the key when it goes out of scope.
struct Key {
  // Null means nothing was opened, so an early return after a failed open closes nothing.
  HKEY h = nullptr;
  ~Key() {
    if (h) RegCloseKey(h);
  }
};

std::string ClassKey(REFCLSID clsid) { return "CLSID\\" + GuidToString(clsid); }

}  // namespace

bool ReadString(HKEY root, const char* subkey, const char* name, std::string* out) {
  Key key;
  if (RegOpenKeyExA(root, subkey, 0, KEY_READ, &key.h) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD size = 0;
  // The first query passes no buffer and learns the type and byte count; a value that is not text
  // is refused before anything is read.
  if (RegQueryValueExA(key.h, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  std::string text(size, '\0');
  if (size && RegQueryValueExA(key.h, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                               &size) != ERROR_SUCCESS)
    return false;
  // The stored size counts the terminating zero, so "abc" arrives as 4 bytes and is trimmed to 3.
  // The caller's string is assigned only after every check has passed.
  text.resize(size);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  *out = std::move(text);
  return true;
}

namespace {

LONG SetValue(HKEY root, const char* subkey, const char* name, DWORD type, const BYTE* data,
              DWORD size) {
  Key key;
  // RegCreateKeyExA opens an existing key or creates a missing one, parents included, so callers
  // need not build the path first.
  LONG rc = RegCreateKeyExA(root, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key.h, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  return RegSetValueExA(key.h, name, 0, type, data, size);
}

}  // namespace

LONG SetStringValue(HKEY root, const char* subkey, const char* name, const char* value) {
  // The size includes the terminating zero: "Both" is stored as 5 bytes. The text must not be
  // null, since strlen reads it.
  return SetValue(root, subkey, name, REG_SZ, reinterpret_cast<const BYTE*>(value),
                  static_cast<DWORD>(std::strlen(value) + 1));
}

LONG SetDwordValue(HKEY root, const char* subkey, const char* name, DWORD value) {
  return SetValue(root, subkey, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                  sizeof(value));
}

LONG DeleteKeyTree(HKEY root, const char* subkey) {
  // Without a subkey RegDeleteTree would empty root itself.
  if (!subkey || !*subkey) return ERROR_INVALID_PARAMETER;
  Key key;
  // Opening the key first reports a missing key with the registry's own code before any deletion
  // starts.
  LONG rc = RegOpenKeyExA(root, subkey, 0, KEY_READ, &key.h);
  if (rc != ERROR_SUCCESS) return rc;
  return RegDeleteTreeA(root, subkey);
}

HRESULT RegisterServer(REFCLSID clsid, const char* name, const char* threadingModel,
                       const char* modulePath) {
  std::string cls = ClassKey(clsid);
  std::string server = cls + "\\InprocServer32";
  if (SetStringValue(HKEY_CLASSES_ROOT, cls.c_str(), nullptr, name) != ERROR_SUCCESS ||
      SetStringValue(HKEY_CLASSES_ROOT, server.c_str(), nullptr, modulePath) != ERROR_SUCCESS)
    return E_FAIL;
  // A null model leaves the value unwritten; it does not remove one that is already there.
  if (threadingModel &&
      SetStringValue(HKEY_CLASSES_ROOT, server.c_str(), "ThreadingModel", threadingModel) !=
          ERROR_SUCCESS)
    return E_FAIL;
  return S_OK;
}

HRESULT RegisterDefaultIcon(const char* clsidText, const char* modulePath, int index) {
  if (!clsidText || !modulePath) return E_POINTER;
  const std::string key = std::string("CLSID\\") + clsidText + "\\DefaultIcon";
  const std::string value = std::string(modulePath) + "," + std::to_string(index);
  return SetStringValue(HKEY_CLASSES_ROOT, key.c_str(), nullptr, value.c_str()) == ERROR_SUCCESS ? S_OK : E_FAIL;
}

HRESULT UnregisterServer(REFCLSID clsid) {
  return DeleteKeyTree(HKEY_CLASSES_ROOT, ClassKey(clsid).c_str()) == ERROR_SUCCESS ? S_OK
                                                                                     : E_FAIL;
}

HRESULT RegisterDiscovery(const char* key, REFCLSID clsid, const char* defaultValue,
                          std::initializer_list<DwordValue> values) {
  std::string sub = std::string(key) + "\\" + GuidToString(clsid);
  if (defaultValue) {
    if (SetStringValue(HKEY_LOCAL_MACHINE, sub.c_str(), nullptr, defaultValue) != ERROR_SUCCESS)
      return E_FAIL;
  } else {
    // With no default text, nothing else would create the key when the value list is empty, so it
    // is created here explicitly.
    Key created;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &created.h, nullptr) != ERROR_SUCCESS)
      return E_FAIL;
  }
  for (const DwordValue& v : values)
    if (SetDwordValue(HKEY_LOCAL_MACHINE, sub.c_str(), v.name, v.value) != ERROR_SUCCESS)
      return E_FAIL;
  return S_OK;
}

HRESULT UnregisterDiscovery(const char* key, REFCLSID clsid) {
  std::string sub = std::string(key) + "\\" + GuidToString(clsid);
  return DeleteKeyTree(HKEY_LOCAL_MACHINE, sub.c_str()) == ERROR_SUCCESS ? S_OK : E_FAIL;
}

void* CreateFirstDiscovered(const char* key, REFIID iid) {
  Key root;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &root.h) != ERROR_SUCCESS) return nullptr;
  char name[128];
  DWORD length = sizeof name;
  CLSID clsid;
  void* object = nullptr;
  // Index 0 means just the first subkey is tried; if its name is no class identifier or its class
  // cannot be created, later subkeys are not consulted. The returned interface carries a reference
  // that the caller must release.
  if (RegEnumKeyExA(root.h, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
      !GuidFromString(name, &clsid) || FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &object)))
    return nullptr;
  return object;
}

std::string ModuleFileOf(const void* address) {
  Dl_info info{};
  // dladdr maps any address inside a loaded module to that module's file; an address in none gives
  // an empty string.
  if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) return {};
  char full[PATH_MAX];
  // When the path cannot be resolved, the loader's own spelling is returned, which may be
  // relative.
  if (!realpath(info.dli_fname, full)) return info.dli_fname;
  return full;
}

}  // namespace zep::com
