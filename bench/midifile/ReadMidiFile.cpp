// zepreadmidi FILE: reads a standard MIDI file into the song model, as the program opens one,
// and ends: 0 when it was read, 1 when not, 2 without a file. The song is not taken apart: the
// process's end gives its memory back, as midicsv's does. The benchmarks start it as a process
// of its own beside midicsv.
#include <cstdio>
#include <cstdlib>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/song/BrevanoDoc.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zepreadmidi FILE\n");
    return 2;
  }
  SetFileMessageSink([](const char* text) { std::fprintf(stderr, "zepreadmidi: %s\n", text); });
  auto* doc = new CBrevanoDoc;
  SongFileState state;
  if (!OpenSongFile(*doc, argv[1], &state)) return 1;
  std::printf("%d tracks\n", static_cast<int>(doc->Tracks().GetCount()));
  std::fflush(stdout);
  std::_Exit(0);
}
