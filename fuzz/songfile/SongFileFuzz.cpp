// Feeds arbitrary bytes to the song file reader (compound file, embedded waves, song storage).
#include <cstdio>
#include <string>
#include <unistd.h>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/song/BrevanoDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string base = "/tmp/zep-fuzz-songfile-" + std::to_string(getpid());
  static const std::string in = base + ".amq";
  static bool ready = [] {
    SetFileMessageSink([](const char*) {});
    SetAudioRecordFolder(base + "-waves");
    return true;
  }();
  (void)ready;
  FILE* f = std::fopen(in.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  CBrevanoDoc doc;
  SongFileState state;
  LoadSongFile(doc, in.c_str(), &state);
  for (const auto& kv : state.relocation) std::remove(kv.second.c_str());
  return 0;
}
