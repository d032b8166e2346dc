// Reading a library MIDI file of about 1 MB (one track of short notes in running status)
// into work events, side by side with midicsv reading the same file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kadel/loader/KadelFileIO.h"

namespace {

constexpr int kNotes = 170000;

const std::string& SourceFile() {
  static const std::string path = [] {
    const std::string p = "/tmp/zep-bench-kadel-library-" + std::to_string(getpid()) + ".mid";
    std::vector<unsigned char> trk = {0x00, 0x90, 60, 100};
    for (int n = 0; n < kNotes; ++n) {
      const unsigned char key = static_cast<unsigned char>(36 + (n * 7) % 60);
      if (n) trk.insert(trk.end(), {0x00, key, 100});
      trk.insert(trk.end(), {0x78, key, 0});
    }
    trk.insert(trk.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<unsigned char> b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xC0, 'M', 'T', 'r', 'k'};
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(trk.size() >> s));
    b.insert(b.end(), trk.begin(), trk.end());
    FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    return p;
  }();
  return path;
}

// Without the library cache every load reads the file.
void BM_LibraryFileOurs(benchmark::State& state) {
  SourceFile();
  for (auto _ : state) {
    CKadelFileIO io;
    if (!io.Load(SourceFile().c_str())) state.SkipWithError("read failed");
    CKadelEvntList* list = nullptr;
    io.GetEvntList(&list);
    benchmark::DoNotOptimize(list->GetCount());
  }
}

void BM_LibraryFileMidicsv(benchmark::State& state) {
  const std::string cmd = "midicsv '" + SourceFile() + "' /dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("midicsv failed");
}

}  // namespace

BENCHMARK(BM_LibraryFileOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryFileMidicsv)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
