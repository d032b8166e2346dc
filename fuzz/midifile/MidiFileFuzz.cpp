// Feeds arbitrary bytes to the standard MIDI file reader; what it reads is written out again.
#include "fuzz/support/InputFile.h"
#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/song/BrevanoDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (SetFileMessageSink([](const char*) {}), true);
  (void)quiet;
  static const std::string out = zep::fuzz::SidePath("midifile", "-out.mid");
  const std::string& in = zep::fuzz::WriteInput("midifile", ".mid", data, size);
  if (in.empty()) return 0;
  CBrevanoDoc doc;
  SongFileState state;
  if (OpenSongFile(doc, in.c_str(), &state)) WriteMidiFile(doc, out.c_str(), FILETYPE_SMF1, state);
  return 0;
}
