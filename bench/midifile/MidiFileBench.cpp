// Reading and writing a format-1 MIDI file of 16 tracks and one million notes, side by side
// with libsmf and with midicsv/csvmidi doing the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <smf.h>
#include <unistd.h>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/song/BrevanoDoc.h"

namespace {

constexpr int kTracks = 16;
constexpr int kNotesPerTrack = 1000000 / kTracks;

void Put32(std::vector<unsigned char>& b, unsigned v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
}

// The test file, written byte by byte: each track plays notes of 120 ticks at division 480.
const std::string& SourceFile() {
  static const std::string path = [] {
    const std::string p = "/tmp/zep-bench-midifile-" + std::to_string(getpid()) + ".mid";
    std::vector<unsigned char> b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, kTracks, 0x01, 0xE0};
    for (int t = 0; t < kTracks; ++t) {
      std::vector<unsigned char> trk;
      for (int n = 0; n < kNotesPerTrack; ++n) {
        const unsigned char key = static_cast<unsigned char>(36 + (n * 7 + t) % 60);
        trk.insert(trk.end(), {0x00, static_cast<unsigned char>(0x90 | t), key, 100});
        trk.insert(trk.end(), {0x78, static_cast<unsigned char>(0x80 | t), key, 64});
      }
      trk.insert(trk.end(), {0x00, 0xFF, 0x2F, 0x00});
      b.insert(b.end(), {'M', 'T', 'r', 'k'});
      Put32(b, static_cast<unsigned>(trk.size()));
      b.insert(b.end(), trk.begin(), trk.end());
    }
    FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    return p;
  }();
  return path;
}

std::string Temp(const char* name) { return "/tmp/zep-bench-" + std::to_string(getpid()) + "-" + name; }

void Quiet() { SetFileMessageSink([](const char*) {}); }

void BM_ReadOurs(benchmark::State& state) {
  Quiet();
  SourceFile();  // made once, outside the timing
  for (auto _ : state) {
    CBrevanoDoc doc;
    SongFileState s;
    if (!OpenSongFile(doc, SourceFile().c_str(), &s)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(doc.Tracks().GetCount());
  }
}

void BM_WriteOurs(benchmark::State& state) {
  Quiet();
  CBrevanoDoc doc;
  SongFileState s;
  if (!OpenSongFile(doc, SourceFile().c_str(), &s)) state.SkipWithError("read failed");
  const std::string out = Temp("ours.mid");
  for (auto _ : state)
    if (!WriteMidiFile(doc, out.c_str(), FILETYPE_SMF1, s)) state.SkipWithError("write failed");
}

void BM_ReadLibsmf(benchmark::State& state) {
  SourceFile();
  for (auto _ : state) {
    smf_t* smf = smf_load(SourceFile().c_str());
    if (!smf) state.SkipWithError("libsmf read failed");
    benchmark::DoNotOptimize(smf);
    smf_delete(smf);
  }
}

void BM_WriteLibsmf(benchmark::State& state) {
  smf_t* smf = smf_load(SourceFile().c_str());
  const std::string out = Temp("libsmf.mid");
  for (auto _ : state)
    if (smf_save(smf, out.c_str())) state.SkipWithError("libsmf write failed");
  smf_delete(smf);
}

void BM_ReadMidicsv(benchmark::State& state) {
  const std::string cmd = "midicsv '" + SourceFile() + "' /dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("midicsv failed");
}

void BM_WriteCsvmidi(benchmark::State& state) {
  const std::string csv = Temp("in.csv");
  if (std::system(("midicsv '" + SourceFile() + "' '" + csv + "'").c_str()) != 0) state.SkipWithError("midicsv failed");
  const std::string cmd = "csvmidi '" + csv + "' '" + Temp("csvmidi.mid") + "'";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("csvmidi failed");
}

}  // namespace

BENCHMARK(BM_ReadOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLibsmf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMidicsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLibsmf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCsvmidi)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
