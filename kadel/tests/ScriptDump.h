// The output of one of this folder's second readers (a python3 script) run on given bytes.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

namespace kadeltest {

// Writes the bytes to a scratch file and runs kadel/tests/<script> of the source tree
// (ZEP_SOURCE_DIR) on it with the extra arguments; false when the script could not run or failed.
inline bool ScriptDump(const char* script, const std::vector<BYTE>& bytes, std::string& out,
                       const std::string& arguments = "") {
  const char* src = std::getenv("ZEP_SOURCE_DIR");
  if (!src) return false;
  const std::string path = "/tmp/kadel_dump_" + std::to_string(getpid()) + ".bin";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  FILE* p = popen((std::string("python3 ") + src + "/kadel/tests/" + script + " " + path + " " + arguments).c_str(), "r");
  out.clear();
  bool ok = p != nullptr;
  if (p) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    ok = pclose(p) == 0;
  }
  std::remove(path.c_str());
  return ok;
}

}  // namespace kadeltest
