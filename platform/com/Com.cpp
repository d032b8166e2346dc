// Apartments, in-process creation, module unloading, task memory and GUID text.
#include "platform/com/Com.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "platform/com/Register.h"

namespace {

// ---- Apartments ----

struct Apartment {
  // Successful initialisations on this thread that are not yet undone. The mode below has meaning
  // only while this is above zero.
  int count = 0;
  DWORD mode = 0;
};
thread_local Apartment t_apartment;
// The sum of the counts of all threads; reaching zero triggers the sweep for unused modules.
std::atomic<int> g_initCount{0};

// ---- Loaded modules ----

struct LoadedModule {
  void* handle = nullptr;
  LPFNGETCLASSOBJECT getClassObject = nullptr;
  // Optional. A module without this export stays loaded, because the sweep has no way to ask it.
  LPFNCANUNLOADNOW canUnloadNow = nullptr;
  int busy = 0;  // creations in progress: such a module is never unloaded
};

// Guards the module map and the busy count of each entry.
std::mutex g_modulesLock;
// Never destroyed: modules stay loaded at exit and their static destructors may still call in.
std::map<std::string, LoadedModule>& g_modules = *new std::map<std::string, LoadedModule>;

// The module path registered for the class, or empty.
std::string InprocServerPath(REFCLSID clsid) {
  std::string sub = "CLSID\\" + zep::GuidToString(clsid) + "\\InprocServer32";
  std::string path;
  if (!zep::com::ReadString(HKEY_CLASSES_ROOT, sub.c_str(), nullptr, &path)) return {};
  return path;
}

// The caller must hold g_modulesLock. Finding the entry and raising its count under one lock keeps
// the sweep from erasing it in between.
LoadedModule* MarkBusy(const std::string& path) {
  auto it = g_modules.find(path);
  if (it == g_modules.end()) return nullptr;
  ++it->second.busy;
  return &it->second;  // map nodes stay put while busy
}

// Finds or loads the module and marks it busy; null when it cannot be loaded. dlopen runs
// outside the lock, so a module's start-up code may itself create objects.
LoadedModule* AcquireModule(const std::string& path, HRESULT* error) {
  {
    std::lock_guard<std::mutex> lock(g_modulesLock);
    if (LoadedModule* m = MarkBusy(path)) return m;
  }
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call, and RTLD_LOCAL keeps
  // the module's exports from satisfying symbols of other libraries.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    *error = REGDB_E_CLASSNOTREG;
    return nullptr;
  }
  LoadedModule loaded;
  loaded.handle = handle;
  loaded.getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(handle, "DllGetClassObject"));
  loaded.canUnloadNow = reinterpret_cast<LPFNCANUNLOADNOW>(dlsym(handle, "DllCanUnloadNow"));
  if (!loaded.getClassObject) {
    dlclose(handle);
    *error = CO_E_ERRORINDLL;
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_modulesLock);
  // The lock was free during dlopen, so the map is searched again. If two threads load the same
  // path, the second finds the first one's entry and only one handle is recorded.
  if (LoadedModule* m = MarkBusy(path)) {
    dlclose(handle);  // another thread loaded it meanwhile; drop our extra reference
    return m;
  }
  // The entry is busy before it becomes visible to others, so a sweep on another thread cannot
  // unload it before the caller uses it.
  loaded.busy = 1;
  return &g_modules.emplace(path, loaded).first->second;
}

// After this call the pointer must not be used again: once the count is zero, a sweep may erase
// the entry.
void ReleaseModule(LoadedModule* m) {
  std::lock_guard<std::mutex> lock(g_modulesLock);
  --m->busy;
}

// The class object of clsid; the module stays marked busy until ReleaseModule.
HRESULT GetClassObjectBusy(REFCLSID clsid, DWORD clsctx, REFIID riid, void** ppv,
                           LoadedModule** module) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  *module = nullptr;
  // Only in-process servers are supported, so a request without any such context is answered as
  // not registered.
  if (!(clsctx & CLSCTX_INPROC)) return REGDB_E_CLASSNOTREG;
  std::string path = InprocServerPath(clsid);
  if (path.empty()) return REGDB_E_CLASSNOTREG;
  HRESULT hr = S_OK;
  LoadedModule* m = AcquireModule(path, &hr);
  if (!m) return hr;
  hr = m->getClassObject(clsid, riid, ppv);
  if (FAILED(hr)) {
    *ppv = nullptr;
    // On failure the mark is dropped here and the module stays null for the caller, who therefore
    // releases only a module it was given.
    ReleaseModule(m);
    return hr;
  }
  *module = m;
  return hr;
}

}  // namespace

// ---- Apartments ----

STDAPI CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

