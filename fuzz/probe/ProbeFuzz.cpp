// Feeds arbitrary bytes to the file-type probe (song file, earlier sequencer, standard MIDI).
#include "main/files/FileManager.h"

#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/zep-fuzz-probe-" + std::to_string(getpid()) + ".bin";
  static bool quiet = [] {
    SetFileMessageSink([](const char*) {});
    return true;
  }();
  (void)quiet;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  CFileManager fm;
  FileProbeRecord record{};
  fm.Probe(path.c_str(), &record);
  return 0;
}
