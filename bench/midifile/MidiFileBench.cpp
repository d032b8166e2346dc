// Reading and writing a format-1 MIDI file of 16 tracks and one million notes, side by side
// with libsmf and with midicsv/csvmidi doing the same file. midicsv runs as a process of its
// own, and so does our reader (zepreadmidi, the read as the program does it) in
// BM_ReadOursAsAProcess: each row's cpu_ms is that process's processor time and peak_MiB its
// high-water mark of resident memory, which starts from this process's size at the spawn (the
// child begins as its copy): those rows run first, while this process is small. BM_ReadOurs's
// peak_MiB is this process's, the read's only when run alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <smf.h>
#include <sys/resource.h>
#include <unistd.h>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "bench/midifile/MillionNoteFile.h"
#include "bench/support/Spawn.h"
#include "main/song/BrevanoDoc.h"

namespace {

const std::string& SourceFile() { return zep::bench::MillionNoteFile(); }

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
  // The process's high-water mark of resident memory: run alone (--benchmark_filter), the read's.
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  state.counters["peak_MiB"] = static_cast<double>(use.ru_maxrss) / 1024.0;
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

// A program read of the file, as its own process: the child's counters.
void ReadAsAProcess(benchmark::State& state, const std::vector<std::string>& args) {
  SourceFile();
  double cpu = 0, peak = 0;
  for (auto _ : state) {
    const zep::bench::ChildRun run = zep::bench::RunProgram(args);
    if (!run.ok) state.SkipWithError((args[0] + " failed").c_str());
    cpu += run.cpuSeconds;
    peak = std::max(peak, run.peakMiB);
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
  state.counters["peak_MiB"] = peak;
}

void BM_ReadMidicsv(benchmark::State& state) { ReadAsAProcess(state, {"midicsv", SourceFile()}); }

void BM_ReadOursAsAProcess(benchmark::State& state) {
  ReadAsAProcess(state, {zep::bench::ProgramFolder() + "/zepreadmidi", SourceFile()});
}

void BM_WriteCsvmidi(benchmark::State& state) {
  const std::string csv = Temp("in.csv");
  if (std::system(("midicsv '" + SourceFile() + "' '" + csv + "'").c_str()) != 0) state.SkipWithError("midicsv failed");
  const std::string cmd = "csvmidi '" + csv + "' '" + Temp("csvmidi.mid") + "'";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("csvmidi failed");
}

}  // namespace

BENCHMARK(BM_ReadMidicsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOursAsAProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLibsmf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLibsmf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCsvmidi)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