// The first call on a thread returns S_OK and further calls in the same mode return S_FALSE; both
// need a matching CoUninitialize. A different mode is refused with RPC_E_CHANGED_MODE and leaves
// the counts alone, so that call must not be matched.
STDAPI CoInitializeEx(LPVOID reserved, DWORD coinit) {
  if (reserved) return E_INVALIDARG;
  DWORD mode = coinit & COINIT_APARTMENTTHREADED;
  Apartment& a = t_apartment;
  if (a.count > 0 && a.mode != mode) return RPC_E_CHANGED_MODE;
  a.mode = mode;
  ++g_initCount;
  return a.count++ == 0 ? S_OK : S_FALSE;
}

STDAPI_(void) CoUninitialize() {
  Apartment& a = t_apartment;
  // A surplus call is ignored, which keeps the total over all threads from dropping below the real
  // number.
  if (a.count == 0) return;
  --a.count;
  if (--g_initCount == 0) CoFreeUnusedLibraries();
}

// ---- Object creation ----

STDAPI CoGetClassObject(REFCLSID clsid, DWORD clsctx, LPVOID, REFIID riid, LPVOID* ppv) {
  LoadedModule* m = nullptr;
  HRESULT hr = GetClassObjectBusy(clsid, clsctx, riid, ppv, &m);
  // The mark protects only the call itself. From here on, the module's own DllCanUnloadNow answer
  // must account for the class object handed out.
  if (m) ReleaseModule(m);
  return hr;
}

// Gets the class factory, lets it make the object and drops the factory again. The caller ends up
// with only the requested interface, or with null on failure.
STDAPI CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD clsctx, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // An aggregated object must hand out its inner unknown first.
  if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  IClassFactory* factory = nullptr;
  LoadedModule* m = nullptr;
  HRESULT hr = GetClassObjectBusy(clsid, clsctx, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory), &m);
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(outer, riid, ppv);
  // The factory's code lives in the module, so it is released while the busy mark still prevents
  // unloading.
  factory->Release();
  ReleaseModule(m);
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

