// In a leak-checked build every library loaded so far can stay mapped to the end of the process,
// so that what an outside plug-in (or a driver it loads, such as the GL driver of an editor)
// keeps after its instance is closed and its library unloaded is reported under that library's
// name, which the leak suppressions name, instead of as code no longer known. The tests call it
// for the peers they load; the program's plug-in loading does when the leak-checked run asks
// for it (ZEP_LEAK_CHECK_KEEP_MAPPED, set by scripts/sanitize.sh). Other builds load and unload
// plug-ins as the host always does.
#pragma once

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zep::vsthost {

inline void KeepLoadedInLeakCheck() {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  std::vector<std::string> names;
  dl_iterate_phdr([](dl_phdr_info* info, size_t, void* out) {
    if (info->dlpi_name && *info->dlpi_name) static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
    return 0;
  }, &names);
  for (const std::string& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
#endif
}

// The same, for the program's own loading of a plug-in, when the leak-checked run asks for it.
inline void KeepLoadedIfLeakCheckAsks() {
  if (const char* v = std::getenv("ZEP_LEAK_CHECK_KEEP_MAPPED"); v && *v == '1') KeepLoadedInLeakCheck();
}

}  // namespace zep::vsthost
