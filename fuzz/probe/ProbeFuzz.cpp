// Feeds arbitrary bytes to the file-type probe (song file, earlier sequencer, standard MIDI).
#include "fuzz/support/InputFile.h"
#include "main/files/FileManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (SetFileMessageSink([](const char*) {}), true);
  (void)quiet;
  const std::string& path = zep::fuzz::WriteInput("probe", ".bin", data, size);
  if (path.empty()) return 0;
  CFileManager fm;
  FileProbeRecord record{};
  fm.Probe(path.c_str(), &record);
  return 0;
}
