// Saving and loading a song of one million events, beside writing and reading the same bytes
// as one flat file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/song/BrevanoDoc.h"

namespace {

// Times a full save and load of one large song, with a plain stdio file as the yardstick. The four
// benchmarks take the shared document from Song() before their timed loops, so building it is not
// measured. The two reading benchmarks first write their own file, also untimed, then fill a new
// document in each pass, while the two writing ones overwrite a single path. Paths carry the
// process id, so two runs at once do not share files.
std::string Temp(const char* name) { return "/tmp/zep-bench-song-" + std::to_string(getpid()) + "-" + name; }

// A song of 16 tracks holding one million notes in all.
CBrevanoDoc& Song() {
  // Built on the first call and held by a pointer that is not deleted, so no document destructor
  // runs at process exit.
  static CBrevanoDoc* doc = [] {
    SetFileMessageSink([](const char*) {});
    auto* d = new CBrevanoDoc;
    std::vector<CTrack*> tracks;
    // Track 0 goes in ahead of the note tracks with one block and no events, so the document
    // receives 17 tracks.
    tracks.push_back(new CTrack);
    CBlock* conductor;
    tracks[0]->CreateBlock(&conductor);
    tracks[0]->InsertBlock(conductor);
    for (int t = 0; t < 16; ++t) {
      auto* track = new CTrack;
      TrackData td;
      td.channel = static_cast<DWORD>(t);
      track->SetData(&td, TRUE);
      CBlock* b;
      track->CreateBlock(&b);
      for (int n = 0; n < 62500; ++n) {
        SongEventData e;
        InitSongEventData(&e);
        e.time = n * 240;
        e.kind = EVK_NOTE;
        e.channel = static_cast<DWORD>(t);
        e.bytes[0] = static_cast<BYTE>(36 + n % 60);
        e.bytes[1] = 100;
        e.bytes[2] = 64;
        e.value = 120;
        CSongEvent* ev;
        CBlock::CreateEvent(&ev);
        ev->SetData(&e, TRUE);
        // Inserting after the tail keeps the block in time order, because the times only grow with
        // n.
        b->InsertEventAfter(b->Events().GetTailPosition(), ev);
      }
      // The end lies one step past the last note's start: 15,000,000 against 62499 * 240 =
      // 14,999,760.
      b->m_data.end = 62500 * 240;
      track->InsertBlock(b);
      tracks.push_back(track);
    }
    AdoptImportedTracks(*d, tracks);
    return d;
  }();
  return *doc;
}

void BM_SaveSong(benchmark::State& state) {
  CBrevanoDoc& doc = Song();
  SongFileState s;
  const std::string path = Temp("save.amq");
  for (auto _ : state)
    if (!SaveSongFile(doc, path.c_str(), FILETYPE_SONG, s)) state.SkipWithError("save failed");
}

void BM_LoadSong(benchmark::State& state) {
  CBrevanoDoc& doc = Song();
  SongFileState s;
  const std::string path = Temp("load.amq");
  SaveSongFile(doc, path.c_str(), FILETYPE_SONG, s);
  for (auto _ : state) {
    // Both objects live for one pass, so destroying the loaded song counts towards the time.
    CBrevanoDoc back;
    SongFileState loaded;
    if (!LoadSongFile(back, path.c_str(), &loaded)) state.SkipWithError("load failed");
  }
}

// The peer: the song's stored bytes (what the "Song" stream holds) through one flat file.
void BM_WriteFlat(benchmark::State& state) {
  CBrevanoDoc& doc = Song();
  const std::string path = Temp("flat.bin");
  for (auto _ : state) {
    // The tracks are serialised again in each pass, so the time covers that work as well as the
    // file write.
    const std::vector<BYTE> bytes = StoreToBytes([&](CArchive& ar) { doc.StoreTracks(ar); });
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

void BM_ReadFlat(benchmark::State& state) {
  CBrevanoDoc& doc = Song();
  const std::string path = Temp("flat-read.bin");
  {
    const std::vector<BYTE> bytes = StoreToBytes([&](CArchive& ar) { doc.StoreTracks(ar); });
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    // The end offset gives the buffer size; without the seek back to 0 the read would find no
    // bytes.
    std::vector<BYTE> bytes(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) state.SkipWithError("short read");
    std::fclose(f);
    CBrevanoDoc back;
    LoadFromBytes(bytes, [&](CArchive& ar) { back.LoadTracks(ar); });
  }
}

}  // namespace

BENCHMARK(BM_SaveSong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFlat)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