// Collects the handles of idle modules under the lock and closes them after it. Erasing the entry
// first means that a later request loads the module afresh instead of finding a closed handle.
STDAPI_(void) CoFreeUnusedLibraries() {
  std::vector<void*> unload;
  {
    std::lock_guard<std::mutex> lock(g_modulesLock);
    for (auto it = g_modules.begin(); it != g_modules.end();) {
      LoadedModule& m = it->second;
      // DllCanUnloadNow runs with the lock held, and the mutex is not recursive, so a module's
      // answer must not create objects through these functions.
      if (m.busy == 0 && m.canUnloadNow && m.canUnloadNow() == S_OK) {
        unload.push_back(m.handle);
        it = g_modules.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Outside the lock: a module's static destructors may call back into COM.
  for (void* h : unload) dlclose(h);
}

// ---- Task memory ----

STDAPI_(LPVOID) CoTaskMemAlloc(SIZE_T size) { return std::malloc(size ? size : 1); }

// A null pointer acts like a fresh allocation. When null is returned, the old block is unchanged
// and still belongs to the caller.
STDAPI_(LPVOID) CoTaskMemRealloc(LPVOID pv, SIZE_T size) {
  return std::realloc(pv, size ? size : 1);
}

STDAPI_(void) CoTaskMemFree(LPVOID pv) { std::free(pv); }

// ---- GUID text ----

namespace {

// Two braces, four dashes and 32 hex digits.
constexpr int kGuidChars = 38;  // without the terminating zero

// Returns -1 for anything that is not a hex digit. A negative char widens to a value far above
// 'f', so it is refused too.
int HexValue(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses exactly the braced form from any character type.
template <class Ch>
bool ParseGuid(const Ch* s, size_t n, GUID* g) {
  // The length is tested first, which keeps the fixed positions used below inside the text.
  if (n != kGuidChars || s[0] != '{' || s[37] != '}') return false;
  static constexpr int kDash[] = {9, 14, 19, 24};
  for (int d : kDash)
    if (s[d] != '-') return false;
  // Parsing goes into a local array, so the target stays untouched when a bad digit turns up late.
  uint8_t bytes[16];
  int pos = 1;
  for (int i = 0; i < 16; ++i) {
    // The first dash is met after four bytes, at position 1 + 8 = 9, and is stepped over before
    // the next pair.
    if (s[pos] == '-') ++pos;
    int hi = HexValue(static_cast<char16_t>(s[pos]));
    int lo = HexValue(static_cast<char16_t>(s[pos + 1]));
    if (hi < 0 || lo < 0) return false;
    bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
    pos += 2;
  }
  // Digits are read with the most significant first, whatever the machine's byte order: "12345678"
  // becomes 0x12345678.
  g->Data1 = static_cast<DWORD>(bytes[0]) << 24 | static_cast<DWORD>(bytes[1]) << 16 |
             static_cast<DWORD>(bytes[2]) << 8 | bytes[3];
  g->Data2 = static_cast<WORD>(bytes[4] << 8 | bytes[5]);
  g->Data3 = static_cast<WORD>(bytes[6] << 8 | bytes[7]);
  for (int i = 0; i < 8; ++i) g->Data4[i] = bytes[8 + i];
  return true;
}

size_t Length(LPCOLESTR s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Characters outside ASCII become '?', so different names can narrow to the same text.
std::string Narrow(LPCOLESTR s) {
  std::string out;
  for (; *s; ++s) out.push_back(*s < 0x80 ? static_cast<char>(*s) : '?');
  return out;
}

// The result belongs to the caller, who frees it with CoTaskMemFree; null means out of memory.
LPOLESTR TaskString(const std::string& s) {
  auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(OLECHAR)));
  if (!out) return nullptr;
  // Going through unsigned char prevents sign extension: the byte 0xE9 becomes 0x00E9, not 0xFFE9.
  for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<unsigned char>(s[i]);
  out[s.size()] = 0;
  return out;
}

HRESULT TaskGuidString(REFGUID guid, LPOLESTR* out) {
  if (!out) return E_INVALIDARG;
  *out = TaskString(zep::GuidToString(guid));
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// The reverse of ParseGuid, with upper-case digits, so the text can be parsed back to the same
// GUID.
std::string zep::GuidToString(REFGUID g) {
  static const char kHex[] = "0123456789ABCDEF";
  uint8_t bytes[16] = {
      static_cast<uint8_t>(g.Data1 >> 24), static_cast<uint8_t>(g.Data1 >> 16),
      static_cast<uint8_t>(g.Data1 >> 8),  static_cast<uint8_t>(g.Data1),
      static_cast<uint8_t>(g.Data2 >> 8),  static_cast<uint8_t>(g.Data2),
      static_cast<uint8_t>(g.Data3 >> 8),  static_cast<uint8_t>(g.Data3)};
  for (int i = 0; i < 8; ++i) bytes[8 + i] = g.Data4[i];
  std::string s = "{";
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += kHex[bytes[i] >> 4];
    s += kHex[bytes[i] & 0xF];
  }
  s += '}';
  return s;
}

bool zep::GuidFromString(std::string_view text, GUID* guid) {
  GUID g;
  if (!guid || !ParseGuid(text.data(), text.size(), &g)) return false;
  *guid = g;
  return true;
}

// The size counts characters, including the terminating zero, so 39 is the least that works and
// also the result. A smaller buffer is left untouched and gives 0.
STDAPI_(int) StringFromGUID2(REFGUID guid, LPOLESTR out, int size) {
  if (!out || size < kGuidChars + 1) return 0;
  std::string s = zep::GuidToString(guid);
  for (int i = 0; i < kGuidChars; ++i) out[i] = static_cast<OLECHAR>(s[i]);
  out[kGuidChars] = 0;
  return kGuidChars + 1;
}

STDAPI StringFromCLSID(REFCLSID clsid, LPOLESTR* out) { return TaskGuidString(clsid, out); }

STDAPI StringFromIID(REFIID iid, LPOLESTR* out) { return TaskGuidString(iid, out); }

// Null text yields GUID_NULL with success. Malformed text is an error and leaves the target as it
// was.
STDAPI IIDFromString(LPCOLESTR text, LPIID iid) {
  if (!iid) return E_INVALIDARG;
  if (!text) {
    *iid = GUID_NULL;
    return S_OK;
  }
  return ParseGuid(text, Length(text), iid) ? S_OK : E_INVALIDARG;
}

STDAPI CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (!clsid) return E_INVALIDARG;
  if (!text) {
    *clsid = GUID_NULL;
    return S_OK;
  }
  // An opening brace commits to the GUID form: malformed text then fails and clears the target,
  // without being tried as a ProgID.
  if (text[0] == '{') {
    if (ParseGuid(text, Length(text), clsid)) return S_OK;
    *clsid = GUID_NULL;
    return CO_E_CLASSSTRING;
  }
  HRESULT hr = CLSIDFromProgID(text, clsid);
  return hr == REGDB_E_CLASSNOTREG ? CO_E_CLASSSTRING : hr;
}

STDAPI CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid) {
  if (!progId || !clsid) return E_INVALIDARG;
  *clsid = GUID_NULL;
  std::string name = Narrow(progId);
  std::string text;
  // A backslash would turn the name into a path to a deeper key: "A\B" would read the CLSID below
  // subkey B of A. Such names and empty ones are refused.
  if (name.empty() || name.find('\\') != std::string::npos ||
      !zep::com::ReadString(HKEY_CLASSES_ROOT, (name + "\\CLSID").c_str(), nullptr, &text))
    return CO_E_CLASSSTRING;
  // GuidFromString writes only on success, so a malformed registry value leaves GUID_NULL in the
  // target.
  return zep::GuidFromString(text, clsid) ? S_OK : CO_E_CLASSSTRING;
}

STDAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  std::string text;
  std::string sub = "CLSID\\" + zep::GuidToString(clsid) + "\\ProgID";
  // An empty value counts as no registration, so success never comes with an empty string.
  if (!zep::com::ReadString(HKEY_CLASSES_ROOT, sub.c_str(), nullptr, &text) || text.empty())
    return REGDB_E_CLASSNOTREG;
  *out = TaskString(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}
