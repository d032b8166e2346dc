// Cost of the buffer cycle for one 64-frame stereo buffer at 48 kHz through the driver family,
// with conversion to and from the driver's format, as a fraction of the buffer's duration.
// Run from the build folder: bin/bench_engine_cycle (it registers bin/zepasio.so privately).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "engine/AudioDeviceManager.h"
#include "platform/com/Com.h"
#include "platform/com/Object.h"

namespace {

// Stands in for the audio engine's client: each AsioCycle is meant to reach ProcessBuffer, which
// does almost no work, so the measured time is mostly the driver's and the conversions'.
class PassThrough : public zep::com::Implements<IEngineCallback> {
 public:
  // The handle 1 is only a non-null placeholder; no window exists in this process.
  STDMETHODIMP GetMainWindow(HWND* w) override {
    *w = reinterpret_cast<HWND>(1);
    return S_OK;
  }
  // The frame count is fixed at 64 rather than taken from the arguments, which holds because the
  // benchmark refuses to run unless Open reports 64. Only channels present on both sides are
  // written, and a null channel pointer is skipped.
  STDMETHODIMP ProcessBuffer(INT, INT inCount, void**, float** in, INT outCount, float** out, INT, INT) override {
    for (INT c = 0; c < outCount && c < inCount; ++c)
      if (in[c] && out[c])
        for (int f = 0; f < 64; ++f) out[c][f] = in[c][f] * 0.5f;
    return S_OK;
  }
  STDMETHODIMP Notify(INT, INT, INT) override { return S_OK; }
};

std::string BinDir() {
  char path[4096];
  // readlink adds no terminator, so one byte of the array is held back for the zero written below.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  std::string s(path);
  return s.substr(0, s.rfind('/'));
}

// Loads the driver library from beside the executable and runs its registration entry point; a
// missing library, a missing symbol or a failed call all give false. ZEP_REGISTRY_DIR has to be
// set before this runs, as main does.
bool RegisterDrivers() {
  void* m = dlopen((BinDir() + "/zepasio.so").c_str(), RTLD_NOW);
  if (!m) return false;
  auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(m, "DllRegisterServer"));
  const bool ok = reg && SUCCEEDED(reg());
  dlclose(m);
  return ok;
}

void BM_BufferCycle64Stereo48k(benchmark::State& state) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  engine::AudioDeviceManager manager(nullptr);
  auto host = new PassThrough;
  host->AddRef();
  INT n = 0, driver = -1;
  manager.EnumerateDevices(ENGINE_KIND_ASIO, &n);
  for (INT i = 0; i < n; ++i) {
    char name[128];
    if (SUCCEEDED(manager.GetDeviceName(ENGINE_KIND_ASIO, i, name, sizeof name, nullptr)) &&
        std::string(name) == kNullAsioName)
      driver = i;
  }
  DWORD facts[7];
  INT result[3];
  // The conditions run left to right and stop at the first failure, so device, mode, rate and
  // callback are all set before Open. The last one checks the 64 frames that the callback, the
  // time stamps and the percentage below all assume.
  if (driver < 0 || FAILED(manager.GetDeviceFormats(nullptr, ENGINE_KIND_ASIO, driver, 0, facts)) ||
      FAILED(manager.SelectDevice(ENGINE_KIND_ASIO, driver, 0)) || FAILED(manager.SetMode(ENGINE_MODE_ASIO, 0)) ||
      FAILED(manager.SetSampleRate(48000)) || FAILED(manager.SetCallback(host)) || FAILED(manager.Open(result)) ||
      result[2] != 64) {
    state.SkipWithError("the null driver could not be opened at 64 frames");
    host->Release();
    return;
  }
  AsioTime time{};
  time.timeInfo.flags = kAsioSystemTimeValid | kAsioSamplePositionValid;
  long index = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    time.timeInfo.samplePosition += 64;
    // 64 frames at 48 kHz last 64 / 48000 s, or 1,333,333 ns, so the clock keeps step with the
    // sample position.
    time.timeInfo.systemTimeNs += 1333333;
    manager.AsioCycle(index, &time);
    // Flips between 0 and 1, the two halves of the driver's double buffer.
    index ^= 1;
  }
  const double perCycle = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                          static_cast<double>(state.iterations());
  // A cycle of 13.3 microseconds against a buffer of 1,333 would give 1 percent.
  state.counters["percent_of_buffer"] = perCycle / (64.0 / 48000.0) * 100.0;
  manager.Close();
  manager.ReleaseCallback();
  host->Release();
  CoUninitialize();
}
BENCHMARK(BM_BufferCycle64Stereo48k)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("ZEP_NULL_AUDIO_FRAMES", "64", 1);
  if (!getenv("ZEP_REGISTRY_DIR")) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // string literal. A directory already given in the environment is kept.
    static char dir[] = "/tmp/zep-bench-registry-XXXXXX";
    if (mkdtemp(dir)) setenv("ZEP_REGISTRY_DIR", dir, 1);
  }
  if (!RegisterDrivers()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
