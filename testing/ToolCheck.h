// Tests that need an outside tool or package (a peer program, a data package, a server): when
// it is missing the test fails under CI=true, where scripts/setup.sh has installed everything,
// and is skipped with the reason elsewhere. testing/missing-tool.sh is the same rule for tests
// that CMake cannot build without the tool.
#pragma once

#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zep::testing {

inline bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && (strcasecmp(ci, "true") == 0 || std::string(ci) == "1");
}

// An executable of that name on PATH (or the path itself when it has a slash).
inline bool HaveCommand(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// What a shell command writes to its standard output.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// A shell command that exits 0 (its output discarded), for checks such as a Python module.
inline bool CommandSucceeds(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace zep::testing

// Ends the test unless `present`: a failure under CI=true, else a skip naming what is missing.
#define ZEP_REQUIRE_TOOL(present, what)                                                   \
  if (present) {                                                                          \
  } else if (::zep::testing::InCi())                                                      \
    GTEST_FAIL() << what << " is missing; CI=true needs it (scripts/setup.sh installs it)"; \
  else                                                                                    \
    GTEST_SKIP() << what << " is missing (scripts/setup.sh installs it)"
