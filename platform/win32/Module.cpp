// Loadable modules over dlopen.
#include "platform/win32/Module.h"

#include "platform/win32/File.h"

#include <dlfcn.h>

#include <string>

static HMODULE load(const std::string& path) {
  if (path.empty()) return nullptr;
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(h);
}

HMODULE LoadLibraryA(LPCSTR path) { return load(zep::HostPath(path)); }
HMODULE LoadLibraryW(LPCWSTR path) { return load(zep::HostPathW(path)); }

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module || !name) {
    SetLastError(module ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* p = dlsym(reinterpret_cast<void*>(module), name);
  if (!p) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(p);
}

BOOL FreeLibrary(HMODULE module) {
  if (!module || dlclose(reinterpret_cast<void*>(module)) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HMODULE GetModuleHandleA(LPCSTR name) {
  void* h = dlopen(name ? zep::HostPath(name).c_str() : nullptr, RTLD_NOW | RTLD_NOLOAD);
  if (!h) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  dlclose(h);  // the module stays loaded by whoever loaded it; no reference is kept here
  return reinterpret_cast<HMODULE>(h);
}
