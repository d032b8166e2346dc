// Fixed-width Windows types, handles, GUIDs and result codes shared by every layer.
// LONG is 32-bit and WCHAR is char16_t on purpose: stored formats and COM records keep the
// widths of 32-bit Windows; pointer-sized types (WPARAM, LPARAM, handles) follow the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_win32)

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = int32_t;
using BOOLEAN = uint8_t;
using INT = int32_t;
using UINT = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using CHAR = char;
using UCHAR = uint8_t;
using WCHAR = char16_t;
using TCHAR = char;  // the ANSI build: texts are bytes in the ANSI code page
using FLOAT = float;
using DOUBLE = double;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using DWORDLONG = uint64_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using SIZE_T = size_t;
using SSIZE_T = ptrdiff_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HRESULT = int32_t;
using ATOM = uint16_t;
using COLORREF = uint32_t;
using LCID = uint32_t;
using LANGID = uint16_t;
using VOID = void;

using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using PBYTE = BYTE*;
using LPWORD = WORD*;
using LPDWORD = DWORD*;
using PDWORD = DWORD*;
using LPLONG = LONG*;
using PLONG = LONG*;
using LPBOOL = BOOL*;
using LPINT = INT*;
using LPSTR = char*;
using LPCSTR = const char*;
using PSTR = char*;
using PCSTR = const char*;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;
using PWSTR = char16_t*;
using PCWSTR = const char16_t*;
using LPTSTR = char*;
using LPCTSTR = const char*;
using LPOLESTR = char16_t*;
using LPCOLESTR = const char16_t*;
using OLECHAR = char16_t;
using BSTR = char16_t*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef CONST
#define CONST const
#endif
// TCHAR is char here, so a literal wrapped in either macro stays a narrow string and gets no u or
// L prefix.
#define _T(x) x
#define TEXT(x) x
#define WINAPI
#define CALLBACK
#define APIENTRY
#define STDAPICALLTYPE
#define STDMETHODCALLTYPE
#define FAR
#define NEAR
#define PASCAL

// Handles are opaque, pointer-sized and distinct types.
#define DECLARE_HANDLE(name) \
  struct name##__ { int unused; }; \
  using name = name##__*
using HANDLE = void*;
using PHANDLE = HANDLE*;
using HGLOBAL = void*;
using HLOCAL = void*;
using HGDIOBJ = void*;
// Each use makes a pointer to its own dummy struct, so passing an HWND where an HDC is expected
// does not compile. All of them still convert implicitly to HANDLE, which is void*; the way back
// needs a cast.
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HKEY);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HPALETTE);
DECLARE_HANDLE(HACCEL);
DECLARE_HANDLE(HRSRC);
DECLARE_HANDLE(HMIDIIN);
DECLARE_HANDLE(HMIDIOUT);
DECLARE_HANDLE(HWAVEIN);
DECLARE_HANDLE(HWAVEOUT);
DECLARE_HANDLE(HDROP);
DECLARE_HANDLE(HIMAGELIST);
DECLARE_HANDLE(HTREEITEM_);
using HMODULE = HINSTANCE;
using HCURSOR = HICON;
using PHKEY = HKEY*;

