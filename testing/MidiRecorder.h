// The tree's JACK MIDI recorder (zepmidirec, testing/MidiRecord.cpp) for the tests and benchmarks
// that listen to what a program sends: it keeps every event of a cycle, however many, and writes
// each as a line "<frame>: <hex bytes>".
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace zep::testing {

// zepmidirec in ZEP_BIN_DIR (set for every test), else beside the running program.
inline std::string MidiRecorderPath() {
  if (const char* bin = std::getenv("ZEP_BIN_DIR"); bin && *bin) return std::string(bin) + "/zepmidirec";
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::path("bin") : self.parent_path()).string() + "/zepmidirec";
}

inline bool HaveMidiRecorder() { return access(MidiRecorderPath().c_str(), X_OK) == 0; }

// The command line that records the port "<client>:input" into `file`; SIGINT or SIGTERM ends it
// once everything heard is written.
inline std::vector<std::string> MidiRecorderCommand(const std::string& client, const std::string& file) {
  return {MidiRecorderPath(), client, file};
}

}  // namespace zep::testing
