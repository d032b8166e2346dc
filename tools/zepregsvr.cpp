// zepregsvr [-s] [-u] module.so ...
// Loads each in-process server and calls its DllRegisterServer (DllUnregisterServer with -u).
// Prints one line per module unless -s; exits non-zero when any module fails. Needs no display.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/com/Com.h"
#include "platform/win32/RegistryBatch.h"

namespace {

enum Exit { kOk = 0, kUsage = 1, kLoadFailed = 2, kNoEntry = 3, kEntryFailed = 4 };

void Usage() {
  std::fprintf(stderr,
               "usage: zepregsvr [-s] [-u] module.so ...\n"
               "  -s  silent: print nothing\n"
               "  -u  unregister (DllUnregisterServer) instead of registering\n");
}

// The full path, so that the module registers the path it will be found by.
std::string FullPath(const char* path) {
  char full[PATH_MAX];
  return realpath(path, full) ? std::string(full) : std::string(path);
}

int Run(const std::string& path, bool unregister, bool silent) {
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    if (!silent) std::fprintf(stderr, "zepregsvr: cannot load %s: %s\n", path.c_str(), dlerror());
    return kLoadFailed;
  }
  auto fn = reinterpret_cast<LPFNREGISTERSERVER>(dlsym(module, entry));
  if (!fn) {
    if (!silent)
      std::fprintf(stderr, "zepregsvr: %s has no entry point %s\n", path.c_str(), entry);
    return kNoEntry;
  }
  HRESULT hr = fn();
  if (FAILED(hr)) {
    if (!silent)
      std::fprintf(stderr, "zepregsvr: %s in %s failed: 0x%08X\n", entry, path.c_str(),
                   static_cast<unsigned>(hr));
    return kEntryFailed;
  }
  if (!silent) std::printf("zepregsvr: %s in %s succeeded.\n", entry, path.c_str());
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  bool silent = false;
  bool unregister = false;
  std::vector<std::string> modules;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "-s") == 0) {
      silent = true;
    } else if (std::strcmp(a, "-u") == 0) {
      unregister = true;
    } else if (a[0] == '-' && a[1] != '\0') {
      Usage();
      return kUsage;
    } else {
      modules.push_back(FullPath(a));
    }
  }
  if (modules.empty()) {
    Usage();
    return kUsage;
  }
  // Registering shows nothing: a module that starts the window toolkit when it loads (to add
  // its fonts, say) gets the toolkit's offscreen platform, with or without a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  CoInitialize(nullptr);
  int result = kOk;
  {
    // Every module's keys reach the hive files in one rewrite each.
    zep::RegistryWriteBatch batch;
    for (const std::string& m : modules) {
      int rc = Run(m, unregister, silent);
      if (rc != kOk && result == kOk) result = rc;
    }
    if (batch.Commit() != ERROR_SUCCESS) {
      if (!silent) std::fprintf(stderr, "zepregsvr: the registry could not be written\n");
      if (result == kOk) result = kEntryFailed;
    }
  }
  CoUninitialize();
  return result;
}
