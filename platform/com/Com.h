// The COM runtime: apartments, in-process object creation through the registry, task memory,
// GUID text and the free-threaded marshaler. One process, no proxies: every thread calls
// objects directly, so apartments only keep the init counts and modes callers expect.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/Unknown.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_com)

struct IStream;

// ---- Contexts and apartment modes ----

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
inline constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
inline constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

inline constexpr HRESULT CO_E_CLASSSTRING = ZEP_HR(0x800401F3);
inline constexpr HRESULT CO_E_IIDSTRING = ZEP_HR(0x800401F4);
inline constexpr HRESULT REGDB_E_IIDNOTREG = ZEP_HR(0x80040155);

// ---- Marshalling (in-process only) ----

ZEP_IID(IMarshal, 0x00000003, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
// The class that unmarshals what the free-threaded marshaler writes.
DEFINE_GUID(CLSID_InProcFreeMarshaler, 0x0000033A, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x46);

struct IMarshal : public IUnknown {
  STDMETHOD(GetUnmarshalClass)(REFIID riid, void* pv, DWORD destContext, void* reserved,
                               DWORD flags, CLSID* clsid) = 0;
  STDMETHOD(GetMarshalSizeMax)(REFIID riid, void* pv, DWORD destContext, void* reserved,
                               DWORD flags, DWORD* size) = 0;
  STDMETHOD(MarshalInterface)(IStream* stream, REFIID riid, void* pv, DWORD destContext,
                              void* reserved, DWORD flags) = 0;
  STDMETHOD(UnmarshalInterface)(IStream* stream, REFIID riid, void** ppv) = 0;
  STDMETHOD(ReleaseMarshalData)(IStream* stream) = 0;
  STDMETHOD(DisconnectObject)(DWORD reserved) = 0;
};
using LPMARSHAL = IMarshal*;

// ---- Apartments ----

// First call on a thread S_OK, further calls in the same mode S_FALSE, another mode
// RPC_E_CHANGED_MODE (which needs no matching CoUninitialize).
STDAPI CoInitialize(LPVOID reserved);
STDAPI CoInitializeEx(LPVOID reserved, DWORD coinit);
// When the last initialisation of the process ends, modules that allow it are unloaded.
STDAPI_(void) CoUninitialize();

// ---- Object creation ----

// In-process servers only: HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 names the module,
// which is loaded once and asked through DllGetClassObject. Other contexts alone give
// REGDB_E_CLASSNOTREG.
STDAPI CoGetClassObject(REFCLSID clsid, DWORD clsctx, LPVOID serverInfo, REFIID riid, LPVOID* ppv);
STDAPI CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD clsctx, REFIID riid, LPVOID* ppv);
// Asks every loaded module's DllCanUnloadNow and unloads those answering S_OK.
STDAPI_(void) CoFreeUnusedLibraries();

// ---- Task memory ----

STDAPI_(LPVOID) CoTaskMemAlloc(SIZE_T size);
STDAPI_(LPVOID) CoTaskMemRealloc(LPVOID pv, SIZE_T size);
STDAPI_(void) CoTaskMemFree(LPVOID pv);

// ---- GUID text ----

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in capitals; returns the characters written with the
// terminating zero (39), or 0 when the buffer is too small.
STDAPI_(int) StringFromGUID2(REFGUID guid, LPOLESTR out, int size);
// The text in task memory; the caller frees it with CoTaskMemFree.
STDAPI StringFromCLSID(REFCLSID clsid, LPOLESTR* out);
STDAPI StringFromIID(REFIID iid, LPOLESTR* out);
// Braced registry form only (either case); CO_E_CLASSSTRING / E_INVALIDARG when malformed.
// CLSIDFromString also takes a ProgID registered under HKEY_CLASSES_ROOT.
STDAPI CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
STDAPI IIDFromString(LPCOLESTR text, LPIID iid);
// HKEY_CLASSES_ROOT\<progid>\CLSID and HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID.
STDAPI CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
STDAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* out);

// ---- Free-threaded marshaler ----

// An aggregatable object answering IMarshal for `outer`; *marshal is its inner IUnknown, which
// the outer object keeps and releases when it is destroyed.
STDAPI CoCreateFreeThreadedMarshaler(LPUNKNOWN outer, LPUNKNOWN* marshal);

// ---- Narrow-string helpers ----

namespace zep {
// The braced registry form in capitals: "{0958ECA1-6709-4267-9696-33D56FEC4F6A}".
std::string GuidToString(REFGUID guid);
// Parses the braced form (either case, nothing around it); false when malformed.
bool GuidFromString(std::string_view text, GUID* guid);
}  // namespace zep

ZEP_PUBLIC_END(zep_com)
