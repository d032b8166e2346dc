// COfflineProcessor against sox: 60 s of stereo 44.1 kHz 16-bit audio from a WAVE file through
// fxecho into a new WAVE file, beside `sox <file> <out> echo ...` on the same file in the same
// run. Both read, process and write the whole file.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/tables/echo/EchoEffects.h"
#include "main/host/dmo/DmoEffect.h"
#include "main/host/dmo/OfflineProcessor.h"
#include "platform/com/Com.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = kRate * 60;

// mkdtemp fills in the X characters in place, so `t` holds the real name afterwards. If it fails,
// the files go straight into /tmp.
std::string Folder() {
  static const std::string dir = [] {
    std::string t = "/tmp/zep_dmo_bench.XXXXXX";
    return std::string(mkdtemp(t.data()) ? t : "/tmp");
  }();
  return dir;
}

const std::string& SourceFile() {
  static const std::string path = [] {
    const std::string p = Folder() + "/source.wav";
    std::vector<unsigned char> f(44 + size_t{kFrames} * 4);
    // Writes the low `n` bytes of `v`, lowest first: 44100 in 4 bytes becomes 44 AC 00 00.
    auto put = [&](size_t at, uint32_t v, int n) {
      for (int i = 0; i < n; ++i) f[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    std::copy_n("RIFF", 4, f.begin());
    put(4, static_cast<uint32_t>(f.size() - 8), 4);
    std::copy_n("WAVEfmt ", 8, f.begin() + 8);
    // PCM in a 16-byte format chunk: two channels, 176400 bytes a second, 4 bytes a frame, 16 bits
    // a sample.
    put(16, 16, 4), put(20, 1, 2), put(22, 2, 2), put(24, kRate, 4), put(28, kRate * 4, 4), put(32, 4, 2), put(34, 16, 2);
    std::copy_n("data", 4, f.begin() + 36);
    put(40, static_cast<uint32_t>(kFrames) * 4, 4);
    for (size_t n = 0; n < static_cast<size_t>(kFrames); ++n) {
      // The cast to int16_t comes first so that negative samples keep their two's complement bits:
      // -1 is stored as FF FF. Left sits at offset 44 and right at 46 of the first frame.
      put(44 + 4 * n, static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(n * 0.0627))), 2);
      put(46 + 4 * n, static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(n * 0.0411))), 2);
    }
    FILE* out = std::fopen(p.c_str(), "wb");
    if (out) {
      std::fwrite(f.data(), 1, f.size(), out);
      std::fclose(out);
    }
    return p;
  }();
  return path;
}

// fxecho registered in a registry of the benchmark's own, not the user's.
bool RegisterEcho() {
  static const bool ok = [] {
    // Must be set before the module is loaded and registers itself, or the entries could land
    // elsewhere.
    setenv("ZEP_REGISTRY_DIR", (Folder() + "/registry").c_str(), 1);
    char exe[PATH_MAX] = {};
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) return false;
    std::string dir(exe, static_cast<size_t>(n));
    dir.resize(dir.rfind('/'));
    void* module = dlopen((dir + "/fxecho.so").c_str(), RTLD_NOW);
    // A module that did not load or lacks the export leaves `reg` null, and the result is false.
    auto reg = module ? reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer")) : nullptr;
    return reg && SUCCEEDED(reg());
  }();
  return ok;
}

void BM_DmoOfflineEcho(benchmark::State& state) {
  CoInitialize(nullptr);
  if (!RegisterEcho()) {
    state.SkipWithError("fxecho.so could not be registered");
    return;
  }
  const std::string out = Folder() + "/dmo_out.wav";
  CDmoEffect effect;
  if (FAILED(effect.Create(zep::fx::kEchoInfo.clsid))) {
    state.SkipWithError("fxecho could not be created");
    return;
  }
  // Builds the source file now, so that writing it does not count in the first timed pass.
  SourceFile();
  for (auto _ : state) {
    COfflineProcessor processor;
    DmoRenderJob job;
    job.sourcePath = SourceFile();
    job.outputPath = out;
    // 60 seconds at ten million units a second.
    job.endTime = 60LL * 10000000;
    if (FAILED(processor.Render(&effect, &job, FALSE))) state.SkipWithError("render failed");
    // One effect serves all passes, so it is reset before the next render.
    effect.Reset();
  }
  unlink(out.c_str());
  CoUninitialize();
  // The library multiplies by the iterations and divides by the elapsed time: 5 renders in 2 s
  // would show 60 * 5 / 2 = 150.
  state.counters["x_realtime"] = benchmark::Counter(60.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SoxEcho(benchmark::State& state) {
  const std::string out = Folder() + "/sox_out.wav";
  // Calling SourceFile here also puts the file on disk before the timing starts.
  const std::string command = "sox -q " + SourceFile() + " " + out + " echo 0.8 0.9 500 0.5 2>/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("sox is not available");
      break;
    }
  }
  unlink(out.c_str());
  state.counters["x_realtime"] = benchmark::Counter(60.0, benchmark::Counter::kIsIterationInvariantRate);
}

// sox runs in a child process whose CPU time is not counted in this one, so both rates must rest
// on wall-clock time.
BENCHMARK(BM_DmoOfflineEcho)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SoxEcho)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
