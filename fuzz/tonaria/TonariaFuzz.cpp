// Feeds arbitrary bytes to the Tonaria song file reader (embedded waves go to a private
// folder); what it reads is written out again as a standard MIDI file.
#include <filesystem>

#include "fuzz/support/InputFile.h"
#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/song/BrevanoDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string waves = [] {
    SetFileMessageSink([](const char*) {});
    const std::string folder = zep::fuzz::SidePath("tonaria", "-waves");
    SetAudioRecordFolder(folder);
    return folder;
  }();
  static const std::string out = zep::fuzz::SidePath("tonaria", "-out.mid");
  const std::string& in = zep::fuzz::WriteInput("tonaria", ".tnq", data, size);
  if (in.empty()) return 0;
  {
    CBrevanoDoc doc;
    SongFileState state;
    if (OpenSongFile(doc, in.c_str(), &state)) WriteMidiFile(doc, out.c_str(), FILETYPE_SMF1, state);
  }
  std::error_code ignored;
  std::filesystem::remove_all(waves, ignored);
  return 0;
}
