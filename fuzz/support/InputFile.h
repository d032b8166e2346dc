// The fuzz input as a file, for readers that take a path: one file per process and tag,
// rewritten for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zep::fuzz {

// Writes the input to /tmp/zep-fuzz-<tag>-<pid><extension> and returns the path; empty when the
// file cannot be written.
const std::string& WriteInput(const char* tag, const char* extension, const uint8_t* data, size_t size);

// A path beside the input's, for what the reader writes out (same tag, its own suffix).
std::string SidePath(const char* tag, const char* suffix);

}  // namespace zep::fuzz
