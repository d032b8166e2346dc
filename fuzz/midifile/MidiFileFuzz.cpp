// Feeds arbitrary bytes to the standard MIDI file reader; what it reads is written out again.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/song/BrevanoDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string base = "/tmp/zep-fuzz-midifile-" + std::to_string(getpid());
  static const std::string in = base + ".mid", out = base + "-out.mid";
  static bool quiet = [] {
    SetFileMessageSink([](const char*) {});
    return true;
  }();
  (void)quiet;
  FILE* f = std::fopen(in.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  CBrevanoDoc doc;
  SongFileState state;
  if (OpenSongFile(doc, in.c_str(), &state)) WriteMidiFile(doc, out.c_str(), FILETYPE_SMF1, state);
  return 0;
}
