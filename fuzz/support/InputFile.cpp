/*
 * Builds paths from a tag and the process id, so parallel fuzz processes keep separate files.
 */
#include "fuzz/support/InputFile.h"

#include <unistd.h>

#include <cstdio>

namespace zep::fuzz {

std::string SidePath(const char* tag, const char* suffix) {
  return std::string("/tmp/zep-fuzz-") + tag + "-" + std::to_string(getpid()) + suffix;
}

const std::string& WriteInput(const char* tag, const char* extension, const uint8_t* data, size_t size) {
  // Callers get a reference to this one string, so a later call changes it under them, whatever
  // the tag.
  static std::string path;
  static const std::string empty;
  path = SidePath(tag, extension);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return empty;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  // fclose comes first so that a short write still closes the file.
  if (std::fclose(f) != 0 || !ok) return empty;
  return path;
}

}  // namespace zep::fuzz
