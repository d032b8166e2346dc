// Where the tests' authored fixtures lie: the source tree's testdata folder.
#pragma once

#include <cstdlib>
#include <string>

namespace entrybank::test {

inline std::string Data(const std::string& file) {
  const char* src = std::getenv("ZEP_SOURCE_DIR");
  return std::string(src ? src : ".") + "/plugins/entrybank/tests/testdata/" + file;
}

}  // namespace entrybank::test
