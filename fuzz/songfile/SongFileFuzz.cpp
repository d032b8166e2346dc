// Feeds arbitrary bytes to the song file reader (compound file, embedded waves, song storage).
#include <cstdio>

#include "fuzz/support/InputFile.h"
#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/song/BrevanoDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    SetFileMessageSink([](const char*) {});
    SetAudioRecordFolder(zep::fuzz::SidePath("songfile", "-waves"));
    return true;
  }();
  (void)ready;
  const std::string& in = zep::fuzz::WriteInput("songfile", ".amq", data, size);
  if (in.empty()) return 0;
  CBrevanoDoc doc;
  SongFileState state;
  LoadSongFile(doc, in.c_str(), &state);
  for (const auto& kv : state.relocation) std::remove(kv.second.c_str());
  return 0;
}
