// Probing a thousand WAVE files with the editors' reader against libsndfile's sf_open, and the
// gain envelope over a minute of stereo samples against a plain copy of the same buffer.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/audio/WaveBlockReader.h"

namespace {

constexpr int kFiles = 1000;

// A stereo 16-bit 44100 Hz file with `frames` frames of a ramp.
void WriteWave(const std::string& path, uint32_t frames) {
  // The zeros after RIFF hold the place of the file size, which is known only once the samples are
  // in. The format fields are little-endian: 0x44, 0xAC is 44100 and 0x10, 0xB1, 2 is 176400, the
  // bytes per second at 4 bytes a frame.
  std::vector<unsigned char> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                  1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a'};
  // Two channels of two bytes each: 4410 frames give 17640 bytes, pushed as E8 44 00 00.
  const uint32_t bytes = frames * 4;
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(bytes >> (8 * i)));
  // One pass per sample, so even values go left and odd ones right; only the low 16 bits are kept,
  // so the ramp wraps after 65535.
  for (uint32_t i = 0; i < frames * 2; ++i) {
    b.push_back(static_cast<unsigned char>(i));
    b.push_back(static_cast<unsigned char>(i >> 8));
  }
  // The RIFF size leaves out its own first 8 bytes: 44 + 17640 - 8 = 17676 for 4410 frames.
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + static_cast<size_t>(i)] = static_cast<unsigned char>(riff >> (8 * i));
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

struct Files {
  std::string dir;
  std::vector<std::string> paths;
  Files() {
    char tmpl[] = "/tmp/zep-wavebench-XXXXXX";
    dir = mkdtemp(tmpl);
    for (int i = 0; i < kFiles; ++i) {
      paths.push_back(dir + "/" + std::to_string(i) + ".wav");
      // Lengths run from 4410 to 5409 frames, so no two files are the same size.
      WriteWave(paths.back(), 4410 + static_cast<uint32_t>(i));
    }
  }
  ~Files() {
    // The files go first because rmdir removes only an empty directory.
    for (const std::string& p : paths) unlink(p.c_str());
    rmdir(dir.c_str());
  }
};

// The files are written on the first call, which both probes make before their timed loops, and
// are shared until the program exits.
Files& TheFiles() {
  static Files files;
  return files;
}

void ProbeWithFrameworkReader(benchmark::State& state) {
  Files& f = TheFiles();
  for (auto _ : state) {
    uint64_t frames = 0;
    for (const std::string& p : f.paths) {
      CWaveBlockReader reader;
      WaveFormat fmt{};
      if (FAILED(reader.Open(p.c_str(), &fmt))) state.SkipWithError("refused");
      frames += reader.GetDataSize() / fmt.blockAlign;
    }
    benchmark::DoNotOptimize(frames);
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(ProbeWithFrameworkReader)->Unit(benchmark::kMillisecond);

void ProbeWithLibsndfile(benchmark::State& state) {
  Files& f = TheFiles();
  for (auto _ : state) {
    uint64_t frames = 0;
    for (const std::string& p : f.paths) {
      // sf_open expects the format field to be zero when it opens a non-raw file for reading.
      SF_INFO info{};
      SNDFILE* s = sf_open(p.c_str(), SFM_READ, &info);
      if (!s) state.SkipWithError("refused");
      frames += static_cast<uint64_t>(info.frames);
      sf_close(s);
    }
    benchmark::DoNotOptimize(frames);
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(ProbeWithLibsndfile)->Unit(benchmark::kMillisecond);

constexpr uint32_t kMinute = 44100 * 60;

struct Minute {
  std::string path;
  std::vector<int16_t> samples;
  std::vector<int16_t> copy;
  Minute() : samples(kMinute * 2), copy(kMinute * 2) {
    char tmpl[] = "/tmp/zep-gainbench-XXXXXX";
    int fd = mkstemp(tmpl);
    // mkstemp both creates and opens the file; only the name is needed, since WriteWave opens it
    // again by path.
    close(fd);
    path = tmpl;
    WriteWave(path, 16);
    // The mask keeps values within 0 to 32767: at i = 886 the product 32782 becomes 14.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i * 37) & 0x7FFF);
  }
  ~Minute() { unlink(path.c_str()); }
};

void ApplyGainOverAMinute(benchmark::State& state) {
  static Minute m;
  CWaveBlockReader reader;
  reader.SetTargetRate(44100);
  if (!reader.OpenStream(m.path.c_str())) state.SkipWithError("open");
  for (auto _ : state) {
    // The samples, gain index and gain event are set afresh with the clock stopped, so each pass
    // starts from the same state and the time is that of ApplyGain.
    state.PauseTiming();
    std::memcpy(m.copy.data(), m.samples.data(), m.samples.size() * 2);
    reader.SetBuffers(m.copy.data(), nullptr);
    reader.SetLastGainIndex(127);
    reader.AddGainEvent(kMinute / 2, 64);  // down to about -25 dB over half a minute, then held
    state.ResumeTiming();
    reader.ApplyGain(kMinute, 0);
    benchmark::DoNotOptimize(m.copy.data());
  }
  // 2,646,000 frames of 4 bytes make 10,584,000 bytes a pass, the same figure CopyAMinute reports,
  // so the two rates compare directly.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(m.samples.size() * 2));
}
BENCHMARK(ApplyGainOverAMinute)->Unit(benchmark::kMillisecond);

void CopyAMinute(benchmark::State& state) {
  static Minute m;
  for (auto _ : state) {
    std::memcpy(m.copy.data(), m.samples.data(), m.samples.size() * 2);
    benchmark::DoNotOptimize(m.copy.data());
    // Makes the compiler treat the copied bytes as read, so the memcpy can't be dropped as a dead
    // store.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(m.samples.size() * 2));
}
BENCHMARK(CopyAMinute)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