// All bits set, so it is not null and a plain null test does not catch it. It is const rather than
// constexpr because reinterpret_cast is not allowed in a constant expression.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// The parameter is pointer-sized so that a WPARAM or LPARAM fits unchanged. LOWORD(0x12345678) is
// 0x5678 and HIWORD gives 0x1234; bits above 31 are ignored by both.
constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(uintptr_t v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(uintptr_t v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
// The low byte comes first: MAKEWORD(0x34, 0x12) is 0x1234. Higher bits of either argument are
// masked off.
constexpr WORD MAKEWORD(uintptr_t lo, uintptr_t hi) {
  return static_cast<WORD>((lo & 0xFF) | ((hi & 0xFF) << 8));
}
// The halves are joined as unsigned and only then turned into a signed LONG, so a high half of
// 0x8000 or more gives a negative result: MAKELONG(0, 0x8000) is -2147483648.
constexpr LONG MAKELONG(uintptr_t lo, uintptr_t hi) {
  return static_cast<LONG>(static_cast<DWORD>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
// The step through DWORD stops sign extension when the value widens to a 64-bit host's pointer
// size. With halves 0 and 0x8000 the result is 0x80000000, not 0xFFFFFFFF80000000.
#define MAKEWPARAM(l, h) static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h)))
#define MAKELPARAM(l, h) static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h)))
#define MAKELRESULT(l, h) static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(l, h)))
// The cast to SHORT restores the sign of a coordinate: a low word of 0xFFFF reads as -1, not
// 65535. Plain LOWORD would lose positions left of or above the origin.
#define GET_X_LPARAM(lp) static_cast<int>(static_cast<SHORT>(LOWORD(lp)))
#define GET_Y_LPARAM(lp) static_cast<int>(static_cast<SHORT>(HIWORD(lp)))

// Red sits in the lowest byte, the reverse of the usual 0xRRGGBB notation: RGB(0x11, 0x22, 0x33)
// is 0x00332211. The top byte stays zero.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// The primary language takes the low 10 bits and the sublanguage the 6 above: MAKELANGID(0x09,
// 0x01) is 0x0409. The primary is not masked, so a value above 0x3FF would run into the
// sublanguage bits.
constexpr LANGID MAKELANGID(WORD primary, WORD sub) {
  return static_cast<LANGID>((sub << 10) | primary);
}

struct POINT { LONG x; LONG y; };
struct SIZE { LONG cx; LONG cy; };
struct RECT { LONG left; LONG top; LONG right; LONG bottom; };
// Signed 16-bit coordinates, the same width that GET_X_LPARAM and GET_Y_LPARAM read from a packed
// value.
struct POINTS { SHORT x; SHORT y; };
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPSIZE = SIZE*;

// Two DWORDs need only 4-byte alignment, so a FILETIME must not be read through a 64-bit integer
// pointer; join the halves by shifting instead.
struct FILETIME { DWORD dwLowDateTime; DWORD dwHighDateTime; };
struct SYSTEMTIME {
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

// The halves overlay QuadPart with the low one first, which matches the number only on a
// little-endian host. There a QuadPart of -1 reads as LowPart 0xFFFFFFFF and HighPart -1. The same
// halves can be reached directly or through u.
union LARGE_INTEGER {
  struct { DWORD LowPart; LONG HighPart; } u;
  struct { DWORD LowPart; LONG HighPart; };
  LONGLONG QuadPart;
};
// Differs from LARGE_INTEGER in its unsigned high half, so values from 2^63 up stay positive.
union ULARGE_INTEGER {
  struct { DWORD LowPart; DWORD HighPart; } u;
  struct { DWORD LowPart; DWORD HighPart; };
  ULONGLONG QuadPart;
};

// ---- GUIDs ----

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
// The fields fill 16 bytes without padding. The memcmp in operator< relies on this, as padding
// bytes would have unspecified content.
static_assert(sizeof(GUID) == 16);

// Compared field by field rather than with memcmp, which cannot be used in a constant expression.
constexpr bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
constexpr bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
// Orders by bytes in memory, not by field value. On a little-endian host a Data1 of 0x100 sorts
// before 1, because its first byte is 0. That is enough for keys in a map or set, but it is not
// the order of the printed form.
inline bool operator<(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }

using IID = GUID;
using CLSID = GUID;
using FMTID = GUID;
using LPGUID = GUID*;
using LPIID = IID*;
using LPCLSID = CLSID*;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFFMTID = const FMTID&;

constexpr bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
constexpr bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }
inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

// A named GUID constant, one definition shared by every translation unit and module.
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

// ---- Result codes ----

constexpr HRESULT MAKE_HRESULT(uint32_t sev, uint32_t fac, uint32_t code) {
  // The parts are not masked, so each must fit its field. MAKE_HRESULT(1, 7, 5) gives 0x80070005,
  // the value of E_ACCESSDENIED.
  return static_cast<HRESULT>((sev << 31) | (fac << 16) | code);
}
// Only the sign bit decides, so S_FALSE, which is 1, also counts as success. Comparing with S_OK
// is a stricter test.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr uint32_t HRESULT_CODE(HRESULT hr) { return static_cast<uint32_t>(hr) & 0xFFFF; }
constexpr uint32_t HRESULT_FACILITY(HRESULT hr) { return (static_cast<uint32_t>(hr) >> 16) & 0x1FFF; }
constexpr HRESULT HRESULT_FROM_WIN32(uint32_t err) {
  // Zero stays S_OK, and a value with the top bit set is taken as an HRESULT already, so
  // converting twice changes nothing. Error 5 becomes 0x80070005.
  return static_cast<HRESULT>(err) <= 0 ? static_cast<HRESULT>(err)
                                        : static_cast<HRESULT>((err & 0xFFFF) | 0x80070000u);
}

// The failure literals exceed the range of a signed 32-bit integer, so the cast wraps them to
// negative numbers, as FAILED expects: 0x80004005 becomes -2147467259.
#define ZEP_HR(v) static_cast<HRESULT>(static_cast<uint32_t>(v))
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT NOERROR = 0;
inline constexpr HRESULT E_NOTIMPL = ZEP_HR(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = ZEP_HR(0x80004002);
inline constexpr HRESULT E_POINTER = ZEP_HR(0x80004003);
inline constexpr HRESULT E_ABORT = ZEP_HR(0x80004004);
inline constexpr HRESULT E_FAIL = ZEP_HR(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = ZEP_HR(0x8000FFFF);
// This and the other 0x8007 codes equal HRESULT_FROM_WIN32 of their low word; E_INVALIDARG, for
// example, is Win32 error 0x57, or 87.
inline constexpr HRESULT E_ACCESSDENIED = ZEP_HR(0x80070005);
inline constexpr HRESULT E_HANDLE = ZEP_HR(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = ZEP_HR(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = ZEP_HR(0x80070057);
inline constexpr HRESULT E_PENDING = ZEP_HR(0x8000000A);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = ZEP_HR(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = ZEP_HR(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = ZEP_HR(0x80040154);
inline constexpr HRESULT REGDB_E_READREGDB = ZEP_HR(0x80040150);
inline constexpr HRESULT REGDB_E_WRITEREGDB = ZEP_HR(0x80040151);
inline constexpr HRESULT CO_E_NOTINITIALIZED = ZEP_HR(0x800401F0);
inline constexpr HRESULT CO_E_DLLNOTFOUND = ZEP_HR(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = ZEP_HR(0x800401F9);
inline constexpr HRESULT RPC_E_CHANGED_MODE = ZEP_HR(0x80010106);
inline constexpr HRESULT SELFREG_E_CLASS = ZEP_HR(0x80040201);
inline constexpr HRESULT SELFREG_E_TYPELIB = ZEP_HR(0x80040200);
// This value and the next are also those of SELFREG_E_TYPELIB and SELFREG_E_CLASS. The number
// alone cannot tell them apart, and a switch cannot have a case for both names of a pair.
inline constexpr HRESULT CONNECT_E_NOCONNECTION = ZEP_HR(0x80040200);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = ZEP_HR(0x80040201);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = ZEP_HR(0x80040202);
inline constexpr HRESULT OLE_E_NOCONNECTION = ZEP_HR(0x80040004);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = ZEP_HR(0x80020003);

ZEP_PUBLIC_END(zep_win32)
