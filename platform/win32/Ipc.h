// Named file mappings shared across processes (POSIX shared memory). A mapping lives while any
// process holds a handle to it, as Windows file mappings do; a crashed holder drops its hold.
// Only pagefile-backed mappings (INVALID_HANDLE_VALUE as the file) are supported.
#pragma once

#include "platform/win32/Kernel.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_win32)

inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD PAGE_READWRITE = 0x04;
inline constexpr DWORD FILE_MAP_COPY = 0x0001;
inline constexpr DWORD FILE_MAP_WRITE = 0x0002;
inline constexpr DWORD FILE_MAP_READ = 0x0004;
inline constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// GetLastError() is ERROR_ALREADY_EXISTS when the name was taken; the existing mapping is
// returned with its own size.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES sa, DWORD protect, DWORD sizeHigh,
                          DWORD sizeLow, LPCSTR name);
HANDLE OpenFileMappingA(DWORD access, BOOL inherit, LPCSTR name);
// bytes 0 maps the whole mapping.
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
BOOL UnmapViewOfFile(LPCVOID view);
BOOL FlushViewOfFile(LPCVOID base, SIZE_T bytes);

inline HANDLE CreateFileMapping(HANDLE f, LPSECURITY_ATTRIBUTES sa, DWORD p, DWORD hi, DWORD lo, LPCSTR name) {
  return CreateFileMappingA(f, sa, p, hi, lo, name);
}
inline HANDLE OpenFileMapping(DWORD a, BOOL inh, LPCSTR name) { return OpenFileMappingA(a, inh, name); }

ZEP_PUBLIC_END(zep_win32)
