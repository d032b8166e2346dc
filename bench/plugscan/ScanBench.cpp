// The first VST scan of a folder against the rescan that lists the same modules from the cache.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win32/CodePage.h"
#include "platform/win32/Registry.h"
#include "plugscan/VstScanner.h"

namespace {

namespace fs = std::filesystem;
// Both the number of copies main makes and the count ScanOnce demands, so the two agree by
// construction.
constexpr int kModules = 40;

std::string g_bin, g_tree;
double g_firstSeconds = 0;

// Builds a new scanner on each call, so nothing held in the object carries over between scans;
// only what is stored under kVstCacheKey can make a later one faster.
void ScanOnce() {
  CVstScanner scanner(g_tree + "none/", g_bin + "/zepvstprobe");
  const std::u16string folder = zep::ToUtf16(g_tree + "plugins/");
  scanner.AddFolder(reinterpret_cast<LPCWSTR>(folder.c_str()), 0);
  scanner.Scan();
  LONG count = 0;
  scanner.GetCount(0, &count);
  // A scan that lists fewer or more modules would give a meaningless time, so the run ends here.
  if (count != kModules) std::abort();
}

void FirstScan(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Dropped before each iteration, untimed, or the second and third would read the cache the
    // first one left.
    RegDeleteTreeA(HKEY_CURRENT_USER, kVstCacheKey);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    ScanOnce();
    g_firstSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
}
BENCHMARK(FirstScan)->Unit(benchmark::kMillisecond)->Iterations(3);

void CachedRescan(benchmark::State& state) {
  RegDeleteTreeA(HKEY_CURRENT_USER, kVstCacheKey);
  const auto start = std::chrono::steady_clock::now();
  // Fills the cache before the timed loop; its time is the fallback divisor when FirstScan was
  // filtered out.
  ScanOnce();
  const double first = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double total = 0;
  int64_t n = 0;
  for (auto _ : state) {
    const auto t = std::chrono::steady_clock::now();
    ScanOnce();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    ++n;
  }
  // Mean rescan over the last FirstScan iteration: 0.1 s against 2 s gives 0.05.
  state.counters["share_of_first"] = n ? total / static_cast<double>(n) / (g_firstSeconds > 0 ? g_firstSeconds : first) : 0;
}
BENCHMARK(CachedRescan)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  g_bin = fs::canonical("/proc/self/exe").parent_path().string();
  // A writable array, since mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/zep-bench-plugscan-XXXXXX";
  g_tree = std::string(mkdtemp(pattern)) + "/";
  // Has to precede the benchmarks, which delete and refill the cache key in the registry.
  setenv("ZEP_REGISTRY_DIR", (g_tree + "reg").c_str(), 1);
  fs::create_directories(g_tree + "plugins");
  fs::create_directories(g_tree + "none");
  for (int i = 0; i < kModules; ++i)
    fs::copy_file(g_bin + "/vstfixtures/zep_vst_fixture.so", g_tree + "plugins/Plug" + std::to_string(i) + ".so");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(g_tree);
  return 0;
}
