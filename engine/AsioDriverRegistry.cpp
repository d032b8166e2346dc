/*
 * Builds the list of installed ASIO drivers from the Windows registry and hands out at most one
 * open instance for each entry. Read empties the old list, then keeps a subkey only if its class
 * id parses and its registered module file is there; the entry's place in the list is the number
 * that Open, Close and Name take. Open lends the caller the entry's own reference, which Close or
 * Destroy releases. The module-wide g_kept, g_holds and g_latch are shared by all registry objects
 * and hold one extra reference on the multimedia driver after its entry is closed.
 */
#include "engine/AsioDriverRegistry.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/com/Com.h"
#include "platform/win32/Registry.h"

namespace engine {
namespace {

constexpr const char kMultimediaDriver[] = "ASIO Multimedia Driver";

// The kept multimedia driver instance, its hold count and the keep latch.
IAsio* g_kept = nullptr;
// Counts the open entry's reference and the kept one: the first open after Read gives 2, a close
// leaves 1, and the next open gives 2 again.
int g_holds = 0;
bool g_latch = false;

bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

// The module path of a class registered under HKEY_CLASSES_ROOT "clsid", matched without case.
bool ModuleOf(const std::string& clsidText, std::string* path) {
  HKEY classes = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "clsid", 0, KEY_READ, &classes) != ERROR_SUCCESS) return false;
  bool found = false;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    if (RegEnumKeyExA(classes, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    if (strcasecmp(name, clsidText.c_str()) != 0) continue;
    HKEY server = nullptr;
    const std::string sub = std::string(name) + "\\InprocServer32";
    if (RegOpenKeyExA(classes, sub.c_str(), 0, KEY_READ, &server) == ERROR_SUCCESS) {
      char value[1024];
      DWORD type = 0, bytes = sizeof value;
      if (RegQueryValueExA(server, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) == ERROR_SUCCESS &&
          (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // A registry string may come without its terminating zero, so one is written behind the
        // bytes read, or over the last byte when the value fills the buffer.
        value[bytes < sizeof value ? bytes : sizeof value - 1] = 0;
        *path = value;
        found = FileExists(*path);
      }
      RegCloseKey(server);
    }
    break;
  }
  RegCloseKey(classes);
  return found;
}

}  // namespace

int MultimediaHoldCount() { return g_holds; }

bool AsioDriverRegistry::IsMultimediaDriver(const Entry& e) {
  return std::strcmp(e.name.c_str(), kMultimediaDriver) == 0;
}

void AsioDriverRegistry::Read() {
  Destroy();
  HKEY root = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\asio", 0, KEY_READ, &root) == ERROR_SUCCESS) {
    char sub[256];
    for (DWORD i = 0;; ++i) {
      DWORD size = sizeof sub;
      if (RegEnumKeyExA(root, i, sub, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      HKEY key = nullptr;
      if (RegOpenKeyExA(root, sub, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
      char text[256] = {};
      // One byte less than the buffer is offered, so the zero from the initializer always ends the
      // text.
      DWORD type = 0, bytes = sizeof text - 1;
      Entry e;
      if (RegQueryValueExA(key, "clsid", nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes) == ERROR_SUCCESS &&
          type == REG_SZ && zep::GuidFromString(text, &e.clsid)) {
        std::string lowered = text;
        for (char& c : lowered) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        if (ModuleOf(lowered, &e.path)) {
          char description[128] = {};
          bytes = sizeof description - 1;
          if (RegQueryValueExA(key, "description", nullptr, &type, reinterpret_cast<BYTE*>(description), &bytes) ==
                  ERROR_SUCCESS && type == REG_SZ)
            e.name = description;
          else
            e.name = sub;
          if (e.name.size() > 127) e.name.resize(127);
          e.number = static_cast<int>(entries_.size());
          entries_.push_back(e);
        }
      }
      RegCloseKey(key);
    }
    RegCloseKey(root);
  }
  g_latch = true;
  g_holds = 0;
}

const AsioDriverRegistry::Entry* AsioDriverRegistry::Find(int number) const {
  return number >= 0 && number < Count() ? &entries_[number] : nullptr;
}

int AsioDriverRegistry::Open(int number, IAsio** instance) {
  if (!instance) return kAsioNullArgument;
  if (number < 0 || number >= Count()) return kAsioNoSuchEntry;
  Entry& e = entries_[number];
  if (e.instance) return kAsioAlreadyOpen;
  void* p = nullptr;
  // The class id also serves as the interface id, since ASIO drivers give out their interface
  // under their own class id.
  const HRESULT hr = CoCreateInstance(e.clsid, nullptr, CLSCTX_INPROC_SERVER, e.clsid, &p);
  if (FAILED(hr)) return hr;
  e.instance = static_cast<IAsio*>(p);
  *instance = e.instance;
  if (IsMultimediaDriver(e)) {
    ++g_holds;
    if (g_latch) {
      g_kept = e.instance;
      g_kept->AddRef();
      ++g_holds;
      g_latch = false;
    }
  }
  return 0;
}

int AsioDriverRegistry::Close(int number) {
  if (number < 0 || number >= Count()) return kAsioNoSuchEntry;
  Entry& e = entries_[number];
  if (e.instance) {
    e.instance->Release();
    e.instance = nullptr;
    if (IsMultimediaDriver(e)) --g_holds;
  }
  return 0;
}

// Needs room for the name and its zero. With size 8, a name of 7 characters fits, while one of 10
// becomes its first 4 characters and "...". Sizes 1 to 3 give an empty string, and a size of 0 or
// less writes nothing; these cases return 0 too.
int AsioDriverRegistry::Name(int number, char* buffer, int size) const {
  if (!buffer) return kAsioNullArgument;
  const Entry* e = Find(number);
  if (!e) return kAsioNoSuchEntry;
  if (static_cast<int>(e->name.size()) < size) {
    std::strcpy(buffer, e->name.c_str());
  } else if (size >= 4) {
    std::memcpy(buffer, e->name.data(), size - 4);
    std::strcpy(buffer + size - 4, "...");
  } else if (size > 0) {
    buffer[0] = 0;
  }
  return 0;
}

void AsioDriverRegistry::Destroy() {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->instance) {
      it->instance->Release();
      it->instance = nullptr;
      if (IsMultimediaDriver(*it)) {
        // The kept reference goes with it; one release per reference actually held.
        if (g_kept) g_kept->Release();
        g_kept = nullptr;
        g_holds = 0;
        g_latch = true;
      }
    } else if (IsMultimediaDriver(*it) && g_holds != 0) {
      if (g_kept) g_kept->Release();
      g_kept = nullptr;
      g_holds = 0;
      g_latch = true;
    }
  }
  entries_.clear();
}

}  // namespace engine
