// Feeds arbitrary bytes to the song file reader (compound file, embedded waves, song storage).
#include <filesystem>

#include "fuzz/support/InputFile.h"
#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/song/BrevanoDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string waves = zep::fuzz::SidePath("songfile", "-waves");
  static const bool ready = [] {
    SetFileMessageSink([](const char*) {});
    SetAudioRecordFolder(waves);
    return true;
  }();
  (void)ready;
  const std::string& in = zep::fuzz::WriteInput("songfile", ".amq", data, size);
  if (in.empty()) return 0;
  CBrevanoDoc doc;
  SongFileState state;
  LoadSongFile(doc, in.c_str(), &state);
  // Every extracted wave goes, so the folder's free-name search starts empty for each input
  // (the relocation map names stored paths too, which are the input's and never touched).
  std::error_code ec;
  std::filesystem::remove_all(waves, ec);
  return 0;
}
