// Loadable modules over dlopen: a module handle is the dlopen handle, which GetModuleFileName
// (File.h) also accepts.
#pragma once

#include "platform/win32/Error.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_win32)

// void (*)() converts to any function pointer type without a cast warning.
using FARPROC = void (*)();

// The path is converted like every file path (File.h); a name without a folder is searched
// for as dlopen searches. NULL with ERROR_MOD_NOT_FOUND on failure.
HMODULE LoadLibraryA(LPCSTR path);
HMODULE LoadLibraryW(LPCWSTR path);
// NULL with ERROR_PROC_NOT_FOUND when the module exports no such name.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// NULL gives the program; otherwise a module already loaded, without taking a reference.
HMODULE GetModuleHandleA(LPCSTR name);

inline HMODULE LoadLibrary(LPCSTR path) { return LoadLibraryA(path); }
inline HMODULE GetModuleHandle(LPCSTR name) { return GetModuleHandleA(name); }

ZEP_PUBLIC_END(zep_win32)
