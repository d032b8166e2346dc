// The built plug-in module and the registration tool, as the module's tests reach them: both
// lie in the build's program folder (ZEP_BIN_DIR), and the tool writes the test's private
// registry.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace zep::kadel::test {

inline std::string BinDir() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? dir : ".";
}

// zepregsvr's exit code with `args` (silent), -1 when it did not run to its end.
inline int RegSvr(const std::string& args) {
  const std::string command = "'" + BinDir() + "/zepregsvr' -s " + args + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The module's path, quoted for the shell.
inline std::string ModuleArg() { return "'" + BinDir() + "/KadelProc5.so'"; }

}  // namespace zep::kadel::test
