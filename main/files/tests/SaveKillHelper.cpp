// Saves a song of many notes to a path again and again until it is killed; the save kill test
// starts it and kills it at random moments. Prints "ready" once the song is built and "saved"
// or "refused" after each save.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/files/tests/SongBuilder.h"

using namespace songtest;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s song.amq notes\n", argv[0]);
    return 2;
  }
  SetFileMessageSink([](const char* text) { std::fprintf(stderr, "%s\n", text); });
  const long notes = std::atol(argv[2]);
  // The tracks are built outside the song and handed over as a file reader would.
  std::vector<CTrack*> tracks = {new CTrack, new CTrack};
  TrackData midi;
  midi.number = 1;
  tracks[1]->SetData(&midi, TRUE);
  CBlock* block;
  if (!tracks[1]->CreateBlock(&block)) return 1;
  BlockData bd;
  bd.start = 0;
  bd.end = int(notes * 10 + 3840);
  bd.name = "Many";
  block->SetData(&bd, TRUE);
  for (long i = 0; i < notes; ++i) {
    CSongEvent* ev;
    if (!CBlock::CreateEvent(&ev)) return 1;
    const SongEventData note = Note(int(i * 10), 0, BYTE(36 + i % 48), 100, 9).rec;
    ev->SetData(&note, TRUE);
    block->AddEvent(ev);
  }
  tracks[1]->InsertBlockAfter(nullptr, block);
  CBrevanoDoc doc;
  if (!AdoptImportedTracks(doc, tracks)) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    SongFileState state;
    // A save refused while another one holds the target is tried again.
    std::printf(SaveSongFile(doc, argv[1], FILETYPE_SONG, state) ? "saved\n" : "refused\n");
    std::fflush(stdout);
  }
}
